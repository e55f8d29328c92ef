// libFuzzer target: the language file reader over a memory image, then every
// tag converted in every language. Bad input must end in the fatal routine
// (here turned into an exception) and never in a sanitizer report.
#include <cstddef>
#include <cstdint>

#include "core/Lang.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  return fuzzOneInput([&] {
    eLang lang;
    lang.loadMemory("fuzz.ini", data, int32_t(size));
    for (const eString& code : lang.languages()) {
      lang.setLanguage(code);
      for (const eLangEntry& entry : lang.entries()) {
        if (lang.hasText(entry.tag)) lang.convert(entry.tag + "#" + entry.tag);
      }
    }
  });
}
