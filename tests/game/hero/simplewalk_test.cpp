// Free flight by the pad: the sticks move the actor, messages turn it, a
// restart puts it back; what it needs is fatal when missing.
#include <gtest/gtest.h>

#include <cmath>

#include "app/PadGadget.h"
#include "collision/ALBox.h"
#include "core/lang/Msg.h"
#include "core/math/AxisAngle.h"
#include "game/hero/SimpleWalk.h"
#include "jix/Actor.h"
#include "scene/TriMesh.h"
#include "tests/game/support/hero_world.h"
#include "tests/support/death_output.h"

namespace {

class WalkFlightTest : public HeroWorldTest {
 protected:
  // The flier at p with its cylinder node, the level's mesh present.
  SimpleWalk* makeFlier(const ePoint3& p, bool withNodes = true) {
    if (withNodes) new eNode(eString("+Msh01"), level->root);
    makeHero("  gadget ePadGadget pad\n  gadget SimpleWalk fly\n", p, false, [&](RecordingHero* h) {
      if (withNodes) new eNode(eString("CCylinder01"), h);
    });
    return static_cast<SimpleWalk*>(hero->findGadget(&SimpleWalk::typeInfo));
  }
  void tell(SimpleWalk* fly, const char* name) {
    const eRef<eMsg> m = new eMsg(eString(name));
    EXPECT_EQ(1, fly->handleMessage(m)) << name;
  }
};
using WalkFlightDeathTest = WalkFlightTest;

// The rotation about an axis by degrees, as the flier builds it.
eQuat flightTurn(const ePoint3& axis, float degrees) {
  return eAxisAngle{axis, binaryAngleOfDegrees(degrees)}.toQuat();
}

TEST_F(WalkFlightTest, TheSticksFlyTheActorAndMessagesTurnIt) {
  ScriptedPad stick({{1, 1, 0, 0, 1, 0}});  // left stick right, right stick up
  pad = &stick;
  SimpleWalk* fly = makeFlier(ePoint3(10, 20, 30));
  step(3);
  const ePoint3 p = hero->getLocal().position;
  EXPECT_NEAR(13, p.x, 1e-4f);
  EXPECT_NEAR(20, p.y, 1e-4f);
  EXPECT_NE(30, p.z) << "the right stick's vertical axis moves it up or down";
  EXPECT_NEAR(30 + 3 * fly->_padGadget->getRightStick().y, p.z, 1e-4f);

  // Turns about its own axes: z after x is about the turned z.
  tell(fly, "xRot");
  tell(fly, "zRot");
  eQuat expected = flightTurn(ePoint3(1, 0, 0), 1);
  expected.setProduct(flightTurn(ePoint3(0, 0, 1), 1), expected);
  EXPECT_TRUE(fly->_rotation.rotate(ePoint3(0, 1, 0)).nearlyEquals(expected.rotate(ePoint3(0, 1, 0)), 1e-5f));
  tell(fly, "invert");
  EXPECT_EQ(-1, fly->_turnStep);
  tell(fly, "zRot");
  tell(fly, "xRot");
  EXPECT_TRUE(fly->_rotation.rotate(ePoint3(0, 1, 0)).nearlyEquals(ePoint3(0, 1, 0), 1e-4f)) << "turned back";
  step();
  EXPECT_TRUE(hero->getLocal().rotation.rotate(ePoint3(0, 1, 0)).nearlyEquals(ePoint3(0, 1, 0), 1e-4f));

  tell(fly, "setZero");
  stick.rows = {{0, 0, 0, 0, 0, 0}};
  step();
  EXPECT_EQ(ePoint3(), hero->getLocal().position);
  fly->_position = ePoint3(5, 5, 5);
  fly->restart();
  step();
  EXPECT_EQ(ePoint3(10, 20, 30), hero->getLocal().position) << "back to the start";
}

TEST_F(WalkFlightDeathTest, WhatTheFlightNeedsIsFatalWhenMissing) {
  EXPECT_DEATH(
      {
        prepareToDie();
        makeHero("  gadget SimpleWalk fly\n");
      },
      escaped("no pad"));
  EXPECT_DEATH(
      {
        prepareToDie();
        makeHero("  gadget ePadGadget pad\n");
        hero->setALBox(nullptr);
        eRef<SimpleWalk> fly = new SimpleWalk;
        fly->begin(hero, hero->_script);
      },
      escaped("no albox"));
  EXPECT_DEATH(
      {
        prepareToDie();
        makeFlier(ePoint3(), false);
        step();
      },
      escaped("no valid nodes..."));
}

}  // namespace
