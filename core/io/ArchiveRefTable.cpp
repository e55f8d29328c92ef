/*
 * Numbers an archive's objects in two ways. Saving uses open-addressing slots that map addresses
 * to numbers; these are probed linearly and doubled at half load. Loading uses a growable array of
 * items indexed by number. Both share count and size, and initHash or initArray must run first.
 * Each of them calls free, so a table holds slots or items, never both.
 */
#include "core/io/ArchiveRefTable.h"

#include <cstring>
#include <iostream>

#include "core/error.h"
#include "core/platform/mem.h"

// Only the addresses of these constants tag an item's kind; both values are 0 and neither is read
// here.
const char eArchiveRefTable::kObjectKind = 0;
const char eArchiveRefTable::kChainKind = 0;

namespace {

void* checkedTable(void* p, size_t bytes) {
  if (!p) E_FATAL("archive: cannot allocate a reference table of %zu bytes.", bytes);
  return p;
}

void* allocTable(size_t bytes) { return checkedTable(memAlloc(bytes), bytes); }

}  // namespace

// Drops the three low address bits, which 8-aligned objects share, before the modulo; address
// 0x1000 gives 512, slot 512 of a 701-slot table.
uint32_t eArchiveRefTable::hash(const void* object) const {
  return uint32_t(reinterpret_cast<uintptr_t>(object) >> 3) % uint32_t(size);
}

void eArchiveRefTable::initHash(int32_t n) {
  free();
  size = n < 1 ? 1 : n;
  // Every save starts a table of some 700,000 slots (11 MB) and fills a few
  // hundred: zero pages from the system, not a clearing pass over all of it.
  const size_t bytes = sizeof(Slot) * size_t(size);
  _slots = static_cast<Slot*>(checkedTable(memAllocZeroed(bytes), bytes));
  count = 0;
}

// Probes linearly, wrapping at size, until it finds the object or an empty slot; the half-load
// rule in add keeps an empty slot in reach.
int32_t eArchiveRefTable::find(const void* object) {
  ++numFindTries;
  for (uint32_t i = hash(object);; i = i + 1 == uint32_t(size) ? 0 : i + 1) {
    if (!_slots[i].object) return -1;
    if (_slots[i].object == object) return _slots[i].number;
    ++numFindFailures;
  }
}

// Duplicates are not checked: adding an object twice gives it two numbers, and find returns the
// first one.
int32_t eArchiveRefTable::add(const void* object) {
  // Grows at half load, so probing always ends at a free slot and stays short.
  if (count >= size / 2) rehash(size * 2 + 1);
  ++numAddTries;
  uint32_t i = hash(object);
  while (_slots[i].object) {
    ++numAddFailures;
    i = i + 1 == uint32_t(size) ? 0 : i + 1;
  }
  _slots[i] = {object, count};
  return count++;
}

// The old array, size and count are kept and _slots is nulled because initHash frees and resets
// them; each object keeps its number. Called from add, 701 slots become 1403.
void eArchiveRefTable::rehash(int32_t newSize) {
  Slot* old = _slots;
  const int32_t oldSize = size;
  const int32_t entries = count;
  _slots = nullptr;
  initHash(newSize);
  for (int32_t i = 0; i < oldSize; ++i) {
    if (!old[i].object) continue;
    uint32_t j = hash(old[i].object);
    while (_slots[j].object) j = j + 1 == uint32_t(size) ? 0 : j + 1;
    _slots[j] = old[i];
  }
  count = entries;
  memFree(old);
}

void eArchiveRefTable::initArray(int32_t n) {
  free();
  size = n < 1 ? 1 : n;
  _items = static_cast<Item*>(allocTable(sizeof(Item) * size_t(size)));
  count = 0;
}

// Doubles when full, capped at 0x3FFFFFFF entries; at the cap the next item is fatal.
void eArchiveRefTable::addItem(void* object, const void* kind, Hold hold) {
  if (count == size) {
    // More entries than announced: grow rather than trust the header.
    const int32_t grown = size > 0x3FFFFFFF / 2 ? 0x3FFFFFFF : size * 2;
    if (count >= grown) E_FATAL("archive: too many entries (%i).", count);
    Item* items = static_cast<Item*>(allocTable(sizeof(Item) * size_t(grown)));
    std::memcpy(static_cast<void*>(items), _items, sizeof(Item) * size_t(count));
    memFree(_items);
    _items = items;
    size = grown;
  }
  _items[count++] = {object, kind, hold, false};
}

// A size of -1 marks the empty state; the probe counters are kept.
void eArchiveRefTable::free() {
  if (_slots) memFree(_slots);
  if (_items) memFree(_items);
  _slots = nullptr;
  _items = nullptr;
  count = 0;
  size = -1;
}

void eArchiveRefTable::printStats() const {
  std::clog << "numFindFailures = " << numFindFailures << "\n"
            << "numFindTries    = " << numFindTries << "\n"
            << "numAddFailures  = " << numAddFailures << "\n"
            << "numAddTries     = " << numAddTries << "\n";
}
