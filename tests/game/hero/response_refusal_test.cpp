// The walking response's refused sub-steps: a push that carries the hero's
// axis over something too high to stand on, and a query that finds the hull
// wedged.
#include <gtest/gtest.h>

#include "render/SurfaceInfo.h"
#include "tests/game/hero/physics_fixture.h"

namespace {

using RefusalTest = PhysicsWorldTest;

// The wall on y = -400 pushes the hero back 10 over a box in front of it:
// a top up to 30 above the feet is climbed, a higher one refuses the sub-step.
// A hurting or water top holds nothing off: the push goes on over it.
TEST_F(RefusalTest, APushOverABoxTopMoreThanThirtyAboveTheFeetIsRefused) {
  const struct {
    float height;
    uint32_t pp;
    ePoint3 after;
  } cases[] = {
      {30, 0, {0, -370, 30}},
      {31, 0, {0, -375, 0}},
      {31, PP_HURT_OBJECT, {0, -370, 0}},
      {31, PP_WATER, {0, -370, 0}},
  };
  makeMover(ePoint3(0, -375, 0));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height + c.pp);
    eTriMesh* box = level->addBlock("box", ePoint3(-50, -372, 0), ePoint3(50, -340, c.height), c.pp);
    placeHero(ePoint3(0, -375, 0));
    history()->_groundPoint = ePoint3(1, 2, 3);
    respond(ePoint3(0, -5, 0));
    EXPECT_EQ(c.after, mode->_newSRP.position);
    EXPECT_EQ(c.after, history()->_groundPoint);
    EXPECT_EQ(0, history()->getGroundType());
    box->getParent()->detachChild(box);
  }
}

// A corridor 40 wide, narrower than the hull, closed 20 ahead: the query
// blocks, and each sub-step into it is taken back.
TEST_F(RefusalTest, AWedgedSubStepIsTakenBack) {
  level->addBlock("north", ePoint3(-1600, 320, 0), ePoint3(-1400, 400, 200));
  level->addBlock("south", ePoint3(-1600, 200, 0), ePoint3(-1400, 280, 200));
  level->addBlock("end", ePoint3(-1480, 200, 0), ePoint3(-1400, 400, 200));
  makeMover(ePoint3(-1500, 300, 0));
  history()->_groundPoint = ePoint3(1, 2, 3);
  respond(ePoint3(15, 0, 0));
  EXPECT_TRUE(mode->_tia.isBlocked());
  EXPECT_EQ(ePoint3(-1500, 300, 0), mode->_newSRP.position);
  EXPECT_EQ(ePoint3(-1500, 300, 0), history()->_groundPoint);
  EXPECT_EQ(0, history()->getGroundType());
}

}  // namespace
