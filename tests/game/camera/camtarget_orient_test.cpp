/*
 * Tests how eCameraTarget aims an eObserver: aimFrom puts the camera's eye at a given point and
 * calls orientCamera with a look-at point, and each test then reads back the camera's forward
 * vector and position. The cases cover keeping the hero's bounding sphere inside the vertical
 * field of view, averaging of stored samples only in a subclass whose filterEnabled returns true,
 * the fallback for a straight-down view, script properties and messages, trace-point switching
 * whose repeats raise script warnings, and targets that lack a collision box. SetUp gives every
 * test its own camera with a field of view of 75.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/lang/Msg.h"
#include "jix/ScriptWarnings.h"
#include "render/Observer.h"
#include "tests/support/death_output.h"
#include "tests/game/camera/camtarget_fixture.h"

namespace {

// Tolerance for pitches in radians and for components of the unit forward vector.
constexpr float kCamOrientEps = 1e-4f;

// A target whose camera samples are averaged.
class CamTargetFiltered : public eCameraTarget {
 public:
  // The first half of OnlyAFilteringTargetAveragesItsSamples shows the base target using only its
  // newest sample; returning true here switches on averaging over the stored samples.
  bool filterEnabled() override { return true; }
};

// The camera's view pitch in radians (positive: up).
float camTargetPitchOf(const eObserver& camera) { return std::asin(camera._forward.z / camera._forward.length()); }

class CamTargetOrientTest : public CamTargetTest {
 protected:
  void SetUp() override {
    CamTargetTest::SetUp();
    // A fresh camera for each test; its field of view of 75 gives the half angle 37.5 degrees =
    // 0.6545 radians that the sphere cases use.
    camera = new eObserver(ePoint3(), 0);
    camera->setFov(75);
  }
  // Only the position in the camera's local frame is replaced; orientCamera then sets the forward
  // vector and may move the eye.
  void aimFrom(eCameraTarget* t, const ePoint3& eye, const ePoint3& lookAt) {
    eSRP local = camera->getLocal();
    local.position = eye;
    camera->setLocal(local);
    t->orientCamera(camera, lookAt);
  }
  eRef<eObserver> camera;
};

TEST_F(CamTargetOrientTest, TheBoundingSphereIsKeptWithinTheVerticalFieldOfView) {
  makeTargetHero(ePoint3(0, 0, 0));
  struct Case {
    const char* what;
    ePoint3 eye, lookAt;
    float pitch;  // radians
  };
  // Sphere: radius 80 around (0, 0, 70); half the field of view 0.6545.
  const Case cases[] = {
      {"far enough: the sphere fits", {0, -1000, 0}, {0, 0, 0}, 0},
      {"close: its top is out, the camera pitches up by 0.5364", {0, -100, 0}, {0, 0, 0}, 0.536379f},
      {"looking high: its bottom is out, down by 0.5634", {0, -100, 0}, {0, 0, 300}, 0.685073f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared before each case so that samples from the previous case play no part in this one.
    target->clearFilter();
    aimFrom(target, c.eye, c.lookAt);
    EXPECT_NEAR(c.pitch, camTargetPitchOf(*camera), kCamOrientEps);
    EXPECT_NEAR(0, camera->_forward.x, kCamOrientEps);
    EXPECT_GT(camera->_forward.y, 0);
    // Placed at the look-at point's horizontal distance, at the eye's height.
    EXPECT_NEAR(c.eye.y, camera->getLocal().position.y, kCamOrientEps);
    EXPECT_NEAR(c.eye.z, camera->getLocal().position.z, kCamOrientEps);
  }
  target->clearFilter();
  // The "disableSphBound" message switches the bound off, so the same close eye that pitched up by
  // 0.536 now keeps a level view.
  target->dispatcher(target, eRef<eMsg>(new eMsg(eString("disableSphBound"))).get());
  aimFrom(target, ePoint3(0, -100, 0), ePoint3(0, 0, 0));
  EXPECT_NEAR(0, camTargetPitchOf(*camera), kCamOrientEps) << "without the sphere bound";
}

TEST_F(CamTargetOrientTest, OnlyAFilteringTargetAveragesItsSamples) {
  makeTargetHero(ePoint3(0, 0, 0));
  // A radius of -1 keeps the sphere bound out of play, so the expected positions rest on the
  // samples alone.
  target->sphBoundRadius = -1;
  // The default of 8 slots matters for the check on slot 7 further down.
  ASSERT_EQ(8, target->getNumFilterSamples());
  aimFrom(target, ePoint3(0, -1000, 0), ePoint3(0, 0, 0));
  aimFrom(target, ePoint3(-1000, 0, 500), ePoint3(0, 0, 0));
  // Both samples are counted even though this target does not average them.
  EXPECT_EQ(2, target->_sampleCount);
  // The newest sample alone: along +x, 1000 away, at height 500.
  EXPECT_NEAR(-1000, camera->getLocal().position.x, 0.01f);
  EXPECT_NEAR(500, camera->getLocal().position.z, 0.01f);

  eRef<CamTargetFiltered> filtered = new CamTargetFiltered;
  filtered->sphBoundRadius = -1;
  aimFrom(filtered, ePoint3(0, -1000, 0), ePoint3(0, 0, 0));
  aimFrom(filtered, ePoint3(-1000, 0, 500), ePoint3(0, 0, 0));
  // Both: the mean direction (1, 1)/sqrt 2, distance 1000, eye height 250,
  // pitch the mean of 0 and -atan(0.5).
  const float d = 1000 / std::sqrt(2.f);
  EXPECT_NEAR(-d, camera->getLocal().position.x, 0.01f);
  EXPECT_NEAR(-d, camera->getLocal().position.y, 0.01f);
  EXPECT_NEAR(250, camera->getLocal().position.z, 0.01f);
  // The second eye is 500 above and 1000 away, so it looks down by atan(0.5) = 0.4636; the mean
  // with 0 is -0.2318.
  EXPECT_NEAR(-std::atan(0.5f) / 2, camTargetPitchOf(*camera), kCamOrientEps);
  // The unused slots repeat the oldest sample taken.
  EXPECT_EQ(filtered->_samples[1].eye, filtered->_samples[7].eye);
}

TEST_F(CamTargetOrientTest, ADegenerateDirectionFallsBackToPlusX) {
  makeTargetHero(ePoint3(0, 0, 0));
  target->sphBoundRadius = -1;
  // The failed assertion is printed to stdout as a warning and does not abort, so the output can
  // be captured and compared.
  testing::internal::CaptureStdout();
  // The eye is straight above the look-at point, so the horizontal direction has zero length and
  // cannot be normalized.
  aimFrom(target, ePoint3(0, 0, 500), ePoint3(0, 0, 0));
  EXPECT_EQ("WARNING: assert fail cmaDir2D.isNormalized()\n", testing::internal::GetCapturedStdout());
  // Straight down along (1, 0) x cos(-90 degrees), from where it stood.
  EXPECT_NEAR(-1, camera->_forward.z, kCamOrientEps);
  EXPECT_GE(camera->_forward.x, -kCamOrientEps);
  EXPECT_EQ(ePoint3(0, 0, 500), camera->getLocal().position);
}

TEST_F(CamTargetOrientTest, TheLookAtPointAndTheScriptInterface) {
  makeTargetHero(ePoint3(0, 0, 0),
                 "  prop camTarget.lookAtH = 90\n"
                 "  prop camTarget.numFilterSamples = 3\n"
                 "  prop camTarget.keepTracePointMode = on\n");
  // The type id and its parent link are checked as fixed values.
  EXPECT_EQ(0xCA3E7A10u, eCameraTarget::typeInfo.id);
  EXPECT_EQ(&Gadget::typeInfo, eCameraTarget::typeInfo.parent);
  EXPECT_EQ(90, target->_lookAtH);
  EXPECT_EQ(3, target->getNumFilterSamples());
  EXPECT_TRUE(target->keepTracePointMode);
  EXPECT_EQ("eCameraTarget: hero", std::string(target->describe().c_str()));
  target->offsetH.set(5);
  target->_offsetValue = -2;
  EXPECT_NEAR(93, target->getLookAtPoint().z, kCamOrientEps) << "0 + (-2) + 5 + 90";

  moveHero(ePoint3(30, 40, 77));
  // The message copies the hero's current position into both the trace point and the target
  // position.
  target->dispatcher(target, eRef<eMsg>(new eMsg(eString("setActorPosAsTracePoint"))).get());
  EXPECT_EQ(ePoint3(30, 40, 77), target->tracePoint);
  EXPECT_EQ(ePoint3(30, 40, 77), target->targetPos);
}

TEST_F(CamTargetOrientTest, SwitchingTheTracePointEasesAndRepeatsAreWarnings) {
  makeTargetHero(ePoint3(0, 0, 0));
  frameAt(ePoint3(0, 0, 100));  // in the air over the floor
  const int32_t before = scriptWarningCount;
  // With the trace point off, the next frame follows the hero's height of 100 and an offset of
  // -100 keeps the visible height at the floor.
  target->useTracePoint = false;
  frameAt(ePoint3(0, 0, 100));
  EXPECT_FALSE(target->_tracePointActive);
  EXPECT_FLOAT_EQ(100, target->targetPos.z) << "follows the hero";
  EXPECT_NEAR(0, visibleZ(), 1e-3f) << "an offset of -100 hides the switch";
  // Disabling a trace point that is already inactive changes nothing except raising the script
  // warning count by one.
  target->disableTracePoint();
  EXPECT_EQ(before + 1, scriptWarningCount) << "tracePoint already disabled";
  target->useTracePoint = true;
  frameAt(ePoint3(0, 0, 100));
  EXPECT_TRUE(target->_tracePointActive);
  target->enableTracePoint();
  EXPECT_EQ(before + 2, scriptWarningCount) << "tracePoint already enabled";
  // Restores the global count so that later tests start from the same value.
  scriptWarningCount = before;
}

TEST(CamTargetBoxTest, WithoutACollisionBoxRestartWarnsAndTracesFindNothing) {
  eRef<eCameraTarget> target = new eCameraTarget;
  const int32_t before = scriptWarningCount;
  // A bare target has no owner and so finds no box; restart raises exactly one warning.
  target->restart();
  EXPECT_EQ(before + 1, scriptWarningCount);
  scriptWarningCount = before;
  EXPECT_EQ(nullptr, target->_box);
  // With a null box the ground trace reports that it found nothing.
  EXPECT_FALSE(target->traceGround());
  EXPECT_TRUE(target->_sphereBoundEnabled);
}

}  // namespace

namespace {

TEST(CamTargetBoxTest, AHardResetWithoutTheActorsBoxIsFatal) {
  eRef<Actor> actor = new Actor(eString("boxless"), nullptr);
  eRef<eCameraTarget> target = new eCameraTarget;
  // Owner set directly to an actor built without an ALBox, which is what makes hardReset fail with
  // "ALBox required.".
  target->_owner = actor.get();
  EXPECT_DEATH(
      {
        prepareToDie();
        target->hardReset();
      },
      "ALBox required\\.");
  target->_owner = nullptr;
}

}  // namespace
