#pragma once
// The binary archive: one stream that every persistent class's serialize both
// reads and writes. The archive knows the container format only: a 12-byte
// header, little-endian primitives, and numbered records for objects and
// shared blocks, so that whatever is reached twice is written once.
//
// Besides the header and primitives: the array and reference forms, one-call
// load and save; isBeingRead tells whether a record's body is still being read,
// so a count on it would close a cycle; writeChainHeads, readChainHeads and
// endChainRecord write records of one class nested through their first field,
// as a chain's pairs, in a loop. ArchiveObject.cpp holds the object records,
// ArchiveString.cpp the string blocks as shared entries, ArchiveFile.cpp files
// and pack streams (writeToFile through writeFile), ArchiveMath.cpp points,
// quaternion and serializeSRP.
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "core/error.h"
#include "core/io/ArchiveRefTable.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"

class eObject;
struct eTypeInfo;
struct ePoint2;
struct ePoint3;
struct ePoint4;
struct eQuat;
struct eSRP;
class eArchive;

static_assert(std::endian::native == std::endian::little,
              "archives hold little-endian values and are moved by plain copies");

// A fatal error about an archive's data. No system call failed, so a stale
// errno must not add its "because:" line.
#define E_ARCHIVE_FATAL(...) (errno = 0, E_FATAL(__VA_ARGS__))

// A memory image to load from; the archive never owns it.
struct eArchiveImage {
  const void* data = nullptr;
  int32_t size = 0;
};

// The callbacks of one kind of shared entry (string blocks): how its own form
// is read and written, and how a count is taken and given back. The address
// of the record also marks the kind of each load-table entry.
struct eSharedKind {
  const char* name;             // for inspection tools
  void* (*read)(eArchive& ar);  // returns a new entry holding one count
  void (*write)(eArchive& ar, const void* entry);
  void (*share)(void* entry);  // one more count
  void (*drop)(void* entry);   // one count less
};

// Observes the records of a load, for inspection tools.
class eArchiveTrace {
 public:
  virtual ~eArchiveTrace() = default;
  // A record's tag has been read at offset; for tag 0 with the class id (objects)
  // or the kind (shared entries). Back-references and nulls have no end.
  virtual void recordBegin(int64_t offset, int32_t tag, uint32_t classId, const eSharedKind* kind) = 0;
  // An inline record (a class stored without class id) begins at offset.
  virtual void inlineRecordBegin(int64_t offset, const eTypeInfo& type) = 0;
  virtual void recordEnd(int64_t offset) = 0;
};

class eArchive {
 public:
  enum Mode : int32_t { kClosed = 0, kLoading = 1, kSaving = 2 };

  static constexpr uint32_t kMagic = 0x78697262;  // "brix"
  static constexpr int32_t kReadChunk = 262144;
  static constexpr int32_t kSaveTableSlots = 711573;
  static constexpr int32_t kOldLoadTableSize = 100000;
  // Object records nested deeper than this end the load: the reader recurses
  // once per level, and a damaged file must not exhaust the stack.
  static constexpr int32_t kMaxDepth = 2000;

  eArchive();
  ~eArchive();
  eArchive(const eArchive&) = delete;
  eArchive& operator=(const eArchive&) = delete;

  int32_t version() const { return _version; }
  bool isLoading() const { return _mode == kLoading; }
  bool isSaving() const { return _mode == kSaving; }
  bool isQuick() const { return _quick; }
  // The name used in messages.
  const char* displayName() const { return _name ? _name : "<memory image>"; }
  void close();

  // Loading.
  // A path is opened through the file layer (inside the open pack stream, if
  // any; else on the search path); a missing file throws eFileNotFoundException.
  bool openRead(const char* path);
  bool openRead(const eArchiveImage& image);
  void beginLoad(int32_t minimum, int32_t current, bool quick);
  void closeRead();
  bool isAtEnd() const;
  // Bytes the source can still deliver.
  int64_t remaining() const;
  // Fatal unless n elements of elementSize bytes can still be read.
  void checkCount(int32_t n, int32_t elementSize);

  // Saving.
  void beginSave(int32_t version, bool quick);
  void SaveClose();
  // Writes the finished archive in one piece; the old file stays whole until
  // the new one is complete.
  bool writeToFile(const char* path);
  // The finished archive after SaveClose.
  const uint8_t* data() const { return _saveBuffer; }
  int32_t length() const { return _length; }
  // Bytes the save buffer holds room for; it grows to twice the need plus 64 KB.
  uint32_t capacity() const { return _capacity; }

  // Both directions.
  void serializeBytes(void* p, int32_t n) {
    if (_mode == kLoading && uint32_t(n) <= uint32_t(_length - _position)) {
      std::memcpy(p, _data + _position, size_t(n));
      _position += n;
    } else if (_mode == kSaving && uint32_t(n) <= _capacity - uint32_t(_position)) {
      std::memcpy(_saveBuffer + _position, p, size_t(n));
      _position += n;
    } else {
      moveBytes(static_cast<uint8_t*>(p), n);
    }
  }
  template <class T>
    requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
  void serialize(T& value) {
    serializeBytes(&value, sizeof(T));
  }
  void serialize(bool& value);
  void serialize(ePoint2& p);
  void serialize(ePoint3& p);
  void serialize(ePoint4& p);
  void serialize(eQuat& q);
  // Scale first, then rotation x, y, z, w, then position (32 bytes).
  void serializeSRP(eSRP& srp);

  // An object record. When loading, a record outside every other record is
  // handed out uncounted at closeRead; one read inside another record is freed
  // at the end of the load unless something holds it by then.
  void serializeObject(eObject** slot);
  // The same, but a new record loads as loadAs whatever class id it names.
  void serializeObjectAs(eObject** slot, const eTypeInfo& loadAs);
  // A pointer that takes no count (a parent, a sender): the object it names is
  // handed out uncounted like the outermost records, never freed by the load
  // (one that nothing holds, a stored sender, is kept for the pointer's sake).
  void serializeObjectUncounted(eObject** slot);
  // An uncounted pointer the record can do without (a message's sender): the
  // slot, a field of the counted object being read, is cleared at the end of
  // the load if nothing else holds the object it names, and that object freed.
  void serializeObjectWeak(eObject** slot);
  // An uncounted pointer (as above); loading checks that the object is of kind T.
  template <class T>
  void serializePointer(T*& pointer) {
    eObject* p = pointer;
    serializeObjectUncounted(&p);
    if (isLoading()) pointer = static_cast<T*>(checkKind(p, &T::typeInfo));
  }
  // Reads one object record whose object is not wanted; it lives until the
  // load ends, so later back-references to it stay sound, and is released then.
  void discardObject();
  // An inline record of a class that archives store without its id: tag 0
  // and the body, 1 null, n + 2 a back-reference, which must name an object
  // of that class. Loading holds and gives back counts as for object records.
  void serializeInline(eObject** slot, const eTypeInfo& type);
  void serializeShared(void** slot, const eSharedKind& kind);
  void addReference(eObject* object);
  eObject* getReference(int32_t n);
  // The object a back-reference tag (entry tag - 2) names; fatal unless the
  // tag is at least 2 and names an object read before.
  eObject* referenceOfTag(int32_t tag);
  // Whether the object's record body is being read: a count taken on it
  // from inside would hold one of its own holders.
  bool isBeingRead(const eObject* object) const;
  void serializeString(eString& s);
  void serializeWString(eWString& s);
  // A class pointer as its id, 0 for none.
  void serializeTypeInfo(const eTypeInfo*& type);

  // A reference: loading checks that the object read is of kind T.
  template <class T>
  void serializeRef(eRef<T>& ref) {
    if (isLoading()) {
      ref = static_cast<T*>(readObjectOfKind(&T::typeInfo));
    } else {
      eObject* p = ref.get();
      serializeObject(&p);
    }
  }
  // Records of one class nested through their first field, as the pairs of a
  // chain that a grammar builds left to right ((a & b) & c), are written and
  // read in a loop rather than with one level of recursion per record.
  // Saving: the openings (tag and class id) of n new records of the class,
  // one inside the other; each takes an entry number, though no object stands
  // for it. The caller then writes the innermost record's fields and the
  // remaining fields of each enclosing record. Nothing for n <= 0.
  void writeChainHeads(const eTypeInfo& type, int32_t n);
  // Loading, inside the record of the object that holds the chain: enters
  // each new record of the class that comes next, one inside the other, and
  // reads the first record of any other kind into first (checked as
  // serializeRef checks); answers how many records it entered. The caller
  // reads the remaining fields of each, innermost first, ending each with
  // endChainRecord. Their entries name no object: a back-reference to one
  // is refused.
  template <class T>
  int32_t readChainHeads(const eTypeInfo& type, eRef<T>& first) {
    eObject* p = nullptr;
    const int32_t entered = readChainHeads(type, &p, &T::typeInfo);
    first = static_cast<T*>(p);
    return entered;
  }
  void endChainRecord();

  template <class T>
  void serializeInlineRef(eRef<T>& ref) {
    eObject* p = ref.get();
    serializeInline(&p, T::typeInfo);
    if (isLoading()) ref = static_cast<T*>(p);
  }
  // An array's int32 count. Loading checks it against the data left (each
  // element takes at least elementSize bytes) and refills the array with that
  // many default elements, which the caller then reads one by one.
  template <class T>
  int32_t serializeCount(TArray<T>& array, int32_t elementSize) {
    int32_t n = array.count;
    serialize(n);
    if (isLoading()) {
      array.clear();
      checkCount(n, elementSize);
      array.setCapacity(n);
      for (int32_t i = 0; i < n; ++i) new (array.addSlot()) T();
    }
    return n;
  }
  // int32 count, then one inline record per element.
  template <class T>
  void serializeInlineRefArray(TArray<eRef<T>>& array) {
    const int32_t n = serializeCount(array, 4);
    for (int32_t i = 0; i < n; ++i) serializeInlineRef(array.items[i]);
  }
  // int32 count, then one object record per element.
  template <class T>
  void serializeRefArray(TArray<eRef<T>>& array) {
    int32_t n = array.count;
    if (isLoading()) {
      array.clear();
      serialize(n);
      checkCount(n, 4);
      array.setCapacity(n);
      for (int32_t i = 0; i < n; ++i) {
        new (array.addSlot()) eRef<T>();
        serializeRef(array.items[i]);
      }
    } else {
      serialize(n);
      for (int32_t i = 0; i < n; ++i) serializeRef(array.items[i]);
    }
  }
  // int32 count, then the 4-byte elements.
  template <class T>
    requires(sizeof(T) == 4 && std::is_trivially_copyable_v<T>)
  void serializeIntArray(TArray<T>& array) {
    int32_t n = array.count;
    if (isLoading()) {
      array.clear();
      serialize(n);
      checkCount(n, 4);
      array.setCapacity(n);
      for (int32_t i = 0; i < n; ++i) serializeBytes(array.addSlot(), 4);
    } else {
      serialize(n);
      if (n > 0) serializeBytes(array.items, 4 * n);
    }
  }

  // One-call forms.
  static bool saveObject(const char* path, eObject* object, int32_t version, bool quick);
  static eObject* loadObject(const char* path, int32_t minimum, int32_t current);
  static eObject* loadObject(const eArchiveImage& image, int32_t minimum, int32_t current);

  eArchiveRefTable& refTable() { return _refs; }
  void setTrace(eArchiveTrace* trace) { _trace = trace; }
  // Offset of the read or write position from the start of the source.
  int64_t offset() const;

 private:
  void moveBytes(uint8_t* p, int32_t n);
  void refill();
  void closeSource();
  void growSaveBuffer(int32_t needed);
  // beginLoad, one object record, closeRead.
  eObject* loadRoot(int32_t minimum, int32_t current);
  // Writes an object record's tag (1 null, n + 2 written before, 0 new) and
  // enters a new object; true when its body follows.
  bool writeRecordTag(eObject* object);
  // The entry number of what was read; -1 for null.
  // inlineRecord: the record has no class id, loadAs is its class.
  int32_t readObject(eObject** slot, const eTypeInfo* loadAs = nullptr, bool inlineRecord = false);
  // The rest of readObject once the tag is read: a back-reference or null
  // (tag not 0), or a new record of type whose opening has been read.
  int32_t readBackReference(int64_t at, int32_t tag, eObject** slot);
  // The registered class of a stored id; an unknown one is fatal, naming the archive.
  const eTypeInfo* typeOfId(uint32_t id) const;
  int32_t readBody(eObject** slot, const eTypeInfo* type, uint32_t id);
  int32_t readChainHeads(const eTypeInfo& type, eObject** first, const eTypeInfo* kind);
  eObject* readObjectOfKind(const eTypeInfo* kind);
  // The object itself; fatal when it is not null and not of the kind.
  eObject* checkKind(eObject* object, const eTypeInfo* kind) const;
  [[noreturn]] void failRead() const;
  [[noreturn]] void failEntry(int64_t tag, const char* what) const;
  void* entryOfTag(int32_t tag, const void* kind, const char* what) const;
  void dropLoadTable(bool finished);
  // Clears the weak slots naming objects that nothing but the table holds,
  // and lets the table release those objects.
  void clearOrphanedWeakSlots();
  static void giveBack(const eArchiveRefTable::Item& item, bool finished);
  void freeBuffers();

  int32_t _mode = kClosed;
  int32_t _length = 0;
  int32_t _position = 0;
  uint32_t _capacity = 0;
  const uint8_t* _data = nullptr;  // the bytes being read: own buffer, lent buffer or image
  uint8_t* _readBuffer = nullptr;  // owned
  uint8_t* _saveBuffer = nullptr;  // owned
  int32_t _version = 0;
  bool _quick = false;
  bool _image = false;
  bool _borrow = false;  // reading the pack stream's buffers
  eArchiveRefTable _refs;
  char* _name = nullptr;  // owned; none for memory images and while saving
  int _file = -1;
  int32_t _fileSize = -1;
  int32_t _consumed = 0;
  int32_t _depth = 0;
  eObject* _reading = nullptr;  // the object whose record body is being read
  // Every record whose body is being read, innermost first.
  struct ReadingLink {
    const eObject* object;
    const ReadingLink* outer;
  };
  const ReadingLink* _readingChain = nullptr;
  struct WeakSlot {
    eObject** slot;
    int32_t entry;
  };
  TArray<WeakSlot> _weakSlots;
  eArchiveTrace* _trace = nullptr;
};
