// Scrambles (or, run again, descrambles) one of the configuration files that
// the engine keeps scrambled on disk: scramble <input> <output>.
#include <cstdio>
#include <vector>

#include "core/Scramble.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: scramble <input> <output>\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (!in) {
    std::fprintf(stderr, "scramble: cannot open %s\n", argv[1]);
    return 1;
  }
  std::vector<char> bytes;
  char chunk[65536];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(in);
  if (bytes.size() > 0x7FFFFFFF) {
    std::fprintf(stderr, "scramble: %s is too large\n", argv[1]);
    return 1;
  }
  scrambleBytes(bytes.data(), static_cast<int32_t>(bytes.size()));
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out || std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size() || std::fclose(out) != 0) {
    std::fprintf(stderr, "scramble: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
