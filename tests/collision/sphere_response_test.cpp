// Pushing a sphere out of the level: triangle faces, edges and corners,
// cylinder and sphere nodes, collision gadgets, the resolution of several
// contacts with its projection, surfaces, the list's limit and the debug key.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

#include "collision/SphereResponse.h"
#include "jix/Actor.h"
#include "render/Material.h"
#include "scene/DebugKeys.h"
#include "scene/ShapeNodes.h"
#include "scene/TriMesh.h"
#include "tests/collision/mesh_fixture.h"
#include "tests/collision/boxtree_fixture.h"
#include "tests/collision/collision_fixture.h"
#include "tests/collision/query_gadget_double.h"
#include "tests/support/stream_capture.h"

namespace {

eTransform* placed(const eSRP& world) {
  eTransform* t = new eTransform(eString("place"), nullptr);
  t->_world = world;
  return t;
}

eTriMesh* surfaceMesh(eGroup* parent, const std::vector<Triangle>& triangles, uint32_t pp = 0) {
  eTriMesh* mesh = new eTriMesh;
  mesh->setName(eString("mesh"));
  mesh->setGeoSet(triangleSet(triangles));
  eMaterial* material = new eMaterial(nullptr);
  material->_surface.pp = pp;
  mesh->setMaterial(material);
  parent->attachChild(mesh, -1);
  return mesh;
}

// The query after one walk over the subtree.
struct Pushed {
  Pushed(eNode* root, float radius, const ePoint3& centre) {
    query.begin(radius, centre.x, centre.y, centre.z);
    root->accept(&query);
    query.resolve();
  }
  eSphereResponseIA query;
};


// The triangle (0, 0), (100, 0), (0, 100) at z = 0 facing up, met by a
// sphere of radius 20 over its face, beyond an edge, beyond a corner, too
// high and from behind.
TEST(SphereResponseTest, ATriangleIsMetByItsFaceAnEdgeOrACorner) {
  eRef<eTransform> level = placed(eSRP::identity());
  surfaceMesh(level, {{ePoint3(0, 0, 0), ePoint3(100, 0, 0), ePoint3(0, 100, 0)}});
  const struct {
    const char* what;
    ePoint3 centre;
    int32_t kind;
    float push;  // straight up
  } cases[] = {
      {"15 over the face", {20, 20, 15}, eSphereResponseIA::CUT_TRI, 5},
      {"10 over, 10 beyond an edge", {50, -10, 10}, eSphereResponseIA::CUT_EDGE, std::sqrt(300.0f) - 10},
      // 14.14 beyond the hypotenuse in the plane.
      {"beyond the hypotenuse", {60, 60, 10}, eSphereResponseIA::CUT_EDGE, std::sqrt(200.0f) - 10},
      {"beyond a corner", {-5, -5, 10}, eSphereResponseIA::V_INSIDE, std::sqrt(350.0f) - 10},
      {"beyond an edge, one end inside", {5, -10, 10}, eSphereResponseIA::CUT_EDGE, std::sqrt(300.0f) - 10},
      {"beyond two edges near a corner", {-15, -5, 10}, eSphereResponseIA::V_INSIDE, std::sqrt(150.0f) - 10},
      {"25 over the face", {20, 20, 25}, -1, 0},
      {"far beyond a corner", {-15, -15, 10}, -1, 0},
      {"15 under the face", {20, 20, -15}, eSphereResponseIA::CUT_TRI, 35},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pushed pushed(level, 20, c.centre);
    const eSphereResponseIA& q = pushed.query;
    ASSERT_EQ(c.kind >= 0 ? 1 : 0, q._contactCount);
    EXPECT_EQ(c.kind >= 0, q._hitNow);
    if (c.kind >= 0) {
      EXPECT_EQ(c.kind, q._contacts[0].kind);
    }
    expectNear(ePoint3(0, 0, c.push), q.getPushOut());
    EXPECT_FALSE(q._pushProjected);
  }
}

// A mirroring transform keeps the face's outer side and its inside: the
// floor at z = 10, mirrored, pushes like a plain one.
TEST(SphereResponseTest, AMirroredFloorPushesLikeAPlainOne) {
  eRef<eTransform> mirror = placed(eSRP{eQuat::identity(), ePoint3(), -1});
  // In the world: (-50, -50, 10), (0, 50, 10), (50, -50, 10), whose corners
  // wind downwards; mirrored, the face looks up.
  surfaceMesh(mirror, {{ePoint3(50, 50, -10), ePoint3(0, -50, -10), ePoint3(-50, 50, -10)}});
  Pushed pushed(mirror, 20, ePoint3(0, -10, 25));
  ASSERT_EQ(1, pushed.query._contactCount);
  EXPECT_EQ(eSphereResponseIA::CUT_TRI, pushed.query._contacts[0].kind);
  expectNear(ePoint3(0, 0, 5), pushed.query.getPushOut());
}

// Two walls at a right angle add their pushes; two walls of a narrow V
// push against each other, so the later push loses its part along the
// earlier one and the mean normal is made.
TEST(SphereResponseTest, SeveralContactsAddTheirPushesUnlessTheyOppose) {
  {
    eRef<eTransform> corner = placed(eSRP::identity());
    // x = 0 facing +x and y = 0 facing +y.
    surfaceMesh(corner, {{ePoint3(0, -100, 0), ePoint3(0, 100, 0), ePoint3(0, 0, 200)},
                    {ePoint3(-100, 0, 0), ePoint3(0, 0, 200), ePoint3(100, 0, 0)}});
    Pushed pushed(corner, 20, ePoint3(15, 15, 50));
    EXPECT_EQ(2, pushed.query._contactCount);
    expectNear(ePoint3(5, 5, 0), pushed.query.getPushOut());
    EXPECT_FALSE(pushed.query._pushProjected);
    expectNear(ePoint3(), pushed.query._meanNormal);
  }
  {
    // The V opens towards +x with walls 30 degrees off the x axis; the
    // centre lies 15.87 from the wall below (pushed first, the larger
    // distance) and 14.13 from the wall above.
    const float c = 0.8660254f;
    eRef<eTransform> vee = placed(eSRP::identity());
    surfaceMesh(vee, {{ePoint3(0, 0, -100), ePoint3(200 * c, 100, -100), ePoint3(0, 0, 200)},
                 {ePoint3(0, 0, -100), ePoint3(0, 0, 200), ePoint3(200 * c, -100, -100)}});
    Pushed pushed(vee, 20, ePoint3(30, 1, 50));
    EXPECT_EQ(2, pushed.query._contactCount);
    EXPECT_TRUE(pushed.query._pushProjected);
    // Added whole the pushes would give (6.03, -3.29, 0).
    expectNear(ePoint3(8.0167f, 0.1450f, 0), pushed.query.getPushOut());
    expectNear(ePoint3(1, 0, 0), pushed.query._meanNormal);
  }
}

// Cylinder nodes of radius 10 from z = 0 to 40 at (100, 0), placed plainly,
// scaled 2 and mirrored, and sphere nodes of radius 10 at (0, 100, 0).
TEST(SphereResponseTest, ShapeNodesPushAwayFromTheirSurfaces) {
  auto cylinderIn = [](const eSRP& world, float radius, float height) {
    eTransform* place = placed(world);
    eCylNode* node = new eCylNode;
    node->_radius = radius;
    node->_height = height;
    node->_noCollide = 0;
    place->attachChild(node, -1);
    return place;
  };
  auto sphereIn = [](const eSRP& world, float radius) {
    eTransform* place = placed(world);
    eSphNode* node = new eSphNode;
    node->_radius = radius;
    node->_noCollide = 0;
    place->attachChild(node, -1);
    return place;
  };
  eRef<eTransform> post = cylinderIn({eQuat::identity(), ePoint3(100, 0, 0), 1}, 10, 40);
  eRef<eTransform> bigPost = cylinderIn({eQuat::identity(), ePoint3(100, 0, 0), 2}, 5, 20);
  eRef<eTransform> mirroredPost = cylinderIn({eQuat::identity(), ePoint3(100, 0, 40), -1}, 10, 40);
  eRef<eTransform> ball = sphereIn({eQuat::identity(), ePoint3(0, 100, 0), 1}, 10);
  eRef<eTransform> bigBall = sphereIn({eQuat::identity(), ePoint3(0, 100, 0), 2}, 5);
  eRef<eTransform> mirroredBall = sphereIn({eQuat::identity(), ePoint3(0, 100, 0), -1}, 10);
  const float rim = std::sqrt(400.0f - 25) - 10;  // 10 over the top, 5 beyond the rim
  const struct {
    const char* what;
    eNode* node;
    ePoint3 centre;
    bool hit;
    ePoint3 push;  // none listed when zero
  } cases[] = {
      {"beside the post", post, {125, 0, 20}, true, {5, 0, 0}},
      {"over the post", post, {100, 0, 55}, true, {0, 0, 5}},
      {"over the post beyond its rim", post, {115, 0, 50}, true, {0, 0, rim}},
      {"under the post", post, {100, 0, -15}, true, {0, 0, -5}},
      {"clear of the post", post, {131, 0, 20}, false, {}},
      {"on the post's axis", post, {100, 0, 20}, true, {}},
      {"beside the scaled post", bigPost, {125, 0, 20}, true, {5, 0, 0}},
      {"over the scaled post beyond its rim", bigPost, {115, 0, 50}, true, {0, 0, rim}},
      {"beside the mirrored post", mirroredPost, {125, 0, 20}, true, {5, 0, 0}},
      {"over the mirrored post", mirroredPost, {100, 0, 55}, true, {0, 0, 5}},
      {"beside the ball", ball, {0, 125, 0}, true, {0, 5, 0}},
      {"clear of the ball", ball, {0, 131, 0}, false, {}},
      {"at the ball's centre", ball, {0, 100, 0}, true, {}},
      {"beside the scaled ball", bigBall, {0, 125, 0}, true, {0, 5, 0}},
      {"beside the mirrored ball", mirroredBall, {0, 125, 0}, true, {0, 5, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Pushed pushed(c.node, 20, c.centre);
    EXPECT_EQ(c.hit, pushed.query._hitNow);
    EXPECT_EQ(c.push == ePoint3() ? 0 : 1, pushed.query._contactCount);
    expectNear(c.push, pushed.query.getPushOut());
  }
}

// Gadgets: collision spheres and cylinders (upright, centred on their
// position) are marked hit when touched and listed only when they answer
// the hero; a collision mesh likewise. The list keeps 16 contacts and drops
// further ones silently.
TEST(SphereResponseTest, GadgetsAreMarkedAndListedWhenSolid) {
  eSphereResponseIA query;
  query.begin(20, 0, 0, 0);
  GadgetDouble barrel({25, 0, 0}, 10, 40, true), ghost({0, 25, 0}, 10, 40, false), far({0, 0, 80}, 10, 40, true);
  GadgetDouble coin({0, -25, 0}, 10, 0, true), soap({-25, 0, 0}, 10, 0, false);
  EXPECT_EQ(0, query.visitCollisionCylinder(&barrel));
  EXPECT_EQ(0, query.visitCollisionCylinder(&ghost));
  EXPECT_EQ(0, query.visitCollisionCylinder(&far));
  EXPECT_EQ(0, query.visitCollisionSphere(&coin));
  EXPECT_EQ(0, query.visitCollisionSphere(&soap));
  EXPECT_EQ((std::vector<int32_t>{1, 1, 0, 1, 1}),
            (std::vector<int32_t>{barrel.hits, ghost.hits, far.hits, coin.hits, soap.hits}));
  ASSERT_EQ(2, query._contactCount);
  EXPECT_EQ(eSphereResponseIA::CYLINDER, query._contacts[0].kind);
  EXPECT_EQ(eSphereResponseIA::SPHERE, query._contacts[1].kind);
  query.resolve();
  expectNear(ePoint3(-5, 5, 0), query.getPushOut());

  eRef<eTransform> level = placed(eSRP::identity());
  GadgetDouble plate({}, 0, 0, false);
  plate.mesh = surfaceMesh(level, {{ePoint3(-100, -100, -15), ePoint3(100, -100, -15), ePoint3(0, 100, -15)}});
  query.begin(20, 0, 0, 0);
  query.visitItemNode(&plate);
  EXPECT_EQ(1, plate.hits);
  EXPECT_EQ(0, query._contactCount);
  plate.heroResponse = true;
  query.visitItemNode(&plate);
  EXPECT_EQ(1, query._contactCount);

  // Seventeen spheres all around.
  query.begin(20, 0, 0, 0);
  std::vector<GadgetDouble> ring;
  for (int32_t i = 0; i < 17; ++i)
    ring.emplace_back(ePoint3(25 * std::cos(i * 0.3f), 25 * std::sin(i * 0.3f), 0), 10, 0, true);
  {
    StreamCapture out(std::cout);
    for (GadgetDouble& g : ring) query.visitCollisionSphere(&g);
    EXPECT_EQ("", out.text());
  }
  EXPECT_EQ(16, query._contactCount);
  EXPECT_EQ(1, ring.back().hits);
  EXPECT_EQ(eSphereResponseIA::SPHERE, query._contacts[16].kind);
}

// The query's surface kinds: touched kinds are recorded, a hurting surface
// is touched but pushes nothing, a kind left out of the second pass is not
// met at all; the owner hears of the nodes touched.
TEST_F(CollisionTest, SurfacesDecideWhatPushesAndWhatIsTouched) {
  Listener* hero = new Listener(eString("hero"), scene);
  boxAt(hero, 0);
  eTransform* level = placed(eSRP::identity());
  scene->attachChild(level, -1);
  boxAt(level, 0.5f);
  const ePoint3 a(-100, -100, 0), b(100, -100, 0), c(0, 100, 0);
  eTriMesh* rock = surfaceMesh(level, {{a, b, c}}, 1);
  surfaceMesh(level, {{a + ePoint3(0, 0, 1), b + ePoint3(0, 0, 1), c + ePoint3(0, 0, 1)}}, PP_HURT_GROUND);
  surfaceMesh(level, {{a - ePoint3(0, 0, 1), b - ePoint3(0, 0, 1), c - ePoint3(0, 0, 1)}}, 3);
  // The post has a box of its own.
  eTransform* stand = placed(eSRP::identity());
  scene->attachChild(stand, -1);
  boxAt(stand, 0.7f);
  eCylNode* post = new eCylNode;
  post->_radius = 10;
  post->_height = 5;
  post->_noCollide = 0;
  post->setMaterial(rock->getMaterial());
  stand->attachChild(post, -1);

  eSphereResponseIA query;
  query.setSecondPass(3, false);
  query.setOwner(hero);
  query.begin(20, 0, 0, 15);
  level->accept(&query);
  stand->accept(&query);
  EXPECT_TRUE(query.isTouched(1));
  EXPECT_TRUE(query.isTouched(PP_HURT_GROUND));
  EXPECT_FALSE(query.isTouched(3));
  EXPECT_TRUE(level->isTouching(hero));
  EXPECT_TRUE(post->isTouching(hero));
  // The rock's face and the post's top, not the lava.
  EXPECT_EQ(2, query._contactCount);
  query.resolve();
  expectNear(ePoint3(0, 0, 10), query.getPushOut());
  query.begin(20, 0, 0, 200);
  EXPECT_FALSE(query.isTouched(1));
}

TEST(SphereResponseTest, ResolutionSortsByDistanceAndTheDebugKeyHidesThePush) {
  eSphereResponseIA query;
  query.begin(20, 0, 0, 0);
  query._contactCount = 4;
  const float nan = std::nanf("");
  const float distances[4] = {nan, 3, nan, 5};
  for (int32_t i = 0; i < 4; ++i) {
    eSphereResponseIA::Contact& contact = query._contacts[i];
    contact.kind = eSphereResponseIA::SPHERE;
    contact.plane[i % 3] = 1;  // the face i % 3 units off the centre
    contact.plane[3] = 0;
    contact.distance = distances[i];
    contact.optimalDistance = 20;
  }
  query.resolve();
  EXPECT_EQ(5, query._contacts[0].distance);
  EXPECT_EQ(3, query._contacts[1].distance);
  EXPECT_TRUE(std::isnan(query._contacts[2].distance) && std::isnan(query._contacts[3].distance));
  expectNear(ePoint3(20, 20, 20), query.getPushOut());

  const uint8_t was = getDebugKeyCount(']');
  setDebugKeyCount(']', 1);
  EXPECT_EQ(ePoint3(), query.getPushOut());
  setDebugKeyCount(']', was);
  expectNear(ePoint3(20, 20, 20), query.getPushOut());
}

// A collision cylinder of an actor that is switched off still meets the
// sphere, with a line on the standard output.
TEST(SphereResponseTest, ADisabledActorsCylinderIsStillTestedWithANotice) {
  eRef<Actor> actor = new Actor;
  actor->setFlags(actor->getFlags() & ~NF_ENABLED);
  eSphereResponseIA query;
  query.begin(20, 0, 0, 0);
  query._currentActor = actor;
  GadgetDouble barrel({25, 0, 0}, 10, 40, true);
  {
    StreamCapture out(std::cout);
    query.visitCollisionCylinder(&barrel);
    EXPECT_EQ("isecting disabled actor\n", out.text());
  }
  EXPECT_EQ(1, barrel.hits);
  EXPECT_EQ(1, query._contactCount);
  actor->setFlags(actor->getFlags() | NF_ENABLED);
  StreamCapture out(std::cout);
  query.visitCollisionCylinder(&barrel);
  EXPECT_EQ("", out.text());
}

}  // namespace
