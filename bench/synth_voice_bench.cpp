// synth_voice_bench: looping voices of the project's bench bank rendered for
// 10 s of 44100 Hz stereo, by our synthesiser voices into the mixer's
// accumulators beside FluidSynth rendering the same notes (reverb and chorus
// off, linear interpolation; linked into the benchmarks only), measured in
// the same run, as voice-samples per second, for 1, 32 and 480 voices.
// The notes: key 40 + i mod 30 on channel (program) i / 30, velocity 100.
// The answer compared: the left channels of half a second, from 0.1 s on,
// correlate above 0.95 at the best lag (the two scale, pan, envelope and
// filter differently, so the samples themselves differ).
// Arguments: [seconds] (default 10).
#include <fluidsynth.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "audio/Mixer.h"
#include "audio/SoundFont.h"
#include "audio/SynthVoice.h"
#include "bench/sf2_bank.h"
#include "bench_report.h"
#include "bench_signal.h"
#include "bench_timing.h"

namespace {

constexpr int kRate = 44100;
constexpr int kPacket = eMixer::kPacketSamples;

int keyOf(int i) { return 40 + i % 30; }
int programOf(int i) { return i / 30; }

}  // namespace

int main(int argc, char** argv) {
  const int seconds = sizeArgument(argc, argv, 1, 10, "[seconds]");
  const int packets = seconds * kRate / kPacket;
  const size_t frames = size_t(packets) * kPacket;
  std::string folder;
  const std::string path = writeBenchBank(folder);
  const std::vector<uint8_t> image = sf2::bytes(benchBank());
  eSoundFont bank;
  if (path.empty() ||
      bank.loadImage(image.data(), uint32_t(image.size()), "bench.sf2", kRate) != eSoundFont::kBankLoaded) {
    std::fprintf(stderr, "cannot make the bench bank\n");
    return 1;
  }
  // The peer's reset warns that channel 9's drum bank is absent: the notes play on other programs.
  fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  fluid_settings_t* settings = new_fluid_settings();
  fluid_settings_setint(settings, "synth.reverb.active", 0);
  fluid_settings_setint(settings, "synth.chorus.active", 0);
  fluid_settings_setint(settings, "synth.polyphony", 512);
  fluid_settings_setnum(settings, "synth.sample-rate", kRate);
  fluid_settings_setint(settings, "synth.cpu-cores", 1);
  fluid_synth_t* synth = new_fluid_synth(settings);
  const int sfont = fluid_synth_sfload(synth, path.c_str(), 1);
  fluid_synth_set_interp_method(synth, -1, FLUID_INTERP_LINEAR);
  for (int channel = 0; channel < 16; ++channel) {
    fluid_synth_set_channel_type(synth, channel, CHANNEL_TYPE_MELODIC);
    fluid_synth_program_select(synth, channel, sfont, 0, channel);
  }

  BenchReport report(BenchReport::kPeer,
                     "FluidSynth rendering the same notes (no reverb or chorus, linear interpolation)");
  bool fluidOk = sfont >= 0;
  for (int voices : {1, 32, 480}) {
    // Ours: every packet into fresh accumulators, kept as floats for the comparison.
    std::vector<eChannelCtrl> ours(static_cast<size_t>(voices));
    std::vector<float> ourLeft(frames);
    std::vector<int32_t> left(kPacket), right(kPacket);
    const double ourTime = bestOf(3, [&] {
      for (int i = 0; i < voices; ++i) {
        const eSfZone* presetZone = bank.findPreset(programOf(i), 0)->_zones[0];
        ours[size_t(i)].start(keyOf(i), 100, presetZone->instrument()->_zones[0], presetZone);
      }
      for (int p = 0; p < packets; ++p) {
        std::fill(left.begin(), left.end(), 0);
        std::fill(right.begin(), right.end(), 0);
        eMixBlock block{left.data(), right.data(), kPacket, kRate, p * 18};
        for (eChannelCtrl& voice : ours) voice.render(block, true, 1, 0.5f, 1, 0, 1);
        for (int k = 0; k < kPacket; ++k) ourLeft[size_t(p) * kPacket + size_t(k)] = float(left[size_t(k)]);
      }
    });

    std::vector<float> theirLeft(frames + 256), theirRight(frames + 256);
    const double theirTime = bestOf(3, [&] {
      fluid_synth_system_reset(synth);
      for (int channel = 0; channel < 16; ++channel) fluid_synth_program_select(synth, channel, sfont, 0, channel);
      for (int i = 0; i < voices; ++i) fluid_synth_noteon(synth, programOf(i), keyOf(i), 100);
      for (size_t f = 0; f < frames + 256; f += kPacket) {
        const int n = int(std::min<size_t>(kPacket, frames + 256 - f));
        fluid_synth_write_float(synth, n, theirLeft.data(), int(f), 1, theirRight.data(), int(f), 1);
      }
    });
    fluidOk &= fluid_synth_get_active_voice_count(synth) == voices;

    double r = -1;
    int lag = 0;
    for (int l = 0; l < 256; ++l) {
      const double c = correlationAtLag(ourLeft, theirLeft, kRate / 10, kRate / 2, size_t(l), 1);
      if (c > r) {
        r = c;
        lag = l;
      }
    }
    std::printf("%d voices, %.1f s: left channels correlate %.5f, FluidSynth %d frames late\n", voices,
                double(frames) / kRate, r, lag);
    char label[40];
    std::snprintf(label, sizeof label, "%d looping voices", voices);
    const double work = double(voices) * double(frames);
    report.rate(label, "voice-samples/s", work / ourTime, work / theirTime, fluidOk && r > 0.95);
  }
  delete_fluid_synth(synth);
  delete_fluid_settings(settings);
  std::filesystem::remove_all(folder);
  return report.exitCode();
}
