// libFuzzer target: level-list text through the preprocessor into entries and
// options, and each raw line offered as an option the way the command line
// offers it. Fatal entry errors end the input; whatever is taken, every level
// is found by its own name at or before its place.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "zib2/game/LevelList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzOneInput([&] {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') != std::string::npos) return;
    eLevelList list;
    list.loadIniFile(("?" + text).c_str());
    size_t at = 0;
    while (at <= text.size()) {
      const size_t end = std::min(text.find('\n', at), text.size());
      list.parseOption(eString(text.c_str() + at, int32_t(end - at)));
      at = end + 1;
    }
    for (int32_t i = 0; i < list.levelCount(); ++i) {
      const int32_t found = list.findLevel(list.level(i)->_name);
      if (found < 0 || found > i) std::abort();
    }
    for (int32_t kind = 0; kind < 3; ++kind) list.sumItems(kind);
    list.reset();
  });
}
