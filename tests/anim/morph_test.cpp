/*
 * Exercises a morph modifier that blends a mesh's positions and normals between target shapes.
 * With no controller it pulses from target 0 toward target 1 on a timer that advances with the
 * scene's time and starts each pulse at a randomly drawn threshold. With a controller on a pivot
 * it mixes whichever two targets the controller's index blocks pick. The fixture builds a
 * two-vertex set with four targets and installs the morph as its modifier. frame() must bump the
 * context's frame and the scene's time before applying, because the timer moves once per new frame
 * and only by the scene's step.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/support/death_output.h"
#include "anim/AnimState.h"
#include "anim/BlockIndexCtrl.h"
#include "anim/MorpherMod.h"
#include "anim/Track.h"
#include "core/lang/Cloner.h"
#include "scene/Pivot.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"
#include "tests/anim/deform_fixtures.h"

using namespace deformtest;

namespace {

class MorphTest : public DeformTest {
 protected:
  void SetUp() override {
    DeformTest::SetUp();
    // Two vertices, so targets built with target(2, k) match the mesh's size, which loading
    // checks.
    set = pointSet(2);
    morph = new eMorpherMod;
    // As the assertions below show, target(2, k) gives vertex v the position (k + v, 2k, 3k) and a
    // normal whose x is 10k + v, so vertex 0's x in a blend of targets 0 and 1 equals the weight.
    for (int k = 0; k < 4; ++k) morph->_targets.append(target(2, float(k)));
    set->setModifier(morph);
  }
  // One drawn frame in which the scene's time moved by step.
  void frame(float step) {
    // The frame counter goes first; a second apply within the same frame does not step the timer,
    // as the next test shows.
    ++context->_frame;
    scene->_time += step;
    scene->_lastStep = step;
    set->applyModifier(*context);
  }
  // The weight of target 1 over target 0 that vertex 0 shows.
  float weight() const { return set->positions()->data[0].x; }
  // A controller over a pivot playing a track that chooses targets 2 and 3
  // by 0.25 at in-track time 12.5.
  eRef<eMultiBlockIndexCtrl> controller(ePivot* pivot) {
    // Block 0 ends at 10 on target 2 and block 1 starts at 20 on target 3; at in-track time 12.5
    // the gap gives (12.5 - 10) / (20 - 10) = 0.25 toward target 3, the 0.75/0.25 mix the tests
    // expect.
    eRef<eBlockIndexCtrl> blocks = new eBlockIndexCtrl;
    eIndexBlock b;
    b.end = 10;
    b.target = 2;
    blocks->_blocks.append(b);
    b.start = 20;
    b.end = 30;
    b.target = 3;
    // second and fifth matter only to the archive test, which checks that they come back
    // unchanged.
    b.second = -7;
    b.fifth = 0xDEADBEEF;  // stored, never evaluated
    blocks->_blocks.append(b);
    pivot->_tracks.append(new eTrack(eString("talk"), 0, 100, LT_REPEAT));
    pivot->play(0, 0, 0);
    // The time is set on the state that play() just made, so the controller sees 12.5 without any
    // scene update.
    pivot->newestState()->citt = 12.5f;
    eRef<eMultiBlockIndexCtrl> ctrl = new eMultiBlockIndexCtrl;
    // The archive test checks that this link is rewritten to the loaded pivot.
    ctrl->_node = pivot;
    ctrl->_tracks.append(blocks);
    return ctrl;
  }
  eRef<eGeoSet> set;
  eRef<eMorpherMod> morph;
};

TEST_F(MorphTest, WithoutControllerItPulsesAtRandomIntervals) {
  // Pinning the global seed makes the one threshold drawn during the run predictable.
  SeedScope seed(12345);
  std::vector<float> weights;  // weights[k]: the timer at 0.5 (k + 1)
  float middleNormal = 0;
  // 131 half-unit steps take the timer to 65.5, just past the end of the first pulse.
  for (int k = 0; k < 131; ++k) {
    frame(0.5f);
    weights.push_back(weight());
    if (k == 124) middleNormal = set->normals()->data[1].x;
  }
  // The weight stays zero through timer 60, so the first pulse starts there and lasts five units
  // with weight sin(π (t - 60) / 5): sin(0.2π) at 61, 1 at 62.5, and sin π, clamped to zero, at
  // 65.
  for (int k = 0; k < 120; ++k) ASSERT_EQ(weights[k], 0) << "timer " << 0.5 * (k + 1);
  EXPECT_FLOAT_EQ(weights[121], std::sin(0.2 * M_PI));  // timer 61
  EXPECT_FLOAT_EQ(weights[124], 1);                      // 62.5: the middle
  EXPECT_EQ(middleNormal, 11);                           // target 1's normal
  EXPECT_EQ(weights[129], 0);                            // 65: the end (sin π clamped)
  EXPECT_EQ(weights[130], 0);
  // Once the pulse is over, the timer returns to zero and exactly one step of this linear
  // congruential generator draws the next threshold.
  const uint32_t next = 12345u * 214013u + 2531011u;
  EXPECT_EQ(g_randomSeed, next);
  // The new seed divided by 2^32 is a fraction in [0, 1), so thresholds fall in [30, 60).
  EXPECT_FLOAT_EQ(morph->_pulseThreshold, float(30 + 30 * (next / 4294967296.0)));
  EXPECT_EQ(morph->_pulseTimer, 0);
}

TEST_F(MorphTest, TheTimerStepsOncePerFrameAndOnlyWithTheScenesTime) {
  frame(1);
  EXPECT_EQ(morph->_pulseTimer, 1);
  // Same _frame number, so the timer is not stepped even though the modifier runs again.
  set->applyModifier(*context);  // drawn twice in the frame
  EXPECT_EQ(morph->_pulseTimer, 1);
  ++context->_frame;  // a new frame, the scene's time stands still
  set->applyModifier(*context);
  EXPECT_EQ(morph->_pulseTimer, 1);
  // The whole step of 2 is added: 1 + 2 = 3.
  frame(2);
  EXPECT_EQ(morph->_pulseTimer, 3);
  // Without a scene nothing changes, the mesh keeps its shape.
  eScene::setCurrent(nullptr);
  // The mark of 42 on vertex 0 shows whether the modifier wrote anything.
  set->positions()->data[0].x = 42;
  frame(1);
  EXPECT_EQ(morph->_pulseTimer, 3);
  EXPECT_EQ(weight(), 42);
}

TEST_F(MorphTest, AControllerChoosesTheTargetsAndStopsThePulse) {
  eRef<ePivot> pivot = new ePivot(eString("face"), nullptr);
  // The controller's pick resets a running pulse: the timer set to 17 reads zero after the frame.
  morph->_ctrl = controller(pivot);
  morph->_pulseTimer = 17;
  frame(1);
  EXPECT_EQ(morph->_pulseTimer, 0);
  for (int v = 0; v < 2; ++v) {
    const ePoint4& p = set->positions()->data[v];
    // Vertex v mixes target 2's x of 2 + v with target 3's x of 3 + v; for v = 0 that is 0.75·2 +
    // 0.25·3 = 2.25.
    EXPECT_FLOAT_EQ(p.x, 0.75f * (2 + v) + 0.25f * (3 + v));
    EXPECT_FLOAT_EQ(p.y, 0.75f * 4 + 0.25f * 6);
    EXPECT_FLOAT_EQ(set->normals()->data[v].x, 0.75f * (20 + v) + 0.25f * (30 + v));
  }

  // No result, or one naming a target the list lacks: the pulse runs.
  pivot->newestState()->aID = 5;
  frame(1);
  EXPECT_EQ(morph->_pulseTimer, 1);
  pivot->newestState()->aID = 0;
  pivot->newestState()->citt = 25;  // inside a block of target 3...
  // With three targets, target 3 is gone, so the pick fails and the pulse timer resumes from 1 to
  // 2; at timer 2, below any threshold, the weight is 0.
  morph->_targets.setCount(3);      // ...which is gone
  frame(1);
  EXPECT_EQ(morph->_pulseTimer, 2);
  EXPECT_EQ(weight(), 0);
}

TEST_F(MorphTest, FewerThanTwoTargetsNeverPulse) {
  // 200 units of time pass any possible threshold (at most 60), yet the marked vertex stays 42, so
  // with one target no pulse runs.
  morph->_targets.setCount(1);
  set->positions()->data[0].x = 42;
  for (int k = 0; k < 200; ++k) frame(1);
  EXPECT_EQ(weight(), 42);
}

TEST_F(MorphTest, AWholeWeightCopiesNoMoreThanTheMeshHolds) {
  // Targets larger than the mesh, and one smaller, built in code.
  morph->_targets[0] = target(5, 0);
  morph->_targets[1] = target(6, 1);
  // Threshold 0 and timer 1.5, plus one step, make 2.5, halfway through the five-unit pulse: sin(π
  // · 2.5 / 5) = sin(π/2) = 1 exactly.
  morph->_pulseThreshold = 0;
  morph->_pulseTimer = 1.5f;
  frame(1);  // timer 2.5: weight exactly 1
  EXPECT_EQ(weight(), 1);
  // The six-vertex target writes only the mesh's two vertices; vertex 1 gets 1 + 1 = 2.
  EXPECT_EQ(set->positions()->data[1].x, 2);
  morph->_targets[1] = target(1, 1);
  // Timer 0.5 + 1 = 1.5 gives sin(0.3π), a weight between 0 and 1; the one-vertex target has no
  // vertex 1, which keeps the 2 from before.
  morph->_pulseTimer = 0.5f;
  frame(1);  // weight between: vertex 1 lies past the smaller target
  EXPECT_EQ(set->positions()->data[1].x, 2);
}

TEST_F(MorphTest, ACloneSharesTheTargetsAndPulsesAtOnce) {
  eRef<ePivot> pivot = new ePivot(eString("face"), nullptr);
  morph->_ctrl = controller(pivot);
  eCloner cloner(1);
  eRef<eGeoSet> copy = cloner.cloneAs(set.get());
  eMorpherMod* clone = eKindCast<eMorpherMod>(copy->_modifier);
  ASSERT_TRUE(clone);
  ASSERT_NE(clone, morph.get());
  // The clone drops the controller but shares the target objects. Its zero threshold and last
  // frame of -1 make it pulse from its first frame: timer 1 gives sin(π / 5) = sin(0.2π).
  EXPECT_FALSE(clone->_ctrl);
  EXPECT_EQ(clone->_targets[3], morph->_targets[3]);
  EXPECT_EQ(clone->_pulseThreshold, 0);
  EXPECT_EQ(clone->_lastFrame, -1);
  EXPECT_EQ(eMorpherMod::IC, 2);
  ++context->_frame;
  scene->_time += 1;
  scene->_lastStep = 1;
  copy->applyModifier(*context);
  EXPECT_FLOAT_EQ(copy->positions()->data[0].x, std::sin(0.2 * M_PI));
}

TEST_F(MorphTest, DeindexingRegathersEveryTarget) {
  eRef<eGeoArray<uint16_t>> indices = new eGeoArray<uint16_t>(3);
  // Indices 1, 0, 1 become the new vertex order, so target 2 (x = 2 + v, normal x = 20 + v) reads
  // 3, 2, 3 in x and 21 last in normal x.
  indices->data[0] = 1;
  indices->data[1] = 0;
  indices->data[2] = 1;
  set->_indices = indices;
  ASSERT_TRUE(set->deindex());
  const eMorpherTarget* t = morph->_targets[2];
  ASSERT_EQ(t->_positions->count, 3);
  ASSERT_EQ(t->_normals->count, 3);
  EXPECT_EQ(t->_positions->data[0].x, 3);
  EXPECT_EQ(t->_positions->data[1].x, 2);
  EXPECT_EQ(t->_normals->data[2].x, 21);
}

TEST(MorphTargetTest, SameWithinOneMillionth) {
  struct Case {
    int32_t index;
    float delta;
    bool same;
  };
  // Each case adds delta to one component of vertex 1's position, counted from x, so index 3 is w.
  // 5e-7 is within one millionth; 1e-5 is not.
  const Case cases[] = {{0, 0, true}, {0, 0.0000005f, true}, {3, 0.0000005f, true}, {0, 0.00001f, false},
                        {3, 0.00001f, false}};
  for (const Case& c : cases) {
    eRef<eMorpherTarget> a = target(2, 1);
    eRef<eMorpherTarget> b = target(2, 1);
    (&b->_positions->data[1].x)[c.index] += c.delta;
    EXPECT_EQ(a->isSame(b), c.same) << c.delta;
  }
  eRef<eMorpherTarget> a = target(2, 1);
  // Different vertex counts, different normal counts and an object that is not a target all
  // compare unequal.
  EXPECT_FALSE(a->isSame(target(3, 1)));
  a->_normals = points(3, 10, 0);
  EXPECT_FALSE(a->isSame(target(2, 1)));
  EXPECT_FALSE(a->isSame(a->_positions.get()));
}

// A pivot holding a mesh with a morph driven by the pivot; the archive
// stores the controller without class id.
TEST_F(MorphTest, ArchivesKeepTargetsAndTheController) {
  eRef<ePivot> pivot = new ePivot(eString("face"), nullptr);
  morph->_ctrl = controller(pivot);
  // Appending target 1 again makes index 4 the same object as index 1, and loading must keep that
  // sharing instead of making two copies.
  morph->_targets.append(morph->_targets[1]);
  eTriMesh* mesh = new eTriMesh(eString("lips"), pivot, nullptr, eBox3{{0, 0, 0}, {1, 1, 1}});
  mesh->setGeoSet(set);
  morph->_lastFrame = 9;
  eRef<ePivot> back = loadArchive<ePivot>(saved(pivot));
  ASSERT_TRUE(back);
  eTriMesh* m = eKindCast<eTriMesh>(findNode(back, eString("lips")));
  ASSERT_TRUE(m);
  eMorpherMod* loaded = eKindCast<eMorpherMod>(m->getGeoSet()->_modifier);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->_targets.count, 5);
  EXPECT_EQ(loaded->_targets[1], loaded->_targets[4]);
  EXPECT_TRUE(loaded->_targets[3]->isSame(morph->_targets[3]));
  // The frame and scene-time marks come back as -1, so the loaded morph treats its first frame as
  // new.
  EXPECT_EQ(loaded->_lastFrame, -1);
  EXPECT_EQ(loaded->_lastSceneTime, -1);
  ASSERT_TRUE(loaded->_ctrl);
  EXPECT_EQ(loaded->_ctrl->_node.get(), back.get());
  const eIndexBlock& block = loaded->_ctrl->_tracks[0]->_blocks[1];
  EXPECT_EQ(block.second, -7);
  EXPECT_EQ(block.fifth, 0xDEADBEEFu);
  EXPECT_EQ(block.target, 3);

  // Drawn, the loaded mesh mixes targets 2 and 3 like the original.
  back->play(0, 0, 0);
  // As in controller(), 12.5 mixes targets 2 and 3 by 0.25, so vertex 0's x is 0.75·2 + 0.25·3 =
  // 2.25.
  back->newestState()->citt = 12.5f;
  m->getGeoSet()->applyModifier(*context);
  EXPECT_FLOAT_EQ(m->getGeoSet()->positions()->data[0].x, 2.25f);
}

TEST_F(MorphTest, ATargetOfAnotherSizeIsRefusedAtLoad) {
  eRef<eGroup> root = new eGroup;
  eTriMesh* mesh = new eTriMesh(eString("lips"), root, nullptr, eBox3{{0, 0, 0}, {1, 1, 1}});
  mesh->setGeoSet(set);
  // A three-vertex target on a two-vertex mesh saves, but loading must exit with code 1 and a
  // message naming the mesh and the target index.
  morph->_targets[1] = target(3, 1);
  const ArchiveBytes bytes = saved(root);
  EXPECT_EXIT(
      {
        prepareToDie();
        loaded(bytes);
      },
      ::testing::ExitedWithCode(1), "lips: morph target 1 has 3 positions and 3 normals for 2 vertices\\.");
}

}  // namespace
