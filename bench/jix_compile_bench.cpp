// jix_compile_bench: a generated script of more than 1 MB compiled whole (two
// passes, the interface queries of every property, call and clause, the
// default properties and restore links), beside the preprocessor alone
// reading the same text in the same run. No library compiles these scripts,
// and reading the tokens is only the first part of compiling, so the
// baseline is a floor (the goal: a quarter of its rate). The answer
// compared: each compile gives the gadget slots the script asks for (the
// three every script gets, one on the actor, one per group and state).
// Then a growth table: scripts of 500, 2,000 and 8,000 gadgets all declared
// on the actor, so that every property, call, shift and clause of every
// state has all of them in sight, and the actor holds a default property of
// each; the time per gadget should stay about the same.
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

// gadgets / 2 pads and as many floats on the actor, and a state for each
// pair that sets the pad's property, passes the next float to its float,
// shifts with a parameter on the pad's status and waits for the pad's event.
std::string makeGrowthScript(int gadgets) {
  const int pairs = gadgets / 2;
  std::string s = "?actor Grow {\n";
  for (int i = 0; i < pairs; ++i) {
    const std::string n = std::to_string(i);
    s += "  gadget ePadSeqeunce p" + n + "\n  gadget Float f" + n + "\n";
  }
  for (int i = 0; i < pairs; ++i) {
    const std::string n = std::to_string(i), next = std::to_string((i + 1) % pairs);
    s += "  " + std::string(i == 0 ? "default " : "") + "state s" + n + " {\n";
    s += "    prop p" + n + ".string = \"xo\"\n";
    s += "    enter { f" + n + ".set(f" + next + ") p" + n + ".getNext }\n";
    s += "    update if (p" + n + ".eq(1)) shift s" + next + " [5, 0.5]\n";
    s += "    when p" + n + ".sequenceComplete() f" + n + ".inc\n";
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

  for (const int gadgets : {500, 2000, 8000}) {
    const std::string text = makeGrowthScript(gadgets);
    const int32_t expected = 3 + gadgets;
    double parse = 1e9, read = 1e9;
    bool same = true;
    const auto readText = [&] {
      PPTokenizer t(text.c_str());
      while (!t.next(true)->isEof()) continue;
    };
    const auto compileText = [&] { compiled = ejix_parser::compileScriptSource(text.c_str()); };
    for (int r = 0; r < 3; ++r) {
      read = std::min(read, timeOnce(readText));
      parse = std::min(parse, timeOnce(compileText));
      same = same && compiled->_gadgetSlots == expected;
      compiled = nullptr;
    }
    char name[48];
    std::snprintf(name, sizeof name, "compile, %i gadgets", gadgets);
    report.time(name, "us/gadget", parse * 1e6 / gadgets, read * 1e6 / gadgets, same);
  }
  return report.exitCode();
}
