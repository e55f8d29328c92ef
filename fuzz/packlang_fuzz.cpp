// libFuzzer target: a level's pack read in the language its input names, as
// the level loader reads it. The first four bytes are the language tag, the
// rest the pack: its common items in their order, the chosen section's items
// up to its padding, then, after the group's alignment, the section's speech
// items. A tag no section has takes the fallback section. A damaged pack must
// end in the fatal routine (here an exception), never in a sanitizer report.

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

// The names of the items stored one after the other from `at`, up to `end`
// or the first block that is no item (the padding before an alignment).
std::vector<std::string> itemsFrom(const uint8_t* data, uint64_t size, uint64_t at, uint64_t end) {
  std::vector<std::string> names;
  end = std::min(end, size);
  while (names.size() < 16 && at + pack::kHeaderSize <= end) {
    const uint8_t* header = data + at;
    if (readU32(header) != pack::kItemTag) break;
    const char* name = reinterpret_cast<const char*>(header + pack::kItemNameAt);
    names.emplace_back(name, strnlen(name, pack::kItemNameSize));
    const uint64_t itemSize = readU32(header + pack::kItemSizeAt);
    at += pack::kHeaderSize + (itemSize + pack::kAlign - 1) / pack::kAlign * pack::kAlign;
  }
  return names;
}

void readAll(const std::vector<std::string>& names) {
  uint8_t copy[4096];
  for (const std::string& name : names) {
    const int handle = eFS::openGroupFile(name.c_str());
    while (eFS::read(handle, copy, int32_t(sizeof copy)) > 0) {
    }
    eFS::closeFile(handle);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize) {
  if (inputSize < 4) return 0;
  const std::string language(reinterpret_cast<const char*>(input), strnlen(reinterpret_cast<const char*>(input), 4));
  const uint8_t* data = input + 4;
  const uint64_t size = inputSize - 4;
  if (!packfuzz::writePack(data, size)) return 0;
  fuzzOneInput([&] {
    eFS::beginGroup("fz", language.c_str());
    // The section the stream chose, found the way it finds it.
    const uint32_t common = size >= uint64_t(pack::kHeaderSize) ? readU32(data + pack::kCommonSizeAt) : 0;
    const uint32_t count = readU32(data + pack::kLanguageCountAt);
    uint64_t offset = common, chosen = common, chosenSize = 0;
    bool found = false;
    for (uint32_t i = 0; i < count && i < uint32_t(pack::kMaxLanguages); ++i) {
      const uint8_t* entry = data + pack::kLanguagesAt + 8 * i;
      const uint32_t sectionSize = readU32(entry + 4);
      if ((!found && std::strncmp(reinterpret_cast<const char*>(entry), language.c_str(), 4) == 0) ||
          (!found && i == 0)) {
        found = std::strncmp(reinterpret_cast<const char*>(entry), language.c_str(), 4) == 0;
        chosen = offset;
        chosenSize = sectionSize;
      }
      offset += sectionSize;
    }
    readAll(itemsFrom(data, size, pack::kHeaderSize, common));
    readAll(itemsFrom(data, size, chosen, chosen + chosenSize));
    eFS::alignGroup();
    // The speech: from the section's next multiple of the group alignment.
    const std::vector<std::string> before = itemsFrom(data, size, chosen, chosen + chosenSize);
    uint64_t speech = chosen;
    for (const std::string& name : before) {
      (void)name;
      const uint64_t itemSize = readU32(data + speech + pack::kItemSizeAt);
      speech += pack::kHeaderSize + (itemSize + pack::kAlign - 1) / pack::kAlign * pack::kAlign;
    }
    const uint64_t step = uint64_t(pack::kGroupAlign);
    speech = chosen + (speech - chosen + step - 1) / step * step;
    readAll(itemsFrom(data, size, speech, chosen + chosenSize));
    eFS::endGroup();
  });
  // A rejected pack leaves its stream open; the next input starts afresh.
  if (eFS::isGroupOpen()) eFS::endGroup();
  return 0;
}
