// The running races: the pumped runner's speed, its power bar and
// animation rate; the bonus race's best time in its persistent float, its
// clock, laps, place and "runFinished", the HUD texts, the bounded runner
// projection and the console lines for missing rivals; the fatal set-ups.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>

#include "core/lang/Ref.h"
#include "core/lang/Values.h"
#include "game/gadgets/PersistentFloatRef.h"
#include "game/levelactors/BaseballBieg.h"
#include "game/levelactors/BonusBieg.h"
#include "hud/PowerBar.h"
#include "hud/TextField.h"
#include "anim/BezierSplineNode.h"
#include "anim/Spline.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"
#include "jix/Actor.h"
#include "tests/game/levelactors/bieg_fixture.h"
#include "tests/support/death_output.h"
#include "zib2/game/LevelList.h"

namespace {

using RunnerTest = BiegTest;

TEST_F(RunnerTest, SpeedStaysWithinItsMaximumAndSetsTheBarAndTheAnimationRate) {
  eBonusBieg* run = racer("  prop run.displaySpeedOnBar = true prop run.speed = 24", "runner", "  gadget ePowerBar bar");
  ASSERT_EQ(48, run->_maxSpeed);
  ASSERT_EQ(24, run->_speed.value());
  ePowerBar* bar = static_cast<ePowerBar*>(run->_owner->findGadget(&ePowerBar::typeInfo));
  ASSERT_EQ(bar, run->_powerBar);
  tick(run);
  EXPECT_EQ(50, bar->getValue());
  // The rate from the speed: 0.5 + 0.5 x 24 / 48 up, 0.3 + 0.7 x 24 / 48 down.
  tell(run, "incSpeed", 0);
  EXPECT_FLOAT_EQ(0.75f, run->_owner->player()->getRate());
  tell(run, "decSpeed", 0);
  EXPECT_FLOAT_EQ(0.65f, run->_owner->player()->getRate());
  const struct {
    const char* message;
    float x, speed, bar;
  } cases[] = {{"incSpeed", 12, 36, 75}, {"incSpeed", 100, 48, 100}, {"decSpeed", 6, 42, 87.5f},
               {"decSpeed", 100, 0, 0}};
  for (const auto& c : cases) {
    tell(run, c.message, c.x);
    tick(run, 0);
    EXPECT_EQ(c.speed, run->_speed.value()) << c.message << " " << c.x;
    EXPECT_EQ(c.bar, bar->getValue()) << c.message << " " << c.x;
  }
  EXPECT_FLOAT_EQ(0.3f, run->_owner->player()->getRate());
  // The speed's own message passes the maximum; the bar shows it unclamped.
  tell(run, "speed.set", 60);
  tick(run, 0);
  EXPECT_EQ(125, bar->getValue());
}

TEST_F(RunnerTest, ThePlainRunnerPumpsItsSpeedWithoutTouchingTheRate) {
  Actor* actor = runActor("plain",
                          "?actor Plain {\n  gadget eBaseballBieg run\n  prop run.speed = 24 prop run.maxSpeed = 30 "
                          "prop run.useGravity = false prop run.useDummy = false\n  default state Run { }\n}\n");
  eBaseballBieg* run = static_cast<eBaseballBieg*>(actor->findGadget(&eBaseballBieg::typeInfo));
  EXPECT_EQ(nullptr, run->_powerBar);
  tell(run, "incSpeed", 10);
  EXPECT_EQ(30, run->_speed.value());
  EXPECT_EQ(1, actor->player()->getRate());
  tick(run);
  EXPECT_NE(0, run->_parameter) << "it walks at its speed";
}

TEST_F(RunnerTest, TheBestTimeLivesInItsPersistentFloat) {
  // None stored: the field is empty and any time below 179999 is a best.
  eBonusBieg* run = racer();
  EXPECT_EQ(eBonusBieg::kNoRecord, run->bestTime());
  EXPECT_TRUE(shows(run->field(4), "", 50, 88, 0.4f));
  EXPECT_TRUE(holds(run, "isBest", 0));
  testing::internal::CaptureStdout();
  EXPECT_EQ(1, tell(run, "start"));
  EXPECT_EQ("START\n", testing::internal::GetCapturedStdout());
  for (int32_t i = 0; i < 1234; ++i) tick(run);
  EXPECT_EQ(1234, run->runTime());
  EXPECT_TRUE(shows(run->field(2), "00:41:13", 259, 35, 0.5f));
  EXPECT_TRUE(holds(run, "isBest", 0));
  // The record goes into the save at once, as a persistent float reads it.
  tell(run, "setBestRecord");
  eRef<ePersistentFloatRef> saved = new ePersistentFloatRef;
  saved->_id = 2;
  saved->load();
  EXPECT_EQ(1234, saved->_value);
  EXPECT_TRUE(shows(run->field(4), "00:41:13", 50, 88, 0.4f));
  EXPECT_FALSE(holds(run, "isBest", 0)) << "equal is no better";
  tell(run, "stop");
  tick(run);
  EXPECT_EQ(1234, run->runTime());
  // A restart keeps the best time and clears the clock.
  run->restart();
  EXPECT_EQ(0, run->runTime());
  EXPECT_EQ(1234, run->bestTime());
  EXPECT_TRUE(holds(run, "isBest", 0));

  // A second race reads the record back, from another slot too.
  theGame.setPersistentFloat(7, 1234);
  eBonusBieg* again = racer("  prop run.floatID = 7", "again");
  EXPECT_EQ(1234, again->bestTime());
  EXPECT_TRUE(shows(again->field(4), "00:41:13", 50, 88, 0.4f));
  theGame.setPersistentFloat(7, 0);
}

TEST_F(RunnerTest, TheHudLaysOutItsLabelsAndNumbers) {
  eBonusBieg* run = racer();
  int32_t fields = 0;
  for (int32_t i = 0; i < overlay->childCount(); ++i)
    if (overlay->_children[i]->getName() == eString("BiegTextField")) ++fields;
  EXPECT_EQ(8, fields);
  for (const char* frame : {"ramkaPrawa", "ramkaLewa", "ramkaSrodkowa"})
    EXPECT_NE(nullptr, findNode(overlay, eString(frame))) << frame;
  // The best time's box (180 x 50) stands below the HUD's energy bar
  // (40..200 x 20..52), the lap's and the middle one beside it.
  const auto box = [&](const char* name) { return eKindCast<eTriMesh>(findNode(overlay, eString(name)))->getGeoSet()->getBox(); };
  EXPECT_EQ(ePoint3(10, 60, 0), box("ramkaLewa").min);
  EXPECT_EQ(ePoint3(190, 110, 0), box("ramkaLewa").max);
  EXPECT_GT(box("ramkaSrodkowa").min.x, 200);
  EXPECT_GT(box("ramkaPrawa").min.x, 200);
  // Solid glyphs are 20 wide: "BEST" fits 140 at 0.4 (32 wide), centred in
  // 150 from 25, 38 lower than the lap's label. "LAP" (24) and "PLACE" (40) at 0.4 end together: c = 45,
  // the lap label pushed right by 16.
  EXPECT_TRUE(shows(run->field(3), "BEST", 25 + (150 - 32) / 2.0f, 68, 0.4f));
  EXPECT_TRUE(shows(run->field(0), "LAP", 460 + 45 + 16, 30, 0.4f));
  EXPECT_TRUE(shows(run->field(1), "PLACE", 460 + 45, 50, 0.4f));
  tick(run);
  EXPECT_TRUE(shows(run->field(5), "1", 595 - 45, 30, 0.4f));
  EXPECT_TRUE(shows(run->field(6), "1", 595 - 45, 50, 0.4f));
  EXPECT_TRUE(shows(run->field(2), "00:00:00", 259, 35, 0.5f));
  EXPECT_TRUE(shows(run->field(7), "", 0, 140, 0.5f));
  // End takes the fields away; the frames stay.
  Actor* owner = run->_owner;
  owner->end();
  begun.pop_back();
  fields = 0;
  for (int32_t i = 0; i < overlay->childCount(); ++i)
    if (overlay->_children[i]->getName() == eString("BiegTextField")) ++fields;
  EXPECT_EQ(0, fields);
  EXPECT_NE(nullptr, findNode(overlay, eString("ramkaSrodkowa")));
  // A begin again builds the HUD anew in place of the frames left.
  const int32_t children = overlay->childCount();
  owner->begin();
  begun.push_back(owner);
  EXPECT_EQ(children + 8, overlay->childCount()) << "three new frames for three gone, eight fields";
}

// The boxes show only while the clock runs: the script's gadgets all begin
// with the level, and the race's boxes would stand over the level's other
// pictures until the race.
TEST_F(RunnerTest, TheBoxesShowOnlyWhileTheClockRuns) {
  eBonusBieg* run = racer();
  const auto shown = [&] {
    int32_t visible = 0, hidden = 0;
    for (int32_t i = 0; i < overlay->childCount(); ++i) {
      const eNode* child = overlay->_children[i];
      const eString name = child->getName();
      if (!(name == eString("BiegTextField") || name == eString("ramkaPrawa") || name == eString("ramkaLewa") ||
            name == eString("ramkaSrodkowa")))
        continue;
      ++((child->getFlags() & NF_VISIBLE) ? visible : hidden);
    }
    return std::make_pair(visible, hidden);
  };
  EXPECT_EQ(shown(), std::make_pair(0, 11));
  testing::internal::CaptureStdout();
  tell(run, "start");
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(shown(), std::make_pair(11, 0));
  tell(run, "stop");
  EXPECT_EQ(shown(), std::make_pair(0, 11));
  tell(run, "start");
  run->restart();
  EXPECT_EQ(shown(), std::make_pair(0, 11));
}

TEST_F(RunnerTest, LabelsOfEqualWidthAreNotShifted) {
  const std::string file = englishLanguageFile({{"race_lap", "LAPS"}, {"race_place", "RANK"}, {"race_best_time", "BEST"}});
  theLang.loadMemory("lang.ini", file.data(), int32_t(file.size()));
  eBonusBieg* run = racer();
  // Both 32 wide: c = 49, no push.
  EXPECT_TRUE(shows(run->field(0), "LAPS", 460 + 49, 30, 0.4f));
  EXPECT_TRUE(shows(run->field(1), "RANK", 460 + 49, 50, 0.4f));
}

TEST_F(RunnerTest, LapsPlacesAndTheEndOfTheRun) {
  // The rivals a little ahead of the start, where their projections find
  // them from 0.
  eSplineWalk* rybak = rival("+rybak", 0.1f);
  eSplineWalk* gnom = rival("+gnom", 0.2f);
  eSplineWalk* bosman = rival("+bosman", 0.3f);
  eBonusBieg* run = racer("  prop run.numRunLoops = 3");
  const struct {
    float player;
    int32_t place;
  } cases[] = {{0.05f, 4}, {0.15f, 3}, {0.25f, 2}, {0.35f, 1}};
  for (const auto& c : cases) {
    run->restart();
    run->_parameter = c.player;
    EXPECT_EQ(c.place, run->place()) << c.player;
  }
  // The projections stop at the first step past each rival (3 units).
  const float length = run->_spline->_splines[0]->_length;
  const float rivals[] = {0.1f, 0.2f, 0.3f};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_GE(run->projection(i), rivals[i]) << i;
    EXPECT_LE(run->projection(i), rivals[i] + 3.01f / length) << i;
  }
  EXPECT_TRUE(holds(run, "isPlace", 1.7f)) << "compared with 1";
  EXPECT_FALSE(holds(run, "isPlace", 2));
  EXPECT_FALSE(holds(run, "isPlace", 3e9f)) << "no int holds it";
  EXPECT_FALSE(holds(run, "isLap", std::nanf("")));
  // Level with the gnome's progress: not behind it.
  run->_parameter = run->projection(1);
  EXPECT_EQ(2, run->place());
  run->_parameter = run->projection(1) - 1e-4f;
  EXPECT_EQ(3, run->place());
  EXPECT_TRUE(holds(run, "isLap", 1));
  EXPECT_FALSE(holds(run, "isLap", 2));
  // A lap ahead counts whole.
  run->_parameter = 0.35f;
  placeRunner(gnom, 0.2f, 1);
  EXPECT_EQ(2, run->place());

  // Across the start three times: "runFinished" from the third lap on.
  run->_speed.set(length * 0.05f);
  for (int32_t lap = 2; lap <= 3; ++lap) {
    run->_parameter = 0.99f;
    tick(run);
    EXPECT_TRUE(holds(run, "isLap", float(lap)));
    EXPECT_TRUE(shows(run->field(5), std::to_string(lap).c_str(), 595 - 45, 30, 0.4f));
    EXPECT_EQ(0, counted(run, "finished"));
  }
  const int32_t held = run->place();
  EXPECT_EQ(1, held) << "two laps on, only the gnome has one";
  run->_parameter = 0.99f;
  tick(run);
  EXPECT_EQ(1, counted(run, "finished"));
  // Past 2.99 the place holds whatever the rivals do.
  placeRunner(rybak, 0.9f, 5);
  placeRunner(bosman, 0.9f, 5);
  EXPECT_EQ(held, run->place());
  tick(run);
  EXPECT_EQ(2, counted(run, "finished")) << "every tick from the last lap on";
  EXPECT_TRUE(shows(run->field(6), "1", 595 - 45, 50, 0.4f));
  // A restart starts the place and the projections again.
  run->restart();
  EXPECT_EQ(0, run->projection(0));
  EXPECT_EQ(4, run->place()) << "everyone is ahead of the start";
}

TEST_F(RunnerTest, MissingRivalsAreReportedAndLeftOut) {
  Actor* rybak = new Actor(eString("+rybak"), course);  // no walker
  (void)rybak;
  testing::internal::CaptureStdout();
  eBonusBieg* run = racer();
  EXPECT_EQ(" splineWalk Rybak NOT FOUND\n GNOM NOT FOUND\n BOSMAN NOT FOUND\n",
            testing::internal::GetCapturedStdout());
  run->_parameter = 0.5f;
  EXPECT_EQ(1, run->place());
  tick(run);
}

TEST_F(RunnerTest, ARivalTakenOutOfTheLevelLeavesTheRace) {
  rival("+rybak", 0.1f);
  rival("+gnom", 0.2f);
  eSplineWalk* bosman = rival("+bosman", 0.3f);
  eBonusBieg* run = racer();
  run->_parameter = 0.05f;
  EXPECT_EQ(4, run->place());
  Actor* gone = bosman->_owner;
  gone->end();
  begun.erase(std::find(begun.begin(), begun.end(), gone));
  gone->detachFromParent();  // its last reference
  EXPECT_EQ(3, run->place());
  tick(run);
}

TEST_F(RunnerTest, TheProjectionBesideAnOpenSplineEndsAfterOneLapOfSteps) {
  // The player's spline: a straight open line of 300 units along +x.
  eGroup* lane = new eGroup(eString("lane"), scene);
  eRef<eSpline3D> line = new eSpline3D;
  line->addKnot(ePoint3(0, 0, 0), ePoint3(-100, 0, 0), ePoint3(100, 0, 0), eString());
  line->addKnot(ePoint3(300, 0, 0), ePoint3(200, 0, 0), ePoint3(400, 0, 0), eString());
  line->computeLength();
  eBezierSplineNode* path = new eBezierSplineNode;
  path->setName(eString("lane.path"));
  path->_splines.append(line);
  lane->attachChild(path, -1);
  // A rival far beyond its end is ahead of every plane along it.
  eTransform* far = new eTransform(eString("+rybak"), scene);
  far->_local.position = far->_world.position = ePoint3(5000, 0, 0);
  eBonusBieg* run = racer();
  run->_spline = path;
  const float u = run->projectRunner(0);
  EXPECT_GE(u, 0);
  EXPECT_LT(u, 1);
  // A rival behind the start stays at 0; one at 150 is projected there.
  far->_world.position = ePoint3(-50, 0, 0);
  run->restart();
  EXPECT_EQ(0, run->projectRunner(0));
  far->_world.position = ePoint3(150, 0, 0);
  const float mid = run->projectRunner(0);
  EXPECT_NEAR(150, path->getPoint(mid).x, 3.5f) << "steps of 3 units";
  EXPECT_GE(path->getPoint(mid).x, 150);
}

TEST_F(RunnerTest, AMissingPowerBarOrOverlayAndAFloatIdOutsideTheSaveAreFatal) {
  EXPECT_DEATH(
      {
        prepareToDie();
        runActor("r1", "?actor R {\n  gadget eBaseballBieg run\n  prop run.displaySpeedOnBar = true\n"
                       "  default state Run { }\n}\n");
      },
      escaped("Cannot find powerbar gadgget in actor r1") + "\n\nactor: .*r1\nscript: .*\ngadget: eBaseballBieg run");
  EXPECT_DEATH(
      {
        prepareToDie();
        racer("  prop run.floatID = 40");
      },
      escaped("floatID 40 is outside the persistent floats 0..31") + "\n\nactor: .*runner");
  EXPECT_DEATH(
      {
        prepareToDie();
        overlay->setName(eString("Overlay"));
        racer();
      },
      escaped("Cannot find ortho node in actor runner") + "\n\nactor: .*runner\nscript: .*\ngadget: eBonusBieg run");
}

TEST_F(RunnerTest, AMaximumOrAPumpThatIsNoFiniteSpeedIsTheGadgetError) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float maxSpeed;
    const char* message;  // told with x; none: a tick draws the bar
    float x;
    const char* text;
  } rows[] = {
      {0, nullptr, 0, "maxSpeed 0 is no finite speed above 0"},
      {0, "incSpeed", 1, "maxSpeed 0 is no finite speed above 0"},
      {-5, "incSpeed", 1, "maxSpeed -5 is no finite speed above 0"},
      {inf, "incSpeed", 1, "maxSpeed inf is no finite speed above 0"},
      {nan, "decSpeed", 1, "maxSpeed nan is no finite speed above 0"},
      {48, "incSpeed", nan, "incSpeed nan is no finite speed change"},
      {48, "decSpeed", -inf, "decSpeed -inf is no finite speed change"},
  };
  for (const auto& row : rows) {
    EXPECT_DEATH(
        {
          prepareToDie();
          eBonusBieg* run = racer("  prop run.displaySpeedOnBar = true", "runner", "  gadget ePowerBar bar");
          run->_maxSpeed = row.maxSpeed;
          if (row.message)
            tell(run, row.message, row.x);
          else
            tick(run);
        },
        escaped(row.text) + "\n\nactor: .*runner\nscript: .*\ngadget: eBonusBieg run");
  }
}

}  // namespace
