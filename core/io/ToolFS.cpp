/*
 * Implements eToolFS over plain system file handles. open tries media path + name, then local
 * media path + name, and existingDataPath checks each in the save folder before the media folder.
 * A successful open is reported to the load test and to the optional callback. read, loadFile and
 * copyFile treat any short read as fatal, while create, makePath and copyFile map their engine
 * paths through realWritePath before touching the disk. The verbose flag and the callback are
 * module state shared by every call.
 */
#include "core/io/ToolFS.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "core/error.h"
#include "core/io/Directories.h"
#include "core/io/LoadTest.h"
#include "core/io/Paths.h"
#include "core/io/WritePath.h"
#include "core/lang/Exception.h"
#include "core/platform/mem.h"
#include "platform/files.h"
#include "platform/folders.h"

namespace {

bool g_verbose = false;
eFS::FileOpenCallback* g_openCallback = nullptr;
// 8 MiB (8 * 1024 * 1024), the largest buffer copyFile allocates; smaller files get a buffer of
// their own size.
constexpr int32_t kCopyChunk = 8388608;

// The first existing file of that name on the search path, else "".
std::string existingDataPath(const eString& name) {
  const eWString wide(name);
  for (const eWString* dir : {&getSaveDir(), &getMediaDir()}) {
    const std::string path = dataPath(dir->c_str(), wide.c_str());
    FileStatus status;
    // A path that names a folder, cannot be stat'ed or comes back empty is skipped, so the next
    // folder is tried.
    if (!path.empty() && statusOf(path, status) && !status.isFolder) return path;
  }
  return {};
}

int openExisting(const eString& name) {
  const std::string path = existingDataPath(name);
  // Gives -1 when no folder holds the file, which lets open fall back to the local media path.
  return path.empty() ? -1 : openForReading(path);
}

}  // namespace

int eToolFS::open(const char* name) {
  eString path = getMediaPath() + name;
  int handle = openExisting(path);
  if (handle < 0) {
    path = getLocalMediaPath() + name;
    handle = openExisting(path);
  }
  // When both lookups fail, path holds the local media variant, so that is the name the exception
  // carries.
  if (handle < 0) throw eFileNotFoundException(path);
  // Verbose output brackets a file's life: open prints the size and "[", each read prints ".", and
  // close prints "]".
  if (g_verbose) std::printf("file '%s' / size: %i [", path.c_str(), int(sizeOf(handle)));
  // The load test records the bare name, not the prefixed path.
  loadTestRecord(name);
  if (g_openCallback) g_openCallback->fileOpened();
  return handle;
}

int32_t eToolFS::read(int handle, void* buffer, int32_t n) {
  if (g_verbose) std::printf(".");
  const int64_t got = readNext(handle, buffer, size_t(n));
  // Any count other than n is fatal; a negative one keeps the errno the failed read set for the
  // report.
  if (got != n) {
    if (got >= 0) errno = 0;  // the end of the file, no system error
    E_FATAL("cannot read %i bytes.", n);
  }
  return n;
}

void eToolFS::seek(int handle, int32_t offset) { seekTo(handle, uint64_t(offset)); }

int32_t eToolFS::size(int handle) { return int32_t(sizeOf(handle)); }

void eToolFS::close(int handle) {
  if (g_verbose) std::printf("]\n");
  closeFd(handle);
}

int eToolFS::create(const char* path) {
  // The media path is prepended, and parent folders are not made here.
  const std::string real = realWritePath((getMediaPath() + path).c_str(), false);
  // When the name is refused, no system call runs, so ENOENT is the cause the fatal error reports.
  errno = ENOENT;
  const int handle = real.empty() ? -1 : createForWriting(real);
  if (handle < 0) E_FATAL("cannot create file %s / %i.", path, errno);
  return handle;
}

void eToolFS::write(int handle, const void* data, int32_t n) {
  if (!writeAll(handle, data, size_t(n))) E_FATAL("cannot write %i bytes to file %i", n, handle);
}

uint8_t* eToolFS::loadFile(const char* name, int32_t* size, bool addTerminator) {
  const int handle = open(name);
  const int32_t n = eToolFS::size(handle);
  // Cleared once, so the size and allocation failures below report no stale system cause.
  errno = 0;
  // An empty file is fatal rather than giving an empty buffer.
  if (n == 0) E_FATAL("file '%s' was null - not reading", name);
  // A negative size or INT32_MAX yields null, which is fatal on the next line. For example, n = 10
  // with addTerminator allocates 11 bytes, and data[10] is set to 0 after the read.
  auto* data = static_cast<uint8_t*>(n < 0 || n == INT32_MAX ? nullptr : memAlloc(size_t(n) + addTerminator));
  if (!data) E_FATAL("file '%s' failed to allocate", name);
  // Reads through readNext rather than read, so no verbose dot is printed for the data, although
  // close still prints "]".
  if (readNext(handle, data, size_t(n)) != n) E_FATAL("file '%s' failed to read", name);
  if (addTerminator) data[n] = 0;
  close(handle);
  *size = n;
  return data;
}

void eToolFS::grabData() {
  errno = 0;
  E_FATAL("eFS::grabData not implemented in this eFS.");
}

void eToolFS::makePath(const char* path) {
  // Each separator ('/' or '\') ends a prefix that is created as folders; the text after the last
  // separator is taken as a file name and not created. For example, "a/b/c.txt" creates "a" and
  // then "a/b", and a path with no separator creates nothing.
  const eString prefix = getMediaPath() + "/";
  for (const char* p = path; *p; ++p) {
    if (*p != '/' && *p != '\\') continue;
    const eString part(path, int32_t(p - path));
    const std::string real = realWritePath((prefix + part).c_str(), false);
    errno = ENOENT;
    if (real.empty() || makeFolders(real) != 0) E_FATAL("cannot mkdir %s.", part.c_str());
  }
}

void eToolFS::copyFile(const char* destination, const char* source) {
  const int in = open(source);
  const std::string real = realWritePath((getMediaPath() + destination).c_str(), false);
  const int out = real.empty() ? -1 : createForWriting(real);
  if (out < 0) E_FATAL("cannot create output file '%s'.", destination);
  int32_t left = size(in);
  const int32_t chunk = std::min(left, kCopyChunk);
  // The buffer is the file size capped at 8 MiB, but at least one byte. For example, a 20 MiB file
  // is copied as 8, 8 and 4 MiB chunks, while an empty file creates the output and writes nothing.
  void* buffer = memAlloc(size_t(std::max(chunk, 1)));
  if (!buffer) E_FATAL("copyFile(): unable to allocate %i bytes of memory (file '%s').", chunk, destination);
  while (left > 0) {
    const int32_t n = std::min(left, chunk);
    // Uses the checked read, so a short source read is fatal.
    read(in, buffer, n);
    if (!writeAll(out, buffer, size_t(n))) E_FATAL("cannot write %i bytes to file %s", left, destination);
    left -= n;
  }
  memFree(buffer);
  // The output is closed directly, and the input through close so that the verbose "]" pairs with
  // open's "[".
  closeFd(out);
  close(in);
}

int32_t eToolFS::fileSize(const char* name) {
  FileStatus status;
  // Only the media path is searched here, unlike open, which also tries the local media path.
  const std::string path = existingDataPath(getMediaPath() + name);
  return !path.empty() && statusOf(path, status) ? int32_t(status.size) : -1;
}

bool eToolFS::fileTime(const char* name, int* year, int* month, int* day, int* hour, int* minute) {
  FileStatus status;
  const std::string path = existingDataPath(getMediaPath() + name);
  // On false the output arguments are left untouched.
  if (path.empty() || !statusOf(path, status)) return false;
  *year = status.year;
  *month = status.month;
  *day = status.day;
  *hour = status.hour;
  *minute = status.minute;
  return true;
}

void eToolFS::setVerbose(bool verbose) { g_verbose = verbose; }

void eToolFS::setFileOpenCallback(eFS::FileOpenCallback* callback) { g_openCallback = callback; }
