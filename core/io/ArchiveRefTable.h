#pragma once
// The numbering of one archive's objects and shared blocks. Saving maps
// addresses to entry numbers through an open-addressing table; loading maps
// entry numbers back to what was read, with the kind of each entry.
#include <cstdint>

class eArchiveRefTable {
 public:
  // An entry read back: the object or block, and what kind of entry it is
  // (kObjectKind or the shared kind that read it).
  // What the table gives back of an entry at the end of the load.
  enum Hold : uint8_t {
    kHoldNothing,  // not counted by the table
    kHoldHandOut,  // one count; a finished load hands the object out uncounted
    kHoldNamed,    // the same, for an object that uncounted pointers name
    kHoldRelease,  // one count, released: what nobody else holds is freed
    kHoldWeak,     // one count; named only by weak slots, cleared if nobody holds it
    kHoldLoose,    // not counted, made inside another record: nobody owns it, freed at the end
    kHoldKept,     // the same, but an uncounted pointer names it: kept for that pointer
  };
  struct Item {
    void* object = nullptr;
    const void* kind = nullptr;
    Hold hold = kHoldNothing;
    bool read = false;  // an object record whose body has been read whole
  };
  static const char kObjectKind;
  // The kind of an entry that no object stands for: a record of a chain read
  // into the object that holds the chain (eArchive::readChainHeads).
  static const char kChainKind;

  eArchiveRefTable() = default;
  eArchiveRefTable(const eArchiveRefTable&) = delete;
  eArchiveRefTable& operator=(const eArchiveRefTable&) = delete;
  ~eArchiveRefTable() { free(); }

  // Save side.
  void initHash(int32_t n);
  // The entry number of the object, or -1.
  int32_t find(const void* object);
  // Enters the object under the next number and returns that number.
  int32_t add(const void* object);
  // Gives the next number to a record that no address stands for.
  int32_t addUnnamed() { return count++; }

  // Load side.
  void initArray(int32_t n);
  void addItem(void* object, const void* kind, Hold hold = kHoldNothing);
  // Entry n, or null when no such entry has been read.
  const Item* get(int32_t n) const { return n >= 0 && n < count ? &_items[n] : nullptr; }
  Item* get(int32_t n) { return n >= 0 && n < count ? &_items[n] : nullptr; }

  void free();
  // The probe statistics of the save side, to the log stream.
  void printStats() const;

  int32_t count = 0;  // entries made so far; the next entry gets this number
  int32_t size = -1;  // slots or items allocated, -1 when empty
  int32_t numFindFailures = 0;
  int32_t numFindTries = 0;
  int32_t numAddFailures = 0;
  int32_t numAddTries = 0;

 private:
  struct Slot {
    const void* object;
    int32_t number;
  };
  uint32_t hash(const void* object) const;
  void rehash(int32_t newSize);

  Slot* _slots = nullptr;
  Item* _items = nullptr;
};
