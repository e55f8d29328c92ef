/*
 * Tests the collision boxes that the scene's collision manager keeps: per-partner pair records
 * packed into bytes, overlap lists kept only by non-static boxes, touch and untouch messages,
 * reuse of freed box indices, boxes following their transform, packing of old pair bytes on load,
 * and touch queries from nodes that have no box. Boxes are placed with the fixture's boxAt, and
 * every test works on the fixture's scene.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/io/Archive.h"
#include "tests/collision/collision_fixture.h"

namespace {

TEST_F(CollisionTest, PairRecordsShareBytesWithoutDisturbingEachOther) {
  std::vector<eALBox*> boxes;
  for (int i = 0; i < 6; ++i) boxes.push_back(boxAt(new eGroup(eString::format("n%i", i), scene), float(10 * i)));
  eALBox* high = boxes[5];
  // A box keeps records only for partners with lower indices, two partners to a byte. Index 5 has
  // partners 0 to 4 and so needs 3 bytes.
  EXPECT_EQ(high->_pairBits.count, 3);
  high->setPairBits(2, eALBox::OVERLAP_ALL | eALBox::TOUCHING);
  high->setPairBits(3, eALBox::OVERLAP_Y);
  // getPairBits takes the pair in either order.
  EXPECT_EQ(eALBox::getPairBits(boxes[2], high), 0x55);
  EXPECT_EQ(eALBox::getPairBits(high, boxes[3]), eALBox::OVERLAP_Y);
  // Partners 2 and 3 share the second byte, so clearing partner 3 must leave partner 2's half
  // untouched.
  high->setPairBits(3, 0);
  EXPECT_EQ(eALBox::getPairBits(boxes[2], high), 0x55);
  EXPECT_TRUE(eALBox::isTouching(high, boxes[2]));
}

TEST_F(CollisionTest, OverlapListsFollowTheKinds) {
  eGroup* s = new eGroup(eString("static"), scene);
  eALBox* staticBox = boxAt(s, 0, 2);
  eGroup* i1 = new eGroup(eString("i1"), scene);
  eGroup* i2 = new eGroup(eString("i2"), scene);
  eALBox* a = boxAt(i1, 5);
  eALBox* b = boxAt(i2, 5.5f);
  // The kinds are set after both boxes were inserted, so they affect only later moves. The pair
  // record from insertion already shows full overlap.
  a->_kind = b->_kind = eALBox::INTERACTIVE;  // as observers and actors are
  EXPECT_EQ(eALBox::getPairBits(a, b) & eALBox::OVERLAP_ALL, eALBox::OVERLAP_ALL) << "inserted overlapping";
  a->setCentre(ePoint3(1.5f, 0.5f, 0.5f));  // overlaps both now
  EXPECT_EQ(a->_overlaps.indexOf(s), 0);
  EXPECT_EQ(staticBox->_overlaps.count, 0) << "static boxes list nothing";
  a->setCentre(ePoint3(20, 0.5f, 0.5f));
  EXPECT_EQ(a->_overlaps.count, 0);
  b->setCentre(ePoint3(20.2f, 0.5f, 0.5f));
  // Moving b next to a puts an entry in both overlap lists, each naming the other's node.
  EXPECT_EQ(a->_overlaps.indexOf(i2), 0);
  EXPECT_EQ(b->_overlaps.indexOf(i1), 0);
}

TEST_F(CollisionTest, LeavingATouchingOverlapSendsUntouchBothWays) {
  Listener* l1 = new Listener(eString("l1"), scene);
  Listener* l2 = new Listener(eString("l2"), scene);
  eALBox* a = boxAt(l1, 0);
  eALBox* b = boxAt(l2, 0.5f);
  // Both listeners hear the touch, each with the other's name.
  a->setTouching(l2, true);
  EXPECT_EQ(l1->heard, (std::vector<std::string>{"touch:l2:l2"}));
  EXPECT_EQ(l2->heard, (std::vector<std::string>{"touch:l1:l1"}));
  a->setTouching(l2, true);
  EXPECT_EQ(l1->heard.size(), 1u) << "same state: nothing sent";
  // Moving b away ends the overlap. A pair still marked touching then gets an untouch on both
  // sides, and its touching state is cleared.
  b->setCentre(ePoint3(5.5f, 0.5f, 0.5f));
  EXPECT_EQ(l1->heard.back(), "untouch:l2:l2");
  EXPECT_EQ(l2->heard.back(), "untouch:l1:l1");
  EXPECT_FALSE(eALBox::isTouching(a, b));
}

TEST_F(CollisionTest, FreedIndicesAreReusedLastFreedFirst) {
  std::vector<eRef<eGroup>> nodes;
  for (int i = 0; i < 6; ++i) {
    nodes.push_back(new eGroup(eString::format("n%i", i), scene));
    boxAt(nodes.back(), float(i));
  }
  scene->detachChild(nodes[3]);
  scene->detachChild(nodes[5]);
  eGroup* x = new eGroup(eString("x"), scene);
  eGroup* y = new eGroup(eString("y"), scene);
  // Indices 3 and then 5 were freed. The last freed, 5, goes to the next box, and then 3.
  EXPECT_EQ(boxAt(x, 0)->_index, 5);
  EXPECT_EQ(boxAt(y, 0)->_index, 3);
  scene->attachChild(nodes[3], -1);
  // Node 3's old index was taken by y, so re-attaching it hands out the next new index, 6.
  EXPECT_EQ(nodes[3]->_albox->_index, 6) << "a box re-entering the scene gets a new index";
}

TEST_F(CollisionTest, TransformsMoveTheirBoxWhenTheWorldChanges) {
  eTransform* t = new eTransform(eString("t"), scene);
  eALBox* box = new eALBox(t, eBox3{{-1, -1, -1}, {1, 1, 1}});
  t->_local.position = ePoint3(10, 0, 0);
  scene->update(1, 0);
  // The local bounds of -1 to 1 are moved along x by the position 10 only once the scene updates.
  EXPECT_EQ(box->getMin(), ePoint3(9, -1, -1));
  EXPECT_EQ(box->getMax(), ePoint3(11, 1, 1));
}

TEST_F(CollisionTest, OldPairBytesArePacked) {
  eGroup* g = new eGroup(eString("g"), scene);
  eRef<eALBox> box = boxAt(g, 0);
  // Writes three bytes in the old one-per-partner layout, which loading packs into two.
  box->_pairBits.clear();
  box->_pairBits.append(0x0F);
  box->_pairBits.append(0x0F);
  box->_pairBits.append(0x01);
  eArchive out;
  out.beginSave(128, false);
  eObject* root = box;
  out.serializeObject(&root);
  out.SaveClose();
  eALBox* back = eKindCast<eALBox>(eArchive::loadObject(eArchiveImage{out.data(), out.length()}, 84, 137));
  ASSERT_TRUE(back);
  eRef<eALBox> hold = back;
  eRef<eScene> loaded = back->_scene;  // the box's scene came along; free it with the test
  ASSERT_EQ(back->_pairBits.count, 2);
  EXPECT_EQ(back->_pairBits[0], 0xFF) << "full overlap and touching for partners 0 and 1";
  EXPECT_EQ(back->_pairBits[1], 0x04);
}

}  // namespace

namespace {

// isTouching climbs from each side to the nearest node with a box, so a, b and inner all resolve
// to the boxes of a and b.
TEST_F(CollisionTest, NodesAskTheirNearestBoxOwnersWhetherTheyTouch) {
  eGroup* a = new eGroup(eString("a"), scene);
  eGroup* b = new eGroup(eString("b"), scene);
  eNode* inner = new eNode(eString("inner"), b);
  eGroup* loose = new eGroup(eString("loose"), scene);
  eNode* looseLeaf = new eNode(eString("leaf"), loose);
  eALBox* boxA = boxAt(a, 0);
  boxAt(b, 0.5f);
  EXPECT_FALSE(a->isTouching(inner));
  boxA->setTouching(inner, true);  // recorded with b's box, the nearest owner
  EXPECT_TRUE(a->isTouching(inner));
  EXPECT_TRUE(inner->isTouching(a)) << "a node without a box asks with the other's box";
  EXPECT_TRUE(b->isTouching(a));
  EXPECT_FALSE(looseLeaf->isTouching(inner)) << "no box on either side up to the root";
}

}  // namespace
