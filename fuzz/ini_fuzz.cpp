// libFuzzer target: the INI reader over an inline text, then every pair read
// as text, integer and float. Bad input must end in the fatal routine (here
// turned into an exception) and never in a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/IniFile.h"
#include "core/lang/Exception.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An inline text ends at its first zero byte.
  const std::string source = "?" + std::string(reinterpret_cast<const char*>(data), size);
  return fuzzOneInput([&] {
    try {
      eIniFile ini{eString(source.c_str())};
      for (const char* name : {"", "a", "music", "level"}) {
        if (!ini.hasSection(name)) continue;
        eIniSection* section = ini.getSection(name);
        for (const IniPair& pair : section->pairs()) {
          section->getString(pair.key.c_str());
          // A value that is no number is rejected; the next reading goes on.
          try {
            section->getInt(pair.key.c_str());
          } catch (const eFuzzRejected&) {
          }
          try {
            section->getFloat(pair.key.c_str());
          } catch (const eFuzzRejected&) {
          }
        }
      }
    } catch (const eFileNotFoundException&) {
    }
  });
}
