// libFuzzer target: the language file reader over a memory image, then every
// tag converted in every language. Bad input must end in the fatal routine
// (here turned into an exception) and never in a sanitizer report.
#include <cstddef>
#include <cstdint>

#include "core/Lang.h"
#include "platform/debugout.h"

void registerLinkedClasses();

namespace {

struct Rejected {};

[[noreturn]] void rejectInput(const char*, const char*) { throw Rejected{}; }

bool prepare() {
  registerLinkedClasses();
  setFatalBoxHook(rejectInput);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = prepare();
  (void)ready;
  if (size > 0x7FFFFFFF) return 0;
  try {
    eLang lang;
    lang.loadMemory("fuzz.ini", data, int32_t(size));
    for (const eString& code : lang.languages()) {
      lang.setLanguage(code);
      for (const eLangEntry& entry : lang.entries()) {
        if (lang.hasText(entry.tag)) lang.convert(entry.tag + "#" + entry.tag);
      }
    }
  } catch (const Rejected&) {
  }
  return 0;
}
