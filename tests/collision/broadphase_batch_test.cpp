// Overlap handlers that change the lists while a box enters, and many boxes
// leaving at once (a subtree, a dying scene) with the overlap ends, in the
// order, of leaving one after another.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/collision/collision_fixture.h"

namespace {

// A box that logs its overlap handlers, "a+b" for a beginning and "a-b" for
// an end, by the names its nodes had (a node may die before its box), and
// runs the meddling set for the next handler once, after logging.
class Recording : public eALBox {
 public:
  explicit Recording(const char* name) : _name(name) {}
  void beginOverlap(eALBox* other) override {
    note('+', other);
    eALBox::beginOverlap(other);
  }
  void endOverlap(eALBox* other) override {
    note('-', other);
    eALBox::endOverlap(other);
  }

  static std::string log;
  static std::function<void()> meddle;
  static int32_t meddleAt;  // handlers to let pass before meddling

 private:
  void note(char sign, const eALBox* other) {
    log += _name + sign + static_cast<const Recording*>(other)->_name + " ";
    if (!meddle || meddleAt-- > 0) return;
    const std::function<void()> once = std::move(meddle);
    meddle = nullptr;
    once();
  }

  std::string _name;
};
std::string Recording::log;
std::function<void()> Recording::meddle;
int32_t Recording::meddleAt = 0;

// An INTERACTIVE recording box on a new node under parent; registered when
// the parent is in the current scene.
Recording* recording(eGroup* parent, const char* name, const eBox3& b) {
  eGroup* node = new eGroup(eString(name), parent);
  Recording* box = new Recording(name);
  box->_kind = eALBox::INTERACTIVE;
  node->setALBox(box);
  box->_node = node;
  box->_intervals[0].set(b.min.x, b.max.x, 0);
  box->_intervals[1].set(b.min.y, b.max.y, 1);
  box->_intervals[2].set(b.min.z, b.max.z, 2);
  if (eScene::getCurrent() && parent->isInScene()) box->addToManager();
  return box;
}

class BroadPhaseBatchTest : public CollisionTest {
 protected:
  void TearDown() override {
    Recording::log.clear();
    Recording::meddle = nullptr;
    Recording::meddleAt = 0;
    CollisionTest::TearDown();
  }
};

// Box d enters last (the highest index), alone (one insertion per axis) or
// as a subtree (the batch), and passes, on z, six boxes apart on x (no
// handlers), then p1 wholly (overlap begins and ends), p2's min (begins)
// and, with its max, p3's min (begins). At the first handler the meddling
// takes boxes out or puts one in.
struct EntryCase {
  const char* what;
  const char* meddling;  // "passed": q1..q6 out and x in; "itself": d out; "ahead": p3 out
  const char* log;
};

TEST_F(BroadPhaseBatchTest, HandlersThatAddAndRemoveBoxesDuringAnInsertion) {
  const EntryCase cases[] = {
      {"nothing changes", "", "d+p1 p1+d d-p1 p1-d d+p2 p2+d d+p3 p3+d "},
      // x takes a freed index below d's and enters over d's min on z, which is
      // in the list by then.
      {"passed boxes out, one in", "passed", "d+p1 d+x x+d p1+d d-p1 p1-d d+p2 p2+d d+p3 p3+d "},
      {"the entering box out", "itself", "d+p1 d-p1 p1-d "},
      {"a box still to pass out", "ahead", "d+p1 p1+d d-p1 p1-d d+p2 p2+d "},
  };
  for (const bool alone : {true, false})
    for (const EntryCase& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (alone ? ", alone" : ", as a subtree"));
      scene = new eScene;
      for (int32_t i = 0; i < 6; ++i)
        recording(scene, ("q" + std::to_string(i + 1)).c_str(),
                  {{20, 0, float(2 * i + 1)}, {21, 10, float(2 * i + 1) + 0.5f}});
      recording(scene, "p1", {{1, 1, 13}, {2, 2, 14}});
      recording(scene, "p2", {{3, 3, 15}, {4, 4, 21}});
      recording(scene, "p3", {{5, 5, 22}, {6, 6, 23}});
      Recording::log.clear();
      const std::string meddling = c.meddling;
      eRef<eNode> d;  // held, whatever the meddling does with it
      Recording::meddle = [&] {
        if (meddling == "passed") {
          for (int32_t i = 0; i < 6; ++i) scene->detachChild(scene->findChild(eString::format("q%i", int(i + 1))));
          recording(scene, "x", {{7, 7, 15.5f}, {8, 8, 17}});
        } else if (meddling == "itself") {
          d = scene->findChild(eString("d"));
          scene->detachChild(d);
        } else if (meddling == "ahead") {
          scene->detachChild(scene->findChild(eString("p3")));
        }
      };
      eRef<eGroup> holder = new eGroup(eString("holder"), nullptr);
      eGroup* parent = alone ? static_cast<eGroup*>(scene.get()) : holder.get();
      d = recording(parent, "d", {{0, 0, 16}, {10, 10, 26}})->_node;
      if (!alone) scene->attachChild(d, -1);
      EXPECT_EQ(Recording::log, c.log);
      EXPECT_EQ(d->getALBox()->isRegistered(), meddling != "itself");
      EXPECT_EQ(checkBroadPhase(mgr()), "");
    }
}

// The overlap list of a box, by node name.
std::string overlaps(const eALBox* box) {
  std::string text = std::string(eNode::nodeName(box->_node)) + ":";
  for (const eNode* node : box->_overlaps) text += std::string(" ") + eNode::nodeName(node);
  return text + "\n";
}

// Boxes on a small grid (equal values everywhere), one record written against
// the intervals: the subtree's boxes leave together or one after another,
// with or without a handler that, at some end, moves a staying box (1) or
// takes a leaving one out (2). The handlers called and the staying boxes'
// overlap lists, in order.
std::string leaving(uint32_t seed, bool together, int32_t meddling) {
  eRef<eScene> scene = new eScene;
  std::mt19937 rng(seed);
  auto pick = [&](int32_t n) { return float(std::uniform_int_distribution<int32_t>(0, n - 1)(rng)); };
  auto randomBox = [&]() {
    const ePoint3 lo{pick(6), pick(6), pick(6)};
    return eBox3{lo, {lo.x + pick(4), lo.y + pick(4), lo.z + pick(4)}};
  };
  eRef<eGroup> level = new eGroup(eString("level"), scene);
  std::vector<Recording*> staying, leaving;
  for (int32_t i = 0; i < 24; ++i) {
    const std::string name = (i % 3 ? "l" : "s") + std::to_string(i);
    Recording* box = recording(i % 3 ? level.get() : static_cast<eGroup*>(scene.get()), name.c_str(), randomBox());
    (i % 3 ? leaving : staying).push_back(box);
  }
  const std::vector<eRef<eALBox>> held(leaving.begin(), leaving.end());  // a meddling drops a node
  eALBox::writePairBits(leaving[2], staying[1], eALBox::OVERLAP_ALL);
  Recording::log.clear();
  Recording::meddleAt = int32_t(pick(12));
  if (meddling == 1) Recording::meddle = [&] { staying[0]->setBox({1, 1, 1}, {5, 5, 5}); };
  if (meddling == 2) Recording::meddle = [&] { level->detachChild(leaving[leaving.size() - 2]->_node); };
  if (!together)
    for (Recording* box : leaving) box->removeFromManager();
  scene->detachChild(level);
  EXPECT_TRUE(meddling == 0 || !Recording::meddle) << "the meddling ran";
  Recording::meddle = nullptr;
  std::string text = Recording::log + "\n";
  for (const Recording* box : staying) text += overlaps(box);
  for (const AxisList& list : scene->_collisionMgr._axes) EXPECT_EQ(list.countCoords(), int32_t(2 * staying.size()));
  for (const Recording* box : leaving) EXPECT_FALSE(box->isRegistered());
  return text;
}

TEST_F(BroadPhaseBatchTest, ASubtreeLeavingEndsTheOverlapsOfBoxByBoxRemoval) {
  for (uint32_t seed = 1; seed <= 12; ++seed)
    for (int32_t meddling = 0; meddling < 3; ++meddling) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", meddling " + std::to_string(meddling));
      const std::string one = leaving(seed, false, meddling);
      ASSERT_EQ(leaving(seed, true, meddling), one);
    }
  eScene::setCurrent(scene);
}

// A dying scene takes its children out first to last, each box ending its
// overlaps in index order; the children die with it.
TEST_F(BroadPhaseBatchTest, ADyingSceneTakesItsChildrenOutFirstToLast) {
  const char* names[] = {"c", "a", "d", "b"};
  eALBox* boxes[4];
  for (int32_t i = 0; i < 4; ++i) boxes[i] = recording(scene, names[i], {{float(i), 0, 0}, {float(i) + 5, 1, 1}});
  eRef<eGroup> a = eKindCast<eGroup>(boxes[1]->_node);
  Recording::log.clear();
  const int32_t before = eALBox::IC;
  scene = nullptr;
  EXPECT_EQ(Recording::log, "c-a a-c c-d d-c c-b b-c a-d d-a a-b b-a d-b b-d ");
  EXPECT_EQ(a->_parent, nullptr);
  EXPECT_FALSE(a->getALBox()->isRegistered());
  EXPECT_EQ(eALBox::IC, before - 3) << "the others died with the scene";
}

}  // namespace
