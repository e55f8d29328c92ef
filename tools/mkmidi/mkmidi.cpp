// mkmidi: the project's songs.
//   mkmidi OUT.mid [SCORE.txt]      writes the score (default: the game's song)
//                                   and checks it against the game's bank
//   mkmidi --check SONG.mid BANK.sf2  checks a song against a bank
//   mkmidi --seeds DIR              writes the song reader's fuzz seeds into DIR/midi/
// A check plays the song as the player does and fails (exit 1) when the
// reader refuses it (notes not released within a loop among the reasons),
// or when it would sound more than 120 notes at once, which ends the game.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "audio/SoundFont.h"
#include "tools/mkmidi/MidiWriter.h"
#include "tools/mksf2/SfWriter.h"

namespace {

std::vector<uint8_t> readBytes(const char* path, bool& ok) {
  std::ifstream file(path, std::ios::binary);
  ok = bool(file);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

int check(const std::string& name, const std::vector<uint8_t>& song, const eSoundFont& bank) {
  const midi::SongCheck c = midi::checkSong(song, bank);
  if (!c.loaded) {
    std::fprintf(stderr, "%s: refused: %s\n", name.c_str(), c.refused.c_str());
    return 1;
  }
  std::printf("%s: %.1f s played, at most %d notes at once, at most %d voices a note, RMS %.0f\n", name.c_str(),
              c.seconds, c.mostNotes, c.mostVoices, c.rms);
  if (!c.fatal.empty()) {
    std::fprintf(stderr, "%s: the player would stop the game: %s\n", name.c_str(), c.fatal.c_str());
    return 1;
  }
  return 0;
}

// Small songs (fuzz inputs stay under 4 KB): the game's song and every shape
// the reader treats apart, refused and cut ones included.
int seeds(const std::string& folder) {
  using namespace midi;
  const std::string dir = std::filesystem::absolute(folder).string() + "/midi/";
  std::filesystem::create_directories(dir);
  bool ok = true;
  auto save = [&](const char* name, const std::vector<uint8_t>& data) {
    const std::string path = dir + name;
    ok &= writeFile(path, data);
    std::printf("%s\n", path.c_str());
  };
  Song project;
  std::string error;
  ok &= parseScore(projectScore(), project, &error);
  save("project", bytes(project));

  Song every;  // every event kind, running status included
  every.events = {tempo(0, 400000),       program(0, 0, 1),         control(0, 0, 7, 100), control(0, 0, 10, 20),
                  control(0, 0, 17, 1),   control(0, 0, 64, 127),   bend(10, 0, 8192),     {10, {0xA0, 60, 40}},
                  {10, {0xD0, 30}},       noteOn(20, 0, 60, 100),   {30, {62, 90}},        {40, {60, 0}},
                  noteOff(50, 0, 62),     {55, {0xF0, 2, 1, 0xF7}}, meta(60, 1, "text"),   noteOn(60, 9, 36, 100),
                  noteOn(70, 15, 60, 100),  noteOff(80, 9, 36)};
  finish(every, 960);
  save("every-kind", bytes(every));

  Song two;
  two.events = {noteOn(0, 0, 60, 100), endOfTrack(480)};
  save("two-events", bytes(two));
  Song zero;
  zero.events = {noteOn(0, 0, 60, 100), noteOff(0, 0, 60), endOfTrack(0)};
  save("all-at-zero", bytes(zero));
  Song stopped;  // a tempo of 0 would make the rate infinite
  stopped.events = {tempo(0, 0), noteOn(10, 0, 60, 100), noteOff(20, 0, 60)};
  finish(stopped, 480);
  save("tempo-zero", bytes(stopped));
  Song running;  // a data byte right after a meta event
  running.events = {noteOn(0, 0, 60, 0), meta(0, 1, "x"), {10, {64, 100}}};
  finish(running, 100);
  save("data-after-meta", bytes(running));

  Song released;  // 300 notes released at once, at 1 us a quarter: one packet holds them all
  released.events.push_back(tempo(0, 1));
  for (uint32_t n = 0; n < 300; ++n) {
    released.events.push_back(noteOn(2 * n, int32_t(n % 8), int32_t(n % 128), 100));
    released.events.push_back(noteOff(2 * n + 1, int32_t(n % 8), int32_t(n % 128)));
  }
  released.events.push_back(endOfTrack(599));
  save("released-crowd", bytes(released));

  Song format1 = two;
  format1.format = 1;
  save("format-1", bytes(format1));
  std::vector<uint8_t> noTrack = chunk("MThd", {0, 0, 0, 1, 1, 0xE0});
  save("no-track", noTrack);
  std::vector<uint8_t> cutSysex = bytes(Song{0, 1, 480, {noteOn(0, 0, 60, 100), {0, {0xF0, 0x20, 1, 2}}}});
  save("cut-sysex", cutSysex);
  std::vector<uint8_t> fiveBytes = chunk("MThd", {0, 0, 0, 1, 0, 96});
  const std::vector<uint8_t> longNumber =
      chunk("MTrk", {0, 0x90, 60, 100, 0, 0xFF, 1, 0x81, 0x81, 0x81, 0x81, 0x01, 'x', 0, 0xFF, 0x2F, 0});
  fiveBytes.insert(fiveBytes.end(), longNumber.begin(), longNumber.end());
  save("five-byte-length", fiveBytes);
  std::vector<uint8_t> longTrack = bytes(every);
  longTrack[14 + 4 + 2] += 1;  // the track's length runs 256 bytes past the file
  save("track-past-file", longTrack);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string first = argc > 1 ? argv[1] : "";
  if (argc == 3 && first == "--seeds") return seeds(argv[2]);
  if (argc == 4 && first == "--check") {
    bool songOk = false, bankOk = false;
    const std::vector<uint8_t> song = readBytes(argv[2], songOk);
    const std::vector<uint8_t> image = readBytes(argv[3], bankOk);
    eSoundFont bank;
    if (!songOk || !bankOk ||
        bank.loadImage(image.data(), uint32_t(image.size()), argv[3], 44100) != eSoundFont::kBankLoaded) {
      std::fprintf(stderr, "cannot read %s and the bank %s\n", argv[2], argv[3]);
      return 1;
    }
    return check(argv[2], song, bank);
  }
  if ((argc != 2 && argc != 3) || first.empty() || first[0] == '-') {
    std::fprintf(stderr, "usage: mkmidi OUT.mid [SCORE.txt] | --check SONG.mid BANK.sf2 | --seeds DIR\n");
    return 2;
  }
  std::string score = midi::projectScore();
  if (argc == 3) {
    std::ifstream file(argv[2]);
    if (!file) {
      std::fprintf(stderr, "cannot read %s\n", argv[2]);
      return 1;
    }
    std::ostringstream text;
    text << file.rdbuf();
    score = text.str();
  }
  midi::Song song;
  std::string error;
  if (!midi::parseScore(score, song, &error)) {
    std::fprintf(stderr, "%s: %s\n", argc == 3 ? argv[2] : "the game's song", error.c_str());
    return 1;
  }
  const std::vector<uint8_t> data = midi::bytes(song);
  if (!midi::writeFile(first, data)) {
    std::fprintf(stderr, "cannot write %s\n", first.c_str());
    return 1;
  }
  const std::vector<uint8_t> image = sf2::bytes(sf2::projectBank(100));
  eSoundFont bank;
  if (bank.loadImage(image.data(), uint32_t(image.size()), "music/levels.sf2", 44100) != eSoundFont::kBankLoaded) {
    std::fprintf(stderr, "the game's bank is refused\n");
    return 1;
  }
  return check(first, data, bank);
}
