/*
 * Tests the master camera's ring of sources, where each entry is the follow controller (camera
 * null) or a level camera with a blend progress. It covers cuts, which leave one entry, and
 * blends, which add an entry whose eased progress moves the pose. It also checks the cap of eight
 * entries, that each controller is updated once per sub-step whatever its number of entries, and
 * how many sub-steps a target that wants them is given. The last tests cover sources that die
 * while in the ring, and a pose reset that activates a pending follow request without advancing
 * the clock.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/lang/Msg.h"
#include "core/lang/TypedMsg.h"
#include "tests/game/camera/gamecam_fixture.h"

namespace {

TEST_F(GameCamTest, ABlendBackFromALevelCameraEndsAfter45UnitsWithOneEntry) {
  GameCamCountingFollow follow;
  follow.eye = ePoint3(0, -100, 0);
  makeCurrent(follow);
  ASSERT_EQ(1, camera->sourceCount());
  // makeCurrent requests with a cut and runs one frame, and that frame activates the follow
  // controller with one reset.
  EXPECT_EQ(1, follow.resets) << "activation";

  eCamera* level = makeLevelCamera(ePoint3(500, 0, 200));
  // A cut replaces the ring's only entry with the level camera, and it cancels the follow
  // controller's subjective view once.
  EXPECT_EQ(1, tell(level, "cut_to_camera"));
  EXPECT_EQ(1, camera->sourceCount());
  EXPECT_EQ(level, camera->currentSlaveCamera());
  EXPECT_EQ(1, follow.cancels);
  camera->masterCamera(1);
  EXPECT_EQ(ePoint3(500, 0, 200), camera->getLocal().position);

  // The blend back adds an entry for the follow controller with progress 0. That calls takeOver
  // once and, because the follow target is null, hardReset once.
  EXPECT_EQ(1, tell(level, "blend_to_game_camera"));
  ASSERT_EQ(2, camera->sourceCount());
  EXPECT_EQ(nullptr, camera->currentSlaveCamera());
  EXPECT_EQ(1, follow.takeOvers);
  EXPECT_EQ(1, follow.hardResets) << "no entry named the follow target";
  const float startClock = camera->getClock();
  // A step reads the progress at its start: 0, then 20 / 45, eased to 0.3951
  // of the way from the level camera, then 45 / 45, which retires it.
  camera->masterCamera(20);
  EXPECT_EQ(0, camera->entry(1).progress);
  camera->masterCamera(25);
  EXPECT_NEAR(20.f / 45, camera->entry(1).progress, 1e-6f);
  const float w = easeInOut(20.f / 45, 0.5f, 0.5f);
  EXPECT_NEAR(0.3951f, w, 1e-4f);
  // With w = 0.3951 the pose is still 60.49% of the level camera's x of 500, about 302.45.
  EXPECT_NEAR(500 * (1 - w), camera->getLocal().position.x, 1e-3f);
  EXPECT_EQ(2, camera->sourceCount());
  camera->masterCamera(1);
  // The step that reads 45 / 45 retires the level camera's entry. The follow entry then sits alone
  // at progress 1, on the follow eye.
  EXPECT_EQ(1, camera->sourceCount());
  EXPECT_FLOAT_EQ(1, camera->entry(0).progress);
  EXPECT_EQ(ePoint3(0, -100, 0), camera->getLocal().position);
  // The three frames add 20 + 25 + 1 = 46 to the clock.
  EXPECT_FLOAT_EQ(startClock + 46, camera->getClock());

  // Back on the follow controller alone: cutting to it changes nothing.
  const int32_t resets = follow.resets;
  EXPECT_EQ(1, tell(level, "cut_to_game_camera"));
  EXPECT_EQ(resets, follow.resets);
  EXPECT_EQ(1, camera->sourceCount());
  // Told to the master camera directly, the blend adds nothing because no slave camera is current.
  EXPECT_EQ(1, tell(camera, "blend_to_game_camera"));
  EXPECT_EQ(1, camera->sourceCount()) << "no slave camera is current";
}

TEST_F(GameCamTest, CuttingBackDuringABlendLeavesTheFollowEntryAlone) {
  GameCamCountingFollow follow;
  makeCurrent(follow);
  eCamera* level = makeLevelCamera(ePoint3(500, 0, 200));
  camera->cutToCamera(level, 0);
  camera->blendToCamera(nullptr, 0);
  ASSERT_EQ(2, camera->sourceCount());
  const int32_t resets = follow.resets;
  // A cut while blending drops the ring to the follow entry. It resets the follow controller once
  // more and sets that entry's progress to 1.
  camera->handleMessage(eRef<eMsg>(new eMsg(eString("cut_to_game_camera"))));
  EXPECT_EQ(1, camera->sourceCount());
  EXPECT_EQ(resets + 1, follow.resets);
  EXPECT_EQ(nullptr, camera->entry(0).camera);
  EXPECT_FLOAT_EQ(1, camera->entry(0).progress);
}

TEST_F(GameCamTest, NineOverlappingBlendsKeepTheEightNewestEachVisitedOnce) {
  GameCamCountingFollow follow;
  makeCurrent(follow);
  std::vector<eCamera*> levels;
  // Each blend adds one entry. The follow entry plus nine cameras would make ten, so the two
  // oldest are dropped to keep eight.
  for (int32_t i = 0; i < 9; ++i) {
    levels.push_back(makeLevelCamera(ePoint3(float(i), 0, 0)));
    camera->blendToCamera(levels.back(), 0);
  }
  ASSERT_EQ(8, camera->sourceCount());
  EXPECT_EQ(levels[1], camera->entry(0).camera) << "the follow entry and the first camera dropped";
  EXPECT_EQ(levels[8], camera->entry(7).camera);
  const int32_t followUpdates = follow.updates;
  // One frame updates each level camera left in the ring once. The follow controller and
  // levels[0], both dropped, are not updated.
  camera->masterCamera(1);
  EXPECT_EQ(followUpdates, follow.updates);
  for (int32_t i = 0; i < 9; ++i) EXPECT_EQ(i == 0 ? 0 : 1, countingOf(levels[i])->updates) << "camera " << i;
}

TEST_F(GameCamTest, BlendingBackAndForthUpdatesEachControllerOncePerSubStep) {
  GameCamCountingFollow follow;
  makeCurrent(follow);
  eCamera* level = makeLevelCamera(ePoint3(500, 0, 200));
  camera->blendToCamera(level, 0);
  camera->masterCamera(10);
  camera->blendToCamera(nullptr, 0);
  camera->masterCamera(10);
  camera->blendToCamera(level, 0);
  // The ring now holds follow, level, follow, level. The frame below must still update each of the
  // two controllers only once.
  ASSERT_EQ(4, camera->sourceCount());
  const int32_t followUpdates = follow.updates, levelUpdates = countingOf(level)->updates;
  camera->masterCamera(1);
  EXPECT_EQ(followUpdates + 1, follow.updates);
  EXPECT_EQ(levelUpdates + 1, countingOf(level)->updates);
}

// A target with no actor that counts its per-step updates.
class GameCamCountingTarget : public eCameraTarget {
 public:
  // Runs the base update and then records the fraction, so the test can count sub-steps and see
  // that the last one ends at 1.
  void update(float dt, float fraction) override {
    eCameraTarget::update(dt, fraction);
    fractions.push_back(fraction);
  }
  std::vector<float> fractions;
};

TEST_F(GameCamTest, ATargetThatWantsSubStepsGetsOneToThree) {
  struct Case {
    float dt;
    int32_t steps;
  };
  // Up to 0.2 gives one step, up to 0.4 gives two, and anything larger that is finite gives three,
  // including 1e30. Zero, negative, NaN and infinite dt give one.
  const Case cases[] = {{0.2f, 1}, {0.21f, 2}, {0.4f, 2}, {0.41f, 3}, {5, 3}, {0, 1}, {-5, 1},
                        {NAN, 1},    {INFINITY, 1}, {-INFINITY, 1}, {1e30f, 3}};
  for (const Case& c : cases) EXPECT_EQ(c.steps, eGameCamera::subStepCount(c.dt)) << c.dt;

  eRef<GameCamCountingTarget> target = new GameCamCountingTarget;
  GameCamCountingFollow follow;
  follow.eye = ePoint3(0, -500, 0);
  follow.target = target;
  makeCurrent(follow);
  // With a follow target, each sub-step updates the follow controller once and the target once. A
  // dt of 0.41 therefore gives three of each, ending at fraction 1.
  for (const Case& c : {Case{0.2f, 1}, Case{0.41f, 3}}) {
    target->fractions.clear();
    const int32_t updates = follow.updates;
    camera->masterCamera(c.dt);
    EXPECT_EQ(c.steps, follow.updates - updates) << c.dt;
    ASSERT_EQ(size_t(c.steps), target->fractions.size()) << c.dt;
    EXPECT_FLOAT_EQ(1, target->fractions.back());
  }
  camera = nullptr;  // before the target
}

TEST_F(GameCamTest, ADyingSourceLeavesTheRing) {
  GameCamCountingFollow follow;
  makeCurrent(follow);
  eRef<eCamera> level = makeLevelCamera(ePoint3(500, 0, 200));
  camera->blendToCamera(level, 0);
  camera->masterCamera(5);
  // Detaching and releasing the level camera removes its entry at once, and the next frame leaves
  // no slave current.
  level->detachFromParent();
  level = nullptr;
  EXPECT_EQ(1, camera->sourceCount());
  camera->masterCamera(1);
  EXPECT_EQ(nullptr, camera->currentSlaveCamera());
  {
    GameCamCountingFollow second;
    // Requested without a cut, the second controller becomes the follow controller only on the
    // next frame. The blend then adds its entry.
    camera->requestFollowCtrl(&second, false);
    camera->masterCamera(1);
    EXPECT_EQ(&second, camera->getFollowCtrl());
    camera->blendToCamera(nullptr, 0);
    EXPECT_EQ(2, camera->sourceCount());
  }
  // When the second controller goes out of scope, its entry and the follow controller pointer are
  // cleared. The first controller's entry stays, and a later frame still runs.
  EXPECT_EQ(nullptr, camera->getFollowCtrl());
  EXPECT_EQ(1, camera->sourceCount()) << "the first controller's entry stays";
  camera->masterCamera(1);
}

}  // namespace

namespace {

TEST_F(GameCamTest, APoseResetActivatesTheRequestAndPlacesTheCameraWithoutTime) {
  GameCamCountingFollow follow;
  follow.eye = ePoint3(0, -300, 50);
  // The same request twice still gives a single activation when reset runs.
  camera->requestFollowCtrl(&follow, true);
  camera->requestFollowCtrl(&follow, true);
  // The pose reset activates the pending request and updates the follow controller once to place
  // the camera on its eye. It does not advance the clock or the manual X.
  camera->reset(nullptr);
  EXPECT_EQ(1, follow.resets) << "one activation";
  ASSERT_EQ(1, camera->sourceCount());
  EXPECT_EQ(1, follow.updates);
  EXPECT_EQ(ePoint3(0, -300, 50), camera->getLocal().position);
  EXPECT_EQ(0, camera->getClock());
  EXPECT_EQ(0, camera->getManualX());

  // The controller already current asks again: nothing is pending.
  camera->requestFollowCtrl(&follow, false);
  camera->masterCamera(1);
  EXPECT_EQ(1, follow.resets);
}

}  // namespace
