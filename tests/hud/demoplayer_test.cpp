// The demo player gadget: "play" mutes the music and hides the full-screen
// fade around the movie, sends
// "finished" at the end (at once when the movie is missing) and keeps a
// start button still held from opening the menu.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/GameServices.h"
#include "core/lang/EnumMsg.h"
#include "hud/DemoPlayer.h"
#include "hud/FadeSpriteHooks.h"
#include "jix/Actor.h"
#include "tests/hud/finished_actor.h"
#include "tests/hud/avi_fixture.h"
#include "tests/support/stream_capture.h"

namespace {

int demoPlayerIgnoredMenuKeys = 0;
// The full-screen fade's hidden flag as the hook last set it.
bool demoPlayerFadeHidden = false;

// Names of what the class declares on "enum".
class DemoPlayerEnum : public eEnumMsg {
 public:
  void enumStatus(const char* name, const eTypeInfo*) override { items.push_back(std::string("status ") + name); }
  void enumMessage(const char* name, const eTypeInfo*) override { items.push_back(std::string("message ") + name); }
  void enumEvent(const char* name, const eTypeInfo*) override { items.push_back(std::string("event ") + name); }
  std::vector<std::string> items;
};

class DemoPlayerTest : public AviTest {
 protected:
  void SetUp() override {
    AviTest::SetUp();
    savedHook = theGameFlowHooks.ignoreMenuKey;
    theGameFlowHooks.ignoreMenuKey = [] { ++demoPlayerIgnoredMenuKeys; };
    demoPlayerIgnoredMenuKeys = 0;
    savedFade = theFadeSpriteHooks;
    theFadeSpriteHooks.setHidden = [](bool hidden) { demoPlayerFadeHidden = hidden; };
    demoPlayerFadeHidden = false;
    player->begin(actor.get(), nullptr);
  }
  void TearDown() override {
    player->end(actor.get(), nullptr);
    theGameFlowHooks.ignoreMenuKey = savedHook;
    theFadeSpriteHooks = savedFade;
    AviTest::TearDown();
  }
  int32_t play() {
    eMsg m{eString("play")};
    return player->handleMessage(&m);
  }

  eRef<FinishedCountingActor> actor = new FinishedCountingActor(eString("demo"), nullptr);
  eRef<eDemoPlayer> player = new eDemoPlayer;
  void (*savedHook)() = nullptr;
  eFadeSpriteHooks savedFade;
};

TEST_F(DemoPlayerTest, AMissingMovieEndsAtOnce) {
  StreamCapture out(std::cout);
  EXPECT_EQ(play(), 1);
  EXPECT_EQ(actor->finished, 1);
  // The music's mute pauses the voices first; its turn-on resumes them last.
  EXPECT_EQ(out.text(),
            "Num played sounds 0\nplayDemo\nAVI File: ./media/misc/movies/demo640x480Mpeg4.avi\n"
            "Cannot open avi file ./media/misc/movies/demo640x480Mpeg4.avi\nresumeAll Num played sounds 0\n");
  EXPECT_EQ(clock.readings, 0);
  EXPECT_FALSE(musicMuted);
  EXPECT_EQ(demoPlayerIgnoredMenuKeys, 0);
}

TEST_F(DemoPlayerTest, TheMusicIsMutedAndTheFadeHiddenWhileTheMovieRuns) {
  writeMovie(eDemoPlayer::kMovie, smallMovie(25));
  std::vector<bool> muted, hidden;
  clock.look = [&](uint32_t) {
    muted.push_back(musicMuted);
    hidden.push_back(demoPlayerFadeHidden);
  };
  EXPECT_EQ(play(), 1);
  clock.look = nullptr;
  EXPECT_EQ(muted, std::vector<bool>(12, true)) << "the start, ten passes of 100 ms and the end";
  EXPECT_EQ(hidden, std::vector<bool>(12, true));
  EXPECT_FALSE(demoPlayerFadeHidden) << "shown again";
  EXPECT_FALSE(musicMuted);
  EXPECT_TRUE(streamRestartRequested) << "turned on again";
  EXPECT_EQ(actor->finished, 1);
  EXPECT_EQ(aviPlayback(), nullptr) << "closed";
}

TEST_F(DemoPlayerTest, AStartButtonStillHeldAfterTheSkipKeepsTheMenuShut) {
  writeMovie(eDemoPlayer::kMovie, smallMovie(125));
  struct Case {
    int button;
    int ignored;
  };
  // The menu button skips as well, and both open the menu (the menu key is
  // either): the keyboard's Esc drives the menu button alone.
  const Case cases[] = {{kAviStartButton, 1}, {kAviMenuButton, 1}};
  for (const Case& c : cases) {
    demoPlayerIgnoredMenuKeys = 0;
    actor->finished = 0;
    clock.ms = 0;
    clock.readings = 0;
    clock.look = [&](uint32_t now) {
      if (now >= 3100) holdPadButtons({c.button});
    };
    EXPECT_EQ(play(), 1);
    clock.look = nullptr;
    holdPadButtons({});
    EXPECT_EQ(clock.readings, 34) << "skipped at the pass of 3100 ms, without a fade";
    EXPECT_EQ(demoPlayerIgnoredMenuKeys, c.ignored) << c.button;
    EXPECT_EQ(actor->finished, 1);
  }
}

TEST_F(DemoPlayerTest, DeclaresItsInterfaceAndCannotPlayOnAnyMachine) {
  DemoPlayerEnum e;
  eDemoPlayer::dispatcher(player.get(), &e);
  EXPECT_EQ(e.items, (std::vector<std::string>{"message play", "event finished", "status isCapableToPlayDemo"}));
  EXPECT_FALSE(player->status(eString("isCapableToPlayDemo"), nullptr));
  eMsg other{eString("stop")};
  EXPECT_EQ(player->handleMessage(&other), -1);
  EXPECT_EQ(eDemoPlayer::typeInfo.id, 0x3d3b21e9u);
}

}  // namespace
