// The torpedo view: the mask's four mirrored quarters and the bars over a
// black frame in the test window, the swing of its height, activation and
// the "-notm" switch, the counted begins, the script vocabulary and a
// scripted actor that carries the view. The mask is a self-made 4 x 4
// picture: opaque red at its texel (0, 0), which also gives the bars'
// colour, and transparent elsewhere.
#include "particle/TorpedoMode.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "app/Application.h"
#include "app/Profiler.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "render/Bitmap.h"
#include "render/Material.h"
#include "render/bmpio.h"
#include "scene/Cache.h"
#include "scene/DebugKeys.h"
#include "scene/Scene.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/search_folders.h"
#include "tests/support/stream_capture.h"

namespace {

constexpr uint32_t kTorpedoRed = 0xFF0000;

class TorpedoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glwin::begin();
    noTorpedoMode = false;
    ASSERT_TRUE(_folders.enter("torpedo"));
    std::filesystem::create_directories(_folders.root() + "misc");
    eRef<eBitmap> mask = new eBitmap(4, 4, eBitmap::RGBA8);
    mask->clear(0, 0, 0, 0);
    mask->setPixel(0, 0, 0xFF0000FFu);  // opaque red
    tgaSave((_folders.root() + "misc/torpeda_mode.tga").c_str(), mask);
    app = new eApplication;
    view = new eTorpedoMode;
    view->_bitmapName = eString("misc/torpeda_mode.tga");
  }
  void TearDown() override {
    view = nullptr;  // leaves the application's list
    Cache::clear();
    _folders.leave();
    noTorpedoMode = false;
    setDebugKeyCount('\\', 0);
    resetProfiler();
    delete app;
    eScene::setCurrent(_previous);
  }
  static int32_t send(eObject* target, const char* name, eRefCounter* argument = nullptr) {
    const eRef<eMsg> m = argument ? new eRefMsg(eString(name), argument) : new eMsg(eString(name));
    return target->handleMessage(m);
  }
  // One frame of the application's post-draw list over black, the scene
  // having stepped by `step` ticks.
  void torpedoFrame(float step = 0) {
    app->_scene->_lastStep = step;
    glClear(GL_COLOR_BUFFER_BIT);
    for (ePostDrawCallback* callback : app->getPostDrawCallbacks()) callback->postDraw(app->_drawContext);
  }
  // The window's column x from the bottom: 'R' red, '.' black, '?' else.
  static std::string torpedoColumn(int x) {
    std::string text;
    for (int y = 0; y < glwin::kSize; ++y) {
      const uint32_t p = glwin::pixel(x, y);
      text += p == kTorpedoRed ? 'R' : p == 0 ? '.' : '?';
    }
    return text;
  }
  // Column 20 sees the mask's transparent middle only: bars of n rows
  // below and above.
  static std::string torpedoBars(int n) {
    return std::string(n, 'R') + std::string(glwin::kSize - 2 * n, '.') + std::string(n, 'R');
  }
  // The mask's red texel in each quarter, drawn on rows `bottom` and `top`.
  static void expectTorpedoCorners(int bottom, int top) {
    for (int x : {1, glwin::kSize - 2})
      for (int y : {bottom, top}) EXPECT_EQ(glwin::pixel(x, y), kTorpedoRed) << x << ", " << y;
    EXPECT_EQ(glwin::pixel(glwin::kSize / 2, glwin::kSize / 2), 0u) << "transparent at the centre";
  }

  eApplication* app = nullptr;
  eRef<eTorpedoMode> view;

 private:
  eScene* _previous = eScene::getCurrent();
  SearchFolders _folders;
};

TEST_F(TorpedoTest, TheMaskFillsItsQuartersAndBarsCloseTheRest) {
  view->begin(nullptr, nullptr);
  view->restart();
  EXPECT_EQ(send(view, "activateTM"), 1);
  torpedoFrame();
  EXPECT_EQ(torpedoColumn(20), torpedoBars(0)) << "the whole screen as made";
  expectTorpedoCorners(1, 62);
  const struct {
    float yScale;
    int bars;            // rows of each bar
    int bottom, top;     // rows showing the mask's red texel
  } cases[] = {
      {1, 0, 1, 62},       // the whole screen, no bars
      {0.5f, 16, 17, 46},  // the middle half, a quarter of the height each bar
      {0.75f, 8, 9, 54},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "yScale " << c.yScale);
    EXPECT_EQ(send(view, "yScale.set", new eFloat(c.yScale)), 1);
    torpedoFrame();
    EXPECT_EQ(torpedoColumn(20), torpedoBars(c.bars));
    expectTorpedoCorners(c.bottom, c.top);
    EXPECT_EQ(glwin::pixel(1, (c.bars + 32) / 2), 0u) << "transparent halfway up a quarter";
  }

  // The overlay colour tints the mask; it is drawn opaque.
  send(view, "setColor", new eFloatTriple(0.5f, 1, 1));
  EXPECT_EQ(send(view, "yScale.set", new eFloat(1)), 1);
  torpedoFrame();
  EXPECT_NEAR(double(glwin::pixel(1, 1) >> 16), 128, 1);
  EXPECT_EQ(glwin::pixel(1, 1) & 0xFFFF, 0u);
  view->end(nullptr, nullptr);
}

TEST_F(TorpedoTest, TheHeightSwingsWithAPeriodOfTenTicks) {
  view->begin(nullptr, nullptr);
  view->restart();
  send(view, "activateTM");
  send(view, "yScale.set", new eFloat(0.5f));
  send(view, "oscilation.set", new eFloat(1));
  // Steps of 2.5 ticks: sin at a quarter turn each, the height between 1 and 0.5.
  const int bars[] = {0, 8, 16, 8, 0};
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(testing::Message() << "frame " << i);
    torpedoFrame(2.5f);
    EXPECT_EQ(torpedoColumn(20), torpedoBars(bars[i]));
  }
  EXPECT_EQ(view->_phase, 12.5f) << "once per drawn frame";

  // Half the swing: between 0.5 and 0.75.
  send(view, "oscilation.set", new eFloat(0.5f));
  torpedoFrame(5);  // phase 17.5: the bottom of the sine
  EXPECT_EQ(torpedoColumn(20), torpedoBars(16));
  torpedoFrame(5);  // 22.5: the top
  EXPECT_EQ(torpedoColumn(20), torpedoBars(8));

  // Page 12 of the debug graph plots the sine and the three heights.
  setDebugKeyCount('\\', 25);
  torpedoFrame(10);  // 32.5: the top again
  EXPECT_FLOAT_EQ(profilerProbes[3], 75);
  EXPECT_STREQ(profilerSeries[3].name, "70.f + 10.f * osc");
  EXPECT_FLOAT_EQ(profilerProbes[2], 57.5f);
  EXPECT_STREQ(profilerSeries[2].name, "50.f + 10.f * yScale");
  EXPECT_EQ(profilerProbes[5], 15);
  EXPECT_STREQ(profilerSeries[5].name, "10.f + 10.f * _yScale");
  EXPECT_EQ(profilerProbes[1], 35);
  EXPECT_STREQ(profilerSeries[1].name, "30.f + 10.f * _oscilation");
  view->end(nullptr, nullptr);
}

TEST_F(TorpedoTest, ActivationRestartAndTheNotmSwitch) {
  view->begin(nullptr, nullptr);
  view->restart();
  torpedoFrame(1);
  EXPECT_EQ(glwin::litPixels(), 0) << "inactive when made";
  EXPECT_EQ(view->_phase, 0);

  EXPECT_EQ(send(view, "activateTM"), 1);
  torpedoFrame(3);
  expectTorpedoCorners(1, 62);
  EXPECT_EQ(view->_phase, 3);
  EXPECT_EQ(send(view, "activateTM"), 1);
  EXPECT_EQ(view->_phase, 0) << "each activation starts the swing again";
  EXPECT_EQ(send(view, "passivateTM"), 1);
  torpedoFrame(3);
  EXPECT_EQ(glwin::litPixels(), 0);
  EXPECT_EQ(view->_phase, 0);

  send(view, "activateTM");
  view->restart();
  EXPECT_FALSE(view->_active) << "a level start hides it";

  eRefMsg other(eString("parseOption"), new eString2(eString("-notmx")));
  EXPECT_EQ(eTorpedoMode::typeInfo.dispatcher(nullptr, &other), -1);
  eRefMsg option(eString("parseOption"), new eString2(eString("-notm")));
  EXPECT_EQ(eTorpedoMode::typeInfo.dispatcher(nullptr, &option), 1);
  EXPECT_TRUE(noTorpedoMode);
  EXPECT_EQ(send(view, "activateTM"), 1);
  EXPECT_TRUE(view->_active);
  EXPECT_EQ(app->getPostDrawCallbacks().count, 1);
  torpedoFrame(3);
  EXPECT_EQ(glwin::litPixels(), 0) << "switched off for the run";
  EXPECT_EQ(view->_phase, 0) << "no frame drawn, no swing";
  view->end(nullptr, nullptr);
}

TEST_F(TorpedoTest, BeginsAreCountedAndClonesShareTheView) {
  eCloner cloner(1);
  EXPECT_EQ(view->clone(cloner), view.get());

  StreamCapture log(std::clog);
  view->begin(nullptr, nullptr);
  view->begin(nullptr, nullptr);
  ASSERT_EQ(app->getPostDrawCallbacks().count, 1);
  EXPECT_EQ(app->getPostDrawCallbacks()[0], static_cast<ePostDrawCallback*>(view.get()));
  EXPECT_EQ(view->_beginCount, 2);
  ASSERT_EQ(view->_material->getMapCount(), 1);
  eTexture* first = view->_material->_maps[0];
  EXPECT_EQ(first->_flags, eTexture::LINEAR | eTexture::CLAMP_S | eTexture::CLAMP_T);
  EXPECT_EQ(first->_bitmap->_format, eBitmap::PAL8_RGBA8);
  EXPECT_EQ(view->_material->_flags, eMaterial::TWO_SIDED | eMaterial::TM_BLEND << 1);

  view->end(nullptr, nullptr);
  EXPECT_EQ(app->getPostDrawCallbacks().count, 1) << "the other clone still holds it";
  view->end(nullptr, nullptr);
  EXPECT_EQ(app->getPostDrawCallbacks().count, 0);
  EXPECT_EQ(view->_beginCount, 0);

  // A first begin after the last end registers again and adds a second
  // map; the view still draws map 0.
  view->begin(nullptr, nullptr);
  EXPECT_EQ(app->getPostDrawCallbacks().count, 1);
  ASSERT_EQ(view->_material->getMapCount(), 2);
  EXPECT_EQ(view->_material->_maps[0].get(), first);
  view->end(nullptr, nullptr);
  EXPECT_EQ(log.text(), "") << "the counted begins never reach the registration warnings";
}

TEST_F(TorpedoTest, TheVocabularyNamesTheDefaultMaskAndHeightsBlendOnTheScenesClock) {
  struct Names : eEnumMsg {
    void enumMessage(const char* name, const eTypeInfo*) override { text += std::string(name) + " "; }
    void enumStringField(const char* name, eStringField, const char* value) override {
      text += std::string(name) + "=" + value + " ";
    }
    void enumFloatField(const char* name, eFloatField, float value) override {
      text += std::string(name) + "=" + std::to_string(int(value)) + " ";
    }
    void enumFloatProp(const char* name, float value) override { enumFloatField(name, {-1}, value); }
    std::string text;
  } names;
  EXPECT_EQ(eTorpedoMode::typeInfo.dispatcher(nullptr, &names), -1);
  EXPECT_EQ(names.text,
            "bitmapName=misc/torpeda_mode.tga activateTM passivateTM "
            "yScale.blendTime=0 yScale.easeFrom=25 yScale.easeTo=25 yScale=1 "
            "yScale.blend yScale.blend yScale.set yScale.setDefault yScale.blendDefault "
            "oscilation.blendTime=0 oscilation.easeFrom=25 oscilation.easeTo=25 oscilation=0 "
            "oscilation.blend oscilation.blend oscilation.set oscilation.setDefault oscilation.blendDefault "
            "setColor alpha.blendTime=0 alpha.easeFrom=25 alpha.easeTo=25 alpha=0 "
            "alpha.blend alpha.blend alpha.set alpha.setDefault alpha.blendDefault ");

  // Both heights blend on the scene's clock from the restart on.
  view->restart();
  EXPECT_EQ(send(view, "yScale.blend", new eFloatPair(0.5f, 30)), 1);
  app->_scene->_time = 15;
  send(view, "activateTM");
  view->begin(nullptr, nullptr);
  torpedoFrame();
  // Height 0.75 halfway: bars of eight rows.
  EXPECT_EQ(torpedoColumn(20), torpedoBars(8));
  view->end(nullptr, nullptr);
}

TEST_F(TorpedoTest, AScriptedActorLoadsTheDefaultMaskAndSwitchesTheView) {
  eRef<Actor> actor = new Actor(eString("sub"), app->_scene);
  eRef<eRefCounter> compiled = compileScript("?actor Sub {\n  gadget eTorpedoMode tm\n  default state On { }\n}\n");
  Namespace* bound = eKindCast<Namespace>(compiled.get());
  ASSERT_NE(bound, nullptr);
  actor->bindScript(bound);
  actor->begin();
  actor->reset(nullptr);
  eTorpedoMode* scripted = static_cast<eTorpedoMode*>(actor->findGadget(&eTorpedoMode::typeInfo));
  ASSERT_NE(scripted, nullptr);
  EXPECT_STREQ(scripted->_bitmapName.c_str(), "misc/torpeda_mode.tga");
  EXPECT_NE(Cache::find(eString("misc/torpeda_mode.tga"), eBitmap::loadShared), nullptr);
  ASSERT_EQ(app->getPostDrawCallbacks().count, 1);

  EXPECT_EQ(send(actor, "activateTM"), 1);
  torpedoFrame();
  expectTorpedoCorners(1, 62);
  EXPECT_EQ(send(actor, "passivateTM"), 1);
  torpedoFrame();
  EXPECT_EQ(glwin::litPixels(), 0);
  actor->end();
  EXPECT_EQ(app->getPostDrawCallbacks().count, 0);
}

TEST_F(TorpedoTest, HeightsBlendedAfterTheirScenesDeathRunOnNoClock) {
  {
    eKeepCurrentScene keep;
    eRef<eScene> level = new eScene;
    level->_time = 40;
    view->restart();
    EXPECT_EQ(send(view, "oscilation.blend", new eFloatPair(1, 30)), 1);
  }
  // The player both blended on is gone: the running blend ends at its
  // target, a new one stands at its start, at time 0 for good.
  EXPECT_EQ(send(view, "yScale.blend", new eFloatPair(0.5f, 10)), 1);
  view->begin(nullptr, nullptr);
  send(view, "activateTM");
  torpedoFrame();
  EXPECT_EQ(torpedoColumn(20), torpedoBars(0));
  EXPECT_EQ(send(view, "yScale.set", new eFloat(0.5f)), 1);
  torpedoFrame(5);  // oscilation 1 at phase 5: the middle of the swing
  EXPECT_EQ(torpedoColumn(20), torpedoBars(8));
  view->end(nullptr, nullptr);
}

}  // namespace
