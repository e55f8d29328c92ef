// libFuzzer target: the pack group stream over a pack file made of the input.
// The items the pack itself lists are asked for in its order and read by copy
// and by loan; a damaged pack must end in the fatal routine (here turned into
// an exception) and never in a sanitizer report.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/io/FS.h"
#include "core/io/PackFormat.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/pack_fuzz.h"

namespace {

using packfuzz::readU32;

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
  if (!packfuzz::writePack(data, size)) return 0;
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
