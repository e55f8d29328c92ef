// mkpack OUT.PAK STREAMNAME COMMONFOLDER [TAG=FOLDER ...]
// Packs the files of COMMONFOLDER as the common part and each TAG=FOLDER as
// a language section, every part in byte order of the file names.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>

#include "tools/pack/PackWriter.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: mkpack OUT.PAK STREAMNAME COMMONFOLDER [TAG=FOLDER ...]\n");
    return 2;
  }
  try {
    std::vector<PackSection> languages;
    for (int i = 4; i < argc; ++i) {
      const std::string arg = argv[i];
      const size_t eq = arg.find('=');
      if (eq == std::string::npos) {
        std::fprintf(stderr, "mkpack: expected TAG=FOLDER, got '%s'\n", argv[i]);
        return 2;
      }
      PackSection section;
      section.tag = arg.substr(0, eq);
      section.items = itemsFromFolder(arg.substr(eq + 1));
      languages.push_back(std::move(section));
    }
    const auto image = buildPack(argv[2], itemsFromFolder(argv[3]), languages);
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
