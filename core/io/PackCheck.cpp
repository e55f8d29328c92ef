#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/io/Directories.h"
#include "core/io/FS.h"
#include "core/io/PackFormat.h"
#include "core/io/PackStream.h"
#include "core/lang/String.h"
#include "platform/files.h"
#include "platform/text16.h"

namespace {

constexpr uint64_t kSmallestPack = 384;

uint32_t headerWord(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct PackCheck {
  std::string problem;  // why the stream would refuse the pack; "" when it reads
  bool hasLanguage = true;
  std::string sections;  // the section tags, space-separated
};

// Whether the item at `at` (its header read) holds the sum of its header and data.
bool itemSumHolds(int fd, const uint8_t* header, uint64_t at, uint64_t size) {
  uint32_t sum = pack::headerSum(header);
  std::vector<uint8_t> chunk(size_t(std::min<uint64_t>(size, 1 << 20)));
  for (uint64_t done = 0; done < size;) {
    const size_t n = size_t(std::min<uint64_t>(size - done, chunk.size()));
    if (readAt(fd, chunk.data(), n, at + pack::kHeaderSize + done) != int64_t(n)) return false;
    sum = pack::addToSum(sum, chunk.data(), n);
    done += n;
  }
  return sum == headerWord(header + pack::kSumAt);
}

// Why the stream would fail on the items of one part of a pack: from the
// part's start every block is an item whose data ends inside the part and
// holds its check sum. In a language section a block of zeros
// after an item is the padding the loader skips with eFS::alignGroup before
// the speech: it reaches the section's next multiple of the group alignment,
// where the stream's skip lands only when the section's size is a multiple
// of it; a second one pads the section's end. `last`: nothing of the stream
// follows the part. "" when every item reads.
std::string checkItems(int fd, uint64_t start, uint64_t end, bool section, bool last) {
  const uint64_t group = pack::kGroupAlign;
  bool aligned = false;
  for (uint64_t at = start; at < end;) {
    const std::string where = " at byte " + std::to_string(at);
    uint8_t h[pack::kHeaderSize];
    if (end - at < uint64_t(pack::kHeaderSize) || readAt(fd, h, sizeof h, at) != int64_t(sizeof h))
      return "its item" + where + " cannot be read";
    if (headerWord(h) != pack::kItemTag) {
      const bool zeros = std::all_of(h, h + sizeof h, [](uint8_t b) { return b == 0; });
      if (!section || !zeros || (at - start) % group == 0) return "no item begins" + where;
      if (aligned) return "";
      if ((end - start) % group != 0) return "its padding" + where + " ends off the section's 64 KB boundary";
      aligned = true;
      at = start + ((at - start) / group + 1) * group;
      continue;
    }
    const uint64_t size = headerWord(h + pack::kItemSizeAt);
    if (size > uint64_t(INT32_MAX) || size > end - at - pack::kHeaderSize)
      return "its item" + where + " reaches past its part";
    // The stream takes a header that ends what it reads for its end.
    if (last && at + pack::kHeaderSize == end) return "its item" + where + " is empty at the stream's end";
    if (!itemSumHolds(fd, h, at, size)) return "its item" + where + " does not hold its check sum";
    at += pack::kHeaderSize + (size + pack::kAlign - 1) / pack::kAlign * pack::kAlign;
  }
  return "";
}

// The checks the group stream makes of a pack's header, whether one of its
// sections is the language's, and, with `items`, those of the item headers
// of the common part and the language's section, which a level's load reads,
// and the check sums of the header and of those items.
PackCheck checkPackFile(const std::string& path, const char* name, const char* language, bool items) {
  PackCheck check;
  const int fd = openForReading(path);
  if (fd < 0) {
    check.problem = std::strerror(errno);
    return check;
  }
  uint8_t h[pack::kHeaderSize] = {};
  const int64_t fileSize = sizeOf(fd);
  const int64_t got = readAt(fd, h, sizeof h, 0);
  const auto done = [&](std::string problem) {
    closeFd(fd);
    check.problem = std::move(problem);
    return check;
  };
  if (fileSize < int64_t(kSmallestPack) || got != int64_t(sizeof h))
    return done("it has " + std::to_string(fileSize < 0 ? 0 : fileSize) + " bytes");
  if (headerWord(h) != pack::kTag) return done("its stream magic is invalid");
  const uint32_t count = headerWord(h + pack::kLanguageCountAt);
  if (count > uint32_t(pack::kMaxLanguages)) return done("it has " + std::to_string(count) + " language sections");
  const uint32_t common = headerWord(h + pack::kCommonSizeAt);
  bool fits = common >= uint32_t(pack::kHeaderSize) && common % pack::kAlign == 0;
  uint64_t end = common, chosen = 0, chosenSize = 0;
  check.hasLanguage = count == 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = h + pack::kLanguagesAt + 8 * i;
    const uint32_t size = headerWord(entry + 4);
    fits = fits && size % pack::kAlign == 0;
    const std::string tag(reinterpret_cast<const char*>(entry), strnlen(reinterpret_cast<const char*>(entry), 4));
    if (!check.hasLanguage && std::strncmp(reinterpret_cast<const char*>(entry), language, 4) == 0) {
      check.hasLanguage = true;
      chosen = end;
      chosenSize = size;
    }
    end += size;
    check.sections += (check.sections.empty() ? "" : " ") + tag;
  }
  if (!fits || end > uint64_t(fileSize)) return done("its sizes do not fit the file");
  const char* stored = reinterpret_cast<const char*>(h + pack::kStreamNameAt);
  if (packstream::checksStreamName() && std::string(stored, strnlen(stored, pack::kStreamNameSize)) != name)
    return done("its stream name is not " + std::string(name));
  if (items && check.hasLanguage && pack::headerSum(h) != headerWord(h + pack::kSumAt))
    return done("its header does not hold its check sum");
  std::string problem;
  if (items && check.hasLanguage) {
    problem = checkItems(fd, pack::kHeaderSize, common, false, chosenSize == 0);
    if (problem.empty()) problem = checkItems(fd, chosen, chosen + chosenSize, true, true);
  }
  return done(problem);
}

}  // namespace

void eFS::checkGroup(const char* name, const char* language) {
  const eWString packName(eString(name) + ".PAK");
  const std::string saved = dataPath(getSaveDir().c_str(), packName.c_str());
  FileStatus status;
  if (!saved.empty() && statusOf(saved, status) && !status.isFolder) {
    const PackCheck check = checkPackFile(saved, name, language, true);
    std::string why = check.problem;
    if (why.empty() && !check.hasLanguage) why = std::string("it has no section for the language '") + language + "'";
    if (!why.empty()) {
      const std::string kept = keepAside(saved, ".damaged");
      if (kept.empty()) {
        // A read-only save folder: the copy stays, this load reads past it.
        std::fprintf(stderr, "%s is damaged (%s) and cannot be kept aside (%s); the game's own pack is read.\n",
                     saved.c_str(), why.c_str(), std::strerror(errno));
        packstream::passOverSavedCopy();
      } else {
        std::fprintf(stderr, "%s is damaged (%s); it is kept as %s, and the game's own pack is read.\n",
                     saved.c_str(), why.c_str(), kept.c_str());
      }
    }
  }
  const std::string media = dataPath(getMediaDir().c_str(), packName.c_str());
  if (media.empty() || !statusOf(media, status) || status.isFolder) return;
  const PackCheck check = checkPackFile(media, name, language, false);
  errno = 0;
  if (check.problem.empty() && !check.hasLanguage)
    E_FATAL("%s.PAK has no section for the language '%s' (its sections: %s).", name, language, check.sections.c_str());
}
