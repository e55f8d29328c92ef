#pragma once
// The engine's growable array. Storage is raw memory; elements are moved by
// copying their bytes, so only types that survive such a move may be stored.
//
// Storage comes from memAllocChecked; counts and growth are computed in 64
// bits, a count past the 32-bit limit is refused (fatal).
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "core/platform/mem.h"

template <class C>
class eBasicString;
template <class T>
class eRef;

// Types whose objects may be moved by a byte copy: trivially copyable ones,
// the engine strings (one block pointer) and references (one object pointer).
// A record type with a destructor opts in by specialising this.
template <class T>
struct eRelocatable : std::is_trivially_copyable<T> {};
template <class C>
struct eRelocatable<eBasicString<C>> : std::true_type {};
template <class T>
struct eRelocatable<eRef<T>> : std::true_type {};

template <class T>
class TArray {
  static_assert(eRelocatable<T>::value,
                "TArray moves elements by byte copy; this element type cannot be moved that way");

 public:
  int32_t count = 0;
  int32_t max = 0;
  T* items = nullptr;

  TArray() = default;
  explicit TArray(int32_t capacity) {
    if (capacity > 0) setCapacity(capacity);
  }
  TArray(const TArray& other) { *this = other; }
  TArray& operator=(const TArray& other) {
    if (this != &other) {
      clear();
      reserve(other.count);
      for (int32_t i = 0; i < other.count; ++i) append(other.items[i]);
    }
    return *this;
  }
  ~TArray() { clear(); }

  T& operator[](int32_t i) { return items[i]; }
  const T& operator[](int32_t i) const { return items[i]; }
  T* begin() { return items; }
  T* end() { return items + count; }
  const T* begin() const { return items; }
  const T* end() const { return items + count; }

  void clear() {
    if (!items) return;
    for (int32_t i = 0; i < count; ++i) items[i].~T();
    memFree(items);
    count = max = 0;
    items = nullptr;
  }

  int32_t append(const T& element) {
    // The element may live in this array: copy it before storage moves, then
    // relocate the copy into its slot by bytes like every other move here.
    alignas(T) unsigned char copy[sizeof(T)];
    new (copy) T(element);
    grow(int64_t(count) + 1);
    std::memcpy(static_cast<void*>(items + count), copy, sizeof(T));
    return count++;
  }

  int32_t appendRepeated(const T& value, int32_t n) {
    const int32_t first = count;
    T copy(value);
    grow(int64_t(count) + n);
    for (int32_t i = 0; i < n; ++i) new (items + count++) T(copy);
    return first;
  }

  // Grows when full and hands out the next, unconstructed slot.
  T* addSlot() {
    grow(int64_t(count) + 1);
    return items + count++;
  }

  // Opens an unconstructed slot at index; the caller constructs the element.
  void insertSlot(int32_t index) {
    grow(int64_t(count) + 1);
    std::memmove(static_cast<void*>(items + index + 1), static_cast<const void*>(items + index), sizeof(T) * size_t(count - index));
    ++count;
  }

  void remove(int32_t index) {
    items[index].~T();
    std::memmove(static_cast<void*>(items + index), static_cast<const void*>(items + index + 1), sizeof(T) * size_t(count - index - 1));
    --count;
  }

  void removeSwap(int32_t index) {
    items[index].~T();
    if (index != count - 1) std::memcpy(static_cast<void*>(items + index), static_cast<const void*>(items + count - 1), sizeof(T));
    --count;
  }

  T pop() {
    T last(items[count - 1]);
    removeSwap(count - 1);
    return last;
  }

  void reserve(int32_t n) { grow(int64_t(count) + n); }

  void setCapacity(int32_t newMax) {
    if (newMax == max) return;
    const int32_t oldCount = count;
    if (newMax < count) count = newMax;
    T* fresh = newMax > 0 ? static_cast<T*>(memAllocChecked(uint64_t(newMax) * sizeof(T))) : nullptr;
    const int32_t keep = max < newMax ? max : newMax;
    if (keep > 0) std::memcpy(static_cast<void*>(fresh), static_cast<const void*>(items), sizeof(T) * size_t(keep < oldCount ? keep : oldCount));
    for (int32_t i = newMax; i < oldCount; ++i) items[i].~T();
    if (items) memFree(items);
    items = fresh;
    max = newMax;
  }

  // Reference arrays: exactly n elements, new ones null.
  void setCount(int32_t n) {
    setCapacity(n);
    while (count < n) new (items + count++) T();
  }

  template <class S>
  int32_t indexOf(const S& value) const {
    for (int32_t i = 0; i < count; ++i)
      if (items[i] == value) return i;
    return -1;
  }

 private:
  // Room for needed elements, three times that plus 32 when it grows. Counts
  // are taken in 64 bits: one past the largest count is refused, never wrapped.
  void grow(int64_t needed) {
    if (needed <= max) return;
    if (needed > INT32_MAX) failAllocation(uint64_t(needed) * sizeof(T));
    const int64_t grown = 3 * needed + 32;
    setCapacity(grown > INT32_MAX ? INT32_MAX : int32_t(grown));
  }
};
