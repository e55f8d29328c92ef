// The follow camera keeps the hero in sight past other actors: the line from
// the hero's middle to the eye, tested against an actor's drawn box, lifts
// the eye over it, heading and distance kept, and the lift eases back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "collision/IsectAction.h"
#include "core/math/Point.h"
#include "game/camera/ActorSight.h"
#include "game/camera/FollowCameraCtrl.h"
#include "jix/Actor.h"
#include "scene/TriMesh.h"
#include "tests/game/camera/follow_fixture.h"
#include "tests/game/support/hero_world.h"

namespace {

float elevation(const ePoint3& v) { return std::atan2(v.z, std::hypot(v.x, v.y)); }

// The hero's middle at 70, the eye 640 behind it (-y) and 150 above that:
// the line rises 150 over 640, 85.23 at y -65.
TEST(ActorSight, TheLineFromTheHerosMiddleMeetsABoxOrPassesIt) {
  const ePoint3 look(0, 0, 70), eye(0, -640, 220);
  // A quarter turn about the vertical (x, y, z, w), at (30, -90).
  const eSRP turned{eQuat(0, 0, 0.70710677f, 0.70710677f), ePoint3(30, -90, 0), 1};
  const struct {
    const char* why;
    eBox3 box;
    float elevation;
    eSRP world = eSRP::identity();
  } cases[] = {
      {"top 86 over the line where it enters", {{-25, -115, 0}, {25, -65, 86}}, std::atan2(26.f, 65.f)},
      {"top 84 under it", {{-25, -115, 0}, {25, -65, 84}}, actorsight::kNone},
      {"met at its side face", {{-10, -115, 0}, {25, -65, 86}}, std::atan2(26.f, 65.f)},
      {"beside the line", {{1, -115, 0}, {50, -65, 200}}, actorsight::kNone},
      {"beyond the eye", {{-25, -700, 0}, {25, -641, 400}}, actorsight::kNone},
      {"around the hero's middle", {{-25, -25, 0}, {25, 25, 100}}, actorsight::kNone},
      {"empty", eBox3::emptyBox(), actorsight::kNone},
      // In its own frame: 80 long across the line once turned, met at y -80.
      {"turned across the line", {{-10, -40, 0}, {10, 40, 100}}, std::atan2(40.f, 80.f), turned},
      {"the same unturned, beside it", {{-10, -40, 0}, {10, 40, 100}}, actorsight::kNone,
       eSRP{eQuat::identity(), ePoint3(30, -90, 0), 1}},
      {"scaled to nothing", {{-25, -115, 0}, {25, -65, 86}}, actorsight::kNone, eSRP{eQuat::identity(), ePoint3(), 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_NEAR(actorsight::clearingElevation(look, eye, c.box, c.world), c.elevation, 1e-5f);
  }
}

TEST(ActorSight, TheLiftTurnsTheEyeUpAboutTheHeroUpToSixtyDegrees) {
  const ePoint3 look(10, 20, 70), eye(10 + 300, 20 - 400, 70 + 100);  // 500 out, 11.3 degrees up
  const float distance = (eye - look).length();
  const struct {
    float wanted, got;
  } cases[] = {{0.4f, 0.4f}, {1.2f, 1.0471976f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wanted);
    const ePoint3 lifted = actorsight::liftTo(look, eye, c.wanted);
    EXPECT_NEAR(elevation(lifted - look), c.got, 1e-5f);
    EXPECT_NEAR((lifted - look).length(), distance, 1e-3f);
    EXPECT_NEAR(std::atan2(lifted.x - look.x, lifted.y - look.y), std::atan2(300.f, -400.f), 1e-5f) << "heading";
  }
  // An eye already as high is left alone.
  EXPECT_EQ(actorsight::liftTo(look, eye, 0.1f), eye);
}

// The hero at the origin facing -y, the eye at (0, 280, 180), looking at the
// hero's middle 120 up: the line rises 60 over 280. An actor (its meshes
// NO_CAMERA, as creatures are, so the collision response leaves it to the
// eye's near zone) stands from y 60 to 110; its drawn box, with the meshes'
// margin of 2, from y 58, where the line is 132.43 high.
class ActorSightFollowTest : public FollowTest {
 protected:
  Actor* addBlocker(float top) {
    Actor* actor = new Actor(eString("blocker"), level->root);
    eTriMesh* body = level->addBlock("blockerBody", ePoint3(-25, 60, 0), ePoint3(25, 110, top), 0, actor);
    body->setALBox(nullptr);
    body->setNoCollideFlags(eIsectAction::NO_CAMERA);
    actor->replaceALBox(eBox3{ePoint3(-25, 60, 0), ePoint3(25, 110, top)});
    return actor;
  }
  void start() {
    makeFollowHero();
    giveCameraBox();
    makeCurrent();
  }
  ePoint3 look() const { return ePoint3(0, 0, 120); }
};

TEST_F(ActorSightFollowTest, AnActorOverTheLineLiftsTheEyeAndOneUnderItLeavesIt) {
  Actor* under = addBlocker(130);
  start();
  follow->followUpdate(1);
  EXPECT_EQ(follow->_eye, ePoint3(0, 280, 180)) << "drawn top 132 under the line: the plain eye";

  under->setFlags(under->getFlags() & ~NF_ENABLED);
  addBlocker(132);
  follow->followUpdate(1);
  const ePoint3 v = follow->_eye - look();
  EXPECT_NEAR(elevation(v), std::atan2(24.f, 58.f), 1e-4f) << "10 over the drawn top 134 at its near face";
  EXPECT_NEAR(v.length(), std::hypot(280.f, 60.f), 0.01f) << "the distance kept";
  EXPECT_NEAR(follow->_eye.x, 0, 1e-3f) << "the heading kept";
  EXPECT_GT(follow->_eye.y, 0);
  // The follow camera's own height and distance are not touched.
  EXPECT_EQ(follow->_currentR, 280);
  EXPECT_EQ(follow->_currentH, 180);
}

TEST_F(ActorSightFollowTest, TheLiftEasesBackTwoDegreesAUnitOnceTheActorIsGone) {
  Actor* blocker = addBlocker(132);
  start();
  follow->followUpdate(1);
  const float lifted = std::atan2(24.f, 58.f);
  ASSERT_NEAR(elevation(follow->_eye - look()), lifted, 1e-4f);
  blocker->setFlags(blocker->getFlags() & ~NF_ENABLED);
  for (int32_t call = 1; call <= 6; ++call) {
    follow->followUpdate(1);
    // Down to the plain eye's 12.1 degrees in the sixth.
    const float expected = std::max(lifted - call * 0.034906585f, std::atan2(60.f, 280.f));
    EXPECT_NEAR(elevation(follow->_eye - look()), expected, 1e-4f) << call;
  }
  // Back down to the plain eye, and held there.
  for (int32_t call = 0; call < 10; ++call) follow->followUpdate(1);
  EXPECT_NEAR(follow->_eye.z, 180, 1e-3f);
  EXPECT_NEAR(follow->_eye.y, 280, 1e-3f);
}

}  // namespace
