/*
 * Exercises eLevelList, the table of levels and game progress. It covers parsing of +level, +items
 * and dash options from strings and from scrambled ini files, lookup of levels by name, the reset
 * of a new game, persistent floats and play time. It also covers the session cycle, in which a
 * scene of ProgressActor objects is entered, stored and finalized on a later entry. Several tests
 * drive the global theGame and read it back through theGameFlowHooks, and many check warnings or
 * exact console output by capturing std::cout or std::cerr.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/GameServices.h"
#include "core/Lang.h"
#include "core/Scramble.h"
#include "tests/support/death_output.h"
#include "tests/support/stream_capture.h"
#include "tests/support/search_folders.h"
#include "tests/zib2game/progress_fixture.h"

namespace {

using LevelListTest = ProgressTest;

TEST_F(LevelListTest, LevelEntriesGiveNamesAndAlternativeNames) {
  eLevelList list;
  StreamCapture out(std::cout);
  // An empty quoted name is refused and adds no level.
  EXPECT_FALSE(list.parseOption("+level:\"\""));  // 9 characters
  // The entry splits at ';' with spaces trimmed: "a" is the name and "c" and "d" are alternative
  // names, while the second field "b" is kept out of both.
  EXPECT_TRUE(list.parseOption("+level:\" a;b;c ; d \""));
  EXPECT_TRUE(list.parseOption("+level:\"e;f\""));
  EXPECT_TRUE(list.parseOption("+level:\"g\""));
  ASSERT_EQ(list.levelCount(), 3);
  EXPECT_STREQ(list.level(0)->_name.c_str(), "a");
  ASSERT_EQ(list.level(0)->_altNames.count, 2);
  EXPECT_STREQ(list.level(0)->_altNames[0].c_str(), "c");
  EXPECT_STREQ(list.level(0)->_altNames[1].c_str(), "d");
  EXPECT_EQ(list.level(1)->_altNames.count, 0);
  EXPECT_EQ(list.level(2)->_altNames.count, 0);
  // Lookup ignores case, so "C" matches "c"; "b", from the skipped second field, finds nothing.
  EXPECT_EQ(list.findLevel("C"), 0);
  EXPECT_EQ(list.findLevel("b"), -1);
  EXPECT_EQ(list.findLevel("G"), 2);
}

// Names given twice: the first level holding one answers for it, by its own
// name or an alternative name ignoring case for findLevel, by its exact name
// for an items line.
TEST_F(LevelListTest, TheFirstLevelOfANameAnswersForIt) {
  eLevelList list;
  for (const char* entry : {"+level:\"Hub;x;Ice;b\"", "+level:\"b\"", "+level:\"hub;x;c\"", "+level:\"ICE\""})
    ASSERT_TRUE(list.parseOption(entry));
  // Level 0 is "Hub" with "Ice" and "b" as alternative names, so "B" finds it ahead of level 1
  // named "b", and "c" finds level 2. "x" sits only in second fields, and "hu" shows there is no
  // prefix match.
  const struct {
    const char* name;
    int32_t level;
  } found[] = {{"hub", 0}, {"HUB", 0}, {"ice", 0}, {"B", 0}, {"c", 2}, {"x", -1}, {"", -1}, {"hu", -1}};
  for (const auto& f : found) EXPECT_EQ(list.findLevel(f.name), f.level) << f.name;
  StreamCapture err(std::cerr);
  // Items lines match exact names only: "b" is level 1, "hub" level 2 and "ICE" level 3. "Ice"
  // matches no name, since it is only an alternative of level 0, so that line warns.
  for (const char* entry : {"+items:\"b:1\"", "+items:\"hub:2\"", "+items:\"ICE:3\"", "+items:\"Ice:4\""})
    ASSERT_TRUE(list.parseOption(entry));
  EXPECT_EQ(err.text(), "WARNING: level <Ice> not found.\n");
  const int32_t medals[] = {0, 1, 2, 3};
  // As traced above, level i got i medals and level 0 none.
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(list.level(i)->_totals[0], medals[i]) << i;
  // A copy of the table finds the same.
  const eLevelList copy = list;
  EXPECT_EQ(copy.findLevel("ICE"), 0);
}

TEST_F(LevelListTest, ItemEntriesSetTotalsAndWarn) {
  eLevelList list;
  // The entries below find these levels as l1 to l3; "L4" differs in case from the fourth level's
  // name and is not found.
  addLevels(list, 4);
  const struct {
    const char* entry;
    int32_t level;
    int32_t totals[3];
    const char* warning;
  } cases[] = {
      {"+items:\"total:9,9,9\"", 0, {0, 0, 0}, ""},
      {"+items:\" l1 :5,,7\"", 0, {5, 0, 7}, ""},
      {"+items:\"l2:5\"", 1, {5, 0, 0}, ""},
      {"+items:\"l3:1,2,3,4\"", 2, {1, 2, 3}, "WARNING: junk at end of content: <4>.\n"},
      {"+items:\"L4:1,1,1\"", 3, {0, 0, 0}, "WARNING: level <L4> not found.\n"},
  };
  // A "total" line changes no level, an empty field leaves its total at 0, and a fourth number is
  // reported as junk once the first three are kept.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    StreamCapture err(std::cerr);
    EXPECT_TRUE(list.parseOption(c.entry));
    EXPECT_EQ(err.text(), c.warning);
    for (int32_t k = 0; k < 3; ++k) EXPECT_EQ(list.level(c.level)->_totals[k], c.totals[k]);
  }
  // "total" lines do not add to the sums: kind 0 is 5 from l1, 5 from l2 and 1 from l3, so 11;
  // kind 2 is 7 + 3 = 10.
  EXPECT_EQ(list.sumItems(0), 11);
  EXPECT_EQ(list.sumItems(2), 10);
}

TEST_F(LevelListTest, OptionsAndStartCounters) {
  eLevelList list;
  StreamCapture out(std::cout);
  // "-$=", "-c=" and "-s=" also echo themselves to stdout, as the output check shows.
  for (const char* o : {"-esg", "-ssg", "-ci", "-$=12", "-c=3", "-s=-4"}) EXPECT_TRUE(list.parseOption(o)) << o;
  // An extra trailing letter makes an option unknown, so it is refused.
  EXPECT_FALSE(list.parseOption("-esgx"));
  EXPECT_FALSE(list.parseOption("-lqt"));
  EXPECT_FALSE(list.sessionsDisabled());
  EXPECT_TRUE(list.quietReport());
  EXPECT_EQ(out.text(), "-$=12\n-c=3\n-s=-4\n");
  EXPECT_TRUE(list.parseOption("-dsg"));
  EXPECT_TRUE(list.sessionsDisabled());
  // The start values from "-$=", "-c=" and "-s=" reach counters 0, 1 and 2 only at reset.
  list.reset();
  EXPECT_EQ(list.getCounter(0), 12);
  EXPECT_EQ(list.getCounter(1), 3);
  EXPECT_EQ(list.getCounter(2), -4);
}

TEST_F(LevelListTest, ResetOpensTheFirstLevelsTheHubAndTheNextAndClearsCheats) {
  const struct {
    int32_t levels, firstLevels, accessible;
  } cases[] = {{5, 1, 3}, {5, 0, 2}, {3, 1, 3}, {2, 1, 0}};
  // With f first levels and enough levels, reset opens f + 2 levels: 5 levels give 3 with f = 1
  // and 2 with f = 0, three levels still give 3, and two levels open none.
  for (const auto& c : cases) {
    // Labels each case as levels times ten plus first levels, e.g. 51.
    SCOPED_TRACE(c.levels * 10 + c.firstLevels);
    eLevelList list;
    addLevels(list, c.levels);
    list.setFirstLevels(c.firstLevels);
    list._cheats.cheatOn[eCheatCode::OPEN_ALL_LEVELS] = true;
    list.setPersistentFloat(3, 7);
    list.setDefaultPersistentFloat(4, 2);
    list.addPlayTime(30);
    list.reset();
    EXPECT_EQ(list.countAccessibleLevels(), c.accessible);
    if (c.accessible) {
      EXPECT_TRUE(list.level(c.accessible - 1)->_accessible);
    }
    EXPECT_FALSE(list._cheats.cheatOn[eCheatCode::OPEN_ALL_LEVELS]);
    // Reset puts each persistent float back to its default: -1 where none was set, 2 for the one
    // given a default.
    EXPECT_EQ(list.getPersistentFloat(3), -1.0f);
    EXPECT_EQ(list.getPersistentFloat(4), 2.0f);
    EXPECT_EQ(list.getPlayTime(), 0.0f);
    EXPECT_EQ(list.getCurrentLevel(), 0);
  }
}

// The return level is 2 only when the first level's own name is exactly "21_ladownia", case
// included; otherwise, or with no level, it is 1, and firstLevels is one less in each case.
TEST_F(LevelListTest, TheFirstLevelDecidesTheReturnLevel) {
  const struct {
    const char* first;
    int32_t returnLevel;
  } cases[] = {{"21_ladownia", 2}, {"21_Ladownia", 1}, {"21_ladownia;x;y", 2}, {nullptr, 1}};
  for (const auto& c : cases) {
    eLevelList list;
    if (c.first) list.parseOption(eString::format("+level:\"%s\"", c.first));
    EXPECT_EQ(list.chooseFirstLevels(), c.returnLevel) << (c.first ? c.first : "none");
    EXPECT_EQ(list.firstLevels(), c.returnLevel - 1);
  }
}

// Indexes run from 0 to 31: writing 40 or -1 warns and changes nothing, and reading 40 also warns
// and gives 0, hence three warnings.
TEST_F(LevelListTest, PersistentFloatsOutOfRangeWarnAndChangeNothing) {
  StreamCapture err(std::cerr);
  theGame.setPersistentFloat(31, 5);
  theGame.setPersistentFloat(40, 9);
  theGame.setPersistentFloat(-1, 9);
  EXPECT_EQ(theGame.getPersistentFloat(31), 5.0f);
  EXPECT_EQ(theGame.getPersistentFloat(40), 0.0f);
  EXPECT_EQ(err.text(),
            "WARNING: persistent float 40 out of range.\nWARNING: persistent float -1 out of range.\n"
            "WARNING: persistent float 40 out of range.\n");
}

TEST_F(LevelListTest, PlayTimeMinutesAreTruncatedAtLeastOneAndWithinInt32) {
  const float inf = std::numeric_limits<float>::infinity();
  const struct {
    float seconds;
    int32_t minutes;
  } cases[] = {{0, 1},          {119, 1},           {120, 2},         {3599, 59},   {-600, 1},
               {1006632960.0f, 16777216}, {3e38f, INT32_MAX}, {inf, INT32_MAX}, {-inf, 1}, {std::nanf(""), 1}};
  // Minutes are seconds / 60 truncated, never below 1 and clamped at INT32_MAX: 119 s gives 1,
  // 3599 gives 59 and 1006632960 gives 2^24, while negative, negative-infinite and NaN times give
  // 1.
  for (const auto& c : cases) {
    eLevelList list;
    list.addPlayTime(c.seconds);
    EXPECT_EQ(list.getPlayTimeMinutes(), c.minutes) << c.seconds;
  }
}

TEST_F(LevelListTest, SessionsFinalizeFinishedActorsOnlyWhileTheirCountIsUnchanged) {
  addLevels(theGame, 1);
  theGame.enableSessions();
  const eRef<eGroup> scene = new eGroup(eString("scene"), nullptr);
  auto* first = new ProgressActor(scene.get(), true, -1, true);
  auto* second = new ProgressActor(scene.get(), true);
  new ProgressActor(scene.get(), false);
  theGame.beginSession(scene.get(), 0);
  EXPECT_EQ(first->finalized, 0);
  theGame.endSession();
  // Only the two actors built with true take places; bit 0 set marks the first, built finished, as
  // done.
  EXPECT_EQ(theGame.level(0)->_actorCount, 2);
  EXPECT_EQ(theGame.level(0)->_actorBits[0], 1u);
  // Ending a session leaves no current level.
  EXPECT_EQ(theGame.getCurrentLevel(), -1);

  // Entering again with the same actor count applies the stored bits, so the first actor is
  // finalized once.
  theGame.beginSession(scene.get(), 0);
  EXPECT_EQ(first->finalized, 1);
  EXPECT_EQ(second->finalized, 0);
  // A finalized actor is frozen first: its script runs no more.
  EXPECT_TRUE(first->isFrozen());
  EXPECT_FALSE(second->isFrozen());
  theGame.closeSession();

  new ProgressActor(scene.get(), true);  // the level changed: every actor starts fresh
  theGame.beginSession(scene.get(), 0);
  // Three such actors no longer match the stored count of 2, so no bit is applied and first is not
  // finalized again.
  EXPECT_EQ(first->finalized, 1);
  EXPECT_EQ(theGame.getLastVisitedLevel(), 0);
  theGame.endSession();
  EXPECT_EQ(theGame.level(0)->_actorCount, 3);
}

TEST_F(LevelListTest, ItemsCountByKindSlotAndAmount) {
  addLevels(theGame, 1);
  theGame.enableSessions();
  theGame.setCountItems();
  const eRef<eGroup> scene = new eGroup(eString("scene"), nullptr);
  new ProgressActor(scene.get(), false, 0 | 2 << 8 | 5 << 16);  // kind 0, slot 2, amount 5
  new ProgressActor(scene.get(), false, 65536);                  // kind 0, amount 1
  new ProgressActor(scene.get(), false, 1);                      // kind 1, amount 1
  new ProgressActor(scene.get(), false);                         // no item
  new ProgressActor(scene.get(), true, 2, true);                 // a finished star
  eLevelDesc& level = *theGame.level(0);
  level._totals[0] = 99;
  // With slot 2 reading 0, the slot-2 pickup does not count as collected.
  theGame.setPersistentFloat(2, 0);
  theGame.beginSession(scene.get(), 0);
  // Kind 0 totals 5 + 1 = 6, replacing the 99; kind 1 gets the amount-1 actor and kind 2 the
  // finished star.
  EXPECT_EQ(level._totals[0], 6);
  EXPECT_EQ(level._totals[1], 1);
  EXPECT_EQ(level._totals[2], 1);
  EXPECT_EQ(level._collected[0], 0);
  theGame.endSession();
  // Ending stores the finished star, of kind 2, as collected.
  EXPECT_EQ(level._collected[0], 0);
  EXPECT_EQ(level._collected[2], 1);

  // A nonzero value in slot 2, here 0.5, now counts its 5 items as collected.
  theGame.setPersistentFloat(2, 0.5f);
  level._totals[0] = 99;
  theGame.beginSession(scene.get(), 0);
  EXPECT_EQ(level._totals[0], 6);  // recounted at every entry
  EXPECT_EQ(level._collected[0], 5);
  EXPECT_EQ(level._collected[2], 1);
  theGame.commitSession();
  EXPECT_EQ(level._collected[0], 5);
  // Each hook is tested for null before the call; after the commit they report level 0's collected
  // 5 and available 6, and level 0 as current.
  EXPECT_EQ(theGameFlowHooks.getLevelCollected ? theGameFlowHooks.getLevelCollected(0, 0) : -1, 5);
  EXPECT_EQ(theGameFlowHooks.getLevelAvailable ? theGameFlowHooks.getLevelAvailable(0, 0) : -1, 6);
  EXPECT_EQ(theGameFlowHooks.getCurrentLevel ? theGameFlowHooks.getCurrentLevel() : -2, 0);
  theGame.closeSession();
}

// Each thing counts once a game: at the end of a level a pickup's count
// stays only when the level keeps it (a persistent actor finished); one
// that is back on the next visit, or dropped from the level, gives it back.
// Counters set otherwise stay as set.
TEST_F(LevelListTest, TheEndOfALevelKeepsTheCountsOfThePickupsItKeeps) {
  addLevels(theGame, 1);
  theGame.enableSessions();
  const eRef<eGroup> scene = new eGroup(eString("scene"), nullptr);
  auto* kept = new ProgressActor(scene.get(), true, 1);    // a crystal the level keeps once taken
  auto* again = new ProgressActor(scene.get(), false, 1);  // one that comes back
  auto* unfinished = new ProgressActor(scene.get(), true, 1);
  // One the level drops once taken (outside the session's lists, which
  // would still name it).
  const eRef<eGroup> elsewhere = new eGroup(eString("elsewhere"), nullptr);
  auto* dropped = new ProgressActor(elsewhere.get(), false, 1);
  // Gives an actor a terminal state on its active path, which marks it as finished for the session
  // store.
  const auto take = [](ProgressActor* actor) {
    actor->end = std::make_unique<State>();
    actor->end->_terminal = true;
    actor->_activePath.count = 1;
    actor->_activePath.states[0] = actor->end.get();
  };
  // Counter 1 enters the level at 3.
  theGame.setCounter(1, 3);
  theGame.beginSession(scene.get(), 0);
  // All four picked up, the counter counting them while the level runs;
  // the kept one twice (the level restarted from a checkpoint).
  for (ProgressActor* actor : {kept, again, unfinished, dropped, kept}) theGame.notePickup(actor, 1);
  theGame.setCounter(1, 8);
  theGame.setCounter(0, 9);  // a cheat's medals
  take(kept);
  dropped->detachFromParent();  // its last reference
  theGame.commitSession();
  EXPECT_EQ(theGame.getCounter(1), 8) << "a store for a save or a menu settles nothing";
  // Settling gives back each noted pickup except the first of the kept one: 3 at entry plus the
  // one crystal kept makes 4. Counter 0 had no pickups noted and stays at the cheat's 9.
  theGame.settleCounters();
  EXPECT_EQ(theGame.getCounter(1), 4) << "the one the level keeps, once";
  EXPECT_EQ(theGame.getCounter(0), 9);
  theGame.settleCounters();
  EXPECT_EQ(theGame.getCounter(1), 4) << "settling again changes nothing";
  theGame.endSession();
  EXPECT_EQ(theGame.getCounter(1), 4);
  EXPECT_EQ(theGame.level(0)->_collected[1], 1);
  // Played again: the kept one is finalized, the other taken again.
  theGame.beginSession(scene.get(), 0);
  EXPECT_EQ(kept->finalized, 1);
  // The returning one is noted and the counter set to 5, but the level does not keep it, so ending
  // gives it back, leaving 4.
  theGame.notePickup(again, 1);
  theGame.setCounter(1, 5);
  theGame.endSession();
  EXPECT_EQ(theGame.getCounter(1), 4);
  // A count never drops below nothing; a kind outside the counters is no pickup.
  theGame.beginSession(scene.get(), 0);
  theGame.notePickup(again, 1);
  theGame.notePickup(again, 3);
  // Giving back one from 0 would reach -1; the count stops at 0, and the kind-3 pickup is ignored.
  theGame.setCounter(1, 0);
  theGame.endSession();
  EXPECT_EQ(theGame.getCounter(1), 0);
}

// An actor the level lets go while the session is open (a pickup a
// gadget took away) is no longer asked anything: a persistent one is stored
// as not finished, an item is left out.
TEST_F(LevelListTest, AnActorGoneFromTheLevelIsLeftOutOfTheStore) {
  addLevels(theGame, 1);
  theGame.enableSessions();
  const eRef<eGroup> scene = new eGroup(eString("scene"), nullptr);
  auto* first = new ProgressActor(scene.get(), true, 1, true);
  auto* gonePersistent = new ProgressActor(scene.get(), true, 1, true);
  auto* goneItem = new ProgressActor(scene.get(), false, 1);
  new ProgressActor(scene.get(), true, 1, true);
  theGame.beginSession(scene.get(), 0);
  // Detached while the session is open, these two are released before the store is written.
  gonePersistent->detachFromParent();  // their last references
  goneItem->detachFromParent();
  theGame.endSession();
  const eLevelDesc& level = *theGame.level(0);
  EXPECT_EQ(level._actorCount, 3) << "the places stay: the others keep their bits";
  // Bit 1, the gone persistent actor, is stored as not finished; bits 0 and 2 stay set.
  EXPECT_EQ(level._actorBits[0], 0b101u);
  // Kind 1 collects the two finished persistent actors; the gone item adds nothing.
  EXPECT_EQ(level._collected[1], 2);
  // Finalizing happens only when a later session begins, so none has run yet.
  EXPECT_EQ(first->finalized, 0);
}

TEST_F(LevelListTest, WithoutCountingTotalsKeepTheItemsFile) {
  addLevels(theGame, 1);
  theGame.enableSessions();
  const eRef<eGroup> scene = new eGroup(eString("scene"), nullptr);
  new ProgressActor(scene.get(), false, 1);
  // Without setCountItems, beginSession leaves the totals as set, 4 here, and still makes the
  // level accessible.
  theGame.level(0)->_totals[1] = 4;
  theGame.beginSession(scene.get(), 0);
  EXPECT_EQ(theGame.level(0)->_totals[1], 4);
  EXPECT_TRUE(theGame.level(0)->_accessible);
  theGame.closeSession();
}

TEST_F(LevelListTest, MalformedEntriesAndItemsAreFatal) {
  addLevels(theGame, 1);
  theGame.enableSessions();
  const auto enter = [](int32_t answer) {
    const eRef<eGroup> scene = new eGroup(eString("scene"), nullptr);
    new ProgressActor(scene.get(), false, answer);
    theGame.beginSession(scene.get(), 0);
  };
  const auto crowd = [] {
    const eRef<eGroup> scene = new eGroup(eString("scene"), nullptr);
    for (int32_t i = 0; i < 513; ++i) new ProgressActor(scene.get(), true);
    theGame.beginSession(scene.get(), 0);
    theGame.commitSession();
  };
  // Each fatal case runs in a death-test child; the message names the part that failed to parse.
  EXPECT_DEATH((prepareToDie(), theGame.parseOption("+items:\"l1:1x\"")), "parse error <1x> <x>\\.");
  // Without a colon the whole field is reported.
  EXPECT_DEATH((prepareToDie(), theGame.parseOption("+items:\"l1 5\"")), "parse error <l1 5>\\.");
  // Kind 255 lies past the three kinds 0 to 2.
  EXPECT_DEATH((prepareToDie(), enter(255)),
               escaped("scene::a: 255 out of range of E_MAX_ITEMS_TO_COLLECT. \n"
                       "Increase E_MAX_ITEMS_TO_COLLECT (3) in game/LevelList."));
  // Slot 40 lies past the 32 persistent floats.
  EXPECT_DEATH((prepareToDie(), enter(40 << 8)), "a: pfID\\(40\\) out of range\\.");
  // The top bit makes the answer negative, an invalid kind.
  EXPECT_DEATH((prepareToDie(), enter(int32_t(0x80000000u))), "a: -2147483648 is invalid type of item to collect\\.");
  // 513 persistent actors are one more than the 512 places of a level.
  EXPECT_DEATH((prepareToDie(), crowd()), ": too many actors: 513 \\(increase E_MAX_ACTORS_PER_LEVEL = 512\\)");
}

// What the NPCs read of the game: the 32 persistent floats by index, and no
// hero while no game application runs.
TEST_F(LevelListTest, PersistentFloatsByIndexAndNoHeroWithoutAnApplication) {
  ASSERT_NE(theGameFlowHooks.getPersistentFloat, nullptr);
  for (int32_t i = 0; i < eLevelList::kPersistentFloats; ++i) theGame.setPersistentFloat(i, float(i) + 0.5f);
  for (int32_t i = 0; i < eLevelList::kPersistentFloats; ++i)
    EXPECT_EQ(theGameFlowHooks.getPersistentFloat(i), float(i) + 0.5f) << i;
  EXPECT_EQ(eLevelList::kPersistentFloats, 32);
  ASSERT_NE(theGameFlowHooks.getHero, nullptr);
  // No game application runs here, so the hero hook returns null.
  EXPECT_EQ(theGameFlowHooks.getHero(), nullptr);
}

// The packed answer of the item question as the NPCs and pick-ups give it:
// type in the low byte, the persistent slot in the second, the count above.
TEST_F(LevelListTest, TheItemQuestionUnpacksTypeSlotAndCount) {
  addLevels(theGame, 1);
  theGame.enableSessions();
  theGame.setCountItems();
  const eRef<eGroup> scene = new eGroup(eString("scene"), nullptr);
  // 0x03e8 in the top bits is 1000, the second byte 0x07 or 0x06 is the slot, and the low byte 0
  // is the kind.
  new ProgressActor(scene.get(), false, 0x03e80700);  // type 0, slot 7, 1000
  new ProgressActor(scene.get(), false, 0x03E80600);  // type 0, slot 6, 1000
  theGame.setPersistentFloat(7, 1);
  theGame.setPersistentFloat(6, 0);
  theGame.beginSession(scene.get(), 0);
  const eLevelDesc& level = *theGame.level(0);
  EXPECT_EQ(level._totals[0], 2000);
  // Slot 7 reads 1 and slot 6 reads 0, so 1000 of the 2000 available count as collected.
  EXPECT_EQ(level._collected[0], 1000) << "only slot 7 is set";
  theGame.closeSession();
  const auto enter = [](int32_t answer) {
    const eRef<eGroup> items = new eGroup(eString("scene"), nullptr);
    new ProgressActor(items.get(), false, answer);
    theGame.beginSession(items.get(), 0);
  };
  // Kind 3 is the first past the three allowed.
  EXPECT_DEATH((prepareToDie(), enter(3)),
               escaped("scene::a: 3 out of range of E_MAX_ITEMS_TO_COLLECT. \n"
                       "Increase E_MAX_ITEMS_TO_COLLECT (3) in game/LevelList."));
  EXPECT_DEATH((prepareToDie(), enter(-5)), "scene::a: -5 is invalid type of item to collect\\.");
}

}  // namespace

namespace {

TEST_F(LevelListTest, IniFilesAreReadScrambledLineByLine) {
  SearchFolders folders;
  ASSERT_TRUE(folders.enter("levellist"));
  const auto write = [&](const char* name, std::string text) {
    // The files are stored scrambled, as loadIniFiles reads them, in the folder entered above.
    scrambleBytes(text.data(), int32_t(text.size()));
    std::ofstream(folders.root() + name, std::ios::binary) << text;
  };
  // The level file mixes a ';' comment line, a #define used by "+level : HUB" with spaces round
  // the colon, a trailing comment and an option line.
  write("levels.ini",
        "; the table\n#define HUB \"22_hub\"\n+level:\"21_ladownia\"\n+level : HUB\n"
        "+level:\"23_x; y ;alt\" ; comment\n-ci\n");
  write("items.ini", "+items:\"21_ladownia:1,2,3\"\n/* block */ +items:\"23_x:,4\"\n+items:\"total:1,6,3\"\n");
  eLevelList list;
  // Loading runs while the folder is entered; it is left only afterwards.
  list.loadIniFiles();
  folders.leave();
  ASSERT_EQ(list.levelCount(), 3);
  EXPECT_STREQ(list.level(1)->_name.c_str(), "22_hub");
  // "ALT" finds the third level through its alternative name, case ignored.
  EXPECT_EQ(list.findLevel("ALT"), 2);
  EXPECT_EQ(list.level(0)->_totals[2], 3);
  EXPECT_EQ(list.level(2)->_totals[1], 4);
  // Kind 1 sums 2 from 21_ladownia and 4 from 23_x; the total line adds nothing.
  EXPECT_EQ(list.sumItems(1), 6);
}

TEST_F(LevelListTest, ReportListsLevelsAndTotals) {
  eLevelList list;
  addLevels(list, 1);
  list.parseOption("+items:\"l1:12,0,3\"");
  list.level(0)->_title = eWString("Dock");
  list.level(0)->_accessible = true;
  list.level(0)->_collected[0] = 7;
  list.setCounter(0, 9);
  testing::internal::CaptureStdout();
  // The report frames its body with a dashed line and the label. Each level line shows a mark,
  // title, name and collected / total per kind, and the totals block lists each counter against
  // the summed total, such as 9 / 12 for kind 0.
  list.printReport("save");
  const std::string dashes = " // " + std::string(56, '-') + "\n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            dashes + "BGN: save\n[A] Dock                 -                        l1:     7 /   12,    0 /    0,    0 /    3\n"
                     "\ntotal items: \n#0:   9 /  12\n#1:   0 /   0\n#2:   0 /   3\n\nEND: save\n" + dashes);
}

}  // namespace

namespace {

TEST_F(LevelListTest, TitlesComeFromTheLanguageTable) {
  std::u16string text = u"[lang/settings]\r\ncount = 1\r\nlang1 = en\r\n";
  text += u"[level_1]\r\nen = \"Dock\"\r\n[level_1_short]\r\nen = \"D\"\r\n";
  text += u"[level_2]\r\nen = \"Hub \u2603\"\r\n[level_2_short]\r\nen = \"H\"\r\n";
  // The language file is the raw bytes of the UTF-16 text, with CRLF line ends.
  const std::string bytes(reinterpret_cast<const char*>(text.data()), text.size() * 2);
  // theLang is the global table loadLevelTitles reads, so it is saved and restored around the
  // load.
  const eLang savedLang = theLang;
  theLang.loadMemory("lang.ini", bytes.data(), int32_t(bytes.size()));
  eLevelList list;
  addLevels(list, 2);
  // Level i takes its title from section level_(i+1) and its short title from level_(i+1)_short,
  // in the chosen language.
  list.loadLevelTitles();
  theLang = savedLang;
  EXPECT_TRUE(list.level(0)->_title == eWString("Dock"));
  EXPECT_TRUE(list.level(0)->_shortTitle == eWString("D"));
  EXPECT_EQ(std::u16string(list.level(1)->_title.c_str()), u"Hub \u2603");
  EXPECT_TRUE(list.level(1)->_shortTitle == eWString("H"));
}

}  // namespace
