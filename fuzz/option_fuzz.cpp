// libFuzzer target: command-line arguments (the argument file is outside
// data) offered, one line each, to every registered class as the
// class-level "parseOption", as the application offers its options. Options
// a reader refuses end the input; a "-setpf" option that returns must have
// been taken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/lang/Ref.h"
#include "core/lang/TypeInfo.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return fuzzOneInput([&] {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (text.find('\0') != std::string::npos) return;
    size_t at = 0;
    while (at <= text.size()) {
      const size_t end = std::min(text.find('\n', at), text.size());
      const std::string argument = text.substr(at, end - at);
      eRef<eMsg> option = new eRefMsg(eString("parseOption"), new eString2(eString(argument.c_str())));
      const bool taken = broadcastToClasses(option);
      if (!taken && argument.rfind("-setpf", 0) == 0) std::abort();
      at = end + 1;
    }
  });
}
