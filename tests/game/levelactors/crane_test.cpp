// The crane game: the countdown's steps at whole and mixed frame steps, the
// treasures on the HUD and "perfect", the arm's inertia inside its field
// with the extra positions of the two nodes, the arm voices on the ambient
// emitter easing toward silence and replaced by a second start, the
// restart, the item question, and the
// fatal begin without a node or a pad.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "anim/Animate.h"
#include "anim/ExtraCtrl.h"
#include "app/PadGadget.h"
#include "audio/Emitter.h"
#include "audio/Voice.h"
#include "platform/sound.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/levelactors/Dzwig.h"
#include "tests/game/levelactors/rigged_fixture.h"
#include "tests/support/death_output.h"
#include "zib2/game/LevelList.h"

namespace {

using CraneCountTest = CraneTest;
using CraneArmTest = CraneTest;
using CraneDeathTest = CraneTest;

// One crane frame of dt, as its actor's player runs it.
void craneFrame(eDzwig* gadget, float dt) {
  eAnimate player;
  player._lastStep = dt;
  gadget->update(player);
}

TEST_F(CraneCountTest, TheCountdownTakesATreasureOnlyWhenItsStepsHitAMultipleOfFifty) {
  ThrowMailbox* ui = makeListener("UserInterfaceGadget", ePoint3(0, 0, 500));
  ThrowMailbox* actor = makeCrane();
  for (int i = 0; i < 3; ++i) tellFloat(actor, "addCoins", 1);
  EXPECT_EQ("setSkarbs=1@0 setSkarbs=2@0 setSkarbs=3@0", ui->joined({"setSkarbs", "hideUI"}));
  ui->heard.clear();
  EXPECT_EQ(1, tell(actor, "countMoney"));
  // At whole ticks the steps run 10, 30, 40, 60, 70, 90, 100 and on by 30
  // every two ticks: of the multiples of 50 only 100, 150, 250, 300, ...
  // are hit, at ticks 7, 10, 17, 20, ...
  const int32_t kWholeSteps[] = {10, 30, 40, 60, 70, 90, 100, 120, 130, 150, 160, 180, 190, 210, 220, 240, 250};
  for (size_t i = 0; i < std::size(kWholeSteps); ++i) {
    frame = int32_t(i) + 1;
    EXPECT_TRUE(crane->_counting) << "tick " << frame;
    craneFrame(crane, 1);
    EXPECT_EQ(kWholeSteps[i], crane->_countSteps) << "tick " << frame;
  }
  EXPECT_EQ("setSkarbs=2@7 setSkarbs=1@10 setSkarbs=0@17 hideUI@17", ui->joined({"setSkarbs", "hideUI"}));
  EXPECT_FALSE(crane->_counting);
  craneFrame(crane, 1);
  EXPECT_EQ(250, crane->_countSteps);

  // Mixed steps from 250: 2 adds 30 (timer 3), 0.5 nothing (0.75), 1 adds
  // 20 (2.25) and hits 300, 4 adds 60 and steps over 350, 0.4 carries the
  // timer to 0.85, 2 adds 30, and 0.4 reaches 1.45 and hits 400.
  struct MixedStep {
    float dt;
    int32_t steps;
    float treasures;
  };
  const MixedStep kMixed[] = {{2, 280, 5},    {0.5f, 280, 5}, {1, 300, 4},   {4, 360, 4},
                              {0.4f, 360, 4}, {2, 390, 4},    {0.4f, 400, 3}};
  crane->_treasures = 5;
  tell(actor, "countMoney");
  ui->heard.clear();
  for (const MixedStep& s : kMixed) {
    craneFrame(crane, s.dt);
    EXPECT_EQ(s.steps, crane->_countSteps) << s.dt;
    EXPECT_EQ(s.treasures, crane->_treasures) << s.dt;
  }
  EXPECT_EQ("setSkarbs=4@17 setSkarbs=3@17", ui->joined({"setSkarbs", "hideUI"}));
}

TEST_F(CraneCountTest, TheTwentiethAndEveryLaterCoinIsPerfectAndNoHudShowsNothing) {
  ThrowMailbox* actor = makeCrane();
  // Without the HUD the coins are counted, nothing is shown, the countdown never runs.
  for (int i = 0; i < 25; ++i) tellFloat(actor, "addCoins", 1);
  EXPECT_EQ(25, crane->_treasures);
  EXPECT_EQ("", actor->joined({"perfect"}));
  tell(actor, "countMoney");
  for (int i = 0; i < 20; ++i) craneFrame(crane, 1);
  EXPECT_EQ(0, crane->_countSteps);
  EXPECT_EQ(25, crane->_treasures);

  ThrowMailbox* ui = makeListener("UserInterfaceGadget", ePoint3(0, 0, 500));
  crane->_ui = ui;  // as a begin after the HUD came would find it
  crane->restart();
  for (int i = 0; i < 21; ++i) {
    frame = i + 1;
    tellFloat(actor, "addCoins", 1);
  }
  EXPECT_EQ("perfect@20 perfect@21", actor->joined({"perfect"}));
  EXPECT_EQ("setSkarbs=20@20 setSkarbs=21@21", ui->joined({"setSkarbs=20", "setSkarbs=21"}));
}

TEST_F(CraneArmTest, TheArmGlidesInsideItsFieldAndTheVoicesFadeWhenTheStickIsReleased) {
  ThrowMailbox* actor = makeCrane("  prop crane.xRange = 100\n  prop crane.yRange = 40\n  prop crane.xSpeed = 5");
  eTransform* xNode = eKindCast<eTransform>(actor->findNodeByName(eString("dirX")));
  eTransform* yNode = eKindCast<eTransform>(actor->findNodeByName(eString("dirY")));
  eExtraPosMultiCtrl* xCtrl = eKindCast<eExtraPosMultiCtrl>(xNode->getSRPCtrl());
  eExtraPosMultiCtrl* yCtrl = eKindCast<eExtraPosMultiCtrl>(yNode->getSRPCtrl());
  ASSERT_NE(nullptr, xCtrl);
  ASSERT_NE(nullptr, yCtrl);
  EXPECT_FALSE(xCtrl->_scaleMode);
  // The nodes keep their places under the offsets.
  EXPECT_EQ(ePoint3(10, 0, 0), xCtrl->evaluate(static_cast<const eAnimate*>(nullptr)).position);

  // Idle: no step runs before "start", and the time carried is capped at 8.
  HeroWorldTest::holdStick(cranePad, 1, 1);
  craneFrame(crane, 20);
  EXPECT_EQ(0, crane->_x);
  EXPECT_EQ(8, crane->_stepTimer);
  crane->_stepTimer = 0;
  ASSERT_EQ(1, tell(actor, "start"));
  eSndEmiter* speaker = ambient();
  ASSERT_NE(nullptr, speaker);
  ASSERT_EQ(2, speaker->soundCount());
  EXPECT_EQ(crane->_voiceX, speaker->soundAt(0));
  EXPECT_EQ(crane->_voiceY, speaker->soundAt(1));
  EXPECT_TRUE(crane->_voiceX->isLooped());

  // One tick is two steps: vx 0.4 then 0.768, x -0.4 then -1.168.
  craneFrame(crane, 1);
  EXPECT_FLOAT_EQ(0.768f, crane->_vx);
  EXPECT_FLOAT_EQ(-1.168f, crane->_x);
  EXPECT_FLOAT_EQ(0.6144f, crane->_vy);  // ySpeed 4
  EXPECT_FLOAT_EQ(0.9344f, crane->_y);
  EXPECT_EQ(ePoint3(0, crane->_x, 0), yCtrl->getOffset());
  EXPECT_EQ(ePoint3(crane->_y, 0, 0), xCtrl->getOffset());
  EXPECT_FLOAT_EQ(0.768f / 5 * 1.4f, crane->_soundX->_targetVolume);
  EXPECT_FLOAT_EQ(0.5f * 0.768f / 5 * 1.4f + 0.5f, crane->_soundX->_targetPitch);
  EXPECT_EQ(0.8f, crane->_soundX->_pitchScale);
  EXPECT_FLOAT_EQ(0.6144f / 4, crane->_soundY->_targetVolume);
  EXPECT_EQ(0.7f, crane->_soundY->_pitchScale);
  // Held long, the arm stops at the field's edges: x at -50, y at 20; the
  // voices at full speed are capped at 1.
  for (int i = 0; i < 60; ++i) craneFrame(crane, 1);
  EXPECT_EQ(-50, crane->_x);
  EXPECT_EQ(20, crane->_y);
  EXPECT_EQ(1, crane->_soundX->_targetVolume);
  EXPECT_EQ(1, crane->_soundX->_targetPitch);

  // Released: each step keeps 0.92 of the speed.
  HeroWorldTest::holdStick(cranePad, 0, 0);
  const float vx = crane->_vx;
  craneFrame(crane, 0.5f);
  EXPECT_FLOAT_EQ(0.92f * vx, crane->_vx);
  craneFrame(crane, 1);
  EXPECT_FLOAT_EQ(0.92f * 0.92f * 0.92f * vx, crane->_vx);
  for (int i = 0; i < 200; ++i) craneFrame(crane, 1);
  EXPECT_NEAR(0, crane->_vx, 1e-6f);
  EXPECT_NEAR(0, crane->_soundY->_targetVolume, 1e-6f);
  EXPECT_NEAR(0.5f, crane->_soundY->_targetPitch, 1e-6f);

  // The voices ease a tenth of the way each update of the emitter.
  eSound* voice = crane->_voiceY;
  eDzwigSoundCallback* eased = crane->_soundY;
  eased->_currentVolume = 1;
  eased->_currentPitch = 1;
  speaker->updateSound(voice, 1, 1);
  EXPECT_FLOAT_EQ(0.9f, eased->_currentVolume);
  EXPECT_FLOAT_EQ(0.35f * 0.9f, voice->getVolume());
  EXPECT_FLOAT_EQ(0.95f, eased->_currentPitch);
  EXPECT_FLOAT_EQ(0.95f * 0.7f, voice->getPitch());
  for (int i = 0; i < 300; ++i) speaker->updateSound(voice, 1, float(i + 2));
  EXPECT_NEAR(0, voice->getVolume(), 1e-6f);
  EXPECT_NEAR(0.5f * 0.7f, voice->getPitch(), 1e-6f);
  // The back end plays no lower than half the sample's rate.
  uint32_t rate = 0;
  voice->getVoice()->getBuffer()->getFrequency(&rate);
  EXPECT_EQ(11025u, rate);
  EXPECT_FALSE(voice->isFinished()) << "the hook keeps the sound";

  // Restart: back at rest with both offsets zero, the voices told silence.
  crane->restart();
  EXPECT_EQ(0, crane->_x);
  EXPECT_EQ(0, crane->_y);
  EXPECT_EQ(0, crane->_vx);
  EXPECT_FALSE(crane->_started);
  EXPECT_EQ(ePoint3(), xCtrl->getOffset());
  EXPECT_EQ(ePoint3(), yCtrl->getOffset());
  EXPECT_EQ(0, crane->_soundX->_targetVolume);
  EXPECT_EQ(0.5f, crane->_soundX->_targetPitch);
  HeroWorldTest::holdStick(cranePad, 1, 0);
  craneFrame(crane, 1);
  EXPECT_EQ(0, crane->_x) << "idle again until start";
}

TEST_F(CraneArmTest, ASecondStartReplacesTheArmVoicesAndEndStopsThem) {
  ThrowMailbox* actor = makeCrane();
  ASSERT_EQ(1, tell(actor, "start"));
  eSndEmiter* speaker = ambient();
  ASSERT_NE(nullptr, speaker);
  const eRef<eSound> firstX = crane->_voiceX, firstY = crane->_voiceY;
  ASSERT_EQ(1, tell(actor, "start"));
  EXPECT_TRUE(firstX->isFinished());
  EXPECT_TRUE(firstY->isFinished());
  // The emitter drops finished sounds at its next update.
  speaker->update(nullptr, 1, 1, nullptr, false);
  ASSERT_EQ(2, speaker->soundCount());
  EXPECT_EQ(crane->_voiceX, speaker->soundAt(0));
  EXPECT_EQ(crane->_voiceY, speaker->soundAt(1));
  const eRef<eSound> secondX = crane->_voiceX;
  actor->end();
  EXPECT_TRUE(secondX->isFinished());
  speaker->update(nullptr, 1, 2, nullptr, false);
  EXPECT_EQ(0, speaker->soundCount());
}

TEST_F(CraneCountTest, TheItemQuestionCountsAThousandOfKindZeroInSlotSix) {
  ThrowMailbox* actor = makeCrane();
  const eRef<eIntMsg> query = new eIntMsg(eString("getItemToCollectTypeTo"), -1);
  EXPECT_EQ(1, actor->handleMessage(query));
  EXPECT_EQ(0x03E80600, query->_arg);
  const eRef<eLevelDesc> desc = new eLevelDesc(eString("crane;0"));
  EXPECT_TRUE(desc->countItem(actor, true, true));
  EXPECT_EQ(1000, desc->_totals[0]);
  EXPECT_EQ(1000, desc->_collected[0]);
  // The nodes given later are kept; the arm still moves the ones bound at begin.
  eTransform* other = addBone(scene, "other");
  EXPECT_EQ(1, tell(actor, "setDirXTransform", other));
  EXPECT_EQ(other, crane->_nodeX.get());
  EXPECT_EQ(-1, tell(actor, "setDirYTransform"));
}

TEST_F(CraneDeathTest, BeginNeedsBothNodesAndThePad) {
  EXPECT_DEATH(
      {
        prepareToDie();
        makeCrane("  prop crane.dirXTransform = \"x\"");
      },
      escaped("no transform named : 'x' in actor : 'crane'"));
  EXPECT_DEATH(
      {
        prepareToDie();
        makeRigged("crane", "?actor Crane {\n  gadget eDzwig crane\n  default state Play { }\n}\n", ePoint3(),
                   [](Actor* a) {
                     addBone(a, "dirX");
                     addBone(a, "dirY");
                   });
      },
      escaped("'eDzwig' needs ePadGadget!"));
}

}  // namespace
