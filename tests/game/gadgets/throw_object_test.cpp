// The thrown object: how a frame's step is sampled, launch velocities,
// contacts that stop, bounce or only touch water, the limits that bring it
// back, the fall back to its place and its offers to the hero.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "anim/Animate.h"
#include "game/gadgets/ContactIsect.h"
#include "render/Material.h"
#include "render/SurfaceInfo.h"
#include "scene/ShapeNodes.h"
#include "scene/TriMesh.h"
#include "tests/collision/query_gadget_double.h"
#include "tests/game/gadgets/throw_fixture.h"

namespace {

// Notes the sample points of a step instead of testing them.
class ThrowSampler : public eFlyingObjectCtrl {
 public:
  void contactTest(const ePoint3& at) override { samples.push_back(at); }
  std::vector<ePoint3> samples;
};

// A cylinder node that notes what it is told.
class ThrowPost : public eCylNode {
 public:
  int32_t handleMessage(eMsg* message) override {
    heard += (heard.empty() ? "" : " ") + std::string(message->getName().c_str());
    return eCylNode::handleMessage(message);
  }
  std::string heard;
};

using ThrowFlightTest = ThrowTest;

TEST_F(ThrowFlightTest, AFramesStepIsTestedEvery30UnitsInOneToFiveSamples) {
  const struct {
    float length;
    std::vector<float> samples;  // x of each sample point, from 0
  } rows[] = {
      {0, {0}},
      {29, {29}},
      {31, {31}},
      {61, {30.5f, 61}},
      {400, {80, 160, 240, 320, 400}},
  };
  Actor* ball = new Actor(eString("sampled"), scene);
  for (const auto& row : rows) {
    ball->_local.position = ball->_world.position = ePoint3(0, 0, 500);
    eRef<ThrowSampler> flight = new ThrowSampler;
    flight->begin(ball, nullptr);
    flight->_flying = true;
    flight->_gravity = 0;
    flight->_velocityDump = 1;
    flight->_maxSpeed = 1000;
    flight->_velocity = ePoint3(row.length, 0, 0);
    eAnimate player;
    player._lastStep = 1;
    flight->update(player);
    ASSERT_EQ(row.samples.size(), flight->samples.size()) << "a step of " << row.length;
    // The speed cap's rescale may take the last bit of the step.
    for (size_t k = 0; k < row.samples.size(); ++k) {
      EXPECT_FLOAT_EQ(row.samples[k], flight->samples[k].x) << "a step of " << row.length << ", sample " << k;
      EXPECT_EQ(500, flight->samples[k].z);
    }
    EXPECT_EQ(flight->samples.back(), ball->_local.position) << "the object ends at the last sample";
    flight->end(ball, nullptr);
  }
  // A step of no length a float can give (a script's speed of no number) is one sample.
  eRef<ThrowSampler> flight = new ThrowSampler;
  flight->begin(ball, nullptr);
  flight->_flying = true;
  flight->_velocity = ePoint3(std::nanf(""), 0, 0);
  eAnimate player;
  player._lastStep = 1;
  flight->update(player);
  EXPECT_EQ(1u, flight->samples.size());
  flight->end(ball, nullptr);
  ball->detachFromParent();
}

// A flying object tumbles 20 degrees about X, then 10 about Y, a frame of
// one tick; half as far in half a tick.
TEST_F(ThrowFlightTest, TheObjectTumblesAboutXThenYByTheFramesLength) {
  const struct {
    float step;
    eQuat spin;
  } rows[] = {
      {1, {0.17299f, 0.08583f, 0.01513f, 0.98106f}},
      {0.5f, {0.08708f, 0.04345f, 0.00380f, 0.99525f}},
  };
  Actor* ball = new Actor(eString("tumbling"), scene);
  for (const auto& row : rows) {
    SCOPED_TRACE(row.step);
    ball->_local.position = ball->_world.position = ePoint3(0, 0, 500);
    ball->_local.rotation = ball->_world.rotation = eQuat::identity();
    eRef<eFlyingObjectCtrl> flight = new eFlyingObjectCtrl;
    flight->begin(ball, nullptr);
    flight->_flying = true;
    flight->_gravity = 0;
    eAnimate player;
    player._lastStep = row.step;
    flight->update(player);
    const eQuat q = ball->_local.rotation;
    EXPECT_NEAR(row.spin.x, q.x, 1e-4f);
    EXPECT_NEAR(row.spin.y, q.y, 1e-4f);
    EXPECT_NEAR(row.spin.z, q.z, 1e-4f);
    EXPECT_NEAR(row.spin.w, q.w, 1e-4f);
    flight->end(ball, nullptr);
  }
  ball->detachFromParent();
}

TEST_F(ThrowFlightTest, TheLaunchFollowsTheThrowersHeadingOrAimsAtTheTarget) {
  makeThrower("", ePoint3(1500, 1500, 0));
  ThrowMailbox* ball = makeBall(ePoint3(1500, 1400, 60));
  eFlyingObjectCtrl* flight = flyingOf(ball);
  ASSERT_NE(nullptr, flight);
  const ePoint3 s(1500, 1500, 60);  // where an aimed path starts: the thrower 60 up
  const float rise = std::sqrt(2.0f * 300);
  const struct {
    const char* what;
    float heroYaw, power;
    bool aimed;
    ePoint3 target, velocity;
  } rows[] = {
      {"ahead, half as much up, the direction not normalised", 0, 1, false, {}, {0, -100, 50}},
      {"the thrower turned to +x, power 2", -90, 2, false, {}, {200, 0, 100}},
      // h 300, t 3: vz = (0.5 * 9 + 400) / 3; the unit direction (0.6, 0, 0.8).
      {"at a target ahead and above", 0, 1, true, s + ePoint3(300, 0, 400), {60, 0, 134.83333f}},
      {"at a target straight above: the rise that reaches it", 0, 1, true, s + ePoint3(0, 0, 300), {0, 0, rise}},
      {"at a target straight below", 0, 1, true, s + ePoint3(0, 0, -300), {0, 0, -rise}},
      {"within 0.001 sideways still counts as straight above", 0, 1, true, s + ePoint3(0.0009f, 0, 300), {0, 0, rise}},
      {"power 0 lets it go", 0, 0, true, s + ePoint3(300, 0, 400), {0, 0, 0}},
      {"power 0 without a target", 0, 0, false, {}, {0, 0, 0}},
  };
  for (const auto& row : rows) {
    turnHero(row.heroYaw);
    EXPECT_EQ(1, tell(ball, "hero_pos_rot", hero));
    EXPECT_EQ(1, tellFloat(ball, "power", row.power));
    if (row.aimed) {
      EXPECT_EQ(1, tellPoint(ball, "target_pos", row.target));
    }
    ball->heard.clear();
    EXPECT_EQ(1, tell(ball, "start_fly"));
    EXPECT_TRUE(flight->_flying);
    EXPECT_EQ(100 * row.power, flight->_maxSpeed);
    EXPECT_NEAR(row.velocity.x, flight->_velocity.x, 1e-3) << row.what;
    EXPECT_NEAR(row.velocity.y, flight->_velocity.y, 1e-3) << row.what;
    EXPECT_NEAR(row.velocity.z, flight->_velocity.z, 1e-3) << row.what;
    EXPECT_EQ("thrown@0", ball->joined({"thrown"}));
    flight->_flying = false;
  }

  // "hero_pos_rot" forgets the aim of the throw before.
  tellPoint(ball, "target_pos", s + ePoint3(300, 0, 400));
  tell(ball, "hero_pos_rot", hero);
  tellFloat(ball, "power", 1);
  turnHero(0);
  tell(ball, "start_fly");
  EXPECT_EQ(ePoint3(0, -100, 50), flight->_velocity);

  // Let go without power, it falls freely: no cap holds it in the air.
  tellFloat(ball, "power", 0);
  tell(ball, "start_fly");
  step(2);
  EXPECT_FLOAT_EQ(-(1 * 0.999f + 1) * 0.999f, flight->_velocity.z);
  EXPECT_FLOAT_EQ(60 - 0.999f - (0.999f + 1) * 0.999f, ball->_world.position.z);
}

TEST_F(ThrowFlightTest, AThrowStraightUpRisesToTheTargetsHeightAndFallsBack) {
  makeThrower("", ePoint3(1500, 1500, 0));
  ThrowMailbox* ball = makeBall(ePoint3(1500, 1500, 60));
  eFlyingObjectCtrl* flight = flyingOf(ball);
  tell(ball, "hero_pos_rot", hero);
  tellFloat(ball, "power", 1);
  tellPoint(ball, "target_pos", ePoint3(1500, 1500, 360));
  tell(ball, "start_fly");
  float top = 60;
  int32_t topFrame = 0;
  for (int32_t f = 1; f <= 40; ++f) {
    step(1);
    const ePoint3& p = ball->_world.position;
    ASSERT_TRUE(std::isfinite(p.z) && std::isfinite(flight->_velocity.z)) << "frame " << f;
    ASSERT_EQ(1500, p.x) << "frame " << f;
    ASSERT_EQ(1500, p.y) << "frame " << f;
    if (p.z > top) {
      top = p.z;
      topFrame = f;
    }
  }
  // The rise of a continuous path; frame by frame, with the damping, it tops
  // out 17 lower, within the object's contact radius of the target.
  EXPECT_EQ(24, topFrame);
  EXPECT_NEAR(343.17f, top, 0.01f);
  EXPECT_GT(top + flight->_contactRadius, 360);
  EXPECT_LT(ball->_world.position.z, top) << "it falls back";
}

// The wall of the level stands on the plane y = -400 (x -200..200, z 0..300).
TEST_F(ThrowFlightTest, WithoutBouncingTheFirstNewContactEndsTheFlightWhereItStruck) {
  ThrowMailbox* ball = makeBall(ePoint3(0, -340, 150), "  prop flying.gravity = 0\n  prop flying.velocityDump = 1");
  eFlyingObjectCtrl* flight = flyingOf(ball);
  flight->_flying = true;
  flight->_maxSpeed = 100;
  flight->_velocity = ePoint3(0, -100, 0);
  step(1);
  // Three samples of 33.3: the first (26.7 from the wall) touches, the rest
  // of the step is dropped.
  EXPECT_FALSE(flight->_flying);
  EXPECT_NEAR(-373.333f, ball->_world.position.y, 1e-3);
  EXPECT_EQ(0, ball->_world.position.x);
  EXPECT_EQ(150, ball->_world.position.z);
  EXPECT_EQ("reincarnate@1", ball->joined({"reincarnate", "worldContact"}));
  EXPECT_EQ(ePoint3(0, 1, 0), flight->_contactNormal) << "toward the centre";
  EXPECT_NEAR(-400, flight->_contactPoint.y, 1e-3);
  step(3);
  EXPECT_NEAR(-373.333f, ball->_world.position.y, 1e-3) << "it lies where it struck";
}

TEST_F(ThrowFlightTest, ABounceNeedsATestWithoutContactBeforeIt) {
  // 30 from the wall, moving along it: every test touches.
  ThrowMailbox* ball = makeBall(ePoint3(-100, -370, 150),
                                "  prop flying.gravity = 0\n  prop flying.velocityDump = 1\n"
                                "  prop flying.bouncing = true\n  prop flying.bounceDump = 0.5");
  eFlyingObjectCtrl* flight = flyingOf(ball);
  flight->_flying = true;
  flight->_maxSpeed = 100;
  flight->_velocity = ePoint3(20, 0, 0);
  step(1);
  EXPECT_EQ("worldContact@1", ball->joined({"worldContact", "reincarnate"}));
  EXPECT_EQ(ePoint3(10, 0, 0), flight->_velocity) << "reflected, at half the speed";
  EXPECT_NEAR(-368, ball->_world.position.y, 1e-3) << "pushed out to 32 from the wall";
  step(3);
  EXPECT_EQ("worldContact@1", ball->joined({"worldContact", "reincarnate"})) << "still touching: no second bounce";
  EXPECT_TRUE(flight->_flying);
  EXPECT_NEAR(-50, ball->_world.position.x, 1e-3);

  // Away from the wall and back: a new contact bounces again.
  flight->_velocity = ePoint3(0, 40, 0);
  step(1);
  EXPECT_FALSE(flight->_hadContact);
  flight->_velocity = ePoint3(0, -40, 0);
  step(1);
  EXPECT_EQ("worldContact@1 worldContact@6", ball->joined({"worldContact", "reincarnate"}));
  EXPECT_EQ(ePoint3(0, 20, 0), flight->_velocity);
}

TEST_F(ThrowFlightTest, ABounceThatLeavesTooLittleSidewaysSpeedEndsTheFlight) {
  const struct {
    float sideways;
    bool flies;
  } rows[] = {{0.49f, false}, {0.51f, true}, {0, false}};
  for (const auto& row : rows) {
    ThrowMailbox* ball = makeBall(ePoint3(-1500, 500, 40),
                                  "  prop flying.gravity = 0\n  prop flying.velocityDump = 1\n"
                                  "  prop flying.bouncing = true",
                                  "dropped");
    eFlyingObjectCtrl* flight = flyingOf(ball);
    flight->_flying = true;
    flight->_maxSpeed = 100;
    flight->_velocity = ePoint3(row.sideways, 0, -10);
    step(1);
    EXPECT_EQ(row.flies, flight->_flying) << "sideways " << row.sideways;
    EXPECT_NE("", ball->joined({"worldContact"})) << "sideways " << row.sideways;
    ball->end();
    ball->detachFromParent();
    std::erase(actors, ball);
  }
}

TEST_F(ThrowFlightTest, WaterIsEnteredOnceAndNeverStopsTheObject) {
  // Over the top of the killing water (x 1100..1400, top at z 50), 20 above it.
  ThrowMailbox* ball = makeBall(ePoint3(1000, 0, 70), "  prop flying.gravity = 0\n  prop flying.velocityDump = 1");
  eFlyingObjectCtrl* flight = flyingOf(ball);
  flight->_flying = true;
  flight->_maxSpeed = 100;
  flight->_velocity = ePoint3(25, 0, 0);
  step(24);
  EXPECT_TRUE(flight->_flying);
  EXPECT_EQ(1600, ball->_world.position.x);
  // At x 1100 the sphere meets the water's upper edge (at 1075 it is 32.02 away).
  EXPECT_EQ("intoWaterFall@4", ball->joined({"intoWaterFall", "reincarnate", "worldContact"}));
  EXPECT_FALSE(flight->_inWater);
}

TEST_F(ThrowFlightTest, TooLongAFlightOrTooDeepAFallPutsItBackAboveItsPlace) {
  ThrowMailbox* ball = makeBall(ePoint3(-1500, 1500, 500), "  prop flying.gravity = 0\n  prop flying.velocityDump = 1");
  eFlyingObjectCtrl* flight = flyingOf(ball);
  flight->_flying = true;
  flight->_maxSpeed = 100;
  flight->_velocity = ePoint3(0, 0, 2);
  step(150);
  EXPECT_TRUE(flight->_flying) << "150 frames are allowed";
  EXPECT_EQ(800, ball->_world.position.z);
  step(1);
  EXPECT_FALSE(flight->_flying);
  EXPECT_EQ("reincarnate@151", ball->joined({"reincarnate"}));
  EXPECT_EQ(ePoint3(-1500, 1500, 1000), ball->_world.position);
  EXPECT_EQ(nullptr, flight->_throwerActor.get());

  // Off the floor's edge it falls: 5000 below its place it comes back.
  ball->heard.clear();
  ThrowMailbox* stone =
      makeBall(ePoint3(3000, 0, 0), "  prop flying.gravity = 100\n  prop flying.velocity = 1000", "stone");
  eFlyingObjectCtrl* fall = flyingOf(stone);
  tellFloat(stone, "power", 1);
  tell(stone, "start_fly");
  fall->_velocity = ePoint3();
  int32_t frames = 0;
  while (fall->_flying && frames < 30) {
    step(1);
    ++frames;
  }
  // z after n frames: about -50 n (n + 1); the limit is read from the frame before.
  EXPECT_EQ(11, frames);
  EXPECT_EQ(ePoint3(3000, 0, 500), stone->_world.position);
  EXPECT_EQ("reincarnate@" + std::to_string(frame), stone->joined({"reincarnate"}));
}

TEST_F(ThrowFlightTest, TheHerosTouchOffersTheObjectAndTheFallBackEndsAtItsPlace) {
  makeThrower("", ePoint3(1500, 1500, 0));
  ThrowMailbox* ball = makeBall(ePoint3(1500, 1450, 0));
  eFlyingObjectCtrl* flight = flyingOf(ball);
  ThrowMailbox* other = makeActor("other", "?actor Other { default state Idle { } }", ePoint3(0, 1500, 0));

  EXPECT_EQ(-1, tell(ball, "touch", other)) << "only the hero gets it";
  EXPECT_EQ("", events("catch_me"));
  EXPECT_EQ(-1, tell(ball, "touch", hero)) << "the ball's script hears the touch too";
  EXPECT_EQ("catch_me@0 forceTakeObjectNow@0", events("catch_me") + " " + events("forceTake"));
  EXPECT_EQ(ball, thrower->_carried.get());

  // Carried, it moves to the hand the thrower names.
  EXPECT_EQ(1, tell(ball, "start_carrying", hand));
  EXPECT_EQ("caught@0", ball->joined({"caught"}));
  EXPECT_FALSE(ball->hasFlag(NF_SRP_INHERITANCE));
  EXPECT_EQ(ePoint3(1500, 1460, 80), ball->_world.position);

  // The fall back: from 500 above its place it drops until it passes its
  // initial height, then lies there and is offered to the hero near it.
  thrower->release();
  clearEvents();
  tell(ball, "forceDie");
  EXPECT_EQ(ePoint3(1500, 1450, 500), ball->_local.position);
  step(1);
  EXPECT_EQ(1, tell(ball, "beginFallingDown"));
  step(21);
  EXPECT_EQ("", ball->joined({"ground"}));
  EXPECT_NEAR(500 - 21 * 23, ball->_world.position.z, 1e-3) << "the drop over t frames is t (t + 2)";
  step(1);
  EXPECT_EQ("ground@23", ball->joined({"ground"}));
  EXPECT_EQ(ePoint3(1500, 1450, 0), ball->_local.position);
  EXPECT_TRUE(ball->hasFlag(NF_SRP_INHERITANCE));
  EXPECT_EQ("catch_me@23", events("catch_me"));
  // The script ends the fall: until then every frame lands again.
  step(1);
  EXPECT_EQ("ground@23 ground@24", ball->joined({"ground"}));
  EXPECT_EQ(1, tell(ball, "endFallingDown"));
  EXPECT_FALSE(flight->_fallingDown);
  step(1);
  EXPECT_EQ("ground@23 ground@24", ball->joined({"ground"}));
  EXPECT_EQ(ePoint3(1500, 1450, 0), ball->_world.position);
}

// The contact query on its own: which side the normal faces, water, and
// cylinder nodes, which never stop the object.
TEST_F(ThrowFlightTest, TheContactQueryTakesSolidTrianglesAndLetsWaterAndCylindersBy) {
  eTriMesh* wall = nullptr;
  eTriMesh* water = nullptr;
  for (int32_t i = 0; i < level->root->childCount(); ++i) {
    eNode* node = level->root->childAt(i);
    if (node->getName().equalsText("wall")) wall = static_cast<eTriMesh*>(node);
    if (node->getName().equalsText("killWater")) water = static_cast<eTriMesh*>(node);
  }
  ASSERT_TRUE(wall && water);
  const struct {
    eTriMesh* mesh;
    ePoint3 centre;
    bool contact, water;
    ePoint3 normal;
  } rows[] = {
      {wall, {0, -380, 100}, true, false, {0, 1, 0}},
      {wall, {0, -420, 100}, true, false, {0, -1, 0}},
      {wall, {0, -440, 100}, false, false, {}},
      {water, {1250, 0, 70}, false, true, {}},
  };
  for (const auto& row : rows) {
    eContactIsectAction query(32, row.centre);
    row.mesh->accept(&query);
    EXPECT_EQ(row.contact, query._contact) << row.centre.y;
    EXPECT_EQ(row.water, query._water) << row.centre.y;
    if (row.contact) {
      EXPECT_EQ(row.normal, query._contactNormal) << row.centre.y;
    }
  }

  eNode* owner = new eNode(eString("owner"), scene);
  for (const bool destroyable : {false, true}) {
    eTransform* holder = new eTransform(eString("holder"), scene);
    holder->_local = holder->_world = eSRP{eQuat::identity(), ePoint3(0, 0, 1000), 1};
    ThrowPost* post = new ThrowPost;
    post->_radius = 20;
    post->_height = 100;
    eMaterial* material = new eMaterial;
    material->_surface.pp = destroyable ? uint32_t(PP_DESTROYABLE) : 0u;
    post->setMaterial(material);
    post->_noCollide = 0;
    holder->attachChild(post, -1);
    eContactIsectAction query(32, ePoint3(30, 0, 1050));
    query.setOwner(owner);
    const int32_t answer = holder->accept(&query);
    EXPECT_FALSE(query._contact) << destroyable;
    EXPECT_TRUE(query._hitNow) << destroyable;
    EXPECT_EQ(destroyable ? "destroy" : "", post->heard);
    EXPECT_EQ(destroyable ? 0 : 1, answer) << destroyable;
    holder->detachFromParent();
  }
  owner->detachFromParent();
}

// Sphere nodes and collision gadgets give the nearest point of their surface
// and its outward normal: a bounce turns the object back there.
TEST_F(ThrowFlightTest, ContactsWithSpheresAndCollisionGadgetsLieOnTheirSurface) {
  enum Shape { CYLINDER, SPHERE, SPHERE_NODE };
  const struct {
    Shape shape;
    ePoint3 centre;
    ePoint3 point, normal;
  } rows[] = {
      // A cylinder of radius 50 from z -100 to 100: side, cap, rim, inside.
      {CYLINDER, {70, 0, 0}, {50, 0, 0}, {1, 0, 0}},
      {CYLINDER, {0, -10, 120}, {0, -10, 100}, {0, 0, 1}},
      {CYLINDER, {0, 70, -110}, {0, 50, -100}, {0, 0.894427f, -0.447214f}},
      {CYLINDER, {0, 40, 0}, {0, 50, 0}, {0, 1, 0}},
      {CYLINDER, {0, 0, -30}, {0, 0, -100}, {0, 0, -1}},
      // Spheres of radius 50.
      {SPHERE, {0, -60, 0}, {0, -50, 0}, {0, -1, 0}},
      {SPHERE, {0, 0, 0}, {0, 0, 50}, {0, 0, 1}},
      {SPHERE_NODE, {0, 0, 1060}, {0, 0, 1050}, {0, 0, 1}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.centre);
    eContactIsectAction query(32, row.centre);
    if (row.shape == SPHERE_NODE) {
      eTransform* holder = new eTransform(eString("holder"), scene);
      holder->_local = holder->_world = eSRP{eQuat::identity(), ePoint3(0, 0, 1000), 1};
      eSphNode* ball = new eSphNode;
      ball->_radius = 50;
      ball->_noCollide = 0;
      holder->attachChild(ball, -1);
      holder->accept(&query);
      holder->detachFromParent();
    } else {
      GadgetDouble gadget(ePoint3(), 50, 200, true);
      if (row.shape == CYLINDER)
        query.visitCollisionCylinder(&gadget);
      else
        query.visitCollisionSphere(&gadget);
    }
    ASSERT_TRUE(query._contact);
    EXPECT_NEAR(0, (query._contactPoint - row.point).length(), 1e-4f) << query._contactPoint;
    EXPECT_NEAR(0, (query._contactNormal - row.normal).length(), 1e-5f) << query._contactNormal;
  }

  // A bouncing object thrown at a post of radius 50 turns back 32 from its side.
  makeActor("post",
            "?actor Post {\n  prop misc.box.x = 100\n  prop misc.box.y = 100\n  prop misc.box.z = 400\n"
            "  gadget eCollisionCylinder post\n  prop post.r = 50\n  prop post.h = 400\n"
            "  prop post.heroResponse = true\n  default state Idle { }\n}\n",
            ePoint3(-1500, 1500, 200));
  ThrowMailbox* ball = makeBall(ePoint3(-1500, 1300, 200),
                                "  prop flying.gravity = 0\n  prop flying.velocityDump = 1\n"
                                "  prop flying.bouncing = true");
  eFlyingObjectCtrl* flight = flyingOf(ball);
  flight->_flying = true;
  flight->_maxSpeed = 100;
  flight->_velocity = ePoint3(0, 20, 0);
  step(6);
  EXPECT_EQ("worldContact@6", ball->joined({"worldContact", "reincarnate"}));
  EXPECT_TRUE(flight->_flying);
  EXPECT_NEAR(0, (flight->_velocity - ePoint3(0, -14, 0)).length(), 1e-4f) << "reflected, at 0.7 of the speed";
  EXPECT_NEAR(1418, ball->_world.position.y, 1e-3f) << "pushed out to 32 from the side";
  step(2);
  EXPECT_NEAR(1390, ball->_world.position.y, 1e-3f);
}

}  // namespace
