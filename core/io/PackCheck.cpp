#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/error.h"
#include "core/io/Directories.h"
#include "core/io/FS.h"
#include "core/io/PackFormat.h"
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

// The checks the group stream makes of a pack's header, and whether one of
// its sections is the language's.
PackCheck checkPackFile(const std::string& path, const char* language) {
  PackCheck check;
  const int fd = openForReading(path);
  if (fd < 0) {
    check.problem = std::strerror(errno);
    return check;
  }
  uint8_t h[pack::kHeaderSize] = {};
  const int64_t fileSize = sizeOf(fd);
  const int64_t got = readAt(fd, h, sizeof h, 0);
  closeFd(fd);
  if (fileSize < int64_t(kSmallestPack) || got != int64_t(sizeof h)) {
    check.problem = "it has " + std::to_string(fileSize < 0 ? 0 : fileSize) + " bytes";
    return check;
  }
  if (headerWord(h) != pack::kTag) {
    check.problem = "its stream magic is invalid";
    return check;
  }
  const uint32_t count = headerWord(h + pack::kLanguageCountAt);
  if (count > uint32_t(pack::kMaxLanguages)) {
    check.problem = "it has " + std::to_string(count) + " language sections";
    return check;
  }
  const uint32_t common = headerWord(h + pack::kCommonSizeAt);
  bool fits = common >= uint32_t(pack::kHeaderSize) && common % pack::kAlign == 0;
  uint64_t end = common;
  check.hasLanguage = count == 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = h + pack::kLanguagesAt + 8 * i;
    const uint32_t size = headerWord(entry + 4);
    fits = fits && size % pack::kAlign == 0;
    end += size;
    const std::string tag(reinterpret_cast<const char*>(entry), strnlen(reinterpret_cast<const char*>(entry), 4));
    if (std::strncmp(reinterpret_cast<const char*>(entry), language, 4) == 0) check.hasLanguage = true;
    check.sections += (check.sections.empty() ? "" : " ") + tag;
  }
  if (!fits || end > uint64_t(fileSize)) check.problem = "its sizes do not fit the file";
  return check;
}

}  // namespace

void eFS::checkGroup(const char* name, const char* language) {
  const eWString packName(eString(name) + ".PAK");
  const std::string saved = dataPath(getSaveDir().c_str(), packName.c_str());
  FileStatus status;
  if (!saved.empty() && statusOf(saved, status) && !status.isFolder) {
    const PackCheck check = checkPackFile(saved, language);
    std::string why = check.problem;
    if (why.empty() && !check.hasLanguage) why = std::string("it has no section for the language '") + language + "'";
    if (!why.empty()) {
      const std::string kept = keepAside(saved, ".damaged");
      if (kept.empty()) E_FATAL("%s is damaged (%s) and cannot be kept aside.", saved.c_str(), why.c_str());
      std::fprintf(stderr, "%s is damaged (%s); it is kept as %s, and the game's own pack is read.\n", saved.c_str(),
                   why.c_str(), kept.c_str());
    }
  }
  const std::string media = dataPath(getMediaDir().c_str(), packName.c_str());
  if (media.empty() || !statusOf(media, status) || status.isFolder) return;
  const PackCheck check = checkPackFile(media, language);
  errno = 0;
  if (check.problem.empty() && !check.hasLanguage)
    E_FATAL("%s.PAK has no section for the language '%s' (its sections: %s).", name, language, check.sections.c_str());
}
