/*
 * Wraps POSIX file calls for the engine. Reads retry interrupted and short transfers. replaceFile
 * writes to a hidden temporary file beside the target, flushes it and renames it over the target.
 * The temporary names it uses are the ones removeStaleTemporaries, removeLeftTemporaries and
 * endsWithTemporaryLetters look for, so those matchers and kTemporaryMark must change together.
 * Folder listings and status calls copy stat results into the header's structs.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>

#include "platform/ascii.h"
#include "platform/names.h"
#include "platform/text16.h"

namespace {

// Keeps the trailing slash, so "/a/b.ini" gives "/a/". A bare name gives "." because the file
// lives in the working folder.
std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash + 1);
}

// The folder entry is made durable too, so the rename survives a crash.
void syncFolder(const std::string& folder) {
  // O_DIRECTORY makes the open fail on anything but a folder. A failure to open or sync is ignored
  // because the file itself is already flushed.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// The temporary file of a replacement: hidden, named after the file it
// replaces, and mkstemp's six letters or digits at its end.
constexpr const char* kTemporaryMark = ".tmp-";
constexpr size_t kTemporaryLetters = 6;

// mkstemp's letters at the end of a temporary name: glibc draws them from
// A-Z, a-z and 0-9.
bool endsWithTemporaryLetters(const char* entry, size_t n) {
  // Callers make sure n is at least kTemporaryLetters. lowerAscii folds A-Z into a-z, so one range
  // test accepts mkstemp's upper case letters too.
  for (size_t i = n - kTemporaryLetters; i < n; ++i) {
    const char c = lowerAscii(entry[i]);
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

bool isTemporaryOf(const char* entry, const std::string& prefix) {
  const size_t n = std::strlen(entry);
  // The entry must be exactly the prefix plus six letters. For the prefix ".s.ini.tmp-",
  // ".s.ini.tmp-aB3xYz" matches, but ".s.ini.tmp-aB3xYz1" does not.
  if (n != prefix.size() + kTemporaryLetters || prefix.compare(0, prefix.size(), entry, prefix.size()) != 0) return false;
  return endsWithTemporaryLetters(entry, n);
}

// A replacement stopped half way (the process killed, a file-size limit
// reached) leaves its temporary file behind; the next replacement of the same
// file removes it. Only names of exactly that form go: other programs may
// share the folder (the settings folder is everyone's). Costs one folder
// listing per write.
void removeStaleTemporaries(const std::string& folder, const std::string& prefix) {
  DIR* d = opendir(folder.c_str());
  if (!d) return;
  // Entries are unlinked relative to the open folder, and a failed unlink is ignored, so a write
  // can continue.
  while (dirent* e = readdir(d))
    if (isTemporaryOf(e->d_name, prefix)) unlinkat(dirfd(d), e->d_name, 0);
  closedir(d);
}

bool lessNoCase(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return static_cast<unsigned char>(lowerAscii(x)) < static_cast<unsigned char>(lowerAscii(y));
  });
}

}  // namespace

// Returns empty when mapDataName refuses the name or nothing is left after dropMediaFolder. Only a
// name that survives both is resolved below dir.
std::string dataPath(const char16_t* dir, const char16_t* name) {
  std::string rel;
  if (!mapDataName(utf16ToUtf8(name), rel)) return {};
  dropMediaFolder(rel);
  if (rel.empty()) return {};
  return resolveBelow(utf16ToUtf8(dir), rel);
}

int openDataFile(const char16_t* dir, const char16_t* name, int* error) {
  const std::string path = dataPath(dir, name);
  if (path.empty()) {
    *error = ENOENT;
    return -1;
  }
  const int fd = openForReading(path);
  if (fd < 0) {
    *error = (errno == ENOTDIR) ? ENOENT : errno;
    return -1;
  }
  struct stat st;
  if (fstat(fd, &st) != 0) {
    *error = errno;
    close(fd);
    return -1;
  }
  // open with O_RDONLY succeeds on a folder, so folders are caught only by fstat and then refused.
  if (S_ISDIR(st.st_mode)) {
    *error = EISDIR;
    close(fd);
    return -1;
  }
  *error = 0;
  return fd;
}

int openForReading(const std::string& path) { return open(path.c_str(), O_RDONLY | O_CLOEXEC); }

// pread is called again after a short read until n bytes arrive. A return of 0 is the end of the
// file, so the count can be less than n. EINTR restarts the call with nothing lost.
int64_t readAt(int fd, void* buffer, size_t n, uint64_t offset) {
  size_t done = 0;
  while (done < n) {
    const ssize_t r = pread(fd, static_cast<char*>(buffer) + done, n - done, off_t(offset + done));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    done += size_t(r);
  }
  return int64_t(done);
}

int64_t readNext(int fd, void* buffer, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t r = read(fd, static_cast<char*>(buffer) + done, n - done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    if (r == 0) break;
    done += size_t(r);
  }
  return int64_t(done);
}

bool seekTo(int fd, uint64_t offset) { return lseek(fd, off_t(offset), SEEK_SET) == off_t(offset); }

int64_t sizeOf(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? int64_t(st.st_size) : -1;
}

void closeFd(int fd) {
  if (fd >= 0) close(fd);
}

bool writeAll(int fd, const void* data, size_t n) {
  size_t done = 0;
  while (done < n) {
    const ssize_t w = write(fd, static_cast<const char*>(data) + done, n - done);
    if (w < 0 && errno == EINTR) continue;
    // A write that returns 0 counts as a failure, not a retry, so the loop cannot spin forever.
    if (w <= 0) return false;
    done += size_t(w);
  }
  return true;
}

WriteOutcome replaceFile(const std::string& path, const void* data, size_t n, int* error) {
  const std::string folder = folderOf(path);
  const size_t slash = path.rfind('/');
  std::string prefix(1, '.');
  // For "/a/s.ini" the prefix is ".s.ini.tmp-", and the template below becomes
  // "/a/.s.ini.tmp-XXXXXX".
  prefix.append(path, slash == std::string::npos ? 0 : slash + 1).append(kTemporaryMark);
  removeStaleTemporaries(folder, prefix);
  // The temporary file is created in the target's own folder, so the rename below stays on one
  // file system. A target with no folder gets a relative template.
  std::string temp = (folder == "." ? std::string() : folder) + prefix + std::string(kTemporaryLetters, 'X');
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) {
    *error = errno;
    return WriteOutcome::cannotCreate;
  }
  // umask can only be read by setting it, so it is set to 0 and put back at once. mkostemp creates
  // the file as 0600; the fchmod then gives the mode a plain create would have (umask 022 gives
  // 0644).
  const mode_t mask = umask(0);
  umask(mask);
  errno = 0;
  // errno is cleared first, so when the chain fails with no errno set (n == 0) the cause becomes
  // EIO in the next line.
  bool ok = fchmod(fd, 0666 & ~mask) == 0 && n > 0 && writeAll(fd, data, n) && fsync(fd) == 0;
  int cause = ok ? 0 : (errno ? errno : EIO);
  // A failed close also counts as a failed write, but only the first cause is kept.
  if (close(fd) != 0 && ok) {
    ok = false;
    cause = errno;
  }
  // rename replaces the target in one step, so readers see either the old file or the whole new
  // one. On any failure the temporary file is unlinked and the target is left as it was.
  if (ok && rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    cause = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    *error = cause;
    return WriteOutcome::cannotWrite;
  }
  syncFolder(folderOf(path));
  *error = 0;
  return WriteOutcome::written;
}

int createForWriting(const std::string& path) {
  return open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

bool listFolder(const std::string& folder, const char* prefix, std::vector<FolderEntry>& out) {
  out.clear();
  DIR* d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return false;
  std::string base = folder;
  if (!base.empty() && base.back() != '/') base += '/';
  while (dirent* e = readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    if (!startsWithNoCase(e->d_name, prefix)) continue;
    FolderEntry entry;
    entry.name = e->d_name;
    struct stat st;
    // If stat fails (for example, the entry was removed after readdir), the entry is still listed
    // with size 0, no folder flag and modified 0.
    if (stat((base + e->d_name).c_str(), &st) == 0) {
      entry.size = uint64_t(st.st_size);
      entry.isFolder = S_ISDIR(st.st_mode);
      // Seconds and nanoseconds are joined into one count: 2 s and 5 ns give 2000000005.
      entry.modified = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    }
    out.push_back(std::move(entry));
  }
  closedir(d);
  std::sort(out.begin(), out.end(),
            [](const FolderEntry& a, const FolderEntry& b) { return lessNoCase(a.name, b.name); });
  return true;
}

int removeFile(const std::string& path) { return unlink(path.c_str()); }

std::vector<std::string> removeLeftTemporaries(const std::string& folder, bool (*isOwnName)(std::string_view name)) {
  std::vector<std::string> removed;
  DIR* d = opendir(folder.c_str());
  if (!d) return removed;
  const size_t mark = std::strlen(kTemporaryMark);
  while (dirent* e = readdir(d)) {
    const std::string_view entry(e->d_name);
    // The shortest possible name is the dot, ".tmp-" and six letters, 12 characters. Shorter names
    // would make the index below underflow.
    if (entry.size() < 1 + mark + kTemporaryLetters || entry[0] != '.') continue;
    // For ".save1.tmp-Ab3xYz" (17 characters), markAt is 6, and the name passed to isOwnName is
    // "save1".
    const size_t markAt = entry.size() - kTemporaryLetters - mark;
    if (entry.compare(markAt, mark, kTemporaryMark) != 0 || !endsWithTemporaryLetters(e->d_name, entry.size()) ||
        !isOwnName(entry.substr(1, markAt - 1)))
      continue;
    // mkstemp makes plain files only.
    struct stat st;
    // AT_SYMLINK_NOFOLLOW checks the entry itself, so a symbolic link or folder with a matching
    // name is left in place.
    if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
        unlinkat(dirfd(d), e->d_name, 0) == 0)
      removed.emplace_back(entry);
  }
  closedir(d);
  std::sort(removed.begin(), removed.end());
  return removed;
}

std::string keepAside(const std::string& path, const char* suffix) {
  for (int n = 1; n < 1000; ++n) {
    std::string name = path + suffix;
    // The first try is path + suffix, then the same with "-2", "-3" and so on, up to "-999".
    if (n > 1) name.append(1, '-').append(std::to_string(n));
    struct stat st;
    // lstat treats a dangling symbolic link as a taken name. Any error other than ENOENT stops the
    // search, with errno kept for the caller.
    if (lstat(name.c_str(), &st) == 0) continue;
    if (errno != ENOENT) return {};
    return rename(path.c_str(), name.c_str()) == 0 ? name : std::string();
  }
  errno = EEXIST;
  return {};
}

bool statusOf(const std::string& path, FileStatus& out) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return false;
  out.size = int64_t(st.st_size);
  out.isFolder = S_ISDIR(st.st_mode);
  struct tm t;
  // localtime_r counts years from 1900 and months from 0, which the next lines shift to calendar
  // numbers.
  localtime_r(&st.st_mtime, &t);
  out.year = t.tm_year + 1900;
  out.month = t.tm_mon + 1;
  out.day = t.tm_mday;
  out.hour = t.tm_hour;
  out.minute = t.tm_min;
  return true;
}
