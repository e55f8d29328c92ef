// libFuzzer target: the script compiler over an inline source. The text
// compiles into a namespace, which is then dumped, copied and archived, or
// it ends in the fatal routine with the parser's message naming file and
// line (here turned into an exception, so the run goes on); never in a crash,
// a hang or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>

#include "core/PPTokenizer.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/lang/Exception.h"
#include "fuzz/fuzz_support.h"
#include "jix/Namespace.h"
#include "jix/Parser.h"
#include "scene/Cache.h"

namespace {

// Macros may multiply work exponentially: the preprocessor's budget ends
// such an input, here a smaller one, so that each run is quick.
constexpr PPBudget kFuzzBudget{1 << 14, 1 << 8, 1 << 18};

void dumpCopyAndArchive(Namespace* script) {
  std::ostream nowhere(nullptr);
  script->dump(nullptr, nowhere, 0);
  eCloner cloner(1);
  eRef<Namespace> copy = cloner.cloneAs(script);
  copy->dump(nullptr, nowhere, 0);
  eArchive ar;
  ar.beginSave(137, false);
  eObject* root = script;
  ar.serializeObject(&root);
  ar.SaveClose();
  eObject* back = eArchive::loadObject(eArchiveImage{ar.data(), int32_t(ar.length())}, 137, 137);
  eRef<Namespace> loaded = eKindCast<Namespace>(back);
  if (!loaded) delete back;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An inline text ends at its first zero byte.
  const std::string source = "?" + std::string(reinterpret_cast<const char*>(data), size);
  return fuzzOneInput([&] {
    // What "extends" compiled stays in the cache; each input starts afresh,
    // however it ends.
    struct ClearCache {
      ~ClearCache() { Cache::clear(); }
    } clearCache;
    try {
      eRef<Namespace> script = ejix_parser::compileScriptSource(source.c_str(), kFuzzBudget);
      dumpCopyAndArchive(script);
    } catch (const eFileNotFoundException&) {
      // "extends" or "#include" naming a file that is not there.
    }
  });
}
