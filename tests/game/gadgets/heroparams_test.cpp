/*
 * Tests the eHeroParams lever gadget. At begin it looks up the hero through
 * theGameFlowHooks.getHero and keeps that hero's ePhysicsParamBlock. It then passes beginNoUpGoing
 * and endNoUpGoing on to the block. The fixture points getHero at paramsTestHero for the length of
 * each test and restores the saved hook in TearDown.
 */
#include <gtest/gtest.h>

#include "app/GameServices.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/gadgets/HeroParams.h"
#include "tests/game/gadgets/gadgets_fixture.h"

namespace {

// The hero the game flow answers while a test runs.
eNode* paramsTestHero = nullptr;

class HeroParamsTest : public GadgetSceneTest {
 protected:
  void SetUp() override {
    GadgetSceneTest::SetUp();
    savedGetHero = theGameFlowHooks.getHero;
    // A lambda without captures converts to the plain function pointer that the hook holds.
    theGameFlowHooks.getHero = [] { return paramsTestHero; };
  }
  void TearDown() override {
    theGameFlowHooks.getHero = savedGetHero;
    paramsTestHero = nullptr;
    GadgetSceneTest::TearDown();
  }
  // The hero, with or without a parameter block, then a lever that switches it.
  void makeHeroAndLever(bool withBlock) {
    Actor* hero = makeActor("hero", withBlock ? "?actor Hero { gadget ePhysicsParamBlock params default state Idle {} }"
                                              : "?actor Hero { default state Idle { } }");
    // The result is null when the hero's script declares no ePhysicsParamBlock.
    block = gadgetOf<ePhysicsParamBlock>(hero);
    // Set before the lever actor is made and begun, because the lever's begin is where the block
    // is looked up.
    paramsTestHero = hero;
    Actor* other = makeActor("lever", "?actor Lever { gadget eHeroParams heroParams default state Idle { } }");
    lever = gadgetOf<eHeroParams>(other);
  }
  static eRef<eMsg> beginNoUpGoing(float value) { return new eRefMsg(eString("beginNoUpGoing"), new eFloat(value)); }
  static eRef<eMsg> endNoUpGoing() { return new eMsg(eString("endNoUpGoing")); }

  eNode* (*savedGetHero)() = nullptr;
  ePhysicsParamBlock* block = nullptr;
  eHeroParams* lever = nullptr;
};

TEST_F(HeroParamsTest, TheLeverSwitchesTheHerosBlock) {
  makeHeroAndLever(true);
  ASSERT_NE(nullptr, block);
  EXPECT_EQ(block, lever->_block.get());
  EXPECT_FALSE(block->isNoUpGoing());
  // Until a message sets a value, the block reports -999.999.
  EXPECT_FLOAT_EQ(-999.999f, block->getNoUpGoingValue());

  const eRef<eMsg> on = beginNoUpGoing(12.5f);
  EXPECT_EQ(1, lever->handleMessage(on));
  EXPECT_TRUE(block->isNoUpGoing());
  EXPECT_EQ(12.5f, block->getNoUpGoingValue());
  // The lever sends on the same message object, so its sender now reads as the lever gadget.
  EXPECT_EQ(lever, on->_sender) << "sent on by the lever's gadget";

  EXPECT_EQ(1, lever->handleMessage(endNoUpGoing()));
  EXPECT_FALSE(block->isNoUpGoing());
  EXPECT_EQ(12.5f, block->getNoUpGoingValue()) << "the value stays for the next switch";

  block->handleMessage(beginNoUpGoing(3));
  EXPECT_TRUE(block->isNoUpGoing());
  // restart switches no-up-going off but keeps the last value, 3.
  block->restart();
  EXPECT_FALSE(block->isNoUpGoing());
  EXPECT_EQ(3, block->getNoUpGoingValue());
  const eRef<eMsg> other = new eMsg(eString("noUpGoing"));
  // A name other than the two switch messages is not taken, and both gadgets answer -1.
  EXPECT_EQ(-1, block->handleMessage(other));
  EXPECT_EQ(-1, lever->handleMessage(other));
}

TEST_F(HeroParamsTest, WithoutAHeroBlockTheLeverStillAnswers) {
  makeHeroAndLever(false);
  EXPECT_EQ(nullptr, lever->_block.get());
  EXPECT_EQ(1, lever->handleMessage(beginNoUpGoing(5)));
  EXPECT_EQ(1, lever->handleMessage(endNoUpGoing()));

  // A block found at one begin is let go at the next without a hero.
  GadgetSceneTest::TearDown();
  GadgetSceneTest::SetUp();
  makeHeroAndLever(true);
  // With no hero, the lever's second begin drops the block it found before, so the switch message
  // is still answered but no longer reaches the block.
  paramsTestHero = nullptr;
  lever->begin(lever->_owner, nullptr);
  EXPECT_EQ(nullptr, lever->_block.get());
  EXPECT_EQ(1, lever->handleMessage(beginNoUpGoing(5)));
  EXPECT_FALSE(block->isNoUpGoing());
}

}  // namespace
