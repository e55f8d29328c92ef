// Full-screen operations: the post-draw registration of the family, its
// script vocabulary, the static fader drawn through the screen-overlay hook
// (over a white frame in the test window), the static pool and the game
// flow's fade seam.
#include "particle/FSOp.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <iostream>
#include <string>

#include "app/Application.h"
#include "app/GlutShell.h"
#include "app/Profiler.h"
#include "audio/MusicManager.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "hud/FadeSpriteHooks.h"
#include "jix/StaticPool.h"
#include "particle/ParticleLibrary.h"
#include "scene/DebugKeys.h"
#include "scene/Scene.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/stream_capture.h"

namespace {

// A member of the family that uses the post-draw list, as the torpedo view will.
class PostDrawProbeOp : public eFSOp {};

// Each test opens the GL test window, resets the full-screen state and makes a fresh eApplication.
// TearDown undoes the same steps and also clears the '\\' debug key count and the profiler, so a
// test that pages the debug graph leaves nothing behind.
class FullScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glwin::begin();
    // The reset runs before the application is made, so hook and registration state from an
    // earlier test is gone before this one's application exists.
    resetFullScreenState();
    app = new eApplication;
  }
  void TearDown() override {
    resetFullScreenState();
    setDebugKeyCount('\\', 0);
    resetProfiler();
    delete app;
    // previous was read when the fixture was constructed, before SetUp, so this puts back the
    // scene that was current before the test.
    eScene::setCurrent(previous);
  }
  // The frame under the overlay: white, as a lit scene would leave it.
  static void whiteFrame() {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The clear colour goes back to black so that later clears elsewhere in the test are not
    // white.
    glClearColor(0, 0, 0, 0);
  }
  // A white frame with the screen overlay drawn over it: the centre's red.
  static uint32_t overlaidRed() {
    whiteFrame();
    callScreenOverlay();
    // centre() packs the pixel as 0xRRGGBB (a green overlay reads 0x00FF00 further down), so the
    // shift leaves the red byte. Black at alpha a over white gives about 255 × (1 − a).
    return glwin::centre() >> 16;
  }
  static int32_t send(eObject* target, const char* name, eRefCounter* argument = nullptr) {
    // With an argument the message is an eRefMsg carrying it, otherwise a bare eMsg.
    // handleMessage's return value is what the tests check: 1 answered and -1 not answered.
    const eRef<eMsg> m = argument ? new eRefMsg(eString(name), argument) : new eMsg(eString(name));
    return target->handleMessage(m);
  }
  static GLint depthFunction() {
    GLint f = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &f);
    return f;
  }

  // This initializer runs before SetUp creates the application, so it holds the scene that was
  // current before the test.
  eScene* previous = eScene::getCurrent();
  eApplication* app = nullptr;
};
using FullScreenDeathTest = FullScreenTest;

// A second begin only logs and does not add a second entry. begin sets _application and end clears
// it. A second end only logs.
TEST_F(FullScreenTest, PostDrawRegistrationHoldsOnceAndWarnsOnRepeats) {
  const eRef<PostDrawProbeOp> op = new PostDrawProbeOp;
  StreamCapture log(std::clog);
  op->begin(nullptr, nullptr);
  op->begin(nullptr, nullptr);
  ASSERT_EQ(app->getPostDrawCallbacks().count, 1);
  EXPECT_EQ(app->getPostDrawCallbacks()[0], static_cast<ePostDrawCallback*>(op.get()));
  EXPECT_EQ(op->_application, app);
  EXPECT_EQ(log.text(), "eFSOp::begin() PostDrawCallback already registered.\n");

  op->end(nullptr, nullptr);
  EXPECT_EQ(app->getPostDrawCallbacks().count, 0);
  op->end(nullptr, nullptr);
  EXPECT_EQ(log.text(),
            "eFSOp::begin() PostDrawCallback already registered.\n"
            "eFSOp::end() PostDrawCallback already unregistered.\n");
  EXPECT_EQ(op->_application, nullptr);
}

// An end while a second application exists logs, forgets _application and leaves the entry in the
// first application's list, which the test then removes by hand.
TEST_F(FullScreenTest, AnEndInAnotherApplicationOnlyForgetsTheRegistration) {
  const eRef<PostDrawProbeOp> op = new PostDrawProbeOp;
  op->begin(nullptr, nullptr);
  eApplication* second = new eApplication;
  {
    StreamCapture log(std::clog);
    op->end(nullptr, nullptr);
    EXPECT_EQ(log.text(), "eFSOp::end() PostDrawCallback registered in other application.\n");
  }
  EXPECT_EQ(op->_application, nullptr);
  EXPECT_EQ(app->getPostDrawCallbacks().count, 1) << "left in the first application's list";
  app->removePostDrawCallback(op);
  delete second;

  // Without a current application nothing registers and nothing is said.
  StreamCapture log(std::clog);
  op->begin(nullptr, nullptr);
  op->end(nullptr, nullptr);
  EXPECT_EQ(op->_application, nullptr);
  EXPECT_EQ(log.text(), "");
}

// Dropping the last eRef to a begun operation removes it from its application's list.
TEST_F(FullScreenTest, AnOperationThatDiesLeavesTheListOfItsApplication) {
  {
    const eRef<PostDrawProbeOp> op = new PostDrawProbeOp;
    op->begin(nullptr, nullptr);
  }
  EXPECT_EQ(app->getPostDrawCallbacks().count, 0);
}

// setColor takes only an eFloatTriple, and it answers -1 even when it does change the colour. The
// blend is to 1 over 30 from a restart at scene time 0, so at time 15 it is halfway, and easing
// that is symmetric at both ends still gives 0.5 there.
TEST_F(FullScreenTest, SetColorAnswersNotHandledAndAlphaFollowsTheScenesClock) {
  eFSSprite* sprite = theFSSprite();
  EXPECT_EQ(send(sprite, "setColor", new eFloatTriple(0.25f, 0.5f, 0.75f)), -1);
  EXPECT_EQ(sprite->_color, ePoint3(0.25f, 0.5f, 0.75f));
  EXPECT_EQ(send(sprite, "setColor", new eFloat(1)), -1);
  EXPECT_EQ(sprite->_color, ePoint3(0.25f, 0.5f, 0.75f)) << "another argument changes nothing";

  EXPECT_EQ(send(sprite, "alpha.set", new eFloat(0.75f)), 1);
  EXPECT_EQ(sprite->alpha(), 0.75f);
  // The restart puts alpha at 0 and starts the blend's clock on the application's scene.
  sprite->restart();  // on the application's scene, at its time 0
  EXPECT_EQ(sprite->alpha(), 0);
  EXPECT_EQ(send(sprite, "alpha.blend", new eFloatPair(1, 30)), 1);
  app->_scene->_time = 15;
  EXPECT_FLOAT_EQ(sprite->alpha(), 0.5f) << "halfway, eased at both ends";
  app->_scene->_time = 30;
  EXPECT_EQ(sprite->alpha(), 1);
  EXPECT_EQ(send(sprite, "alpha.setDefault"), 1);
  EXPECT_EQ(sprite->alpha(), 0);

  // eFSMB answers the same vocabulary and its begin puts alpha back to 0.
  eFSMB* silent = theFSMB();
  EXPECT_EQ(send(silent, "alpha.set", new eFloat(0.5f)), 1);
  EXPECT_EQ(send(silent, "setColor", new eFloatTriple(0, 0, 0)), -1);
  EXPECT_EQ(silent->_color, ePoint3(0, 0, 0));
  // Unlike PostDrawProbeOp, eFSMB's begin adds no post-draw callback; it only resets alpha to 0.
  silent->begin(nullptr, nullptr);
  EXPECT_EQ(silent->alpha(), 0);
  EXPECT_EQ(app->getPostDrawCallbacks().count, 0);
  silent->end(nullptr, nullptr);

  // A class-level question lists "setColor" and the alpha family.
  struct Names : eEnumMsg {
    void enumMessage(const char* name, const eTypeInfo*) override { text += std::string(name) + " "; }
    std::string text;
  } names;
  // The dispatcher is asked with no object, only the enumeration message, and it answers -1.
  EXPECT_EQ(eFSMB::typeInfo.dispatcher(nullptr, &names), -1);
  EXPECT_EQ(names.text, "setColor alpha.blend alpha.blend alpha.set alpha.setDefault alpha.blendDefault ");
}

TEST_F(FullScreenTest, ABlendAfterItsScenesDeathRunsOnNoClock) {
  eFSSprite* sprite = theFSSprite();
  {
    // The level scene is created inside this block, so its last eRef goes at the closing brace
    // while the blend begun at its time 40 is still running.
    eKeepCurrentScene keep;
    eRef<eScene> level = new eScene;
    level->_time = 40;
    sprite->restart();
    EXPECT_EQ(send(sprite, "alpha.blend", new eFloatPair(1, 30)), 1);
  }
  // The player it blended on is gone: that blend ends at its target, and a
  // new one stands at its start, at time 0 for good.
  EXPECT_EQ(send(sprite, "alpha.blend", new eFloatPair(0.5f, 10)), 1);
  EXPECT_EQ(sprite->alpha(), 1);
}

TEST_F(FullScreenTest, TheFaderDarkensTheFrameThroughTheOverlayHook) {
  eFSSprite* sprite = theFSSprite();
  sprite->begin(nullptr, nullptr);
  send(sprite, "setColor", new eFloatTriple(0, 0, 0));
  // Each row is an alpha and a hidden flag, with the red expected on white under a black overlay.
  // For example, 0.25 gives 255 × 0.75 = 191.25, so 191. Alpha -1 leaves the white untouched, and
  // a hidden sprite draws nothing.
  const struct {
    float alpha;
    bool hidden;
    uint32_t red;
  } cases[] = {
      {0.5f, false, 128},  // 255 x (1 - 0.5), rounded either way
      {0.25f, false, 191},
      {1, false, 0},
      {0, false, 255},
      {-1, false, 255},
      {0.5f, true, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "alpha " << c.alpha << (c.hidden ? " hidden" : ""));
    sprite->_alpha.set(c.alpha);
    sprite->_hidden = c.hidden;
    // The depth function is set to GL_LESS first so the check below can tell whether the overlay
    // changed it. It reads GL_LEQUAL after a drawn frame and GL_LESS after a hidden one.
    glDepthFunc(GL_LESS);
    EXPECT_NEAR(double(overlaidRed()), double(c.red), 1);
    EXPECT_EQ(depthFunction(), c.hidden ? GL_LESS : GL_LEQUAL) << "set back also when nothing is drawn";
  }
  // The sprite is shown again so the overlays after the loop draw.
  sprite->_hidden = false;

  // The colour is the overlay's.
  send(sprite, "setColor", new eFloatTriple(0, 1, 0));
  sprite->_alpha.set(1);
  whiteFrame();
  callScreenOverlay();
  EXPECT_EQ(glwin::centre(), 0x00FF00u);

  // Page 1 of the debug graph plots alpha × 50 + 10 on channel 3.
  setDebugKeyCount('\\', 14);
  sprite->_alpha.set(0.5f);
  callScreenOverlay();
  EXPECT_EQ(profilerProbes[3], 35);
  EXPECT_STREQ(profilerSeries[3].name, "alpha * 50.f + 10.f");

  sprite->end(nullptr, nullptr);
  // After end, the overlay leaves the white frame as it was.
  EXPECT_EQ(overlaidRed(), 255u) << "the end took the hook";
}

// A broadcast of "-nofssx" is taken by no class and leaves the flag off. Only the exact "-nofss"
// is answered with 1 and sets noFullScreenSprite. With the flag set, a game-flow fade at alpha 1
// neither darkens the frame nor changes the depth function.
TEST_F(FullScreenTest, NoFssSwitchesTheFaderOffAndIsAnswered) {
  eRefMsg other(eString("parseOption"), new eString2(eString("-nofssx")));
  EXPECT_FALSE(broadcastToClasses(&other)) << "no class takes a longer option";
  EXPECT_FALSE(noFullScreenSprite);
  eRefMsg option(eString("parseOption"), new eString2(eString("-nofss")));
  EXPECT_EQ(eFSSprite::typeInfo.dispatcher(nullptr, &option), 1);
  EXPECT_TRUE(noFullScreenSprite);
  // Game flow's fades are off too.
  theFadeSpriteHooks.begin();
  theFadeSpriteHooks.setAlpha(1);
  glDepthFunc(GL_LESS);
  EXPECT_EQ(overlaidRed(), 255u);
  EXPECT_EQ(depthFunction(), GL_LESS);
  theFadeSpriteHooks.end();
}

// A sprite made on its own installs the overlay, but the overlay draws with the static sprite's
// colour and alpha, which is why the centre reads black and not red. Ending the own sprite removes
// the hook even though the static one has been begun.
TEST_F(FullScreenTest, AScriptMadeSpriteInstallsTheHookOfTheStaticOne) {
  eFSSprite* fader = theFSSprite();
  fader->_color = ePoint3(0, 0, 0);
  fader->_alpha.set(1);
  const eRef<eFSSprite> own = new eFSSprite;
  own->_color = ePoint3(1, 0, 0);
  own->_alpha.set(1);
  own->begin(nullptr, nullptr);
  whiteFrame();
  callScreenOverlay();
  EXPECT_EQ(glwin::centre(), 0x000000u) << "the static sprite's colour, not its own";

  fader->begin(nullptr, nullptr);
  own->end(nullptr, nullptr);
  EXPECT_EQ(overlaidRed(), 255u) << "its end removes the hook while the static one is begun";
  fader->end(nullptr, nullptr);
}

// The pool finds the two static gadgets by name and by type. Linking the library again adds no
// entries. beginAll installs the hook, so black at alpha 1 reads red 0. restartAll drops alpha to
// 0. endAll removes the hook, so even alpha 1 leaves white.
TEST_F(FullScreenTest, TheLinkPoolsBothStaticGadgetsOnceAndALevelStartBeginsTheFader) {
  const int32_t sprite = StaticPool::indexOfName("fsSprite");
  const int32_t silent = StaticPool::indexOfName("fsmb");
  ASSERT_GE(sprite, 0);
  ASSERT_GE(silent, 0);
  EXPECT_EQ(StaticPool::at(sprite), theFSSprite());
  EXPECT_EQ(StaticPool::at(silent), theFSMB());
  EXPECT_EQ(StaticPool::indexOfType(&eFSSprite::typeInfo), sprite);
  const int32_t count = StaticPool::count();
  linkParticleLibrary();
  EXPECT_EQ(StaticPool::count(), count);

  theFSSprite()->_color = ePoint3(0, 0, 0);
  theFSSprite()->_alpha.set(1);
  // The audio library this binary registers pools the music manager, which
  // would otherwise look for its sound font.
  const bool hadMusic = !noMusic;
  noMusic = true;
  StaticPool::beginAll();
  EXPECT_EQ(overlaidRed(), 0u) << "the hook is in";
  StaticPool::restartAll();
  EXPECT_EQ(overlaidRed(), 255u) << "a restart fades to 0 at once";
  StaticPool::endAll();
  // hadMusic is !noMusic, so this puts back the value noMusic had before.
  noMusic = !hadMusic;
  theFSSprite()->_alpha.set(1);
  EXPECT_EQ(overlaidRed(), 255u) << "a level's end takes the hook";
}

// begin sets the static fader to black. Each setAlpha then darkens white by alpha, for example
// 0.75 gives 255 × 0.25 = 63.75, which is about 64.
TEST_F(FullScreenTest, GameFlowFadesReachTheStaticFaderThroughTheSeam) {
  theFadeSpriteHooks.begin();
  EXPECT_EQ(theFSSprite()->_color, ePoint3(0, 0, 0)) << "game flow fades to black";
  // The alphas a fade in and out sets, and the red each leaves on white.
  const struct {
    float alpha;
    uint32_t red;
  } frames[] = {{1, 0}, {0.75f, 64}, {0.25f, 191}, {0, 255}, {0.5f, 128}};
  for (const auto& frame : frames) {
    theFadeSpriteHooks.setAlpha(frame.alpha);
    EXPECT_NEAR(double(overlaidRed()), double(frame.red), 1) << "alpha " << frame.alpha;
  }
  // setHidden writes the fader's _hidden. While it is hidden the frame stays white, and unhiding
  // shows the last alpha again (0.5 gives about 128).
  theFadeSpriteHooks.setHidden(true);
  EXPECT_TRUE(theFSSprite()->_hidden);
  EXPECT_EQ(overlaidRed(), 255u);
  theFadeSpriteHooks.setHidden(false);
  EXPECT_NEAR(double(overlaidRed()), 128, 1);
  theFadeSpriteHooks.end();
  EXPECT_EQ(overlaidRed(), 255u) << "its end clears the hook";
}

// An alpha.blend with an eString2 argument is fatal, and so is adding a second eFSSprite or eFSMB
// to the static pool under the name that is already taken.
TEST_F(FullScreenDeathTest, BadBlendsAndSecondStaticGadgetsAreFatal) {
  EXPECT_DEATH(send(theFSSprite(), "alpha.blend", new eString2(eString("dark"))),
               "alpha::blend\\(\\): unknown msg type eString2\\.");
  EXPECT_DEATH(StaticPool::add(new eFSSprite),
               "StaticPool: gadget fsSprite \\[eFSSprite\\] already registered \\(name duplication\\)\\.");
  EXPECT_DEATH(StaticPool::add(new eFSMB),
               "StaticPool: gadget fsmb \\[eFSMB\\] already registered \\(name duplication\\)\\.");
}

}  // namespace
