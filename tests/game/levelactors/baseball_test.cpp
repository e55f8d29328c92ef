// The baseball game: the sweep's events and the bar's targets tick by tick,
// the grades of a stopped sweep, debugFrame, the score texts and the
// restart, and the HUD that begin builds and end takes away.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/lang/Ref.h"
#include "game/levelactors/Baseball.h"
#include "hud/TextField.h"
#include "jix/Actor.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"
#include "tests/game/levelactors/bieg_fixture.h"
#include "tools/DemoMedia.h"

namespace {

class BaseballTest : public BiegTest {
 protected:
  // The game's actor; its script counts the three events.
  eBaseball* pitch(const std::string& lines = "") {
    Actor* actor = runActor("pitch",
                            "?actor Pitch {\n  gadget eBaseball ball gadget Float throws gadget Float fires gadget "
                            "Float finishes\n" +
                                lines +
                                "\n  when me.enableBallThrow() throws.inc\n  when me.fire() fires.inc\n"
                                "  when me.finishBar() finishes.inc\n  default state Play { }\n}\n");
    return static_cast<eBaseball*>(actor->findGadget(&eBaseball::typeInfo));
  }
  // Ticks until the Float counts one more, at most limit; the tick it did.
  static int32_t tickUntil(eBaseball* ball, const char* counter, int32_t limit = 100) {
    const float before = counted(ball, counter);
    for (int32_t n = 1; n <= limit; ++n) {
      tick(ball);
      if (counted(ball, counter) > before) return n;
    }
    return -1;
  }
  static float target(eBaseball* ball) { return ball->getValue(); }
};

TEST_F(BaseballTest, TheSweepEmptiesAndRefillsTheBarAndEndsPast200) {
  eBaseball* ball = pitch();
  tell(ball, "startBaseball");
  EXPECT_EQ(1000, ball->_fill->_step);
  // The target is set from the value before the tick's step.
  tick(ball);
  EXPECT_EQ(100, target(ball));
  EXPECT_EQ(5, ball->sweep());
  EXPECT_EQ(19, tickUntil(ball, "throws")) << "the 20th tick";
  EXPECT_EQ(100, ball->sweep());
  EXPECT_EQ(5, target(ball));
  tick(ball);
  EXPECT_EQ(0, target(ball)) << "the 21st tick";
  EXPECT_EQ(1, counted(ball, "throws")) << "once a sweep";
  EXPECT_EQ(20, tickUntil(ball, "finishes")) << "the 41st tick";
  EXPECT_EQ(205, ball->sweep());
  EXPECT_EQ(100, target(ball));
  EXPECT_FALSE(ball->active());
  EXPECT_EQ(1, counted(ball, "throws"));
  EXPECT_EQ(0, counted(ball, "fires")) << "no debugFrame";
  EXPECT_TRUE(holds(ball, "getResult", 0));
  for (float grade : {1, 2, 3, 4, 5}) EXPECT_FALSE(holds(ball, "getResult", grade));
  tick(ball);
  EXPECT_EQ(205, ball->sweep()) << "stopped";
  // A new sweep may throw again.
  tell(ball, "startBaseball");
  EXPECT_EQ(20, tickUntil(ball, "throws"));
}

TEST_F(BaseballTest, AStoppedSweepIsGradedByHowFarTheBarRefilled) {
  eBaseball* ball = pitch();
  const struct {
    int32_t ticks;  // 5 each
    int32_t grade;
  } cases[] = {{20, 0}, {30, 0}, {31, 1}, {32, 1}, {33, 2}, {35, 3}, {36, 3}, {37, 4}, {39, 5}, {40, 5}};
  for (const auto& c : cases) {
    tell(ball, "startBaseball");
    for (int32_t i = 0; i < c.ticks; ++i) tick(ball);
    tell(ball, "stopBaseball");
    tick(ball);
    EXPECT_EQ(5.0f * float(c.ticks), ball->sweep());
    for (int32_t grade = 0; grade <= 5; ++grade)
      EXPECT_EQ(grade == c.grade, holds(ball, "getResult", float(grade))) << ball->sweep() << " graded " << grade;
  }
  // Stopping again changes nothing.
  tell(ball, "stopBaseball");
  EXPECT_EQ(200, ball->sweep());
  EXPECT_TRUE(holds(ball, "getResult", 5));
}

TEST_F(BaseballTest, DebugFrameFiresAndStopsTheSweep) {
  eBaseball* ball = pitch("  prop ball.debugFrame = 120");
  tell(ball, "startBaseball");
  EXPECT_EQ(24, tickUntil(ball, "fires"));
  EXPECT_EQ(120, ball->sweep());
  EXPECT_EQ(15, target(ball)) << "set in that tick before the step";
  EXPECT_FALSE(ball->active());
  tick(ball);
  EXPECT_EQ(120, ball->sweep());
  EXPECT_EQ(1, counted(ball, "fires"));
}

TEST_F(BaseballTest, ScoresShowTwoDigitsAndGrowBeyond) {
  eBaseball* ball = pitch();
  EXPECT_TRUE(shows(ball->field(0), "00", 270, 30, 0.45f));
  EXPECT_TRUE(shows(ball->field(1), ":", 300, 30, 0.45f));
  EXPECT_TRUE(shows(ball->field(2), "00", 313, 30, 0.45f));
  for (int32_t i = 0; i < 9; ++i) tell(ball, "incZibScore");
  EXPECT_TRUE(shows(ball->field(0), "09", 270, 30, 0.45f));
  tell(ball, "incZibScore");
  EXPECT_TRUE(shows(ball->field(0), "10", 270, 30, 0.45f));
  for (int32_t i = 0; i < 90; ++i) tell(ball, "incZibScore");
  EXPECT_TRUE(shows(ball->field(0), "100", 270, 30, 0.45f));
  EXPECT_TRUE(holds(ball, "isZibScoreGE", 100));
  EXPECT_FALSE(holds(ball, "isZibScoreGE", 101));
  tell(ball, "incGnomScore");
  tell(ball, "incGnomScore");
  EXPECT_FALSE(holds(ball, "isGnomeScoreGE", 3));
  tell(ball, "incGnomScore");
  EXPECT_TRUE(holds(ball, "isGnomeScoreGE", 3));
  EXPECT_TRUE(shows(ball->field(2), "03", 313, 30, 0.45f));
  EXPECT_TRUE(ball->field(2)->_flags & NF_ENABLED);
  // Restart: no sweep, an empty bar, both scores 00.
  tell(ball, "startBaseball");
  for (int32_t i = 0; i < 5; ++i) tick(ball);
  ball->restart();
  EXPECT_FALSE(ball->active());
  EXPECT_EQ(0, ball->sweep());
  EXPECT_EQ(0, target(ball));
  EXPECT_TRUE(shows(ball->field(0), "00", 270, 30, 0.45f));
  EXPECT_TRUE(shows(ball->field(2), "00", 313, 30, 0.45f));
  EXPECT_FALSE(holds(ball, "isGnomeScoreGE", 1));
  // The bar's own vocabulary still answers.
  EXPECT_TRUE(holds(ball, "eq", 0));
}

TEST_F(BaseballTest, BeginBuildsTheFrameAndTheFieldsAndEndTakesThemAway) {
  const int32_t before = overlay->childCount();
  eBaseball* ball = pitch();
  eTriMesh* frame = ball->frame();
  ASSERT_NE(nullptr, frame);
  EXPECT_EQ(eString("RamkaSrodkowa"), frame->getName());
  EXPECT_EQ(overlay.get(), frame->getParent());
  EXPECT_EQ(nullptr, frame->getALBox());
  EXPECT_EQ(eMaterial::TM_BLEND, frame->getMaterial()->getTransparencyMode());
  for (int32_t i = 0; i < eBaseball::kFields; ++i) EXPECT_EQ(eString("BasebalTextField"), ball->field(i)->getName());
  // The game's name over the numbers, "PITCH": 100 wide at 1, 30 at 0.3,
  // centred in the frame.
  EXPECT_TRUE(shows(ball->field(3), "PITCH", 213 + (180 - 30) / 2.0f, 12, 0.3f));
  // Frame and fields are seen from the first pitch until a restart.
  const auto seen = [&] {
    int32_t n = (frame->_flags & NF_VISIBLE) != 0;
    for (int32_t i = 0; i < eBaseball::kFields; ++i) n += (ball->field(i)->_flags & NF_VISIBLE) != 0;
    return n;
  };
  EXPECT_EQ(0, seen()) << "before the game";
  tell(ball, "startBaseball");
  EXPECT_EQ(1 + eBaseball::kFields, seen());
  tell(ball, "stopBaseball");
  EXPECT_EQ(1 + eBaseball::kFields, seen()) << "between pitches";
  ball->restart();
  EXPECT_EQ(0, seen()) << "restarted";
  // The bar's three meshes, the frame and four fields.
  EXPECT_EQ(before + 8, overlay->childCount());
  Actor* owner = ball->_owner;
  owner->end();
  begun.pop_back();
  EXPECT_EQ(before, overlay->childCount());
  EXPECT_EQ(nullptr, findNode(overlay, eString("RamkaSrodkowa")));
}

// With the game's own texts the word over the numbers is the ball game's
// name in the player's language: no other text reads so in any of them.
TEST_F(BaseballTest, TheCaptionIsTheGamesNameFromTheGamesTexts) {
  const demo::Bytes file = demo::languageFile();
  theLang.loadMemory("lang_pc.ini", file.data(), int32_t(file.size()));
  const struct {
    const char* language;
    const char* word;
  } cases[] = {{"en", "Baseball"}, {"pl", "Bejsbol"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language);
    theLang.setLanguage(eString(c.language));
    eBaseball* ball = pitch();
    // The solid font's glyphs are 20 wide at 1: 6 at 0.3.
    const float width = 6.0f * float(std::strlen(c.word));
    EXPECT_TRUE(shows(ball->field(3), c.word, 213 + (180 - width) / 2, 12, 0.3f));
  }
}

}  // namespace
