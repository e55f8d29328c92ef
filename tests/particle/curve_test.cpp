// Keyed curves: segment choice, integrals, baked tables, key edits and the
// curve records, stored counts that disagree with the keys among them.
#include "particle/LinearCtrl.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "tests/support/archive_bytes.h"

namespace {

// Builds a float curve holding exactly the given keys, in the given order; clearKeys runs first so
// none of the keys a new curve starts with stay behind.
eLinearCtrl curveOf(std::initializer_list<std::pair<float, float>> keys) {
  eLinearCtrl curve;
  curve.clearKeys();
  for (const auto& [time, value] : keys) curve.addKey(time, value);
  return curve;
}

// The colour curve is emptied by removing its first key, by that key's time, until the count
// reaches zero; then the given keys are added in order.
e3fCtrl colourCurveOf(std::initializer_list<std::pair<float, ePoint3>> keys) {
  e3fCtrl curve;
  while (curve._keys.count > 0) curve.removeKey(curve._keys.items[0].time);
  for (const auto& [time, value] : keys) curve.addKey(time, value);
  return curve;
}

// Copies the whole baked table, including the repeated entries after the samples, so EXPECT_EQ can
// compare it in one step.
std::vector<float> curveTable(const eLinearCtrl& curve) { return {curve._table.begin(), curve._table.end()}; }

// Stores the float's bit pattern as a 32-bit integer, which is how the hand-built records below
// hold their floats.
void putFloat(ArchiveBytes& b, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  putInt(b, bits);
}

TEST(CurveBakeTest, SamplesOverTheUnitRangeAndTwoRepeats) {
  eLinearCtrl curve = curveOf({{0, 0}, {1, 2}});
  // On 2t, the integrated samples at 0, 0.25, 0.5 and 0.75 are t squared: 0, 0.0625, 0.25 and
  // 0.5625. The table then repeats the last sample twice, giving six entries for a size of 4.
  curve.bake(4, true);
  EXPECT_EQ(curve._tableSize, 4);
  EXPECT_TRUE(curve._integrated);
  EXPECT_EQ(curveTable(curve), (std::vector<float>{0, 0.0625f, 0.25f, 0.5625f, 0.5625f, 0.5625f}));
  // Unintegrated, the same four times give 2t: 0, 0.5, 1 and 1.5, again followed by two copies of
  // the last.
  curve.bake(4.9f, false);
  EXPECT_EQ(curve._tableSize, 4) << "the size is truncated";
  EXPECT_FALSE(curve._integrated);
  EXPECT_EQ(curveTable(curve), (std::vector<float>{0, 0.5f, 1, 1.5f, 1.5f, 1.5f}));
  EXPECT_FLOAT_EQ(curve.sample(1, 0.25f), 0.625f);
  // Below one sample there is still the sample at 0 to repeat.
  curve.bake(0.5f, false);
  EXPECT_EQ(curve._tableSize, 1);
  EXPECT_EQ(curveTable(curve), (std::vector<float>{0, 0, 0}));

  e3fCtrl colour = colourCurveOf({{0, ePoint3(0, 1, 0)}, {1, ePoint3(2, 1, -4)}});
  // Two samples, at 0 and 0.5, plus two repeats make four entries. At 0.5 the colour is halfway,
  // (1, 1, -2), and the fourth component stays 0.
  colour.bake(2);
  ASSERT_EQ(colour._table.count, 4);
  EXPECT_EQ(colour._table[0], ePoint4(0, 1, 0, 0));
  EXPECT_EQ(colour._table[1], ePoint4(1, 1, -2, 0));
  EXPECT_EQ(colour._table[3], ePoint4(1, 1, -2, 0));
}

// Each row: the keys, the argument, the line expected (value at the
// argument of the segment's keys, extrapolated).
TEST(CurveSegmentTest, ChoiceByKeyCount) {
  const struct {
    std::vector<std::pair<float, float>> keys;
    float x;
    float value;
    const char* why;
  } rows[] = {
      {{{0, 0}, {1, 2}}, 3, 6, "two keys: the only segment, extrapolated"},
      {{{0, 0}, {1, 2}, {2, 0}}, 1, 2, "three keys, at the middle key: the first"},
      {{{0, 0}, {1, 2}, {2, 0}}, 3, -2, "three keys, past the last: the last"},
      {{{0, 0}, {1, 2}, {2, 0}}, -1, -2, "three keys, before the first: the first"},
      {{{0, 0}, {1, 2}, {2, 0}, {3, 5}}, 2.5f, 2.5f, "four keys, inside: the third"},
      {{{0, 0}, {1, 2}, {2, 0}, {3, 5}}, 4, 8, "four keys, past the last: the first, extrapolated"},
      {{{0, 0}, {1, 2}, {2, 0}, {3, 5}}, -1, -2, "four keys, before the first: the first"},
  };
  // Worked example: with four keys and x = 4, the first segment (0,0) to (1,2), slope 2,
  // extrapolates to 8. With three keys and x = 3, the last segment (1,2) to (2,0), slope -2, gives
  // 2 - 2·2 = -2.
  for (const auto& row : rows) {
    eLinearCtrl curve;
    // Repeats curveOf inside the loop because each row holds a vector rather than an initializer
    // list.
    curve.clearKeys();
    for (const auto& [time, value] : row.keys) curve.addKey(time, value);
    EXPECT_FLOAT_EQ(curve.evaluate(row.x), row.value) << row.why;
  }

  // The colour curve's five keys choose by the inner keys: past the last
  // key the fourth segment; with six keys the float curve's rule.
  e3fCtrl five = colourCurveOf({{0, ePoint3(0, 0, 0)},
                                {0.1f, ePoint3(1, 1, 1)},
                                {0.2f, ePoint3(0, 0, 0)},
                                {0.3f, ePoint3(1, 1, 1)},
                                {0.4f, ePoint3(2, 2, 2)}});
  // Past the last key, the fourth segment (0.3, 1) to (0.4, 2), slope 10, gives 1 + 10·0.2 = 3 at
  // 0.5.
  EXPECT_NEAR(five.evaluate(0.5f).x, 3, 1e-5f);
  EXPECT_NEAR(five.evaluate(0.3f).x, 1, 1e-5f);
  EXPECT_NEAR(five.evaluate(0.1f).x, 1, 1e-5f);
  five.addKey(0.45f, ePoint3(2, 2, 2));
  EXPECT_NEAR(five.evaluate(0.5f).x, 5, 1e-5f) << "six keys: the first segment, slope 10";
  five.removeKey(0.45f);
  // Without 0.45 and 0, four keys remain, from 0.1 to 0.4. Their first segment runs from (0.1, 1)
  // down to (0.2, 0), so at 0.5 it gives 1 - 10·0.4 = -3.
  five.removeKey(0);
  EXPECT_NEAR(five.evaluate(0.5f).x, -3, 1e-5f) << "four keys: the first segment, slope -10 from 0.1";
}

TEST(CurveKeysTest, EqualTimesOrderRemovalAndConstancy) {
  eLinearCtrl curve = curveOf({{0, 1}, {1, 1}});
  EXPECT_TRUE(curve._constant);
  // _constant holds while every value is equal. An equal value keeps it set, a differing one
  // clears it, and later removals never set it again.
  curve.addKey(0.5f, 1);
  EXPECT_TRUE(curve._constant);
  curve.addKey(0.5f, 4);
  EXPECT_FALSE(curve._constant);
  // Keys at an equal time go after the ones already there, so the three keys at 0.5 keep the order
  // 1, 4, 7. Five keys make four segments.
  curve.addKey(0.5f, 7);
  ASSERT_EQ(curve._keys.count, 5);
  EXPECT_EQ(curve._keys[1].value, 1);
  EXPECT_EQ(curve._keys[2].value, 4);
  EXPECT_EQ(curve._keys[3].value, 7);
  EXPECT_EQ(curve._segments.count, 4);
  // removeKey by time takes the first key of that time, here the value 1.
  curve.removeKey(0.5f);
  ASSERT_EQ(curve._keys.count, 4);
  EXPECT_EQ(curve._keys[1].value, 4) << "the first key of the time goes";
  curve.removeKey(0.25f);
  EXPECT_EQ(curve._keys.count, 4) << "no key at that time";
  // These two removals leave the keys at 0 and 1, both with value 1 again, and one segment.
  curve.removeKey(0.5f);
  curve.removeKey(0.5f);
  EXPECT_FALSE(curve._constant) << "cleared for good";
  EXPECT_EQ(curve._segments.count, 1);

  // A step (two keys at one time) has slope 0: the integral past it stays finite.
  eLinearCtrl step = curveOf({{0, 0}, {0.5f, 1}, {0.5f, 2}, {1, 3}});
  // The segment between the two keys at 0.5 has zero length; it gets slope 0 and integral 0.
  EXPECT_EQ(step._segments[1].slope, 0);
  EXPECT_EQ(step._segments[1].integral, 0);
  // From 0 to 0.5 the curve rises 0 to 1, area 0.25; from 0.5 to 1 it rises 2 to 3, area 1.25.
  // Together that is 1.5, and the step adds nothing.
  EXPECT_FLOAT_EQ(step.integrate(1), 1.5f);
  step.bake(8, true);
  for (float sample : step._table) EXPECT_TRUE(std::isfinite(sample));
  // Eight samples sit at i/8, so entry 7 holds the integral up to 0.875.
  EXPECT_FLOAT_EQ(step._table[7], step.integrate(0.875f));

  // Without keys a curve stands for 1, with one key for its value.
  step.clearKeys();
  EXPECT_EQ(step.evaluate(0.3f), 1);
  EXPECT_EQ(step.integrate(0.5f), 0.5f);
  step.addKey(0.25f, 3);
  EXPECT_EQ(step.evaluate(-2), 3);
  // With the single key 3 at 0.25, the expected integral up to 0.5 is 0.75, which is 3 times 0.25.
  EXPECT_EQ(step.integrate(0.5f), 0.75f);
}

TEST(CurveKeysTest, RemovalByPlaceAndMakingEqual) {
  eLinearCtrl curve = curveOf({{0, 0}, {0.5f, 4}, {1, 2}});
  // Places -1 and 3 lie outside the three keys, and removeKeyAt leaves the curve unchanged for
  // both.
  for (const int32_t outside : {-1, 3}) {
    curve.removeKeyAt(outside);
    EXPECT_EQ(curve._keys.count, 3) << outside;
  }
  // Removing the middle key leaves (0,0) and (1,2): one segment, whose value at 0.5 is 1.
  curve.removeKeyAt(1);
  ASSERT_EQ(curve._keys.count, 2);
  EXPECT_EQ(curve._keys[1].value, 2);
  EXPECT_EQ(curve._segments.count, 1);
  EXPECT_EQ(curve.evaluate(0.5f), 1);
  // With one key left there is no segment at all.
  curve.removeKeyAt(1);
  EXPECT_EQ(curve._segments.count, 0);

  eLinearCtrl source = curveOf({{0, 2}, {0.5f, -1}, {1, 4}});
  source._editRange = {0, 2, -8, 8, 0.5f, 2};
  source.bake(3, true);
  eLinearCtrl copy = curveOf({{0, 5}, {1, 5}});
  // The copy is baked beforehand so the checks below can show that makeEqual keeps its table.
  copy.bake(2, false);
  ASSERT_TRUE(copy._constant);
  // makeEqual takes the source's keys, segments, edit range and integrated flag. _constant follows
  // the re-added keys.
  copy.makeEqual(source);
  ASSERT_EQ(copy._keys.count, 3);
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(copy._keys[i].time, source._keys[i].time);
    EXPECT_EQ(copy._keys[i].value, source._keys[i].value);
  }
  EXPECT_EQ(copy._segments.count, 2);
  // 0.25 lies midway between (0, 2) and (0.5, -1), hence 0.5.
  EXPECT_EQ(copy.evaluate(0.25f), 0.5f);
  EXPECT_EQ(copy.integrate(1), source.integrate(1));
  EXPECT_EQ(copy._editRange.timeMax, 2);
  EXPECT_EQ(copy._editRange.valueMin, -8);
  EXPECT_EQ(copy._editRange.valueGrid, 2);
  EXPECT_TRUE(copy._integrated);
  EXPECT_FALSE(copy._constant) << "the re-added keys differ";
  // The table is the curve's own, as baked before.
  ASSERT_EQ(copy._tableSize, 2);
  EXPECT_EQ(copy._table[0], 5);
  EXPECT_EQ(copy._table[3], 5);
  // Making a curve equal to itself leaves its three keys in place.
  copy.makeEqual(copy);
  EXPECT_EQ(copy._keys.count, 3);
}

TEST(CurveArchiveTest, RecordsRoundTrip) {
  eLinearCtrl curve = curveOf({{0, 2}, {0.5f, -1}, {1, 4}});
  curve._editRange = {0, 2, -8, 8, 0.5f, 2};
  curve.bake(3, true);
  const ArchiveBytes bytes = saved(&curve);
  // Header, tag and class id; keys, segments, key count, constant, range, table.
  EXPECT_EQ(bytes.size(), 12u + 8 + 4 + 3 * 8 + 4 + 2 * 28 + 4 + 1 + 24 + 4 + 3 * 4);
  eObject* root = loaded(bytes);
  eLinearCtrl* back = eKindCast<eLinearCtrl>(root);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->_keys.count, 3);
  EXPECT_EQ(back->_keys[1].value, -1);
  EXPECT_FALSE(back->_constant);
  EXPECT_EQ(back->_editRange.timeMax, 2);
  EXPECT_EQ(back->_editRange.valueGrid, 2);
  EXPECT_EQ(back->_tableSize, 3);
  // Only three entries were stored, yet the loaded table compares equal whole, the two repeats
  // included.
  EXPECT_EQ(curveTable(*back), curveTable(curve));
  EXPECT_EQ(back->evaluate(0.75f), curve.evaluate(0.75f));
  delete root;

  e3fCtrl colour = colourCurveOf({{0, ePoint3(1, 0, 0)}, {1, ePoint3(0, 0, 1)}});
  colour.bake(2);
  const ArchiveBytes colourBytes = saved(&colour);
  // Each colour key takes 16 bytes (time and three floats), and the one segment takes 32. This
  // record has no edit range, and of the four table entries only the two samples, 16 bytes each,
  // are stored.
  EXPECT_EQ(colourBytes.size(), 12u + 8 + 4 + 2 * 16 + 4 + 32 + 4 + 1 + 4 + 2 * 16);
  root = loaded(colourBytes);
  e3fCtrl* colourBack = eKindCast<e3fCtrl>(root);
  ASSERT_NE(colourBack, nullptr);
  EXPECT_FALSE(colourBack->_constant);
  EXPECT_EQ(colourBack->evaluate(0.5f), ePoint3(0.5f, 0, 0.5f));
  ASSERT_EQ(colourBack->_table.count, 4);
  EXPECT_EQ(colourBack->_table[1], ePoint4(0.5f, 0, 0.5f, 0));
  delete root;
}

// A float-curve record of the given keys, stored segment count and key
// count, as the edit range, no table.
ArchiveBytes curveRecord(const std::vector<std::pair<float, float>>& keys, int32_t segments, int32_t numKeys) {
  ArchiveBytes b = archiveHeader(137, 1);
  // The tag, then the class id, as in the saved records.
  putInt(b, 0);
  putInt(b, eLinearCtrl::typeInfo.id);
  putInt(b, uint32_t(keys.size()));
  for (const auto& [time, value] : keys) {
    putFloat(b, time);
    putFloat(b, value);
  }
  putInt(b, uint32_t(segments));
  // All segment data is 1e30, so any of it kept on load would show up in evaluate; the rows expect
  // values that follow the keys instead.
  for (int32_t i = 0; i < 7 * segments; ++i) putFloat(b, 1e30f);
  // The stored key count, free to disagree with the keys written above.
  putInt(b, uint32_t(numKeys));
  // The constant flag, set here even for keys that differ.
  b.push_back(1);
  // The six edit-range floats, then a table size of 0.
  for (float v : {0.f, 1.f, -100.f, 100.f, 1.f, 10.f}) putFloat(b, v);
  putInt(b, 0);
  return b;
}

TEST(CurveArchiveTest, CountsComeFromTheKeys) {
  const struct {
    std::vector<std::pair<float, float>> keys;
    int32_t segments, numKeys;
    float at0, at2;
    const char* why;
  } rows[] = {
      {{{0, 0}, {1, 2}}, 5, 9, 0, 4, "key count above the keys, a long segment list"},
      {{{0, 0}, {1, 2}, {2, 0}, {3, 1}}, 0, 2, 0, 0, "key count below, no segments"},
      {{}, 3, 7, 1, 1, "no key: the keys (0, 1), (1, 1)"},
      {{{4, 3}}, 0, 1, 3, 3, "one key: its value everywhere"},
  };
  for (const auto& row : rows) {
    eObject* root = loaded(curveRecord(row.keys, row.segments, row.numKeys));
    eLinearCtrl* curve = eKindCast<eLinearCtrl>(root);
    ASSERT_NE(curve, nullptr) << row.why;
    // The loaded curve has at least two keys: with none it gets (0,1) and (1,1), and with the
    // single key (4,3) it holds that value on two keys. It has one segment fewer than keys. In the
    // first row, 2t at 2 gives 4.
    const int32_t keys = row.keys.size() < 2 ? 2 : int32_t(row.keys.size());
    EXPECT_EQ(curve->_keys.count, keys) << row.why;
    EXPECT_EQ(curve->_segments.count, keys - 1) << row.why;
    EXPECT_FLOAT_EQ(curve->evaluate(0), row.at0) << row.why;
    EXPECT_FLOAT_EQ(curve->evaluate(2), row.at2) << row.why;
    delete root;
  }

  // The colour record likewise, from a key count of 9 and no segments.
  e3fCtrl colour = colourCurveOf({{0, ePoint3(0, 0, 0)}, {1, ePoint3(2, 2, 2)}});
  colour._segments.clear();
  ArchiveBytes bytes = saved(&colour);
  // The key count follows the 12 header bytes, the tag and class id, the key count with two keys
  // of 16, and the segment count of 0 with no segment data. Its low byte is overwritten with 9.
  const size_t numKeysAt = 12 + 8 + 4 + 2 * 16 + 4;
  bytes[numKeysAt] = 9;
  eObject* root = loaded(bytes);
  e3fCtrl* colourBack = eKindCast<e3fCtrl>(root);
  ASSERT_NE(colourBack, nullptr);
  EXPECT_EQ(colourBack->_segments.count, 1);
  // The segment is rebuilt from the two keys, so at 0.5 the value is halfway between 0 and 2.
  EXPECT_EQ(colourBack->evaluate(0.5f), ePoint3(1, 1, 1));
  delete root;
}

TEST(CurveDeathTest, ColourPastTheLifeAndDamagedCounts) {
  const e3fCtrl colour;
  // A colour curve evaluated past 1 aborts, and the message names the range.
  EXPECT_DEATH(colour.evaluate(1.5f), "e3fCtrl::evaluate\\(\\): 1\\.500000 out of range \\[0\\.\\.1\\]");
  ArchiveBytes tooMany = curveRecord({{0, 0}, {1, 1}}, 0, 2);
  // Offset 20 is the key count's low byte; the error cites offset 24, just past the count.
  tooMany[12 + 8] = 200;
  EXPECT_DEATH(loaded(tooMany), "count 200 exceeds the data left at offset 24\\.");
  ArchiveBytes table = curveRecord({{0, 0}, {1, 1}}, 1, 2);
  table[table.size() - 1] = 0x80;  // a negative table size
  // The table size is the record's last four bytes. Setting the last one to 0x80 makes them
  // INT_MIN, as the message shows.
  EXPECT_DEATH(loaded(table), "negative count -2147483648 at offset");
}

}  // namespace
