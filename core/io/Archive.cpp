#include "core/io/Archive.h"

#include <cstdlib>

#include "core/error.h"
#include "core/platform/mem.h"

namespace {

char* copyName(const char* text) {
  const size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(operator new(n));
  std::memcpy(copy, text, n);
  return copy;
}

}  // namespace

eArchive::eArchive() : _name(copyName("<untitled>")) {}

eArchive::~eArchive() {
  dropLoadTable(false);
  closeSource();
  freeBuffers();
}

void eArchive::freeBuffers() {
  operator delete(_name);
  _name = nullptr;
  if (_readBuffer) memFree(_readBuffer);
  if (_saveBuffer) memFree(_saveBuffer);
  _readBuffer = _saveBuffer = nullptr;
  _data = nullptr;
  _capacity = 0;
}

void eArchive::close() {
  dropLoadTable(false);
  _refs.free();
  closeSource();
  freeBuffers();
  _mode = kClosed;
  _length = _position = 0;
}

// The load table holds one count of every shared block and of every counted
// object it made, so that a back-reference never reaches something its first
// holder has let go. A finished load gives them back latest first: an object
// that nothing else holds by then is freed, with what only it held, and the
// outermost records are handed to the caller uncounted. A load abandoned
// half-way (a fatal error turned into an exception, as in the fuzz targets)
// releases the counts of the records it read whole, so what it built goes
// with it; the half-read records it stopped in and the objects it did not
// count are left to the process, and the leak checker is told so.
void eArchive::dropLoadTable(bool finished) {
  if (_mode != kLoading) return;
  if (finished) clearOrphanedWeakSlots();
  _weakSlots.clear();
  _reading = nullptr;
  _readingChain = nullptr;
  for (int32_t i = _refs.count - 1; i >= 0; --i) {
    const eArchiveRefTable::Item* item = _refs.get(i);
    if (item->kind != &eArchiveRefTable::kObjectKind) {
      if (item->object) static_cast<const eSharedKind*>(item->kind)->drop(item->object);
    } else {
      giveBack(*item, finished);
    }
  }
  _refs.free();
}

bool eArchive::openRead(const eArchiveImage& image) {
  operator delete(_name);
  _name = nullptr;
  _data = static_cast<const uint8_t*>(image.data);
  _length = _fileSize = image.size < 0 ? 0 : image.size;
  _position = 0;
  _consumed = 0;
  _image = true;
  _borrow = false;
  _file = -1;
  return true;
}

int64_t eArchive::remaining() const {
  const int64_t inBuffer = _length - _position;
  return _image ? inBuffer : inBuffer + (int64_t(_fileSize) - _consumed);
}

int64_t eArchive::offset() const {
  if (_mode == kSaving || _image) return _position;
  return int64_t(_consumed) - _length + _position;
}

bool eArchive::isAtEnd() const {
  return _mode == kLoading && _position >= _length && (_image || _consumed >= _fileSize);
}

void eArchive::failRead() const { E_ARCHIVE_FATAL("archive %s failed to read.", displayName()); }

void eArchive::checkCount(int32_t n, int32_t elementSize) {
  if (n < 0)
    E_ARCHIVE_FATAL("archive %s: negative count %i at offset %lli.", displayName(), n, static_cast<long long>(offset()));
  if (int64_t(n) * elementSize > remaining())
    E_ARCHIVE_FATAL("archive %s: count %i exceeds the data left at offset %lli.", displayName(), n,
            static_cast<long long>(offset()));
}

void eArchive::moveBytes(uint8_t* p, int32_t n) {
  if (n < 0) E_FATAL("archive %s: negative size %i.", displayName(), n);
  if (_mode == kSaving) {
    growSaveBuffer(n);
    std::memcpy(_saveBuffer + _position, p, size_t(n));
    _position += n;
    return;
  }
  if (_mode != kLoading) E_FATAL("archive %s is not open.", displayName());
  while (n > 0) {
    if (_position >= _length) refill();
    const int32_t k = n < _length - _position ? n : _length - _position;
    std::memcpy(p, _data + _position, size_t(k));
    _position += k;
    p += k;
    n -= k;
  }
}

void eArchive::growSaveBuffer(int32_t n) {
  const int64_t needed = int64_t(_position) + n;
  if (needed <= int64_t(_capacity)) return;
  const int64_t capacity = 2 * needed + 65536;
  if (capacity > 0xFFFFFFFFll) E_FATAL("archive: %lli bytes are too many to save.", static_cast<long long>(needed));
  auto* grown = static_cast<uint8_t*>(memAlloc(size_t(capacity)));
  if (!grown) E_FATAL("archive: cannot allocate a save buffer of %lli bytes.", static_cast<long long>(capacity));
  if (_position > 0) std::memcpy(grown, _saveBuffer, size_t(_position));
  if (_saveBuffer) memFree(_saveBuffer);
  _saveBuffer = grown;
  _capacity = uint32_t(capacity);
}

void eArchive::serialize(bool& value) {
  uint8_t byte = value ? 1 : 0;
  serializeBytes(&byte, 1);
  if (isLoading()) value = byte != 0;
}

void eArchive::beginLoad(int32_t minimum, int32_t current, bool quick) {
  _mode = kLoading;
  _quick = quick;
  _position = 0;
  _depth = 0;
  uint32_t magic = 0;
  int32_t version = 0;
  serialize(magic);
  serialize(version);
  _version = version;
  int32_t entries = kOldLoadTableSize;
  // The first read filled the buffer, so length is the size of the first chunk.
  if ((version == 6 && _length == 150) || version > 10) {
    serialize(entries);
    // The header's count only sizes the table; the table grows past it, so a
    // damaged count cannot ask for more than the source could fill.
    const int64_t bound = remaining() / 4 + 2;
    if (entries > bound) entries = int32_t(bound);
  }
  _refs.initArray(entries);
  if (magic != kMagic) E_ARCHIVE_FATAL("%s: invalid archive magic [0x%08X].", displayName(), magic);
  if (version < minimum)
    E_ARCHIVE_FATAL("%s: invalid archive version %i (versions: current: %i, minimum: %i).", displayName(), version,
            current, minimum);
  if (version > current)
    E_ARCHIVE_FATAL("%s: invalid archive version %i (versions: required: %i, current: %i, minimum: %i).",
            displayName(), version, version, current, minimum);
}

void eArchive::closeRead() {
  dropLoadTable(true);
  _mode = kClosed;
  closeSource();
}

void eArchive::beginSave(int32_t version, bool quick) {
  _refs.initHash(kSaveTableSlots);
  _mode = kSaving;
  _quick = quick;
  freeBuffers();
  _length = _position = 0;
  _version = version;
  uint32_t magic = kMagic;
  int32_t placeholder = -1;
  serialize(magic);
  serialize(version);
  serialize(placeholder);
}

void eArchive::SaveClose() {
  if (_mode != kSaving) return;
  const int32_t entries = _refs.count;
  std::memcpy(_saveBuffer + 8, &entries, 4);
  _refs.free();
  _mode = kClosed;
  _length = _position;
}

[[noreturn]] void eArchive::failEntry(int64_t tag, const char* what) const {
  const long long at = static_cast<long long>(offset() - 4);
  const long long entry = static_cast<long long>(tag - 2);
  if (tag < 2) E_ARCHIVE_FATAL("archive %s: invalid record tag %lli at offset %lli.", displayName(), entry + 2, at);
  if (entry >= _refs.count)
    E_ARCHIVE_FATAL("archive %s: reference to entry %lli of %i at offset %lli.", displayName(), entry, _refs.count,
                    at);
  E_ARCHIVE_FATAL("archive %s: entry %lli is not %s.", displayName(), entry, what);
}

void* eArchive::entryOfTag(int32_t tag, const void* kind, const char* what) const {
  const eArchiveRefTable::Item* item = tag >= 2 ? _refs.get(tag - 2) : nullptr;
  if (!item || item->kind != kind) failEntry(tag, what);
  return item->object;
}

void eArchive::serializeShared(void** slot, const eSharedKind& kind) {
  if (isSaving()) {
    int32_t tag = 1;
    if (*slot) {
      const int32_t n = _refs.find(*slot);
      tag = n >= 0 ? n + 2 : 0;
      if (tag == 0) _refs.add(*slot);
    }
    serialize(tag);
    if (tag == 0) kind.write(*this, *slot);
    return;
  }
  int32_t tag = 0;
  const int64_t at = offset();
  serialize(tag);
  // A tag is checked before the trace sees it, so a damaged one is reported
  // by the reader's own message.
  void* known = tag >= 2 ? entryOfTag(tag, &kind, "a shared block of this kind") : nullptr;
  if (tag < 0) failEntry(tag, "a shared block of this kind");
  if (_trace) _trace->recordBegin(at, tag, 0, &kind);
  if (tag == 1) {
    *slot = nullptr;
  } else if (tag == 0) {
    void* entry = kind.read(*this);
    kind.share(entry);  // the table's own count
    _refs.addItem(entry, &kind);
    *slot = entry;
    if (_trace) _trace->recordEnd(offset());
  } else {
    kind.share(known);
    *slot = known;
  }
}

