// The neck controller: its horizontal and vertical angles toward the hero or
// a target node within their limits and multipliers, the switches and
// messages, the wobble, "heroInsight", and its fatal errors.
#include <gtest/gtest.h>

#include <cstdint>

#include "anim/ExtraCtrl.h"
#include "app/GameServices.h"
#include "core/lang/Ref.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Quat.h"
#include "game/npc/NeckCtrl.h"
#include "jix/Actor.h"
#include "scene/Transform.h"
#include "tests/game/npc/creature_fixture.h"

class NeckCtrlTest : public CreatureSceneTest {
 protected:
  // A neck on the bone "neck" of an actor at (300, 300, 0) facing -Y,
  // enabled, begun and entered with the prop-section keys given so far.
  eRef<eNeckCtrl> neck() {
    actor = makeCreature("npc", {300, 300, 0});
    prop("neck", "boneName", "neck");
    eRef<eNeckCtrl> n = named<eNeckCtrl>("neck");
    n->_enabled = true;
    n->begin(actor, state);
    n->applyProperties(state);
    return n;
  }
  // The hero at an offset from the actor's origin.
  void heroAt(const ePoint3& offset) { placeHero(ePoint3(300, 300, 0) + offset); }
  static int32_t send(eNeckCtrl* n, eMsg* message) { return eNeckCtrl::dispatcher(n, message); }
  static eQuat turn(int32_t axis, int32_t angle) {
    return eAxisAngle{ePoint3(axis == 0, axis == 1, axis == 2), angle}.toQuat();
  }

  Actor* actor = nullptr;
};

TEST_F(NeckCtrlTest, HorizontalAngleIsHeldToItsLimitsAfterTheWholeMultiplier) {
  const struct {
    ePoint3 hero;
    const char* mult;  // "pitchMult", null: none
    float low, high;   // pitchMinAngle, pitchMaxAngle
    int32_t angle;
  } cases[] = {
      {{0, -1000, 0}, nullptr, -45, 45, 0},
      {{200, -1000, 0}, nullptr, -45, 45, -2058},
      {{-200, -1000, 0}, nullptr, -45, 45, 2058},
      {{1000, 0, 0}, nullptr, -45, 45, -8192},  // a quarter turn, held to 45 degrees
      {{-1000, 0, 0}, nullptr, -45, 45, 8192},
      {{0, 1000, 0}, nullptr, -45, 45, 8192},  // straight behind
      {{200, -1000, 0}, "1.9", -45, 45, -2058},
      {{200, -1000, 0}, "2.5", -45, 45, -4116},
      {{200, -1000, 0}, "-1.5", -45, 45, 2058},
      {{200, -1000, 0}, "0.9", -45, 45, 0},
      {{200, -1000, 0}, "5", -45, 45, -8192},
      {{-200, -1000, 0}, nullptr, -10, 10, 1820},
      {{-200, -1000, 0}, nullptr, 20, 30, 3640},  // both limits on one side
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hero.x << "," << c.hero.y << " mult " << (c.mult ? c.mult : "-"));
    state->_sections.clear();
    prop("neck", "enablePitch", "true");
    if (c.mult) prop("neck", "pitchMult", c.mult);
    eRef<eNeckCtrl> n = neck();
    n->pitchMinAngle = c.low;
    n->pitchMaxAngle = c.high;
    heroAt(c.hero);
    clockTick(actor, n.get());
    EXPECT_EQ(c.angle, n->getHorizontalAngle());
    EXPECT_EQ(turn(1, c.angle), n->getController()->_target) << "about the default axis y";
    n->end(actor, state);
  }
}

TEST_F(NeckCtrlTest, VerticalAngleIsMeasuredFromTheReferenceBelowItsOffset) {
  const struct {
    const char* reference;
    float offsetZ;
    const char* mult;  // "yawMult"
    int32_t angle;
  } cases[] = {
      {"", 0, nullptr, -1039},  // 100 below the actor's origin, 1000 ahead
      {"neck", 0, nullptr, -521},
      {"neck", 50, nullptr, 0},
      {"", 0, "2.99", -2078},
      {"", -1000, nullptr, -8192},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.reference << " " << c.offsetZ);
    state->_sections.clear();
    if (c.mult) prop("neck", "yawMult", c.mult);
    actor = makeCreature("npc", {300, 300, 0});
    prop("neck", "boneName", "neck");
    eRef<eNeckCtrl> n = named<eNeckCtrl>("neck");
    n->_enabled = true;
    n->referenceBone = eString(c.reference);
    n->refOffsetZ = c.offsetZ;
    n->begin(actor, state);
    n->applyProperties(state);
    heroAt({0, -1000, 0});
    clockTick(actor, n.get());
    EXPECT_EQ(c.angle, n->getVerticalAngle());
    EXPECT_EQ(eQuat::identity(), n->getController()->_target) << "neither angle enabled";
    n->end(actor, state);
  }
}

TEST_F(NeckCtrlTest, HeadingOfTheReferenceAndTheHerosLocalOffsetCount) {
  actor = makeCreature("npc", {300, 300, 0});
  actor->_local.rotation = turn(2, 1000);
  settle(actor);
  prop("neck", "boneName", "neck");
  eRef<eNeckCtrl> n = named<eNeckCtrl>("neck");
  n->_enabled = true;
  n->begin(actor, state);
  heroAt({0, -1000, 0});
  clockTick(actor, n.get());
  EXPECT_EQ(-1000, n->getHorizontalAngle());

  // 200 along the hero's own x, the hero turned a half turn: 200 to -x.
  actor->_local.rotation = eQuat::identity();
  settle(actor);
  n->localTargetOffsetX = 200;
  animCtrlHero->_local.rotation = turn(2, 32768);
  animCtrlHero->computeWorld();
  clockTick(actor, n.get());
  EXPECT_EQ(2058, n->getHorizontalAngle());
  // Only while the hero moves: standing (moved less than 5) it is left out.
  n->targetOffsetApliedOnTargetMove = true;
  animCtrlHero->_prevWorld.position = animCtrlHero->getWorld().position + ePoint3(0, 4.9f, 0);
  clockTick(actor, n.get());
  EXPECT_EQ(0, n->getHorizontalAngle());
  animCtrlHero->_prevWorld.position = animCtrlHero->getWorld().position + ePoint3(0, 5, 0);
  clockTick(actor, n.get());
  EXPECT_EQ(2058, n->getHorizontalAngle());
  n->end(actor, state);
}

TEST_F(NeckCtrlTest, SwitchesAndMessagesGateTheTurns) {
  prop("neck", "enablePitch", "true");
  prop("neck", "enableYaw", "true");
  eRef<eNeckCtrl> n = neck();
  heroAt({200, -1000, 0});
  eRef<eExtraRotMultiCtrl> ctrl = n->getController();
  // Both: the horizontal turn set, the vertical one after it (yaw axis y).
  clockTick(actor, n.get());
  eQuat both;
  both.setProduct(turn(1, -2058), turn(1, n->getVerticalAngle()));
  EXPECT_EQ(-1019, n->getVerticalAngle());
  EXPECT_EQ(both, ctrl->_target);

  eMsg disable(eString("disablePitch")), enable(eString("enablePitch"));
  eMsg deactivate(eString("deactivate")), activate(eString("activate"));
  EXPECT_EQ(1, send(n.get(), &disable));
  // Pitch off: the vertical turn keeps composing on what is there.
  clockTick(actor, n.get());
  eQuat twice;
  twice.setProduct(both, turn(1, -1019));
  EXPECT_EQ(twice, ctrl->_target);
  EXPECT_EQ(1, send(n.get(), &enable));
  clockTick(actor, n.get());
  EXPECT_EQ(both, ctrl->_target);

  // Inactive: the extra rotation is dropped and nothing runs.
  EXPECT_EQ(-1, send(n.get(), &deactivate));
  EXPECT_FALSE(n->isActive());
  EXPECT_EQ(eQuat::identity(), ctrl->_target);
  heroAt({-200, -1000, 0});
  clockTick(actor, n.get());
  EXPECT_EQ(-2058, n->getHorizontalAngle());
  EXPECT_EQ(eQuat::identity(), ctrl->_target);
  EXPECT_EQ(-1, send(n.get(), &activate));
  clockTick(actor, n.get());
  EXPECT_EQ(2058, n->getHorizontalAngle());

  // Restart: pitch on and active again, no extra rotation.
  send(n.get(), &disable);
  send(n.get(), &deactivate);
  n->restart();
  EXPECT_TRUE(n->isActive());
  EXPECT_EQ(eQuat::identity(), ctrl->_target);
  clockTick(actor, n.get());
  EXPECT_NE(eQuat::identity(), ctrl->_target);

  // Yaw post-rotated: the vertical turn goes first.
  n->end(actor, state);
  state->_sections.clear();
  prop("neck", "enableYaw", "true");
  prop("neck", "yawPostRotated", "true");
  prop("neck", "yawAxis", "0");
  eRef<eNeckCtrl> pre = neck();
  pre->getController()->setRotation(turn(2, 3000));
  clockTick(actor, pre.get());
  eQuat first;
  first.setProduct(turn(0, pre->getVerticalAngle()), turn(2, 3000));
  EXPECT_EQ(first, pre->getController()->_target);
  pre->end(actor, state);
}

TEST_F(NeckCtrlTest, TargetNodeLeadsUntilItDiesAndWithoutAnyoneNothingMoves) {
  eRef<eNeckCtrl> n = neck();
  eRef<eTransform> post = new eTransform(eString("post"), map);
  post->_local.position = ePoint3(500, -700, 0);
  post->computeWorld();
  {
    eRefMsg setTarget(eString("setTarget"), post.get());
    EXPECT_EQ(-1, send(n.get(), &setTarget));
  }
  EXPECT_EQ(post.get(), n->getTarget());
  clockTick(actor, n.get());
  EXPECT_EQ(-2058, n->getHorizontalAngle()) << "without a hero";

  // The target gone: back to the hero, then nobody at all.
  map->detachChild(post.get());
  post = nullptr;
  EXPECT_EQ(nullptr, n->getTarget());
  heroAt({-200, -1000, 0});
  clockTick(actor, n.get());
  EXPECT_EQ(2058, n->getHorizontalAngle());
  animCtrlHero = nullptr;
  clockTick(actor, n.get());
  EXPECT_EQ(2058, n->getHorizontalAngle());
  n->end(actor, state);
}

TEST_F(NeckCtrlTest, WobbleAddsToTheAnglesOverTheWobbleClock) {
  eRef<eNeckCtrl> n = neck();
  n->useProceduralAnimation = true;
  heroAt({0, -1000, -100});
  clockTick(actor, n.get());
  // u = 1: (sin 6.2 + cos 3.3) x 0.3 x 90 degrees across and
  // (sin 5.1 + cos 4.5) x 0.3 x 90 up, both ranges 90 degrees wide.
  EXPECT_EQ(5437, n->getHorizontalAngle());
  EXPECT_EQ(5336, n->getVerticalAngle());
  // u = 3, a third of the amplitude.
  n->proceduralAnimationScale = 0.1f;
  clockTick(actor, n.get(), 2);
  EXPECT_EQ(2136, n->getHorizontalAngle());
  n->restart();
  n->proceduralAnimationScale = 0;
  clockTick(actor, n.get());
  EXPECT_EQ(0, n->getHorizontalAngle());
  n->end(actor, state);
}

TEST_F(NeckCtrlTest, HeroInsightComparesTheBearingWithTheNecksFacing) {
  eRef<eNeckCtrl> n = neck();
  eRef<eFloat> wide = new eFloat(46), narrow = new eFloat(44), back = new eFloat(140);
  const eString insight("heroInsight");
  EXPECT_FALSE(n->status(insight, wide.get())) << "no hero";
  const struct {
    ePoint3 hero;
    bool wide, narrow, back;
  } cases[] = {
      {{0, -1000, 0}, true, true, true},
      {{1000, -1000, 0}, true, false, true},  // 45 degrees off
      {{-1000, 1000, 0}, false, false, true},  // 225 degrees off, read as 135
      {{1000, 0, 0}, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.hero.x << "," << c.hero.y);
    heroAt(c.hero);
    EXPECT_EQ(c.wide, n->status(insight, wide.get()));
    EXPECT_EQ(c.narrow, n->status(insight, narrow.get()));
    EXPECT_EQ(c.back, n->status(insight, back.get()));
  }
  // The hero's local position against the bone's world one: under a
  // shifted parent the hero seen is where its local position says.
  eRef<eTransform> shifted = new eTransform(eString("shifted"), map);
  shifted->_local.position = ePoint3(-1000, 0, 0);
  shifted->computeWorld();
  heroAt({0, -1000, 0});
  animCtrlHero = nullptr;
  eTransform* hero = placeHero(ePoint3(300, -700, 0), shifted.get());
  EXPECT_EQ(ePoint3(-700, -700, 0), hero->getWorld().position);
  EXPECT_TRUE(n->status(insight, narrow.get()));
  n->end(actor, state);
}

using NeckCtrlDeathTest = NeckCtrlTest;

TEST_F(NeckCtrlDeathTest, MissingBonesAreFatal) {
  // The look controller's own default bone is there, the neck's key is not.
  Actor* plain = makeCreature("plain", {0, 0, 0});
  new eTransform(eString("Dummy01"), plain);
  eRef<eNeckCtrl> n = named<eNeckCtrl>("neck");
  EXPECT_DEATH(n->begin(plain, state), "eNeckCtrl cannot find bone  in actor plain");
  prop("neck", "boneName", "neck");
  n->referenceBone = eString("jaw");
  EXPECT_DEATH(n->begin(plain, state), "eNeckCtrl cannot find refernece bone jaw in actor plain");
}
