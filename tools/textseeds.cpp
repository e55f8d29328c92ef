// textseeds DIR: writes the text shapes that once cost the readers
// exponential or quadratic work, small enough for the fuzzer, into the seed
// corpora DIR/text (lexer and preprocessor) and DIR/ini (INI reader).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/HostileText.h"

namespace {

std::string g_dir;

void write(const std::string& name, const std::string& bytes) {
  const std::string path = g_dir + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
    std::fprintf(stderr, "textseeds: cannot write %s\n", path.c_str());
    std::exit(1);
  }
  std::fclose(f);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: textseeds DIR\n");
    return 2;
  }
  g_dir = argv[1];
  using namespace hostile_text;
  // The text target's first byte picks the line-end mode: 0 keeps line ends.
  const std::string keepEol(1, '\0');
  write("text/doubling-macros-empty", keepEol + doublingMacros(31, ""));
  write("text/doubling-macros-token", keepEol + doublingMacros(31, "x"));
  write("text/many-defines", keepEol + manyDefines(150));
  write("text/many-macros", keepEol + manyMacros(150));
  write("text/many-parameters", keepEol + manyParameters(200));
  write("text/paste-chain", keepEol + pasteChain(400));
  write("ini/many-pairs.ini", manyPairs(300));
  write("ini/many-sections.ini", manySections(200));
  write("ini/long-section-name.ini", longSectionName(1000));
  return 0;
}
