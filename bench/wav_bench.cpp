// wav_bench: WAV loading with the conversion from 44100 to 22050 Hz, in MB of
// file per second, beside a plain copy of the same bytes (a floor: the least
// any loader does with them), measured in the same run. The answer compared:
// the converted sound is every second source sample (the halving lands on
// whole positions).
// Argument: seconds of 44100 Hz 16-bit mono sound (default 60).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/Sample.h"
#include "bench_report.h"
#include "bench_timing.h"
#include "tools/WavForms.h"

int main(int argc, char** argv) {
  const int seconds = sizeArgument(argc, argv, 1, 60, "[seconds]");
  std::vector<int16_t> sound(size_t(seconds) * 44100);
  for (size_t i = 0; i < sound.size(); ++i) sound[i] = int16_t(std::lrint(20000 * std::sin(double(i) * 0.0627)));
  WavSpec spec;
  spec.rate = 44100;
  spec.data = pcm16(sound);
  const std::vector<uint8_t> file = wavBytes(spec);
  const double mb = double(file.size()) / (1 << 20);

  bool agreed = true;
  const double load = bestOf(5, [&] {
    eWave wave;
    readWave(wave, file.data(), uint32_t(file.size()), "sound/bench.wav");
    const int16_t* out = reinterpret_cast<const int16_t*>(wave.data);
    agreed = wave.dataSize == sound.size() && wave.format.samplesPerSec == 22050;
    for (size_t i = 0; agreed && i < sound.size() / 2; ++i) agreed = out[i] == sound[2 * i];
  });
  std::vector<uint8_t> copy(file.size());
  const double plain = bestOf(5, [&] { std::memcpy(copy.data(), file.data(), file.size()); });
  const bool copied = copy == file;

  BenchReport report(BenchReport::kFloor, "a plain copy of the file's bytes");
  std::printf("file: %.1f MB, %d s of 44100 Hz 16-bit mono\n", mb, seconds);
  report.rate("load and convert to 22050 Hz", "MB/s", mb / load, mb / plain, agreed && copied);
  return report.exitCode();
}
