// What the gameplay gadgets take for granted of the game flow: the hero it
// answers, the checkpoint's two messages, the one-slot request box and the
// persistent floats with their defaults over a progress reset. A change to
// any of these is a change to every gadget built on them.
#include <gtest/gtest.h>

#include <string>

#include "app/GameServices.h"
#include "app/WindowServices.h"
#include "tests/game/gadgets/gadgets_fixture.h"
#include "tests/support/gl/GlWindow.h"
#include "zib2/game/CameraHooks.h"
#include "zib2/game/GameApplication.h"
#include "zib2/game/LevelList.h"

namespace {

class GameFlowContractTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glwin::begin();
    setWindowHandle(eWindowHandle(0x400001));
    // The hero gets a plain observer: the contract is the game flow's, not the camera's.
    savedCameraHooks = theCameraHooks;
    theCameraHooks = eCameraHooks();
  }
  void TearDown() override {
    theCameraHooks = savedCameraHooks;
    setWindowHandle(eWindowHandle::none);
    eScene::setCurrent(previous);
  }
  static std::string mailOf(const MailboxNode* node) {
    std::string names;
    for (const MailboxNode::Mail& m : node->mail) names += (names.empty() ? "" : " ") + m.name;
    return names;
  }

  eScene* previous = eScene::getCurrent();
  eCameraHooks savedCameraHooks;
};

TEST_F(GameFlowContractTest, TheHeroCheckpointsAndRequests) {
  ASSERT_NE(nullptr, theGameFlowHooks.getHero);
  EXPECT_EQ(nullptr, theGameFlowHooks.getHero()) << "no application";
  {
    eGameApplication app;
    EXPECT_EQ(nullptr, theGameFlowHooks.getHero()) << "no hero yet";
    MailboxNode* hero = new MailboxNode("$hero", app._scene);
    app.setHero(hero);
    EXPECT_EQ(hero, theGameFlowHooks.getHero());

    MailboxNode* first = new MailboxNode("zib01", app._scene);
    MailboxNode* second = new MailboxNode("zib02", app._scene);
    app.setCheckpoint(first);
    app.setCheckpoint(second);
    EXPECT_EQ("deactivate activate", mailOf(first));
    EXPECT_EQ("deactivate", mailOf(second));
    EXPECT_EQ(second, app.getCheckpoint());

    EXPECT_EQ(eGameApplication::kNoRequest, app.pendingRequest());
    app.requestCheckpointSnapshot();
    app.requestRestart();
    EXPECT_EQ(1, app.pendingRequest()) << "the snapshot came first";
  }
  eGameApplication app;
  app.requestRestart();
  app.requestCheckpointSnapshot();
  EXPECT_EQ(2, app.pendingRequest()) << "the restart came first";
}

TEST_F(GameFlowContractTest, PersistentFloatsTakeTheirDefaultsAtAProgressReset) {
  eLevelList progress;
  progress.reset();
  EXPECT_EQ(-1, progress.getPersistentFloat(5)) << "every default is -1 at start-up";
  progress.setDefaultPersistentFloat(5, 2.5f);
  EXPECT_EQ(-1, progress.getPersistentFloat(5)) << "a default waits for the reset";
  progress.setPersistentFloat(5, 7);
  progress.setPersistentFloat(31, 4);
  EXPECT_EQ(7, progress.getPersistentFloat(5));
  EXPECT_EQ(4, progress.getPersistentFloat(31));
  progress.reset();
  EXPECT_EQ(2.5f, progress.getPersistentFloat(5));
  EXPECT_EQ(-1, progress.getPersistentFloat(31));
  for (int32_t kind = 0; kind < eLevelList::kCounters; ++kind) {
    progress.setCounter(kind, 10 + kind);
    EXPECT_EQ(10 + kind, progress.getCounter(kind)) << "0 medals, 1 crystals, 2 stars";
  }
}

}  // namespace
