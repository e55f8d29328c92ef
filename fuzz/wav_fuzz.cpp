// libFuzzer target: the WAV reader over bytes in memory, converting the sound
// and making a sample of it with its peak envelope (no device is open, so the
// sample holds no buffer). Bad input must end in the fatal routine (here an
// exception); whatever reads must give 16-bit mono at no more than 22050 Hz.
#include <cstdlib>

#include "audio/Sample.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzOneInput([&] {
    eWave wave;
    readWave(wave, data, uint32_t(size), "sound/fuzz.wav");
    if (wave.format.bitsPerSample != 16 || wave.format.channels != 1 || wave.format.samplesPerSec > 22050 ||
        wave.dataSize % 2 != 0)
      std::abort();
    eSample* sample = new eSample(wave, true, false);
    if (sample->getEnvelopeCount() != int32_t(sample->getDataSize() / 735 + 1)) std::abort();
    sample->addRef();
    sample->release();
  });
}
