// Where the hero or the camera lies against an actor's three planes.
#include <gtest/gtest.h>

#include "app/Application.h"
#include "app/GameServices.h"
#include "core/lang/Ref.h"
#include "core/lang/Values.h"
#include "game/npc/DirectionCtrl.h"
#include "jix/Actor.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

namespace {

// Read by the getHero hook, which is given a lambda without captures, so the hero it reports has
// to live at namespace scope rather than in the fixture.
eTransform* directionHero = nullptr;

}  // namespace

class PathCtrlDirectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The global hooks and application are saved here and put back in TearDown; the tests then run
    // with theApplication null.
    savedHooks = theGameFlowHooks;
    savedApplication = theApplication;
    theApplication = nullptr;
    scene = new eScene;
    actor = new Actor(eString("actor"), scene.get());
    // At (100, 100, 0) facing -Y: its left is +X.
    actor->_local.position = {100, 100, 0};
    actor->computeWorld();
    hero = new eTransform(eString("hero"), scene.get());
    directionHero = hero;
    theGameFlowHooks.getHero = [] { return static_cast<eNode*>(directionHero); };
    ctrl = new eDirectionCtrl;
    // Begun with a null state and ended in TearDown before the hooks are restored, while the hero
    // hook still answers.
    ctrl->begin(actor, nullptr);
  }
  void TearDown() override {
    ctrl->end(actor, nullptr);
    theGameFlowHooks = savedHooks;
    theApplication = savedApplication;
    directionHero = nullptr;
  }
  void heroAt(const ePoint3& p) {
    hero->_local.position = p;
    hero->computeWorld();
  }
  // Each query goes through status with its distance wrapped in an eFloat; queries that take no
  // distance pass 0.
  bool ask(const char* name, float value = 0) {
    eRef<eFloat> argument = new eFloat(value);
    return ctrl->status(eString(name), argument.get());
  }

  eGameFlowHooks savedHooks;
  eApplication* savedApplication = nullptr;
  eRef<eScene> scene;
  Actor* actor = nullptr;
  eTransform* hero = nullptr;
  eRef<eDirectionCtrl> ctrl;
};

TEST_F(PathCtrlDirectionTest, SidesOfTheActorsPlanes) {
  const struct {
    ePoint3 hero;
    const char* yes;
    const char* no;
  } cases[] = {
      {{150, 100, 0}, "isLeft", "isRight"},
      {{50, 100, 0}, "isRight", "isLeft"},
      {{100, 0, 0}, "isFront", "isBack"},  // straight ahead
      {{100, 200, 0}, "isBack", "isFront"},
      {{100, 100, 10}, "isTop", "isBottom"},
      {{100, 100, -10}, "isBottom", "isTop"},
      {{100, 0, 0}, "isLeft", "isRight"},  // on the left-right plane
  };
  // The last case puts the hero straight ahead with the actor's own x, on the left-right plane: it
  // counts as left, not right.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yes);
    heroAt(c.hero);
    EXPECT_TRUE(ask(c.yes));
    EXPECT_FALSE(ask(c.no));
  }
  // The front distance is read after an isFront query: a hero 100 straight ahead gives -100, so
  // ahead is negative.
  heroAt({100, 0, 0});
  ask("isFront");
  EXPECT_FLOAT_EQ(-100, ctrl->getFrontDistance());
}

TEST_F(PathCtrlDirectionTest, OverDistantComparesFartherSidewaysNearerAhead) {
  heroAt({150, 100, 0});
  EXPECT_FALSE(ask("isLeftOverDistant", 100));
  heroAt({250, 100, 0});
  EXPECT_TRUE(ask("isLeftOverDistant", 100));
  EXPECT_FALSE(ask("isRightOverDistant", 100));
  heroAt({100, 0, 0});
  // Ahead the test turns around: 100 ahead passes for a limit of 101 but not 100, while sideways
  // 150 passes for 100 and 50 does not; isInDistant likewise holds only for a limit above 100.
  EXPECT_TRUE(ask("isFrontOverDistant", 101));
  EXPECT_FALSE(ask("isFrontOverDistant", 100));
  EXPECT_FALSE(ask("isBackOverDistant", 101));
  EXPECT_TRUE(ask("isInDistant", 101));
  EXPECT_FALSE(ask("isInDistant", 100));
}

TEST_F(PathCtrlDirectionTest, NoHeroOrObserverAnswersFalse) {
  heroAt({150, 100, 0});
  // These run with theApplication left null by SetUp, and all answer false even with a hero
  // placed.
  for (const char* name : {"isCameraOnLeft", "isCameraOnRight", "isCameraOnFront", "isCameraOnBack", "isCameraOnTop",
                           "isCameraOnBottom", "isCameraOnLeftOverDistant", "isCameraOnRightOverDistant"})
    EXPECT_FALSE(ask(name, -1)) << name;
  // With the hook cleared, every hero query answers false, even for a distance of 1e6.
  theGameFlowHooks.getHero = nullptr;
  for (const char* name : {"isLeft", "isRight", "isFront", "isBack", "isTop", "isBottom", "isInDistant", "heroUnder"})
    EXPECT_FALSE(ask(name, 1e6f)) << name;
}
