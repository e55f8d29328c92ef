#include "core/io/PackStream.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "core/error.h"
#include "core/io/Directories.h"
#include "core/io/FS.h"
#include "core/io/PackFormat.h"
#include "core/io/RawFile.h"
#include "core/lang/String.h"
#include "platform/ascii.h"
#include "platform/files.h"

namespace {

constexpr int32_t kBufferSize = 262144;
constexpr int32_t kFirstRead = 196608;
constexpr int32_t kMinPackSize = 384;
constexpr size_t kPageSize = 4096;

struct Stream {
  int handle = -1;
  uint8_t* block = nullptr;  // the two read buffers, one after the other
  int current = 0;
  const uint8_t* readPtr = nullptr;
  int32_t available = 0;  // bytes left in the current buffer
  int32_t pending = 0;    // bytes of the read in flight into the other buffer
  int64_t remaining = 0;  // bytes of the section not yet in a buffer, the read in flight included
  int32_t delivered = 0;
  int32_t total = 0;
  uint32_t languageOffset = 0;
  uint32_t languageSize = 0;
  bool languageStarted = false;
  uint8_t itemHeader[pack::kHeaderSize] = {};
  int32_t itemSize = -1;  // -1 while no item is open
  int32_t itemLeft = 0;   // bytes of the open item not yet read
  eString fileName;       // "<name>.PAK", for messages
};

Stream g_stream;
// The real path of the open pack when it is the save folder's copy, else "".
std::string g_savedCopy;
eFS::StreamProgressCallback* g_progress = nullptr;
bool g_checkStreamName = true;
// Whether the next beginGroup passes over the save folder's copy.
bool g_passOver = false;

uint32_t readU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint8_t* buffer(int i) { return g_stream.block + size_t(i) * kBufferSize; }

void consume(int32_t n) {
  g_stream.readPtr += n;
  g_stream.available -= n;
}

void reportProgress() {
  if (g_progress) g_progress->streamProgress(g_stream.delivered, g_stream.total);
}

// Starts the read of the next piece of the section into the buffer that is
// not current; when the common part is used up, the chosen language section
// follows.
void startNextRead() {
  Stream& s = g_stream;
  int64_t next = s.remaining;
  if (next == 0 && !s.languageStarted && s.languageSize > 0) {
    s.languageStarted = true;
    seekFile(s.handle, s.languageOffset);
    s.remaining = next = s.languageSize;
  }
  s.pending = 0;
  if (next > 0) {
    s.pending = int32_t(std::min<int64_t>(next, kBufferSize));
    ireadFile(s.handle, buffer(s.current ^ 1), s.pending);
  }
}

void refill() {
  Stream& s = g_stream;
  if (s.available > 0) return;
  if (s.pending == 0) {
    errno = 0;
    E_FATAL("stream broken: no pending bytes.");
  }
  s.remaining -= s.pending;
  s.delivered += s.pending;
  reportProgress();
  isyncFile(s.handle);
  s.current ^= 1;
  s.readPtr = buffer(s.current);
  s.available = s.pending;
  startNextRead();
}

void skip(int64_t n) {
  while (n > 0) {
    refill();
    const int32_t k = int32_t(std::min<int64_t>(n, g_stream.available));
    consume(k);
    n -= k;
  }
}

// Bytes of the stream not consumed yet.
int64_t bytesLeft() {
  const Stream& s = g_stream;
  return s.available + s.remaining + (s.languageStarted ? 0 : s.languageSize);
}

bool exhausted() { return g_stream.available == 0 && g_stream.pending == 0; }

bool sameNameNoCase(const char* stored, size_t storedLength, const char* name) {
  if (std::strlen(name) != storedLength) return false;
  for (size_t i = 0; i < storedLength; ++i) {
    if (lowerAscii(stored[i]) != lowerAscii(name[i])) return false;
  }
  return true;
}

const char* itemName() { return reinterpret_cast<const char*>(g_stream.itemHeader + pack::kItemNameAt); }
int itemNameLength() { return int(strnlen(itemName(), pack::kItemNameSize)); }

// Reads and checks the 128-byte header, chooses the language section and
// sizes the reads so that the common part ends where it says it does.
void readHeader(const char* name, const char* language, uint32_t fileSize, int32_t firstRead) {
  Stream& s = g_stream;
  const uint8_t* h = s.readPtr;
  consume(pack::kHeaderSize);
  const uint32_t tag = readU32(h);
  errno = 0;
  if (tag != pack::kTag) E_FATAL("%s: stream magic (0x%08X) invalid.", name, tag);
  const uint32_t count = readU32(h + pack::kLanguageCountAt);
  if (count > uint32_t(pack::kMaxLanguages)) E_FATAL("%s: too many langs (%i).", name, int(count));

  const uint32_t commonSize = readU32(h + pack::kCommonSizeAt);
  uint64_t offset = commonSize;
  int chosen = -1;
  uint64_t chosenOffset = commonSize;
  bool sizesFit = commonSize >= uint32_t(pack::kHeaderSize) && commonSize % pack::kAlign == 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* entry = h + pack::kLanguagesAt + 8 * i;
    const uint32_t size = readU32(entry + 4);
    sizesFit = sizesFit && size % pack::kAlign == 0;
    if (chosen < 0 && std::strncmp(reinterpret_cast<const char*>(entry), language, 4) == 0) {
      chosen = int(i);
      chosenOffset = offset;
    }
    offset += size;
  }
  if (chosen < 0) {
    std::printf("Lang not found: using 1st one...");
    chosen = 0;
  }
  s.languageOffset = uint32_t(chosenOffset);
  s.languageSize = count > 0 ? readU32(h + pack::kLanguagesAt + 8 * chosen + 4) : 0;
  const uint64_t total = uint64_t(commonSize) + s.languageSize;
  if (!sizesFit || offset > fileSize || total > uint64_t(INT32_MAX))
    E_FATAL("eFS::beginGroup(): %s: stream broken (sizes do not fit the file).", s.fileName.c_str());

  // The first read may reach past the common part; those bytes are not common data.
  s.available = std::min<int32_t>(firstRead, int32_t(commonSize)) - pack::kHeaderSize;
  s.total = int32_t(total);
  s.remaining = int64_t(commonSize) - (s.available + pack::kHeaderSize);
  s.delivered = s.available + pack::kHeaderSize;
  reportProgress();

  if (g_checkStreamName) {
    const char* stored = reinterpret_cast<const char*>(h + pack::kStreamNameAt);
    const size_t storedLength = strnlen(stored, pack::kStreamNameSize);
    if (storedLength != std::strlen(name) || std::memcmp(stored, name, storedLength) != 0)
      E_FATAL("%s: stream name is invalid.", name);
  }
}

// A fatal error while the save folder's copy is read ends this start; the
// copy goes aside so that the next one reads the game's own pack.
void setSavedCopyAside() {
  const std::string kept = keepAside(g_savedCopy, ".damaged");
  if (kept.empty())
    std::fprintf(stderr, "%s stopped the game and cannot be kept aside (%s).\n", g_savedCopy.c_str(),
                 std::strerror(errno));
  else
    std::fprintf(stderr, "%s stopped the game; it is kept as %s, and the next start reads the game's own pack.\n",
                 g_savedCopy.c_str(), kept.c_str());
  std::fflush(stderr);
}

}  // namespace

void eFS::beginGroup(const char* name, const char* language) {
  Stream& s = g_stream;
  errno = 0;
  if (s.handle >= 0) E_FATAL("eFS::beginGroup(): %s: stream already opened.", name);
  const eString fileName = eString(name) + ".PAK";
  const bool passOver = std::exchange(g_passOver, false);
  const int handle = passOver ? openMediaRaw(fileName.c_str(), true) : openRaw(fileName.c_str(), true);
  if (openedFromSaveDir()) {
    g_savedCopy = dataPath(getSaveDir().c_str(), eWString(fileName).c_str());
    if (!g_savedCopy.empty()) beforeFatalStop = setSavedCopyAside;
  }
  errno = 0;  // a miss in the save folder is no cause of what follows
  s = Stream();
  s.handle = handle;
  s.fileName = fileName;
  s.block = static_cast<uint8_t*>(std::aligned_alloc(kPageSize, 2 * size_t(kBufferSize)));
  if (!s.block) E_FATAL("eFS::beginGroup(): %s: no memory.", fileName.c_str());

  const uint32_t size = rawFileSize(handle);
  if (size < uint32_t(kMinPackSize))
    E_FATAL("eFS::beginGroup(): %s: stream broken (has %i bytes).", fileName.c_str(), int(size));
  const int32_t firstRead = int32_t(std::min<uint32_t>(size, kFirstRead));
  ireadFile(handle, buffer(0), firstRead);
  isyncFile(handle);
  s.current = 0;
  s.readPtr = buffer(0);
  s.available = firstRead;
  readHeader(name, language, size, firstRead);
  startNextRead();
}

void eFS::endGroup() {
  Stream& s = g_stream;
  if (s.handle < 0) {
    errno = 0;
    E_FATAL("eFS::endGroup(): no stream to close.");
  }
  isyncFile(s.handle);  // the buffer of a read in flight must not be freed under it
  if (beforeFatalStop == setSavedCopyAside) beforeFatalStop = nullptr;
  g_savedCopy.clear();
  rawCloseFile(s.handle);
  std::free(s.block);
  s = Stream();
}

void eFS::alignGroup() { consume(g_stream.available % pack::kGroupAlign); }

bool eFS::isGroupOpen() { return g_stream.handle >= 0; }

void eFS::setStreamProgressCallback(StreamProgressCallback* callback) { g_progress = callback; }

void eFS::setFileOpenCallback(FileOpenCallback*) {}

void eFS::disableStreamNameCheck() { g_checkStreamName = false; }

bool packstream::checksStreamName() { return g_checkStreamName; }

void packstream::passOverSavedCopy() { g_passOver = true; }

bool packstream::isOpen() { return g_stream.handle >= 0; }

int packstream::handle() { return g_stream.handle; }

int packstream::openItem(const char* name) {
  Stream& s = g_stream;
  errno = 0;
  if (s.itemSize != -1) E_FATAL("2 files at some time: %.*s and %s", itemNameLength(), itemName(), name);
  for (;;) {
    if (exhausted()) E_FATAL("%s: file not found.", name);
    refill();
    std::memcpy(s.itemHeader, s.readPtr, pack::kHeaderSize);
    consume(pack::kHeaderSize);
    if (s.remaining == 0 && s.available == 0) E_FATAL("%s: file not found.", name);
    if (readU32(s.itemHeader) != pack::kItemTag) E_FATAL("%s: invalid magic.", name);
    const int32_t size = int32_t(readU32(s.itemHeader + pack::kItemSizeAt));
    if (size < 0 || size > bytesLeft())
      E_FATAL("%s: broken item <%.*s> (size %i).", s.fileName.c_str(), itemNameLength(), itemName(), size);
    if (sameNameNoCase(itemName(), size_t(itemNameLength()), name)) {
      s.itemSize = size;
      s.itemLeft = size;
      return s.handle;
    }
    std::printf(
        "order of files has changed. please rebuild...\nexpected file:\n   <%s>\n - vs -  \n  stream "
        "file:\n   <%.*s>.",
        name, itemNameLength(), itemName());
    skip(size);
    consume(s.available % pack::kAlign);
  }
}

int32_t packstream::itemSize() { return g_stream.itemSize; }

int32_t packstream::readItem(void* address, int32_t n) {
  Stream& s = g_stream;
  n = std::clamp(n, 0, s.itemLeft);  // never past the item into the next one
  auto* out = static_cast<uint8_t*>(address);
  for (int32_t done = 0; done < n;) {
    refill();
    const int32_t k = std::min(n - done, s.available);
    std::memcpy(out + done, s.readPtr, size_t(k));
    consume(k);
    done += k;
  }
  s.itemLeft -= n;
  return n;
}

void packstream::lendItem(const uint8_t** data, int32_t* length) {
  Stream& s = g_stream;
  *data = s.readPtr;
  if (*length > s.itemLeft) *length = s.itemLeft;
  if (*length <= 0) {
    *length = 0;
    return;
  }
  refill();
  *data = s.readPtr;
  if (*length > s.available) *length = s.available;
  consume(*length);
  s.itemLeft -= *length;
}

void packstream::closeItem() {
  Stream& s = g_stream;
  consume(s.available % pack::kAlign);
  s.itemSize = -1;
  s.itemLeft = 0;
}
