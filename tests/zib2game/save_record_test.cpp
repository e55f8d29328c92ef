/*
 * Checks the save record that theGame.serialize writes through theSaveGame. The record is a
 * 16-byte header (magic, total size, checksum) followed by a fixed body and 81 bytes per level,
 * padded to a whole word. readRecord returns -1 when beginLoad refuses the header or checksum, 0
 * when serialize refuses the body, and 1 for a good load. Edited records get a recomputed checksum
 * so that serialize's own checks are reached. A refused body must leave theGame unchanged, which
 * the tests check by saving again and comparing bytes.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/stream_capture.h"
#include "tests/zib2game/progress_fixture.h"

namespace {

using SaveRecordTest = ProgressTest;

// Reads the little-endian 32-bit word that the record stores at a byte offset.
uint32_t wordAt(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// The record with one word of its body replaced and the checksum made right
// again, as an edited file would be.
std::vector<uint8_t> withWord(std::vector<uint8_t> bytes, size_t at, uint32_t word) {
  // The checksum comes from theSaveGame over the copied bytes and goes little-endian at offset 12,
  // as in fixChecksum.
  for (size_t i = 0; i < 4; ++i) bytes[at + i] = uint8_t(word >> (8 * i));
  std::memcpy(theSaveGame.data(), bytes.data(), bytes.size());
  const uint32_t sum = theSaveGame.checksum(int32_t(bytes.size()));
  for (size_t i = 0; i < 4; ++i) bytes[12 + i] = uint8_t(sum >> (8 * i));
  return bytes;
}

// Offsets in the record: the last level, the play time, the first float.
constexpr size_t kLastLevelAt = 20, kPlayTimeAt = 24, kFloatsAt = 32;

// Progress that touches every stored field.
void makeProgress(int32_t seed) {
  // Each level gets values derived from its index and the seed. Taking the actor count modulo 513
  // keeps it below 513, the first count serialize refuses.
  for (int32_t i = 0; i < theGame.levelCount(); ++i) {
    eLevelDesc& l = *theGame.level(i);
    l._accessible = (i + seed) % 2 == 0;
    l._actorCount = (i * 37 + seed) % 513;
    l._actorBits[i % 16] = 0x80000001u ^ uint32_t(seed);
    for (int32_t k = 0; k < 3; ++k) l._collected[k] = i * 3 + k + seed;
  }
  // The 32 persistent floats are followed by three counters of 100 * k - seed, so counter 1 with
  // seed 3 is 97. Seed 2 adds 123 of play time, which reads back as 2 minutes.
  for (int32_t s = 0; s < 32; ++s) theGame.setPersistentFloat(s, float(s * seed) / 4);
  for (int32_t k = 0; k < 3; ++k) theGame.setCounter(k, 100 * k - seed);
  theGame.addPlayTime(float(seed) * 61.5f);
}

TEST_F(SaveRecordTest, RecordSizesAndLayout) {
  const struct {
    int32_t levels;
    size_t size;
  } cases[] = {{0, 172}, {1, 256}, {29, 2524}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.levels);
    theGame = eLevelList();
    addLevels(theGame, c.levels);
    theGame.reset();
    makeProgress(3);
    const std::vector<uint8_t> r = writeRecord();
    ASSERT_EQ(r.size(), c.size);
    EXPECT_EQ(std::memcmp(r.data(), "zib2.v4\n", 8), 0);
    EXPECT_EQ(wordAt(r, 8), c.size);
    uint32_t sum = 0;
    // The checksum is the wrapping sum of every word from offset 16 to the end.
    for (size_t at = 16; at < r.size(); at += 4) sum += wordAt(r, at);
    EXPECT_EQ(wordAt(r, 12), sum);
    EXPECT_EQ(wordAt(r, 16), uint32_t(c.levels));
    EXPECT_EQ(wordAt(r, 28), 3u);
    EXPECT_EQ(wordAt(r, 160 + 4), 97u);  // crystals: 100 - 3
    // Each level holds an accessible byte, then its actor count unaligned at +1, 16 actor-bit
    // words from +5 and three collected words from +69. Level 0 with seed 3 is not accessible,
    // since (0 + 3) % 2 = 1.
    if (c.levels == 1) {
      // accessible byte at 172, actor count unaligned at 173, padding 253..255
      EXPECT_EQ(r[172], 0);
      EXPECT_EQ(wordAt(r, 173), 3u);
      EXPECT_EQ(wordAt(r, 177), 0x80000001u ^ 3u);
      EXPECT_EQ(wordAt(r, 249), 5u);  // stars collected: 0 * 3 + 2 + 3
      EXPECT_EQ(r[253] | r[254] | r[255], 0);
    }
  }
}

TEST_F(SaveRecordTest, MoreThanTwentyNineLevelsFailToSaveWithinTheBuffer) {
  // The save buffer holds at most 29 levels, so 30 or 31 make serialize fail.
  for (int32_t levels : {30, 31}) {
    theGame = eLevelList();
    addLevels(theGame, levels);
    theSaveGame.beginSave();
    EXPECT_FALSE(theGame.serialize(theSaveGame)) << levels;
  }
  // The record's own bound holds for any caller.
  theSaveGame.beginSave();
  // beginSave leaves the position after the 16-byte header, so kCapacity - 16 bytes fill the
  // buffer exactly. One more byte is refused, and the position stays at kCapacity.
  std::vector<uint8_t> big(eSaveGame::kCapacity - 16);
  EXPECT_TRUE(theSaveGame.transfer(big.data(), int32_t(big.size())));
  uint8_t one = 1;
  EXPECT_FALSE(theSaveGame.transfer(&one, 1));
  EXPECT_EQ(theSaveGame.position(), eSaveGame::kCapacity);
}

TEST_F(SaveRecordTest, BeginLoadChecksCountMagicSizeAndChecksum) {
  addLevels(theGame, 2);
  makeProgress(1);
  const std::vector<uint8_t> good = writeRecord();
  // Two levels give 172 + 162 = 334 bytes plus 2 of padding.
  ASSERT_EQ(good.size(), 16u + 156 + 2 * 81 + 2);
  // Flipping a bit anywhere in the body breaks the checksum, so beginLoad refuses it.
  for (size_t at = 16; at < good.size(); ++at) {
    std::vector<uint8_t> bad = good;
    bad[at] ^= 0x10;
    EXPECT_EQ(readRecord(bad), -1) << at;
  }
  std::vector<uint8_t> sized = good;
  // Also refused by beginLoad: a size field off by 4, a changed magic byte, records shorter than
  // the header and a length above kCapacity.
  sized[8] += 4;
  EXPECT_EQ(readRecord(sized), -1);
  std::vector<uint8_t> magic = good;
  magic[7] = '\r';
  EXPECT_EQ(readRecord(magic), -1);
  for (size_t n : {1, 8, 15}) EXPECT_EQ(readRecord(std::vector<uint8_t>(good.begin(), good.begin() + n)), -1) << n;
  EXPECT_FALSE(theSaveGame.beginLoad(eSaveGame::kCapacity + 1));
  // A length off the word grid whose size field and checksum agree.
  std::vector<uint8_t> ragged = good;
  // 338 bytes, with the size field and checksum made to match, are still refused because the
  // length is not a whole number of words.
  ragged.resize(good.size() + 2);
  ragged[8] = uint8_t(ragged.size());
  ragged[9] = uint8_t(ragged.size() >> 8);
  fixChecksum(ragged);
  EXPECT_EQ(readRecord(ragged), -1);
  EXPECT_EQ(readRecord(good), 1);
}

TEST_F(SaveRecordTest, DamagedBodiesWithRightChecksumsLeaveTheProgressUnchanged) {
  addLevels(theGame, 2);
  makeProgress(2);
  // good holds seed 2, and before is the state after seed 5, which every refused load must leave
  // in place.
  const std::vector<uint8_t> good = writeRecord();
  makeProgress(5);
  const std::vector<uint8_t> before = writeRecord();
  // 4 item kinds; an actor count of 513 in the second level; a forged level
  // count of 31 against a record that ends after two levels.
  std::vector<uint8_t> kinds = good;
  // The body claims four item kinds where three were written.
  kinds[28] = 4;
  std::vector<uint8_t> actors = good;
  // The second level's actor count with seed 2 is (37 + 2) % 513 = 39. Its two low bytes set to
  // 0x01 and 0x02 make 0x0201 = 513.
  actors[172 + 81 + 1] = 0x01;
  actors[172 + 81 + 2] = 0x02;
  // These 256 bytes end three bytes into the second level, after its accessible byte and half its
  // actor count. The size field is set to match, so only serialize can refuse it.
  std::vector<uint8_t> cut(good.begin(), good.begin() + 172 + 81 + 3);
  cut[8] = uint8_t(cut.size());
  cut[9] = uint8_t(cut.size() >> 8);
  for (std::vector<uint8_t>* r : {&kinds, &actors, &cut}) {
    fixChecksum(*r);
    EXPECT_EQ(readRecord(*r), 0);
    EXPECT_EQ(writeRecord(), before);
  }
  // A forged 31-level record in a 31-level table never reads past its size.
  theGame = eLevelList();
  addLevels(theGame, 31);
  std::vector<uint8_t> forged = cut;
  // A level count of 31 read into a 31-level table must still stop at the record's 256 bytes and
  // return 0.
  forged[16] = 31;
  fixChecksum(forged);
  EXPECT_EQ(readRecord(forged), 0);
}

// The last level becomes a menu command after the load (its number + 1):
// 770, 774 and 783 would quit, start a new game or load again for ever.
TEST_F(SaveRecordTest, LastLevelsOutsideTheTableLoadAsNone) {
  // The word at offset 20 is kept only when it names a level of the table, 0 or 1 here. Every
  // other value, -1 included, loads as -1.
  addLevels(theGame, 2);
  makeProgress(1);
  const std::vector<uint8_t> good = writeRecord();
  const struct {
    int32_t stored, loaded;
  } cases[] = {{770, -1}, {774, -1}, {783, -1}, {-7, -1}, {5, -1}, {2, -1}, {1, 1}, {0, 0}, {-1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    theGame.beginSession(nullptr, 1);
    theGame.closeSession();
    ASSERT_EQ(readRecord(withWord(good, kLastLevelAt, uint32_t(c.stored))), 1);
    EXPECT_EQ(theGame.getLastVisitedLevel(), c.loaded);
    // Counter 1 with seed 1 is 100 - 1 = 99, which shows the rest of the body still loaded.
    EXPECT_EQ(theGame.getCounter(1), 99) << "the rest loads";
    // The next save writes the value that was loaded, not the one stored.
    EXPECT_EQ(int32_t(wordAt(writeRecord(), kLastLevelAt)), c.loaded);
  }
}

// Values no play gives refuse the body as a short one is refused: nothing
// changes, and the next save never converts them.
TEST_F(SaveRecordTest, PlayTimesAndFloatsNoPlayGivesRefuseTheBody) {
  const float inf = std::numeric_limits<float>::infinity();
  // This is the largest play time accepted, which reads as INT32_MAX minutes.
  const float limit = 128849018880.0f;  // 60 * INT32_MAX as a float
  const float aboveLimit = std::nextafter(limit, inf);
  addLevels(theGame, 2);
  makeProgress(2);
  const std::vector<uint8_t> good = writeRecord();
  makeProgress(5);
  const std::vector<uint8_t> before = writeRecord();
  // minutes: the play time's minutes after a load; 0 for a refused body.
  const struct {
    size_t at;
    float value;
    int32_t minutes;
  } cases[] = {{kPlayTimeAt, std::nanf(""), 0}, {kPlayTimeAt, inf, 0},       {kPlayTimeAt, -inf, 0},
               {kPlayTimeAt, 3e38f, 0},         {kPlayTimeAt, aboveLimit, 0}, {kPlayTimeAt, -aboveLimit, 0},
               {kFloatsAt, std::nanf(""), 0},   {kFloatsAt + 4 * 31, inf, 0}, {kFloatsAt + 4 * 5, -inf, 0},
               {kFloatsAt + 4 * 31, 3e38f, 2},  {kPlayTimeAt, limit, INT32_MAX}, {kPlayTimeAt, -limit, 1}};
  // A minutes value of 0 marks a refused body: the read returns 0 and the progress stays as it
  // was. The float cases keep the record's 123 of play, 2 minutes.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at << ": " << c.value);
    EXPECT_EQ(readRecord(withWord(good, c.at, std::bit_cast<uint32_t>(c.value))), c.minutes ? 1 : 0);
    if (c.minutes == 0) {
      EXPECT_EQ(writeRecord(), before);
      continue;
    }
    EXPECT_EQ(theGame.getPlayTimeMinutes(), c.minutes);
    // Reloading before gives the next case the same starting state.
    ASSERT_EQ(readRecord(before), 1);
  }
}

TEST_F(SaveRecordTest, LevelCountsThatDifferFromTheTable) {
  // A 20-level record read into a 22-level table loads level 19's values (19 * 3 + 1). Levels 20
  // and 21 keep their seed-4 values.
  addLevels(theGame, 20);
  makeProgress(1);
  const std::vector<uint8_t> twenty = writeRecord();
  theGame = eLevelList();
  addLevels(theGame, 22);
  makeProgress(4);
  const int32_t bits21 = int32_t(theGame.level(20)->_actorBits[4]);
  const int32_t count22 = theGame.level(21)->_actorCount;
  const std::vector<uint8_t> twentyTwo = writeRecord();
  EXPECT_EQ(readRecord(twenty), 1);
  EXPECT_EQ(theGame.level(19)->_collected[0], 19 * 3 + 1);
  EXPECT_EQ(int32_t(theGame.level(20)->_actorBits[4]), bits21);
  EXPECT_EQ(theGame.level(21)->_actorCount, count22);

  theGame = eLevelList();
  addLevels(theGame, 20);
  // A 22-level record read into a 20-level table warns on std::cout and loads the first twenty: 57
  // + 2 + 4 = 63.
  StreamCapture out(std::cout);
  EXPECT_EQ(readRecord(twentyTwo), 1);
  EXPECT_EQ(out.text(), "WARNING: number of levels changed.\n");
  EXPECT_EQ(theGame.level(19)->_collected[2], 19 * 3 + 2 + 4);
}

TEST_F(SaveRecordTest, SaveLoadSaveIsByteIdenticalThroughTheSaveFile) {
  for (int32_t levels : {0, 3, 29}) {
    for (int32_t seed : {0, 7}) {
      SCOPED_TRACE(levels * 100 + seed);
      theGame = eLevelList();
      addLevels(theGame, levels);
      makeProgress(seed);
      const std::vector<uint8_t> first = writeRecord();
      // The record goes through the save file of the eSteamFake fixture. The read returns the byte
      // count, which trims the buffer.
      ASSERT_TRUE(steamWriteSaveGame(first.data(), int32_t(first.size())));
      theGame = eLevelList();
      addLevels(theGame, levels);
      std::vector<uint8_t> read(eSaveGame::kCapacity);
      const int32_t got = steamReadSaveGame(read.data(), eSaveGame::kCapacity);
      read.resize(size_t(got));
      EXPECT_EQ(readRecord(read), 1);
      EXPECT_EQ(writeRecord(), first);
    }
  }
  // A write that fails leaves the previous record loadable.
  const std::vector<uint8_t> kept = writeRecord();
  makeProgress(9);
  // With failWrites set, steamWriteSaveGame returns false and the file keeps the previous record.
  steam.failWrites = true;
  const std::vector<uint8_t> lost = writeRecord();
  EXPECT_FALSE(steamWriteSaveGame(lost.data(), int32_t(lost.size())));
  std::vector<uint8_t> read(eSaveGame::kCapacity);
  read.resize(size_t(steamReadSaveGame(read.data(), eSaveGame::kCapacity)));
  EXPECT_EQ(read, kept);
  EXPECT_EQ(readRecord(read), 1);
}


TEST_F(SaveRecordTest, ARecordOneLevelLongerThanTheTableLoadsTheTablesShare) {
  // stored: the record's level count, loaded into a table of 20.
  const struct {
    int32_t stored;
    const char* warning;
  } cases[] = {{20, ""}, {21, "WARNING: number of levels changed.\n"}};
  // A record of 20 loads silently, while one of 21 warns. Both load level 19 the same way:
  // collected[1] = 57 + 1 + 6 = 64, and the actor count is (703 + 6) % 513 = 196.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    theGame = eLevelList();
    addLevels(theGame, c.stored);
    makeProgress(6);
    const std::vector<uint8_t> record = writeRecord();
    theGame = eLevelList();
    addLevels(theGame, 20);
    StreamCapture out(std::cout);
    EXPECT_EQ(readRecord(record), 1);
    EXPECT_EQ(out.text(), c.warning);
    EXPECT_EQ(theGame.level(19)->_collected[1], 19 * 3 + 1 + 6);
    EXPECT_EQ(theGame.level(19)->_actorCount, (19 * 37 + 6) % 513);
  }
}

}  // namespace
