// Pushing a crate: the grant (touch by "Hero" or the game's hero, face alignment, free space),
// the link and the growing offset, the ends of a push (stick, blocked object,
// "detachFromObject", an object that went), the power-up manager's
// "pushDirection", and either actor going while the other lives.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "app/GameServices.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/math/AxisAngle.h"
#include "game/gadgets/PowerUpManager.h"
#include "game/hero/Push.h"
#include "jix/CompileScript.h"
#include "tests/game/hero/walk_fixture.h"
#include "tests/support/death_output.h"

namespace {

eNode* pushGameHero = nullptr;  // what the game services report as the hero

class PushTest : public WalkWorldTest {
 protected:
  // The hero named "Hero" with the push mode "ctrl", at p turned as
  // makeWalker turns it (180: facing +y); with a pad playing stick when given.
  ePushPhysics* makePusher(const ePoint3& p, float headingDegrees, const std::string& lines = "") {
    makeWalker(p, headingDegrees, lines, "ePushPhysics");
    hero->setName(eString("Hero"));
    push = static_cast<ePushPhysics*>(walker);
    return push;
  }
  // A crate 100 wide and 100 high standing on its origin at p, with a box
  // of 300 and a free-space cylinder of radius 60; it records what it hears.
  RecordingHero* makeCrate(const ePoint3& p) {
    crate = new RecordingHero(eString("crate"), scene, &frame);
    crate->_local.position = crate->_world.position = p;
    crate->setInitialSRP(crate->_local);
    level->addBlock("crateBody", ePoint3(-50, -50, 0), ePoint3(50, 50, 100), 0, crate);
    eRef<eRefCounter> compiled = compileScript(
        "?actor Crate {\n  prop misc.box.x = 300\n  prop misc.box.y = 300\n  prop misc.box.z = 300\n"
        "  prop cylinder.r = 60\n  gadget ePushableObject push\n  default state Idle { }\n}\n");
    crate->bindScript(eKindCast<Namespace>(compiled.get()));
    crate->begin();
    scene->getCollisionMgr().processRequests();
    crate->reset(nullptr);
    crate->resumeAnimation();
    pushable = static_cast<ePushableObject*>(crate->findGadget(&ePushableObject::typeInfo));
    return crate;
  }
  static int32_t tell(eObject* to, const char* name, eRefCounter* argument = nullptr) {
    const eRef<eMsg> m = argument ? new eRefMsg(eString(name), argument) : new eMsg(eString(name));
    return to->handleMessage(m);
  }
  std::string crateEvents() const {
    std::string out;
    for (const RecordingHero::Event& e : crate->events)
      if (e.name != "touch") out += (out.empty() ? "" : " ") + e.name + "@" + std::to_string(e.frame);
    return out;
  }
  // Touched by the hero, granted on the next frame and linked.
  void grantAndLink() {
    tell(crate, "touch", hero);
    step();
    ASSERT_EQ(pushable, push->pushable()) << events();
    EXPECT_EQ(1, tell(push, "link"));
  }

  ePushPhysics* push = nullptr;
  RecordingHero* crate = nullptr;  // held by the scene
  ePushableObject* pushable = nullptr;
};

TEST_F(PushTest, OnlyTheHeroStandingSquarelyBeforeAFaceIsGranted) {
  makePusher(ePoint3(700, 700, 0), 180);
  makeCrate(ePoint3(700, 800, 0));
  // The game names its hero otherwise: the game services' hero pushes too.
  const auto savedGetHero = theGameFlowHooks.getHero;
  theGameFlowHooks.getHero = [] { return pushGameHero; };
  const struct {
    const char* toucher;
    float x;  // the hero's; the crate spans x 650..750, the rays x +-30
    bool gameHero;
    bool granted;
  } cases[] = {
      {"Hero", 700, false, true},     {"Hero", 719, false, true},    {"Hero", 721, false, false},
      {"hero", 700, false, false},    {"Heroes", 700, false, false}, {"$hero", 700, true, true},
      {"$hero", 721, true, false},    {"$hero", 700, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.toucher) + " " + std::to_string(c.x) + (c.gameHero ? " the game's" : ""));
    placeHero(ePoint3(c.x, 700, 0));
    tell(crate, "untouch", hero);
    hero->setName(eString(c.toucher));
    pushGameHero = c.gameHero ? hero : nullptr;
    EXPECT_EQ(-1, tell(crate, "touch", hero)) << "others hear the touch too";
    push->setPushable(nullptr);
    clearEvents();
    step();
    EXPECT_EQ(c.granted ? "push_me@" + std::to_string(frame) : "", events("push_me"));
    EXPECT_EQ(c.granted ? pushable : nullptr, push->pushable());
    if (c.granted) {
      // Facing the face (+y), the crate 100 ahead of where the hero stood.
      EXPECT_TRUE(push->_pushRotation.rotate(ePoint3(0, -1, 0)).nearlyEquals(ePoint3(0, 1, 0), 1e-4f));
      EXPECT_TRUE(push->_pushOffset.nearlyEquals(ePoint3(700 - c.x, 100, 0), 1e-3f));
    }
  }
  theGameFlowHooks.getHero = savedGetHero;
  pushGameHero = nullptr;
  // A crate already pushed is not granted again.
  hero->setName(eString("Hero"));
  placeHero(ePoint3(700, 700, 0));
  tell(crate, "touch", hero);
  pushable->_pushing = true;
  clearEvents();
  step();
  EXPECT_EQ("", events("push_me"));
}

TEST_F(PushTest, WalkingIntoTheCrateTouchesItAndIsGranted) {
  ScriptedPad stick({{0, 0, 1, 0, 0, 0}});
  pad = &stick;
  makePusher(ePoint3(700, 700, 0), 180);
  makeCrate(ePoint3(700, 800, 0));
  walk(4);
  // The crate's face at y 750, the hull's radius 30: the hull meets it in
  // the fifth frame, and the crate, updated after the hero, grants in it.
  for (int32_t i = 0; i < 10 && events("push_me").empty(); ++i) step();
  EXPECT_EQ(hero, pushable->_hero.get());
  EXPECT_EQ("push_me@5", events("push_me"));
  EXPECT_EQ(pushable, push->pushable());
}

TEST_F(PushTest, AfterTheLinkTheCrateReachesTheFullOffsetInTenFrames) {
  ScriptedPad stick({{0, 0, 1, 0, 0, 0}});
  pad = &stick;
  makePusher(ePoint3(700, 700, 0), 180);
  makeCrate(ePoint3(700, 800, 0));
  grantAndLink();
  walk(4);
  EXPECT_EQ("startPush@1", crateEvents());
  EXPECT_EQ(ePoint3(), push->_currentOffset) << "the link starts the offset afresh";
  // Frame j after the link: the hero stood at 700 + 4 (j - 1), the crate
  // goes 100 and 2 j (at most 20) ahead of that.
  for (int32_t j = 1; j <= 11; ++j) {
    step();
    SCOPED_TRACE(j);
    const float grown = 2.0f * float(std::min(j, 10));
    EXPECT_EQ(ePoint3(0, -grown, 0), push->_currentOffset);
    EXPECT_NEAR(700 + 4 * (j - 1) + 100 + grown, crate->getLocal().position.y, 1e-3f);
    EXPECT_NEAR(700 + 4 * j, hero->getLocal().position.y, 1e-3f);
    EXPECT_TRUE(history()->getVelocity().nearlyEquals(ePoint3(0, 4, 0), 1e-4f));
  }
  EXPECT_EQ(700, crate->getLocal().position.x);
  EXPECT_EQ("", events("pushableObjectDetached"));
}

TEST_F(PushTest, ReleasingOrTurningTheStickEndsThePushInThatFrame) {
  ScriptedPad stick({{0, 0, 1, 0, 0, 0}});
  pad = &stick;
  makePusher(ePoint3(700, 700, 0), 180);
  makeCrate(ePoint3(700, 800, 0));
  const float kDegrees = float(M_PI) / 180;
  const struct {
    float degrees;  // off the facing, to the right
    float length;
    bool ends;
  } cases[] = {
      {0, 0, true},  {0, 0.05f, true}, {0, 0.5f, false}, {85, 1, false},
      {95, 1, true}, {180, 1, true},   {-95, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.degrees) + " " + std::to_string(c.length));
    stick.rows = {{0, 0, 1, 0, 0, 0}};
    grantAndLink();
    step(2);
    stick.rows = {{0, c.length * std::sin(c.degrees * kDegrees), c.length * std::cos(c.degrees * kDegrees), 0, 0, 0}};
    clearEvents();
    crate->events.clear();
    step();
    const std::string now = std::to_string(frame);
    EXPECT_EQ(c.ends ? "pushableObjectDetached@" + now : "", events("pushable"));
    EXPECT_EQ(c.ends ? "unlink@" + now + " endPush@" + now : "", crateEvents());
    if (c.ends) {
      EXPECT_FALSE(pushable->_pushing);
      EXPECT_EQ(ePoint3(), history()->getVelocity());
      EXPECT_EQ(nullptr, push->_tia._ignored);
      continue;
    }
    // Still pushing: the script's own end, at once.
    EXPECT_EQ(1, tell(push, "detachFromObject"));
    EXPECT_EQ("pushableObjectDetached@" + now, events("pushable"));
    EXPECT_EQ("unlink@" + now + " endPush@" + now, crateEvents());
  }
}

TEST_F(PushTest, ACrateBlockedAheadEndsThePushWithoutPushingTheHeroBack) {
  // Toward the wall on the plane y = -400: the crate's cylinder (radius 60)
  // meets it once the crate would stand nearer than 60.
  ScriptedPad stick({{0, 0, -1, 0, 0, 0}});
  pad = &stick;
  makePusher(ePoint3(0, -100, 0), 0);
  makeCrate(ePoint3(0, -200, 0));
  walk(4);
  grantAndLink();
  float crateY = crate->getLocal().position.y, heroY = hero->getLocal().position.y;
  for (int32_t i = 0; i < 40 && events("pushable").empty(); ++i) {
    crateY = crate->getLocal().position.y;
    heroY = hero->getLocal().position.y;
    step();
  }
  ASSERT_EQ("pushableObjectDetached@" + std::to_string(frame), events("pushable"));
  EXPECT_EQ("startPush@1 unlink@" + std::to_string(frame) + " endPush@" + std::to_string(frame), crateEvents());
  // The crate stayed at its last free place, the hero where it stood.
  EXPECT_EQ(crateY, crate->getLocal().position.y);
  EXPECT_GT(crateY, -340);
  EXPECT_LT(crateY - 6, -340) << "the next step (4 plus the offset's 2) would have been blocked";
  EXPECT_EQ(heroY, hero->getLocal().position.y);
  EXPECT_EQ(ePoint3(), history()->getVelocity());
}

TEST_F(PushTest, TheManagerAsksThePushModeWhetherTheStickPushes) {
  makePusher(ePoint3(700, 700, 0), 180, "  gadget ePowerUpManager powerUps\n");
  ePowerUpManager* manager = static_cast<ePowerUpManager*>(hero->findGadget(&ePowerUpManager::typeInfo));
  ASSERT_NE(nullptr, manager);
  // The stick (x right, y back) at an angle off forward: cos 25 > 0.9 > cos 26.
  const struct {
    float degrees;
    bool along;
  } cases[] = {{0, true}, {25, true}, {-25, true}, {26, false}, {-26, false}, {90, false}, {180, false}};
  for (const auto& c : cases) {
    const float a = c.degrees * float(M_PI) / 180;
    walker->_padGadget->_stick = ePoint3(std::sin(a), -std::cos(a), 0);
    walker->_padGadget->_stickLength = 1;
    EXPECT_EQ(c.along, manager->status(eString("pushDirection"), nullptr)) << c.degrees;
  }
}

using PushDeathTest = PushTest;

TEST_F(PushDeathTest, PushDirectionWithoutAPushModeIsFatal) {
  EXPECT_DEATH(
      {
        prepareToDie();
        makeHero("  gadget ePadGadget pad\n  gadget ePowerUpManager powerUps\n");
        static_cast<Gadget*>(hero->findGadget(&ePowerUpManager::typeInfo))->status(eString("pushDirection"), nullptr);
      },
      escaped("pushDirection needs an ePushPhysics in the hero."));
}

TEST_F(PushTest, EitherSideMayGoWhileTheOtherLives) {
  ScriptedPad stick({{0, 0, 1, 0, 0, 0}});
  pad = &stick;
  makePusher(ePoint3(700, 700, 0), 180);
  makeCrate(ePoint3(700, 800, 0));
  grantAndLink();
  step();
  // The crate goes during the push: the hero hears the end next frame.
  clearEvents();
  crate->end();
  scene->detachChild(crate);
  crate = nullptr;
  step();
  EXPECT_EQ("pushableObjectDetached@" + std::to_string(frame), events("pushable"));
  EXPECT_EQ(nullptr, push->pushable());
  step();
  EXPECT_EQ("pushableObjectDetached@" + std::to_string(frame - 1), events("pushable")) << "once";

  // A touched crate whose hero goes: its next updates find no hero.
  makeCrate(ePoint3(700, 900, 0));
  tell(crate, "touch", hero);
  EXPECT_EQ(hero, pushable->_hero.get());
  hero->end();
  scene->detachChild(hero);
  hero = nullptr;
  EXPECT_EQ(nullptr, pushable->_hero.get());
  step(2);
  EXPECT_EQ(nullptr, pushable->_hero.get());
}

class PushDeclarations : public eEnumMsg {
 public:
  void enumName(const char* n) override { text += std::string("N:") + n + " "; }
  void enumStatus(const char* n, const eTypeInfo*) override { text += std::string("S:") + n + " "; }
  void enumMessage(const char* n, const eTypeInfo*) override { text += std::string("M:") + n + " "; }
  void enumEvent(const char* n, const eTypeInfo*) override { text += std::string("E:") + n + " "; }
  void enumStringProperty(const char* n, const eTypeInfo* t, bool) override {
    text += std::string("V:") + n + "(" + t->name + ") ";
  }
  std::string text;
};

TEST_F(PushTest, TheScriptInterface) {
  PushDeclarations object;
  EXPECT_EQ(-1, ePushableObject::typeInfo.dispatcher(nullptr, &object));
  EXPECT_EQ("N:push V:cylinder.r(eFloat) V:cylinder.h(eFloat) E:startPush E:endPush ", object.text);
  PushDeclarations mode;
  EXPECT_EQ(-1, ePushPhysics::typeInfo.dispatcher(nullptr, &mode));
  EXPECT_EQ(0u, mode.text.find("V:ctrl.offset(eFloat) N:object E:pushableObjectDetached N:ctrl M:link "
                               "M:detachFromObject N:ctrl "))
      << mode.text;
  EXPECT_NE(std::string::npos, mode.text.find("M:enterWalk")) << "then the walking mode's";
  EXPECT_EQ(&eWalkingPhysics::typeInfo, ePushPhysics::typeInfo.parent);

  // The state values, read on state entry.
  makePusher(ePoint3(700, 700, 0), 180, "  prop ctrl.offset = 35\n");
  EXPECT_EQ(ePoint3(0, -35, 0), push->_offsetTarget);
  makeCrate(ePoint3(700, 800, 0));
  EXPECT_EQ(60, pushable->_radius);
  EXPECT_EQ(100, pushable->_height);
  // The walking mode's messages reach the push mode too.
  EXPECT_EQ(1, tell(push, "enterWalk"));
}

}  // namespace
