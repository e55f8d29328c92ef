// The timer against the test's scene clock: the time text, the stop-watch
// and the countdown with "limitHit", a paused clock, the two messages other
// gadgets hear too, the best time and the lines.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/hud/counter_fixture.h"
#include "tests/hud/declared_names.h"

namespace {

// formatTime reads ticks at 30 a second as MM:SS:hh, with the hundredths truncated from the
// leftover ticks. For example, 1234.5 ticks is 1230 ticks for 41 s plus 4.5 ticks, and 4.5 x 100 /
// 30 = 15, giving 00:41:15. Likewise 29.99 ticks gives 99.97, shown as 99, and 108000 ticks, 60
// minutes, shows as 00.
TEST(TimerFormat, MinutesSecondsAndTruncatedHundredths) {
  const struct Case {
    float ticks;
    const char* text;
  } cases[] = {
      {0, "00:00:00"},      {1234.5f, "00:41:15"},  // 41 s and 4.5 ticks
      {5400, "03:00:00"},   {29.99f, "00:00:99"},
      {30, "00:01:00"},     {107999, "59:59:96"},  // the last tick before an hour
      {108000, "00:00:00"},                        // minutes wrap at 60
      {109830, "01:01:00"},                        // an hour, a minute and a second
  };
  for (const Case& c : cases) EXPECT_STREQ(eTimerGadget::formatTime(c.ticks).c_str(), c.text) << c.ticks;
}

using TimerTest = CounterTest;

// What scripts may send, hear and set, and what they get when they leave a
// property out.
TEST(eTimerGadgetDeclarations, WhatScriptsSeeAndTheDefaultsTheyGet) {
  // The list gives every message, event and status with the property defaults a script gets when
  // it leaves them out.
  EXPECT_EQ(declaredBy(eTimerGadget::typeInfo),
            "message startTiming; message stopTiming; message setVisible; message setInvisible; "
            "message checkRecord; event limitHit; status recordBroken; float initialTimeSec=0; bool inverse=0; "
            "bool allowRecord=0; float topMargin=300; float leftMargin=50; float textSize=0.5; float lineSpacing=30; "
            "string iconTexName; bool useIcon=0; ");
}

// 10 s at 30 ticks a second is 300 ticks. Started at scene time 100, the countdown shows 300 - (t
// - 100): 250 at 150 and 0 at 400. It stops, raising limitHit once, only at the update after it
// reaches 0, and 460 raises nothing more.
TEST_F(TimerTest, ACountdownOfTenSecondsHitsItsLimitOnceAndStopsAtZero) {
  timer->_initialTimeSec = 10;
  timer->_inverse = true;
  timer->begin(owner, nullptr);
  EXPECT_EQ(timer->_time, 300);
  scene->_time = 100;
  // A return of -1 lets the message go on to the other gadgets.
  EXPECT_EQ(tell(timer, "startTiming"), -1) << "other gadgets hear it too";
  const struct Step {
    float t, shown;
    bool timing;
  } steps[] = {{150, 250, true}, {399, 1, true}, {400, 0, true}, {400.5f, 0, false}, {460, 0, false}};
  for (const Step& s : steps) {
    updateAt(timer, s.t);
    EXPECT_EQ(timer->_time, s.shown) << s.t;
    EXPECT_EQ(timer->_timing, s.timing) << s.t;
    // Nothing is heard while timing, and exactly one event after the stop.
    EXPECT_EQ(owner->heard.size(), s.timing ? 0u : 1u) << s.t;
  }
  EXPECT_EQ(owner->heard, std::vector<std::string>{"limitHit"});
}

// Kept over a restart, whose scene clock begins again at 0, a countdown goes
// on from where it stood and hits its limit when it would have; a stop-watch
// likewise. A limit beyond what the lines show is held to an hour.
TEST_F(TimerTest, AKeptTimerGoesOnFromWhereItStoodOnTheRestartedClock) {
  timer->_initialTimeSec = 10;
  timer->_inverse = true;
  timer->begin(owner, nullptr);
  scene->_time = 100;
  tell(timer, "startTiming");
  updateAt(timer, 190);
  // 90 ticks after the start at 100, 300 - 90 = 210 are left.
  EXPECT_EQ(timer->_time, 210);
  scene->_time = 0;
  // With the clock back at 0, the countdown keeps showing 210 and counts down from there: 180 at
  // 30 and 0 at 210.
  timer->keepOverRestart();
  const struct Step {
    float t, shown;
  } steps[] = {{0, 210}, {30, 180}, {209, 1}, {210, 0}};
  for (const Step& s : steps) {
    updateAt(timer, s.t);
    EXPECT_EQ(timer->_time, s.shown) << s.t;
  }
  EXPECT_TRUE(owner->heard.empty());
  // As before, limitHit comes at the update after 0 is reached.
  updateAt(timer, 210.5f);
  EXPECT_EQ(owner->heard, std::vector<std::string>{"limitHit"});

  timer->_inverse = false;
  timer->begin(owner, nullptr);
  scene->_time = 50;
  tell(timer, "startTiming");
  updateAt(timer, 80);
  scene->_time = 0;
  timer->keepOverRestart();
  updateAt(timer, 10);
  // The stop-watch stood at 80 - 50 = 30 and adds the 10 ticks since the restart.
  EXPECT_EQ(timer->_time, 40);

  timer->_initialTimeSec = 1e38f;
  timer->begin(owner, nullptr);
  // The limit is held to 108000 ticks, an hour at 30 a second.
  EXPECT_EQ(timer->_time, 108000);
}

// The stop-watch shows scene time minus the start, except while paused.
TEST_F(TimerTest, AStopWatchCountsSceneTimeAndFreezesWhileTheClockIsPausedOrStopped) {
  timer->begin(owner, nullptr);
  scene->_time = 1000;
  tell(timer, "startTiming");
  updateAt(timer, 1090);
  EXPECT_EQ(timer->_time, 90);
  scene->_paused = true;
  updateAt(timer, 1200);
  EXPECT_EQ(timer->_time, 90) << "paused";
  scene->_paused = false;
  updateAt(timer, 1200);
  // Unpaused at 1200 it shows the full 1200 - 1000 = 200, so the paused stretch was not taken off.
  EXPECT_EQ(timer->_time, 200);
  EXPECT_EQ(tell(timer, "stopTiming"), -1) << "other gadgets hear it too";
  EXPECT_FALSE(timer->_timing);
  updateAt(timer, 1300);
  EXPECT_EQ(timer->_time, 200);
  EXPECT_TRUE(owner->heard.empty());
}

// The first check sets the record without breaking it. Later checks break it when the time is
// lower, or higher with inverse: 450 beats 500 and 480 does not, while with inverse 150 beats 100
// and 120 does not.
TEST_F(TimerTest, TheBestTimeIsTheLowestOrWithInverseTheMostLeft) {
  const struct Case {
    bool inverse;
    float times[3];
    bool broken[3];
    float best;
  } cases[] = {
      {false, {500, 450, 480}, {false, true, false}, 450},
      {true, {100, 150, 120}, {false, true, false}, 150},
  };
  for (const Case& c : cases) {
    timer->_inverse = c.inverse;
    timer->begin(owner, nullptr);
    for (int32_t i = 0; i < 3; ++i) {
      tell(timer, "startTiming");
      // The time is set after startTiming so that checkRecord sees the chosen value.
      timer->_time = c.times[i];
      EXPECT_EQ(tell(timer, "checkRecord"), 1);
      EXPECT_EQ(timer->status(eString("recordBroken"), nullptr), c.broken[i]) << c.inverse << " " << i;
    }
    EXPECT_EQ(timer->_record, c.best);
    EXPECT_STREQ(timer->_recordText.c_str(),
                 ("best : " + std::string(eTimerGadget::formatTime(c.best).c_str())).c_str());
    timer->end(owner, nullptr);
  }
  timer->begin(owner, nullptr);
  // end and begin together discard the record and its text.
  EXPECT_FALSE(timer->_hasRecord) << "the record lives only as long as the gadget's state";
  EXPECT_TRUE(timer->_recordText.isEmpty());
}

TEST_F(TimerTest, VisibleLinesShowTheTimeAndTheRecordCutToTheLine) {
  timer->_leftMargin = 70;
  timer->_topMargin = 100;
  timer->_lineSpacing = 25;
  timer->_textSize = 0.4f;
  timer->begin(owner, nullptr);
  // Two lines of kLineCapacity are made at begin.
  EXPECT_EQ(timer->_fieldLines[0]->capacity(), eTextWriterFields2::kLineCapacity);
  EXPECT_EQ(overlay->childAt(1), timer->_fieldLines[0].get()) << "both lines at the overlay's front";
  EXPECT_EQ(overlay->childAt(0), timer->_fieldLines[1].get());
  EXPECT_STREQ(timer->_fieldLines[1]->getName().c_str(), "clock_textField1");
  updateAt(timer, 0);
  EXPECT_FALSE(shown(timer->_fieldLines[0]) || shown(timer->_fieldLines[1])) << "invisible at first";
  tell(timer, "setVisible");
  // 450 ticks at 30 a second is 15 s, shown as 00:15:00.
  timer->_time = 450;
  updateAt(timer, 0);
  EXPECT_TRUE(hudFieldShows(timer->_fieldLines[0], "00:15:00", 70, 100, 0.4f));
  EXPECT_TRUE(shown(timer->_fieldLines[0]));
  EXPECT_FALSE(shown(timer->_fieldLines[1])) << "no record yet";
  tell(timer, "checkRecord");
  updateAt(timer, 0);
  // "best : 00:15:00" has 13 glyphs; the line draws 9.
  EXPECT_TRUE(hudFieldShows(timer->_fieldLines[1], "best : 00:15:00", 70, 125, 0.4f));
  EXPECT_EQ(timer->_fieldLines[1]->glyphCount(), 9);
  EXPECT_TRUE(shown(timer->_fieldLines[1]));
  tell(timer, "setInvisible");
  updateAt(timer, 0);
  EXPECT_FALSE(shown(timer->_fieldLines[0]) || shown(timer->_fieldLines[1]));
  tell(timer, "setVisible");
  tell(timer, "startTiming");
  // restart stops timing, hides the lines and zeroes the time, even after setVisible and
  // startTiming.
  timer->restart();
  EXPECT_FALSE(timer->_timing || timer->_visible);
  EXPECT_EQ(timer->_time, 0);
  EXPECT_FALSE(shown(timer->_fieldLines[0]) || shown(timer->_fieldLines[1]));
  timer->end(owner, nullptr);
  // end takes both lines off the overlay, leaving it empty.
  EXPECT_EQ(overlay->childCount(), 0) << "the lines leave with the end";
}

}  // namespace
