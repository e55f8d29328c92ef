/*
 * Keeps save entries as files in the real write folder of the media path, through the global
 * theMC. listEntries fills a fixed array of at most kMaxEntries entries that findEntry and the
 * getters index, so indexes hold only until the next listing, which replaceEntries also makes.
 * Writes go through writeFile (fatal) or writeFileOrWarn. Reading, deleting, setting damaged
 * entries aside and removing leftovers work on the folder directly.
 */
#include "core/io/MemoryCard.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/io/FileUtil.h"
#include "core/io/Paths.h"
#include "core/io/WritePath.h"
#include "platform/files.h"
#include "platform/names.h"

eMemoryCard theMC;

// Skips folders, names with a dot and names the filter refuses. Past kMaxEntries the rest are
// dropped, long names are cut to the field, and sizes clamp to UINT32_MAX.
void eMemoryCard::listEntries(const char* prefix, EntryFilter isEntry) {
  _count = 0;
  std::vector<FolderEntry> found;
  listFolder(realWritePath(getMediaPath().c_str(), false), prefix, found);
  for (const FolderEntry& f : found) {
    if (f.isFolder || f.name.find('.') != std::string::npos || (isEntry && !isEntry(f.name.c_str()))) continue;
    if (_count == kMaxEntries) break;
    Entry& e = _entries[_count++];
    std::snprintf(e.name, sizeof e.name, "%s", f.name.c_str());
    e.size = f.size > UINT32_MAX ? UINT32_MAX : uint32_t(f.size);
    e.modified = f.modified;
  }
}

// Matches the first listed entry whose name starts with text, case-insensitively.
int32_t eMemoryCard::findEntry(const char* text) const {
  for (int32_t i = 0; i < _count; ++i)
    if (startsWithNoCase(_entries[i].name, text)) return i;
  return -1;
}

// An index outside the list gives 0 here, and 0 or an empty name in the getters below.
int64_t eMemoryCard::getEntryTime(int32_t index) const {
  return (index >= 0 && index < _count) ? _entries[index].modified : 0;
}

void eMemoryCard::getEntryName(int32_t index, char* destination, size_t capacity) const {
  if (capacity == 0) return;
  const char* name = (index >= 0 && index < _count) ? _entries[index].name : "";
  std::snprintf(destination, capacity, "%s", name);
}

uint32_t eMemoryCard::getEntrySize(int32_t index) const {
  return (index >= 0 && index < _count) ? _entries[index].size : 0;
}

// An unresolvable path counts as a failure (-1); failures only warn.
void eMemoryCard::deleteEntry(const char* name) {
  const eString path = getMediaPath() + name;
  const std::string real = realWritePath(path.c_str(), false);
  const int result = real.empty() ? -1 : removeFile(real);
  if (result != 0) std::printf("WARNING: Unable to remove file <%s>, error: %i.", path.c_str(), result);
}

void eMemoryCard::writeEntry(const char* name, const void* data, int32_t size) {
  writeFile((getMediaPath() + name).c_str(), data, size);
}

// The new entry is written first, and only on success are the other entries the filter owns
// deleted, so a failed save leaves the older ones in place; the relisting replaces the current
// list.
bool eMemoryCard::replaceEntries(const char* prefix, const char* name, const void* data, int32_t size,
                                 EntryFilter isOwn) {
  if (!writeFileOrWarn((getMediaPath() + name).c_str(), data, size, "the save")) return false;
  listEntries(prefix, isOwn);
  for (int32_t i = 0; i < _count; ++i)
    if (!equalsNoCase(_entries[i].name, name)) deleteEntry(_entries[i].name);
  return true;
}

// Returns 0 when there is no folder, no exact case-insensitive match, an empty file, a file larger
// than capacity, a failed open or a short read; otherwise returns the byte count.
int32_t eMemoryCard::readEntry(const char* name, void* buffer, int32_t capacity) {
  const std::string folder = realWritePath(getMediaPath().c_str(), false);
  std::vector<FolderEntry> found;
  if (folder.empty() || !listFolder(folder, name, found)) return 0;
  for (const FolderEntry& f : found) {
    if (f.isFolder || !equalsNoCase(f.name.c_str(), name)) continue;
    if (f.size < 1 || f.size > uint64_t(capacity)) return 0;
    const int fd = openForReading(folder + (folder.back() == '/' ? "" : "/") + f.name);
    if (fd < 0) return 0;
    const int64_t got = readAt(fd, buffer, size_t(f.size), 0);
    closeFd(fd);
    return got == int64_t(f.size) ? int32_t(got) : 0;
  }
  return 0;
}

bool eMemoryCard::setEntryAside(const char* name, const char* why) {
  const std::string path = realWritePath((getMediaPath() + name).c_str(), false);
  const std::string kept = path.empty() ? std::string() : keepAside(path, ".damaged");
  if (kept.empty()) {
    std::fprintf(stderr, "WARNING: %s is damaged (%s) and cannot be kept aside (%s).\n",
                 path.empty() ? name : path.c_str(), why, std::strerror(errno));
    return false;
  }
  std::fprintf(stderr, "WARNING: %s is damaged (%s); it is kept as %s.\n", path.c_str(), why, kept.c_str());
  return true;
}

void eMemoryCard::removeLeftovers(bool (*isEntryName)(std::string_view name)) {
  const std::string folder = realWritePath(getMediaPath().c_str(), false);
  if (folder.empty()) return;
  const char* slash = folder.back() == '/' ? "" : "/";
  for (const std::string& name : removeLeftTemporaries(folder, isEntryName))
    std::printf("Removed %s%s%s, left by a stopped save.\n", folder.c_str(), slash, name.c_str());
}
