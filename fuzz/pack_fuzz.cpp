// libFuzzer target: the pack group stream over a pack file made of the input.
// The items the pack itself lists are asked for in its order and read by copy
// and by loan; a damaged pack must end in the fatal routine (here turned into
// an exception) and never in a sanitizer report.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/io/Directories.h"
#include "core/io/FS.h"
#include "core/io/PackFormat.h"
#include "fuzz/fuzz_support.h"

namespace {

uint32_t readU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The item names stored one after the other behind the header, as far as
// they can be followed; the stream is asked for them in this order.
std::vector<std::string> storedNames(const uint8_t* data, size_t size) {
  std::vector<std::string> names;
  size_t at = pack::kHeaderSize;
  while (names.size() < 16 && at + pack::kHeaderSize <= size) {
    const uint8_t* header = data + at;
    const char* name = reinterpret_cast<const char*>(header + pack::kItemNameAt);
    names.emplace_back(name, strnlen(name, pack::kItemNameSize));
    const uint64_t itemSize = readU32(header + pack::kItemSizeAt);
    at += pack::kHeaderSize + (itemSize + pack::kAlign - 1) / pack::kAlign * pack::kAlign;
  }
  return names;
}

// The pack lives in a folder of its own, which is the whole search path and
// goes with the process.
char g_folder[] = "/tmp/packfuzz-XXXXXX";

void removeFolder() {
  std::remove((std::string(g_folder) + "/fz.PAK").c_str());
  rmdir(g_folder);
}

const std::string& packFolder() {
  static const std::string folder = [] {
    if (!mkdtemp(g_folder)) std::abort();
    std::atexit(removeFolder);
    const std::string f = std::string(g_folder) + "/";
    setSearchDirectories(eWString(f.c_str()), eWString(f.c_str()));
    eFS::disableStreamNameCheck();
    return f;
  }();
  return folder;
}

void readItem(int handle, bool lend) {
  uint8_t copy[4096];
  for (;;) {
    if (lend) {
      const uint8_t* data = nullptr;
      int32_t length = 1 << 20;
      eFS::grabGroupData(handle, &data, &length);
      if (length == 0) return;
      volatile uint8_t sink = data[length - 1];
      (void)sink;
    } else if (eFS::read(handle, copy, int32_t(sizeof copy)) == 0) {
      return;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = packFolder() + "fz.PAK";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  fuzzOneInput([&] {
    eFS::beginGroup("fz", "en");
    bool lend = false;
    for (const std::string& name : storedNames(data, size)) {
      const int handle = eFS::openGroupFile(name.c_str());
      readItem(handle, lend = !lend);
      eFS::closeFile(handle);
    }
    eFS::endGroup();
  });
  // A rejected pack leaves its stream open; the next input starts afresh.
  if (eFS::isGroupOpen()) eFS::endGroup();
  return 0;
}
