#include <gtest/gtest.h>

#include <string>

#include "anim/Track.h"
#include "app/Application.h"
#include "app/WindowServices.h"
#include "collision/BoxTree.h"
#include "render/CameraCtrl.h"
#include "render/DrawContext.h"
#include "render/Observer.h"
#include "scene/DebugKeys.h"
#include "scene/Pivot.h"
#include "scene/Scene.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/search_folders.h"
#include "tests/support/stream_capture.h"

namespace {

constexpr int32_t kSpecial = 4096;

class DebugKeysTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glwin::begin();
    for (int k = 0; k < 256; ++k) saved[k] = getDebugKeyCount(k);
    app = new eApplication;
  }
  void TearDown() override {
    delete app;
    for (int k = 0; k < 256; ++k) setDebugKeyCount(k, saved[k]);
    quitFlag = false;
    abbDrawLevel = 0;
    eScene::setCurrent(previous);
  }
  // Presses and logs away what the key writes.
  void press(int32_t key) {
    StreamCapture log(std::clog);
    StreamCapture out(std::cout);
    app->onKey(key);
  }
  eScene* previous = eScene::getCurrent();
  eApplication* app = nullptr;
  uint8_t saved[256];
};

TEST_F(DebugKeysTest, TheTableKeepsOneByteCountersOfTheLowKeyByte) {
  setDebugKeyCount('z', 0);
  for (int i = 0; i < 255; ++i) pressDebugKey('z');
  EXPECT_EQ(getDebugKeyCount('z'), 255);
  pressDebugKey('z');
  EXPECT_EQ(getDebugKeyCount('z'), 0) << "256 presses come back to off";
  EXPECT_FALSE(isDebugKeyOn('z'));
  setDebugKey(0x41, 3);
  EXPECT_TRUE(isDebugKeyOn(0x141)) << "the high bits of a key are not looked at";
  setDebugKey('k', 0x102);
  EXPECT_EQ(getDebugKeyCount('k'), 2);
}

TEST_F(DebugKeysTest, PlainKeysCountAndSpecialKeysDoNot) {
  setDebugKeyCount('Z', 0);
  setDebugKeyCount(2, 0);
  press('Z');
  EXPECT_TRUE(isDebugKeyOn('Z'));
  press('Z');
  EXPECT_FALSE(isDebugKeyOn('Z'));
  press(kSpecial + 2);  // F2, without an observer: nothing is saved
  EXPECT_EQ(getDebugKeyCount(2), 0) << "F2 is no debug view";
  press(kSpecial + 'Z');
  EXPECT_EQ(getDebugKeyCount('Z'), 2);
}

TEST_F(DebugKeysTest, TheBaseKeysActOnTheApplication) {
  press(13);
  EXPECT_TRUE(app->_frozen);
  {
    StreamCapture log(std::clog);
    StreamCapture out(std::cout);
    app->onKey(13);
    app->onKey(' ');
    EXPECT_EQ(log.text(), "toggle freeze\nsingle step\n");
  }
  EXPECT_FALSE(app->_frozen);
  EXPECT_EQ(app->_singleSteps, 1);

  struct Case {
    int32_t key;
    float before, after;
  } scales[] = {{'+', 1, 2}, {'-', 1, 0.5f}, {'=', 1, 1.1f}, {'_', 1, 0.9f}, {'_', 0.1f, 0.1f}, {'_', 0.05f, 0.05f}};
  for (const Case& c : scales) {
    app->_timeScale = c.before;
    press(c.key);
    EXPECT_FLOAT_EQ(app->_timeScale, c.after) << char(c.key) << " from " << c.before;
  }

  press('B');
  EXPECT_TRUE(app->_showBuild);
  press('D');
  press('g');
  press('h');
  EXPECT_TRUE(app->_drawContext->_lightDebug);
  EXPECT_TRUE(app->_drawContext->_axes);
  EXPECT_TRUE(app->_drawContext->_wireframe);
  press('h');
  EXPECT_FALSE(app->_drawContext->_wireframe);

  press('Q');
  press('Q');
  press('w');
  EXPECT_EQ(abbDrawLevel, 1);

  for (int32_t key : {int32_t(27), kSpecial + 12}) {
    quitFlag = false;
    press(key);
    EXPECT_TRUE(quitFlag) << key;
  }
}

TEST_F(DebugKeysTest, DigitsPlayATrackOnEveryPivotThatHasItWhileRIsOn) {
  ePivot* two = new ePivot(eString("two"), app->_scene);
  ePivot* one = new ePivot(eString("one"), app->_scene);
  for (int i = 0; i < 2; ++i) two->_tracks.append(new eTrack(eString::format("t%i", i), 0, 100, LT_REPEAT));
  one->_tracks.append(new eTrack(eString("t0"), 0, 100, LT_REPEAT));
  setDebugKeyCount('r', 0);
  press('2');
  EXPECT_EQ(two->newestState(), nullptr) << "'r' off: the digits only count";
  press('r');
  press('2');
  ASSERT_NE(two->newestState(), nullptr);
  EXPECT_EQ(two->stateCount(), 1);
  EXPECT_EQ(one->newestState(), nullptr) << "no second track";
}

TEST_F(DebugKeysTest, ObserverKeysNeedAnObserverAndTheViewsAPlainOne) {
  for (int32_t key : {int32_t('x'), int32_t('p'), int32_t('o'), int32_t('m'), int32_t('f'), kSpecial + 3}) press(key);  // nothing to act on
  app->init();
  eObserver* observer = app->getObserver();
  press('o');
  EXPECT_TRUE(observer->_ortho);
  press('p');
  EXPECT_FALSE(observer->_ortho);
  press('m');
  EXPECT_TRUE(observer->_orbit);
  press('n');
  EXPECT_FALSE(observer->_orbit);

  struct View {
    int32_t key;
    float pitch, yaw;
  } views[] = {{'f', 0, 0}, {'b', 270, 0}, {'t', 90, 0}, {'l', 0, 90}, {'r', 0, -90}, {'k', 0, 180}};
  for (const View& v : views) {
    observer->setAngles(33, 44);
    press(v.key);
    EXPECT_FLOAT_EQ(observer->_pitch, v.pitch) << char(v.key);
    EXPECT_FLOAT_EQ(observer->_yaw, v.yaw) << char(v.key);
  }
  observer->_local.position = ePoint3(5, 5, 5);
  press('x');
  EXPECT_EQ(observer->_local.position, ePoint3(0, -300, 0));
}

TEST_F(DebugKeysTest, FunctionKeysSaveAndLoadTheObserverAndJWritesTheSceneDump) {
  SearchFolders folders;
  ASSERT_TRUE(folders.enter("debugkeys"));
  app->init();
  eObserver* observer = app->getObserver();
  observer->_local.position = ePoint3(1, 2, 3);
  press(kSpecial + 2);
  EXPECT_FALSE(readTestFile(folders.root() + "observer.ar").empty());
  press('x');
  press(kSpecial + 3);
  EXPECT_EQ(observer->_local.position, ePoint3(1, 2, 3));

  press('j');
  const std::string dump = readTestFile(folders.root() + "scene_dump.esd");
  EXPECT_EQ(dump.rfind(".esd.\n", 0), 0u);
  EXPECT_NE(dump.find("eObserver \"$observer\""), std::string::npos);
  {
    StreamCapture log(std::clog);
    app->onKey('u');
    EXPECT_NE(log.text().find("$observer"), std::string::npos);
  }
  folders.leave();
}

}  // namespace
