// The volume queries over meshes, shape nodes and collision gadgets: where
// each stops, which gadgets count, what the box query's callback answers,
// the enemies' touched list and the ledge test with its drawing.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "collision/CollisionPrimitive.h"
#include "collision/CollisionStats.h"
#include "collision/EdgeIsectAction.h"
#include "collision/ShapeTests.h"
#include "collision/VolumeQueries.h"
#include "core/math/AxisAngle.h"
#include "jix/Actor.h"
#include "jix/Gadget.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"
#include "scene/ShapeNodes.h"
#include "scene/TriMesh.h"
#include "tests/collision/mesh_fixture.h"
#include "tests/collision/boxtree_fixture.h"
#include "tests/collision/collision_fixture.h"
#include "tests/collision/gadget_fixture.h"
#include "tests/collision/query_gadget_double.h"
#include "tests/support/gl/GlWindow.h"

namespace {

eTransform* placedNamed(const char* name, const eSRP& world) {
  eTransform* t = new eTransform(eString(name), nullptr);
  t->_world = world;
  return t;
}

template <class Shape>
Shape* shapeNode(eTransform* parent, float radius, float height = 0) {
  Shape* node = new Shape;
  node->_radius = radius;
  if constexpr (requires { node->_height; }) node->_height = height;
  node->_noCollide = 0;
  parent->attachChild(node, -1);
  return node;
}


// The triangles of a mesh that reach onTriHit.
template <class Query>
class TriangleLog : public Query {
 public:
  using Query::Query;
  int32_t onTriHit(const ePoint3& at, eNode* node, int32_t tri, const float* n) override {
    tris.insert(tri);
    ++calls;
    return Query::onTriHit(at, node, tri, n);
  }
  std::set<int32_t> tris;
  int32_t calls = 0;
};

// A terrain of 32 triangles under a cylinder that reaches many of them: a
// find-first query stops at the first touching triangle, a find-all one
// hands every touching triangle to onTriHit.
TEST_F(CollisionTest, CylinderQueryStopsAtTheFirstTouchingTriangleUnlessFindAll) {
  eRef<eTriMesh> ground = meshOf("ground", nullptr, terrain(4, 4));
  eRef<eALBox> box = new eALBox;
  box->_overlaps.append(ground);
  std::set<int32_t> touching;
  eRef<eGeoArray<uint32_t>> list = ground->getGeoSet()->getTriangleList();
  for (int32_t i = 0; i < list->count; ++i) {
    eCylinderIsectAction probe(12, 6, 20, 20, 2);
    if (cylinderVsTriangle(probe, 12, 6, ePoint3(20, 20, 2), ground, eSRP::identity(), int32_t(list->data[i])))
      touching.insert(int32_t(list->data[i]));
  }
  ASSERT_GT(touching.size(), 4u);
  ASSERT_LT(touching.size(), size_t(list->count));

  TriangleLog<eCylinderIsectAction> first(12, 6, 20, 20, 2);
  EXPECT_TRUE(first.iterateColliders(box));
  EXPECT_EQ(1u, first.tris.size());
  EXPECT_TRUE(touching.count(*first.tris.begin()));

  TriangleLog<eCylinderIsectAction> all(12, 6, 20, 20, 2);
  all._findAll = 1;
  EXPECT_TRUE(all.iterateColliders(box));
  EXPECT_EQ(touching, all.tris);

  TriangleLog<eCylinderIsectAction> above(12, 6, 20, 20, 10);
  EXPECT_FALSE(above.iterateColliders(box));
  box->_overlaps.clear();
}

// Shape nodes in their transforms and collision gadgets at their positions,
// against a vertical cylinder of radius 1 and height 2.
TEST(VolumeQueryTest, CylinderQueryMeetsShapeNodesAndGadgets) {
  eRef<eTransform> post = placedNamed("post", {eQuat::identity(), ePoint3(10, 0, 0), 1});
  eCylNode* cylinder = shapeNode<eCylNode>(post, 2, 6);  // z 0 to 6
  eRef<eTransform> ball = placedNamed("ball", {eQuat::identity(), ePoint3(0, 10, 0), 1});
  eSphNode* sphere = shapeNode<eSphNode>(ball, 2);
  const struct {
    const char* what;
    ePoint3 centre;
    bool cylinderHit, sphereHit;
  } cases[] = {
      {"beside the post", {12.5f, 0, 3}, true, false},
      {"clear of the post", {13.5f, 0, 3}, false, false},
      {"on top of the post", {10, 0, 6.9f}, true, false},
      {"above the post", {10, 0, 7.1f}, false, false},
      {"beside the ball", {0, 12.5f, 0}, false, true},
      {"over the ball", {0, 10, 3.1f}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const int32_t findAll : {0, 1}) {
      eCylinderIsectAction query(1, 2, c.centre.x, c.centre.y, c.centre.z);
      query._findAll = findAll;
      EXPECT_EQ(c.cylinderHit && !findAll ? 1 : 0, post->accept(&query));
      EXPECT_EQ(c.cylinderHit, query._hitNow);
      query._hitNow = false;
      EXPECT_EQ(c.sphereHit && !findAll ? 1 : 0, ball->accept(&query));
      EXPECT_EQ(c.sphereHit, query._hitNow);
    }
  }
  // A lying post: only its own axis against the query's reaches it.
  eRef<eTransform> lying =
      placedNamed("lying", {eAxisAngle{ePoint3(0, -1, 0), 16384}.toQuat(), ePoint3(-10, 0, 0), 1});
  shapeNode<eCylNode>(lying, 1, 20);  // x from -10 to 10 at z = 0
  // Crossed axes meet through the segment test, which reports without
  // stopping: the node has hit, the visit answers 0.
  eCylinderIsectAction across(1, 4, 0, 1.5f, 0);
  EXPECT_EQ(0, lying->accept(&across));
  EXPECT_TRUE(across._hitNow);
  eCylinderIsectAction beside(1, 4, 0, 3, 0);
  EXPECT_EQ(0, lying->accept(&beside));
  EXPECT_FALSE(beside._hitNow);
  (void)cylinder;
  (void)sphere;

  GadgetDouble barrel({2.5f, 0, 0}, 2, 2, false), coin({0, 0, 1.4f}, 0.5f, 0, false);
  eCylinderIsectAction query(1, 2, 0, 0, 0);
  EXPECT_EQ(1, query.visitCollisionCylinder(&barrel));
  EXPECT_EQ(1, query.visitCollisionSphere(&coin));
  barrel.at.x = 3;
  coin.at.z = 1.6f;
  query._hitNow = false;
  EXPECT_EQ(0, query.visitCollisionCylinder(&barrel));
  EXPECT_EQ(0, query.visitCollisionSphere(&coin));
  EXPECT_FALSE(query._hitNow);
}

// Gadgets that do not answer the hero count only with _allGadgets; sphere
// tests are counted for the profiler.
TEST(VolumeQueryTest, SphereQueryGatesGadgetsAndCountsSphereTests) {
  const struct {
    bool heroResponse, allGadgets, tested;
  } cases[] = {{false, false, false}, {true, false, true}, {false, true, true}, {true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.heroResponse << c.allGadgets);
    GadgetDouble ball({1.5f, 0, 0}, 1, 0, c.heroResponse), post({0, 2.5f, 0}, 2, 4, c.heroResponse);
    eSphereIsectAction query(1, 0, 0, 0);
    query._allGadgets = c.allGadgets;
    const int32_t before = collisionCounters.sphNodeTests;
    EXPECT_EQ(c.tested ? 1 : 0, query.visitCollisionSphere(&ball));
    EXPECT_EQ(c.tested ? 1 : 0, query.visitCollisionCylinder(&post));
    EXPECT_EQ(c.tested, query._hitNow);
    EXPECT_EQ(before + (c.tested ? 1 : 0), collisionCounters.sphNodeTests);
  }
}

// The same through an actor with real gadgets: a ball of radius 1 at
// (1.5, 0, 0) and a post of radius 2 and height 4 at (0, 2.5, 0), met only
// while their state is entered.
using RealGadgetQueryTest = GadgetTest;
TEST_F(RealGadgetQueryTest, VolumeQueriesMeetTheGadgetsOfAnEnteredState) {
  const int32_t ball = add(&eCollisionSphere::typeInfo, "ball");
  const int32_t post = add(&eCollisionCylinder::typeInfo, "post");
  Actor* actor = makeActor();
  start(actor);
  eCollisionSphere* sphere = at<eCollisionSphere>(actor, ball);
  eCollisionCylinder* cylinder = at<eCollisionCylinder>(actor, post);
  sphere->_r = 1;
  sphere->_offsetX = 1.5f;
  cylinder->_r = 2;
  cylinder->_h = 4;
  cylinder->_offsetY = 2.5f;
  const struct {
    bool heroResponse, allGadgets, entered;
    int32_t sphereQuery, cylinderQuery;
  } cases[] = {
      {false, false, true, 0, 1}, {true, false, true, 1, 1}, {false, true, true, 1, 1}, {true, true, false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.heroResponse << c.allGadgets << c.entered);
    if (!c.entered) shiftTo(actor, away);
    sphere->_heroResponse = cylinder->_heroResponse = c.heroResponse;
    eSphereIsectAction bySphere(1, 0, 0, 0);
    bySphere._allGadgets = c.allGadgets;
    EXPECT_EQ(c.sphereQuery, actor->accept(&bySphere));
    eCylinderIsectAction byCylinder(1, 2, 0, 0, 0);
    EXPECT_EQ(c.cylinderQuery, actor->accept(&byCylinder));
  }
}

// Sphere nodes use their own radius at their transform's position, whatever
// the scale, and are not filtered by their box; cylinder nodes are local
// cylinders. Meshes under a turned and scaled transform are met in their
// space.
TEST(VolumeQueryTest, SphereQueryMeetsNodesAndMeshesInTheirSpaces) {
  eRef<eTransform> small = placedNamed("small", {eQuat::identity(), ePoint3(0, 0, 0), 0.5f});
  shapeNode<eSphNode>(small, 2);
  const int32_t before = collisionCounters.sphNodeTests;
  eSphereIsectAction near(1, 2.5f, 0, 0);
  EXPECT_EQ(1, small->accept(&near));
  EXPECT_EQ(before + 1, collisionCounters.sphNodeTests);
  eSphereIsectAction far(1, 3.5f, 0, 0);
  EXPECT_EQ(0, small->accept(&far));

  eRef<eTransform> post = placedNamed("post", {eQuat::identity(), ePoint3(0, 0, 10), 2});
  shapeNode<eCylNode>(post, 1, 2);  // radius 2, z 10 to 14
  eSphereIsectAction top(2, 0, 0, 15.9f);
  EXPECT_EQ(1, post->accept(&top));
  eSphereIsectAction over(2, 0, 0, 16.5f);
  EXPECT_EQ(0, post->accept(&over));

  const eQuat turn = eAxisAngle{ePoint3(1, 0, 0), 8192}.toQuat();
  eRef<eTransform> slope = placedNamed("slope", {turn, ePoint3(5, 5, 5), 2});
  floorAt("ground", slope, 0);
  const ePoint3 up = turn.rotate(ePoint3(0, 0, 1));
  for (const float lift : {1.5f, 2.5f}) {
    SCOPED_TRACE(lift);
    const ePoint3 at = ePoint3(5, 5, 5) + turn.rotate(ePoint3(10, -4, 0)) * 2 + up * lift;
    TriangleLog<eSphereIsectAction> query(2, at.x, at.y, at.z);
    EXPECT_EQ(lift < 2 ? 1 : 0, slope->accept(&query));
    EXPECT_EQ(lift < 2, query.calls == 1);
  }
}

// The box query's callback stops the triangle test unless find-all is
// exactly 1; the contact points are not kept.
TEST(VolumeQueryTest, BoxQueryStopsUnlessFindAllIsOne) {
  eRef<eTriMesh> level = floorAt("level", nullptr, 0);
  const eQuat quarter = eAxisAngle{ePoint3(0, 0, 1), 16384}.toQuat();
  for (const int32_t findAll : {0, 1, 2}) {
    SCOPED_TRACE(findAll);
    TriangleLog<eBoxIsectAction> query(-1, -2, -1, 1, 2, 1, 10, 10, 0, quarter.x, quarter.y, quarter.z, quarter.w);
    query._findAll = findAll;
    EXPECT_EQ(findAll == 1 ? 0 : 1, query.eBoxIsectAction::onTriHit(ePoint3(), level, 0, nullptr));
    query._hitNow = false;
    query.calls = 0;
    EXPECT_EQ(findAll ? 0 : 1, level->accept(&query));
    EXPECT_TRUE(query._hitNow);
    // Four upright edges cross the level; only find-all 1 hears them all.
    EXPECT_EQ(findAll == 1 ? 4 : 1, query.calls);
  }
  eBoxIsectAction box(-1, -2, -3, 1, 2, 3, 10, 10, 0, quarter.x, quarter.y, quarter.z, quarter.w);
  eBox3 world;
  box.getWorldBox(world);
  EXPECT_TRUE(world.min.nearlyEquals({8, 9, -3}, 1e-5f));
  EXPECT_TRUE(world.max.nearlyEquals({12, 11, 3}, 1e-5f));
  // Shape nodes are not the box's business.
  eRef<eTransform> post = placedNamed("post", {eQuat::identity(), ePoint3(10, 10, -5), 1});
  shapeNode<eCylNode>(post, 5, 10);
  EXPECT_EQ(0, post->accept(&box));
  EXPECT_FALSE(box._hitNow);
}

// A cylinder of radius 1 and height 4 lying along x from the origin (its
// base is its centre lowered by half its height, in world z).
TEST(VolumeQueryTest, OrientedCylinderQueryWorksInItsFrame) {
  const eQuat lying = eAxisAngle{ePoint3(0, -1, 0), 16384}.toQuat();
  eOCylinderIsectAction query(1, 4, 0, 0, 2, lying.x, lying.y, lying.z, lying.w);
  EXPECT_TRUE(query._frame.position.nearlyEquals({0, 0, 0}, 1e-6f));
  eBox3 world;
  query.getWorldBox(world);
  EXPECT_TRUE(world.min.nearlyEquals({0, -1, -1}, 1e-5f));
  EXPECT_TRUE(world.max.nearlyEquals({4, 1, 1}, 1e-5f));
  for (const float x : {3.0f, 5.0f}) {
    SCOPED_TRACE(x);
    eRef<eTriMesh> wall = meshOf("wall", nullptr, {{ePoint3(x, -50, -50), ePoint3(x, 50, -50), ePoint3(x, 0, 50)}});
    eOCylinderIsectAction q(1, 4, 0, 0, 2, lying.x, lying.y, lying.z, lying.w);
    EXPECT_EQ(x < 4 ? 1 : 0, wall->accept(&q));
  }
  eRef<eTransform> ball = placedNamed("ball", {eQuat::identity(), ePoint3(2, 0, 2.5f), 1});
  shapeNode<eSphNode>(ball, 1);
  EXPECT_EQ(0, ball->accept(&query));
  ball->_world.position.z = 1.9f;
  EXPECT_EQ(1, ball->accept(&query));
  GadgetDouble post({2, 0, 0}, 5, 5, true), pebble({2, 0, 1.9f}, 1, 0, true);
  EXPECT_EQ(0, query.visitCollisionCylinder(&post));
  EXPECT_EQ(1, query.visitCollisionSphere(&pebble));
}

// Every collider is tested (find-all); within one collider the meshes
// visited after the first contact are listed too, and the actor after its
// meshes; nodes that do not collide with others' movement are skipped.
TEST_F(CollisionTest, EnemyQueryListsWhatItTouched) {
  eGroup* level = new eGroup(eString("level"), scene);
  eTriMesh* floor = floorAt("floor", level, 0);
  floorAt("far", level, 50);
  eTriMesh* masked = floorAt("masked", level, 1);
  masked->_noCollide = eIsectAction::NO_COLLIDE;
  Actor* enemy = new Actor(eString("enemy"), level);
  eTriMesh* body = floorAt("body", enemy, 2);
  eTriMesh* hat = floorAt("hat", enemy, 40);
  eRef<ActorCollisionDouble> collision = new ActorCollisionDouble;
  enemy->_collision = collision;
  eRef<eALBox> box = new eALBox;
  for (int32_t i = 0; i < level->childCount(); ++i) box->_overlaps.append(level->childAt(i));
  eEnemyIA query(5, 4, 0, 0, 1);
  EXPECT_EQ(1, query._findAll);
  for (int run = 0; run < 2; ++run) {
    EXPECT_TRUE(query.iterateColliders(box));
    EXPECT_EQ((std::vector<eNode*>{floor, body, hat, enemy}),
              std::vector<eNode*>(query._touched.begin(), query._touched.end()));
  }
  box->_overlaps.clear();
  enemy->_collision = nullptr;
}

// The ledge test in a frame turned a quarter about z, at (100, 50, 0) with
// the offset (0, 0, 2) and radius 5: segments given in that frame.
TEST(VolumeQueryTest, EdgesGrabWhenTheyCrossTheZoneWidely) {
  const eQuat quarter = eAxisAngle{ePoint3(0, 0, 1), 16384}.toQuat();
  const ePoint3 position(100, 50, 0), offset(0, 0, 2);
  auto world = [&](const ePoint3& p) { return position + quarter.rotate(p + offset); };
  const struct {
    const char* what;
    std::vector<ePoint3> segments;  // frame points, two per segment
    int32_t grabbed;                // segment index, -1: none
    bool swapped;                   // start and end given back the other way round
  } cases[] = {
      {"one end at x = -5", {{-5, 2, 0}, {10, 2, 0}}, -1, false},
      {"both ends on one side", {{-20, 2, 0}, {-10, 2, 0}}, -1, false},
      {"ends at -10 and 10", {{-10, 2, 0}, {10, 2, 0}}, 0, true},
      {"ends at -10 and 10, the other side", {{-10, -2, 0}, {10, -2, 0}}, 0, false},
      {"ends at 10 and -10, the other side", {{10, -2, 1}, {-10, -2, 1}}, 0, true},
      {"crossing beyond the radius", {{-10, 4, 4}, {10, 4, 4}}, -1, false},
      {"the second segment", {{-10, 6, 0}, {10, 6, 0}, {-20, 1, 0}, {20, 1, 0}}, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    eRef<eGroup> root = new eGroup(eString("root"), nullptr);
    floorAt("skipped", root, 2);
    eTransform* holder = new eTransform(eString("holder"), root);
    holder->_world = {eQuat::identity(), ePoint3(3, 4, 5), 1};
    eGeoEdge* edge = new eGeoEdge;
    edge->_noCollide = 0;
    edge->_points = new eGeoArray<ePoint4>(int32_t(c.segments.size()));
    for (size_t i = 0; i < c.segments.size(); ++i)
      edge->_points->data[i] = ePoint4(world(c.segments[i]) - ePoint3(3, 4, 5), 1);
    holder->attachChild(edge, -1);
    eEdgeIsectAction query;
    query._radius = 5;
    query._position = position;
    query._offset = offset;
    query._rotation = quarter;
    EXPECT_EQ(c.grabbed >= 0 ? 2 : 0, root->accept(&query));
    EXPECT_EQ(c.grabbed >= 0, query._found);
    if (c.grabbed < 0) {
      EXPECT_EQ(nullptr, query._edgeNode);
      continue;
    }
    EXPECT_EQ(edge, query._edgeNode);
    const ePoint3 a = c.segments[size_t(2 * c.grabbed)];
    const ePoint3 grab = world(ePoint3(0, a.y, a.z));
    EXPECT_TRUE(query._hitPoint.nearlyEquals(grab - ePoint3(3, 4, 5), 1e-4f));
    // The frame's x runs along world y: the edge runs along y, its normal
    // along x, toward the query, and start to end turn around it as a
    // stored edge's ends turn around its own.
    const ePoint3 toQuery = position - grab;
    EXPECT_GT(query._edgeNormal.x * toQuery.x + query._edgeNormal.y * toQuery.y, 0);
    EXPECT_NEAR(1, std::fabs(query._edgeNormal.x), 1e-5f);
    const ePoint3 along = query._edgeEnd - query._edgeStart;
    EXPECT_TRUE(query._edgeNormal.nearlyEquals(ePoint3(-along.y, along.x, 0).normalized(), 1e-5f));
    const ePoint3 first = edge->_points->data[2 * c.grabbed].xyz(), second = edge->_points->data[2 * c.grabbed + 1].xyz();
    EXPECT_EQ(c.swapped ? second : first, query._edgeStart);
    EXPECT_EQ(c.swapped ? first : second, query._edgeEnd);
  }
}

// The grab zone: a white wire cylinder around the offset point, only while
// the debug key 'w' is on.
TEST(VolumeQueryTest, GrabZoneDrawsUnderItsDebugKey) {
  eEdgeIsectAction query;
  query._radius = 10;
  query._position = ePoint3(30, 30, 0);
  query._offset = ePoint3(2, 2, 0);
  const uint8_t saved = getDebugKeyCount('w');
  eRef<eDrawContext> context = new eDrawContext;
  for (const uint8_t key : {0, 1}) {
    SCOPED_TRACE(key);
    setDebugKeyCount('w', key);
    glwin::begin();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, glwin::width(), 0, glwin::height(), -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    query.drawDebug(*context);
    if (!key) {
      EXPECT_EQ(0, glwin::litPixels());
      continue;
    }
    // Seen from above: the ring of radius 10 around (32, 32).
    const glwin::Bounds b = glwin::litBounds();
    EXPECT_NEAR(22, b.x0, 1);
    EXPECT_NEAR(42, b.x1, 1);
    EXPECT_NEAR(22, b.y0, 1);
    EXPECT_NEAR(42, b.y1, 1);
    EXPECT_EQ(0u, glwin::pixel(32, 32));
    EXPECT_EQ(0xFFFFFFu, glwin::pixel(b.x1, 32) | glwin::pixel(b.x1 - 1, 32) | glwin::pixel(b.x1, 31));
  }
  setDebugKeyCount('w', saved);
}

}  // namespace
