// libFuzzer target: the SoundFont bank reader over bytes in memory; a bank
// it takes then plays three packets (two held, one released) of key 60 at
// velocity 100 on every zone of every preset that the note meets, which
// walks the loop points and offsets a bank can hold. A refused bank must
// leave the reader empty.
#include <cstdlib>

#include "audio/Mixer.h"
#include "audio/SoundFont.h"
#include "audio/SynthVoice.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzOneInput([&] {
    eSoundFont bank;
    if (bank.loadImage(data, uint32_t(size), "music/fuzz.sf2", 44100) != eSoundFont::kBankLoaded) {
      if (bank.isLoaded() || !bank.presets().empty() || !bank.samples().empty()) std::abort();
      return;
    }
    int32_t left[eMixer::kPacketSamples] = {}, right[eMixer::kPacketSamples] = {};
    for (const eSfPreset* preset : bank.presets())
      for (const eSfZone* presetZone : preset->_zones) {
        if (!presetZone->matches(60, 100) || !presetZone->instrument()) continue;
        for (const eSfZone* zone : presetZone->instrument()->_zones) {
          if (!zone->matches(60, 100)) continue;
          eChannelCtrl voice;
          voice.start(60, 100, zone, presetZone);
          for (int32_t packet = 0; packet < 3; ++packet) {
            eMixBlock block{left, right, eMixer::kPacketSamples, 44100, packet * 18};
            voice.render(block, packet < 2, 1, 0.5f, 1, 0, 1);
          }
        }
      }
  });
}
