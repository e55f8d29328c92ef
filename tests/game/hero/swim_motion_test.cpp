// The swimming hero's motion: stick-hold times, pressure and speed, the
// pitch range, a step without time, spline mode round a loop, strafe drift,
// the hand-over between two swim gadgets, the script interface and the
// fatal set-ups.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "anim/BezierSplineNode.h"
#include "anim/ExtraCtrl.h"
#include "core/io/Archive.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/hero/History.h"
#include "scene/Transform.h"
#include "tests/game/hero/swim_fixture.h"
#include "tests/support/death_output.h"

namespace {

using SwimMotionTest = SwimWorldTest;
using SwimMotionDeathTest = SwimWorldTest;

void sendSwimNumber(Gadget* to, const char* name, float value) {
  const eRef<eRefMsg> m = new eRefMsg(eString(name), new eFloat(value));
  to->handleMessage(m);
}

int32_t sendSwim(Gadget* to, const char* name) {
  const eRef<eMsg> m = new eMsg(eString(name));
  return to->handleMessage(m);
}

void expectNearSwim(const ePoint3& expected, const ePoint3& actual, const char* what) {
  EXPECT_NEAR(expected.x, actual.x, 1e-5f) << what;
  EXPECT_NEAR(expected.y, actual.y, 1e-5f) << what;
  EXPECT_NEAR(expected.z, actual.z, 1e-5f) << what;
}

// A loop of radius r round (0, 0, z) in four quarter arcs, starting at
// (r, 0, z) and running toward +y, under the level's root.
eBezierSplineNode* addSwimLoop(eGroup* root, const char* name, float r, float z) {
  eRef<eSpline3D> s = new eSpline3D;
  const float k = 0.5523f * r;  // the handle length of a quarter circle
  const ePoint3 at[5] = {{r, 0, z}, {0, r, z}, {-r, 0, z}, {0, -r, z}, {r, 0, z}};
  const ePoint3 along[5] = {{0, k, 0}, {-k, 0, 0}, {0, -k, 0}, {k, 0, 0}, {0, k, 0}};
  for (int32_t i = 0; i < 5; ++i) s->addKnot(at[i], at[i] - along[i], at[i] + along[i], eString());
  s->computeLength();
  eBezierSplineNode* node = new eBezierSplineNode;
  node->setName(eString(name));
  node->_splines.append(s.get());
  root->attachChild(node, -1);
  return node;
}

TEST_F(SwimMotionTest, StickHoldTimesGrowWithThePushAndReturnToZeroOnRelease) {
  makeSwimmer();
  // An idle stick keeps both times at 0 and the hero's orientation.
  for (int32_t i = 0; i < 3; ++i) swimMotion();
  EXPECT_EQ(0, swim->_leftXTime);
  EXPECT_EQ(0, swim->_leftYTime);
  EXPECT_EQ(0, swim->_actorYaw);
  EXPECT_EQ(0, swim->_actorPitch);
  EXPECT_EQ(hero->getLocal().rotation, swim->_newSRP.rotation);

  // Each row: the stick of each frame and both times after it.
  struct Frame {
    float x, y, xTime, yTime;
  };
  const struct {
    const char* what;
    bool zeroYTimeIfOpposite;
    float startX, startY;
    std::vector<Frame> frames;
  } cases[] = {
      {"right, then released", false, 0, 0, {{1, 0, 1, 0}, {1, 0, 2, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
      {"half left, then released", false, 0, 0, {{-0.5f, 0, -0.5f, 0}, {-0.5f, 0, -1, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
      {"released less than a frame from 0", false, 0.5f, 0, {{0, 0, 0, 0}, {0, 0, 0, 0}}},
      {"within the dead band", false, 0, 0, {{0.2f, -0.2f, 0, 0}, {0.2f, -0.2f, 0, 0}}},
      {"held at the limit", false, 29.5f, -29.5f, {{1, -1, 30, -30}}},
      {"down against a positive time", false, 0, 5, {{0, -1, 0, 4}}},
      {"down, zeroed when opposite", true, 0, 5, {{0, -1, 0, 0}}},
      {"up, zeroed when opposite", true, 0, -5, {{0, 1, 0, 0}}},
      {"down with a negative time", true, 0, -5, {{0, -1, 0, -6}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    swim->zeroYTimeIfOpposite = c.zeroYTimeIfOpposite;
    swim->_leftXTime = c.startX;
    swim->_leftYTime = c.startY;
    swim->_stickX = swim->_stickY = 0;
    for (size_t f = 0; f < c.frames.size(); ++f) {
      holdSwimStick(c.frames[f].x, c.frames[f].y);
      swimMotion();
      EXPECT_EQ(c.frames[f].xTime, swim->_leftXTime) << "frame " << f;
      EXPECT_EQ(c.frames[f].yTime, swim->_leftYTime) << "frame " << f;
    }
  }
}

TEST_F(SwimMotionTest, PressureSetsTheSpeedAndTheAnimationRate) {
  makeSwimmer();
  // No pressure: the cruise speed grows by dSpeed, but the hero stays.
  EXPECT_EQ(ePoint3(), swimMotion());
  EXPECT_EQ(2, swim->_cruiseSpeed);
  EXPECT_EQ(0, swim->_speed);
  EXPECT_FALSE(swim->status(eString("isMoving"), nullptr));
  EXPECT_FLOAT_EQ(0.2f, hero->getRate());

  // Full pressure: along the direction node's forward (-y, inertia 2),
  // limited to the speed.
  swim->_pressure = 1;
  EXPECT_EQ(ePoint3(0, -4, 0), swimMotion());
  EXPECT_EQ(4, swim->_speed);
  EXPECT_EQ(ePoint3(0, -4, 0), history()->getVelocity());
  EXPECT_TRUE(swim->status(eString("isMoving"), nullptr));
  EXPECT_FLOAT_EQ(1, hero->getRate());

  // Half pressure over two frames: speed 3, the displacement of two frames.
  swim->_pressure = 0.5f;
  EXPECT_EQ(ePoint3(0, -6, 0), swimMotion(2));
  EXPECT_EQ(6, swim->_cruiseSpeed);
  EXPECT_EQ(3, swim->_speed);
  EXPECT_FLOAT_EQ(0.6f, hero->getRate());

  // A step without time moves nothing and keeps the speed and velocity.
  EXPECT_EQ(ePoint3(), swimMotion(0));
  EXPECT_EQ(3, swim->_speed);
  EXPECT_EQ(6, swim->_cruiseSpeed);
  EXPECT_EQ(ePoint3(0, -3, 0), history()->getVelocity());

  // A step of more than 3 frames counts as 3; the cruise speed reaches its limit.
  swim->_cruiseSpeed = 29;
  swim->_pressure = 1;
  EXPECT_EQ(ePoint3(0, -90, 0), swimMotion(7));
  EXPECT_EQ(30, swim->_cruiseSpeed);

  swim->scaleAnimRate = false;
  swim->_pressure = 0;
  swimMotion();
  EXPECT_FLOAT_EQ(1, hero->getRate());
}

TEST_F(SwimMotionTest, TheTravelDirectionIsTheDirectionNodesForward) {
  // The swim animation's direction node, turned toward -x, and a node
  // inside it that is no transform: the name finds the one around it.
  makeSwimmer(kSwimStart, "  prop ctrl.directionName = \"move-dir\"\n", [](RecordingHero* h) {
    eTransform* turn = new eTransform(eString("rot-move"), h);
    turn->_local.rotation = turn->_world.rotation = swimHeading(90);
    new eNode(eString("move-dir"), turn);
  });
  swim->_pressure = 1;
  swim->_cruiseSpeed = 8;
  expectNearSwim(ePoint3(-10, 0, 0), swimMotion(), "speed 10 along the node's forward");
}

TEST_F(SwimMotionTest, ThePitchIsClampedThenWrappedAndTheContactTurnComesAfter) {
  makeSwimmer();
  const struct {
    const char* what;
    float stickY;
    int32_t contact;
    int32_t frames;
    float pitch;
  } cases[] = {
      {"up", 1, 0, 200, 80},
      {"down", -1, 0, 200, 280},
      {"up with a contact from below", 1, eWaterPhysics::CONTACT_UP, 200, 83},
      {"level with a contact from above", 0, eWaterPhysics::CONTACT_DOWN, 1, -3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    swim->_actorPitch = 0;
    swim->_leftYTime = 0;
    swim->_contactFlags = c.contact;
    holdSwimStick(0, c.stickY);
    for (int32_t f = 0; f < c.frames; ++f) {
      swimMotion();
      if (!c.contact) {
        const float p = swim->_actorPitch;
        ASSERT_TRUE((p >= 0 && p <= 80) || (p >= 280 && p < 360)) << p << " at frame " << f;
      }
    }
    EXPECT_NEAR(c.pitch, swim->_actorPitch, 1e-3f);
  }
  // Without pitch steering the pitch stays level.
  sendSwim(swim, "disablePitchSteering");
  swim->_contactFlags = 0;
  holdSwimStick(0, 1);
  swimMotion();
  EXPECT_EQ(0, swim->_actorPitch);
}

TEST_F(SwimMotionTest, TheYawFollowsTheHoldTimeAndContactsTurnTheHeroAway) {
  makeSwimmer();
  // Yaw change: deflection squared x actorYawStep x dt x hold time / limit.
  holdSwimStick(1, 0);
  swimMotion();
  EXPECT_NEAR(1.0f / 30, swim->_actorYaw, 1e-6f);
  swim->_leftXTime = 14;
  holdSwimStick(0.55f, 0);  // deflection 0.5; the hold time becomes 15.1
  swimMotion(2);
  EXPECT_NEAR(1.0f / 30 + 0.25f * 2 * 15.1f / 30, swim->_actorYaw, 1e-5f);
  // A contact on the left turns the hero by the response rate, one on the right back.
  holdSwimStick(0, 0);
  swim->_leftXTime = 0;
  swim->_actorYaw = 10;
  swim->_contactFlags = eWaterPhysics::CONTACT_MINUS_X | eWaterPhysics::CONTACT_DOWN;
  swimMotion();
  EXPECT_EQ(13, swim->_actorYaw);
  swim->_contactFlags = eWaterPhysics::CONTACT_PLUS_X | eWaterPhysics::CONTACT_UP;
  swimMotion(2);
  EXPECT_EQ(7, swim->_actorYaw);
}

TEST_F(SwimMotionTest, TheBoneLeansWithTheStickAtItsRate) {
  makeSwimmer();
  eTransform* bone = static_cast<eTransform*>(hero->findNodeByName(eString("rot_root")));
  ASSERT_TRUE(bone);
  ASSERT_EQ(swim->_boneCtrl.get(), bone->getSRPCtrl()) << "installed on the bone";
  holdSwimStick(1, -0.5f);
  swimMotion(2);
  EXPECT_EQ(-2, swim->_bonePitch) << "toward -22.5 by 1 a frame";
  EXPECT_EQ(-2, swim->_boneYaw);
  EXPECT_EQ(2, swim->_boneRoll);
  for (int32_t i = 0; i < 60; ++i) swimMotion();
  EXPECT_EQ(-22.5f, swim->_bonePitch);
  EXPECT_EQ(-45, swim->_boneYaw);
  EXPECT_EQ(45, swim->_boneRoll);
  // Near a limit surface the downward lean shrinks with the nearness.
  swim->_topLimit = true;
  swim->_limitFactor = 0.2f;
  swimMotion();
  EXPECT_EQ(-9, swim->_bonePitch);
  // Disabled: the bone goes straight.
  sendSwim(swim, "setDisabled");
  swim->update(*hero->player());
  EXPECT_EQ(eQuat::identity(), swim->_boneCtrl->_target);
}

TEST_F(SwimMotionTest, SplineModeLoopsRoundItsPathBothWays) {
  eBezierSplineNode* loop = addSwimLoop(level->root, "Circle01-pool", 500, 1000);
  makeSwimmer(ePoint3(500, 0, 1000), "  prop ctrl.splineMode = true\n");
  ASSERT_EQ(loop, swim->_pathSpline);
  // The loop's start and end are one place: either parameter will do.
  EXPECT_NEAR(500, loop->getPoint(swim->_splineStart).x, 1e-3f);
  const float length = loop->_splines[0]->_length;

  // Backward from 0.02 at 30 a frame: past 0, round to near 1, on the loop.
  swim->_pathParam = 0.02f;
  swim->_cruiseSpeed = 30;
  swim->_pressure = 1;
  swim->_leftXTime = -1;
  holdSwimStick(-1, 0);
  for (int32_t i = 0; i < 3; ++i) {
    swimMotion();
    hero->_local.position = swim->_newSRP.position;
  }
  EXPECT_EQ(-1, swim->_directionSign);
  EXPECT_NEAR(1 + 0.02f - 90 / length, swim->_pathParam, 0.002f);
  const ePoint3 p = hero->getLocal().position;
  ASSERT_FALSE(std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z));
  EXPECT_NEAR(500, std::sqrt(p.x * p.x + p.y * p.y), 1);
  EXPECT_LT(p.y, 0) << "behind the start";
  EXPECT_EQ(1000, p.z) << "level motion keeps the height";
  // Facing along the way back: -y, turned by the arc still to go round.
  EXPECT_NEAR((1 - swim->_pathParam) * 360, swim->_actorYaw, 0.5f);

  // A step without time: the parameter stays.
  const float at = swim->_pathParam;
  swimMotion(0);
  EXPECT_EQ(at, swim->_pathParam);

  // Forward past 1: round to 0.
  swim->_pathParam = 0.995f;
  swim->_leftXTime = 1;
  holdSwimStick(1, 0);
  swimMotion();
  EXPECT_EQ(1, swim->_directionSign);
  EXPECT_EQ(0, swim->_pathParam);

  // "resetPathTime": back to the start place at the next update.
  swim->_pathParam = 0.5f;
  sendSwim(swim, "resetPathTime");
  EXPECT_EQ(swim->_splineStart, swim->_pathParam);
  EXPECT_TRUE(swim->_splineResetPending);
}

TEST_F(SwimMotionTest, StrafeModeMovesInItsPlaneAndDriftsOnAfterIt) {
  makeSwimmer();
  swim->_pressure = 0.7f;
  sendSwim(swim, "beginStrafeMode");
  EXPECT_EQ(0, swim->_pressure);
  EXPECT_EQ(5, swim->_strafeInfluence);
  // Stick hold times of half their limit: up and to the side at half speed.
  swim->_cruiseSpeed = 8;
  swim->_leftXTime = 14;
  swim->_leftYTime = 14;
  holdSwimStick(1, 1);
  expectNearSwim(ePoint3(5, 0, 5), swimMotion(), "speed 10");
  // The horizontal plane takes the forward axis instead of the up axis.
  sendSwim(swim, "setHStrafePlane");
  swim->_leftXTime = swim->_leftYTime = 14;
  expectNearSwim(ePoint3(6, -6, 0), swimMotion(), "speed 12");
  expectNearSwim(ePoint3(6, -6, 0), swim->_strafeVelocity, "kept");

  // After strafe mode the velocity drifts on, fading with the influence.
  sendSwim(swim, "endStrafeMode");
  swim->_strafeInfluence = 2.5f;
  swim->_leftXTime = swim->_leftYTime = 0;
  holdSwimStick(0, 0);
  expectNearSwim(ePoint3(3, -3, 0), swimMotion(), "half the influence left");
  EXPECT_EQ(14, swim->_speed) << "the cruise speed";
}

TEST_F(SwimMotionTest, OrientationHandOverKeepsYawPitchAndHoldTimes) {
  makeSwimmer();
  eRef<eWaterPhysics> other = new eWaterPhysics;
  other->_actorYaw = 30;
  other->_actorPitch = 10;
  other->_leftXTime = 2;
  other->_leftYTime = -3;
  // The other gadget answers with itself, and this one takes that over.
  const eRef<eRefMsg> query = new eRefMsg(eString("get_Dynamics"), nullptr);
  EXPECT_EQ(1, other->handleMessage(query));
  ASSERT_EQ(other.get(), query->_arg.get());
  const eRef<eRefMsg> set = new eRefMsg(eString("set_prevParentDynamics"), query->_arg.get());
  EXPECT_EQ(1, swim->handleMessage(set));
  swimMotion();
  EXPECT_EQ(30, swim->_actorYaw);
  EXPECT_EQ(10, swim->_actorPitch);
  EXPECT_EQ(2, swim->_leftXTime);
  EXPECT_EQ(-3, swim->_leftYTime);
  EXPECT_FALSE(swim->_prevDynamics) << "taken once";
  // The rotation is pitch about x times yaw about z.
  eQuat expected;
  expected.setProduct(eAxisAngle{ePoint3(1, 0, 0), binaryAngleOfDegrees(10)}.toQuat(),
                      eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfDegrees(30)}.toQuat());
  EXPECT_EQ(expected, swim->_newSRP.rotation);

  // The orientation as the archive's raw floats, pitch first, and back.
  eArchive out;
  out.beginSave(137, false);
  swim->serializeOrientation(out);
  out.SaveClose();
  ASSERT_EQ(20, out.length());
  float pitch, yaw;
  std::memcpy(&pitch, out.data() + 12, 4);
  std::memcpy(&yaw, out.data() + 16, 4);
  EXPECT_EQ(10, pitch);
  EXPECT_EQ(30, yaw);
}

TEST_F(SwimMotionTest, TheScriptInterfaceAndItsMessages) {
  makeSwimmer();
  // Restart and begin read the orientation from the hero: along its +y.
  hero->_local.rotation = hero->_world.rotation = swimHeading(90);
  swim->restart();
  EXPECT_NEAR(90, swim->_actorYaw, 1e-3f);
  EXPECT_EQ(swim->_actorYaw, swim->_initialYaw);
  EXPECT_EQ(0, swim->_actorPitch);
  EXPECT_TRUE(hero->_flags & NF_SRP_INHERITANCE);
  swim->_actorYaw = 5;
  sendSwim(swim, "restoreInitialOrientation");
  EXPECT_EQ(swim->_initialYaw, swim->_actorYaw);

  // Pressure and up time: times the last step, clamped.
  swim->_deltaTime = 2;
  sendSwimNumber(swim, "increasePressure", 0.25f);
  EXPECT_EQ(0.5f, swim->_pressure);
  sendSwimNumber(swim, "increasePressure", 5);
  EXPECT_EQ(1, swim->_pressure);
  sendSwimNumber(swim, "increaseUp", 10);
  EXPECT_EQ(15, swim->_upTime);
  sendSwim(swim, "resetPressure");
  EXPECT_EQ(0, swim->_pressure);

  // "go" is declared for the scripts and nobody's.
  EXPECT_EQ(-1, sendSwim(swim, "go"));
  EXPECT_EQ(1, sendSwim(swim, "put_me_on_trace_point"));
  // The steering messages act and go on to the state's other gadgets.
  swim->_pressure = 0.5f;
  EXPECT_EQ(-1, sendSwim(swim, "disableSteering"));
  EXPECT_FALSE(swim->_steering);
  EXPECT_EQ(0, swim->_pressure);
  sendSwimNumber(swim, "increasePressure", 0.25f);
  EXPECT_EQ(0, swim->_pressure) << "not while steering is off";
  // Not steering: no frame, the hero stays.
  const ePoint3 before = hero->getLocal().position;
  swim->_pressure = 1;
  step(3);
  EXPECT_EQ(before, hero->getLocal().position);
  EXPECT_EQ(1, swim->_pressure) << "no decay either";
  EXPECT_EQ(-1, sendSwim(swim, "enableSteering"));
  EXPECT_TRUE(swim->_steering);
  // Steering again reads the orientation along the forward axis (-x here),
  // not along +y as restart does.
  EXPECT_NEAR(-90, swim->_actorYaw, 1e-3f);
  EXPECT_NEAR(0, swim->_actorPitch, 1e-3f);

  // Steering again: the frame moves the hero, and the pressure decays after it.
  step();
  EXPECT_NEAR(0.9f, swim->_pressure, 1e-6f);
  EXPECT_LT(hero->getLocal().position.x, before.x) << "forward, turned toward -x by the restart's yaw";

  // Linking: the pivot's initial transform, and back to the world position.
  sendSwim(swim, "disableLinking");
  EXPECT_FALSE(hero->_flags & NF_SRP_INHERITANCE);
  sendSwim(swim, "enableLinking");
  EXPECT_TRUE(hero->_flags & NF_SRP_INHERITANCE);
  EXPECT_EQ(hero->getInitialSRP().position, hero->getLocal().position);

  // Continuous swimming raises the pressure by 0.1 a frame.
  swim->_pressure = 0;
  sendSwim(swim, "startContinousSwim");
  EXPECT_TRUE(swim->status(eString("continousSwim"), nullptr));
  step(2);
  EXPECT_NEAR(0.2f, swim->_pressure, 1e-6f);
  sendSwim(swim, "stopContinousSwim");
  EXPECT_FALSE(swim->status(eString("continousSwim"), nullptr));
  EXPECT_FALSE(swim->status(eString("perpendicularContact"), nullptr));
}

TEST_F(SwimMotionTest, ContinuousSwimmingIsPulledAlongThePathNearTheSender) {
  makeSwimmer();
  // The sender stands in a group that also holds the path, along +x.
  eTransform* pool = new eTransform(eString("pool"), level->root);
  eTransform* sender = new eTransform(eString("current"), pool);
  eBezierSplineNode* path = addSwimLoop(pool, "path", 2000, 1000);
  eRef<eMsg> start = new eMsg(eString("startContinousSwim"));
  start->_sender = sender;
  // The sender's nearest transform is the pool, whose parent's subtree holds the path.
  swim->handleMessage(start);
  ASSERT_EQ(path, swim->_pathSpline);
  swim->_pressure = 0;
  swim->_cruiseSpeed = 0;
  const ePoint3 m = swimMotion();
  // Influence 1 of 30 of the force 20 along the tangent; no pressure.
  const ePoint3 t = path->getWorldTangent(swim->_prevPathParam).normalized();
  EXPECT_NEAR(20.0f / 30 * t.x, m.x, 1e-4f);
  EXPECT_NEAR(20.0f / 30 * t.y, m.y, 1e-4f);
  EXPECT_EQ(5, swim->_speed) << "the path's speed bonus";
  EXPECT_EQ(1, swim->_pathInfluenceTime);
  // Stopped: the pull fades along the last tangent.
  sendSwim(swim, "stopContinousSwim");
  EXPECT_FALSE(swim->_pathSpline);
  swim->_pathInfluenceTime = 3;
  const ePoint3 fading = swimMotion();
  EXPECT_NEAR(20.0f * 2 / 30 * t.x, fading.x, 1e-4f);
  EXPECT_EQ(2, swim->_pathInfluenceTime);
}

TEST_F(SwimMotionDeathTest, ConfigurationErrorsAreFatal) {
  const auto withBone = [](RecordingHero* h) { new eTransform(eString("rot_root"), h); };
  EXPECT_DEATH(
      {
        prepareToDie();
        makeHero("  gadget ePadGadget pad\n  gadget eWaterPhysics swim\n  prop ctrl.yawName = \"spine\"\n");
      },
      escaped("no bone : 'spine'"));
  EXPECT_DEATH(
      {
        prepareToDie();
        makeHero("  gadget ePadGadget pad\n  gadget eWaterPhysics swim\n", ePoint3(), false,
                 [](RecordingHero* h) { new eNode(eString("rot_root"), h); });
      },
      escaped("node : 'rot_root' is not a transform."));
  EXPECT_DEATH(
      {
        prepareToDie();
        makeHero("  gadget ePadGadget pad\n  gadget eWaterPhysics swim\n  prop ctrl.splineMode = true\n", ePoint3(),
                 false, withBone);
      },
      escaped("_splineMode is turned on. No spline named 'Circle01' found in scene. \n"));
  EXPECT_DEATH(
      {
        prepareToDie();
        makeHero("  gadget ePadGadget pad\n  gadget eWaterPhysics swim\n  prop ctrl.topPlaneName = \"surface\"\n",
                 ePoint3(), false, [&](RecordingHero* h) {
                   withBone(h);
                   eTriMesh* surface = new eTriMesh;
                   surface->setName(eString("surface"));
                   level->root->attachChild(surface, -1);
                 });
      },
      escaped("none or both of limit planes must be initialized."));
}

// With useDummy the swim stroke is the animation's root motion turned by the
// hero's yaw and pitch: neither the pressure nor the cruise speed moves it.
// The rotation is pitch x yaw, and a quaternion turns a vector by its
// inverse: the pitch turns the stroke first (a pitch p takes (y, z) to
// (y cos p + z sin p, z cos p - y sin p): nose up, forward -y rises), then
// the yaw (a yaw w takes (x, y) to (x cos w + y sin w, y cos w - x sin w)).
// The pitch limit is opened to 90 so that quarter turns give exact values.
TEST_F(SwimMotionTest, TheDummysRootMotionMovesTheSwimmerInsteadOfItsSpeed) {
  makeSwimmer(kSwimStart, "  prop ctrl.useDummy = true\n  prop ctrl.maxActorPitch = 90\n");
  swim->_pressure = 1;
  swim->_cruiseSpeed = 8;
  const struct {
    float yaw, pitch;
    ePoint3 root, moved;
  } cases[] = {
      {0, 0, {0, -10, 4}, {0, -10, 4}},
      {90, 0, {0, -10, 0}, {-10, 0, 0}},
      {180, 0, {5, -10, 0}, {-5, 10, 0}},
      {0, 90, {0, -10, 4}, {0, 4, 10}},
      {90, 90, {0, -10, 4}, {4, 0, 10}},
      {180, -90, {5, -10, 4}, {-5, 4, -10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yaw + 1000 * c.pitch);
    placeSwimmer(kSwimStart);
    swim->_actorYaw = c.yaw;
    swim->_actorPitch = c.pitch;
    scene->_lastStep = 2;
    swim->_oldSRP = swim->_newSRP = hero->getLocal();
    swim->_ctrlSRP = eSRP{eQuat::identity(), c.root, 1};
    const ePoint3 moved = swim->computeMotion();
    expectNearSwim(c.moved, moved, "the root motion, turned");
    expectNearSwim(kSwimStart + c.moved, swim->_newSRP.position, "where it ends");
    expectNearSwim(c.moved / 2, history()->getVelocity(), "the velocity over the frame's two steps");
  }
}

}  // namespace
