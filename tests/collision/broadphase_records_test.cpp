// Pair records whose value disagrees with the intervals (written by hand or
// read from a file) keep flipping with the passes, and a subtree entering the
// scene leaves every record's value as entering box by box does.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/collision/collision_fixture.h"
#include "tests/support/archive_bytes.h"

namespace {

TEST_F(CollisionTest, BroadPhaseRecordsWrittenAgainstTheIntervalsFlipWithThePasses) {
  eGroup* na = new eGroup(eString("a"), scene);
  eGroup* nb = new eGroup(eString("b"), scene);
  eGroup* nc = new eGroup(eString("c"), scene);
  eALBox* a = boxOfKind(na, eALBox::INTERACTIVE, {{0, 0, 0}, {1, 1, 1}});
  eALBox* b = boxOfKind(nb, eALBox::INTERACTIVE, {{5, 0.2f, 5}, {6, 1.2f, 6}});
  eALBox* c = boxOfKind(nc, eALBox::INTERACTIVE, {{0.5f, 0.5f, 0.5f}, {1.5f, 1.5f, 1.5f}});
  ASSERT_EQ(eALBox::getPairBits(a, b), eALBox::OVERLAP_Y);
  // Overlapping on x, although the intervals are apart there.
  eALBox::writePairBits(a, b, eALBox::OVERLAP_X | eALBox::OVERLAP_Y);
  EXPECT_EQ(eALBox::getPairBits(b, a), eALBox::OVERLAP_X | eALBox::OVERLAP_Y);

  b->setBounds(5, 0.2f, 0.2f, 6, 1.2f, 1.2f);  // passes a's max on z
  EXPECT_EQ(eALBox::getPairBits(a, b), eALBox::OVERLAP_ALL) << "full overlap by the record";
  EXPECT_NE(a->_overlaps.indexOf(nb), -1);
  EXPECT_NE(b->_overlaps.indexOf(na), -1);
  a->setTouching(nb, true);
  b->setBounds(5, 0.2f, 5, 6, 1.2f, 6);
  EXPECT_EQ(eALBox::getPairBits(a, b), eALBox::OVERLAP_X | eALBox::OVERLAP_Y) << "overlap and touch ended";
  EXPECT_EQ(a->_overlaps.indexOf(nb), -1);
  EXPECT_EQ(eALBox::getPairBits(b, c), eALBox::OVERLAP_Y) << "a pair following its intervals";

  // Archives hold the records' values; the loaded pair goes on flipping.
  b->setBounds(5, 0.2f, 0.2f, 6, 1.2f, 1.2f);
  a->setTouching(nb, true);
  eRef<eScene> back = loadedRef<eScene>(saved(scene));
  ASSERT_TRUE(back);
  eCollisionMgr& loadedMgr = back->_collisionMgr;
  eALBox* la = loadedMgr._boxes[a->_index];
  eALBox* lb = loadedMgr._boxes[b->_index];
  eALBox* lc = loadedMgr._boxes[c->_index];
  EXPECT_EQ(eALBox::getPairBits(la, lb), eALBox::OVERLAP_ALL | eALBox::TOUCHING);
  EXPECT_EQ(eALBox::getPairBits(lb, lc), eALBox::OVERLAP_Y | eALBox::OVERLAP_Z);
  EXPECT_EQ(lb->pairRecords()[0], b->pairRecords()[0]);
  lb->setBounds(0.7f, 0.2f, 5, 1.7f, 1.2f, 6);  // over a's max and into c on x, out of both on z
  EXPECT_EQ(eALBox::getPairBits(la, lb), eALBox::OVERLAP_Y) << "untouched when overlap ended";
  EXPECT_EQ(eALBox::getPairBits(lb, lc), eALBox::OVERLAP_X | eALBox::OVERLAP_Y);
  eScene::setCurrent(scene);

  // Leaving the scene ends the overlaps the records say.
  ASSERT_NE(a->_overlaps.indexOf(nb), -1);
  scene->detachChild(nb);
  EXPECT_EQ(a->_overlaps.indexOf(nb), -1);
  EXPECT_EQ(a->_overlaps.count, 1) << "c stays";
}

// Every box's records as their values, then its overlap list.
std::string BroadPhaseRecordValues(eCollisionMgr& mgr) {
  std::string text;
  for (const eALBox* box : mgr._boxes) {
    if (!box) continue;
    text += eNode::nodeName(box->_node);
    for (const uint8_t byte : box->pairRecords()) text += " " + std::to_string(byte);
    text += " |";
    for (const eNode* node : box->_overlaps) text += std::string(" ") + eNode::nodeName(node);
    text += "\n";
  }
  return text;
}

// Registered boxes on a small grid (equal values everywhere), moved and
// touching, one of them holding a record against its intervals, then a
// subtree of boxes entering: together or one after another.
std::string BroadPhaseBuild(uint32_t seed, bool together) {
  eRef<eScene> scene = new eScene;
  std::mt19937 rng(seed);
  auto pick = [&](int32_t n) { return float(std::uniform_int_distribution<int32_t>(0, n - 1)(rng)); };
  auto randomBox = [&]() {
    const ePoint3 lo{pick(10), pick(10), pick(10)};
    return eBox3{lo, {lo.x + pick(4), lo.y + pick(4), lo.z + pick(4)}};
  };
  std::vector<eALBox*> before;
  for (int32_t i = 0; i < 10; ++i)
    before.push_back(boxOfKind(new eGroup(eString::format("old%i", i), scene),
                               i % 2 ? eALBox::INTERACTIVE : eALBox::STATIC, randomBox()));
  for (int32_t i = 0; i < 20; ++i) {
    const eBox3 b = randomBox();
    before[size_t(pick(10))]->setBox(b.min, b.max);
  }
  eALBox::writePairBits(before[3], before[7], eALBox::OVERLAP_X | eALBox::OVERLAP_Z);
  for (eALBox* a : before)
    for (eALBox* b : before)
      if (a != b && (eALBox::getPairBits(a, b) & eALBox::OVERLAP_ALL) == eALBox::OVERLAP_ALL)
        a->setTouching(b->_node, true);
  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  std::vector<eALBox*> order;
  for (int32_t i = 0; i < 30; ++i) {
    eGroup* node = new eGroup(eString::format("new%i", i), level);
    eALBox* box = new eALBox;
    box->_kind = i % 3 ? eALBox::INTERACTIVE : eALBox::STATIC;
    node->setALBox(box);
    box->_node = node;
    const eBox3 b = randomBox();
    box->_intervals[0].set(b.min.x, b.max.x, 0);
    box->_intervals[1].set(b.min.y, b.max.y, 1);
    box->_intervals[2].set(b.min.z, b.max.z, 2);
    order.push_back(box);
  }
  if (!together)
    for (eALBox* box : order) box->addToManager();
  scene->attachChild(level, -1);
  const std::string text = BroadPhaseRecordValues(scene->_collisionMgr);
  // The new boxes follow their intervals, the hand-written record does not.
  EXPECT_EQ(eALBox::getPairBits(before[3], before[7]) & eALBox::OVERLAP_ALL, eALBox::OVERLAP_X | eALBox::OVERLAP_Z);
  return text;
}

TEST_F(CollisionTest, BroadPhaseSubtreeLeavesTheRecordValuesOfBoxByBoxEntry) {
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const std::string one = BroadPhaseBuild(seed, false);
    ASSERT_EQ(BroadPhaseBuild(seed, true), one);
  }
  eScene::setCurrent(scene);
}

}  // namespace

// A saved scene of 200 boxes, some records written against their
// intervals: the load, which rebuilds the overlap bits 64 partners at a
// time and counts each row's stored records 8 bytes at a time, gives every
// box the records it was saved with and every row its count, at every row
// length (whole words and their remainders).
TEST_F(CollisionTest, ALoadedSceneOfManyBoxesHoldsItsRecordsAndCounts) {
  std::mt19937 rng(163);
  auto pick = [&](int32_t n) { return float(std::uniform_int_distribution<int32_t>(0, n - 1)(rng)); };
  std::vector<eALBox*> boxes;
  for (int32_t i = 0; i < 200; ++i) {
    const ePoint3 lo{pick(40), pick(40), pick(40)};
    boxes.push_back(boxOfKind(new eGroup(eString::format("b%i", i), scene), eALBox::INTERACTIVE,
                              eBox3{lo, {lo.x + 1 + pick(12), lo.y + 1 + pick(12), lo.z + 1 + pick(12)}}));
  }
  for (int32_t i = 0; i < 40; ++i) {
    eALBox *a = boxes[size_t(pick(200))], *b = boxes[size_t(pick(200))];
    const uint8_t bits = uint8_t((pick(2) ? eALBox::OVERLAP_X : 0) | (pick(2) ? eALBox::OVERLAP_Y : 0) |
                                 (pick(2) ? eALBox::OVERLAP_Z : 0));
    if (a != b) eALBox::writePairBits(a, b, bits);
  }
  auto records = [](const eALBox* box) {
    const TArray<uint8_t> r = box->pairRecords();
    return std::vector<uint8_t>(r.items, r.items + r.count);
  };
  eRef<eScene> back = loadedRef<eScene>(saved(scene));
  ASSERT_TRUE(back);
  eCollisionMgr& loaded = back->_collisionMgr;
  ASSERT_EQ(loaded._boxes.count, mgr()._boxes.count);
  int32_t stored = 0;
  for (const eALBox* box : boxes) {
    SCOPED_TRACE(box->_index);
    const eALBox* copy = loaded._boxes[box->_index];
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(records(copy), records(box));
    EXPECT_EQ(loaded._rows[box->_index].stored, mgr()._rows[box->_index].stored);
    stored += int32_t(mgr()._rows[box->_index].stored);
  }
  EXPECT_GE(stored, 30) << "rows holding records written by hand";
}
