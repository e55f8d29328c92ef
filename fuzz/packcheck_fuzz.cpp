// libFuzzer target: the check of a level's pack in the player's save folder.
// The first four bytes are the language tag, the rest the saved pack; the
// media folder holds a good one. The check either sets the saved pack aside
// (then the media folder's is read) or keeps it; a kept pack must read as a
// level's load reads it: the common items in their order, the language's
// section up to its padding, the group's alignment, then the section's speech.
// A fatal error on that path, or in the check itself, is a finding: it is the
// box that stops every start of the game.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/io/Directories.h"
#include "core/io/FS.h"
#include "core/io/PackFormat.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/pack_fuzz.h"

namespace {

using packfuzz::readU32;

struct Folders {
  std::string save, media;
};

bool writeFile(const std::string& path, const void* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(data, 1, size, f) == size;
  return std::fclose(f) == 0 && written;
}

// The media folder's pack: no sections, one item "media" of five bytes.
std::vector<uint8_t> mediaPack() {
  std::vector<uint8_t> image(3 * pack::kHeaderSize, 0);
  const auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) image[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  put(0, pack::kTag);
  put(pack::kCommonSizeAt, uint32_t(image.size()));
  std::memcpy(image.data() + pack::kStreamNameAt, "fz", 2);
  put(pack::kHeaderSize, pack::kItemTag);
  put(pack::kHeaderSize + pack::kItemSizeAt, 5);
  std::memcpy(image.data() + pack::kHeaderSize + pack::kItemNameAt, "media", 5);
  std::memcpy(image.data() + 2 * pack::kHeaderSize, "media", 5);
  return image;
}

// A save and a media folder of the process's own, the search path; the
// stream checks the stored stream name, as in the game.
const Folders& folders() {
  static const Folders made = [] {
    static char root[] = "/tmp/packcheckfuzz-XXXXXX";
    if (!mkdtemp(root)) std::abort();
    Folders f{std::string(root) + "/save/", std::string(root) + "/media/"};
    // From the name alone: the folders' strings may be gone by then.
    std::atexit([] {
      const std::string r = root;
      for (const char* file : {"/save/fz.PAK", "/save/fz.PAK.damaged", "/media/fz.PAK", "/save", "/media", ""})
        std::remove((r + file).c_str());
    });
    const std::vector<uint8_t> media = mediaPack();
    if (mkdir(f.save.c_str(), 0700) != 0 || mkdir(f.media.c_str(), 0700) != 0 ||
        !writeFile(f.media + "fz.PAK", media.data(), media.size()))
      std::abort();
    setSearchDirectories(eWString(f.save.c_str()), eWString(f.media.c_str()));
    return f;
  }();
  return made;
}

// Asks for the block at `at` as a load asks for its next file, by the name
// it holds (a block that is no item by a name of its own), reads it whole and
// returns the next block's offset.
uint64_t readBlock(const uint8_t* data, uint64_t at) {
  const bool isItem = readU32(data + at) == pack::kItemTag;
  const char* stored = reinterpret_cast<const char*>(data + at + pack::kItemNameAt);
  const std::string name = isItem ? std::string(stored, strnlen(stored, pack::kItemNameSize)) : "not an item";
  uint8_t copy[4096];
  const int handle = eFS::openGroupFile(name.c_str());
  for (int32_t left = eFS::getFileSize(handle); left > 0;) {
    const int32_t n = std::min<int32_t>(left, int32_t(sizeof copy));
    eFS::read(handle, copy, n);
    left -= n;
  }
  eFS::closeFile(handle);
  const uint64_t size = readU32(data + at + pack::kItemSizeAt);
  return at + pack::kHeaderSize + (size + pack::kAlign - 1) / pack::kAlign * pack::kAlign;
}

// The kept pack read the way a level's load reads it: every file of the
// common part; the section's files up to the first block that is none, the
// group's alignment, then the section's speech files up to its padding.
void readAsALoad(const uint8_t* data, uint64_t size, const std::string& language) {
  const uint32_t common = readU32(data + pack::kCommonSizeAt);
  const uint32_t count = readU32(data + pack::kLanguageCountAt);
  uint64_t section = common, sectionSize = 0, offset = common;
  for (uint32_t i = 0; i < count; offset += readU32(data + pack::kLanguagesAt + 8 * i + 4), ++i) {
    if (std::strncmp(reinterpret_cast<const char*>(data + pack::kLanguagesAt + 8 * i), language.c_str(), 4) == 0) {
      section = offset;
      sectionSize = readU32(data + pack::kLanguagesAt + 8 * i + 4);
      break;
    }
  }
  const uint64_t end = std::min(size, section + sectionSize);
  eFS::beginGroup("fz", language.c_str());
  for (uint64_t at = pack::kHeaderSize; at + pack::kHeaderSize <= common;) at = readBlock(data, at);
  bool aligned = false;
  for (uint64_t at = section; at + pack::kHeaderSize <= end;) {
    if (readU32(data + at) == pack::kItemTag || (at == section && !aligned)) {
      at = readBlock(data, at);
    } else if (!aligned) {
      eFS::alignGroup();
      aligned = true;
      const uint64_t step = uint64_t(pack::kGroupAlign);
      at = section + (at - section + step - 1) / step * step;
    } else {
      break;
    }
  }
  if (!aligned) eFS::alignGroup();
  eFS::endGroup();
}

void readMedia() {
  eFS::beginGroup("fz", "en");
  readBlock(mediaPack().data(), pack::kHeaderSize);
  eFS::endGroup();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* input, size_t inputSize) {
  if (inputSize < 4) return 0;
  const Folders& f = folders();
  const std::string language(reinterpret_cast<const char*>(input), strnlen(reinterpret_cast<const char*>(input), 4));
  const uint8_t* data = input + 4;
  const uint64_t size = inputSize - 4;
  const std::string saved = f.save + "fz.PAK";
  if (!writeFile(saved, data, size)) return 0;
  fuzzOneInput([&] {
    try {
      eFS::checkGroup("fz", language.c_str());
      if (access(saved.c_str(), F_OK) == 0)
        readAsALoad(data, size, language);
      else
        readMedia();
    } catch (const eFuzzRejected&) {
      std::fprintf(stderr, "a pack the check kept (or the game's own) ended the load\n");
      std::abort();
    }
  });
  std::remove(saved.c_str());
  std::remove((saved + ".damaged").c_str());
  return 0;
}
