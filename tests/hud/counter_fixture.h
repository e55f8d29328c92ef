#pragma once
// The timers and counters in a scene with the overlay "OrthoNode", the solid
// font as the default font, a one-language table (the record tag reads
// "REC") and a fresh theGame behind the game flow's hooks, for an owner that notes the events it hears.
// The scene's clock is the test's: its time and paused flag are set by hand.
// Icon tests add the test window and the icon's picture.
// The language table, theGame, the hooks and the current scene are put back afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "anim/Animate.h"
#include "app/GameServices.h"
#include "core/Lang.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "hud/Ortho2D.h"
#include "hud/ScreenCounter.h"
#include "hud/TextField.h"
#include "hud/TimerGadget.h"
#include "jix/Actor.h"
#include "render/DrawContext.h"
#include "render/bmpio.h"
#include "scene/Cache.h"
#include "scene/Scene.h"
#include "tests/hud/font_fixture.h"
#include "tests/hud/hud_fixture.h"
#include "tests/hud/textwriter_fixture.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/search_folders.h"
#include "zib2/game/LevelList.h"

// An actor that notes the names of the messages it hears.
class CounterOwner : public Actor {
 public:
  using Actor::Actor;
  int32_t handleMessage(eMsg* message) override {
    heard.push_back(message->getName().c_str());
    return Actor::handleMessage(message);
  }
  std::vector<std::string> heard;
};

class CounterTest : public DefaultSolidFontTest {
 protected:
  void SetUp() override {
    DefaultSolidFontTest::SetUp();
    savedLang = theLang;
    savedGame = theGame;
    savedHooks = theGameFlowHooks;
    registerProgressHooks();
    theGame = eLevelList();
    const std::string file = englishLanguageFile({{"strzelnica_rekord", "REC"}});
    theLang.loadMemory("lang.ini", file.data(), int32_t(file.size()));
    overlay->setName(eString("OrthoNode"));
    overlay->attachTo(scene, -1);
    owner->_scriptName = eString("shooting.def");
    scene->_time = 0;
    scene->_paused = false;
    timer->setName(eString("clock"));
    counter->setName(eString("hits"));
  }
  void TearDown() override {
    for (Gadget* g : {static_cast<Gadget*>(timer.get()), static_cast<Gadget*>(counter.get())})
      if (g->_owner) g->end(owner, nullptr);
    theGame = savedGame;
    theGameFlowHooks = savedHooks;
    theLang = savedLang;
    DefaultSolidFontTest::TearDown();
  }

  static int32_t tell(Gadget* g, const char* name) {
    eMsg m{eString(name)};
    return g->handleMessage(&m);
  }
  // The scene's clock at t, then one update of the gadget.
  void updateAt(Gadget* g, float t) {
    scene->_time = t;
    g->update(player);
  }
  static bool shown(eTextField* line) {
    return (line->_flags & (NF_ENABLED | NF_VISIBLE)) == (NF_ENABLED | NF_VISIBLE);
  }

  eLang savedLang;
  eLevelList savedGame;
  eGameFlowHooks savedHooks;
  eKeepCurrentScene keepScene;
  eRef<eScene> scene = new eScene;
  eRef<eOrtho2D> overlay = new eOrtho2D;
  eRef<CounterOwner> owner = new CounterOwner(eString("range"), scene);
  eRef<eTimerGadget> timer = new eTimerGadget;
  eRef<eScreenCounter> counter = new eScreenCounter;
  eAnimate player;
};

// With the test window, a draw context (the icon uploads its picture) and
// the default icon, a red square, in a private media folder.
class CounterIconTest : public CounterTest {
 protected:
  void SetUp() override {
    CounterTest::SetUp();
    glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
    context = new eDrawContext;
    ASSERT_TRUE(folders.enter("counter"));
    std::filesystem::create_directories(folders.root() + "menu/interfejs3");
    tgaSave((folders.root() + "menu/interfejs3/celownik.tga").c_str(), hudSolidBitmap(kHudRed));
  }
  void TearDown() override {
    CounterTest::TearDown();
    Cache::clear();
    folders.leave();
    context = nullptr;
  }

  SearchFolders folders;
  eRef<eDrawContext> context;
};
