// mkpack OUT.PAK STREAMNAME COMMON [TAG=PART ...]
// PART (and COMMON) is FOLDER, packing every file of the folder in byte
// order of the names, or FOLDER@LIST, packing the names of the text file
// LIST (one a line, as the loader asks for them, in loading order). A TAG
// given a second time adds its PART to that section after the alignment a
// level's speech is read from.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "tools/pack/PackWriter.h"

namespace {

std::vector<PackItem> part(const std::string& arg) {
  const size_t at = arg.find('@');
  if (at == std::string::npos) return itemsFromFolder(arg);
  std::ifstream list(arg.substr(at + 1));
  if (!list) throw std::invalid_argument("cannot read " + arg.substr(at + 1));
  std::vector<std::string> names;
  for (std::string line; std::getline(list, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) names.push_back(line);
  }
  return itemsFromNames(arg.substr(0, at), names);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: mkpack OUT.PAK STREAMNAME COMMON [TAG=PART ...]\n"
                         "  PART: FOLDER (all files) or FOLDER@LIST (the names listed, in order);\n"
                         "  a TAG's second PART follows its first after the speech alignment\n");
    return 2;
  }
  try {
    std::vector<PackSection> languages;
    for (int i = 4; i < argc; ++i) {
      const std::string arg = argv[i];
      const size_t eq = arg.find('=');
      if (eq == std::string::npos) {
        std::fprintf(stderr, "mkpack: expected TAG=PART, got '%s'\n", argv[i]);
        return 2;
      }
      const std::string tag = arg.substr(0, eq);
      const auto same = std::find_if(languages.begin(), languages.end(),
                                     [&](const PackSection& s) { return s.tag == tag; });
      if (same == languages.end())
        languages.push_back({tag, part(arg.substr(eq + 1))});
      else if (same->afterAlignment.empty())
        same->afterAlignment = part(arg.substr(eq + 1));
      else
        throw std::invalid_argument("a third part for " + tag);
    }
    const auto image = buildPack(argv[2], part(argv[3]), languages);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "mkpack: cannot write '%s'\n", argv[1]);
      return 1;
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkpack: %s\n", e.what());
    return 1;
  }
  return 0;
}
