// The archive's byte layer, header checks and shared string entries, on
// memory images (no objects involved).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/support/death_output.h"
#include "tests/support/archive_bytes.h"
#include "core/io/Archive.h"

namespace {

using Bytes = ArchiveBytes;

// Wraps the vector's pointer and size for openRead.
eArchiveImage imageOf(const Bytes& b) { return {b.data(), int32_t(b.size())}; }

// Copies exactly length() bytes, without the spare capacity.
Bytes finished(const eArchive& ar) { return Bytes(ar.data(), ar.data() + ar.length()); }


TEST(ArchiveBytesTest, PrimitivesRoundTripLittleEndian) {
  eArchive out;
  out.beginSave(137, false);
  int32_t i = -2;
  uint32_t u = 0xA1B2C3D4;
  float f = 1.5f;
  bool yes = true;
  uint8_t byte = 7;
  out.serialize(i);
  out.serialize(u);
  out.serialize(f);
  out.serialize(yes);
  out.serialize(byte);
  out.SaveClose();
  const Bytes b = finished(out);
  // The 12-byte header holds the magic, version 137 (0x89) and a reference count of 0. It is
  // followed by -2, the unsigned word, 1.5f as 0x3FC00000, and one byte each for the bool and the
  // uint8.
  const Bytes expected = {'b', 'r', 'i', 'x', 0x89, 0, 0, 0, 0, 0, 0, 0,   0xFE, 0xFF, 0xFF, 0xFF,
                          0xD4, 0xC3, 0xB2, 0xA1, 0x00, 0x00, 0xC0, 0x3F, 1, 7};
  EXPECT_EQ(b, expected);

  eArchive in;
  in.openRead(imageOf(b));
  // The arguments are the minimum and current versions; the death test messages show 84 and 137.
  in.beginLoad(84, 137, false);
  int32_t i2 = 0;
  uint32_t u2 = 0;
  float f2 = 0;
  bool yes2 = false;
  uint8_t byte2 = 0;
  in.serialize(i2);
  in.serialize(u2);
  in.serialize(f2);
  in.serialize(yes2);
  // The reader reports the end only after the last byte is consumed.
  EXPECT_FALSE(in.isAtEnd());
  in.serialize(byte2);
  EXPECT_TRUE(in.isAtEnd());
  in.closeRead();
  EXPECT_EQ(i2, -2);
  EXPECT_EQ(u2, 0xA1B2C3D4u);
  EXPECT_EQ(f2, 1.5f);
  EXPECT_TRUE(yes2);
  EXPECT_EQ(byte2, 7);
}

TEST(ArchiveBytesTest, NonzeroBooleanByteReadsTrue) {
  Bytes b = archiveHeader(137, 0);
  b.push_back(2);
  eArchive in;
  in.openRead(imageOf(b));
  in.beginLoad(84, 137, false);
  bool v = false;
  in.serialize(v);
  EXPECT_TRUE(v);
}

// The first buffer is 2*4+65536. After 1000 bytes it still fits. The full image needs 12+100000 =
// 100012 bytes, so capacity becomes 2*100012+65536.
TEST(ArchiveBytesTest, SaveBufferGrowsToTwiceTheNeedPlus64K) {
  eArchive out;
  out.beginSave(137, false);
  EXPECT_EQ(out.capacity(), 2u * 4 + 65536);  // sized by the header's first field
  std::vector<uint8_t> block(100000, 0xAB);
  out.serializeBytes(block.data(), 1000);
  EXPECT_EQ(out.capacity(), 2u * 4 + 65536);  // fits: no growth
  out.serializeBytes(block.data() + 1000, int32_t(block.size()) - 1000);
  EXPECT_EQ(out.capacity(), 2u * 100012 + 65536);
  out.SaveClose();
  ASSERT_EQ(out.length(), 100012);
  EXPECT_EQ(out.data()[100011], 0xAB);
  EXPECT_EQ(std::memcmp(out.data(), "brix", 4), 0);
}

struct VersionCase {
  int32_t version;
  int32_t bytes;  // size of the image
  bool countRead;
};

// The count is read above version 10, and for version 6 only from a first
// chunk of exactly 150 bytes.
TEST(ArchiveBytesTest, ReferenceCountPresence) {
  const VersionCase cases[] = {{137, 40, true}, {11, 40, true}, {10, 40, false}, {7, 40, false},
                               {6, 150, true},  {6, 149, false}, {6, 151, false}};
  for (const VersionCase& c : cases) {
    Bytes b = archiveHeader(c.version, 3);
    b.resize(size_t(c.bytes), 0);
    eArchive in;
    in.openRead(imageOf(b));
    // A minimum of 6 lets the old versions through. The offset is 12 when the count word was read
    // and 8 otherwise, and without a count the table defaults to 100000 entries.
    in.beginLoad(6, 137, false);
    EXPECT_EQ(in.offset(), c.countRead ? 12 : 8) << c.version << "/" << c.bytes;
    EXPECT_EQ(in.refTable().size, c.countRead ? 3 : 100000) << c.version << "/" << c.bytes;
    EXPECT_EQ(in.version(), c.version);
  }
}

TEST(ArchiveBytesTest, ZeroCountGivesATableOfOne) {
  const Bytes b = archiveHeader(137, 0);
  eArchive in;
  in.openRead(imageOf(b));
  in.beginLoad(84, 137, false);
  // A count of 0 still yields a one-entry table, and a header-only image is already at its end.
  EXPECT_EQ(in.refTable().size, 1);
  EXPECT_TRUE(in.isAtEnd());
}

TEST(ArchiveBytesTest, HugeHeaderCountIsNotTrusted) {
  const Bytes b = archiveHeader(137, 0x7FFFFFFF);
  eArchive in;
  in.openRead(imageOf(b));
  in.beginLoad(84, 137, false);
  // The table is not sized by the claimed count.
  EXPECT_LE(in.refTable().size, 2);
}

TEST(ArchiveBytesDeathTest, HeaderChecks) {
  struct Case {
    Bytes bytes;
    const char* message;
  };
  Bytes badMagic = archiveHeader(137, 0);
  badMagic[0] = 'B';
  // The cases are: a damaged magic, a version above current, one below minimum, and a 6-byte image
  // too short for the header.
  const Case cases[] = {
      {badMagic, "<memory image>: invalid archive magic \\[0x78697242\\]\\."},
      {archiveHeader(138, 0),
       "<memory image>: invalid archive version 138 \\(versions: required: 138, current: 137, minimum: 84\\)\\."},
      {archiveHeader(83, 0), "<memory image>: invalid archive version 83 \\(versions: current: 137, minimum: 84\\)\\."},
      {Bytes{'b', 'r', 'i', 'x', 137, 0}, "archive <memory image> failed to read\\."},
  };
  for (const Case& c : cases) {
    EXPECT_EXIT(
        {
          prepareToDie();
          eArchive in;
          in.openRead(imageOf(c.bytes));
          in.beginLoad(84, 137, false);
        },
        ::testing::ExitedWithCode(1), std::string("Error\\[Archive.cpp\\([0-9]+\\)\\]: ") + c.message);
  }
}

TEST(ArchiveBytesDeathTest, ReadingPastTheImageFails) {
  Bytes b = archiveHeader(137, 0);
  // One byte is left, but an int32 needs four, so the read fails.
  b.push_back(1);
  EXPECT_EXIT(
      {
        prepareToDie();
        eArchive in;
        in.openRead(imageOf(b));
        in.beginLoad(84, 137, false);
        int32_t v;
        in.serialize(v);
      },
      ::testing::ExitedWithCode(1), "archive <memory image> failed to read\\.");
}

// The shared block's holder count.
int32_t blockCount(const eString& s) { return s.block()->count; }

TEST(ArchiveStringTest, SharedBlocksAreWrittenOnceAndReadBackShared) {
  eString a("hello");
  eString b = a;
  eString empty;
  eString other("x");
  eArchive out;
  out.beginSave(137, false);
  out.serializeString(a);
  out.serializeString(b);
  out.serializeString(empty);
  out.serializeString(other);
  out.SaveClose();

  // The count of 3 covers three distinct blocks: "hello", the empty text and "x". Each new entry
  // is tag 0, then the length, then the bytes. Tag n of 2 or more refers to entry n-2, so 2 means
  // entry 0.
  Bytes expected = archiveHeader(137, 3);
  putInt(expected, 0);
  putInt(expected, 5);
  for (char c : std::string("hello")) expected.push_back(uint8_t(c));
  putInt(expected, 2);  // back-reference to entry 0
  putInt(expected, 0);
  putInt(expected, 0);  // the empty text, a block of its own
  putInt(expected, 0);
  putInt(expected, 1);
  expected.push_back('x');
  EXPECT_EQ(finished(out), expected);

  const Bytes image = finished(out);
  eString a2, b2, empty2("was here"), other2;
  {
    eArchive in;
    in.openRead(imageOf(image));
    in.beginLoad(84, 137, false);
    in.serializeString(a2);
    in.serializeString(b2);
    in.serializeString(empty2);
    in.serializeString(other2);
    in.closeRead();
  }
  EXPECT_STREQ(a2.c_str(), "hello");
  EXPECT_EQ(a2.block(), b2.block());
  // After closeRead only a2 and b2 hold the block, so the count is 2.
  EXPECT_EQ(blockCount(a2), 2);
  EXPECT_EQ(empty2.length(), 0);
  // An empty entry reads into a fresh block of capacity 1, not into the shared empty block.
  EXPECT_NE(empty2.block(), eString::emptyBlock());
  EXPECT_EQ(empty2.block()->capacity, 1);
  EXPECT_EQ(blockCount(empty2), 1);
  EXPECT_STREQ(other2.c_str(), "x");
}

TEST(ArchiveStringTest, WideStringsHoldTwoBytesPerUnit) {
  eWString w(u"\u00e9t\u2019");
  eArchive out;
  out.beginSave(137, false);
  out.serializeWString(w);
  out.SaveClose();
  Bytes expected = archiveHeader(137, 1);
  putInt(expected, 0);
  putInt(expected, 3);
  // Three units, each written as two little-endian bytes.
  for (uint8_t c : {0xE9, 0x00, 0x74, 0x00, 0x19, 0x20}) expected.push_back(c);
  const Bytes image = finished(out);
  EXPECT_EQ(image, expected);

  eWString back;
  eArchive in;
  in.openRead(imageOf(image));
  in.beginLoad(84, 137, false);
  in.serializeWString(back);
  EXPECT_TRUE(back == w);
}

// A block entry stays alive for the whole load even when its first holder
// lets go, so a later back-reference is still sound.
TEST(ArchiveStringTest, BackReferenceAfterTheFirstHolderReleased) {
  Bytes b = archiveHeader(137, 1);
  putInt(b, 0);
  putInt(b, 2);
  b.push_back('o');
  b.push_back('k');
  putInt(b, 2);
  eString s;
  eArchive in;
  in.openRead(imageOf(b));
  in.beginLoad(84, 137, false);
  {
    eString first;
    in.serializeString(first);
  }
  in.serializeString(s);
  in.closeRead();
  EXPECT_STREQ(s.c_str(), "ok");
  // The count of 1 shows the reader gave up its own hold at closeRead, leaving s alone.
  EXPECT_EQ(blockCount(s), 1);
}

TEST(ArchiveStringTest, NullEntryReadsAsEmpty) {
  Bytes b = archiveHeader(137, 0);
  // Tag 1 is the null entry; it replaces the old text with an empty one.
  putInt(b, 1);
  eString s("old");
  eArchive in;
  in.openRead(imageOf(b));
  in.beginLoad(84, 137, false);
  in.serializeString(s);
  EXPECT_EQ(s.length(), 0);
}

TEST(ArchiveStringDeathTest, DamagedEntries) {
  struct Case {
    std::vector<int32_t> body;
    const char* message;
  };
  // Negative tags are rejected. Tag 3 would be entry 1 when none has been read. Offset 20 is the
  // 12-byte header plus the tag and count words.
  const Case cases[] = {
      {{-5}, "invalid record tag -5 at offset 12\\."},
      {{INT32_MIN}, "invalid record tag -2147483648 at offset 12\\."},
      {{3}, "reference to entry 1 of 0 at offset 12\\."},
      {{0, 1000}, "count 1000 exceeds the data left at offset 20\\."},
      {{0, -1}, "negative count -1 at offset 20\\."},
  };
  for (const Case& c : cases) {
    Bytes b = archiveHeader(137, 1);
    for (int32_t v : c.body) putInt(b, v);
    EXPECT_EXIT(
        {
          prepareToDie();
          eArchive in;
          in.openRead(imageOf(b));
          in.beginLoad(84, 137, false);
          eString s;
          in.serializeString(s);
        },
        ::testing::ExitedWithCode(1), std::string("archive <memory image>: ") + c.message);
  }
}

TEST(ArchiveStringDeathTest, WideEntryIsNotAByteString) {
  Bytes b = archiveHeader(137, 1);
  putInt(b, 0);
  putInt(b, 1);
  b.push_back('a');
  b.push_back(0);
  // Entry 0 was created by a wide read, so a byte-string back-reference to it is fatal.
  putInt(b, 2);
  EXPECT_EXIT(
      {
        prepareToDie();
        eArchive in;
        in.openRead(imageOf(b));
        in.beginLoad(84, 137, false);
        eWString w;
        in.serializeWString(w);
        eString s;
        in.serializeString(s);
      },
      ::testing::ExitedWithCode(1), "archive <memory image>: entry 0 is not a shared block of this kind\\.");
}

TEST(ArchiveBytesTest, IntArrayForm) {
  TArray<int32_t> a;
  a.append(4);
  a.append(-1);
  TArray<int32_t> empty;
  eArchive out;
  out.beginSave(137, false);
  out.serializeIntArray(a);
  out.serializeIntArray(empty);
  out.SaveClose();
  Bytes expected = archiveHeader(137, 0);
  // Each array is written as a count followed by the values; an empty one is just 0. On reading,
  // the old element 9 is replaced, not kept.
  for (int32_t v : {2, 4, -1, 0}) putInt(expected, v);
  const Bytes image = finished(out);
  EXPECT_EQ(image, expected);

  TArray<int32_t> back;
  back.append(9);
  TArray<int32_t> backEmpty;
  eArchive in;
  in.openRead(imageOf(image));
  in.beginLoad(84, 137, false);
  in.serializeIntArray(back);
  in.serializeIntArray(backEmpty);
  ASSERT_EQ(back.count, 2);
  EXPECT_EQ(back[0], 4);
  EXPECT_EQ(back[1], -1);
  EXPECT_EQ(backEmpty.count, 0);
}

TEST(ArchiveBytesDeathTest, OversizedArrayCount) {
  Bytes b = archiveHeader(137, 0);
  // 0x40000000 elements of 4 bytes each cannot fit. Offset 16 is the header plus the count word.
  putInt(b, 0x40000000);
  putInt(b, 1);
  EXPECT_EXIT(
      {
        prepareToDie();
        eArchive in;
        in.openRead(imageOf(b));
        in.beginLoad(84, 137, false);
        TArray<int32_t> a;
        in.serializeIntArray(a);
      },
      ::testing::ExitedWithCode(1), "archive <memory image>: count 1073741824 exceeds the data left at offset 16\\.");
}

}  // namespace

namespace {

// The save table grows instead of filling up; entry numbers survive the growth.
TEST(ArchiveRefTableTest, SaveTableGrowsAndKeepsNumbers) {
  eArchiveRefTable table;
  // The table starts small, so the 50 adds force it to grow. It must still return 0 to 49 in
  // insertion order and find each object again. The try counters record 50 adds and 51 finds: 50
  // hits plus the one miss.
  table.initHash(3);
  std::vector<int64_t> objects(50);
  for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(table.add(&objects[i]), int32_t(i));
  EXPECT_GT(table.size, 100);
  for (size_t i = 0; i < objects.size(); ++i) EXPECT_EQ(table.find(&objects[i]), int32_t(i));
  int64_t other = 0;
  EXPECT_EQ(table.find(&other), -1);
  EXPECT_EQ(table.numAddTries, 50);
  EXPECT_EQ(table.numFindTries, 51);
}

}  // namespace
