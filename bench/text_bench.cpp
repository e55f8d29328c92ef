// Tokenizes and preprocesses a generated set of scripts and prints the rate
// beside a plain byte scan of the same text, measured in the same run.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_timing.h"
#include "core/FileTokenizer.h"
#include "core/PPTokenizer.h"

namespace {

// One script: defines, macros with brace bodies and pasting, strings,
// numbers, comments and plenty of ordinary statement lines.
std::string makeScript(int index) {
  std::string s = "// generated script " + std::to_string(index) + "\n";
  s += "#define SPEED_" + std::to_string(index) + " 12.5\n";
  s += "#macro SET(name, value) { name = value ; assignment\n}\n";
  s += "#macro NAMED(a, b) a ## b\n";
  s += "/* a block comment\n   over two lines */\n";
  for (int i = 0; i < 400; ++i) {
    const std::string n = std::to_string(i);
    s += "state walk" + n + " extends base {\n";
    s += "  SET(speed, SPEED_" + std::to_string(index) + ")\n";
    s += "  gadget NAMED(timer, \"" + n + "\") = \"hud/timer_" + n + "\" - 3 * " + n + ".25\n";
    s += "  when (distance < -" + n + ") send(\"hero\", \"onNear\") // reaction\n";
    s += "}\n";
  }
  return s;
}


}  // namespace

int main() {
  std::vector<std::string> sources;
  size_t bytes = 0;
  for (int i = 0; i < 64; ++i) {
    std::string source = "?";
    source += makeScript(i);
    sources.push_back(std::move(source));
    bytes += sources.back().size() - 1;
  }
  const double mb = double(bytes) / (1024.0 * 1024.0);

  // Baseline: one pass over every byte, classifying as the lexer's first step does.
  volatile uint64_t sink = 0;
  const double scan = bestOf(5, [&] {
    uint64_t blanks = 0;
    for (const std::string& s : sources)
      for (unsigned char c : s) blanks += (c == ' ' || (c >= 9 && c <= 13));
    sink = sink + blanks;
  });

  uint64_t tokens = 0;
  const double lex = bestOf(3, [&] {
    tokens = 0;
    for (const std::string& s : sources) {
      FileTokenizer t(s.c_str());
      while (!t.next(false)->isEof()) ++tokens;
    }
  });

  uint64_t ppTokens = 0;
  const double pp = bestOf(3, [&] {
    ppTokens = 0;
    for (const std::string& s : sources) {
      PPTokenizer t(s.c_str());
      while (!t.next(false)->isEof()) ++ppTokens;
    }
  });

  std::printf("text: %zu scripts, %.1f MB\n", sources.size(), mb);
  std::printf("  byte scan (baseline)     %8.1f MB/s\n", mb / scan);
  std::printf("  FileTokenizer            %8.1f MB/s  (%llu tokens)\n", mb / lex, (unsigned long long)tokens);
  std::printf("  PPTokenizer              %8.1f MB/s  (%llu tokens)\n", mb / pp, (unsigned long long)ppTokens);
  return 0;
}
