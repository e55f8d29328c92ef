// A subtree entering the scene registers its boxes in one sort and sweep: the
// lists, indices, pair records and overlap lists must be exactly those of
// registering the boxes one after another.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/collision/collision_fixture.h"

namespace {

// Every axis list as a sequence of end points, then every box of the table
// with its kind, pair-record bytes and overlap list in order.
std::string describe(eCollisionMgr& mgr) {
  auto name = [&](int32_t owner) { return std::string(eNode::nodeName(mgr._boxes[owner]->_node)); };
  std::string text;
  for (const AxisList& list : mgr._axes) {
    const std::vector<AxisList::Edge>& edges = list.edges();
    for (size_t i = 1; i + 1 < edges.size(); ++i) text += name(edges[i].owner()) + (edges[i].isMax() ? "+ " : "- ");
    text += "\n";
  }
  for (int32_t i = 0; i < mgr._boxes.count; ++i) {
    const eALBox* box = mgr._boxes[i];
    if (!box) continue;
    text += std::to_string(i) + " " + name(i) + " kind " + std::to_string(box->_kind) + ":";
    for (const uint8_t byte : box->_pairBits) text += " " + std::to_string(byte);
    text += " |";
    for (const eNode* node : box->_overlaps) text += " " + std::string(eNode::nodeName(node));
    text += "\n";
  }
  return text;
}

// A scene with boxes already registered, moved, touching and some removed,
// then a level subtree of boxes of every kind entering it: together (through
// attachChild) or one after another. Coordinates come from a small grid so
// that equal values are common; one box is inside out, one is empty on x.
std::string buildScene(uint32_t seed, int32_t count, int32_t grid, bool together) {
  eRef<eScene> scene = new eScene;
  eCollisionMgr& mgr = scene->_collisionMgr;
  std::mt19937 rng(seed);
  auto pick = [&](int32_t n) { return int32_t(std::uniform_int_distribution<int32_t>(0, n - 1)(rng)); };
  auto randomBox = [&]() {
    float lo[3], hi[3];
    for (int32_t a = 0; a < 3; ++a) {
      lo[a] = float(pick(grid));
      hi[a] = lo[a] + float(pick(grid / 3 + 1));
    }
    return eBox3{{lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}};
  };
  const eALBox::Kind kinds[] = {eALBox::STATIC, eALBox::INTERACTIVE, eALBox::ENTRY, eALBox::STATIC};

  std::vector<eRef<eGroup>> before;
  for (int32_t i = 0; i < 8; ++i) {
    before.push_back(new eGroup(eString::format("old%i", i), scene));
    boxOfKind(before.back(), kinds[i % 4], randomBox());
  }
  for (int32_t i = 0; i < 20; ++i) {
    const eBox3 b = randomBox();
    before[size_t(pick(8))]->getALBox()->setBox(b.min, b.max);
  }
  for (int32_t i = 0; i < 8; ++i)
    for (int32_t j = 0; j < 8; ++j)
      if (i != j && (eALBox::getPairBits(before[i]->getALBox(), before[j]->getALBox()) & eALBox::OVERLAP_ALL) ==
                        eALBox::OVERLAP_ALL)
        before[i]->getALBox()->setTouching(before[j], true);
  scene->detachChild(before[5]);  // freed indices are taken again, last freed first
  scene->detachChild(before[2]);
  mgr.setBulletOwner(before[1]->getALBox());

  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  std::vector<eALBox*> order;
  eGroup* parent = level;
  for (int32_t i = 0; i < count; ++i) {
    eGroup* node = new eGroup(eString::format("new%i", i), parent);
    if (i % 7 == 3) parent = node;  // some boxes below others
    if (i % 11 == 5) continue;      // a node without a box
    eALBox* box = new eALBox;
    box->_kind = i == count / 2 ? eALBox::BULLET : kinds[size_t(pick(4))];
    node->setALBox(box);
    box->_node = node;
    eBox3 b = randomBox();
    if (i == 4) {  // inside out on y
      b.max.y = b.min.y;
      b.min.y += 2;
    }
    if (i == 6) b.max.x = b.min.x;
    box->_intervals[0].set(b.min.x, b.max.x, 0);
    box->_intervals[1].set(b.min.y, b.max.y, 1);
    box->_intervals[2].set(b.min.z, b.max.z, 2);
    order.push_back(box);
  }
  if (!together)
    for (eALBox* box : order) box->addToManager();
  scene->attachChild(level, -1);
  return describe(mgr);
}

TEST_F(CollisionTest, ASubtreeEntersTheListsAsItsBoxesOneAfterAnotherWould) {
  struct Size {
    int32_t boxes, grid, seeds;
  };
  for (const Size size : {Size{30, 12, 24}, Size{300, 200, 2}}) {
    for (uint32_t seed = 1; seed <= uint32_t(size.seeds); ++seed) {
      SCOPED_TRACE(std::to_string(size.boxes) + " boxes, seed " + std::to_string(seed));
      const std::string one = buildScene(seed, size.boxes, size.grid, false);
      const std::string together = buildScene(seed, size.boxes, size.grid, true);
      ASSERT_EQ(together, one);
    }
  }
  eScene::setCurrent(scene);
}

}  // namespace
