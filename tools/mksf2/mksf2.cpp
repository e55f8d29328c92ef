// mksf2: the project's SoundFont banks.
//   mksf2 OUT.sf2         writes the game's bank and checks it
//   mksf2 --check BANK    checks a bank against the player's limits
//   mksf2 --seeds DIR     writes the bank reader's fuzz seeds into DIR/sf2/
// A check loads the bank and fails (exit 1) when it is refused or when a
// note of some preset would start more zones than the player sounds.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "audio/SoundFont.h"
#include "tools/mksf2/SfWriter.h"

namespace {

// Loads the image at a fixed 44100 Hz output rate and returns 1 in two cases: the loader does not
// answer kBankLoaded (the reader's failure text is printed), or the worst note over all presets
// starts more than kMaxZonesPerNote (4) zones. A bank whose worst note starts exactly 4 zones
// passes with 0.
int check(const std::string& name, const std::vector<uint8_t>& image) {
  eSoundFont bank;
  if (bank.loadImage(image.data(), uint32_t(image.size()), name.c_str(), 44100) != eSoundFont::kBankLoaded) {
    std::fprintf(stderr, "%s: refused: %s\n", name.c_str(), bank.failure());
    return 1;
  }
  const int32_t most = sf2::mostZonesPerNote(bank);
  std::printf("%s: %zu presets, %zu instruments, %zu samples, at most %d zones a note\n", name.c_str(),
              bank.presets().size(), bank.instruments().size(), bank.samples().size(), most);
  if (most > sf2::kMaxZonesPerNote) {
    std::fprintf(stderr, "%s: a note starts %d zones; the player sounds %d\n", name.c_str(), most,
                 sf2::kMaxZonesPerNote);
    return 1;
  }
  return 0;
}

// Small banks (fuzz inputs stay under 4 KB): the game's layout and every
// shape the reader and the voice treat apart, refused ones included.
int seeds(const std::string& folder) {
  using namespace sf2;
  // The absolute path makes the printed seed paths complete, and every seed lands in an sf2
  // subfolder created with any missing parents.
  const std::string dir = std::filesystem::absolute(folder).string() + "/sf2/";
  std::filesystem::create_directories(dir);
  // A failed write makes save return false but does not stop the run: every seed is still
  // attempted, and ok decides the exit status at the end.
  auto save = [&](const char* name, const Records& r) {
    const std::string path = dir + name;
    if (!writeFile(path, bytes(r))) return false;
    std::printf("%s\n", path.c_str());
    return true;
  };
  // One looping sine played by one preset, with the instrument zone given.
  auto single = [](std::vector<Gen> zone, uint32_t loopStart, uint32_t loopEnd) {
    Bank b;
    b.samples.push_back({"tone", wave(kSine, 8, 4, 20000), loopStart, loopEnd, 3520, 69, 0});
    zone.push_back(gen(kSampleId, 0));
    b.instruments.push_back({"tone", {{zone}}});
    b.presets.push_back({"tone", 0, 0, {{{gen(kInstrument, 0)}}}});
    return b;
  };
  // Period 8 keeps the game's layout small enough for a fuzz input; the game's own bank uses 100.
  bool ok = save("project", records(projectBank(8)));
  Bank global = single({gen(kAttackVolEnv, 0)}, 8, 32);
  // Inserted first and without a sample generator, this zone becomes the instrument's global zone.
  global.instruments[0].zones.insert(global.instruments[0].zones.begin(), Zone{{gen(kAttackVolEnv, -1200)}});
  global.instruments[0].zones.push_back({{range(kKeyRange, 36, 59), gen(kSampleId, 0), gen(kSampleModes, 1)}});
  global.presets[0].zones.insert(global.presets[0].zones.begin(), Zone{{gen(kReleaseVolEnv, 1200), gen(kPan, -200)}});
  // Key 40 at velocity 64 meets both local preset zones and both local instrument zones, 2 × 2 = 4
  // zones, which is exactly the player's limit.
  global.presets[0].zones.push_back({{range(kVelRange, 0, 90), gen(kCoarseTune, 12), gen(kInstrument, 0)}});
  ok &= save("global-zones", records(global));
  // Coarse loop offsets count in units of 32768 samples, so these extremes push the loop bounds
  // far outside the 32 samples of data.
  ok &= save("loop-offsets", records(single({gen(kSampleModes, 1), gen(kStartLoopCoarseOffset, -32768),
                                             gen(kEndLoopCoarseOffset, 32767), gen(kEndLoopOffset, 32767)},
                                            8, 32)));
  // A looping mode whose loop start and end are both 0, which gives an empty loop.
  ok &= save("loopless-looping", records(single({gen(kSampleModes, 1)}, 0, 0)));
  ok &= save("loop-until-release", records(single({gen(kSampleModes, 3), gen(kReleaseVolEnv, 0)}, 8, 24)));
  ok &= save("modulated",
             records(single({gen(kSampleModes, 1), gen(kModEnvToPitch, 1200), gen(kAttackModEnv, -3000),
                             gen(kDecayModEnv, -2000), gen(kSustainModEnv, 500), gen(kVibLfoToPitch, 50),
                             gen(kFreqVibLfo, 1000), gen(kModLfoToVolume, 12), gen(kModLfoToPitch, -100),
                             gen(kDelayModLfo, -6000), gen(kPan, 300), gen(kFineTune, -7), gen(kScaleTuning, 50),
                             gen(kOverridingRootKey, 0), gen(kSustainVolEnv, 300), gen(kDecayVolEnv, -4000)},
                            8, 32)));
  Records longLoop = records(single({gen(kSampleModes, 1)}, 8, 32));
  // The loop end is moved 100 samples past the sample's end.
  longLoop.shdr[0].loopEnd = longLoop.shdr[0].end + 100;
  ok &= save("long-loop", longLoop);
  Records pastChunk = records(single({}, 8, 32));
  // With an empty instrument zone, the preset's only generator is its instrument generator. Index
  // 5 then points past the inst records, which hold one instrument and the terminal.
  pastChunk.pgen[0].amount = 5;
  ok &= save("instrument-past-chunk", pastChunk);
  Records endBeforeStart = records(single({}, 8, 32));
  // The end is derived from the original start, so it must be set before the start is overwritten.
  endBeforeStart.shdr[0].end = endBeforeStart.shdr[0].start - 1;
  endBeforeStart.shdr[0].start = 4;
  ok &= save("end-before-start", endBeforeStart);
  Records noTerminal = records(single({}, 8, 32));
  // Drops the last inst record, which is the terminal instrument.
  noTerminal.inst.pop_back();
  ok &= save("no-terminal-instrument", noTerminal);
  Records missing = records(single({}, 8, 32));
  missing.omit.push_back("pgen");
  ok &= save("missing-pgen", missing);
  return ok ? 0 : 1;
}

}  // namespace

// Exactly two arguments select --seeds or --check. Otherwise one argument not starting with '-'
// names the output, and anything else prints the usage and exits with 2, including a bare --check.
int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (argc == 3 && first == "--seeds") return seeds(argv[2]);
  if (argc == 3 && first == "--check") {
    std::ifstream file(argv[2], std::ios::binary);
    if (!file) {
      std::fprintf(stderr, "cannot read %s\n", argv[2]);
      return 1;
    }
    // The whole file is read through a stream iterator, byte by byte.
    const std::vector<uint8_t> image{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    return check(argv[2], image);
  }
  if (argc != 2 || first.empty() || first[0] == '-') {
    std::fprintf(stderr, "usage: mksf2 OUT.sf2 | --check BANK.sf2 | --seeds DIR\n");
    return 2;
  }
  // The image just built is checked, not a re-read of the file. A bank that fails the check
  // therefore still leaves its file written while the exit status is 1.
  const std::vector<uint8_t> image = sf2::bytes(sf2::projectBank(100));
  if (!sf2::writeFile(first, image)) {
    std::fprintf(stderr, "cannot write %s\n", first.c_str());
    return 1;
  }
  return check(first, image);
}
