// The bounce mover: the height of the throw frame by frame, the frame that
// reports "stopped", and where a throw starts from.
#include <gtest/gtest.h>

#include <string>

#include "core/lang/Msg.h"
#include "game/gadgets/MoveTo.h"
#include "jix/Float.h"
#include "scene/Transform.h"
#include "tests/game/gadgets/movers_fixture.h"

namespace {

// Runs a bouncer actor whose eGoUpAndDown gadget is named bounce and whose Float gadget counts
// each stopped report, so a test reads a stop as stopped->_value.
class UpDownTest : public MoverSceneTest {
 protected:
  void makeBouncer(const std::string& props = "") {
    // Extra props are spliced in before the when clause; with none, the gadget keeps its default
    // maxTime.
    bouncer = makeRunning("bouncer", "?actor Bouncer {\n"
                                     "  gadget eGoUpAndDown bounce gadget Float stopped\n" +
                                         props +
                                         "\n  when bounce.stopped() stopped.inc\n"
                                         "  default state Idle { }\n"
                                         "}\n");
    bounce = gadgetOf<eGoUpAndDown>(bouncer);
    stopped = gadgetOf<Float>(bouncer);
    // A failed ASSERT here leaves only this helper, so the calling test goes on running.
    ASSERT_NE(nullptr, bounce);
  }
  // Local and world are written together so the position read through getWorld is the new one
  // before any frame runs.
  void placeBouncer(const ePoint3& p) { bouncer->_local.position = bouncer->_world.position = p; }

  Actor* bouncer = nullptr;
  eGoUpAndDown* bounce = nullptr;
  Float* stopped = nullptr;
};

TEST_F(UpDownTest, DefaultsPeakAtFrameThirtyAndComeBackAtSixty) {
  makeBouncer("prop bounce.maxTime = 100");
  placeBouncer(ePoint3(5, 6, 7));
  EXPECT_EQ(1, tell(bounce, "startActivity"));
  const struct {
    int32_t frame;
    float height;
  } heights[] = {{1, 29.5f}, {29, 449.5f}, {30, 450}, {31, 449.5f}, {40, 400}, {60, 0}, {61, -30.5f}};
  int32_t frame = 0;
  for (const auto& h : heights) {
    // Only the frames since the last row are run, so each row's frame counts from the start.
    frames(h.frame - frame);
    frame = h.frame;
    EXPECT_EQ(ePoint3(5, 6, 7 + h.height), bouncer->getWorld().position) << "frame " << frame;
  }
  // The time never reaches 100 here, so no stop is reported.
  EXPECT_EQ(0, stopped->_value);
}

TEST_F(UpDownTest, TheLastHeightIsThatOfMaxTimeAndStoppedComesTheFrameAfter) {
  makeBouncer();  // maxTime 40
  tell(bounce, "startActivity");
  // After 40 frames the time equals maxTime: 30 * 40 - 40 * 40 / 2 = 400.
  frames(40);
  EXPECT_EQ(400, bouncer->getWorld().position.z);
  EXPECT_EQ(0, stopped->_value);
  EXPECT_TRUE(bounce->_active);
  frames(1);
  EXPECT_EQ(1, stopped->_value);
  EXPECT_FALSE(bounce->_active);
  EXPECT_EQ(400, bouncer->getWorld().position.z) << "not moved in the frame that stops";
  frames(5);
  EXPECT_EQ(1, stopped->_value);
  EXPECT_EQ(400, bouncer->getWorld().position.z);

  // With half frames the last time written is 40 itself.
  makeBouncer();
  tell(bounce, "startActivity");
  // Eighty half frames bring the time to 40; the stop needs one more step beyond it.
  frames(80, 0.5f);
  EXPECT_EQ(400, bouncer->getWorld().position.z);
  EXPECT_EQ(0, stopped->_value);
  frames(1, 0.5f);
  EXPECT_EQ(1, stopped->_value);
}

TEST_F(UpDownTest, AThrowStartsWhereTheActorStandsWhenItIsAskedFor) {
  makeBouncer();
  placeBouncer(ePoint3(0, 0, 100));
  tell(bounce, "startActivity");
  frames(10);
  EXPECT_EQ(350, bouncer->getWorld().position.z);  // 100 + 300 - 50
  // Asked again in the air: from there, time 0.
  tell(bounce, "startActivity");
  // Asking again sets the time to 0 and takes the current position as the start, so one frame on
  // gives 350 + 29.5.
  EXPECT_EQ(0, bounce->_time);
  EXPECT_EQ(ePoint3(0, 0, 350), bounce->_start);
  frames(1);
  EXPECT_EQ(379.5f, bouncer->getWorld().position.z);

  // Begin leaves the start place; the level restart idles it and takes the
  // place it has now.
  placeBouncer(ePoint3(1, 2, 3));
  // begin idles the gadget and zeroes the time but keeps _start; only restart reads the position
  // again.
  bounce->begin(bouncer, nullptr);
  EXPECT_FALSE(bounce->_active);
  EXPECT_EQ(0, bounce->_time);
  EXPECT_EQ(ePoint3(0, 0, 350), bounce->_start);
  bounce->restart();
  EXPECT_EQ(ePoint3(1, 2, 3), bounce->_start);
  frames(3);
  EXPECT_EQ(ePoint3(1, 2, 3), bouncer->getWorld().position) << "idle";
  EXPECT_EQ(0, stopped->_value);
}

}  // namespace
