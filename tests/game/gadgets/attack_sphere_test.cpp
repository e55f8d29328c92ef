// The attack sphere: when it sweeps, how many samples a sweep takes and how
// far back they reach, what it tells enemies, destroyable scenery and the
// hero's script, and when a wall breaks the attack.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "collision/ABStat.h"
#include "collision/CollisionPrimitive.h"
#include "game/gadgets/AttackSphere.h"
#include "render/Material.h"
#include "render/SurfaceInfo.h"
#include "scene/ShapeNodes.h"
#include "scene/Transform.h"
#include "tests/game/gadgets/attack_fixture.h"

namespace {

class AttackSphereTest : public AttackTest {
 protected:
  // The hero at the origin facing -y, its hand 30 before it at height 50,
  // the sphere (of radius 10 unless told) on the hand, and the hero's box; lines add to
  // the hero's script.
  void makeFighter(const std::string& lines = "", const char* radius = "10") {
    makeAttackHero("  gadget eAttackSphere fist\n  prop fist.bone = \"hand\"\n  prop fist.sphere.R = " +
                       std::string(radius) + "\n" + lines,
                   [&](Actor* h) { hand = new eTransform(eString("hand"), h); });
    moveHand(kHand, kHand);
    sphere = gadgetOf<eAttackSphere>(hero);
    ASSERT_NE(nullptr, sphere);
    box = giveBox(hero);
  }
  void moveHand(const ePoint3& from, const ePoint3& to) {
    hand->_local.position = hand->_world.position = to;
    hand->_prevWorld.position = from;
  }
  // An enemy whose collision sphere of radius 20 answers the hero unless
  // told otherwise, in the hero's overlaps.
  PowerUpListener* makeFoe(const char* name, const ePoint3& at, bool heroResponse = true) {
    PowerUpListener* foe = makeEnemy(name, at,
                                     std::string("  gadget eCollisionSphere body\n  prop body.r = 20\n") +
                                         (heroResponse ? "  prop body.heroResponse = on\n" : ""));
    foe->reset(nullptr);  // enters its states (the body becomes active) and puts it back at the origin
    foe->_local.position = foe->_world.position = at;
    box->_overlaps.append(foe);
    return foe;
  }
  // A wall square of side 40 at y before the hero, facing +y (toward the
  // hero) or -y.
  eTriMesh* wall(float y, bool facingHero = true, uint32_t pp = 0, eGroup* parent = nullptr) {
    const ePoint3 up(0, 0, 1), across(1, 0, 0);
    eTriMesh* mesh = attackQuad("wall", parent ? parent : scene.get(), ePoint3(0, y, 50), facingHero ? up : across,
                                facingHero ? across : up, 20, pp);
    box->_overlaps.append(mesh);
    return mesh;
  }
  // Sphere updates; the number of samples they took.
  int32_t swing(int32_t n = 1) {
    const int32_t before = iterateCollidersCalls;
    for (int32_t i = 0; i < n; ++i) sphere->update(player);
    return iterateCollidersCalls - before;
  }
  static std::string attackEvents(PowerUpListener* foe) { return foe->joined({"attacked_by_tovik", "anyAttack"}); }

  void TearDown() override {
    if (box) box->_overlaps.clear();
    AttackTest::TearDown();
  }

  static inline const ePoint3 kHand{0, -30, 50};
  eTransform* hand = nullptr;
  eAttackSphere* sphere = nullptr;
  eALBox* box = nullptr;
};

TEST_F(AttackSphereTest, SweepStepsFollowTheDistanceInRadiiWithinOneToThree) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
  struct Case {
    float distance, radius;
    int32_t steps;
  } cases[] = {{0, 10, 1},   {10, 10, 1},  {10.5f, 10, 2}, {20, 10, 2},    {25, 10, 3},
               {100, 10, 3}, {inf, 10, 3}, {nan, 10, 1},   {50, 0, 1},     {50, -1, 1},
               {0, 0, 1},    {50, nan, 1}, {1e30f, 1e-30f, 3}};
  for (const Case& c : cases)
    EXPECT_EQ(c.steps, eAttackSphere::sweepSteps(c.distance, c.radius)) << c.distance << " / " << c.radius;
}

TEST_F(AttackSphereTest, ASweepRunsOnlyInTheWindowAndReachesBackToTheBonesLastPlace) {
  makeFighter();
  EXPECT_EQ(0, swing()) << "no attack";
  enter("toWindow");
  EXPECT_EQ(0, swing()) << "before the window's first frame";
  enter("toPunch");
  EXPECT_EQ(2, swing()) << "a bone at rest: k = 0 and 1";
  moveHand(kHand + ePoint3(0, -100, 0), kHand);
  EXPECT_EQ(4, swing()) << "10 radii in 3 steps";
  // The last sample lies on the bone's last place, 100 further out.
  PowerUpListener* far = makeFoe("far", kHand + ePoint3(0, -105, 0));
  EXPECT_EQ(4, swing());
  EXPECT_EQ("attacked_by_tovik anyAttack", attackEvents(far));
  // A near foe is hit by the first sample: the sweep stops there.
  far->heard.clear();
  PowerUpListener* near = makeFoe("near", kHand);
  EXPECT_EQ(1, swing());
  EXPECT_EQ("attacked_by_tovik anyAttack", attackEvents(near));
  EXPECT_EQ("", attackEvents(far));
}

TEST_F(AttackSphereTest, AZeroRadiusSweepsInOneStep) {
  makeFighter("", "0");
  enter("toPunch");
  moveHand(kHand + ePoint3(0, -100, 0), kHand);
  EXPECT_EQ(2, swing());
  makeFoe("foe", kHand + ePoint3(0, -15, 0));
  EXPECT_EQ(1, swing()) << "a point still meets a body";
}

TEST_F(AttackSphereTest, AnAcceptedHitIsOneContactPerStateAndEveryHitMarksTheBody) {
  makeFighter();
  PowerUpListener* wolf = makeFoe("wolf", kHand + ePoint3(0, -25, 0));
  PowerUpListener* ghost = makeFoe("ghost", kHand + ePoint3(20, 0, 0), false);
  eCollision* body = gadgetOf<eCollisionSphere>(wolf);
  enter("toPunch");
  forget();
  swing(2);
  EXPECT_EQ("attacked_by_tovik anyAttack attacked_by_tovik anyAttack", attackEvents(wolf));
  EXPECT_EQ("enemyContact", hero->joined({"enemyContact", "breakAttack"})) << "once per state";
  EXPECT_EQ(eCollision::ATTACK_HIT, body->_hits);
  EXPECT_EQ(eCollision::ATTACK_HIT, gadgetOf<eCollisionSphere>(ghost)->_hits) << "marked without answering the hero";
  enter("toTail");
  forget();
  swing();
  EXPECT_EQ("enemyContact", hero->joined({"enemyContact"})) << "a new state, a new contact";

  // From behind a punch is not accepted: no contact, though the foe is hit.
  box->_overlaps.clear();
  wolf->_world.position = ePoint3(0, 40, 50);
  hand->_world.position = hand->_prevWorld.position = ePoint3(0, 30, 50);
  box->_overlaps.append(wolf);
  enter("toPunch");
  forget();
  wolf->heard.clear();
  swing();
  EXPECT_EQ("attacked_by_tovik", attackEvents(wolf));
  EXPECT_EQ("", hero->joined({"enemyContact"}));

  // A body that does not answer the hero is no contact either.
  box->_overlaps.clear();
  box->_overlaps.append(ghost);
  hand->_world.position = hand->_prevWorld.position = kHand;
  enter("toTail");
  forget();
  ghost->heard.clear();
  swing();
  EXPECT_EQ("attacked_by_tovik anyAttack", attackEvents(ghost));
  EXPECT_EQ("", hero->joined({"enemyContact"}));
}

TEST_F(AttackSphereTest, AWallMetHeadOnBreaksTheAttackEveryFrameWhenAllowed) {
  struct Case {
    const char* label;
    bool allowBreak, facingHero, foeToo;
    const char* heroHears;
  } cases[] = {
      {"not allowed: level walls are not examined", false, true, false, ""},
      {"head on", true, true, false, "breakAttack breakAttack"},
      {"seen from behind", true, false, false, ""},
      {"an enemy hit in the same step", true, true, true, "enemyContact"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    TearDown();
    SetUp();
    makeFighter(c.allowBreak ? "  prop fist.allowBreakMsg = on\n" : "");
    wall(-35, c.facingHero);
    if (c.foeToo) makeFoe("foe", kHand + ePoint3(25, 0, 0));
    enter("toPunch");
    forget();
    swing(2);
    EXPECT_EQ(c.heroHears, hero->joined({"breakAttack", "enemyContact"}));
  }
}

TEST_F(AttackSphereTest, OnlyAWallFacingTheHeroMoreThanTheLimitBreaks) {
  struct Case {
    const char* label;
    float normalY;  // the wall's normal (0, y, z) against the forward (0, -1, 0)
    bool allowBreak, insideActor;
    bool breaks;
  } cases[] = {
      {"exactly at the limit", 0.6f, true, false, false},
      {"just past it", 0.6001f, true, false, true},
      {"not allowed", 1, false, false, false},
      {"inside an actor", 1, true, true, false},
  };
  eRef<eNode> node = new eNode(eString("plain"), nullptr);
  eRef<Actor> actor = new Actor(eString("actor"), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    eZibAttackIsectAction query(10, ePoint3());
    query._heroForward = ePoint3(0, -1, 0);
    query._hitNormal = ePoint3(0, c.normalY, std::sqrt(1 - c.normalY * c.normalY));
    query._allowBreak = c.allowBreak;
    query._currentActor = c.insideActor ? actor.get() : nullptr;
    query.checkTriangleNode(node);
    EXPECT_EQ(c.breaks, query._breakHit);
    EXPECT_FALSE(query._destroyed);
  }
}

TEST_F(AttackSphereTest, DestroyableSceneryIsToldAndCountsAsAContact) {
  for (bool allowBreak : {false, true}) {
    SCOPED_TRACE(allowBreak ? "walls examined" : "level meshes not examined");
    TearDown();
    SetUp();
    makeFighter(allowBreak ? "  prop fist.allowBreakMsg = on\n" : "");
    AttackMailGroup* crates = new AttackMailGroup("crates", scene);
    wall(-35, true, PP_DESTROYABLE, crates);
    enter("toPunch");
    forget();
    swing(2);
    EXPECT_EQ(allowBreak ? "destroy destroy" : "", crates->heard);
    EXPECT_EQ(allowBreak ? "enemyContact" : "", hero->joined({"enemyContact", "breakAttack"}))
        << "destroyed, never broken";
  }
}

// The fist (radius 10, at the hand 30 before the hero, 50 high) against a
// destroyable cylinder node (radius 20, 100 high, standing on the floor), a
// destroyable sphere node (radius 20, at the hand's height) and an enemy's
// collision cylinder (radius 20, 100 high): each is met when its axis or
// centre lies less than 30 from the hand's.
TEST_F(AttackSphereTest, CylinderAndSphereNodesAndCollisionCylindersAreMetWithinTheSumOfTheRadii) {
  enum Shape { CYLINDER_NODE, SPHERE_NODE, COLLISION_CYLINDER };
  const struct {
    Shape shape;
    float distance;
    bool met;
  } cases[] = {
      {CYLINDER_NODE, 29.5f, true}, {CYLINDER_NODE, 30.5f, false},     {SPHERE_NODE, 29.5f, true},
      {SPHERE_NODE, 30.5f, false},  {COLLISION_CYLINDER, 29.5f, true}, {COLLISION_CYLINDER, 30.5f, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.shape << " at " << c.distance);
    TearDown();
    SetUp();
    makeFighter("  prop fist.allowBreakMsg = on\n");
    const ePoint3 base(0, kHand.y - c.distance, 0);
    AttackMailGroup* crates = nullptr;
    PowerUpListener* foe = nullptr;
    if (c.shape == COLLISION_CYLINDER) {
      foe = makeEnemy("post", base, "  gadget eCollisionCylinder body\n  prop body.r = 20\n  prop body.h = 100\n"
                                    "  prop body.heroResponse = on\n");
      foe->reset(nullptr);
      foe->_local.position = foe->_world.position = base;
      box->_overlaps.append(foe);
    } else {
      crates = new AttackMailGroup("crates", scene);
      eTransform* place = new eTransform(eString("place"), crates);
      place->_local.position = place->_world.position = c.shape == CYLINDER_NODE ? base : base + ePoint3(0, 0, 50);
      eGeometry* node = nullptr;
      if (c.shape == CYLINDER_NODE) {
        eCylNode* cylinder = new eCylNode;
        cylinder->_radius = 20;
        cylinder->_height = 100;
        node = cylinder;
      } else {
        eSphNode* ball = new eSphNode;
        ball->_radius = 20;
        node = ball;
      }
      eMaterial* material = new eMaterial;
      material->_surface.pp = PP_DESTROYABLE;
      node->setMaterial(material);
      node->setNoCollideFlags(0);  // shape nodes are made colliding with nothing
      place->attachChild(node, -1);
      box->_overlaps.append(node);
    }
    enter("toPunch");
    forget();
    swing();
    if (crates) EXPECT_EQ(c.met ? "destroy" : "", crates->heard);
    if (foe) EXPECT_EQ(c.met ? "attacked_by_tovik anyAttack" : "", attackEvents(foe));
    EXPECT_EQ(c.met ? "enemyContact" : "", hero->joined({"enemyContact", "breakAttack"}));
  }
}

}  // namespace
