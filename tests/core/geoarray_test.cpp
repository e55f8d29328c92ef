/*
 * Checks eGeoArray and its e3fXArray kind through archive save and load, resizing and cloning,
 * along with the SRP layout eArchive writes and the errors that damaged array records raise. The
 * saved and loaded helpers from the archive support header build and read the bytes, and no test
 * depends on another.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "tests/support/archive_bytes.h"
#include "tests/support/archive_death.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/lang/GeoArray.h"
#include "core/math/SRP.h"

namespace {

using Bytes = ArchiveBytes;

TEST(GeoArrayTest, EmptyArrayWritesItsCountOnly) {
  eRef<eGeoArray<ePoint2>> empty = new eGeoArray<ePoint2>;
  Bytes expected = archiveHeader(137, 1);
  // An empty array is the 12-byte header followed by three 32-bit words: two leading words, then a
  // count of 0, with no element bytes after them.
  for (uint32_t v : {0u, 0xEEEEEEE1u, 0u}) putInt(expected, v);
  EXPECT_EQ(saved(empty), expected);
  eRef<eGeoArray<ePoint2>> back = eKindCast<eGeoArray<ePoint2>>(loaded(expected));
  ASSERT_NE(back.get(), nullptr);
  EXPECT_EQ(back->count, 0);
  // Loading a zero count leaves data null.
  EXPECT_EQ(back->data, nullptr);
}

TEST(GeoArrayTest, ElementsRoundTripAsRawBytesInTheirOwnClass) {
  eRef<e3fXArray> positions = new e3fXArray(2);
  (*positions)[0] = {1, 2, 3, 1};
  (*positions)[1] = {4, 5, 6, 1};
  const Bytes b = saved(positions);
  // The 12 header bytes, the two leading words, the 4-byte count, then two 16-byte ePoint4
  // elements copied raw: 12 + 8 + 4 + 32 = 56.
  EXPECT_EQ(b.size(), 12u + 8 + 4 + 32);
  eRef<e3fXArray> back = eKindCast<e3fXArray>(loaded(b));
  ASSERT_NE(back.get(), nullptr);
  // The loaded object keeps the e3fXArray class, not the plain template it derives from.
  EXPECT_EQ(back->getTypeInfo(), &e3fXArray::typeInfo);
  ASSERT_EQ(back->count, 2);
  EXPECT_EQ((*back)[1], ePoint4(4, 5, 6, 1));

  eRef<eGeoArray<uint16_t>> indices = new eGeoArray<uint16_t>(3);
  for (uint16_t i = 0; i < 3; ++i) (*indices)[i] = uint16_t(0x100 + i);
  const Bytes ib = saved(indices);
  EXPECT_EQ(ib.size(), 12u + 8 + 4 + 6);
  // Elements are written little-endian, so the last element, 0x102, ends with its high byte 0x01.
  EXPECT_EQ(ib.back(), 0x01);
}

TEST(GeoArrayTest, SetCountKeepsTheCommonPrefix) {
  eRef<eGeoArray<uint32_t>> a = new eGeoArray<uint32_t>(3);
  for (uint32_t i = 0; i < 3; ++i) (*a)[int32_t(i)] = i + 10;
  // Growing from 3 to 5 keeps elements 0 to 2, shrinking to 2 keeps 0 and 1, and a negative count
  // acts as zero and frees the data.
  a->setCount(5);
  EXPECT_EQ(a->count, 5);
  EXPECT_EQ((*a)[2], 12u);
  a->setCount(2);
  EXPECT_EQ(a->count, 2);
  EXPECT_EQ((*a)[1], 11u);
  a->setCount(-1);
  EXPECT_EQ(a->count, 0);
  EXPECT_EQ(a->data, nullptr);
}

TEST(GeoArrayTest, CloningInOnePassMakesOnePrivateCopy) {
  eRef<eGeoArray<ePoint3>> source = new eGeoArray<ePoint3>(1);
  (*source)[0] = {7, 8, 9};
  eCloner cloner(1);
  eRef<eGeoArray<ePoint3>> copy = cloner.cloneAs(source.get());
  // A second clone in the same eCloner pass returns the copy already made, while that copy owns
  // its own element buffer.
  EXPECT_EQ(cloner.clone(source), copy.get());
  ASSERT_NE(copy->data, source->data);
  EXPECT_EQ((*copy)[0], ePoint3(7, 8, 9));
  EXPECT_EQ(copy->getTypeInfo(), &eGeoArray<ePoint3>::typeInfo);

  eRef<e3fXArray> empty = new e3fXArray;
  // An empty e3fXArray still clones into its own class, with no data.
  eRef<e3fXArray> emptyCopy = cloner.cloneAs(empty.get());
  EXPECT_EQ(emptyCopy->getTypeInfo(), &e3fXArray::typeInfo);
  EXPECT_EQ(emptyCopy->data, nullptr);
}

// A four-float array record written as eGeoArray<ePoint4> reads back as an
// e3fXArray; a second reference to it is a back-reference.
TEST(GeoArrayTest, FourFloatReferenceLoadsAsE3fXArray) {
  eRef<eGeoArray<ePoint4>> plain = new eGeoArray<ePoint4>(1);
  (*plain)[0] = {1, 2, 3, 4};
  eRef<eGeoArray<ePoint4>> none;
  eArchive out;
  out.beginSave(137, false);
  e3fXArray::serializeRef(out, plain);
  e3fXArray::serializeRef(out, plain);
  e3fXArray::serializeRef(out, none);
  out.SaveClose();
  const Bytes b(out.data(), out.data() + out.length());

  // third starts non-null, so the test shows that a null reference in the archive resets it.
  eRef<eGeoArray<ePoint4>> first, second, third = new eGeoArray<ePoint4>;
  eArchive in;
  in.openRead(eArchiveImage{b.data(), int32_t(b.size())});
  in.beginLoad(84, 137, false);
  e3fXArray::serializeRef(in, first);
  e3fXArray::serializeRef(in, second);
  e3fXArray::serializeRef(in, third);
  EXPECT_TRUE(in.isAtEnd());
  ASSERT_NE(first.get(), nullptr);
  EXPECT_EQ(first->getTypeInfo(), &e3fXArray::typeInfo);
  EXPECT_EQ((*first)[0], ePoint4(1, 2, 3, 4));
  EXPECT_EQ(second.get(), first.get());
  EXPECT_EQ(third.get(), nullptr);
}

TEST(GeoArrayTest, SRPIsWrittenScaleFirst) {
  eSRP srp{{0.5f, 0, 0, 1}, {1, 2, 3}, 2};
  eArchive out;
  out.beginSave(137, false);
  out.serializeSRP(srp);
  out.SaveClose();
  ASSERT_EQ(out.length(), 12 + 32);
  float f[8];
  std::memcpy(f, out.data() + 12, 32);
  // Scale comes first, then the four rotation floats, then the three position floats.
  const float expected[8] = {2, 0.5f, 0, 0, 1, 1, 2, 3};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(f[i], expected[i]) << i;

  const Bytes b(out.data(), out.data() + out.length());
  eSRP back{};
  eArchive in;
  in.openRead(eArchiveImage{b.data(), int32_t(b.size())});
  in.beginLoad(84, 137, false);
  in.serializeSRP(back);
  EXPECT_TRUE(back == srp);
}

TEST(GeoArrayDeathTest, DamagedArrays) {
  // Each record follows the header: a count far beyond the bytes left, 0xFFFFFFFF read as signed
  // -1, and a count of 3 with only one word after it.
  expectLoadsDie({
      {{0, 0xEEEEEEE2, 0x10000000, 0}, "count 268435456 exceeds the data left at offset 24\\."},
      {{0, 0xEEEEEEE4, 0xFFFFFFFF}, "negative count -1 at offset 24\\."},
      {{0, 0xEEEEEEE0, 3, 0}, "count 3 exceeds the data left at offset 24\\."},
  });
}

}  // namespace
