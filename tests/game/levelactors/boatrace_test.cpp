// The motor-boat race: boats measuring their laps into the shared race
// table, the hero's gadget counting the hero's laps, wrong way, clock and
// place, its HUD and the outcome it tells its actor; the race achievement
// read through the race hooks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/AchievementWatcher.h"
#include "app/GameServices.h"
#include "app/SteamAccess.h"
#include "core/lang/Ref.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/levelactors/Motorowki.h"
#include "hud/TextField.h"
#include "jix/Actor.h"
#include "scene/TriMesh.h"
#include "tests/game/levelactors/race_fixture.h"
#include "tests/support/death_output.h"
#include "zib2/game/LevelList.h"

namespace {

using Race = eMotorowki;

class BoatRaceTest : public RaceTest {
 protected:
  // The hero's gadget, row 0, standing still at 0.9 of the lap.
  eMotorowki* heroBoat(const char* name = "boat1") { return boat(name, 0, true, 0.9f); }
};

TEST_F(BoatRaceTest, TheClockShowsMinutesSecondsAndHundredths) {
  const struct {
    float ticks;
    const char* shown;
  } cases[] = {{0, "00:00:00"},     {1234, "00:41:13"},   {29.99f, "00:00:99"},
               {30, "00:01:00"},    {1800, "01:00:00"},   {180000, "100:00:00"},
               // A saved best time beyond the int range, or no number.
               {1e30f, "35791394:07:47"}, {std::nanf(""), "00:00:00"}};
  for (const auto& c : cases) EXPECT_STREQ(Race::clockText(c.ticks).c_str(), c.shown) << c.ticks;

  eMotorowki* race = heroBoat();
  EXPECT_TRUE(shows(race->field(Race::Time), "00:00:00", 275, 42, 0.45f));
  tick(race, 1234);
  EXPECT_TRUE(shows(race->field(Race::Time), "00:00:00", 275, 42, 0.45f)) << "not started";
  EXPECT_EQ(1, tell(race->_owner, "startTimeCounter"));
  tick(race, 1234);
  EXPECT_EQ(1234, race->getRaceTime());
  EXPECT_TRUE(shows(race->field(Race::Time), "00:41:13", 275, 42, 0.45f));
  race->restart();
  EXPECT_EQ(0, race->getRaceTime());
  tick(race, 1234);
  EXPECT_EQ(0, race->getRaceTime()) << "a restart stops the clock";
}

TEST_F(BoatRaceTest, TheHerosLapsCountCrossingsOfTheStartAndNeverFallBelowZero) {
  eMotorowki* race = heroBoat();
  eTextField* lap = race->field(Race::Lap);
  // "LAP W/W" is 130 wide at scale 1 in the solid font: 65 at 0.5.
  const float x = 50 + (150 - 65) / 2.0f;
  const auto driveTo = [&](float t) {
    placeHero(t);
    tick(race);
  };
  for (float t : {0.3f, 0.6f, 0.9f}) driveTo(t);
  EXPECT_EQ(1, Race::race.heroLap);
  EXPECT_EQ(0, lap->glyphCount()) << "empty until the first crossing";
  driveTo(0.05f);
  EXPECT_EQ(2, Race::race.heroLap);
  // The lap's label stands 38 lower than the place's, below the energy bar.
  EXPECT_TRUE(shows(lap, "LAP 2/3", x, 76, 0.5f));
  EXPECT_NEAR(0.05f, Race::race.heroParameter, 0.001f);
  // Backwards over the start: down one lap each time, never below 0.
  const struct {
    float t;
    int32_t lap;
    const char* shown;
  } back[] = {{0.95f, 1, "LAP 1/3"}, {0.6f, 1, "LAP 1/3"}, {0.3f, 1, "LAP 1/3"}, {0.05f, 1, "LAP 1/3"},
              {0.95f, 0, "LAP 0/3"}, {0.6f, 0, "LAP 0/3"}, {0.3f, 0, "LAP 0/3"}, {0.05f, 0, "LAP 0/3"},
              {0.95f, 0, "LAP 0/3"}};
  for (const auto& b : back) {
    driveTo(b.t);
    EXPECT_EQ(b.lap, Race::race.heroLap) << b.t;
    EXPECT_TRUE(shows(lap, b.shown, x, 76, 0.5f)) << b.t;
  }
}

TEST_F(BoatRaceTest, BoatsCountTheirCrossingsIntoTheirOwnRow) {
  eMotorowki* other = boat("boat3", 2, false, 0.95f);
  EXPECT_EQ(-1, Race::race.boatParameter[2]);
  tick(other);
  EXPECT_NEAR(0.95f, Race::race.boatParameter[2], 0.001f);
  EXPECT_EQ(0, Race::race.boatLaps[2]) << "0.9 to 0.95 is no crossing";
  // On around the lap in fifths: the start is crossed twice.
  // A boat's world place reaches the measure one tick later.
  for (float t : {0.15f, 0.35f, 0.55f, 0.75f, 0.95f, 0.15f}) {
    other->_parameter = t;
    tick(other);
    tick(other);
  }
  EXPECT_EQ(2, Race::race.boatLaps[2]);
  EXPECT_NEAR(0.15f, Race::race.boatParameter[2], 0.001f);
  for (int32_t row : {0, 1, 3}) {
    EXPECT_EQ(-1, Race::race.boatParameter[row]);
    EXPECT_EQ(0, Race::race.boatLaps[row]);
  }
  // Only "setTrackSpline" resets the table, every gadget that hears it.
  other->restart();
  EXPECT_EQ(2, Race::race.boatLaps[2]);
  EXPECT_EQ(1, tell(other->_owner, "go"));
  EXPECT_EQ(0, Race::race.boatLaps[2]);
  EXPECT_EQ(-1, Race::race.boatParameter[2]);
  EXPECT_EQ(-1, Race::race.heroParameter);
  EXPECT_EQ(1, Race::race.heroLap);
}

TEST_F(BoatRaceTest, ThePlaceCountsOnlyRowsStrictlyAhead) {
  Race::race.boatLaps[1] = 2;
  Race::race.boatParameter[1] = 0.5f;
  Race::race.boatLaps[2] = 1;
  Race::race.boatParameter[2] = 0.25f;
  EXPECT_EQ(1, Race::placeAt(2.5f)) << "level with a boat";
  EXPECT_EQ(2, Race::placeAt(2.25f));
  EXPECT_EQ(2, Race::placeAt(1.25f));
  EXPECT_EQ(3, Race::placeAt(1));
  EXPECT_EQ(3, Race::placeAt(-1)) << "unwritten rows stand at -1";
  EXPECT_EQ(5, Race::placeAt(-1.5f));
}

TEST_F(BoatRaceTest, TheOutcomeIsToldInEveryTickWhileItHolds) {
  // Any outcome ends the race: the side boxes, lap, place and wrong way go,
  // the clock's box stays a while.
  const struct {
    const char* what;
    int32_t heroLap;
    float boatLaps;  // of rows 1 to 3, at 0.5 of the lap
    float wins, losses;  // over two ticks
    bool sidesShown, tryAgain;
    const char* place;
  } cases[] = {
      {"racing", 2, 1, 0, 0, true, false, "PLACE 1"},
      {"three boats home", 2, 4, 0, 2, false, true, "PLACE 4"},
      {"the hero home first", 4, 3, 2, 0, false, false, "PLACE 1"},
      {"the hero home behind", 4, 4, 0, 4, false, true, "PLACE 4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    eMotorowki* race = heroBoat(c.what);
    placeHero(0.1f);
    race->restart();
    EXPECT_EQ(1, tell(race->_owner, "startTimeCounter"));
    for (int32_t i = 0; i < 2; ++i) {
      Race::race.heroLap = c.heroLap;
      for (int32_t row : {1, 2, 3}) {
        Race::race.boatLaps[row] = c.boatLaps;
        Race::race.boatParameter[row] = 0.5f;
      }
      tick(race);
    }
    EXPECT_EQ(c.wins, counted(race, "wins"));
    EXPECT_EQ(c.losses, counted(race, "losses"));
    EXPECT_EQ(c.sidesShown, bool(race->frame(0)->_flags & NF_VISIBLE));
    EXPECT_EQ(c.sidesShown, bool(race->frame(1)->_flags & NF_VISIBLE));
    for (Race::Field f : {Race::Lap, Race::Place, Race::WrongWay})
      EXPECT_EQ(c.sidesShown, bool(race->field(f)->_flags & NF_VISIBLE)) << f;
    EXPECT_EQ(!c.sidesShown, race->raceOver());
    EXPECT_TRUE(race->frame(2)->_flags & NF_VISIBLE) << "the middle frame stays";
    EXPECT_TRUE(race->field(Race::Time)->_flags & NF_VISIBLE) << "the clock stays";
    EXPECT_EQ(c.tryAgain ? 1.0f : 0.0f, alphaOf(race->field(Race::TryAgain)));
    // "PLACE W" is 65 wide at 0.5.
    EXPECT_TRUE(shows(race->field(Race::Place), c.place, 450 + (150 - 65) / 2.0f, 38, 0.5f));
    race->restart();
    for (int32_t i = 0; i < 3; ++i)
      EXPECT_FALSE(race->frame(i)->_flags & NF_VISIBLE) << "hidden until the clock starts again";
    EXPECT_EQ(0, alphaOf(race->field(Race::TryAgain)));
    race->_owner->end();
    std::erase(begun, race->_owner);
  }
}

// The finishing crossing shows the last lap, not one beyond; the clock
// stops there and its box stays 90 scene updates, the finishing one first,
// after the rest of the HUD went. A race whose state is left ends the same way.
TEST_F(BoatRaceTest, TheFinishShowsTheLastLapAndTheFinalTimeForThreeSeconds) {
  const auto seen = [](Race* race) {
    std::string on;
    for (int32_t i = 0; i < 3; ++i) on += (race->frame(i)->_flags & NF_VISIBLE) ? "F" : "-";
    for (int32_t i = 0; i < Race::kFields; ++i) on += (race->field(Race::Field(i))->_flags & NF_VISIBLE) ? "T" : "-";
    return on;
  };
  // Frames right, left, middle; fields wrong way, lap, place, try again, time.
  const struct {
    const char* what;
    bool finish;  // else the state is left
  } cases[] = {{"won", true}, {"left", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    eMotorowki* race =
        boat(c.what, 0, true, 0.9f, "", "when me.quit() shift win\n    when me.ZIBWin() shift win", true);
    race->restart();
    tell(race->_owner, "startTimeCounter");
    tick(race, 20);
    EXPECT_EQ("FFFTTTTT", seen(race));
    if (c.finish) {
      // Round to the start without time passing, then over it.
      for (float t : {0.4f, 0.7f, 0.95f}) {
        placeHero(t);
        tick(race, 0);
      }
      Race::race.heroLap = 3;
      placeHero(0.05f);
      tick(race, 10);
      EXPECT_EQ(4, Race::race.heroLap);
      EXPECT_TRUE(shows(race->field(Race::Lap), "LAP 3/3", 50 + (150 - 65) / 2.0f, 76, 0.5f));
      EXPECT_TRUE(race->_owner->isInState("win"));
    } else {
      tell(race->_owner, "quit");
      EXPECT_TRUE(race->_owner->isInState("win"));
    }
    const float final = c.finish ? 30 : 20;
    EXPECT_EQ(final, race->getRaceTime());
    EXPECT_TRUE(race->raceOver());
    EXPECT_EQ("--F---TT", seen(race));
    EXPECT_EQ(scene.get(), race->registeredIn());
    tick(race, 5);
    EXPECT_EQ(final, race->getRaceTime()) << "the clock stopped";
    scene->_lastStep = 1;
    for (int32_t i = 0; i < 90; ++i) race->postUpdate();
    EXPECT_EQ("--F---TT", seen(race));
    if (c.finish) {
      race->postUpdate();
      EXPECT_EQ("--------", seen(race));
    } else {
      // A race started again meanwhile keeps its boxes.
      tell(race, "startTimeCounter");
      race->postUpdate();
      EXPECT_EQ("FFFTTTTT", seen(race));
    }
    EXPECT_EQ(nullptr, race->registeredIn());
    race->_owner->end();
    std::erase(begun, race->_owner);
  }
}

// A lost race run again without a restart (the lake's boats keep their
// state over one): its track set and its clock started anew, nothing the
// loss left shows: no try-again text, no wrong way, no lap until the start
// is crossed, the clock from nought.
TEST_F(BoatRaceTest, ARaceRunAgainAfterALossStartsWithAClearHud) {
  eMotorowki* race = heroBoat();
  tell(race->_owner, "startTimeCounter");
  // Over the start once, then, the hold after the restart spent, 100
  // behind its track point.
  for (float t : {0.3f, 0.7f, 0.05f}) {
    placeHero(t);
    tick(race);
  }
  for (int32_t i = 0; i < 30; ++i) tick(race);
  placeHero(Race::race.heroParameter, -100);
  tick(race);
  ASSERT_FLOAT_EQ(0.8f, alphaOf(race->field(Race::WrongWay)));
  // Home behind a boat.
  Race::race.heroLap = 4;
  Race::race.boatLaps[1] = 4;
  Race::race.boatParameter[1] = 0.5f;
  tick(race);
  ASSERT_EQ(1, counted(race, "losses"));
  ASSERT_EQ(1, alphaOf(race->field(Race::TryAgain)));
  ASSERT_EQ(35, race->getRaceTime());
  ASSERT_TRUE(shows(race->field(Race::Lap), "LAP 2/3", 50 + (150 - 65) / 2.0f, 76, 0.5f));

  tell(race->_owner, "go");
  EXPECT_EQ(1, tell(race->_owner, "startTimeCounter"));
  EXPECT_FALSE(race->raceOver());
  EXPECT_EQ(0, race->getRaceTime());
  EXPECT_EQ(0, alphaOf(race->field(Race::TryAgain)));
  EXPECT_EQ(0, alphaOf(race->field(Race::WrongWay)));
  EXPECT_EQ(0, race->field(Race::Lap)->glyphCount());
  for (int32_t i = 0; i < 3; ++i) EXPECT_TRUE(race->frame(i)->_flags & NF_VISIBLE) << i;
  for (int32_t i = 0; i < Race::kFields; ++i) EXPECT_TRUE(race->field(Race::Field(i))->_flags & NF_VISIBLE) << i;
  placeHero(0.1f);
  tick(race, 45);
  EXPECT_EQ(1, counted(race, "losses")) << "no loss of the race before";
  EXPECT_TRUE(shows(race->field(Race::Time), "00:01:50", 275, 42, 0.45f));
  EXPECT_EQ(0, race->field(Race::Lap)->glyphCount());
}

TEST_F(BoatRaceTest, TheWrongWayTextWaitsThirtyTicksAfterARestart) {
  eMotorowki* race = heroBoat();
  eTextField* wrongWay = race->field(Race::WrongWay);
  EXPECT_EQ(0, alphaOf(wrongWay));
  race->restart();
  EXPECT_EQ(30, race->wrongWayHold());
  // Thirty ticks 100 behind the hero's track point, then ahead, by turns.
  placeHero(0.2f);
  tick(race);
  for (int32_t i = 2; i <= 30; ++i) {
    const float t = Race::race.heroParameter;
    placeHero(t, i % 2 ? 100 : -100);
    tick(race);
    ASSERT_EQ(0, alphaOf(wrongWay)) << "tick " << i;
  }
  EXPECT_EQ(0, race->wrongWayHold());
  const struct {
    float ahead;
    float alpha;
  } steps[] = {{-85, 0}, {-100, 0.8f}, {0, 0.8f}, {25, 0.8f}, {-85, 0.8f}, {35, 0}, {-95, 0.8f}};
  for (const auto& s : steps) {
    placeHero(Race::race.heroParameter, s.ahead);
    tick(race);
    EXPECT_FLOAT_EQ(s.alpha, alphaOf(wrongWay)) << s.ahead;
  }
}

TEST_F(BoatRaceTest, HiddenTextsEmptyTheLapPlaceAndWrongWayButTheClockRuns) {
  eMotorowki* race = heroBoat();
  tell(race->_owner, "startTimeCounter");
  // Round the track in steps under half a lap (the point opposite the last
  // parameter is a root of the projection there), over the start once.
  for (float t : {0.3f, 0.7f, 0.05f}) {
    placeHero(t);
    tick(race);
  }
  EXPECT_TRUE(shows(race->field(Race::Lap), "LAP 2/3", 50 + (150 - 65) / 2.0f, 76, 0.5f)) << "six glyphs";
  EXPECT_EQ(1, tell(race->_owner, "hideTexts"));
  EXPECT_EQ(6, race->field(Race::Lap)->glyphCount()) << "emptied from the next tick on";
  tick(race, 30);
  for (Race::Field f : {Race::WrongWay, Race::Lap, Race::Place})
    EXPECT_EQ(0, race->field(f)->glyphCount()) << f;
  EXPECT_TRUE(shows(race->field(Race::Time), "00:01:10", 275, 42, 0.45f));
  race->restart();
  tick(race);
  EXPECT_TRUE(shows(race->field(Race::Place), "PLACE 1", 492.5f, 38, 0.5f)) << "a restart shows them again";
  // The wrong-way text is written back where its begin put it, hidden.
  EXPECT_TRUE(shows(race->field(Race::WrongWay), "WRONG WAY", (550 - 170 + 90) / 2.0f, 248, 1));
  EXPECT_EQ(0, alphaOf(race->field(Race::WrongWay)));
}

TEST_F(BoatRaceTest, TheHerosPositionQueriesWaitForTheBoatsFirstWrite) {
  eMotorowki* other = boat("boat2", 1, false, 0.5f);
  const auto asks = [&](const char* name, float x) {
    eRef<eFloat> argument = new eFloat(x);
    return other->status(eString(name), argument);
  };
  EXPECT_FALSE(asks("isHeroFront", -100));
  EXPECT_FALSE(asks("isHeroBehind", -100));
  tick(other);
  // The boat 0.25 ahead of the hero, then 0.25 behind.
  Race::race.boatLaps[1] = 1;
  Race::race.boatParameter[1] = 0.5f;
  Race::race.heroLap = 1;
  Race::race.heroParameter = 0.25f;
  const struct {
    const char* name;
    float x;
    bool ahead, behind;
  } cases[] = {{"isHeroFront", 0.2f, true, false},  {"isHeroFront", 0.25f, false, false},
               {"isHeroFront", -0.3f, true, true},  {"isHeroBehind", 0.2f, false, true},
               {"isHeroBehind", 0.25f, false, false}, {"isHeroBehind", -0.3f, true, true}};
  for (const auto& c : cases) {
    Race::race.heroParameter = 0.25f;
    EXPECT_EQ(c.ahead, asks(c.name, c.x)) << c.name << " " << c.x << " ahead";
    Race::race.heroParameter = 0.75f;
    EXPECT_EQ(c.behind, asks(c.name, c.x)) << c.name << " " << c.x << " behind";
  }
}

TEST_F(BoatRaceTest, TheHudHangsUnderTheOverlayAndEndTakesFourFieldsOff) {
  eMotorowki* plain = boat("boat2", 1, false, 0.5f);
  EXPECT_EQ(nullptr, plain->field(Race::Time));
  EXPECT_EQ(nullptr, plain->frame(0));
  const int32_t before = overlay->_children.count;
  eMotorowki* race = heroBoat();
  ASSERT_EQ(before + 8, overlay->_children.count);
  const char* frames[] = {"ramkaPrawa", "ramkaLewa", "ramkaSrodkowa"};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(overlay->_children[before + i], race->frame(i));
    EXPECT_STREQ(frames[i], race->frame(i)->getName().c_str());
    EXPECT_EQ(nullptr, race->frame(i)->getALBox());
  }
  for (int32_t i = 0; i < Race::kFields; ++i) {
    EXPECT_EQ(overlay->_children[before + 3 + i], race->field(Race::Field(i)));
    EXPECT_STREQ("WyscigTextField", race->field(Race::Field(i))->getName().c_str());
    EXPECT_EQ(25, race->field(Race::Field(i))->capacity());
  }
  // The wide texts fitted into 550 from scale 1: "WRONG WAY" is 170 wide.
  EXPECT_TRUE(shows(race->field(Race::WrongWay), "WRONG WAY", (550 - 170 + 90) / 2.0f, 248, 1));
  EXPECT_TRUE(shows(race->field(Race::TryAgain), "TRY AGAIN", (550 - 170 + 90) / 2.0f, 248, 1));
  // The item the level list counts: 1000 of kind 0 in slot 7; boats
  // without the hero have none.
  eRef<eLevelDesc> level = new eLevelDesc(eString("race;0"));
  EXPECT_TRUE(level->countItem(race->_owner, true, true));
  EXPECT_EQ(1000, level->_collected[0]);
  EXPECT_EQ(1000, level->_totals[0]);
  EXPECT_FALSE(level->countItem(plain->_owner, true, true));
  const eRef<eIntMsg> query = new eIntMsg(eString("getItemToCollectTypeTo"), -1);
  EXPECT_EQ(1, race->_owner->handleMessage(query));
  EXPECT_EQ(0x03e80700, query->_arg) << "kind 0, byte 7, count 1000";

  eRef<eTextField> time = race->field(Race::Time);
  Actor* owner = race->_owner;
  owner->end();
  std::erase(begun, owner);
  EXPECT_EQ(before + 4, overlay->_children.count) << "the time field and the frames stay";
  EXPECT_EQ(overlay.get(), time->getParent());
  // ... hidden: the race is over.
  EXPECT_FALSE(time->_flags & NF_VISIBLE);
  for (int32_t i = 0; i < 3; ++i) EXPECT_FALSE(race->frame(i)->_flags & NF_VISIBLE) << i;
  // A begin again builds the HUD anew in their place.
  owner->begin();
  begun.push_back(owner);
  EXPECT_EQ(before + 8, overlay->_children.count);
  EXPECT_EQ(nullptr, time->getParent());
  EXPECT_EQ(overlay->_children[before], race->frame(0));
}

// Every gadget begins with its actor, long before the race: the boxes and
// the clock show only from the clock's start until the race's state ends.
// The lap's box stands below the energy bar (40..200 x 20..52).
TEST_F(BoatRaceTest, TheHudShowsOnlyWhileTheClockRuns) {
  eMotorowki* race = heroBoat();
  const auto shown = [&] {
    int32_t n = 0;
    for (int32_t i = 0; i < 3; ++i) n += (race->frame(i)->_flags & NF_VISIBLE) != 0;
    for (int32_t i = 0; i < Race::kFields; ++i) n += (race->field(Race::Field(i))->_flags & NF_VISIBLE) != 0;
    return n;
  };
  EXPECT_EQ(0, shown()) << "before the race";
  tick(race, 30);
  EXPECT_EQ(0, shown()) << "before the race";
  EXPECT_EQ(1, tell(race->_owner, "startTimeCounter"));
  EXPECT_EQ(3 + Race::kFields, shown());
  tick(race, 30);
  EXPECT_TRUE(shows(race->field(Race::Time), "00:01:00", 275, 42, 0.45f)) << "the clock runs";
  const eBox3 lap = race->frame(1)->getGeoSet()->getBox(), energy{{40, 20, 0}, {200, 52, 0}};
  EXPECT_EQ(ePoint3(35, 60, 0), lap.min);
  EXPECT_EQ(ePoint3(205, 110, 0), lap.max);
  EXPECT_GT(lap.min.y, energy.max.y) << "below the energy bar";
  eRef<eTextField> time = race->field(Race::Time);
  eRef<eTriMesh> middle = race->frame(2);
  Actor* owner = race->_owner;
  owner->end();
  std::erase(begun, owner);
  EXPECT_FALSE(time->_flags & NF_VISIBLE) << "the race is over";
  EXPECT_FALSE(middle->_flags & NF_VISIBLE) << "the race is over";
}

TEST_F(BoatRaceTest, LabelsThatDoNotFitShrinkAndStartAtTheFrame) {
  const std::string file = englishLanguageFile({{"wyscig_wrong_way", std::string(60, 'W')},
                                         {"wyscig_try_again", "TRY AGAIN"},
                                         {"race_lap", std::string(12, 'L')},
                                         {"race_place", "PLACE"}});
  theLang.loadMemory("lang.ini", file.data(), int32_t(file.size()));
  eMotorowki* race = heroBoat();
  // 60 glyphs are 1200 wide: scale 550 / 1200 from x 45.
  const float wide = 550.0f / 1200;
  EXPECT_EQ(24, race->field(Race::WrongWay)->glyphCount()) << "capacity - 1 glyphs";
  EXPECT_TRUE(shows(race->field(Race::WrongWay), std::string(60, 'W').c_str(), 45, 224 + 24 * wide, wide));
  // "LLLLLLLLLLLL W/W" is 310 wide: shrunk to 140 / 310, at x 50; round the
  // track once more as above.
  for (float t : {0.3f, 0.7f, 0.05f}) {
    placeHero(t);
    tick(race);
  }
  EXPECT_TRUE(shows(race->field(Race::Lap), (std::string(12, 'L') + " 2/3").c_str(), 50, 76, 140.0f / 310));
}

TEST_F(BoatRaceTest, TheRaceAchievementReadsTheOpponentsTime) {
  theGameFlowHooks.getCurrentLevel = [] { return int32_t(4); };  // the lake, the watched race's level
  eMotorowki* race = boat("bosman1", 0, true, 0.9f, "", "when me.ZIBWin() shift win");
  boat("bosman2", 1, false, 0.5f);
  eAchievementWatcher watcher;
  watcher.beginLevel();
  ASSERT_EQ(race, watcher.race);
  EXPECT_EQ(race, theRaceHooks.findRaceOpponent(race->_owner));
  const struct {
    float ticks;
    bool earned;
  } cases[] = {{5400, true}, {5401, false}};
  for (const auto& c : cases) {
    race->_owner->reset(nullptr);
    race->restart();
    tell(race->_owner, "startTimeCounter");
    tick(race, c.ticks);
    EXPECT_FALSE(race->_owner->isInState("win"));
    Race::race.heroLap = 4;
    tick(race, 0);
    ASSERT_TRUE(race->_owner->isInState("win"));
    EXPECT_EQ(c.ticks, theRaceHooks.getRaceTime(race));
    eSteamAccess steam;
    watcher.check(steam);
    EXPECT_EQ(c.earned, steam.unlockRequested[9]) << c.ticks;
    Race::race.heroLap = 1;
  }
}

TEST_F(BoatRaceTest, MissingOverlayAndRowsOutsideTheTableAreFatal) {
  EXPECT_DEATH(
      {
        prepareToDie();
        overlay->setName(eString("Overlay"));
        boat("boat1", 0, false, 0.5f);
      },
      escaped("Cannot find ortho node in actor boat1") + "\n\nactor: .*boat1\nscript: .*\ngadget: eMotorowki race");
  EXPECT_DEATH(
      {
        prepareToDie();
        tick(boat("boat5", 4, false, 0.5f));
      },
      escaped("playerID 4 is outside the race table's rows 0..3") + "\n\nactor: .*boat5");
}

}  // namespace
