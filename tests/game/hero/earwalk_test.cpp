// The ear-walking mode under an EARWALK slab of the test level: the
// sub-steps and the snap below the ceiling, the push-back to the anchor, the
// slide along the last triangle's nearest edge, the triangle reads checked
// against the mesh's data, and the camera's fixed point inside the pair.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "collision/CollisionStats.h"
#include "core/lang/GeoArray.h"
#include "core/lang/Msg.h"
#include "game/camera/CameraTarget.h"
#include "game/hero/EarWalk.h"
#include "scene/GeoSet.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"
#include "tests/game/hero/physics_fixture.h"

class EarWalkTest : public PhysicsWorldTest {
 protected:
  // The slab's underside at z 300 over x 1300..1700, y 300..700; its two
  // triangles meet on the diagonal x + y = 2000.
  static constexpr float kCeilingZ = 300;
  static constexpr float kHang = 110;

  void SetUp() override {
    PhysicsWorldTest::SetUp();
    level->addBlock("earCeiling", {1300, 300, kCeilingZ}, {1700, 700, kCeilingZ + 20}, 3);
  }
  // The hero at p with the mode ("ctrl") in the script's root; lines first.
  eEarWalkPhysics* makeEarWalker(const ePoint3& p, const std::string& lines = "") {
    makeHero("  gadget ePadGadget pad\n" + lines + "  gadget eEarWalkPhysics ctrl\n", p);
    walker = static_cast<eEarWalkPhysics*>(hero->findGadget(&eEarWalkPhysics::typeInfo));
    return walker;
  }
  // One collision response from the hero's place by motion: where it ends
  // and how many hull queries it ran.
  ePoint3 earRespond(const ePoint3& motion, int32_t* queries = nullptr) {
    walker->_oldSRP = walker->_newSRP = hero->getLocal();
    walker->_motion = motion;
    const int32_t before = collisionCounters.colliders;
    walker->collisionResponse();
    if (queries) *queries = collisionCounters.colliders - before;
    return walker->_newSRP.position;
  }
  void tell(const char* name) {
    const eRef<eMsg> m = new eMsg(eString(name));
    hero->handleMessage(m);
  }

  eEarWalkPhysics* walker = nullptr;  // held by the script
};

TEST_F(EarWalkTest, SubStepsOfAFifthCappedAtTenEachSnappedBelowTheCeiling) {
  const ePoint3 start(1500, 500, 180);
  makeEarWalker(start);
  const struct {
    ePoint3 motion;
    int32_t queries;
  } cases[] = {
      {{0, 0, 0}, 1}, {{4, 3, 0}, 1}, {{3, 4, 1}, 2}, {{20, 0, 0}, 4}, {{100, 0, 0}, 10}, {{0, -150, 0}, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.motion.x + 1000 * c.motion.y);
    placeHero(start);
    int32_t queries = 0;
    const ePoint3 end = earRespond(c.motion, &queries);
    EXPECT_EQ(c.queries, queries);
    EXPECT_TRUE(end.nearlyEquals(ePoint3(start.x + c.motion.x, start.y + c.motion.y, kCeilingZ - kHang), 1e-3f))
        << end.x << " " << end.y << " " << end.z;
    EXPECT_TRUE(walker->_anchor.nearlyEquals(end + ePoint3(0, 0, kHang), 1e-3f)) << "the last contact";
  }
  // A frame without time moves nothing and keeps the velocity.
  history()->setVelocity(ePoint3(1, 2, 3));
  walker->_deltaTime = 0;
  walker->_oldSRP = hero->getLocal();
  EXPECT_EQ(ePoint3(), walker->computeMotion());
  EXPECT_EQ(ePoint3(1, 2, 3), history()->getVelocity());
}

TEST_F(EarWalkTest, TheStickTurnsTheHeroATenthOfTheWayAFrame) {
  makeEarWalker(ePoint3(1500, 500, 190));
  const auto stick = std::make_unique<ScriptedPad>(std::vector<ScriptedPad::Row>{{1, 1, 0, 0, 0, 0}});
  pad = stick.get();
  const eQuat before = hero->getLocal().rotation;
  step();
  pad = nullptr;
  const eQuat target = walker->_padGadget->getStickHeading(walker->_padGadget->getStick().normalized());
  const auto angle = [](const eQuat& a, const eQuat& b) { return 2 * std::acos(std::fmin(1.0f, std::fabs(dot(a, b)))); };
  ASSERT_GT(angle(before, target), 0.5f);
  EXPECT_NEAR(0.1f * angle(before, target), angle(before, hero->getLocal().rotation), 1e-3f);
  EXPECT_TRUE(hero->getLocal().position.nearlyEquals(ePoint3(1500, 500, 190), 1e-3f));
}

TEST_F(EarWalkTest, ACeilingCountsWithinHangHeightAndThirty) {
  const struct {
    float below;  // the ceiling above the hero
    ePoint3 end;
  } cases[] = {
      {120, {1500, 500, kCeilingZ - kHang}},
      {140, {1500, 500, kCeilingZ - kHang}},
      // Out of reach: back under the anchor, where the hero entered the mode.
      {141, {1000, 500, 150}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.below);
    TearDown();
    SetUp();
    frame = 0;
    makeEarWalker(ePoint3(1000, 500, 150));
    placeHero(ePoint3(1500, 500, kCeilingZ - c.below));
    step();
    EXPECT_TRUE(hero->getLocal().position.nearlyEquals(c.end, 1e-3f));
  }
}

TEST_F(EarWalkTest, APushBackAgainstTheMotionReturnsUnderTheAnchorAndEndsTheFrame) {
  const struct {
    const char* what;
    ePoint3 start;
    float degrees;  // the motion's angle from +x toward +y
    int32_t queries;
    ePoint3 end;
  } cases[] = {
      {"straight in, in the first frame: where it entered", {1525, 500, 190}, 0, 1, {1525, 500, 190}},
      {"50 degrees off the wall's normal", {1520, 500, 190}, 50, 2, {1526.428f, 507.660f, 190}},
      // The contact gives the height only: the push-out keeps the hero out of the wall.
      {"70 degrees: pushed out along the wall", {1520, 500, 190}, 70, 10, {1530, 593.969f, 190}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    frame = 0;
    // A wall up to the slab on x = 1560.
    level->addBlock("earWall", {1560, 300, 0}, {1600, 700, kCeilingZ});
    makeEarWalker(c.start);
    const float a = c.degrees * float(M_PI) / 180;
    int32_t queries = 0;
    const ePoint3 end = earRespond(ePoint3(std::cos(a), std::sin(a), 0) * 100, &queries);
    EXPECT_EQ(c.queries, queries);
    EXPECT_TRUE(end.nearlyEquals(c.end, 1e-2f)) << end.x << " " << end.y << " " << end.z;
    EXPECT_GT(end.z, 0) << "never under the origin";
  }
}

TEST_F(EarWalkTest, OffTheEndTheHeroSlidesAlongTheNearestEdgeOnlyWhereEarwalkGoesOn) {
  const struct {
    const char* what;
    ePoint3 start;
    ePoint3 motion;  // one sub-step
    ePoint3 end;
  } cases[] = {
      // Nearest edge x = 1700: the motion's y carries on along it.
      {"beyond the side edge", {1698, 500, 190}, {4, 3, 0}, {1698, 503, 190}},
      // At the corner the edge leads off the slab: under the anchor.
      {"beyond the corner", {1698, 697, 190}, {3, 4, 0}, {1698, 697, 190}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    frame = 0;
    makeEarWalker(c.start);
    const ePoint3 end = earRespond(c.motion);
    EXPECT_TRUE(end.nearlyEquals(c.end, 1e-3f)) << end.x << " " << end.y << " " << end.z;
    EXPECT_TRUE(walker->_anchor.nearlyEquals(c.end + ePoint3(0, 0, kHang), 1e-3f));
  }
}

TEST_F(EarWalkTest, TriangleReadsStayInsideTheMeshsData) {
  // One triangle's three vertices under a transform at (10, 0, 0), with an
  // index list whose second triangle names vertex 9.
  eTransform* holder = new eTransform(eString("earCorners"), level->root);
  holder->_local.position = ePoint3(10, 0, 0);
  holder->computeWorld();
  eGeoSet* set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS);
  set->setVertexCount(3);
  const ePoint3 v[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  for (int32_t i = 0; i < 3; ++i) set->_positions[0]->data[i] = ePoint4(v[i], 1);
  eTriMesh* plain = new eTriMesh;
  plain->setGeoSet(set);
  holder->attachChild(plain, -1);
  eGeoSet* indexed = new eGeoSet;
  indexed->beginEdit(eGeoSet::HAS_POSITIONS);
  indexed->setVertexCount(3);
  for (int32_t i = 0; i < 3; ++i) indexed->_positions[0]->data[i] = ePoint4(v[i], 1);
  indexed->_indices = new eGeoArray<uint16_t>(6);
  const uint16_t entries[6] = {2, 1, 0, 0, 1, 9};
  for (int32_t i = 0; i < 6; ++i) indexed->_indices->data[i] = entries[i];
  eTriMesh* mesh = new eTriMesh;
  mesh->setGeoSet(indexed);
  holder->attachChild(mesh, -1);

  const int32_t reversed = int32_t(eABB::kReversed);
  const struct {
    const char* what;
    eNode* node;
    int32_t tri;
    bool found;
    int32_t corners[3];  // vertex numbers
  } cases[] = {
      {"plain", plain, 0, true, {0, 1, 2}},
      {"plain, reversed", plain, reversed, true, {0, 2, 1}},
      {"plain, past the vertices", plain, 1, false, {}},
      {"no triangle", plain, -1, false, {}},
      {"indexed", mesh, 0, true, {2, 1, 0}},
      {"indexed, an entry past the vertices", mesh, 3, false, {}},
      {"indexed, past the entries", mesh, 4, false, {}},
      {"not a mesh", holder, 0, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ePoint3 out[3];
    ASSERT_EQ(c.found, hitTriangleCorners(c.node, c.tri, out));
    if (!c.found) continue;
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(v[c.corners[k]] + ePoint3(10, 0, 0), out[k]) << k;
  }
}

TEST_F(EarWalkTest, TheCameraFollowsTheHeroOnlyInsideThePair) {
  makeHero("  gadget ePadGadget pad\n  gadget eCameraTarget camera\n"
           "  when world.toEar() shift Ear\n  when world.toIdle() shift Idle\n"
           "  state Ear {\n    gadget eEarWalkPhysics ctrl\n    prop ctrl.hangHeight = 100\n  }\n",
           ePoint3(1500, 500, 180));
  walker = static_cast<eEarWalkPhysics*>(hero->findGadget(&eEarWalkPhysics::typeInfo));
  auto* camera = static_cast<eCameraTarget*>(hero->findGadget(&eCameraTarget::typeInfo));
  tell("toEar");
  ASSERT_TRUE(walker->_insidePair);
  step();
  EXPECT_TRUE(hero->getLocal().position.nearlyEquals(ePoint3(1500, 500, 200), 1e-3f)) << "hangHeight 100";
  EXPECT_TRUE(camera->_fixedPoint);
  EXPECT_TRUE(camera->tracePoint.nearlyEquals(ePoint3(1500, 500, 200 - camera->_lookAtH), 1e-3f));
  tell("toIdle");
  EXPECT_FALSE(camera->_fixedPoint) << "leaving the state lets go";
  EXPECT_FALSE(walker->_insidePair);

  // After a restart the frames run outside the pair: they say so and leave
  // the camera alone.
  tell("toEar");
  camera->clearFixedPoint();
  walker->restart();
  placeHero(ePoint3(1500, 500, 190));
  testing::internal::CaptureStdout();
  step(2);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ("update outside .enter/.leave pair.\nupdate outside .enter/.leave pair.\n", out);
  EXPECT_FALSE(camera->_fixedPoint);
  EXPECT_TRUE(hero->getLocal().position.nearlyEquals(ePoint3(1500, 500, 200), 1e-3f)) << "moved as usual";
}
