// The menu in the product application's frame: its node update every frame
// with times in ticks, also while the game is frozen, and the drawing handed
// to the menu's overlay group, in the blended pass only, while it is open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include "render/Bitmap.h"
#include "render/DrawContext.h"
#include "render/bmpio.h"
#include "tests/app/input_session.h"
#include "tests/support/stream_capture.h"
#include "tests/zib2game/gamelet_fixture.h"
#include "tools/WavForms.h"
#include "zib2/menu/Menu.h"

namespace {

// A menu that records the times of its node updates.
class GameletMenuRecorder : public eMenu {
 public:
  using eMenu::eMenu;
  void update(eAnimate*, float dt, float time, const eSRP*, bool) override { steps.emplace_back(dt, time); }
  std::vector<std::pair<float, float>> steps;
};

// A node that records the pass mask of every draw that reaches it.
class GameletMenuProbe : public eNode {
 public:
  void innerDraw(eDrawContext& ctx) override { masks.push_back(ctx._passMask); }
  std::vector<uint32_t> masks;
};

}  // namespace

TEST_F(GameletTest, TheMenuRunsEveryFrameAndIsDrawnInsteadOfTheSceneWhileOpen) {
  InputSession input;
  make();
  gamelet->_legalScreensShown = true;
  writeGameletMenuMedia(folders.root());
  StreamCapture log(std::clog), cout(std::cout), err(std::cerr);
  eRef<eGroup> overlay = new eGroup(eString("menu root"), nullptr);
  eMenu::menuSerialize = true;
  GameletMenuRecorder* menu = new GameletMenuRecorder(gamelet);
  eMenu::menuSerialize = false;
  overlay->attachChild(menu, -1);
  GameletMenuProbe* overlayProbe = new GameletMenuProbe;
  overlayProbe->setFlag(NF_PASS2 | NF_NO_VFC);
  overlay->attachChild(overlayProbe, -1);
  GameletMenuProbe* sceneProbe = new GameletMenuProbe;
  sceneProbe->setFlag(NF_PASS1 | NF_NO_VFC);
  gamelet->_scene->attachChild(sceneProbe, -1);

  gamelet->update(0.5f);
  gamelet->_frozen = true;
  gamelet->update(0.25f);
  EXPECT_EQ(menu->steps, (std::vector<std::pair<float, float>>{{15, 15}, {7.5f, 15}}))
      << "frame time and game time in ticks; frozen, the game time stands";
  EXPECT_TRUE(overlayProbe->masks.empty()) << "closed: the scene is drawn";
  EXPECT_FALSE(sceneProbe->masks.empty());

  menu->setActive(true);
  sceneProbe->masks.clear();
  gamelet->update(0.1f);
  EXPECT_EQ(overlayProbe->masks, (std::vector<uint32_t>{NF_PASS2}));
  EXPECT_TRUE(sceneProbe->masks.empty()) << "the open menu covers the scene";
  overlay = nullptr;
  EXPECT_EQ(theMenu, nullptr);
  gamelet->update(0.1f);
  EXPECT_FALSE(sceneProbe->masks.empty()) << "no menu: the scene again";
}
