#include "core/io/RawFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <iostream>

#include "core/error.h"
#include "core/io/Directories.h"
#include "core/io/FS.h"
#include "core/lang/Exception.h"
#include "platform/files.h"
#include "platform/text16.h"

namespace {

// Once the system refuses a positional read, every read is a plain one.
bool g_safeMode = false;
// Where the next positional read starts; -1 while the open file is plain.
int64_t g_readOffset = -1;
// The read in flight: the bytes asked for and the bytes it delivered.
int32_t g_numPendingBytes = 0;
int64_t g_bytesTransferred = 0;
bool g_fromSaveDir = false;

// A plain read at the file position; short reads reached the file's end.
void safeRead(int handle, void* buffer, int32_t n) {
  const int64_t got = readNext(handle, buffer, size_t(n));
  if (got < 0) E_FATAL("ireadFile/safemode: error %i.", errno);
  if (got < n) {
    errno = 0;
    E_FATAL("ireadFile: ERROR_HANDLE_EOF");
  }
}

}  // namespace

namespace {

int openIn(std::initializer_list<const eWString*> dirs, const char* name, bool overlapped) {
  if (g_safeMode) overlapped = false;
  const eWString wideName(name);
  int handle = -1;
  int error = 0;
  for (const eWString* dir : dirs) {
    handle = openDataFile(dir->c_str(), wideName.c_str(), &error);
    g_fromSaveDir = dir == &getSaveDir();
    if (handle >= 0) break;
    // Only a missing file is normal; say what else went wrong.
    if (error != ENOENT)
      std::fprintf(stderr, "WARNING: cannot open '%s' in '%s': %s\n", name,
                   utf16ToUtf8(dir->c_str()).c_str(), std::strerror(error));
  }
  if (handle < 0) throw eFileNotFoundException(name, error);
  g_readOffset = overlapped ? 0 : -1;
  return handle;
}

}  // namespace

int eFS::openRaw(const char* name, bool overlapped) { return openIn({&getSaveDir(), &getMediaDir()}, name, overlapped); }

int openMediaRaw(const char* name, bool overlapped) { return openIn({&getMediaDir()}, name, overlapped); }

bool openedFromSaveDir() { return g_fromSaveDir; }

int32_t readFile(int handle, void* buffer, int32_t n) {
  const int64_t got = readNext(handle, buffer, size_t(n));
  if (got < 0) E_FATAL("Unable to read file - function fails.");
  if (got < n) {
    errno = 0;
    E_FATAL("Unable to read file - no data.");
  }
  return n;
}

void ireadFile(int handle, void* buffer, int32_t n) {
  if (g_safeMode) {
    safeRead(handle, buffer, n);
    g_readOffset += n;
    return;
  }
  const int64_t got = readAt(handle, buffer, size_t(n), uint64_t(g_readOffset));
  if (got < 0 && errno == EINVAL) {
    // The system refuses positional reads on this file: read plainly from now on.
    std::cout << "INFO: not using overlapped IO." << std::endl;
    g_safeMode = true;
    if (!seekTo(handle, uint64_t(g_readOffset))) E_FATAL("ireadFile/safemode: error %i.", errno);
    safeRead(handle, buffer, n);
    g_readOffset += n;
    return;
  }
  if (got < 0) E_FATAL("ireadFile: ERROR_IO_PENDING expected: %i.", errno);
  if (got == 0 && n > 0) {
    errno = 0;
    E_FATAL("ireadFile: ERROR_HANDLE_EOF");
  }
  // The read has run; isyncFile checks what it delivered.
  g_numPendingBytes = n;
  g_bytesTransferred = got;
  g_readOffset += n;
}

void isyncFile(int) {
  if (g_numPendingBytes <= 0) return;
  if (g_bytesTransferred != g_numPendingBytes) {
    errno = 0;
    E_FATAL("isyncFile: bytesRead (%i) != _NumPendingBytes (%i)", int(g_bytesTransferred),
            g_numPendingBytes);
  }
  g_numPendingBytes = 0;
}

void seekFile(int handle, uint32_t offset) {
  if (!g_safeMode && g_readOffset != -1) {
    g_readOffset = offset;
    return;
  }
  if (!seekTo(handle, offset)) E_FATAL("seekFile/safemode: error %i", errno);
}

uint32_t rawFileSize(int handle) {
  const int64_t size = sizeOf(handle);
  return size < 0 ? 0 : uint32_t(size);
}

void rawCloseFile(int handle) { closeFd(handle); }
