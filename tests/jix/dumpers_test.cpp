/*
 * Tests the animation dumper on an actor with six tracks in a current scene. In change mode, one
 * scene update prints a track only when it differs from the last one reported. In per-frame mode
 * nothing is printed; one record per track is kept, stamped with the frame counter. begin captures
 * the registration message on standard error, and frame captures what one update writes to
 * standard output. The fixture makes its scene current and puts the earlier one back when it is
 * destroyed.
 */
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "anim/AnimState.h"
#include "anim/Track.h"
#include "jix/Actor.h"
#include "jix/Dumpers.h"
#include "scene/Scene.h"
#include "tests/support/stream_capture.h"

namespace {

// The actor "hero" with six tracks (3 is walk, 5 is run) and a dumper in a
// current scene.
struct Dumper : ::testing::Test {
  eScene* previous = eScene::getCurrent();
  eRef<eScene> scene = new eScene;
  eRef<Actor> hero = new Actor(eString("hero"), nullptr);
  eRef<AnimDumper> dumper = new AnimDumper;

  Dumper() {
    eScene::setCurrent(scene);
    // The order gives walk index 3 and run index 5, which the expected "3walk" and "5run" use.
    for (const char* name : {"idle", "jump", "fall", "walk", "land", "run"})
      hero->addTrack(new eTrack(eString(name), 0, 10, LT_REPEAT));
  }
  ~Dumper() override { eScene::setCurrent(previous); }

  void begin() {
    // Captured only to keep the registration message out of the test output.
    StreamCapture err(std::cerr);
    dumper->begin(hero, nullptr);
  }
  // What one scene update writes to the standard output.
  std::string frame() {
    StreamCapture out(std::cout);
    scene->update(1, 1);
    return out.text();
  }
};

TEST_F(Dumper, ChangeModeReportsEachNewTrackOnce) {
  // False selects change mode: only track changes are printed.
  dumper->_perFrameLog = false;
  {
    StreamCapture err(std::cerr);
    dumper->begin(hero, nullptr);
    EXPECT_EQ(err.text(), "   registering AnimDumper/PostUpdateCallback for actor hero\n");
  }
  EXPECT_EQ(frame(), "") << "nothing plays yet";
  hero->play(3, 0, 0);
  EXPECT_EQ(frame(), "[AD]: hero: 3walk\n");
  hero->play(5, 2, 0);
  EXPECT_EQ(frame(), "[AD]: hero: 5run\n");
  // The same track on later frames prints nothing.
  EXPECT_EQ(frame(), "");
  EXPECT_EQ(frame(), "");

  // A restart forgets the reported track.
  dumper->restart();
  EXPECT_EQ(frame(), "[AD]: hero: 5run\n");
  {
    StreamCapture err(std::cerr);
    dumper->end(hero, nullptr);
    EXPECT_EQ(err.text(), " unregistering AnimDumper/PostUpdateCallback for actor hero\n");
  }
  hero->play(3, 0, 0);
  // Once ended, the dumper is unregistered, and playing walk prints nothing.
  EXPECT_EQ(frame(), "") << "an ended dumper is no longer called";
  EXPECT_EQ(dumper->registeredIn(), nullptr);
}

TEST_F(Dumper, TheNameFilterTakesOnlyThatActor) {
  const struct {
    const char* filter;
    const char* expected;
  } cases[] = {{"", "[AD]: hero: 3walk\n"}, {"hero", "[AD]: hero: 3walk\n"}, {"villain", ""}, {"her", ""}};
  hero->play(3, 0, 0);
  for (const auto& c : cases) {
    dumper->_perFrameLog = false;
    dumper->_filterName = eString(c.filter);
    // Forgets the track reported by the previous case, so each case can print walk again.
    dumper->restart();
    begin();
    EXPECT_EQ(frame(), c.expected) << c.filter;
    StreamCapture err(std::cerr);
    dumper->end(hero, nullptr);
  }
}

TEST_F(Dumper, PerFrameModeKeepsRecordsAndPrintsNothing) {
  begin();
  // begin makes one record per track the actor has.
  ASSERT_EQ(dumper->_records.count, 6);
  hero->play(3, 0, 0);
  EXPECT_EQ(frame(), "");
  EXPECT_EQ(dumper->_frameCounter, 1u);
  // After the first update the counter is 1, and walk's record carries that frame and the
  // animation state's time.
  EXPECT_EQ(dumper->_records[3].frame, 1u);
  EXPECT_EQ(dumper->_records[3].time, hero->newestState()->time);

  // A track added after begin is played: its record is made, not read past the end.
  const int32_t late = hero->addTrack(new eTrack(eString("swim"), 0, 5, LT_SINGLE));
  hero->play(late, 4, 0);
  EXPECT_EQ(frame(), "");
  ASSERT_EQ(dumper->_records.count, 7);
  // The record for the late track is made by the second update and stamped 2, with the transition
  // value 4 it was played with.
  EXPECT_EQ(dumper->_records[late].frame, 2u);
  EXPECT_EQ(dumper->_records[late].inTransition1, 4);
  EXPECT_EQ(dumper->_records[3].frame, 2u) << "the older state is still in the list";
  StreamCapture err(std::cerr);
  dumper->end(hero, nullptr);
  // end empties the records.
  EXPECT_EQ(dumper->_records.count, 0);
}

}  // namespace
