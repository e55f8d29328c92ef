// synth_bench: a format-0 song from the project's writer rendered at 44100 Hz
// by our MIDI player into the mixer's accumulators (saturated to 16 bits as
// the mixer does) beside FluidSynth's own MIDI player on the same file and
// the same bank (reverb and chorus off, linear interpolation, polyphony
// 480; linked into the benchmarks only), measured in the same run. Both
// render the song's length, computed from the file (its second-to-last
// event at the song's tempo) and capped: FluidSynth's player does not stop
// on such files. Printed: the real-time factor (seconds of music a second)
// and ns per voice-sample (voices sounding, summed over every output
// sample) of both.
// The bank: the project's (mksf2's game bank; programs 0 to 3 and the drum
// kit). The song is checked against it with mkmidi's check first.
// The answer compared: the loudness envelopes (RMS of 50 ms windows) of the
// two left channels correlate above 0.8 (the two scale, filter and
// modulate differently, so the samples themselves differ).
// Arguments: [seconds] (the cap, default 30).
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/MidiFile.h"
#include "audio/MidiPlayer.h"
#include "audio/SoundFont.h"
#include "bench_report.h"
#include "bench_timing.h"
#include "tools/mkmidi/MidiWriter.h"
#include "tools/mksf2/SfWriter.h"

namespace {

constexpr int kRate = 44100;
constexpr int kPacket = eMixer::kPacketSamples;

// Twelve melodic channels (0 to 8, 10 to 12) play three-note chords on every
// beat at 120 beats a minute, the drums kick and hat; `bars` bars of 4/4.
std::vector<uint8_t> benchSong(const std::vector<int>& programs, int bars) {
  midi::Song s;
  s.events.push_back(midi::tempo(0, 500000));
  const int channels[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12};
  for (size_t i = 0; i < std::size(channels); ++i)
    s.events.push_back(midi::program(0, channels[i], programs[i % programs.size()]));
  const int chords[4][3] = {{0, 4, 7}, {5, 9, 12}, {7, 11, 14}, {-3, 0, 4}};
  for (int beat = 0; beat < bars * 4; ++beat) {
    const uint32_t at = uint32_t(beat) * 480;
    for (size_t i = 0; i < std::size(channels); ++i) {
      const int root = 48 + int(i % 4) * 7 - (beat % 7 == 3 ? 12 : 0);
      for (int n : chords[(beat / 4) % 4]) {
        s.events.push_back(midi::noteOn(at, channels[i], root + n, 70 + (beat * 7 + int(i) * 5) % 50));
        s.events.push_back(midi::noteOff(at + 360, channels[i], root + n));
      }
    }
    const int kick = beat % 2 ? 38 : 36;
    s.events.push_back(midi::noteOn(at, 9, kick, 100));
    s.events.push_back(midi::noteOff(at + 120, 9, kick));
    s.events.push_back(midi::noteOn(at + 240, 9, 42, 70));
    s.events.push_back(midi::noteOff(at + 360, 9, 42));
  }
  // Tick order; at one tick the offs first.
  auto off = [](const midi::Event& e) { return (e.bytes[0] & 0xF0) == 0x80; };
  std::stable_sort(s.events.begin(), s.events.end(), [&](const midi::Event& a, const midi::Event& b) {
    return a.tick != b.tick ? a.tick < b.tick : off(a) && !off(b);
  });
  midi::finish(s, uint32_t(bars) * 1920);
  return midi::bytes(s);
}

// The song's length in seconds: its second-to-last event at its tempos.
double songSeconds(const eMidiFile& song) {
  double ms = 0, ticksPerMs = 1;
  uint32_t last = 0;
  const std::vector<eMidiEvent>& events = song.events();
  for (size_t i = 0; i + 1 < events.size(); ++i) {
    ms += (events[i].time - last) / ticksPerMs;
    last = events[i].time;
    if (events[i].type == eMidiEvent::kTempo && events[i].tempo > 0)
      ticksPerMs = song.division() / (events[i].tempo / 1000.0);
  }
  return ms / 1000;
}

std::vector<double> loudness(const std::vector<float>& left, size_t frames) {
  const size_t window = kRate / 20;
  std::vector<double> out;
  for (size_t w = 0; w + window <= frames; w += window) {
    double sum = 0;
    for (size_t k = w; k < w + window; ++k) sum += double(left[k]) * left[k];
    out.push_back(std::sqrt(sum / window));
  }
  return out;
}

double correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const size_t n = std::min(a.size(), b.size());
  double ma = 0, mb = 0;
  for (size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
  ma /= double(n), mb /= double(n);
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

struct Result {
  double seconds = 0;  // wall time, best of three
  double voiceSamples = 0;
  std::vector<float> left;
};

Result renderOurs(const eSoundFont& bank, const std::vector<uint8_t>& file, int packets) {
  Result r;
  r.left.resize(size_t(packets) * kPacket);
  std::vector<int32_t> accLeft(kPacket), accRight(kPacket);
  std::vector<int16_t> outLeft(kPacket), outRight(kPacket);
  r.seconds = bestOf(3, [&] {
    eMidiFile song;
    song.loadImage(file.data(), uint32_t(file.size()), "music/bench.mid");
    eMixer mixer;
    eMidiPlayer player(&mixer, &bank, &song);
    player.setVolume(1);
    r.voiceSamples = 0;
    for (int p = 0; p < packets; ++p) {
      std::fill(accLeft.begin(), accLeft.end(), 0);
      std::fill(accRight.begin(), accRight.end(), 0);
      eMixBlock block{accLeft.data(), accRight.data(), kPacket, kRate, 0};
      for (eMixerPlayer* each : mixer.players()) each->render(block);
      for (int k = 0; k < kPacket; ++k) {
        outLeft[size_t(k)] = int16_t(std::clamp<int32_t>(accLeft[size_t(k)], INT16_MIN, INT16_MAX));
        outRight[size_t(k)] = int16_t(std::clamp<int32_t>(accRight[size_t(k)], INT16_MIN, INT16_MAX));
        r.left[size_t(p) * kPacket + size_t(k)] = outLeft[size_t(k)];
      }
      int voices = 0;
      for (int c = 0; c < eMidiPlayer::kChannels; ++c)
        for (const eChannel* note : player.channel(c).notes()) voices += note->voiceCount();
      r.voiceSamples += double(voices) * kPacket;
    }
  });
  return r;
}

Result renderFluid(const std::string& bankPath, const std::vector<uint8_t>& file, int packets, bool& ok) {
  Result r;
  const size_t frames = size_t(packets) * kPacket;
  r.left.resize(frames);
  std::vector<float> right(frames);
  fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setint(settings, "synth.reverb.active", 0);
  fluid_settings_setint(settings, "synth.chorus.active", 0);
  fluid_settings_setint(settings, "synth.polyphony", 480);
  fluid_settings_setnum(settings, "synth.sample-rate", kRate);
  fluid_settings_setint(settings, "synth.cpu-cores", 1);
  fluid_settings_setstr(settings, "player.timing-source", "sample");
  fluid_synth_t* synth = new_fluid_synth(settings);
  ok = fluid_synth_sfload(synth, bankPath.c_str(), 1) >= 0;
  fluid_synth_set_interp_method(synth, -1, FLUID_INTERP_LINEAR);
  r.seconds = bestOf(3, [&] {
    fluid_synth_system_reset(synth);
    fluid_player_t* player = new_fluid_player(synth);
    ok &= fluid_player_add_mem(player, file.data(), file.size()) == FLUID_OK;
    ok &= fluid_player_play(player) == FLUID_OK;
    r.voiceSamples = 0;
    for (size_t f = 0; f < frames; f += kPacket) {
      fluid_synth_write_float(synth, kPacket, r.left.data(), int(f), 1, right.data(), int(f), 1);
      r.voiceSamples += double(fluid_synth_get_active_voice_count(synth)) * kPacket;
    }
    fluid_player_stop(player);
    delete_fluid_player(player);
  });
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  return r;
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

int main(int argc, char** argv) {
  const int cap = sizeArgument(argc, argv, 1, 30, "[seconds]");
  char pattern[] = "/tmp/synthbench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const std::string folder = pattern;
  struct Case {
    const char* label;
    std::string bankPath;
    std::vector<int> programs;
  };
  std::vector<Case> cases;
  const std::string projectPath = folder + "/game.sf2";
  if (!sf2::writeFile(projectPath, sf2::bytes(sf2::projectBank(100)))) return 1;
  cases.push_back({"game bank", projectPath, {0, 1, 2, 3}});

  BenchReport report(BenchReport::kPeer,
                     "FluidSynth's MIDI player on the same file and bank (no reverb or chorus, "
                     "linear interpolation, polyphony 480)");
  for (const Case& c : cases) {
    const std::vector<uint8_t> image = readFile(c.bankPath);
    eSoundFont bank;
    if (bank.loadImage(image.data(), uint32_t(image.size()), c.bankPath.c_str(), kRate) != eSoundFont::kBankLoaded) {
      std::printf("%s: refused by our reader: %s\n", c.label, bank.failure());
      return 1;
    }
    const std::vector<uint8_t> file = benchSong(c.programs, 16);
    const midi::SongCheck check = midi::checkSong(file, bank);
    if (!check.ok()) {
      std::printf("%s: the song does not fit the player: %s\n", c.label,
                  (check.refused.empty() ? check.fatal : check.refused).c_str());
      return 1;
    }
    eMidiFile song;
    song.loadImage(file.data(), uint32_t(file.size()), "music/bench.mid");
    const double length = std::min(songSeconds(song), double(cap));
    const int packets = int(length * kRate / kPacket);
    const double music = double(packets) * kPacket / kRate;
    bool fluidOk = false;
    const Result ours = renderOurs(bank, file, packets);
    const Result theirs = renderFluid(c.bankPath, file, packets, fluidOk);
    const double r = correlation(loudness(ours.left, ours.left.size()), loudness(theirs.left, theirs.left.size()));
    std::printf(
        "%s: %.1f s of music (song %.1f s), at most %d notes and %d voices a note; voices on average: "
        "ours %.1f, FluidSynth %.1f; loudness envelopes correlate %.3f\n",
        c.label, music, songSeconds(song), check.mostNotes, check.mostVoices, ours.voiceSamples / (music * kRate),
        theirs.voiceSamples / (music * kRate), r);
    const bool agreed = fluidOk && r > 0.8;
    char label[64];
    std::snprintf(label, sizeof label, "%s, real time", c.label);
    report.rate(label, "x real time", music / ours.seconds, music / theirs.seconds, agreed);
    std::snprintf(label, sizeof label, "%s, per voice-sample", c.label);
    report.time(label, "ns", ours.seconds * 1e9 / ours.voiceSamples, theirs.seconds * 1e9 / theirs.voiceSamples,
                agreed);
  }
  std::filesystem::remove_all(folder);
  return report.exitCode();
}
