// Segments through upright cylinders: the hero query's probe through a
// cylinder node, with its destroy mode; the crossings in the cylinder's
// space and the hit kept nearest to the reference point in x and y.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "collision/CylinderTraces.h"
#include "collision/TovikIA.h"
#include "core/lang/Msg.h"
#include "scene/ShapeNodes.h"
#include "scene/Transform.h"
#include "tests/collision/mesh_fixture.h"

namespace {

// Keeps the closest hit as usual and lists every crossing (node space).
class Listing : public eTraceCylinderAndGetClosest {
 public:
  using eTraceCylinderAndGetClosest::eTraceCylinderAndGetClosest;
  void onHit(const ePoint3& point, const ePoint3& normal) override {
    hits.push_back({point, normal});
    eTraceCylinderAndGetClosest::onHit(point, normal);
  }
  std::vector<std::pair<ePoint3, ePoint3>> hits;
};

// A cylinder node that lists the messages it gets with their senders.
class Post : public eCylNode {
 public:
  int32_t handleMessage(eMsg* m) override {
    heard.push_back(std::string(m->getName().c_str()) + " from " + eNode::nodeName(m->_sender));
    return 1;
  }
  std::vector<std::string> heard;
};

// A post of radius 10 from z0 to z1 standing at (100, 0, z0), turned a
// quarter about z and scaled 2 (so 5 and (z1 - z0) / 2 in its own units).
struct PlacedPost {
  PlacedPost(float z0, float z1) {
    place->_world = eSRP{eQuat(0, 0, 0.70710678f, 0.70710678f), ePoint3(100, 0, z0), 2};
    post->setName(eString("post"));
    post->_radius = 5;
    post->_height = (z1 - z0) / 2;
    post->_noCollide = 0;
    place->attachChild(post, -1);
  }
  eRef<eTransform> place = new eTransform(eString("place"), nullptr);
  Post* post = new Post;
};

// The hero stands at (103, 0, 0); the probe runs from 100 below to 200 above.
void probe(eTIACyilinderTrace& trace, eNode* post) { trace.visitCylNode(static_cast<eCylNode*>(post)); }

TEST(CylinderProbeTest, CrossingsAreTheHeroQuerysProbePoints) {
  const ePoint3 hero(103, 0, 0);
  {
    // Standing on a post whose top is 20 above the feet: its top is the
    // ground, facing up; its base, lower, does not replace it.
    PlacedPost below(-30, 20);
    eTovikIA query;
    eTIACyilinderTrace trace(hero + ePoint3(0, 0, -100), hero + ePoint3(0, 0, 200), &query, hero.x, hero.y, hero.z,
                             false);
    probe(trace, below.post);
    EXPECT_EQ(eTovikIA::FLAT, query._groundKind);
    expectNear(ePoint3(0, 0, 20), query._groundPoint, 1e-4f);
    expectNear(ePoint3(0, 0, 1), query._groundNormal, 1e-4f);
    EXPECT_EQ(below.post, query._groundNode);
    EXPECT_FALSE(query._ceilingFound);
  }
  {
    // Under a post from 70 to 90: its base is the ceiling, facing down.
    PlacedPost above(70, 90);
    eTovikIA query;
    eTIACyilinderTrace trace(hero + ePoint3(0, 0, -100), hero + ePoint3(0, 0, 200), &query, hero.x, hero.y, hero.z,
                             false);
    probe(trace, above.post);
    EXPECT_TRUE(query._ceilingFound);
    expectNear(ePoint3(0, 0, 70), query._ceilingPoint, 1e-4f);
    expectNear(ePoint3(0, 0, -1), query._ceilingNormal, 1e-4f);
    EXPECT_EQ(eTovikIA::NONE, query._groundKind);
  }
}

// In destroy mode every crossing less than 1 above the hero's position
// sends the post "destroy" through the owner, and nothing is classified.
TEST(CylinderProbeTest, DestroyModeDestroysWhatLiesUnderTheHerosFeet) {
  const ePoint3 hero(103, 0, 0);
  eRef<eGroup> owner = new eGroup(eString("hero"), nullptr);
  const struct {
    const char* what;
    float z0, z1;
    std::vector<std::string> heard;
  } cases[] = {
      {"top half a unit above the feet", -10, 0.5f, {"destroy from hero", "destroy from hero"}},
      {"top well below", -30, -20, {"destroy from hero", "destroy from hero"}},
      {"through the feet, top high", -10, 50, {"destroy from hero"}},
      {"wholly more than 1 above", 1.5f, 10, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PlacedPost placed(c.z0, c.z1);
    eTovikIA query;
    eTIACyilinderTrace trace(hero + ePoint3(0, 0, -100), hero + ePoint3(0, 0, 200), &query, hero.x, hero.y, hero.z,
                             true);
    trace.setOwner(owner);
    probe(trace, placed.post);
    EXPECT_EQ(c.heard, placed.post->heard);
    EXPECT_EQ(eTovikIA::NONE, query._groundKind);
    EXPECT_FALSE(query._ceilingFound);
  }
}

// A cylinder of radius 10 and height 20 standing at (100, 0, 0).
TEST(CylinderTraceTest, SegmentsCrossTheSideAndFacesInTheCylindersSpace) {
  struct Case {
    const char* what;
    ePoint3 p, q;
    std::vector<std::pair<ePoint3, ePoint3>> hits;  // node space: point, normal
  };
  const Case cases[] = {
      {"from inside out through the side", {100, 0, 10}, {130, 0, 10}, {{{10, 0, 10}, {1, 0, 0}}}},
      {"through both faces", {103, 0, 40}, {103, 0, -40}, {{{3, 0, 20}, {0, 0, 1}}, {{3, 0, 0}, {0, 0, -1}}}},
      {"wholly inside", {95, 0, 5}, {105, 3, 15}, {}},
      {"down the axis: the faces only", {100, 0, 30}, {100, 0, -30},
       {{{0, 0, 20}, {0, 0, 1}}, {{0, 0, 0}, {0, 0, -1}}}},
      {"up along the side's surface line", {110, 0, -5}, {110, 0, 25}, {}},
      {"across, far side first", {70, 0, 5}, {130, 0, 5}, {{{10, 0, 5}, {1, 0, 0}}, {{-10, 0, 5}, {-1, 0, 0}}}},
      {"above the top", {70, 0, 21}, {130, 0, 21}, {}},
      {"in through the side, out through the top", {115, 0, 5}, {100, 0, 35},
       {{{10, 0, 15}, {1, 0, 0}}, {{7.5f, 0, 20}, {0, 0, 1}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Listing trace(ePoint3(0, 0, 0));
    trace.setTransform(eSRP{eQuat::identity(), ePoint3(100, 0, 0), 1});
    trace.trace(c.p, c.q, 10, 20);
    ASSERT_EQ(c.hits.size(), trace.hits.size());
    for (size_t i = 0; i < c.hits.size(); ++i) {
      expectNear(c.hits[i].first, trace.hits[i].first, 1e-4f);
      expectNear(c.hits[i].second, trace.hits[i].second, 1e-4f);
    }
    EXPECT_EQ(!c.hits.empty(), trace._found);
  }
}

// The hit nearest in x and y wins whatever the heights; the kept point and
// normal are in the world, through a turned and scaled node.
TEST(CylinderTraceTest, TheHitNearestToTheReferenceInXAndYIsKept) {
  // Turned a quarter about z and scaled 2: radius 10 and height 20 become 20
  // and 40 in the world, the node's +x the world's +y.
  const eSRP world{eQuat(0, 0, -0.70710678f, 0.70710678f), ePoint3(0, 100, 0), 2};
  {
    // Down through the top far from the reference, then the side nearer to
    // it but much lower.
    eTraceCylinderAndGetClosest trace(ePoint3(0, 0, 500));
    trace.setTransform(world);
    trace.trace(ePoint3(0, 110, 100), ePoint3(0, 110, -100), 10, 20);
    ASSERT_TRUE(trace._found);
    expectNear(ePoint3(0, 110, 40), trace._closestPoint, 1e-4f);
    expectNear(ePoint3(0, 0, 1), trace._closestNormal, 1e-4f);
    EXPECT_NEAR(110, trace._bestDistance, 1e-3f);
    trace.trace(ePoint3(0, 50, 1), ePoint3(0, 100, 1), 10, 20);
    expectNear(ePoint3(0, 80, 1), trace._closestPoint, 1e-4f);
    expectNear(ePoint3(0, -1, 0), trace._closestNormal, 1e-4f);
    EXPECT_NEAR(80, trace._bestDistance, 1e-3f);
    // A later hit farther away changes nothing.
    trace.trace(ePoint3(0, 150, 1), ePoint3(0, 100, 1), 10, 20);
    expectNear(ePoint3(0, 80, 1), trace._closestPoint, 1e-4f);
  }
  {
    // With nothing kept the first hit is taken however far it is.
    eTraceCylinderAndGetClosest trace(ePoint3(0, 0, 0));
    trace.setTransform(world);
    EXPECT_EQ(99999, trace._bestDistance);
    trace.trace(ePoint3(0, 150, 1), ePoint3(0, 100, 1), 10, 20);
    ASSERT_TRUE(trace._found);
    expectNear(ePoint3(0, 120, 1), trace._closestPoint, 1e-4f);
    expectNear(ePoint3(0, 1, 0), trace._closestNormal, 1e-4f);
  }
}

}  // namespace
