#pragma once
// Shared fixtures of the collision tests: a current scene per test, nodes that
// record their messages, boxes of every kind, and a brute-force check of the
// whole broad phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "collision/ALBox.h"
#include "collision/CollisionMgr.h"
#include "core/lang/TypedMsg.h"
#include "scene/Scene.h"

class CollisionTest : public ::testing::Test {
 protected:
  void SetUp() override { scene = new eScene; }
  void TearDown() override {
    scene = nullptr;
    eScene::setCurrent(_previous);
  }
  eCollisionMgr& mgr() { return scene->_collisionMgr; }
  eScene* _previous = eScene::getCurrent();
  eRef<eScene> scene;
};

// A node that records the messages it receives as "name:argument:sender" and
// runs an optional reaction after recording.
class Listener : public eGroup {
 public:
  using eGroup::eGroup;
  int32_t handleMessage(eMsg* m) override {
    eRefMsg* rm = eKindCast<eRefMsg>(m);
    heard.push_back(std::string(m->getName().c_str()) + ":" + eNode::nodeName(rm ? rm->_arg.get() : nullptr) + ":" +
                    eNode::nodeName(m->_sender));
    if (react) react(m);
    return 1;
  }
  std::vector<std::string> heard;
  std::function<void(eMsg*)> react;
};

inline eALBox* boxAt(eNode* n, float x, float w = 1) { return new eALBox(n, eBox3{{x, 0, 0}, {x + w, 1, 1}}); }

// A registered box of the kind on the node (BULLET boxes get their index only).
// INTERACTIVE comes from the node's class in the engine; here it is set before
// the box enters the lists.
inline eALBox* boxOfKind(eNode* n, eALBox::Kind kind, const eBox3& b) {
  eALBox* box = new eALBox;
  if (kind == eALBox::BULLET || kind == eALBox::ENTRY) box->_kind = kind;
  box->init(n, b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z);
  if (kind == eALBox::INTERACTIVE) {
    box->removeFromManager();
    box->_kind = kind;
    box->addToManager();
  }
  return box;
}

// Compares every pair record's overlap bits with a brute-force interval test
// and every overlap list with the kind rules; empty when all agree, else the
// first disagreement. Coordinates must differ between boxes, except that a
// BULLET box may share its owner's. A BULLET box does not list its owner
// while they have stayed in full overlap since it entered: give that pair.
inline std::string checkBroadPhase(eCollisionMgr& mgr, const eALBox* bullet = nullptr, const eALBox* owner = nullptr) {
  std::vector<eALBox*> boxes;
  for (eALBox* box : mgr._boxes)
    if (box && box->isRegistered()) boxes.push_back(box);
  for (int32_t a = 0; a < 3; ++a) {
    const AxisList& list = mgr._axes[a];
    if (list.countCoords() != int32_t(2 * boxes.size())) return "axis " + std::to_string(a) + ": end point count";
    const std::vector<AxisList::Edge>& edges = list.edges();
    for (size_t i = 1; i < edges.size(); ++i)
      if (edges[i].value < edges[i - 1].value) return "axis " + std::to_string(a) + ": out of order";
    for (const eALBox* box : boxes)
      for (const eAABBCoord* c : {&box->_intervals[a].min, &box->_intervals[a].max}) {
        const AxisList::Edge& e = edges[size_t(list.placeOf(*c))];
        if (c->list != &list || e.code != AxisList::codeOf(*c) || e.value != c->value)
          return "axis " + std::to_string(a) + ": an end point of " + eNode::nodeName(box->_node) + " is not at its place";
      }
  }
  auto name = [](const eALBox* b) { return std::string(eNode::nodeName(b->_node)); };
  for (eALBox* a : boxes) {
    std::vector<eNode*> expected;
    for (eALBox* b : boxes) {
      if (a == b) continue;
      uint8_t bits = 0;
      for (int32_t axis = 0; axis < 3; ++axis) {
        const eAABBInterval& p = a->_intervals[axis];
        const eAABBInterval& q = b->_intervals[axis];
        if (p.min.value < q.max.value && q.min.value < p.max.value) bits |= uint8_t(eALBox::OVERLAP_X << (2 * axis));
      }
      if ((eALBox::getPairBits(a, b) & eALBox::OVERLAP_ALL) != bits)
        return "pair " + name(a) + "/" + name(b) + ": overlap bits differ from the intervals";
      if (bits == eALBox::OVERLAP_ALL && a->keepsOverlapWith(b) && !(a == bullet && b == owner))
        expected.push_back(b->_node);
    }
    if (a->_kind == eALBox::STATIC) expected.clear();
    std::vector<eNode*> listed(a->_overlaps.begin(), a->_overlaps.end());
    std::sort(expected.begin(), expected.end());
    std::sort(listed.begin(), listed.end());
    if (listed != expected) return "overlap list of " + name(a) + " differs from the kind rules";
  }
  return "";
}
