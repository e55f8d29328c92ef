// jix_compile_bench: a generated script of more than 1 MB compiled whole (two
// passes, the interface queries of every property, call and clause, the
// default properties and restore links), beside the preprocessor alone
// reading the same text in the same run. No library compiles these scripts,
// and reading the tokens is only the first part of compiling, so the
// baseline is a floor (the goal: a quarter of its rate). The answer
// compared: each compile gives the gadget slots the script asks for (the
// three every script gets, one on the actor, one per group and state).
// Argument: groups of 50 states (default 100).
#include <algorithm>
#include <cstdio>
#include <string>

#include "bench_report.h"
#include "bench_timing.h"
#include "core/PPTokenizer.h"
#include "core/lang/Startup.h"
#include "jix/Namespace.h"
#include "jix/Parser.h"

namespace {

// Groups of 50 states, each state with a gadget, properties, code and a
// when-clause, as level scripts are written, only more of them.
std::string makeScript(int groups) {
  std::string s = "?#define LIMIT 4\nactor Big {\n  gadget Float total\n  node Actor gate (\"../gate\")\n";
  s += "  prop misc.mesh = \"big/body\"\n  prop anim.loopType = REPEAT\n";
  for (int g = 0; g < groups; ++g) {
    const std::string group = std::string("group").append(std::to_string(g));
    s += "  " + std::string(g == 0 ? "default " : "") + "state " + group + " {\n";
    s += "    gadget Float count" + std::to_string(g) + "\n";
    for (int i = 0; i < 50; ++i) {
      const std::string n = std::to_string(i);
      const std::string next = std::string("s").append(std::to_string((i + 1) % 50));
      s += "    " + std::string(i == 0 ? "default " : "") + "state s" + n + " [\"" + group + "\"] (\"walk" + n +
           "\") {\n";
      s += "      gadget Float f" + n + "\n";
      s += "      prop anim.blendTime = " + n + ".5\n";
      s += "      prop misc.note = \"state " + n + " of " + group + "\"\n";
      s += "      enter { f" + n + ".set(" + n + ") total.inc }\n";
      s += "      update if (f" + n + ".gt(LIMIT) & !timer.elapsed(" + n + ")) shift " + next + " [5, 0.5]\n";
      s += "      when me.hit" + n + "() { count" + std::to_string(g) + ".inc send gate.open after (3) f" + n +
           ".dec }\n";
      s += "    }\n";
    }
    s += "  }\n";
  }
  return s + "}\n";
}

}  // namespace

int main(int argc, char** argv) {
  const int groups = sizeArgument(argc, argv, 1, 100, "[groups of 50 states]");
  coreStartup();
  // The three gadgets every script gets, then the declared ones: one on the
  // actor, one per group, one per state.
  const int32_t declaredSlots = 3 + 1 + groups + groups * 50;
  const std::string source = makeScript(groups);
  const double mb = double(source.size() - 1) / (1024.0 * 1024.0);

  constexpr int kRuns = 9;
  uint64_t tokens = 0;
  int32_t slots = 0;
  eRef<Namespace> compiled;
  const auto tokenize = [&] {
    tokens = 0;
    PPTokenizer t(source.c_str());
    while (!t.next(true)->isEof()) ++tokens;
  };
  const auto compile = [&] { compiled = ejix_parser::compileScriptSource(source.c_str()); };
  // Taken in turns, so that a machine whose speed drifts slows both alike;
  // each namespace is released after the clock has stopped (releasing is no
  // part of compiling), so each run starts from the same heap.
  double pp = 1e9, cs = 1e9;
  bool agreed = true;
  for (int r = 0; r < kRuns; ++r) {
    pp = std::min(pp, timeOnce(tokenize));
    cs = std::min(cs, timeOnce(compile));
    slots = compiled->_gadgetSlots;
    agreed = agreed && slots == declaredSlots;
    compiled = nullptr;
  }

  std::printf("jix compile: one script of %.2f MB, %llu tokens, %i gadget slots (%i expected), best of %d runs\n", mb,
              (unsigned long long)tokens, slots, declaredSlots, kRuns);
  BenchReport report(BenchReport::kFloor, "PPTokenizer alone reading the same text");
  report.rate("compileScript", "MB/s", mb / cs, mb / pp, agreed);
  return report.exitCode();
}
