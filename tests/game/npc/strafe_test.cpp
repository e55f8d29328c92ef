// Sideways steps: the free quarters of the strafe measured against a wall,
// the move spread over a frame window or taken from root motion, the side
// questions, and the reference rotation from a node or the entry.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/lang/Ref.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "game/npc/NPCMap.h"
#include "game/npc/StrafeCtrl.h"
#include "jix/Actor.h"
#include "scene/Transform.h"
#include "tests/game/npc/animctrl_fixture.h"

class StrafeTest : public AnimCtrlSceneTest {
 protected:
  // An NPC at (300, 330) whose default state plays the 30-long track "dash"
  // with a strafe controller of the given properties.
  eStrafeCtrl* strafer(const std::string& props, int32_t heading = 0) {
    const std::string script =
        "?actor Npc {\n  gadget ePathFinder pf\n  prop pf.useGT = \"false\"\n  default state Side (\"dash\") {\n"
        "    gadget eStrafeCtrl ctrl\n" +
        props + "  }\n}\n";
    npc = makeMover(script, {300, 330, 0}, heading);
    return gadgetOf<eStrafeCtrl>(npc);
  }
  // A wall down column 7: its cells begin 120 to the +X side of the NPC.
  // Lines are sampled every half cell (30) short of their end and 13.5 to
  // either side, so a line of 114 reaches 103.5 and one of 164 reaches 163.5.
  void wall() {
    for (int32_t r = 0; r < map->getRows(); ++r) map->getCell(7, r).setCost(15);
  }
  // n ticks of dt: the player moves on, then the controller.
  void run(eStrafeCtrl* ctrl, int32_t n, float dt = 1) {
    for (int32_t i = 0; i < n; ++i) {
      npc->advance(dt);
      tick(npc, ctrl, dt);
    }
  }
  bool can(eStrafeCtrl* ctrl, const char* side, float distance) {
    eRef<eFloat> d = new eFloat(distance);
    return ctrl->status(eString(side), d.get());
  }

  Actor* npc = nullptr;
};

TEST_F(StrafeTest, FreeQuartersBeyondTheMarginLimitTheStrafe) {
  wall();
  const struct {
    float maxDistant;
    float available;
  } cases[] = {
      // 64 + 50 stays short of the wall, 64 + 100 reaches it.
      {200, 0.25f},
      // 64 + 25 and 64 + 50 are free, 64 + 75 (reaching 133.5) is not.
      {100, 0.5f},
      {40, 1},
      // The other side is open all the way.
      {-200, 1},
      {0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxDistant);
    eStrafeCtrl* ctrl = strafer("    prop ctrl.maxDistant = " + std::to_string(c.maxDistant) +
                                "\n    prop ctrl.startFrame = 0\n    prop ctrl.endFrame = 10\n");
    EXPECT_EQ(c.available, ctrl->getAvailablePart());
    // Over one pass of the track the window moves it the free part.
    run(ctrl, 30);
    EXPECT_NEAR(300 + c.maxDistant * c.available, npc->getLocal().position.x, 1e-3f);
    EXPECT_EQ(330, npc->getLocal().position.y);
  }
}

TEST_F(StrafeTest, TheWindowSpreadsTheMoveAndAnEmptyWindowNeverMoves) {
  eStrafeCtrl* ctrl = strafer("    prop ctrl.maxDistant = -120\n    prop ctrl.startFrame = 4\n"
                              "    prop ctrl.endFrame = 10\n");
  ASSERT_EQ(1, ctrl->getAvailablePart());
  // Frames 1 to 4 lie outside (4 < frame is needed), 5 to 10 inside: 20 a
  // tick, half steps 10 a step.
  run(ctrl, 4);
  EXPECT_EQ(300, npc->getLocal().position.x);
  run(ctrl, 1);
  EXPECT_NEAR(280, npc->getLocal().position.x, 1e-4f);
  run(ctrl, 2, 0.5f);
  EXPECT_NEAR(260, npc->getLocal().position.x, 1e-4f);
  // Frames 7 to 10 in, 11 out.
  run(ctrl, 5);
  EXPECT_NEAR(180, npc->getLocal().position.x, 1e-4f);
  // The track's time runs on: frames past 30 wrap, and the window moves it
  // again on the next pass.
  run(ctrl, 30);
  EXPECT_NEAR(60, npc->getLocal().position.x, 1e-3f);

  for (const char* window : {"    prop ctrl.startFrame = 5\n    prop ctrl.endFrame = 5\n",
                             "    prop ctrl.startFrame = 10\n    prop ctrl.endFrame = 5\n"}) {
    SCOPED_TRACE(window);
    eStrafeCtrl* still = strafer("    prop ctrl.maxDistant = 100\n" + std::string(window));
    run(still, 30);
    EXPECT_EQ(ePoint3(300, 330, 0), npc->getLocal().position);
  }
}

TEST_F(StrafeTest, RootMotionMovesTheFreePartOfItsLengthToTheChosenSide) {
  wall();
  const struct {
    float maxDistant;
    float x;
  } cases[] = {
      {200, 300 + 13 * 0.25f},  // 13 long (5, 12), a quarter free
      {-200, 300 - 13},
      {0, 300},  // no side
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.maxDistant);
    eStrafeCtrl* ctrl =
        strafer("    prop ctrl.maxDistant = " + std::to_string(c.maxDistant) + "\n    prop ctrl.useDummy = true\n");
    stride(npc, {5, -12, 0});
    tick(npc, ctrl);
    EXPECT_NEAR(c.x, npc->getLocal().position.x, 1e-4f);
    EXPECT_EQ(330, npc->getLocal().position.y);
  }
}

// Root motion or the node's own animation moves the actor, as "useDummy"
// reads once the entered state's properties are written, a state below the
// controller's included.
TEST_F(StrafeTest, TheEnteredStatesUseDummyChoosesRootMotion) {
  const struct {
    const char* below;  // the properties of a default state below the controller's
    const char* own;    // the controller state's own
    bool animationMoves;
  } cases[] = {
      {"", "", true},
      {"", "    prop ctrl.useDummy = true\n", false},
      {"      prop ctrl.useDummy = true\n", "", false},
      {"      prop ctrl.useDummy = false\n", "    prop ctrl.useDummy = true\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.own) + "|" + c.below);
    const std::string script =
        "?actor Npc {\n  gadget ePathFinder pf\n  prop pf.useGT = \"false\"\n  default state Side (\"dash\") {\n"
        "    gadget eStrafeCtrl ctrl\n    prop ctrl.maxDistant = -200\n" +
        std::string(c.own) + "    default state Step {\n" + c.below + "    }\n  }\n}\n";
    npc = makeMover(script, {300, 330, 0});
    eStrafeCtrl* ctrl = gadgetOf<eStrafeCtrl>(npc);
    ASSERT_NE(ctrl, nullptr);
    EXPECT_EQ(npc->hasFlag(NF_CTRL_APPLIED), c.animationMoves);
    stride(npc, {5, -12, 0});
    tick(npc, ctrl);
    EXPECT_NEAR(npc->getLocal().position.x, c.animationMoves ? 300 : 300 - 13, 1e-4f);
  }
}

TEST_F(StrafeTest, SideQuestionsFollowTheReferenceRotationNotMaxDistant) {
  wall();
  const struct {
    int32_t heading;  // of the initial pose, binary units
    bool left;
    bool right;
  } cases[] = {
      {0, false, true},  // identity: left is +X, where the wall is
      {-32768, true, false},  // half a turn: left is -X
      {16384, true, true},  // a quarter: along Y, both open
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.heading);
    for (const char* props : {"    prop ctrl.maxDistant = 200\n", "    prop ctrl.maxDistant = -5\n"}) {
      eStrafeCtrl* ctrl = strafer(props, c.heading);
      EXPECT_EQ(c.left, can(ctrl, "canStrifeL", 160));
      EXPECT_EQ(c.right, can(ctrl, "canStrifeR", 160));
    }
  }
  eStrafeCtrl* ctrl = strafer("");
  EXPECT_EQ(ePoint3(1, 0, 0), ctrl->getStrafeAxis());
  // 90 units (sampled to 73.5) do not reach the wall's cells.
  EXPECT_TRUE(can(ctrl, "canStrifeL", 90));
  // The base controller's questions still answer.
  EXPECT_TRUE(ctrl->status(eString("straight"), nullptr));
}

TEST_F(StrafeTest, ReferenceRotationFromANodeOrFromTheEntry) {
  eStrafeCtrl* ctrl = strafer("    prop ctrl.maxDistant = 100\n");
  eRef<eTransform> node = new eTransform(eString("aim"), nullptr);
  node->_local.rotation = eAxisAngle{ePoint3(0, 0, 1), 16384}.toQuat();
  node->computeWorld();
  eRef<eRefMsg> message = new eRefMsg(eString("setRotation"), node.get());
  // Answered unhandled, so the state's other gadgets see it too.
  EXPECT_EQ(-1, npc->findGadget(&eStrafeCtrl::typeInfo)->handleMessage(message));
  const ePoint3 axis = ctrl->getStrafeAxis();
  EXPECT_NEAR(0, axis.x, 1e-6f);
  EXPECT_NEAR(std::fabs(axis.y), 1, 1e-6f);
  // A state entry keeps it, unless useRotAtEnter takes the actor's facing.
  State* state = activeState(npc);
  ctrl->applyProperties(state);
  EXPECT_NEAR(1, std::fabs(ctrl->getStrafeAxis().y), 1e-6f);
  eStrafeCtrl* entering = strafer("    prop ctrl.maxDistant = 100\n    prop ctrl.useRotAtEnter = true\n");
  entering->setReferenceRotation(node->getWorld().rotation);
  npc->_local.rotation = eAxisAngle{ePoint3(0, 0, 1), -32768}.toQuat();
  npc->computeWorld();
  entering->applyProperties(activeState(npc));
  EXPECT_NEAR(-1, entering->getStrafeAxis().x, 1e-6f);
}
