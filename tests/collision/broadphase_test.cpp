// The sweep and prune against brute force, and its behaviour at exact ties.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/math/MathText.h"
#include "tests/collision/collision_fixture.h"
#include "tests/support/death_output.h"
#include "tests/support/search_folders.h"
#include "tests/support/stream_capture.h"
#include "tests/support/archive_bytes.h"

namespace {

// Boxes of every kind moving at random, some leaving and re-entering the
// scene, one BULLET box entering around its owner: after every step the pair
// records and overlap lists must equal what brute force says.
float axisValue(const ePoint3& p, int32_t axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

class RandomBoxes {
 public:
  explicit RandomBoxes(uint32_t seed) : _rng(seed) {}

  uint32_t pick(uint32_t n) { return std::uniform_int_distribution<uint32_t>(0, n - 1)(_rng); }
  // Integral coordinates, each held by at most one end point (a BULLET box
  // shares its owner's until one of them moves).
  void hold(const eALBox* box, int32_t delta) { hold(eBox3{box->getMin(), box->getMax()}, delta); }
  void hold(const eBox3& b, int32_t delta) {
    for (int32_t a = 0; a < 3; ++a) {
      _used[a][int32_t(axisValue(b.min, a))] += delta;
      _used[a][int32_t(axisValue(b.max, a))] += delta;
    }
  }
  // From lo to hi, the range widening upwards while all of it is taken.
  float freshValue(int32_t axis, int32_t lo, int32_t hi) {
    for (int32_t wider = 0;; ++wider) {
      const int32_t v = lo + int32_t(pick(uint32_t(hi - lo + 1 + wider)));
      if (_used[axis][v] == 0) return float(v);
    }
  }
  // Near the box's place (mostly small steps, now and then a jump), or anywhere.
  eBox3 place(const eALBox* near) {
    const ePoint3 min = near ? near->getMin() : ePoint3();
    return placeAround(near ? &min : nullptr);
  }
  eBox3 placeAround(const ePoint3* near) {
    float lo[3], hi[3];
    for (int32_t a = 0; a < 3; ++a) {
      const bool step = near && pick(10) != 0;
      const int32_t centre = step ? int32_t(axisValue(*near, a)) : int32_t(pick(400)) - 200;
      lo[a] = freshValue(a, centre - (step ? 6 : 40), centre + (step ? 6 : 40));
      hi[a] = freshValue(a, int32_t(lo[a]) + 1, int32_t(lo[a]) + 1 + int32_t(pick(60)));
    }
    return {{lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}};
  }
  // Around the box, each side pushed out by 1 to 10.
  eBox3 grow(const eBox3& b) {
    float lo[3], hi[3];
    for (int32_t a = 0; a < 3; ++a) {
      lo[a] = freshValue(a, int32_t(axisValue(b.min, a)) - 10, int32_t(axisValue(b.min, a)) - 1);
      hi[a] = freshValue(a, int32_t(axisValue(b.max, a)) + 1, int32_t(axisValue(b.max, a)) + 10);
    }
    return {{lo[0], lo[1], lo[2]}, {hi[0], hi[1], hi[2]}};
  }

 private:
  std::mt19937 _rng;
  std::map<int32_t, int32_t> _used[3];
};

TEST_F(CollisionTest, RandomMovesKeepPairRecordsAndOverlapListsEqualToBruteForce) {
  for (uint32_t seed : {1u, 7u, 42u, 1234u, 99991u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    scene = new eScene;
    RandomBoxes r(seed);
    std::vector<eRef<eGroup>> nodes;
    std::vector<eALBox*> boxes;
    const eALBox::Kind kinds[] = {eALBox::STATIC, eALBox::INTERACTIVE, eALBox::INTERACTIVE, eALBox::ENTRY};
    for (int32_t i = 0; i < 36; ++i) {
      nodes.push_back(new eGroup(eString::format("n%i", i), scene));
      const eBox3 b = r.place(nullptr);
      boxes.push_back(boxOfKind(nodes.back(), kinds[i % 4], b));
      r.hold(boxes.back(), 1);
    }
    ASSERT_EQ(checkBroadPhase(mgr()), "") << "after insertion";

    // A BULLET box enters around an INTERACTIVE owner and moves like the rest.
    eGroup* thrown = new eGroup(eString("thrown"), nullptr);
    nodes.push_back(thrown);
    const float anywhere[6] = {0, 0, 0, 1, 1, 1};
    eCollisionMgr::createBulletBox(thrown, anywhere);
    mgr().setBulletOwner(boxes[1]);
    scene->attachChild(thrown, -1);
    mgr().setBulletOwner(nullptr);
    eALBox* bullet = thrown->getALBox();
    const eALBox* owner = boxes[1];  // not listed by its bullet until they part
    boxes.push_back(bullet);
    r.hold(bullet, 1);
    ASSERT_EQ(checkBroadPhase(mgr(), bullet, owner), "") << "after the bullet entered";

    for (int32_t step = 0; step < 3000; ++step) {
      const size_t i = r.pick(uint32_t(boxes.size()));
      eALBox* box = boxes[i];
      if (r.pick(50) == 0 && box->_kind != eALBox::BULLET) {
        // Leave and re-enter: overlaps end, the index is freed and taken again.
        scene->detachChild(nodes[i]);
        ASSERT_EQ(checkBroadPhase(mgr(), bullet, owner), "") << "step " << step << ": after leaving";
        scene->attachChild(nodes[i], -1);
        if (box == owner) owner = nullptr;
      } else {
        const eBox3 next = r.place(box);
        r.hold(box, -1);
        box->setBox(next.min, next.max);
        r.hold(box, 1);
      }
      if (owner && (eALBox::getPairBits(bullet, owner) & eALBox::OVERLAP_ALL) != eALBox::OVERLAP_ALL) owner = nullptr;
      ASSERT_EQ(checkBroadPhase(mgr(), bullet, owner), "") << "step " << step;
    }
  }
}

// Ties on the x axis: box A is [0, 1] unless the case says otherwise; the
// other boxes lie where the case puts them; y and z overlap everywhere.
struct TieCase {
  const char* what;
  float a[2], b[2];
  float c[2];  // a third box in between (none when c[0] == c[1])
  enum { MOVE_B_MIN, MOVE_A_MAX, INSERT_B, MOVE_A_SAME } action;
  float to;
  bool overlapAfter;
};

// Bounds that are not finite numbers would sit in the sorted lists as stones
// nothing passes: a box asked for them keeps its last bounds (one warning
// naming its node), and every record stays what brute force says.
TEST_F(CollisionTest, BoundsThatAreNotFiniteLeaveTheBoxWhereItWas) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Bad {
    int32_t coordinate;  // 0..5: min x, y, z, max x, y, z; 6: all six
    float value;
  };
  const Bad bad[] = {{6, nan}, {0, nan}, {4, nan}, {3, inf}, {2, -inf}, {5, nan}};
  RandomBoxes r(2024);
  std::vector<eALBox*> boxes;
  for (int32_t i = 0; i < 16; ++i) {
    eGroup* node = new eGroup(eString::format("n%i", i), scene);
    boxes.push_back(boxOfKind(node, i % 2 ? eALBox::INTERACTIVE : eALBox::STATIC, r.place(nullptr)));
    r.hold(boxes.back(), 1);
  }
  eALBox* odd = boxes[7];
  std::string said;
  int32_t refused = 0;
  {
    StreamCapture log(std::clog);
    for (int32_t step = 0; step < 2000; ++step) {
      eALBox* box = boxes[r.pick(16)];
      if (box == odd && step % 3 == 0) {
        const ePoint3 min = box->getMin(), max = box->getMax();
        float b[6] = {min.x, min.y, min.z, max.x, max.y, max.z};
        const Bad& d = bad[refused++ % 6];
        for (int32_t c = 0; c < 6; ++c)
          if (d.coordinate == 6 || d.coordinate == c) b[c] = d.value;
        box->setBounds(b[0], b[1], b[2], b[3], b[4], b[5]);
        ASSERT_EQ(box->getMin(), min) << "step " << step;
        ASSERT_EQ(box->getMax(), max) << "step " << step;
      } else {
        const eBox3 next = r.place(box);
        r.hold(box, -1);
        box->setBox(next.min, next.max);
        r.hold(box, 1);
      }
      ASSERT_EQ(checkBroadPhase(mgr()), "") << "step " << step;
    }
    said = log.text();
  }
  EXPECT_GT(refused, 20);
  EXPECT_EQ(said,
            "WARNING: collision box of n7: bounds that are not finite are refused, the box keeps its last ones.\n");

  // A centre that is not a number moves nothing, and the size survives it.
  eALBox* box = boxAt(new eGroup(eString("c"), scene), 0, 4);
  {
    StreamCapture log(std::clog);
    box->setCentre(ePoint3(nan, nan, nan));
    box->setCentre(ePoint3(10.25f, 10.25f, 10.25f));
    box->setCentre(ePoint3(inf, 0, 0));
  }
  EXPECT_EQ(box->getMin(), ePoint3(8.25f, 9.75f, 9.75f));
  EXPECT_EQ(box->getMax(), ePoint3(12.25f, 10.75f, 10.75f));
  EXPECT_EQ(checkBroadPhase(mgr()), "");

  // A box made with such bounds keeps the ones it had: none, at the origin.
  StreamCapture log(std::clog);
  eALBox* made = new eALBox(new eGroup(eString("made"), scene), eBox3{{nan, 0, 0}, {1, 1, 1}});
  EXPECT_EQ(made->getMax(), ePoint3(0, 0, 0));
  made->setBounds(1.5f, 2.5f, 3.5f, 4.5f, 5.5f, 6.5f);
  made->setBounds(1.5f, 2.5f, 3.5f, 4.5f, 5.5f, nan);
  EXPECT_EQ(log.text(),
            "WARNING: collision box of made: bounds that are not finite are refused, the box keeps its last ones.\n");
  EXPECT_EQ(checkBroadPhase(mgr()), "");
  EXPECT_EQ(made->getMax(), ePoint3(4.5f, 5.5f, 6.5f));
}

TEST_F(CollisionTest, TiesFollowTheStepRules) {
  const TieCase cases[] = {
      {"a min moved left onto a max passes it", {0, 1}, {2, 3}, {1.5f, 10}, TieCase::MOVE_B_MIN, 1, true},
      {"a min moved left onto the max next to it stays after it", {0, 1}, {2, 3}, {0, 0}, TieCase::MOVE_B_MIN, 1, false},
      {"a max moved right onto a min stops before it", {0, 1}, {2, 3}, {1.2f, 1.8f}, TieCase::MOVE_A_MAX, 2, false},
      {"an inserted min equal to another max does not overlap", {0, 1}, {1, 2}, {0, 0}, TieCase::INSERT_B, 0, false},
      {"an inserted max equal to another min overlaps", {1, 2}, {0, 1}, {0, 0}, TieCase::INSERT_B, 0, true},
      {"a move to the same value changes nothing", {0, 1}, {0.5f, 3}, {0, 0}, TieCase::MOVE_A_SAME, 1, true},
  };
  for (const TieCase& t : cases) {
    SCOPED_TRACE(t.what);
    scene = new eScene;
    eGroup* na = new eGroup(eString("a"), scene);
    eGroup* nb = new eGroup(eString("b"), scene);
    if (t.c[0] != t.c[1]) boxAt(new eGroup(eString("c"), scene), t.c[0], t.c[1] - t.c[0]);
    eALBox* b = t.action == TieCase::INSERT_B ? nullptr : boxAt(nb, t.b[0], t.b[1] - t.b[0]);
    eALBox* a = boxAt(na, t.a[0], t.a[1] - t.a[0]);
    const int32_t moves = eAABBCoord::moveCount, swaps = eAABBCoord::swapCount;
    switch (t.action) {
      case TieCase::MOVE_B_MIN:
        b->setBounds(t.to, 0, 0, t.b[1], 1, 1);
        break;
      case TieCase::MOVE_A_MAX:
        a->setBounds(t.a[0], 0, 0, t.to, 1, 1);
        break;
      case TieCase::INSERT_B:
        b = boxAt(nb, t.b[0], t.b[1] - t.b[0]);
        break;
      case TieCase::MOVE_A_SAME:
        a->setBounds(t.a[0], 0, 0, t.a[1], 1, 1);
        EXPECT_EQ(eAABBCoord::moveCount, moves);
        EXPECT_EQ(eAABBCoord::swapCount, swaps);
        break;
    }
    EXPECT_EQ((eALBox::getPairBits(a, b) & eALBox::OVERLAP_X) != 0, t.overlapAfter);
  }
}

TEST_F(CollisionTest, AMinPassingItsOwnMaxTogglesNothing) {
  eALBox* a = boxAt(new eGroup(eString("a"), scene), 0);
  eALBox* b = boxAt(new eGroup(eString("b"), scene), 10);
  eALBox* c = boxAt(new eGroup(eString("c"), scene), 0.5f, 0.2f);
  const uint8_t ab = eALBox::getPairBits(a, b), ac = eALBox::getPairBits(a, c);
  const int32_t swaps = eAABBCoord::swapCount;
  // The min passes c's min (no swap), c's max and a's own max (swaps), then
  // the max passes a's own min: three swaps, but only c's pair changes.
  a->setBounds(3, 0, 0, 4, 1, 1);
  EXPECT_EQ(eAABBCoord::swapCount - swaps, 3);
  EXPECT_EQ(eALBox::getPairBits(a, b), ab);
  EXPECT_NE(eALBox::getPairBits(a, c), ac);
  EXPECT_EQ(checkBroadPhase(mgr()), "");
}

TEST_F(CollisionTest, FindBoxWalksTheList) {
  eALBox* a = boxAt(new eGroup(eString("a"), scene), 0);
  eGroup* gone = new eGroup(eString("gone"), scene);
  eALBox* b = boxAt(gone, 2);
  EXPECT_EQ(mgr()._axes[1].findBox(a->_index), a);
  EXPECT_EQ(mgr()._axes[2].findBox(b->_index), b);
  const int32_t index = b->_index;
  b->removeFromManager();
  EXPECT_EQ(mgr()._axes[0].findBox(index), nullptr);
  EXPECT_EQ(mgr()._axes[0].findBox(77), nullptr);
}

// "untouch" handlers, cascading up to three deep, move the box whose move is
// in progress, or move, grow or delete another box. Every pair in full
// overlap touches before each step, so steps end touches. After every step
// each box lies whole where its outermost request put it (a request made
// during a move of the same box is overtaken when that move goes on), and
// the records and lists agree with brute force.
TEST_F(CollisionTest, UntouchHandlersThatMoveGrowAndDeleteBoxesLeaveEveryBoxWhereItWasAsked) {
  enum { MOVE_MOVER, MOVE_OTHER, GROW_OTHER, DELETE_OTHER, ACTIONS };
  int32_t done[ACTIONS] = {};
  for (uint32_t seed : {3u, 11u, 2024u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    scene = new eScene;
    RandomBoxes r(seed);
    struct Body {
      eRef<Listener> node;
      eALBox* box = nullptr;  // null once deleted
      eBox3 asked;
      int32_t moving = 0;  // requests of this box in progress
    };
    std::vector<Body> bodies(16);
    std::vector<size_t> moving;  // bodies being moved, outermost first
    int32_t depth = 0;
    auto request = [&](size_t i, const eBox3& b) {
      Body& body = bodies[i];
      if (body.moving == 0) {
        r.hold(body.asked, -1);
        body.asked = b;
        r.hold(b, 1);
      }
      ++body.moving;
      moving.push_back(i);
      body.box->setBox(b.min, b.max);
      moving.pop_back();
      --body.moving;
    };
    auto pickOther = [&]() -> Body* {
      Body& other = bodies[r.pick(uint32_t(bodies.size()))];
      return other.box && other.moving == 0 ? &other : nullptr;
    };
    auto react = [&](eMsg* m) {
      if (!m->is("untouch") || moving.empty() || depth >= 3) return;
      ++depth;
      const uint32_t action = r.pick(ACTIONS);
      Body* other = action == MOVE_MOVER ? nullptr : pickOther();
      if (action == MOVE_MOVER) {
        const size_t mover = moving.back();
        request(mover, r.placeAround(&bodies[mover].asked.min));
      } else if (other && action == MOVE_OTHER) {
        request(size_t(other - bodies.data()), r.place(other->box));
      } else if (other && action == GROW_OTHER) {
        request(size_t(other - bodies.data()), r.grow(other->asked));
      } else if (other && action == DELETE_OTHER) {
        r.hold(other->asked, -1);
        scene->detachChild(other->node);
        other->node = nullptr;  // the node and its box die here
        other->box = nullptr;
      }
      if (action == MOVE_MOVER || other) ++done[action];
      --depth;
    };
    auto create = [&](size_t i) {
      Body& body = bodies[i];
      body.node = new Listener(eString::format("n%i", int(i)), scene);
      body.node->react = react;
      body.asked = r.place(nullptr);
      r.hold(body.asked, 1);
      body.box = boxOfKind(body.node, i % 3 ? eALBox::INTERACTIVE : eALBox::STATIC, body.asked);
    };
    for (size_t i = 0; i < bodies.size(); ++i) create(i);

    for (int32_t step = 0; step < 400; ++step) {
      for (Body& a : bodies)
        for (Body& b : bodies)
          if (a.box && b.box && &a != &b &&
              (eALBox::getPairBits(a.box, b.box) & eALBox::OVERLAP_ALL) == eALBox::OVERLAP_ALL)
            a.box->setTouching(b.node, true);
      const size_t i = r.pick(uint32_t(bodies.size()));
      if (!bodies[i].box) {
        create(i);
      } else {
        request(i, r.place(bodies[i].box));
      }
      for (const Body& body : bodies) {
        if (!body.box) continue;
        ASSERT_EQ(body.box->getMin(), body.asked.min) << "step " << step << ", " << body.node->_name.c_str();
        ASSERT_EQ(body.box->getMax(), body.asked.max) << "step " << step << ", " << body.node->_name.c_str();
        body.node->heard.clear();
      }
      ASSERT_EQ(checkBroadPhase(mgr()), "") << "step " << step;
    }
  }
  for (int32_t action = 0; action < ACTIONS; ++action) EXPECT_GT(done[action], 0) << "action " << action;
}

// Each axis list as its end points in order, by node name and kind.
std::string listOrder(eCollisionMgr& mgr) {
  std::string text;
  for (const AxisList& list : mgr._axes) {
    const std::vector<AxisList::Edge>& edges = list.edges();
    for (size_t i = 1; i + 1 < edges.size(); ++i)
      text += std::string(eNode::nodeName(mgr._boxes[edges[i].owner()]->_node)) + (edges[i].isMax() ? "+ " : "- ");
    text += "\n";
  }
  return text;
}

// A scene whose lists hold ties, a box moved past its own width (its max now
// before its min) and a BULLET box around its owner: the lists come back from
// the archive in the same order, and a loaded scene saves the bytes it was
// read from (the first load makes every box STATIC, which drops the lists of
// overlaps).
TEST_F(CollisionTest, SavedAxisListsComeBackInOrderAndSaveTheSameBytes) {
  eALBox* flat = boxAt(new eGroup(eString("flat"), scene), 0, 0);
  boxAt(new eGroup(eString("tie"), scene), 1, 1);
  boxAt(new eGroup(eString("wide"), scene), -1, 5);
  eALBox* owner = boxOfKind(new eGroup(eString("owner"), scene), eALBox::INTERACTIVE, eBox3{{2, 0, 0}, {3, 1, 1}});
  flat->setBounds(2, 0, 0, 2, 1, 1);  // the max stops before its own min, now at the tie's max
  eRef<eGroup> thrown = new eGroup(eString("thrown"), nullptr);
  const float anywhere[6] = {0, 0, 0, 1, 1, 1};
  eCollisionMgr::createBulletBox(thrown, anywhere);
  mgr().setBulletOwner(owner);
  scene->attachChild(thrown, -1);
  mgr().setBulletOwner(nullptr);
  const std::string order = listOrder(mgr());
  ASSERT_EQ(order.substr(0, order.find('\n')), "wide- tie- flat+ flat- tie+ thrown- owner- owner+ thrown+ wide+ ")
      << "x holds the ties and the inverted box";

  eRef<eScene> back = loadedRef<eScene>(saved(scene));
  ASSERT_TRUE(back);
  EXPECT_EQ(listOrder(back->_collisionMgr), order);
  const ArchiveBytes bytes = saved(back);
  eRef<eScene> again = loadedRef<eScene>(bytes);
  ASSERT_TRUE(again);
  EXPECT_EQ(listOrder(again->_collisionMgr), order);
  EXPECT_EQ(saved(again), bytes);
}

// An end point is read back into its own box's interval on its own axis:
// one that names another box, or is of the other kind, ends the load.
TEST_F(CollisionTest, StoredEndPointsOfAnotherBoxOrKindEndTheLoad) {
  eALBox* a = boxAt(new eGroup(eString("a"), scene), 0);
  eALBox* b = boxAt(new eGroup(eString("b"), scene), 3);
  const struct {
    eAABBCoord* coord;
    int16_t owner;
    uint8_t isMax;
    const char* message;
  } cases[] = {
      {&a->_intervals[1].min, int16_t(b->_index), 0,
       "<memory image>: AxisList::resolveLinks\\(\\): end point 0 of box 0 on axis 1 reads as 0 of box 1 on axis 1\\."},
      {&b->_intervals[2].max, int16_t(b->_index), 0,
       "<memory image>: AxisList::resolveLinks\\(\\): end point 1 of box 1 on axis 2 reads as 0 of box 1 on axis 2\\."},
  };
  for (const auto& c : cases) {
    // Saved with the neighbours of the end point it names instead.
    const int16_t owner = c.coord->owner;
    const uint8_t isMax = c.coord->isMax;
    c.coord->owner = c.owner;
    c.coord->isMax = c.isMax;
    const ArchiveBytes bytes = saved(scene);
    c.coord->owner = owner;
    c.coord->isMax = isMax;
    EXPECT_EXIT(
        {
          dup2(2, 1);
          loaded(bytes);
        },
        ::testing::ExitedWithCode(1), c.message);
  }
}

// The bytes of an end point's record (value, box, kind, axis, links) with
// other links in place of the ones its list gives it.
ArchiveBytes withLinks(ArchiveBytes bytes, const eAABBCoord& c, int32_t prev, int32_t next) {
  int32_t links[2];
  c.list->linkCodes(c, links[0], links[1]);
  uint8_t record[16];
  std::memcpy(record, &c.value, 4);
  std::memcpy(record + 4, &c.owner, 2);
  record[6] = c.isMax;
  record[7] = c.axis;
  std::memcpy(record + 8, links, 8);
  const auto at = std::search(bytes.begin(), bytes.end(), std::begin(record), std::end(record));
  EXPECT_NE(at, bytes.end()) << "no record of the end point";
  if (at == bytes.end()) return bytes;
  EXPECT_EQ(std::search(at + 1, bytes.end(), std::begin(record), std::end(record)), bytes.end()) << "two records";
  links[0] = prev;
  links[1] = next;
  std::memcpy(&*at + 8, links, 8);
  return bytes;
}

// A level file whose axis lists are damaged ends its load with a message
// that names the file: a link to no box, an end point read as another's, a
// chain of links that does not lead from the head to the tail.
TEST_F(CollisionTest, DamagedAxisListsEndTheLoadNamingTheFile) {
  SearchFolders folders;
  ASSERT_TRUE(folders.enter("axis-lists"));
  eALBox* a = boxAt(new eGroup(eString("a"), scene), 0);
  eALBox* b = boxAt(new eGroup(eString("b"), scene), 3);
  // x: head, a- (link -2), a+ (2), b- (-3), b+ (3), tail; box 7 is none.
  eAABBCoord& aMin = a->_intervals[0].min;
  eAABBCoord& aMax = a->_intervals[0].max;
  eAABBCoord& aY = a->_intervals[1].min;
  const ArchiveBytes bytes = saved(scene);
  aY.owner = int16_t(b->_index);
  const ArchiveBytes misread = saved(scene);
  aY.owner = int16_t(a->_index);
  const struct {
    ArchiveBytes bytes;
    const char* message;
  } cases[] = {
      {withLinks(bytes, aMin, -1, 9), "level.ar: AxisList::resolveLinks(): link 9 names no box."},
      {misread, "level.ar: AxisList::resolveLinks(): end point 0 of box 0 on axis 1 reads as 0 of box 1 on axis 1."},
      {withLinks(bytes, aMax, -2, 3), "level.ar: relinkAxisLists(): broken axis list 0."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::ofstream(folders.root() + "level.ar", std::ios::binary)
        .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
    EXPECT_EXIT(
        {
          prepareToDie();
          eArchive::loadObject("level.ar", 84, 137);
        },
        ::testing::ExitedWithCode(1), "\\]: " + escaped(c.message) + "\n");
  }
  folders.leave();
}

// End point values are read as stored: a list whose stored order they do not
// follow (a NaN follows none, an infinity lies past the tail guard) ends the
// load; a tie with the neighbour is in order.
TEST_F(CollisionTest, StoredEndPointValuesOutOfTheirListsOrderEndTheLoad) {
  eALBox* a = boxAt(new eGroup(eString("a"), scene), 0);
  eALBox* b = boxAt(new eGroup(eString("b"), scene), 3);
  eAABBCoord& aMax = a->_intervals[0].max;  // x: a- 0, a+ 1, b- 3, b+ 4
  const float kept = aMax.value;
  // Saved with the value in place of what the list was sorted by.
  const auto savedWith = [&](float value) {
    aMax.value = value;
    const ArchiveBytes bytes = saved(scene);
    aMax.value = kept;
    return bytes;
  };
  const struct {
    float value;
    const char* why;
  } cases[] = {
      {3.0001f, "past the next end point"},
      {-0.0001f, "before the previous one"},
      {std::numeric_limits<float>::quiet_NaN(), "a NaN"},
      {std::numeric_limits<float>::infinity(), "an infinity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const ArchiveBytes bytes = savedWith(c.value);
    EXPECT_EXIT(
        {
          dup2(2, 1);
          loaded(bytes);
        },
        ::testing::ExitedWithCode(1), "<memory image>: relinkAxisLists\\(\\): axis list 0 out of order\\.");
  }
  for (const float tie : {0.f, 3.f}) {
    eRef<eScene> back = loadedRef<eScene>(savedWith(tie));
    ASSERT_TRUE(back) << tie;
    EXPECT_EQ(back->_collisionMgr._boxes[b->_index]->_intervals[0].min.value, 3) << tie;
  }
}

// The guards bound every list: the last end point of a list must lie below
// the tail guard and the first above the head guard, which no neighbour
// ordering checks. A value beyond a guard ends the load; one just inside it
// loads.
TEST_F(CollisionTest, StoredEndPointsBeyondTheGuardsEndTheLoad) {
  eALBox* a = boxAt(new eGroup(eString("a"), scene), 0);
  eALBox* b = boxAt(new eGroup(eString("b"), scene), 3);
  // x: a- 0, a+ 1, b- 3, b+ 4: a- is the list's first entry, b+ its last.
  const struct {
    eAABBCoord* coord;
    float value;
    bool loads;
  } cases[] = {
      {&b->_intervals[0].max, std::numeric_limits<float>::infinity(), false},
      {&b->_intervals[0].max, 2e15f, false},
      {&b->_intervals[0].max, 1e15f, false},
      {&b->_intervals[0].max, 9e14f, true},
      {&a->_intervals[0].min, -std::numeric_limits<float>::infinity(), false},
      {&a->_intervals[0].min, -2e15f, false},
      {&a->_intervals[0].min, -9e14f, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const float kept = c.coord->value;
    c.coord->value = c.value;
    const ArchiveBytes bytes = saved(scene);
    c.coord->value = kept;
    if (c.loads) {
      eRef<eScene> back = loadedRef<eScene>(bytes);
      ASSERT_TRUE(back);
      EXPECT_EQ(checkBroadPhase(back->_collisionMgr), "");
      continue;
    }
    EXPECT_EXIT(
        {
          dup2(2, 1);
          loaded(bytes);
        },
        ::testing::ExitedWithCode(1), "<memory image>: relinkAxisLists\\(\\): axis list 0 out of order\\.");
  }
}

}  // namespace
