// The snowboard's trail under the real ribbon gadget: the rider's board
// finds the actor's marks gadget at begin and its motion step hands the
// trail's end points to it through the effects hooks.
#include <gtest/gtest.h>

#include "particle/Marks.h"
#include "tests/game/hero/snow_fixture.h"

namespace {

using MarksSnowTest = SnowWorldTest;

TEST_F(MarksSnowTest, TheRidersTrailEndsReachItsMarksGadget) {
  makeRider(kSnowStart, false, "  gadget eMarks trail\n");
  eMarks* marks = static_cast<eMarks*>(hero->findGadget(&eMarks::typeInfo));
  ASSERT_NE(nullptr, marks);
  EXPECT_EQ(marks, board->_marks) << "found by class at begin";

  // The same ends the hero's recording seam pins, now on the gadget.
  seatBoard(0);
  const ePoint3 base = hero->getWorld().position + ePoint3(0, 0, 12);
  board->updateMarks(ePoint3(0, -3, 0), false);
  EXPECT_NEAR(0, (marks->_alternatePos1 - base - ePoint3(16.9676f, 2.8632f, 0)).length(), 1e-3f);
  EXPECT_NEAR(0, (marks->_alternatePos2 - base - ePoint3(-16.9676f, 2.8632f, 0)).length(), 1e-3f);

  // A riding step on flat snow writes them too.
  marks->_alternatePos1 = marks->_alternatePos2 = ePoint3();
  history()->setGroundType(int32_t(kFloor));
  history()->setVelocity(ePoint3(0, -60, 0));
  rideMotion();
  EXPECT_NEAR(0, (marks->_alternatePos1 - base - ePoint3(16.9676f, 2.8632f, 0)).length(), 1e-3f);
  EXPECT_NEAR(0, (marks->_alternatePos2 - base - ePoint3(-16.9676f, 2.8632f, 0)).length(), 1e-3f);
}

}  // namespace
