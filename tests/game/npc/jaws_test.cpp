// The jaws: which creature "startAttack" catches, where "teleportTarget"
// sends it, "setZibTarget", a caught creature that dies, and the fatal
// errors of begin and state entry.
#include <gtest/gtest.h>

#include <string>

#include "core/lang/Msg.h"
#include "core/lang/Ref.h"
#include "game/npc/NPCMap.h"
#include "game/npc/NaviPoint.h"
#include "game/npc/NeckCtrl.h"
#include "game/npc/Szczeki.h"
#include "jix/Actor.h"
#include "scene/Transform.h"
#include "tests/game/npc/creature_fixture.h"

namespace {

// Builds the jaws' actor script: one default state holding the neck gadget on bone "neck" (left
// out when withNeck is false), then the eSzczeki gadget, with any extra prop lines added at the
// end of that state.
std::string jawsScript(const std::string& props, bool withNeck = true) {
  return std::string("?actor Jaws {\n  default state Wait (\"rest\") {\n") +
         (withNeck ? "    gadget eNeckCtrl neck\n    prop neck.boneName = \"neck\"\n" : "") +
         "    gadget eSzczeki jaws\n" + props + "  }\n}\n";
}

// Makes a minimal actor whose name is also the class the jaws match against, so "butterfly" and
// "bee" prey differ only by this name.
std::string preyScript(const char* name) {
  return std::string("?actor ") + name + " {\n  default state Sit (\"rest\") {\n  }\n}\n";
}

}  // namespace

class JawsTest : public CreatureSceneTest {
 protected:
  // The navigation point "start" at (50, 60, 0) and the jaws at (300, 300, 0).
  eSzczeki* jaws(const std::string& props = "") {
    // The point "start" must exist before the jaws are bound, because binding without it is fatal,
    // as the death test below shows.
    eNaviPoint* start = new eNaviPoint(eString("start"), map);
    start->_local.position = ePoint3(50, 60, 0);
    // Computes the world transform so that getStartPosition reports (50, 60, 0).
    start->computeWorld();
    mouth = bindCreature(makeCreature("jaws", {300, 300, 0}), jawsScript(props));
    // The neck is looked up so tests can check that it is aimed at the same catch as the jaws.
    neck = static_cast<eNeckCtrl*>(mouth->findGadget(&eNeckCtrl::typeInfo));
    return static_cast<eSzczeki*>(mouth->findGadget(&eSzczeki::typeInfo));
  }
  Actor* prey(const char* script, const ePoint3& offset) {
    return bindCreature(makeCreature(script, ePoint3(300, 300, 0) + offset), preyScript(script));
  }
  // Returns true only when this call catches a creature; a miss returns false and keeps the
  // earlier target.
  static bool attack(eSzczeki* j) { return j->status(eString("startAttack"), nullptr); }
  // Sends a named message straight to the dispatcher; teleportTarget and setZibTarget both return
  // -1 here.
  static int32_t send(eSzczeki* j, const char* name) {
    eMsg message{eString(name)};
    return eSzczeki::dispatcher(j, &message);
  }

  Actor* mouth = nullptr;
  eNeckCtrl* neck = nullptr;
};

TEST_F(JawsTest, StartAttackCatchesTheFirstVisibleCreatureWithinReach) {
  eSzczeki* j = jaws();
  ASSERT_NE(nullptr, j);
  ASSERT_NE(nullptr, neck);
  EXPECT_EQ(400.0f, j->getEatRange());
  EXPECT_TRUE(j->getClassToEat().equalsText("butterfly"));
  EXPECT_EQ(ePoint3(50, 60, 0), j->getStartPosition());
  EXPECT_FALSE(attack(j)) << "nothing there";

  // Reach is 400 across but smaller in height: z 299 is caught while z 301 misses. Offset (280,
  // 280) lies about 396 away and is caught, while (290, 290) lies about 410 away and misses. A
  // "bee" fails on class and a hidden butterfly fails on visibility.
  const struct {
    const char* script;
    ePoint3 offset;
    bool hidden;
    bool caught;
  } cases[] = {
      {"butterfly", {0, 0, 299}, false, true},  {"butterfly", {0, 0, 301}, false, false},
      {"butterfly", {0, 0, -301}, false, false}, {"butterfly", {399, 0, 0}, false, true},
      {"butterfly", {0, -401, 0}, false, false}, {"butterfly", {280, 280, 0}, false, true},
      {"butterfly", {290, 290, 0}, false, false}, {"bee", {10, 0, 0}, false, false},
      {"butterfly", {10, 0, 0}, true, false},
  };
  Actor* last = nullptr;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.script << " " << c.offset.x << "," << c.offset.y << "," << c.offset.z);
    Actor* p = prey(c.script, c.offset);
    if (c.hidden) p->clearFlag(NF_VISIBLE);
    EXPECT_EQ(c.caught, attack(j));
    if (c.caught) last = p;
    // A miss keeps the last catch, of the neck too.
    EXPECT_EQ(last, j->getTarget());
    EXPECT_EQ(static_cast<eTransform*>(last), neck->getTarget());
    // Every prey stays in the scene, so each one is moved far away before the next case runs.
    p->_local.position = ePoint3(9000, 9000, 0);  // out of the way of the next case
  }
}

TEST_F(JawsTest, PropertiesChooseWhatAndHowFar) {
  eSzczeki* j = jaws("    prop jaws.classToEatName = \"bee\"\n    prop jaws.eatRange = 100\n");
  EXPECT_EQ(100.0f, j->getEatRange());
  // This bee is 101 away, just past the range of 100, and the nearer butterfly is the wrong class,
  // so the first attack misses.
  Actor* far = prey("bee", {101, 0, 0});
  prey("butterfly", {50, 0, 0});
  EXPECT_FALSE(attack(j));
  // The offset is now 99, which is inside the range, so the second attack catches it.
  far->_local.position = ePoint3(399, 300, 0);
  EXPECT_TRUE(attack(j));
  EXPECT_EQ(far, j->getTarget());
}

TEST_F(JawsTest, TeleportSendsTheCatchToTheStartAndSetZibTargetFreesTheNeck) {
  eSzczeki* j = jaws();
  Actor* p = prey("butterfly", {100, 0, 0});
  // With no catch, nothing moves and the prey keeps its spawn point (400, 300, 0).
  EXPECT_EQ(-1, send(j, "teleportTarget")) << "before any catch";
  EXPECT_EQ(ePoint3(400, 300, 0), p->getLocal().position);
  ASSERT_TRUE(attack(j));
  EXPECT_EQ(-1, send(j, "teleportTarget"));
  EXPECT_EQ(ePoint3(50, 60, 0), p->getLocal().position);
  EXPECT_EQ(p, j->getTarget()) << "still the catch";
  EXPECT_EQ(-1, send(j, "setZibTarget"));
  EXPECT_EQ(nullptr, neck->getTarget());
  EXPECT_EQ(p, j->getTarget());
}

TEST_F(JawsTest, ACatchThatDiedIsNoLongerTeleported) {
  eSzczeki* j = jaws();
  Actor* p = prey("butterfly", {100, 0, 0});
  ASSERT_TRUE(attack(j));
  // Once the prey is ended and detached, both the jaws and the neck drop it, so later teleports
  // and attacks have nothing to act on.
  p->end();
  begun.pop_back();
  map->detachChild(p);  // the last count: the catch is gone
  EXPECT_EQ(nullptr, j->getTarget());
  EXPECT_EQ(nullptr, neck->getTarget());
  EXPECT_EQ(-1, send(j, "teleportTarget"));
  EXPECT_FALSE(attack(j));
}

using JawsDeathTest = JawsTest;

TEST_F(JawsDeathTest, MissingNeckMapOrStartIsFatal) {
  // Each case is fatal: no neck gadget, no "start" point because jaws() was never called, and a
  // creature under a plain transform instead of the map.
  EXPECT_DEATH(bindCreature(makeCreature("jaws", {0, 0, 0}), jawsScript("", false)),
               "eSzczeki. Cannot find eNeckCtrl !!! Add NeckCtrl gadget !");
  EXPECT_DEATH(bindCreature(makeCreature("jaws", {0, 0, 0}), jawsScript("")), "Brak navi point start !!!. Szczeki");
  eRef<eTransform> stand = new eTransform(eString("stand"), map);
  EXPECT_DEATH(bindCreature(makeCreature("stray", {0, 0, 0}, stand.get()), jawsScript("")),
               "no npc map uin butterfly !!! \\[stray\\]");
}
