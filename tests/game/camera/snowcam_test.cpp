/*
 * Checks the snow camera controller against a level built by the snow-camera fixture. It covers
 * where the target sits between the held floor point and the hero, and how the held point and the
 * height offset react to a step up and to a drop. It also covers how ground traces treat a roof
 * that lets the hero through but not the camera, where trace points land on curved triangle
 * patches, and how relative steering bends the view toward a path camera's spline. Each test makes
 * a hero with makeSnowHero, then drives frames or sets controller fields by hand before calling
 * one method, so the expectations read the state that call leaves.
 */
#include <gtest/gtest.h>

#include <string>

#include "collision/IsectAction.h"
#include "core/lang/Msg.h"
#include "game/camera/PathCamCtrl.h"
#include "scene/GeoSet.h"
#include "scene/TriMesh.h"
#include "tests/game/camera/pathcam_fixture.h"
#include "tests/game/camera/snowcam_fixture.h"

namespace {

// Per-axis tolerance of expectNearPoint; points such as the curved patch's (31.8, 33.6, 12) come
// out of float arithmetic and are not compared exactly.
constexpr float kSnowTolerance = 1e-3f;

// Checks x, y and z each within kSnowTolerance and appends what to every failure, so a failing
// case inside a loop names itself.
void expectNearPoint(const ePoint3& expected, const ePoint3& actual, const std::string& what) {
  EXPECT_NEAR(expected.x, actual.x, kSnowTolerance) << what;
  EXPECT_NEAR(expected.y, actual.y, kSnowTolerance) << what;
  EXPECT_NEAR(expected.z, actual.z, kSnowTolerance) << what;
}

TEST_F(SnowCamTest, TheTargetLiesBetweenTheHeldFloorPointAndTheHeroByTheRatio) {
  makeSnowHero(ePoint3(0, 0, 100));
  // makeSnowHero leaves the held point on the floor straight below the hero, z 0 for a hero at z
  // 100, which is what the ratio cases below blend from.
  expectNearPoint(ePoint3(0, 0, 0), snow->_heldPoint, "held on the floor under the hero");
  // The target's z is traced as held z + ratio × (hero z − held z): 0 + 0.6 × (100 − 0) = 60,
  // while ratio 0 stays on the floor and ratio 1 reaches the hero.
  const struct {
    float ratio;
    float z;
  } cases[] = {{0, 0}, {0.6f, 60}, {1, 100}};
  for (const auto& c : cases) {
    snow->traceToTargetRatio = c.ratio;
    expectNearPoint(ePoint3(0, 0, c.z), snow->getTargetPos(), "ratio " + std::to_string(c.ratio));
  }
  // Relative steering aims at the trace point itself.
  snow->tracePoint = ePoint3(7, 8, 9);
  // With relative steering on, the ratio no longer matters: the target is tracePoint as set, the
  // trace point counts as active and no sub-steps are asked for.
  EXPECT_EQ(1, tell(snow, "enableRelativeSteering"));
  EXPECT_EQ(ePoint3(7, 8, 9), snow->getTargetPos());
  EXPECT_TRUE(snow->isTracePointActive());
  EXPECT_FALSE(snow->wantsSubSteps());
  EXPECT_EQ(1, tell(snow, "disableRelativeSteering"));
  EXPECT_FALSE(snow->_relativeSteering);
  // The fields are set by hand so the restart is seen clearing both, whatever set them before.
  snow->_relativeSteering = true;
  snow->_seeThroughTime = 3;
  snow->restart();
  EXPECT_FALSE(snow->_relativeSteering);
  EXPECT_EQ(0, snow->_seeThroughTime);
}

TEST_F(SnowCamTest, AStepUpOf20EasesTheOffsetAndTheHeldPointJumps) {
  makeSnowHero(ePoint3(-400, -800, 0));
  // Ratio 0 puts the target on the held point plus the offset, so after the step up of 20 the
  // target's z is 20 + (−20) = 0: the held point moves at once while the offset takes the jump out
  // of the view.
  snow->traceToTargetRatio = 0;
  snowFrameAt(ePoint3(-200, -800, 20));
  EXPECT_EQ(20, snow->_heldPoint.z);
  EXPECT_EQ(20, snow->_offsetDelta);
  EXPECT_EQ(-20, snow->_offsetValue);
  // −1 is the counter's value here, where the step up needed no hold; the drop test reads 1 and 2
  // while a point is held.
  EXPECT_EQ(-1, snow->_holdCounter);
  EXPECT_EQ(0, snow->getTargetPos().z) << "the view does not jump";
}

TEST_F(SnowCamTest, ADropOfMoreThan50HoldsThePointUntilTheHeroIsBelowIt) {
  makeSnowHero(ePoint3(1750, -800, 60));
  expectNearPoint(ePoint3(1750, -800, 60), snow->_heldPoint, "on the platform");
  // The fall of 60 is over the 50 of the test's name, so the first frame holds the height; across
  // the three frames the counter reads 1, 1 and 2 while x and y follow the hero each time.
  const struct {
    ePoint3 hero;
    int32_t counter;
    ePoint3 held;
  } frames[] = {
      // Off the edge: the floor lies 60 below; the point keeps its height.
      {ePoint3(1650, -800, 60), 1, ePoint3(1650, -800, 60)},
      // Falling below it: the point follows the hero down.
      {ePoint3(1640, -800, 30), 1, ePoint3(1640, -800, 30)},
      {ePoint3(1630, -800, 0), 2, ePoint3(1630, -800, 0)},
  };
  for (const auto& f : frames) {
    snowFrameAt(f.hero);
    EXPECT_EQ(f.counter, snow->_holdCounter) << "hero z " << f.hero.z;
    expectNearPoint(f.held, snow->_heldPoint, "hero z " + std::to_string(f.hero.z));
  }
  EXPECT_EQ(-1, snow->_offsetDuration) << "no offset blend while held";
}

TEST_F(SnowCamTest, AHeroTransparentRoofKeepsTheTraceHeightAndCountsTheTime) {
  // The glass roof block spans z 150 to 160 above the hero's spot, while the floor the hero stands
  // on is at z 0.
  eTriMesh* roof = level->addBlock("glassRoof", ePoint3(-1500, 1500, 150), ePoint3(-1300, 1700, 160));
  makeSnowHero(ePoint3(-1400, 1600, 0));
  const struct {
    uint16_t flags;
    float seeThrough;
  } cases[] = {{eIsectAction::NO_HERO, 1},
               {eIsectAction::NO_HERO | eIsectAction::NO_CAMERA, 0},
               {0, 0}};
  // Of the three cases, NO_HERO alone leaves the roof passable for the hero but not for the
  // camera: traceGround then reports no ground, counts _seeThroughTime from 0 to 1 and keeps the
  // marked z of −33, while x and y still follow the hero; with both flags or with none the floor
  // at z 0 is found and the time stays 0.
  for (const auto& c : cases) {
    roof->setNoCollideFlags(c.flags);
    // Each case starts from time 0 and a marked z of −33, so a kept height is told apart from a
    // traced one.
    snow->_seeThroughTime = 0;
    snow->tracePoint = ePoint3(0, 0, -33);
    moveHero(ePoint3(-1390, 1610, 0));
    const bool found = snow->traceGround();
    EXPECT_EQ(c.seeThrough, snow->_seeThroughTime) << "flags " << c.flags;
    EXPECT_EQ(c.seeThrough == 0, found) << "flags " << c.flags;
    expectNearPoint(ePoint3(-1390, 1610, c.seeThrough > 0 ? -33 : 0), snow->tracePoint,
                    "flags " + std::to_string(c.flags));
  }
  // Past 10 units of time the roof no longer matters: x and y only, until a restart.
  roof->setNoCollideFlags(0);
  // 10.5 is over that limit; the roof is solid now (flags 0), yet traceGround still reports no
  // ground, the time is not counted on and z stays at the marked −33.
  snow->_seeThroughTime = 10.5f;
  snow->tracePoint.z = -33;
  EXPECT_FALSE(snow->traceGround());
  EXPECT_EQ(-33, snow->tracePoint.z);
  EXPECT_EQ(10.5f, snow->_seeThroughTime);
}

TEST_F(SnowCamTest, UnderATransparentRoofTheResponseTargetRisesToTheTracePoint) {
  makeSnowHero(ePoint3(0, 0, 0));
  snow->tracePoint.z = 50;
  // With a see-through time above 0 the response target's z is lifted to the trace point's 50; at
  // time 0 it stays at the given point's 0.
  for (const float seeThrough : {0.0f, 1.0f}) {
    snow->_seeThroughTime = seeThrough;
    ePoint3 out;
    snow->responseTarget(&out, ePoint3(0, 0, 0));
    EXPECT_EQ(seeThrough > 0 ? 50 : 0, out.z) << "see-through time " << seeThrough;
  }
}

// A right triangle of legs 90 whose corner normals lean outward: the patch
// bulges 12 above its centroid and leans toward the third corner.
const ePoint3 kPatchCorners[3] = {ePoint3(0, 0, 0), ePoint3(90, 0, 0), ePoint3(0, 90, 0)};
// Each normal is unit length: 0.6² + 0.8² = 0.36 + 0.64 = 1.
const ePoint3 kPatchNormals[3] = {ePoint3(-0.6f, 0, 0.8f), ePoint3(0.6f, 0, 0.8f), ePoint3(0, 0.6f, 0.8f)};

TEST_F(SnowCamTest, TheTracePointLiesOnTheCurvedPatchUnlessTessellationIsOff) {
  const ePoint3 offset(-1800, 1700, 5);
  addPatch(kPatchCorners, kPatchNormals, offset);
  // The hero at (−1770, 1730) stands 30 and 30 from the patch's first corner, which is the
  // triangle's centroid (90 / 3 = 30 on each leg), so the flat trace point is offset + (30, 30,
  // 0); disableNPatchTess decides which of the two points traceGround returns.
  const struct {
    bool disabled;
    ePoint3 expected;
  } cases[] = {{false, offset + ePoint3(31.8f, 33.6f, 12)}, {true, offset + ePoint3(30, 30, 0)}};
  makeSnowHero(ePoint3(-1770, 1730, 20));
  for (const auto& c : cases) {
    snow->disableNPatchTess = c.disabled;
    EXPECT_TRUE(snow->traceGround());
    expectNearPoint(c.expected, snow->tracePoint, c.disabled ? "flat" : "curved");
  }
}

TEST_F(SnowCamTest, AFlatTriangleWithEqualNormalsGivesTheFlatPoint) {
  // Equal up normals leave nothing to bend the patch, so patchPoint should return each hit as
  // given: two inside points and the corner at the offset itself.
  const ePoint3 up[3] = {ePoint3(0, 0, 1), ePoint3(0, 0, 1), ePoint3(0, 0, 1)};
  eTriMesh* mesh = addPatch(kPatchCorners, up, ePoint3(100, 200, 7));
  makeSnowHero(ePoint3(0, 0, 0));
  for (const ePoint3& p : {ePoint3(110, 210, 7), ePoint3(150, 230, 7), ePoint3(100, 200, 7)})
    expectNearPoint(p, snow->patchPoint(mesh, 0, p), "flat");
}

TEST_F(SnowCamTest, AMeshWithoutNormalsKeepsTheFlatPointAndWarnsOnce) {
  // The last argument builds the mesh without normals; patchPoint then returns the flat hit
  // unchanged.
  eTriMesh* mesh = addPatch(kPatchCorners, kPatchNormals, ePoint3(500, 500, 0), false);
  makeSnowHero(ePoint3(0, 0, 0));
  const ePoint3 hit(530, 530, 0);
  // Two calls print the warning once; after clearNoNormalsWarnings the next call prints it again.
  testing::internal::CaptureStdout();
  for (int32_t i = 0; i < 2; ++i) EXPECT_EQ(hit, snow->patchPoint(mesh, 0, hit));
  EXPECT_EQ("WARNING: patch has no normals.\n", testing::internal::GetCapturedStdout());
  eSnowCameraCtrl::clearNoNormalsWarnings();
  testing::internal::CaptureStdout();
  snow->patchPoint(mesh, 0, hit);
  EXPECT_EQ("WARNING: patch has no normals.\n", testing::internal::GetCapturedStdout());
}

TEST_F(SnowCamTest, RelativeSteeringPullsTheViewTowardThePathCamerasSpline) {
  eRef<eBezierSplineNode> path = pathCamStraightPath(ePoint3(0, 0, 0), ePoint3(1000, 0, 0));
  scene->attachChild(path.get(), -1);
  eCamera* level = new eCamera;
  scene->attachChild(level, -1);
  ePathCamCtrl* ctrl = new ePathCamCtrl(pathCamFollowing(level, path.get()));
  level->setController(ctrl);
  camera->cutToCamera(level, 0);
  // Checked so the cases below run with the path camera as the current slave; the no-path case
  // then clears only ctrl->_path.
  ASSERT_EQ(level, camera->currentSlaveCamera());
  makeSnowHero(ePoint3(0, 0, 0));
  tell(snow, "disableSphBound");
  // Aimed level at the look-at point 300 ahead along +y; the spline runs along +x.
  const struct {
    bool relative, withPath;
    ePoint3 view;
  } cases[] = {{true, true, ePoint3(-0.70710677f, 0.70710677f, 0)},
               {false, true, ePoint3(0, 1, 0)},
               {true, false, ePoint3(0, 1, 0)}};
  // Of the three cases, only relative steering with a path bends the view: from +y it turns 45° to
  // (−√½, √½, 0); plain steering, or relative steering with no spline, leaves it along +y.
  for (const auto& c : cases) {
    snow->_relativeSteering = c.relative;
    ctrl->_path = c.withPath ? path.get() : nullptr;
    eSRP local = camera->getLocal();
    // Each case first moves the camera 300 back along −y from the look-at point, so aimAtOffset
    // starts from a view straight along +y.
    local.position = snow->getLookAtPoint() - ePoint3(0, 300, 0);
    camera->setLocal(local);
    snow->aimAtOffset(camera, 0);
    expectNearPoint(c.view, camera->_forward, std::string(c.relative ? "relative" : "plain") +
                                                  (c.withPath ? " with a path" : " without a path"));
  }
}

}  // namespace
