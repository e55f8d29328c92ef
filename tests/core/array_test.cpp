/*
 * Tests TArray growth, removal, capacity and element lifetime, and eRef counting. Counted is a
 * minimal counted type that deletes itself when its count falls to zero and bumps a shared
 * counter, so each test can count deletions. The death cases check that capacities too large to
 * serve end in a fatal message giving the byte count asked for.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "tests/core/file_fixture.h"

namespace {

// A counted object that records its own deletion.
struct Counted {
  int32_t refs = 0;
  int* deleted;
  // Lets a test build a parent that holds the only reference to another Counted.
  eRef<Counted> child;
  explicit Counted(int* d) : deleted(d) {}
  void addRef() { ++refs; }
  void release() {
    // Using <= also deletes an object released without ever having been counted.
    if (--refs <= 0) {
      ++*deleted;
      delete this;
    }
  }
};

// eString and eRef elements may be moved as raw bytes when the array regrows; std::string may not.
static_assert(!eRelocatable<std::string>::value, "std::string cannot be byte-moved");
static_assert(eRelocatable<eString>::value && eRelocatable<eRef<Counted>>::value);

TEST(TArrayTest, GrowthIsThreeTimesNeededPlus32) {
  TArray<int32_t> a;
  // append returns the new index; the first growth sizes for 3 * 1 + 32 = 35 slots.
  EXPECT_EQ(a.append(7), 0);
  EXPECT_EQ(a.count, 1);
  EXPECT_EQ(a.max, 35);
  for (int i = 1; i < 35; ++i) a.append(i);
  EXPECT_EQ(a.max, 35);
  a.append(99);  // the 36th
  // The 36th element needs 36 slots, so the capacity becomes 3 * 36 + 32 = 140.
  EXPECT_EQ(a.max, 140);
  EXPECT_EQ(a[0], 7);
  EXPECT_EQ(a[35], 99);
}

TEST(TArrayTest, Reserve) {
  TArray<int32_t> a;
  a.setCapacity(10);
  for (int i = 0; i < 10; ++i) a.append(i);
  // reserve takes a count beyond the current one: 0 changes nothing, while 1 needs 11 slots and
  // gives 3 * 11 + 32 = 65.
  a.reserve(0);
  EXPECT_EQ(a.max, 10);
  a.reserve(1);
  EXPECT_EQ(a.max, 65);
  EXPECT_EQ(a[9], 9);
}

TEST(TArrayTest, RemoveAndRemoveSwapOrders) {
  const struct {
    bool swap;
    int index;
    const char* expected;
  } cases[] = {{false, 0, "bc"}, {true, 0, "cb"}, {true, 2, "ab"}, {false, 1, "ac"}};
  for (const auto& c : cases) {
    TArray<char> a;
    for (char ch : {'a', 'b', 'c'}) a.append(ch);
    if (c.swap)
      a.removeSwap(c.index);
    else
      a.remove(c.index);
    EXPECT_EQ(std::string(a.items, a.count), c.expected);
  }
  TArray<int32_t> p;
  p.append(4);
  p.append(5);
  EXPECT_EQ(p.pop(), 5);
  EXPECT_EQ(p.count, 1);
}

TEST(TArrayTest, StringElementsShareAndReleaseTheirBlocks) {
  eString s("shared");
  {
    TArray<eString> a;
    a.append(s);
    a.appendRepeated(s, 3);
    // s itself plus four copies in the array make a count of 5.
    EXPECT_EQ(s.block()->count, 5);
    for (int i = 0; i < 100; ++i) a.append(eString("x"));  // several reallocations
    // Moving elements between reallocations leaves the string's count unchanged.
    EXPECT_EQ(s.block()->count, 5);
    EXPECT_EQ(a.indexOf(eString("x")), 4);
    EXPECT_EQ(a.indexOf(eString("none")), -1);
    a.remove(0);
    EXPECT_EQ(s.block()->count, 4);
    // a[0] lives in storage that append may replace, yet the appended copy must still read
    // "shared".
    a.append(a[0]);  // an element of the array itself, appended while it grows
    EXPECT_STREQ(a[a.count - 1].c_str(), "shared");
  }
  // Leaving the scope releases every element, leaving only s.
  EXPECT_EQ(s.block()->count, 1);
}

TEST(TArrayTest, InsertSlotOpensAGap) {
  TArray<int32_t> a;
  for (int i : {1, 2, 3}) a.append(i);
  a.insertSlot(1);
  // The opened slot is filled by constructing the value in place.
  new (&a[1]) int32_t(9);
  a.insertSlot(a.count);
  a[a.count - 1] = 4;
  EXPECT_EQ(a.count, 5);
  EXPECT_EQ(a[0], 1);
  EXPECT_EQ(a[1], 9);
  EXPECT_EQ(a[2], 2);
  EXPECT_EQ(a[4], 4);
}

TEST(TArrayTest, SetCapacityDropsReferencesThatNoLongerFit) {
  int deleted = 0;
  TArray<eRef<Counted>> a;
  for (int i = 0; i < 5; ++i) a.append(eRef<Counted>(new Counted(&deleted)));
  // Shrinking to 2 releases the three elements beyond it, each deleted because the array held its
  // only reference.
  a.setCapacity(2);
  EXPECT_EQ(deleted, 3);
  EXPECT_EQ(a.count, 2);
  EXPECT_EQ(a.max, 2);
  // The two new slots hold null references.
  a.setCount(4);
  EXPECT_EQ(a.count, 4);
  EXPECT_EQ(a[3].get(), nullptr);
  a.clear();
  // clear releases the remaining two and frees the storage.
  EXPECT_EQ(deleted, 5);
  EXPECT_EQ(a.items, nullptr);
}

// An element so large that no count near the 32-bit limit can be served.
struct Megabyte {
  // At 1 MB per element, counts near INT32_MAX ask for about 2^51 bytes, which cannot be served.
  char bytes[1 << 20];
};

TEST(TArrayDeathTest, StorageThatCannotBeServedIsFatal) {
  constexpr uint64_t kMB = 1 << 20;
  const struct {
    const char* what;
    void (*grow)(TArray<Megabyte>& a);
    uint64_t bytes;
  } cases[] = {
      {"capacity", [](TArray<Megabyte>& a) { a.setCapacity(INT32_MAX); }, uint64_t(INT32_MAX) * kMB},
      // Three times the count plus 32 passes the 32-bit limit: the capacity
      // stops at the limit instead of wrapping to a negative one.
      {"growth", [](TArray<Megabyte>& a) { a.reserve(800000000); }, uint64_t(INT32_MAX) * kMB},
      // One element past the largest count: refused before anything is sized.
      {"count", [](TArray<Megabyte>& a) { a.reserve(INT32_MAX); }, (uint64_t(INT32_MAX) + 1) * kMB},
  };
  // Each case starts from an array that already holds one element, so growth adds to a live count
  // of 1.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FATAL(
        {
          TArray<Megabyte> a;
          a.setCapacity(1);
          a.addSlot();
          c.grow(a);
        },
        "Failed to allocate " + std::to_string(c.bytes) + " bytes\n");
  }
}

TEST(RefTest, CountsAndSelfAssignment) {
  int deleted = 0;
  auto* obj = new Counted(&deleted);
  eRef<Counted> a(obj);
  eRef<Counted> b(a);
  EXPECT_EQ(obj->refs, 2);
  a = obj;
  const eRef<Counted>& same = a;
  // Assigning a reference to itself leaves the count at 2, so the object is never released in
  // between.
  a = same;
  EXPECT_EQ(obj->refs, 2);
  b = nullptr;
  EXPECT_EQ(obj->refs, 1);
  a = nullptr;
  EXPECT_EQ(deleted, 1);
}

TEST(RefTest, AssigningAChildHeldOnlyByTheOldObjectKeepsItAlive) {
  int deleted = 0;
  eRef<Counted> node(new Counted(&deleted));
  node->child = new Counted(&deleted);
  Counted* child = node->child;
  // The old node holds the only other reference to child; the new value must be counted before the
  // old one is released, so only the parent is deleted.
  node = node->child;  // the parent goes, the child stays
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(node.get(), child);
  EXPECT_EQ(child->refs, 1);
}

}  // namespace
