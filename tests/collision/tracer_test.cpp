// Segment queries: the triangle crossing in every orientation, shape nodes,
// the ceiling and ground traces with their limits, filters and collider
// walk, the vertical fast box test, the ground checks, the climbable wall,
// the statistics line and the level preparation's ground probe.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "collision/CheckGround.h"
#include "collision/ClimbWallChecker.h"
#include "collision/FreeDirTrace.h"
#include "collision/TightTree.h"
#include "core/math/AxisAngle.h"
#include "core/math/Random.h"
#include "jix/Actor.h"
#include "jix/Gadget.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "scene/LevelPrep.h"
#include "scene/MultiTransform.h"
#include "scene/ProxyInstancing.h"
#include "scene/Proxy.h"
#include "scene/ShapeNodes.h"
#include "scene/TriMesh.h"
#include "tests/collision/mesh_fixture.h"
#include "tests/collision/boxtree_fixture.h"
#include "tests/collision/collision_fixture.h"
#include "tests/scene/geometry_fixtures.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/gl/GlWindow.h"

namespace {

struct Crossing {
  std::string node;
  int32_t tri;
  ePoint3 at;
  ePoint3 normal;
  bool operator==(const Crossing&) const = default;
};

// A tracer that records every crossing and answers as told.
template <class Base>
class TraceRecording : public Base {
 public:
  int32_t onTriHit(const ePoint3& at, eNode* node, int32_t tri, const float* n) override {
    crossings.push_back({node->getName().c_str(), tri, at, ePoint3(n[0], n[1], n[2])});
    return answer;
  }
  std::vector<Crossing> crossings;
  int32_t answer = 0;
};
using Recorder = TraceRecording<eTracer>;

eMaterial* surface(uint32_t pp, uint16_t sound = 0) {
  eMaterial* material = new eMaterial(nullptr);
  material->_surface.pp = pp;
  material->_surface.soundTag = sound;
  return material;
}

// The triangle (0, 0), (10, 0), (0, 10) laid into the plane across each axis
// with either winding, crossed along that axis at (u, v): the plane crossing
// must be strict and the inside test must hold edges, whatever the
// orientation.
TEST(TracerTest, TrianglesAreCrossedStrictlyWithEdgesInsideInEveryOrientation) {
  struct Case {
    const char* what;
    float u, v, from, to;
    bool hits;
  };
  const Case cases[] = {
      {"through the inside", 2, 2, -5, 5, true},     {"from the other face", 2, 2, 5, -5, true},
      {"on the long edge", 5, 5, -5, 5, true},       {"on a short edge", 0, 3, -5, 5, true},
      {"past the long edge", 6, 6, -5, 5, false},    {"beside a short edge", -0.5f, 2, -5, 5, false},
      {"ending on the plane", 2, 2, -5, 0, false},   {"starting on the plane", 2, 2, 0, 5, false},
      {"lying in the plane", 2, 2, 0, 0, false},
  };
  // Coordinates of axis k and of the two axes it projects on.
  auto place = [](int axis, float w, float u, float v) {
    return axis == 0 ? ePoint3(w, u, v) : axis == 1 ? ePoint3(v, w, u) : ePoint3(u, v, w);
  };
  for (int axis = 0; axis < 3; ++axis)
    for (const bool swapped : {false, true}) {
      Triangle t{place(axis, 0, 0, 0), place(axis, 0, 10, 0), place(axis, 0, 0, 10)};
      if (swapped) std::swap(t[1], t[2]);
      eRef<eTriMesh> mesh = meshOf("tri", nullptr, triangleSet({t}));
      for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "axis " << axis << (swapped ? " swapped: " : ": ") << c.what);
        Recorder tracer;
        const ePoint3 from = place(axis, c.from, c.u, c.v);
        // The in-plane case runs along u.
        const ePoint3 to = c.from == c.to ? place(axis, 0, c.u + 3, c.v) : place(axis, c.to, c.u, c.v);
        EXPECT_EQ(0, tracer.traceScene(mesh, from, to));
        ASSERT_EQ(c.hits ? 1u : 0u, tracer.crossings.size());
        if (!c.hits) continue;
        expectNear(place(axis, 0, c.u, c.v), tracer.crossings[0].at, 1e-4f);
        EXPECT_EQ(0, tracer.crossings[0].tri);
        const float sign = swapped ? -1 : 1;
        expectNear(place(axis, sign, 0, 0), tracer.crossings[0].normal, 1e-4f);
      }
    }
}

// Both triangles of a shared edge report; a mirrored strip triangle reports
// its reference without the mirror bit; answers end the walk.
TEST(TracerTest, SharedEdgesMirroredTrianglesAndAnswers) {
  eRef<eTriMesh> square = floorAt("square", nullptr, 0);
  Recorder tracer;
  tracer.traceScene(square, {10, -10, 5}, {10, -10, -5});
  ASSERT_EQ(2u, tracer.crossings.size());
  EXPECT_EQ(0, tracer.crossings[0].tri + tracer.crossings[1].tri - 3);
  EXPECT_EQ(1, tracer._traces);

  eRef<eGeoSet> strip = geotest::lineSet(4, nullptr, geotest::indices({4}));
  const ePoint4 corners[4] = {{0, 0, 0, 1}, {10, 0, 0, 1}, {0, 10, 0, 1}, {10, 10, 0, 1}};
  for (int i = 0; i < 4; ++i) strip->_positions[0]->data[i] = corners[i];
  buildABBTree(strip);
  eRef<eTriMesh> mesh = meshOf("strip", nullptr, strip);
  Recorder mirrored;
  mirrored.traceScene(mesh, {8, 8, 5}, {8, 8, -5});
  ASSERT_EQ(1u, mirrored.crossings.size());
  EXPECT_EQ(1, mirrored.crossings[0].tri);
  expectNear({0, 0, 1}, mirrored.crossings[0].normal, 1e-4f);

  for (const int32_t answer : {1, 2}) {
    Recorder stopping;
    stopping.answer = answer;
    EXPECT_EQ(answer, stopping.traceScene(square, {10, -10, 5}, {10, -10, -5}));
    EXPECT_EQ(1u, stopping.crossings.size());
  }
}

// A cylinder of radius 2 and height 6 and a sphere of radius 3, both placed
// at (10, 0, 0): crossings in the node's space with their outward normals,
// in the order the roots come.
TEST(TracerTest, ShapeNodesAreCrossedAnalytically) {
  eRef<eTransform> place = new eTransform(eString("place"), nullptr);
  place->_world = eSRP{eQuat::identity(), ePoint3(10, 0, 0), 1};
  eCylNode* cylinder = new eCylNode;
  cylinder->setName(eString("cyl"));
  cylinder->_radius = 2;
  cylinder->_height = 6;
  cylinder->_noCollide = 0;
  place->attachChild(cylinder, -1);
  eSphNode* sphere = new eSphNode;
  sphere->setName(eString("sph"));
  sphere->_radius = 3;
  sphere->_noCollide = 0;
  eRef<eTransform> ball = new eTransform(eString("ball"), nullptr);
  ball->_world = place->_world;
  ball->attachChild(sphere, -1);
  struct Case {
    const char* what;
    eNode* root;
    ePoint3 from, to;
    std::vector<std::pair<ePoint3, ePoint3>> crossings;  // local point, normal
  };
  const Case cases[] = {
      {"down the axis: the two caps only", place, {10, 0, 20}, {10, 0, -20}, {{{0, 0, 6}, {0, 0, 1}}, {{0, 0, 0}, {0, 0, -1}}}},
      {"across the side, far side first", place, {0, 0, 3}, {20, 0, 3}, {{{2, 0, 3}, {1, 0, 0}}, {{-2, 0, 3}, {-1, 0, 0}}}},
      {"across the top cap's plane outside", place, {13, 0, 10}, {13, 0, -10}, {}},
      {"above the cylinder", place, {0, 0, 7}, {20, 0, 7}, {}},
      {"starting inside: the exit", place, {10, 0, 3}, {20, 0, 3}, {{{2, 0, 3}, {1, 0, 0}}}},
      {"through the sphere, far side first", ball, {0, 0, 0}, {20, 0, 0}, {{{3, 0, 0}, {1, 0, 0}}, {{-3, 0, 0}, {-1, 0, 0}}}},
      {"past the sphere", ball, {0, 0, 4}, {20, 0, 4}, {}},
      {"no length", ball, {10, 0, 0}, {10, 0, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorder tracer;
    tracer.traceScene(c.root, c.from, c.to);
    ASSERT_EQ(c.crossings.size(), tracer.crossings.size());
    for (size_t i = 0; i < c.crossings.size(); ++i) {
      expectNear(c.crossings[i].first, tracer.crossings[i].at, 1e-4f);
      expectNear(c.crossings[i].second, tracer.crossings[i].normal, 1e-4f);
      EXPECT_EQ(-1, tracer.crossings[i].tri);
    }
  }
}

// Floor at 0 and ceiling at 50 (turned and moved for the second probe kind),
// traced from 100 down to -100; the hero's vertical probe as the others.
TEST(TracerTest, CeilingAndGroundHonourLimitsAndSurfaceFilters) {
  struct Case {
    const char* what;
    float ceilingLimit, groundLimit;
    uint32_t middlePP;  // a surface at 10 with this PP; 0: none there
    bool skipWater, skipHurt;
    const char* ground;
    const char* ceiling;
  };
  const Case cases[] = {
      {"the ceiling lies between the limits", 60, 40, 0, false, false, "floor", nullptr},
      {"both found", 25, 25, 0, false, false, "floor", "ceiling"},
      {"nothing below the ground limit", 60, -10, 0, false, false, nullptr, nullptr},
      {"water above the floor wins", 60, 40, PP_WATER, false, false, "middle", nullptr},
      {"water skipped", 60, 40, 0x1000000a, true, false, "floor", nullptr},
      {"hurting ground wins", 60, 40, PP_HURTS | 6, true, false, "middle", nullptr},
      {"hurting ground skipped", 60, 40, PP_HURTS | 6, false, true, "floor", nullptr},
  };
  for (const bool vertical : {false, true}) {
    eRef<eTransform> world = new eTransform(eString("world"), nullptr);
    if (vertical) world->_world = eSRP{eQuat(0, 0, std::sin(0.4f), std::cos(0.4f)), ePoint3(3, -2, 0), 1};
    eTriMesh* floor = floorAt("floor", world, 0, surface(0, 7));
    floorAt("ceiling", world, 50, surface(1));
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << (vertical ? "vertical: " : "free: ") << c.what);
      eTriMesh* middle = c.middlePP ? floorAt("middle", world, 10, surface(c.middlePP)) : nullptr;
      eVerticalTrace probe;
      eFreeDirTrace freeDir;
      eFreeDirTrace& trace = vertical ? probe : freeDir;
      trace._ceilingLimit = c.ceilingLimit;
      trace._groundLimit = c.groundLimit;
      trace._skipWater = c.skipWater;
      trace._skipHurt = c.skipHurt;
      EXPECT_EQ(0, trace.traceScene(world, {5, 5, 100}, {5, 5, -100}));
      EXPECT_FALSE(trace._hitNow);
      EXPECT_EQ(c.ground != nullptr, trace.hasGround());
      EXPECT_EQ(c.ceiling != nullptr, trace.hasCeiling());
      if (c.ground && trace.hasGround()) {
        EXPECT_STREQ(c.ground, trace._groundNode->getName().c_str());
        eTriMesh* ground = static_cast<eTriMesh*>(trace._groundNode);
        EXPECT_EQ(int32_t(ground->getMaterial()->_surface.pp), trace._groundType);
        EXPECT_EQ(ground == floor ? 7 : 0, trace._groundSound);
        expectNear({5, 5, ground == floor ? 0.0f : 10.0f}, trace._groundPoint, 1e-4f);
        expectNear({0, 0, 1}, trace._groundNormal, 1e-4f);
        EXPECT_TRUE(trace._groundTri == 0 || trace._groundTri == 3);
      }
      if (c.ceiling && trace.hasCeiling()) {
        EXPECT_STREQ(c.ceiling, trace._ceilingNode->getName().c_str());
        EXPECT_EQ(1, trace._ceilingType);
        EXPECT_EQ(50, trace._ceilingPoint.z);
      }
      // The hero's probe, attacking or not, finds the same.
      for (const bool attacking : {false, true}) {
        eHeroVerticalTrace hero;
        hero._attacking = attacking;
        hero._ceilingLimit = c.ceilingLimit;
        hero._groundLimit = c.groundLimit;
        hero._skipWater = c.skipWater;
        hero._skipHurt = c.skipHurt;
        hero.traceScene(world, {5, 5, 100}, {5, 5, -100});
        EXPECT_EQ(trace._groundNode, hero._groundNode);
        EXPECT_EQ(trace._groundPoint, hero._groundPoint);
        EXPECT_EQ(trace._ceilingNode, hero._ceilingNode);
        EXPECT_EQ(trace._ceilingType, hero._ceilingType);
      }
      trace.clearResults();
      EXPECT_FALSE(trace.hasGround() || trace.hasCeiling());
      EXPECT_EQ(nullptr, trace._groundNode);
      if (middle) world->detachChild(middle);
    }
    // Equal heights keep the first crossing.
    floorAt("twin", world, 0, surface(3));
    eFreeDirTrace trace;
    trace._ceilingLimit = trace._groundLimit = 25;
    trace.traceScene(world, {5, 5, 100}, {5, 5, -100});
    EXPECT_EQ(floor, trace._groundNode);
  }
}

// A free-direction trace walks a collider only when its box reaches below
// the ground limit or above the ceiling limit, or could beat what is
// recorded.
class CountingTrace : public eFreeDirTrace {
 public:
  int32_t visitTriMesh(eTriMesh* mesh) override {
    visited.push_back(mesh->getName().c_str());
    return eFreeDirTrace::visitTriMesh(mesh);
  }
  std::vector<std::string> visited;
};

TEST_F(CollisionTest, FreeDirectionCollidersAreFilteredByHeight) {
  eGroup* level = new eGroup(eString("level"), scene);
  auto boxed = [&](const char* name, float z) {
    eTriMesh* mesh = floorAt(name, level, z);
    new eALBox(mesh, eBox3{{-51, -51, z - 1}, {51, 51, z + 1}});
    return mesh;
  };
  eRef<eALBox> box = new eALBox;
  box->_overlaps.append(boxed("between", 20));
  box->_overlaps.append(boxed("low", 0));
  box->_overlaps.append(boxed("between again", 20));
  box->_overlaps.append(boxed("high", 50));
  CountingTrace trace;
  trace._groundLimit = 10;
  trace._ceilingLimit = 30;
  trace._from = {0, 5, 100};
  trace._to = {0, 5, -100};
  EXPECT_EQ(0, trace.iterateColliders(box));
  // Once a ground lies below a box, the box may hold a higher one.
  EXPECT_EQ((std::vector<std::string>{"low", "between again", "high"}), trace.visited);
  EXPECT_EQ(0, trace._groundPoint.z);
  EXPECT_EQ(50, trace._ceilingPoint.z);
  box->_overlaps.clear();
}

// Meshes in world space are entered by the plain vertical box test, which
// reads only the start's x and y and the z range, edges included.
TEST(TracerTest, VerticalTracesTestWorldSpaceBoxesPlainly) {
  eRef<eGroup> plain = new eGroup(eString("plain"), nullptr);
  eTriMesh* inWorld = floorAt("in world", plain, 0);
  eRef<eTransform> moved = new eTransform(eString("moved"), nullptr);
  moved->_world = eSRP{eQuat::identity(), ePoint3(0, 0, 1), 1};
  eTriMesh* placed = floorAt("placed", moved, 0);
  eVerticalTrace trace;
  trace._groundLimit = 10;
  trace._ceilingLimit = 50;
  for (eTriMesh* mesh : {inWorld, placed}) {
    trace.traceScene(mesh, {0, 5, 100}, {0, 5, -100});
    EXPECT_EQ(mesh == inWorld, trace._fastBoxTest);
    EXPECT_TRUE(trace.hasGround());
    trace.clearResults();
  }
  const eABB node{{0, 0, 0}, 0, {10, 10, 10}, 0};
  struct Case {
    const char* what;
    ePoint3 from, to;
    bool fast, clipped;
  };
  const Case cases[] = {
      {"down through", {5, 5, 20}, {5, 5, -20}, true, true},
      {"on the corner edge", {10, 10, 20}, {10, 10, 5}, true, true},
      {"ending on the top", {5, 5, 20}, {5, 5, 10}, true, true},
      {"above", {5, 5, 20}, {5, 5, 10.5f}, false, false},
      {"beside", {10.5f, 5, 20}, {10.5f, 5, -20}, false, false},
      {"slanting away: only the start counts", {5, 5, 20}, {50, 5, -20}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    trace._from = trace._localFrom = c.from;
    trace._to = trace._localTo = c.to;
    trace._fastBoxTest = true;
    EXPECT_EQ(c.fast, trace.testBox(node));
    trace._fastBoxTest = false;
    EXPECT_EQ(c.clipped, trace.testBox(node));
  }
}

// The highest ground, water left out; the enemies' probe passes over its own
// actor and over what does not collide with others' movement.
TEST_F(CollisionTest, GroundChecksKeepTheHighestGround) {
  eGroup* level = new eGroup(eString("level"), scene);
  floorAt("floor", level, 0, surface(0));
  floorAt("ledge", level, 5);
  floorAt("water", level, 10, surface(0x1000000a));
  Actor* enemy = new Actor(eString("enemy"), level);
  floorAt("back", enemy, 20);
  eRef<ActorCollisionDouble> collision = new ActorCollisionDouble;
  enemy->_collision = collision;
  eCheckGround check;
  check.traceScene(level, {5, 5, 100}, {5, 5, -100});
  EXPECT_TRUE(check._found);
  expectNear({5, 5, 20}, check._point, 1e-4f);
  expectNear({0, 0, 1}, check._normal, 1e-4f);
  eEnemyCheckGround own;
  own._self = enemy;
  own.traceScene(level, {5, 5, 100}, {5, 5, -100});
  expectNear({5, 5, 5}, own._point, 1e-4f);
  level->childAt(1)->_noCollide = eIsectAction::NO_COLLIDE;
  eEnemyCheckGround other;
  other.traceScene(level, {5, 5, 100}, {5, 5, -100});
  expectNear({5, 5, 20}, other._point, 1e-4f);
  eEnemyCheckGround masked;
  masked._self = enemy;
  masked.traceScene(level, {5, 5, 100}, {5, 5, -100});
  expectNear({5, 5, 0}, masked._point, 1e-4f);
  eCheckGround none;
  none.traceScene(level, {100, 100, 100}, {100, 100, -100});
  EXPECT_FALSE(none._found);
  enemy->_collision = nullptr;
}

// Walls across the path of a tracer running along -x; the facing turns to
// look into the nearest one.
TEST(TracerTest, ClimbWallCheckerFindsTheNearestWallAndItsFacing) {
  auto wall = [](const char* name, eGroup* parent, float x, bool flipped, eMaterial* material) {
    Triangle t{ePoint3(x, -10, -10), ePoint3(x, 10, -10), ePoint3(x, 0, 10)};
    if (flipped) std::swap(t[1], t[2]);
    return meshOf(name, parent, triangleSet({t}), material);
  };
  const eQuat quarter = eAxisAngle{ePoint3(0, 0, 1), 16384}.toQuat();
  for (const bool flipped : {false, true}) {
    SCOPED_TRACE(flipped);
    eRef<eGroup> walls = new eGroup(eString("walls"), nullptr);
    wall("far", walls, 5, flipped, surface(PP_CLIMB));
    wall("bare", walls, 12, flipped, nullptr);
    wall("near", walls, 10, !flipped, surface(0));
    eClimbWallChecker checker;
    checker.traceScene(walls, {20, 0, 0}, {0, 0, 0});
    EXPECT_TRUE(checker._found);
    expectNear({10, 0, 0}, checker._point, 1e-4f);
    EXPECT_EQ(quarter, checker._facing);
    eClimbWallChecker climbOnly;
    climbOnly._climbOnly = true;
    climbOnly.traceScene(walls, {20, 0, 0}, {0, 0, 0});
    expectNear({5, 0, 0}, climbOnly._point, 1e-4f);
    EXPECT_EQ(quarter, climbOnly._facing);
  }
  // A horizontal surface is a wall without a facing.
  eRef<eTriMesh> ground = floorAt("ground", nullptr, 0, surface(0));
  eClimbWallChecker checker;
  checker.traceScene(ground, {0, 5, 10}, {0, 5, -10});
  EXPECT_TRUE(checker._found);
  EXPECT_EQ(eQuat(), checker._facing);
  // Heading (0, -1): half a turn.
  eRef<eTriMesh> south = meshOf("south", nullptr, triangleSet({{ePoint3(-10, 0, -10), ePoint3(10, 0, -10), ePoint3(0, 0, 10)}}), surface(0));
  eClimbWallChecker back;
  back.traceScene(south, {0, -10, 0}, {0, 10, 0});
  EXPECT_EQ((eAxisAngle{ePoint3(0, 0, 1), 32768}.toQuat()), back._facing);
}

// Rolling ground of w by w cells of 10 over shared vertices, made into
// strips (so half its triangles are mirrored), with its tree.
eGeoSet* hillStrips(int w) {
  eGeoSet* set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_BOX_TREE);
  const int n = w + 1;
  set->setVertexCount(n * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x)
      set->_positions[0]->data[y * n + x] =
          ePoint4(10.0f * float(x), 10.0f * float(y), 4 * std::sin(0.7f * float(x)) * std::cos(0.5f * float(y)), 1);
  set->setTriangleCount(2 * w * w);
  uint16_t* out = set->_indices->data;
  for (int y = 0; y < w; ++y)
    for (int x = 0; x < w; ++x) {
      const auto a = uint16_t(y * n + x), b = uint16_t(a + 1), c = uint16_t(a + n), d = uint16_t(c + 1);
      for (const uint16_t v : {a, b, c, b, d, c}) *out++ = v;
    }
  set->stripify(nullptr);
  return set;
}

// The tracers walk a copy of the tree with tight boxes. It must meet what
// the stored tree's walk meets, in the same order, for segments of every
// kind: random ones, vertical ones (tested plainly in world space) at random
// points, on grid lines and through shared corners, flat ones at a corner's
// height, and ones of no length; in meshes in world space and moved ones.
TEST(TracerTest, TightBoxesMeetWhatTheStoredTreeMeets) {
  eRef<eGeoSet> hills = hillStrips(24);
  eRef<eGeoSet> rubble = triangleSet(soup(600, 5));
  ASSERT_NE(nullptr, hills->_stripLengths.get());
  eRef<eGroup> world = new eGroup(eString("world"), nullptr);
  meshOf("hills", world, hills);
  meshOf("rubble", world, rubble);
  eRef<eTransform> moved = new eTransform(eString("moved"), nullptr);
  moved->_world = eSRP{eQuat(0, std::sin(0.2f), 0, std::cos(0.2f)), ePoint3(3, -7, 2), 1.5f};
  meshOf("moved hills", moved, hills);
  meshOf("moved rubble", moved, rubble);
  for (eGeoSet* set : {hills.get(), rubble.get()}) ASSERT_NE(nullptr, currentTightTree(*set));

  struct Segment {
    ePoint3 from, to;
    bool vertical;
  };
  std::vector<Segment> segments;
  std::mt19937 random(3);
  std::uniform_real_distribution<float> across(-520, 520), ground(-5, 245);
  for (int i = 0; i < 400; ++i) {
    segments.push_back({{across(random), across(random), across(random)},
                        {across(random), across(random), across(random)}, false});
    const float x = ground(random), y = ground(random);
    segments.push_back({{x, y, 60}, {x, y, -60}, true});
  }
  for (int i = 0; i <= 24; i += 3)
    for (int j = 0; j <= 24; j += 4) {
      const ePoint3 corner = hills->_positions[0]->data[j * 25 + i].xyz();
      segments.push_back({corner + ePoint3(0, 0, 9), corner - ePoint3(0, 0, 9), true});
      segments.push_back({{corner.x, ground(random), 50}, {corner.x, ground(random), -50}, false});
      segments.push_back({{-5, corner.y, corner.z}, {250, corner.y, corner.z}, false});
      segments.push_back({corner, corner, true});
    }

  // Every crossing of every trace, run plainly and as a vertical trace.
  auto traceAll = [&] {
    std::vector<std::vector<Crossing>> all;
    for (eNode* root : {static_cast<eNode*>(world.get()), static_cast<eNode*>(moved.get())})
      for (const Segment& s : segments) {
        Recorder plain;
        plain.traceScene(root, s.from, s.to);
        all.push_back(plain.crossings);
        if (!s.vertical) continue;
        TraceRecording<eVerticalTrace> vertical;
        vertical.traceScene(root, s.from, s.to);
        all.push_back(vertical.crossings);
      }
    return all;
  };
  const std::vector<std::vector<Crossing>> tight = traceAll();
  for (eGeoSet* set : {hills.get(), rubble.get()}) set->_tightTree.reset();
  const std::vector<std::vector<Crossing>> stored = traceAll();
  ASSERT_EQ(stored.size(), tight.size());
  size_t crossings = 0;
  for (size_t i = 0; i < stored.size(); ++i) {
    EXPECT_EQ(stored[i], tight[i]) << "trace " << i;
    crossings += stored[i].size();
  }
  EXPECT_GT(crossings, 2000u);
}

// Uneven ground of n by n cells of 10 from `origin`: heights drawn at random
// up to 6 either way (steep enough that neighbours project on different
// axes, no steeper than 60 degrees), each cell split along a diagonal drawn
// at random.
std::vector<Triangle> unevenGround(int n, const ePoint3& origin, std::mt19937& random) {
  std::uniform_real_distribution<float> height(-6, 6);
  std::vector<float> heights(size_t((n + 1) * (n + 1)));
  for (float& h : heights) h = height(random);
  auto corner = [&](int x, int y) {
    return origin + ePoint3(10.0f * float(x), 10.0f * float(y), heights[size_t(y * (n + 1) + x)]);
  };
  std::vector<Triangle> out;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const ePoint3 a = corner(x, y), b = corner(x + 1, y), c = corner(x, y + 1), d = corner(x + 1, y + 1);
      if (random() & 1) {
        out.push_back({a, b, c});
        out.push_back({b, d, c});
      } else {
        out.push_back({a, b, d});
        out.push_back({a, d, c});
      }
    }
  return out;
}

// A probe aimed at a corner or edge of the ground, through the point `at`
// (which rounding leaves within a hair of the edge); it must cross one of
// the triangles that hold the corner (both ends of the edge).
struct Aimed {
  ePoint3 from, to, first, second;
};

// Ground probes must not fall through the seams of level geometry: a
// segment through a shared edge or corner crosses at least one of the
// triangles that hold it, whether it runs straight down (as the vertical
// trace) or slants (less than the ground, so that it crosses it rather
// than grazing a corner), at the origin and near 1e5; and random segments
// from above to below ground cross it somewhere.
TEST(TracerTest, SegmentsThroughSharedEdgesAndCornersNeverFallThrough) {
  std::mt19937 random(65);
  std::uniform_real_distribution<float> along(0.05f, 0.95f), slant(-0.25f, 0.25f);
  constexpr int kCells = 24;
  constexpr float kSpan = 10.0f * kCells;
  for (const ePoint3 origin : {ePoint3(0, 0, 0), ePoint3(1e5f, -1e5f, 1e5f)}) {
    SCOPED_TRACE(testing::Message() << "ground from " << origin.x << ", " << origin.y << ", " << origin.z);
    const std::vector<Triangle> ground = unevenGround(kCells, origin, random);
    eRef<eTriMesh> mesh = meshOf("ground", nullptr, triangleSet(ground));
    ASSERT_NE(nullptr, currentTightTree(*mesh->getGeoSet()));
    // Every edge and corner away from the border, aimed at straight down and
    // along a slant, each edge at a point drawn along it.
    std::vector<Aimed> aimed;
    auto aimAt = [&](const ePoint3& at, const ePoint3& first, const ePoint3& second) {
      aimed.push_back({at + ePoint3(0, 0, 40), at - ePoint3(0, 0, 40), first, second});
      const ePoint3 d(slant(random), slant(random), 1);
      aimed.push_back({at + d * 40, at - d * 40, first, second});
    };
    for (const Triangle& t : ground)
      for (int e = 0; e < 3; ++e) {
        const ePoint3 &a = t[e], &b = t[(e + 1) % 3];
        const ePoint3 lo = origin + ePoint3(1, 1, 0), hi = origin + ePoint3(kSpan - 1, kSpan - 1, 0);
        const bool inner = a.x > lo.x && a.y > lo.y && a.x < hi.x && a.y < hi.y;
        if (inner) aimAt(a, a, a);
        if (inner && b.x > lo.x && b.y > lo.y && b.x < hi.x && b.y < hi.y) aimAt(a + (b - a) * along(random), a, b);
      }
    auto holds = [&](int32_t tri, const Aimed& s) {
      const Triangle& t = ground[size_t(tri / 3)];
      auto has = [&t](const ePoint3& p) { return t[0] == p || t[1] == p || t[2] == p; };
      return has(s.first) && has(s.second);
    };
    int fallsThrough = 0;
    for (const Aimed& s : aimed) {
      const bool vertical = s.from.x == s.to.x && s.from.y == s.to.y;
      TraceRecording<eVerticalTrace> probe;
      Recorder slanted;
      eTracer& tracer = vertical ? static_cast<eTracer&>(probe) : slanted;
      tracer.traceScene(mesh, s.from, s.to);
      const std::vector<Crossing>& crossings = vertical ? probe.crossings : slanted.crossings;
      bool held = false;
      for (const Crossing& c : crossings) held = held || holds(c.tri, s);
      fallsThrough += !held;
    }
    EXPECT_GT(aimed.size(), 5000u);
    EXPECT_EQ(0, fallsThrough) << "of " << aimed.size();

    // Random segments from above the ground to below it, inside its border.
    std::uniform_real_distribution<float> inside(1, kSpan - 1);
    int missed = 0;
    constexpr int kRandom = 20000;
    for (int i = 0; i < kRandom; ++i) {
      Recorder tracer;
      tracer.traceScene(mesh, origin + ePoint3(inside(random), inside(random), 30),
                        origin + ePoint3(inside(random), inside(random), -30));
      missed += tracer.crossings.empty();
    }
    EXPECT_EQ(0, missed) << "of " << kRandom;
  }
}

// A box's top is held exactly to its edges, with no tolerance past them: a
// vertical probe on the plane of a side face or through the top's corner
// finds the top, one float step outside it finds only the ground beside
// the box (a hero pushed out of the box stands there; a tolerant ray test
// would still report the top). The box is one of the benchmark level's,
// far from the origin where a step is 3e-5.
TEST(TracerTest, ABoxTopEndsExactlyAtItsEdges) {
  const float x0 = 0x1.93d24ap+9f, x1 = 0x1.9fd05ap+9f, y0 = 0x1.b7b72ep+8f, y1 = 0x1.d49f0ep+8f;
  const float top = 0x1.9bd0d6p+3f, ground = -4.5f;
  const ePoint3 c4(x0, y0, top), c5(x1, y0, top), c6(x0, y1, top), c7(x1, y1, top);
  const ePoint3 g0(x0 - 50, y0 - 50, ground), g1(x1 + 50, y0 - 50, ground), g2(x0 - 50, y1 + 50, ground),
      g3(x1 + 50, y1 + 50, ground);
  eRef<eTriMesh> mesh = meshOf("box", nullptr, {{c4, c5, c7}, {c4, c7, c6}, {g0, g1, g3}, {g0, g3, g2}});
  const float past = std::nextafter(y1, 1e9f), beside = std::nextafter(x1, 1e9f);
  const float middle = 0x1.9f35c4p+9f;
  struct Case {
    const char* what;
    float x, y;
    bool onTop;
  };
  const Case cases[] = {
      {"on the side face", middle, y1, true},           {"a step past the side face", middle, past, false},
      {"through the top's corner", x1, y1, true},       {"a step beside the corner", beside, y1, false},
      {"a step past the corner", x1, past, false},      {"inside", middle, y1 - 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TraceRecording<eVerticalTrace> probe;
    probe.traceScene(mesh, {c.x, c.y, 100}, {c.x, c.y, -100});
    int tops = 0, grounds = 0;
    for (const Crossing& crossing : probe.crossings) {
      tops += crossing.tri < 6;
      grounds += crossing.tri >= 6;
    }
    EXPECT_EQ(c.onTop, tops > 0);
    EXPECT_EQ(1, grounds);
  }
}

// The copy serves only while its set keeps the arrays it was made from and
// no modifier moves the vertices; until then the stored tree, whose boxes
// have room, still finds ground moved a little. Loaded sets and clones have
// it; a tree deeper than the walk allows has none, one just within it is
// walked to its last triangle.
TEST(TracerTest, TightBoxesServeOnlyTheirSet) {
  eRef<eTriMesh> square = floorAt("square", nullptr, 0);
  eGeoSet* set = square->getGeoSet();
  ASSERT_NE(nullptr, currentTightTree(*set));
  auto groundAt = [&square] {
    Recorder probe;
    probe.traceScene(square, {5, 5, 10}, {5, 5, 0.25f});
    return probe.crossings.empty() ? -1.0f : probe.crossings[0].at.z;
  };
  eRef<eGeoArray<ePoint4>> original = set->_positions[0];
  eRef<eGeoArray<ePoint4>> raised = new e3fXArray(original->count);
  for (int32_t i = 0; i < original->count; ++i) raised->data[i] = ePoint4(original->data[i].xyz() + ePoint3(0, 0, 0.5f), 1);
  set->_positions[0] = raised;
  EXPECT_EQ(nullptr, currentTightTree(*set));
  EXPECT_NEAR(0.5f, groundAt(), 1e-5f);
  set->_positions[0] = original;
  ASSERT_NE(nullptr, currentTightTree(*set));
  EXPECT_EQ(-1.0f, groundAt());
  set->_flags |= eGeoSet::HAS_MODIFIER;
  for (int32_t i = 0; i < original->count; ++i) original->data[i].z = 0.5f;
  EXPECT_EQ(nullptr, currentTightTree(*set));
  EXPECT_NEAR(0.5f, groundAt(), 1e-5f);

  eRef<eGeoSet> hills = hillStrips(4);
  eRef<eGeoSet> loaded = loadedRef<eGeoSet>(saved(hills));
  ASSERT_NE(nullptr, loaded.get());
  EXPECT_NE(nullptr, currentTightTree(*loaded));
  eCloner cloner(1);
  eRef<eGeoSet> clone = cloner.cloneAs(hills.get());
  EXPECT_EQ(currentTightTree(*hills), currentTightTree(*clone));

  eRef<eGeoSet> tooDeep = chainSet(eGeoSet::kMaxABBDepth + 2);
  EXPECT_EQ(nullptr, tooDeep->_tightTree.get());
  eRef<eTriMesh> deepest = meshOf("deepest", nullptr, chainSet(eGeoSet::kMaxABBDepth + 1));
  ASSERT_NE(nullptr, currentTightTree(*deepest->getGeoSet()));
  Recorder through;
  through.traceScene(deepest, {0.2f, 0.2f, 1}, {0.2f, 0.2f, -1});
  ASSERT_EQ(size_t(eGeoSet::kMaxABBDepth + 1), through.crossings.size());
  EXPECT_EQ(3 * eGeoSet::kMaxABBDepth, through.crossings.front().tri);
  EXPECT_EQ(0, through.crossings.back().tri);
}

// As a traversal action only plain meshes that collide are visited and
// counted; an answer of 2 ends the walk. The statistics line and its
// drawing; the three-point test only warns.
TEST(TracerTest, TraversalStatisticsAndWarning) {
  eRef<eGroup> root = new eGroup(eString("root"), nullptr);
  floorAt("first", root, 0);
  floorAt("ignored", root, 5)->_noCollide = eIsectAction::NO_COLLISION;
  eCylNode* shape = new eCylNode;
  shape->_radius = 100;
  shape->_height = 100;
  root->attachChild(shape, -1);
  floorAt("second", root, 10);
  floorAt("third", root, 20);
  Recorder tracer;
  tracer._from = {5, 5, 100};
  tracer._to = {5, 5, -100};
  root->traverse(&tracer);
  EXPECT_EQ(3, tracer._objects);
  EXPECT_EQ(3u, tracer.crossings.size());
  Recorder stopping;
  stopping.answer = 2;
  stopping._from = tracer._from;
  stopping._to = tracer._to;
  root->traverse(&stopping);
  EXPECT_EQ(1, stopping._objects);

  tracer.resetStats();
  EXPECT_STREQ("no traces", tracer.statsText().c_str());
  tracer.traceScene(root, {5, 5, 100}, {5, 5, -100});
  tracer.traceScene(root, {5, 5, 100}, {5, 5, -100});
  tracer._objects = 3;
  EXPECT_STREQ("2 traces, 3 objects [  1.50 o/t], 0 tris [  0.00 t/t], 0 abb nodes [  0.00 n/t]",
               tracer.statsText().c_str());
  glwin::begin();
  eRef<eDrawContext> context = new eDrawContext;
  tracer.drawStats(2, 2);
  EXPECT_GT(glwin::litPixels(), 50);

  std::ostringstream out;
  std::streambuf* saved = std::cout.rdbuf(out.rdbuf());
  EXPECT_EQ(0, tracer.processTriPoints({0, 0, 0}, {1, 0, 0}, {0, 1, 0}));
  std::cout.rdbuf(saved);
  EXPECT_EQ("WARNING : eTracer::processTri(ePoint3,ePoint3,ePoint3) - nie powiniens tu byc....\n", out.str());
}

// The level preparation's ground probe is installed: it finds drawn ground
// without collision, skips hidden meshes, and proxy instances take their
// shade from the ground's vertex colours instead of white.
TEST_F(CollisionTest, LevelPreparationProbesRealGround) {
  ASSERT_EQ(traceVerticalNoCollision, theLevelPrepHooks.traceVertical);
  eGroup* level = new eGroup(eString("level"), scene);
  eRef<eGeoSet> set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_COLORS);
  set->setVertexCount(3);
  const ePoint4 corners[3] = {{-50, -50, 0, 1}, {50, -50, 0, 1}, {0, 50, 0, 1}};
  for (int32_t i = 0; i < 3; ++i) {
    set->_positions[0]->data[i] = corners[i];
    set->_colors->data[i] = {0.5f, 0.5f, 0.5f, 1};
  }
  eTriMesh* ground = meshOf("ground", level, set);
  ground->setFlag(NF_FROZEN);
  new eALBox(ground, eBox3{{-51, -51, -1}, {51, 51, 1}});
  eTriMesh* hidden = floorAt("hidden", level, 2);
  hidden->setHidden(true);
  new eALBox(hidden, eBox3{{-51, -51, 1}, {51, 51, 3}});
  ePivot* owner = new ePivot(eString("owner"), level);
  eALBox* query = boxOfKind(owner, eALBox::INTERACTIVE, {{-10, -10, -500}, {10, 10, 500}});
  ASSERT_EQ(2, query->_overlaps.count);

  eGroundHit hit, ceiling;
  traceVerticalNoCollision(query, {0, 0, -500}, {0, 0, 500}, 100, hit, ceiling);
  EXPECT_EQ(ground, hit.mesh);
  EXPECT_EQ(0, hit.triangle);
  EXPECT_EQ(nullptr, ceiling.mesh);

  eProxy* barrel = new eProxy;
  barrel->setName(eString("barrel"));
  barrel->_fileName = eString("barrel.ar");
  new eGroup(eString("object"), barrel);
  barrel->setFlag(eProxy::NF_PROXY_LOADED);
  level->attachChild(barrel, -1);
  const uint32_t seed = g_randomSeed;
  g_randomSeed = 18;
  convertProxyToPX_OCC(level, query, "barrel.ar");
  g_randomSeed = seed;
  eMultiTransform* mx = nullptr;
  for (int32_t i = 0; i < level->childCount() && !mx; ++i) mx = eKindCast<eMultiTransform>(level->childAt(i));
  ASSERT_NE(nullptr, mx);
  EXPECT_EQ(0x7A7A7Au, mx->getInstanceColor(0));
}

}  // namespace
