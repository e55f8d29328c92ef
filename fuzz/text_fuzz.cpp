// libFuzzer target: the lexer and the preprocessor over an inline text. Bad
// input must end in the fatal routine (here turned into an exception, so the
// run goes on) and never in a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/PPTokenizer.h"
#include "core/lang/Exception.h"
#include "fuzz/fuzz_support.h"

namespace {

// Macros and includes may multiply work exponentially: the preprocessor's
// budget ends such an input, here a smaller one, so that each run is quick.
constexpr PPBudget kFuzzBudget{1 << 14, 1 << 8, 1 << 18};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The first byte picks the line-end mode; the rest is the text (an inline
  // text ends at its first zero byte).
  const bool skipEol = (data[0] & 1) != 0;
  const std::string source = "?" + std::string(reinterpret_cast<const char*>(data + 1), size - 1);
  return fuzzOneInput([&] {
    try {
      PPTokenizer pp(source.c_str());
      pp.setBudget(kFuzzBudget);
      for (int pass = 0; pass < 2; ++pass) {
        for (int n = 0;; ++n) {
          eRef<Token> t = pp.next(skipEol);
          if (t->isEof()) break;
          if (n % 7 == 3) pp.ungetToken(t);
          if (n % 11 == 5) pp.hasMoreTokens();
        }
        pp.reset();
      }
    } catch (const eFileNotFoundException&) {
    }
  });
}
