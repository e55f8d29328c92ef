// The clock prop: its six hands show the injected local time, jump per
// second, minute and two minutes, run at the actor's animation rate, keep
// right however long the time runs, and a missing hand is fatal at begin.
#include "particle/RealTimeClock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "core/math/AxisAngle.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "platform/localclock.h"
#include "scene/Cache.h"
#include "scene/Scene.h"
#include "tests/support/death_output.h"

namespace {

// The time the injected source gives.
eTimeOfDay clockNow;
eTimeOfDay injectedTimeOfDay() { return clockNow; }

const char* const kHandNames[6] = {"+Sekundy", "+Minuty", "+Godziny", "+SekundyLustro", "+MinutyLustro", "+GodzinyLustro"};

// A rest rotation of the hand pair k: a turn about Z, different for each.
eQuat clockRest(int32_t k) { return eAxisAngle{ePoint3(0, 0, 1), 4096 * (k + 1)}.toQuat(); }

class ClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scene = new eScene;
    eScene::setCurrent(scene);
    setTimeOfDaySource(injectedTimeOfDay);
  }
  void TearDown() override {
    setTimeOfDaySource(nullptr);
    if (actor) actor->end();
    scene = nullptr;
    Cache::clear();
    eScene::setCurrent(previous);
  }
  // A clock actor with the hands except the one named skip; the mirrored
  // hands stand at a rotation of their own, which the clock must not use.
  eRealTimeClock* makeClock(const char* skip = "") {
    actor = new Actor(eString("clock"), scene);
    for (int32_t k = 0; k < 6; ++k) {
      if (std::string(kHandNames[k]) == skip) continue;
      eTransform* hand = new eTransform(eString(kHandNames[k]), actor);
      hand->_local.rotation = hand->_world.rotation =
          k < 3 ? clockRest(k) : eAxisAngle{ePoint3(0, 1, 0), 10000}.toQuat();
    }
    eRef<eRefCounter> compiled =
        compileScript("?actor Clock {\n  gadget eRealTimeClock clock\n  default state Ticking { }\n}\n");
    actor->bindScript(eKindCast<Namespace>(compiled.get()));
    actor->begin();
    actor->reset(nullptr);
    actor->resumeAnimation();
    return static_cast<eRealTimeClock*>(actor->findGadget(&eRealTimeClock::typeInfo));
  }
  eTransform* hand(int32_t k) { return static_cast<eTransform*>(actor->findNodeByName(eString(kHandNames[k]))); }
  // Hand k's turn about X from the rest of its pair, in binary units.
  int32_t turn(int32_t k) {
    eQuat d;
    d.setProduct(clockRest(k % 3).conjugate(), hand(k)->_local.rotation);
    EXPECT_NEAR(0, d.y, 1e-5f) << kHandNames[k];
    EXPECT_NEAR(0, d.z, 1e-5f) << kHandNames[k];
    const double units = 2 * std::atan2(double(d.x), double(d.w)) * 32768 / M_PI;
    return int32_t(std::lround(units) & 0xFFFF);
  }
  // The three plain hands as "second minute hour" in binary units; each
  // mirrored hand stands at the opposite turn.
  std::string hands() {
    std::string text;
    for (int32_t k = 0; k < 3; ++k) {
      EXPECT_EQ((65536 - turn(k)) & 0xFFFF, turn(k + 3)) << kHandNames[k + 3];
      text += (k ? " " : "") + std::to_string(turn(k));
    }
    return text;
  }
  void ticks(int32_t n, float step = 1) {
    for (int32_t i = 0; i < n; ++i) scene->update(step, time += step);
  }

  eScene* previous = eScene::getCurrent();
  eRef<eScene> scene;
  Actor* actor = nullptr;
  float time = 0;
};
using ClockDeathTest = ClockTest;

// Binary units of the whole degrees (the half angle of the rotation is
// truncated, so an odd count shows one less): 354 -> 64442, 359 -> 65352,
// 90 -> 16384, 180 -> 32768, 315 -> 57344, 6 -> 1092.
TEST_F(ClockTest, TheHandsShowTheLocalTimeAndJumpOncePerSecondMinuteAndTwoMinutes) {
  const struct {
    eTimeOfDay at;
    int32_t ticks;
    const char* hands;
  } cases[] = {
      {{23, 59, 59}, 1, "64442 64442 65352"},   // 354, 354 and 719 -> 359 degrees
      {{23, 59, 59}, 29, "64442 64442 65352"},  // still within the second
      {{23, 59, 59}, 30, "0 0 0"},              // midnight: 720 degrees is two turns
      {{10, 30, 15}, 1, "16384 32768 57344"},   // 90, 180, 315
      {{10, 30, 59}, 30, "0 33860 57344"},      // 10:31:00: 0, 186, still 315
      {{10, 31, 59}, 30, "0 34952 57526"},      // 10:32:00: 0, 192, 316
      {{0, 0, 0}, 1, "0 0 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.hour) + ":" + std::to_string(c.at.minute) + ":" + std::to_string(c.at.second));
    clockNow = c.at;
    if (!actor) makeClock();
    actor->reset(nullptr);
    ticks(c.ticks);
    EXPECT_EQ(c.hands, hands());
  }
}

TEST_F(ClockTest, AStoppedAnimationStopsTheClockAndARestartReadsTheTimeAgain) {
  clockNow = {10, 30, 15};
  eRealTimeClock* clock = makeClock();
  EXPECT_EQ(37815 * 30, clock->_time);
  actor->setRate(0, 0);
  ticks(90);
  EXPECT_EQ(37815 * 30, clock->_time);
  EXPECT_EQ("16384 32768 57344", hands());
  // At twice the rate three seconds pass in 45 ticks.
  actor->setRate(2, 0);
  ticks(45);
  EXPECT_EQ(37818 * 30, clock->_time);
  EXPECT_EQ("19660 32768 57344", hands()) << "108 degrees";
  clockNow = {6, 0, 0};
  actor->reset(nullptr);
  EXPECT_EQ(21600 * 30, clock->_time);
}

TEST_F(ClockTest, TheHandsKeepRightHoweverLongTheTimeRuns) {
  eRealTimeClock* clock = makeClock();
  actor->setRate(0, 0);
  const struct {
    double time;
    const char* hands;
  } cases[] = {
      // Two days after 10:30:15: the hour hand has made eight turns.
      {(2 * 86400 + 37815) * 30.0f, "16384 32768 57344"},
      // 2^40 minutes: 16 past the hour, the hour hand at a whole number of turns.
      {1800 * 1099511627776.0, "0 17476 0"},
      // Before the time was set: the hands at rest.
      {NAN, "0 0 0"},
      {INFINITY, "0 0 0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hands);
    clock->_time = c.time;
    ticks(1);
    EXPECT_EQ(c.hands, hands());
  }
}

// Sub-steps of 1.2 ticks (25 a second) late in the day: a minute of them is
// a minute, not the 62.5 seconds a float clock would count there.
TEST_F(ClockTest, AMinuteOfShortStepsInTheEveningIsAMinute) {
  clockNow = {20, 0, 0};
  makeClock();
  ticks(1500, 1.2f);
  EXPECT_EQ("0 1092 43690", hands()) << "20:01:00: 0, 6 and 600 degrees";
}

TEST_F(ClockDeathTest, AMissingHandStopsAtBeginWithItsOwnMessage) {
  // The plain hands are checked first: with both gone the minute hand is named.
  EXPECT_DEATH(
      {
        prepareToDie();
        makeClock("+MinutyLustro");
      },
      escaped("Brak kosci do wskazowki minutyLustro. Kosc musi sie nazywac +MinutyLustro: Actor: clock \n\n"));
  EXPECT_DEATH(
      {
        prepareToDie();
        makeClock("+Godziny");
      },
      escaped("Brak kosci do wskazowki godzin. Kosc musi sie nazywac +Godziny: Actor: clock \n\n"));
}

// The system's source reads the local zone: a zone five hours east of UTC
// shows the hour five later than UTC does.
TEST(ClockLocalTimeTest, TheSystemSourceShowsTheLocalZonesTime) {
  const char* saved = std::getenv("TZ");
  const std::string before = saved ? saved : "";
  for (const char* zone : {"UTC0", "EAST-5"}) {
    SCOPED_TRACE(zone);
    setenv("TZ", zone, 1);
    tzset();
    time_t now;
    eTimeOfDay shown;
    do {
      now = std::time(nullptr);
      shown = getLocalTimeOfDay();
    } while (std::time(nullptr) != now);
    const int32_t offset = zone[0] == 'E' ? 5 * 3600 : 0;
    const int32_t seconds = int32_t((now + offset) % 86400);
    EXPECT_EQ(seconds / 3600, shown.hour);
    EXPECT_EQ(seconds / 60 % 60, shown.minute);
    EXPECT_EQ(seconds % 60, shown.second);
  }
  if (saved)
    setenv("TZ", before.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
