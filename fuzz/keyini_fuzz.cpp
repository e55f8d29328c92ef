// libFuzzer target: the key bindings file as the game finds it in the user's
// save folder, read into the bindings and the master volumes. Bad input is
// set aside as "key.ini.damaged" with the defaults in force. A file that reads must be
// written back in a form that reads to the same table, mouse switch and
// volumes, and writing those again must give the same bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "app/AudioServices.h"
#include "app/KeyBindings.h"
#include "app/KeyIni.h"
#include "app/Pad.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/steam_fuzz.h"

namespace {

std::string written() {
  std::ifstream in(scratchSaveFolder() + "key.ini", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Volumes pass through six significant digits; one that is no number is written as 0.
bool sameVolume(float read, float before) {
  return !std::isfinite(before)
             ? read == 0
             : std::fabs(read - before) <= std::fabs(before) * 1e-5f + std::numeric_limits<float>::denorm_min();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzOneInput([&] {
    layDown("key.ini", data, size);
    setDefaultKeyBindings();
    useMouse = true;
    setMasterMusicVolume(1);
    setMasterSFXVolume(1);
    readKeyIni("key.ini");
    // Each damaged input is kept aside; the next must find the name free.
    std::filesystem::remove(scratchSaveFolder() + "key.ini.damaged");
    eKeyBinding read[KF_COUNT];
    for (int32_t i = 0; i < KF_COUNT; ++i) read[i] = keyBindings[i];
    const bool mouse = useMouse;
    saveKeyIni("key.ini");
    const std::string first = written();

    setDefaultKeyBindings();
    useMouse = !mouse;
    const float music = getMasterMusicVolume(), sfx = getMasterSFXVolume();
    readKeyIni("key.ini");
    for (int32_t i = 0; i < KF_COUNT; ++i)
      if (keyBindings[i].key != read[i].key || keyBindings[i].pad != read[i].pad ||
          keyBindings[i].mouse != read[i].mouse)
        std::abort();
    if (useMouse != mouse || !sameVolume(getMasterMusicVolume(), music) || !sameVolume(getMasterSFXVolume(), sfx))
      std::abort();
    saveKeyIni("key.ini");
    if (written() != first) std::abort();
  });
}
