/*
 * Checks eBlockIndexCtrl, which maps a time through a list of blocks to a choice of two targets
 * and a weight, and eMultiBlockIndexCtrl, which picks one such controller by the track of a
 * player's newest state and evaluates it at that state's in-track time. Inside a block the choice
 * holds that block's target at weight 0; in the gap after a block it runs from that target to the
 * next block's by how far the time is through the gap. The multi tests use a pivot as the player,
 * or the current scene when the controller has no node.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "anim/AnimState.h"
#include "anim/BlockIndexCtrl.h"
#include "anim/Track.h"
#include "scene/Pivot.h"
#include "tests/scene/scene_support.h"

namespace {

struct BlockDef {
  float start, end;
  int32_t target;
};

// Builds a controller whose blocks keep the given order.
eRef<eBlockIndexCtrl> track(std::initializer_list<BlockDef> blocks) {
  eRef<eBlockIndexCtrl> c = new eBlockIndexCtrl;
  for (const BlockDef& d : blocks) {
    eIndexBlock b;
    b.start = d.start;
    b.end = d.end;
    b.target = d.target;
    c->_blocks.append(b);
  }
  return c;
}

void expectChoice(const eBlockChoice& c, int32_t from, int32_t to, float weight) {
  EXPECT_EQ(c.from, from);
  EXPECT_EQ(c.to, to);
  EXPECT_FLOAT_EQ(c.weight, weight);
}

TEST(BlockIndexCtrlTest, BlocksHoldTheirTargetAndGapsFadeToTheNext) {
  const eRef<eBlockIndexCtrl> two = track({{0, 10, 3}, {20, 30, 5}});
  const eRef<eBlockIndexCtrl> one = track({{0, 10, 4}});
  struct Case {
    const eBlockIndexCtrl* ctrl;
    float t;
    int32_t from, to;
    float weight;
  };
  // At 15 the time is halfway through the gap from 10 to 20, so the choice runs from 3 to 5 at
  // weight 0.5; past the last block the choice holds that block's target.
  const Case cases[] = {
      {two, -1, 0, 0, 0},  // before the first block: the number 0, not its target
      {two, 5, 3, 3, 0},   {two, 10, 3, 5, 0},  // a block's end is already the gap
      {two, 15, 3, 5, 0.5f}, {two, 20, 5, 5, 0}, {two, 25, 5, 5, 0},
      {one, 5, 4, 4, 0},   {one, -1, 0, 0, 0},  {one, 100, 4, 4, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    eBlockChoice choice;
    ASSERT_TRUE(c.ctrl->evaluate(c.t, choice));
    expectChoice(choice, c.from, c.to, c.weight);
  }
  eBlockChoice choice;
  EXPECT_FALSE(track({})->evaluate(0, choice));
  // A time that compares with nothing lies in no block and no gap.
  EXPECT_FALSE(two->evaluate(std::nanf(""), choice));
  EXPECT_FALSE(one->evaluate(std::nanf(""), choice));
}

class MultiBlockIndexTest : public SceneTest {
 protected:
  // A pivot with three tracks playing track 1 at in-track time 15; the
  // controller has tracks for 0 (none) and 1.
  void SetUp() override {
    pivot = new ePivot(eString("face"), nullptr);
    for (int i = 0; i < 3; ++i) pivot->_tracks.append(new eTrack(eString("t"), 0, 100, LT_REPEAT));
    ctrl = new eMultiBlockIndexCtrl;
    ctrl->_node = pivot.get();
    ctrl->_tracks.append(nullptr);
    ctrl->_tracks.append(track({{0, 10, 3}, {20, 30, 5}}));
  }
  // Plays the track without a fade and then overwrites the newest state's in-track time.
  void play(int32_t index, float citt) {
    pivot->play(index, 0, 0);
    pivot->newestState()->citt = citt;
  }
  eRef<ePivot> pivot;
  eRef<eMultiBlockIndexCtrl> ctrl;
  eBlockChoice choice;
};

TEST_F(MultiBlockIndexTest, EvaluatesTheNewestStatesTrackAtItsTime) {
  EXPECT_FALSE(ctrl->evaluate(choice)) << "a pivot playing nothing";
  play(1, 15);
  // Track 1 at in-track time 15 lies in the gap, giving 3 to 5 at weight 0.5.
  ASSERT_TRUE(ctrl->evaluate(choice));
  expectChoice(choice, 3, 5, 0.5f);
  play(0, 15);
  EXPECT_FALSE(ctrl->evaluate(choice)) << "a null entry";
  play(2, 15);
  EXPECT_FALSE(ctrl->evaluate(choice)) << "a track beyond the list";
}

TEST_F(MultiBlockIndexTest, WithoutNodeTheCurrentScenesPlayerDrives) {
  play(1, 15);
  eScene::setCurrent(nullptr);
  ctrl->_node = nullptr;
  EXPECT_FALSE(ctrl->evaluate(choice)) << "no node and no scene";
  eRef<eScene> scene = new eScene;
  scene->_tracks.append(new eTrack(eString("t"), 0, 100, LT_REPEAT));
  scene->_tracks.append(new eTrack(eString("t"), 0, 100, LT_REPEAT));
  // The scene's newest state, on track 1 at time 25, lies inside the second block, so it holds 5.
  scene->play(1, 0, 0);
  scene->newestState()->citt = 25;
  ASSERT_TRUE(ctrl->evaluate(choice));
  expectChoice(choice, 5, 5, 0);

  // A pivot that dies leaves the controller without a node, never with a
  // dangling one.
  ctrl->_node = pivot.get();
  ASSERT_TRUE(ctrl->evaluate(choice));
  expectChoice(choice, 3, 5, 0.5f);
  // Releasing the only other reference destroys the pivot and clears the controller's node, so
  // evaluation falls back to the scene.
  pivot = nullptr;
  EXPECT_EQ(ctrl->_node.get(), nullptr);
  ASSERT_TRUE(ctrl->evaluate(choice));
  expectChoice(choice, 5, 5, 0);
}

}  // namespace
