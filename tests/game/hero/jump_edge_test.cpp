// The jump at a ledge: the edge query in front of the hero, the ground probe
// that tells a ledge from a step, the record left in the history, and the
// edge flag set only where the hanging mode's pose is clear.
#include <gtest/gtest.h>

#include "collision/ALBox.h"
#include "scene/ShapeNodes.h"
#include "scene/Transform.h"
#include "tests/game/hero/jump_fixture.h"

namespace {

// The hanging mode as the jump sees it: a pose at a fixed offset from the
// history's grab point, a path test that answers as told; both note what
// they were asked.
class JumpHangDouble : public eEdgeHang {
 public:
  explicit JumpHangDouble(eHistory* history) : _history(history) {}
  void hangPlacement(int32_t mode, eQuat& rotation, ePoint3& position) override {
    modes.push_back(mode);
    rotation = eQuat::identity();
    position = _history->_edgePoints[0] + poseOffset;
  }
  bool edgePathBlocked(const ePoint3& start, const ePoint3& target) override {
    starts.push_back(start);
    targets.push_back(target);
    return blocked;
  }
  ePoint3 poseOffset;
  bool blocked = false;
  std::vector<int32_t> modes;
  std::vector<ePoint3> starts, targets;

 private:
  eHistory* _history;
};

}  // namespace

class JumpEdgeTest : public JumpWorldTest {
 protected:
  // The platform's edge facing the floor (x 1700, z 60, y -1000..-600) as
  // a ledge node with its box, and the hero 50 in front of it facing it,
  // jumping at it with the stick held forward.
  void makeLedgeJump() {
    eTransform* holder = new eTransform(eString("ledgeHolder"), level->root);
    ledge = new eGeoEdge;
    ledge->setName(eString("ledge"));
    ledge->_noCollide = 0;
    ledge->_points = new eGeoArray<ePoint4>(2);
    ledge->_points->data[0] = ePoint4(ePoint3(1700, -1000, 60), 1);
    ledge->_points->data[1] = ePoint4(ePoint3(1700, -600, 60), 1);
    holder->attachChild(ledge, -1);
    new eALBox(ledge, eBox3{{1700, -1000, 60}, {1700, -600, 60}});
    makeJumper(ePoint3(1650, -800, 0),
               "  prop ctrl.edgeDetectorR = 40\n  prop ctrl.edgeDetectorY = 30\n  prop ctrl.edgeDetectorZ = 40\n"
               "  prop ctrl.rotInertia = 0\n");
    turnHero(-90);
    holdJumpStick(0, 1);
  }
  eGeoEdge* ledge = nullptr;
};

TEST_F(JumpEdgeTest, TheLedgeIsRecordedAndFlaggedOnlyWhereTheHangingPoseIsClear) {
  const struct {
    const char* what;
    ePoint3 poseOffset;
    bool blocked;
    bool flag;
  } cases[] = {
      {"clear pose, clear path", {-40, 0, -81.25f}, false, true},
      {"the pose's clearance inside the platform", {20, 0, -81.25f}, false, false},
      {"the path blocked", {-40, 0, -81.25f}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    frame = 0;
    makeLedgeJump();
    JumpHangDouble hang(history());
    hang.poseOffset = c.poseOffset;
    hang.blocked = c.blocked;
    jump->_edgePhysics = &hang;
    int32_t flagged = 0, recorded = 0;
    step(8, [&](int32_t f) {
      if (!recorded && history()->_edgeNode.get()) recorded = f;
      if (!flagged && history()->status(eString("edge"), nullptr)) flagged = f;
    });
    EXPECT_EQ(3, recorded);
    EXPECT_EQ(c.flag ? 3 : 0, flagged);
    // The record: the grab point on the edge at the hero's y, the direction
    // toward the hero.
    EXPECT_EQ(ledge, history()->_edgeNode.get());
    EXPECT_NEAR(1700, history()->_edgePoints[0].x, 1e-3f);
    EXPECT_NEAR(60, history()->_edgePoints[0].z, 1e-3f);
    EXPECT_TRUE(history()->_edgeDirection.nearlyEquals(ePoint3(-1, 0, 0), 1e-5f));
    ASSERT_FALSE(hang.modes.empty());
    EXPECT_EQ(1, hang.modes[0]);
    // The path test runs only when the clearance is free, to the point H above the pose.
    if (c.poseOffset.x < 0) {
      ASSERT_FALSE(hang.targets.empty());
      EXPECT_TRUE(hang.targets[0].nearlyEquals(history()->_edgePoints[0] + ePoint3(-40, 0, 0), 1e-3f));
    } else {
      EXPECT_TRUE(hang.targets.empty());
    }
    // A fresh fall from rest once the ledge is found.
    EXPECT_EQ(c.flag ? 0 : -10, gravity->initialVelocity);
  }
}

TEST_F(JumpEdgeTest, TheClearanceCylinderFollowsTheHull) {
  makeJumper(kOpenFloor, "  prop ctrl.edgeDetectorR = 40\n");
  const eJumpPhysics::EdgeClearance c = jump->edgeClearance();
  EXPECT_FLOAT_EQ(15, c.radius);
  EXPECT_FLOAT_EQ(27.5f, c.height);
  EXPECT_FLOAT_EQ(15 + 25 + 0.75f * 55, c.lift);
}

TEST_F(JumpEdgeTest, WithoutAHangingModeTheLedgeIsOnlyRecorded) {
  makeLedgeJump();
  step(8, [&](int32_t) { EXPECT_FALSE(history()->status(eString("edge"), nullptr)); });
  EXPECT_EQ(ledge, history()->_edgeNode.get());
}

TEST_F(JumpEdgeTest, GroundJustInFrontOfTheEdgeMakesItAStepNotALedge) {
  const struct {
    const char* what;
    float blockTop;  // 0: no block in front of the edge
    bool ledge;
  } cases[] = {
      {"nothing in front", 0, true},
      {"ground 10 under the edge", 50, false},
      {"ground 31 under the edge: below the probe", 29, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    frame = 0;
    makeLedgeJump();
    if (c.blockTop > 0) level->addBlock("stepInFront", {1655, -900, 0}, {1685, -700, c.blockTop});
    // 30 before the edge, its top 40 above the grab zone's height.
    placeHero(ePoint3(1670, -800, 20));
    jump->_newSRP = hero->getLocal();
    EXPECT_EQ(c.ledge, jump->checkEdge());
    EXPECT_EQ(c.ledge ? static_cast<eNode*>(ledge) : nullptr, history()->_edgeNode.get());
  }
}
