// The group-aware file calls: items of the open pack stream, else raw files
// from the search path.
#include <cerrno>
#include <cstdint>

#include "core/error.h"
#include "core/io/FS.h"
#include "core/io/LoadTest.h"
#include "core/io/PackStream.h"
#include "core/io/RawFile.h"
#include "core/platform/mem.h"

namespace {

// A handle is a stream item only while the stream is open and the handle is the stream's own;
// every other handle goes to the raw file calls.
bool fromStream(int handle) { return packstream::isOpen() && handle == packstream::handle(); }

// A total, terminator included, above INT32_MAX is refused like a failed allocation, since sizes
// and reads here are int32.
uint8_t* allocateFor(const char* name, int64_t size, bool addTerminator) {
  void* p = (size + addTerminator > INT32_MAX) ? nullptr : memAlloc(size_t(size + addTerminator));
  if (!p) {
    errno = 0;
    E_FATAL("file '%s' failed to allocate", name);
  }
  return static_cast<uint8_t*>(p);
}

}  // namespace

// Only names opened outside a pack go to the order recorder.
int eFS::openGroupFile(const char* name) {
  if (packstream::isOpen()) return packstream::openItem(name);
  recordOrder(name);
  return openRaw(name, false);
}

int32_t eFS::read(int handle, void* address, int32_t n) {
  if (fromStream(handle)) return packstream::readItem(address, n);
  return readFile(handle, address, n);
}

int32_t eFS::getFileSize(int handle) {
  if (fromStream(handle)) return packstream::itemSize();
  return int32_t(rawFileSize(handle));
}

void eFS::closeFile(int handle) {
  if (fromStream(handle))
    packstream::closeItem();
  else
    rawCloseFile(handle);
}

void eFS::grabGroupData(int handle, const uint8_t** data, int32_t* length) {
  if (!fromStream(handle)) {
    errno = 0;
    E_FATAL("eFS::grabGroupData(): no stream open.");
  }
  packstream::lendItem(data, length);
}

// A zero-size file or a short read is fatal. A 10-byte file with a terminator gets 11 bytes,
// data[10] = 0 and *size = 10.
uint8_t* eFS::loadFile(const char* name, int32_t* size, bool addTerminator) {
  const bool stream = packstream::isOpen();
  if (!stream) recordOrder(name);
  const int handle = stream ? packstream::openItem(name) : openRaw(name, false);
  const int64_t n = stream ? packstream::itemSize() : int64_t(rawFileSize(handle));
  if (n == 0) {
    errno = 0;
    E_FATAL("file '%s' was null - not reading", name);
  }
  uint8_t* data = allocateFor(name, n, addTerminator);
  if (read(handle, data, int32_t(n)) != n) {
    errno = 0;
    E_FATAL("file '%s' failed to read", name);
  }
  if (addTerminator) data[n] = 0;
  closeFile(handle);
  *size = int32_t(n);
  return data;
}
