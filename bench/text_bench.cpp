// Preprocesses a generated set of scripts and prints the rate beside the
// mcpp preprocessor (Debian's libmcpp-dev, linked into this benchmark only)
// over the same scripts in the same run, and tokenizes them beside a plain
// byte scan. The scripts use what both preprocessors read alike: object
// defines, macros with parameters and "##" pasting (the engine's "#macro"
// is mcpp's function-like "#define"), strings, numbers and both kinds of
// comment. mcpp reads each script from a file (in the page cache after the
// first run), the engine from memory. The answers compared: mcpp's output,
// read by the engine's plain tokenizer, against the engine's preprocessed
// tokens, one by one.
// Argument: scripts (default 64).
extern "C" {
#include <mcpp_lib.h>
}

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_report.h"
#include "bench/bench_timing.h"
#include "core/FileTokenizer.h"
#include "core/PPTokenizer.h"

namespace {

constexpr int kRuns = 3;

// One script; `macro` is the directive that defines a macro with parameters.
std::string makeScript(int index, const char* macro) {
  const std::string speed = "SPEED_" + std::to_string(index);
  std::string s = "// generated script " + std::to_string(index) + "\n";
  s += "#define " + speed + " 12.5\n";
  s += std::string(macro) + " SET(name, value) name = value\n";
  s += std::string(macro) + " NAMED(a, b) a ## b\n";
  s += "/* a block comment\n   over two lines */\n";
  for (int i = 0; i < 400; ++i) {
    const std::string n = std::to_string(i);
    s += "state walk" + n + " extends base {\n";
    s += "  SET(speed, " + speed + ")\n";
    s += "  gadget NAMED(timer, at" + n + ") = \"hud/timer_" + n + "\" - 3 * " + n + ".25\n";
    s += "  when (distance < -" + n + ") send(\"hero\", \"onNear\") // reaction\n";
    s += "}\n";
  }
  return s;
}

// The tokens' texts of a source ("?text") read by a tokenizer.
template <class Reader>
std::vector<eString> tokensOf(const std::string& source) {
  std::vector<eString> texts;
  Reader t(source.c_str());
  for (eRef<Token> token = t.next(true); !token->isEof(); token = t.next(true)) texts.push_back(token->getText());
  return texts;
}

// mcpp over one file; its output, or empty on failure.
std::string mcpp(const std::string& path) {
  char program[] = "mcpp", quiet[] = "-W0", noLines[] = "-P";
  std::string file = path;
  char* argv[] = {program, quiet, noLines, file.data(), nullptr};
  mcpp_use_mem_buffers(1);  // empties the buffers, which otherwise gather every run's output
  if (mcpp_lib_main(4, argv) != 0) return std::string();
  const char* out = mcpp_get_mem_buffer(OUT);
  return out ? out : "";
}

}  // namespace

int main(int argc, char** argv) {
  const int count = sizeArgument(argc, argv, 1, 64, "[scripts]");
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "zib2-text-bench";
  std::filesystem::create_directories(dir);
  std::vector<std::string> sources, paths;
  size_t bytes = 0;
  for (int i = 0; i < count; ++i) {
    std::string source = "?";
    source += makeScript(i, "#macro");
    sources.push_back(std::move(source));
    bytes += sources.back().size() - 1;
    paths.push_back((dir / ("script" + std::to_string(i) + ".txt")).string());
    std::ofstream(paths.back(), std::ios::binary) << makeScript(i, "#define");
  }
  const double mb = double(bytes) / (1024.0 * 1024.0);
  std::printf("text: %d scripts, %.1f MB, best of %d runs (MB/s of the engine's text)\n", count, mb, kRuns);

  // The answers, token by token.
  bool same = true;
  for (int i = 0; i < count && same; ++i) {
    std::string output = "?";
    output += mcpp(paths[size_t(i)]);
    const std::vector<eString> mine = tokensOf<PPTokenizer>(sources[size_t(i)]);
    const std::vector<eString> theirs = tokensOf<FileTokenizer>(output);
    same = mine == theirs;
    if (mine.size() != theirs.size())
      std::printf("script %d: %zu tokens here, %zu from mcpp\n", i, mine.size(), theirs.size());
    for (size_t k = 0; !same && k < mine.size() && k < theirs.size(); ++k)
      if (!(mine[k] == theirs[k])) {
        std::printf("script %d, token %zu: \"%s\" here, \"%s\" from mcpp\n", i, k, mine[k].c_str(), theirs[k].c_str());
        break;
      }
  }

  uint64_t ppTokens = 0;
  const double pp = bestOf(kRuns, [&] {
    ppTokens = 0;
    for (const std::string& s : sources) {
      PPTokenizer t(s.c_str());
      while (!t.next(false)->isEof()) ++ppTokens;
    }
  });
  size_t produced = 0;
  const double peer = bestOf(kRuns, [&] {
    produced = 0;
    for (const std::string& path : paths) produced += mcpp(path).size();
  });
  {
    BenchReport report(BenchReport::kPeer, "mcpp 2.7.2 (libmcpp, -P) over the same scripts");
    report.rate("PPTokenizer", "MB/s", mb / pp, mb / peer, same && produced > 0);
    std::printf("  %llu tokens preprocessed\n", (unsigned long long)ppTokens);
    if (report.exitCode() != 0) return 1;
  }

  // The plain tokenizer beside one pass over every byte, classifying as the lexer's first step does.
  volatile uint64_t sink = 0;
  const double scan = bestOf(kRuns, [&] {
    uint64_t blanks = 0;
    for (const std::string& s : sources)
      for (unsigned char c : s) blanks += (c == ' ' || (c >= 9 && c <= 13));
    sink = sink + blanks;
  });
  uint64_t tokens = 0;
  const double lex = bestOf(kRuns, [&] {
    tokens = 0;
    for (const std::string& s : sources) {
      FileTokenizer t(s.c_str());
      while (!t.next(false)->isEof()) ++tokens;
    }
  });
  std::filesystem::remove_all(dir);
  BenchReport report(BenchReport::kFloor, "a byte scan counting blanks over the same text");
  // Nothing to compare with a scan but that every byte was read into some token.
  report.rate("FileTokenizer", "MB/s", mb / lex, mb / scan, tokens > 0);
  std::printf("  %llu tokens\n", (unsigned long long)tokens);
  return report.exitCode();
}
