// The knock-back: the jump's arc and landing on flat ground, a wall in its
// way, the root-motion push, restart, no hero, a lost path finder, the
// interface's fatal name and its declared items (with the swimmer's event).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "core/lang/Ref.h"
#include "game/npc/HitForceCtrl.h"
#include "game/npc/NPCMap.h"
#include "game/npc/PathFinder.h"
#include "game/npc/Plaszczka.h"
#include "jix/Actor.h"
#include "scene/Transform.h"
#include "tests/game/npc/animctrl_fixture.h"
#include "tests/game/npc/npc_map_fixture.h"

class HitForceTest : public AnimCtrlSceneTest {
 protected:
  // An NPC at (330, 330) with a path finder (a ground probe when probe is
  // set) and the knock-back in its default state; the hero 200 toward -Y.
  eHitForceCtrl* knocked(bool probe, const std::string& props = "") {
    const std::string script = std::string("?actor Npc {\n  gadget ePathFinder pf\n") +
                               (probe ? "" : "  prop pf.useGT = \"false\"\n") +
                               "  default state Hit {\n    gadget eHitForceCtrl force\n" + props + "  }\n}\n";
    npc = makeMover(script, {330, 330, 0});
    placeHero({330, 130, 0});
    return gadgetOf<eHitForceCtrl>(npc);
  }
  int32_t enable(eHitForceCtrl* force) {
    eRef<eMsg> message = new eMsg(eString("enableForce"));
    return force->handleMessage(message);
  }
  static bool finished(eHitForceCtrl* force) { return force->status(eString("isFinished"), nullptr); }

  Actor* npc = nullptr;
};

TEST_F(HitForceTest, FlatGroundArcPeaksAtHalfTimeAndLandsAtOneSeventyFive) {
  npcBlock(scene.get(), "ground", ePoint3(-100, -100, -20), ePoint3(700, 700, 0));
  eHitForceCtrl* force = knocked(true);
  ASSERT_NE(nullptr, force->getPathFinder());
  EXPECT_EQ(1, enable(force));
  EXPECT_EQ(ePoint3(0, 1, 0), force->getPushDirection());
  EXPECT_FALSE(finished(force));
  const struct {
    float dt;  // of this tick; the jump's time before it is the sum before
    float y;
    float z;
    bool finished;
  } ticks[] = {
      {3.5f, 330, 0, false},
      {3.49f, 330 + 112, 128, false},  // time 3.5: the top of the arc
      {0.02f, 330 + 32 * 6.99f, 128 * std::sin(float(M_PI) * 6.99f / 7), false},
      {1, 330 + 175, 0, true},  // time 7.01: past the arc, on the ground
      {1, 330 + 175, 0, true},
  };
  for (const auto& t : ticks) {
    SCOPED_TRACE(t.y);
    tick(npc, force, t.dt);
    EXPECT_NEAR(330, npc->getLocal().position.x, 1e-3f);
    EXPECT_NEAR(t.y, npc->getLocal().position.y, 1e-3f);
    EXPECT_NEAR(t.z, npc->getLocal().position.z, 1e-3f);
    EXPECT_EQ(t.finished, finished(force));
  }
  // Landing ended the jump early: time 11 and that tick's step.
  EXPECT_EQ(12, force->getTime());
}

TEST_F(HitForceTest, AWallStopsTheWayButNotTheArc) {
  // Rows 7 on (y 420 and beyond) blocked: a single row it would jump over.
  // No ground probe, so nothing lands it.
  for (int32_t r = 7; r < map->getRows(); ++r)
    for (int32_t c = 0; c < map->getColumns(); ++c) map->getCell(c, r).setCost(15);
  eHitForceCtrl* force = knocked(false);
  enable(force);
  const float ys[] = {330, 362, 394, 394, 394, 394, 394};
  for (int32_t t = 0; t < 7; ++t) {
    SCOPED_TRACE(t);
    tick(npc, force);
    EXPECT_NEAR(ys[t], npc->getLocal().position.y, 1e-3f);
    EXPECT_NEAR(128 * std::sin(float(M_PI) * float(t) / 7), npc->getLocal().position.z, 1e-3f);
  }
  // Without ground it goes on below the start and gives up at 10.5.
  tick(npc, force);
  tick(npc, force);
  EXPECT_NEAR(128 * std::sin(float(M_PI) * 8 / 7), npc->getLocal().position.z, 1e-3f);
  EXPECT_NEAR(394, npc->getLocal().position.y, 1e-3f);
  tick(npc, force);
  tick(npc, force);
  EXPECT_FALSE(finished(force));
  tick(npc, force);
  EXPECT_TRUE(finished(force));
}

TEST_F(HitForceTest, RootMotionPushesAlongTheWayOnlyOntoWalkableCells) {
  const struct {
    ePoint3 stride;
    int32_t blockedRow;
    float y;
  } cases[] = {
      {{5, -12, 0}, -1, 330 + 13},
      {{0, -60, 0}, 6, 330},  // (330, 390) lies in the blocked row
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    if (c.blockedRow >= 0)
      for (int32_t col = 0; col < map->getColumns(); ++col) map->getCell(col, c.blockedRow).setCost(15);
    eHitForceCtrl* force = knocked(false, "    prop force.useDummy = true\n");
    enable(force);
    stride(npc, c.stride);
    tick(npc, force);
    EXPECT_TRUE(finished(force));
    EXPECT_EQ(ePoint3(330, c.y, 0), npc->getLocal().position);
  }
}

TEST_F(HitForceTest, RestartOrNoHeroFinishesAtTheNextUpdateUntilEnabledAgain) {
  eHitForceCtrl* force = knocked(false);
  enable(force);
  tick(npc, force);
  force->restart();
  EXPECT_FALSE(finished(force));
  tick(npc, force);
  EXPECT_TRUE(finished(force));
  tick(npc, force);
  EXPECT_TRUE(finished(force));
  const ePoint3 at = npc->getLocal().position;
  // No hero: the message is handled, nothing starts and nothing turns.
  animCtrlHero = nullptr;
  EXPECT_EQ(1, enable(force));
  tick(npc, force);
  EXPECT_TRUE(finished(force));
  EXPECT_EQ(at, npc->getLocal().position);
  placeHero({330, 130, 0});
  enable(force);
  EXPECT_FALSE(finished(force));
}

TEST_F(HitForceTest, TurnsFifteenHundredthsOfTheWayTowardTheHero) {
  eHitForceCtrl* force = knocked(false);
  placeHero({530, 330, 0});
  enable(force);
  tick(npc, force);
  // The hero at +X: the full turn is a quarter, -16384 binary units.
  const ePoint3 forward = npc->getLocal().rotation.rotate(ePoint3(0, -1, 0));
  EXPECT_NEAR(std::sin(float(M_PI) / 2 * 0.15f), forward.x, 2e-3f);
}

TEST_F(HitForceTest, ALostPathFinderStopsTheKnockBack) {
  eHitForceCtrl* force = knocked(false);
  ePathFinder* finder = force->getPathFinder();
  ASSERT_NE(nullptr, finder);
  for (eRef<Gadget>& g : npc->_gadgets)
    if (g.get() == finder) g = nullptr;
  EXPECT_EQ(nullptr, force->getPathFinder());
  enable(force);
  tick(npc, force);
  EXPECT_TRUE(finished(force));
  EXPECT_EQ(ePoint3(330, 330, 0), npc->getLocal().position);
}

TEST_F(HitForceTest, AnUnknownStatusIsFatal) {
  eHitForceCtrl* force = knocked(false);
  EXPECT_DEATH(force->status(eString("isMoving"), nullptr), "Undefined status isMoving");
}

namespace {

// The script interface a class declares, one line per item.
class HitForceInterface : public eEnumMsg {
 public:
  void enumEvent(const char* name, const eTypeInfo*) override { items += std::string("event ") + name + "\n"; }
  void enumMessage(const char* name, const eTypeInfo*) override { items += std::string("message ") + name + "\n"; }
  void enumStatus(const char* name, const eTypeInfo*) override { items += std::string("status ") + name + "\n"; }
  void enumBoolField(const char* name, eBoolField, bool value) override {
    items += std::string("bool ") + name + (value ? " true\n" : " false\n");
  }
  std::string items;
};

}  // namespace

TEST(HitForceScript, DeclaresItsInterfaceWithTheEventAsSpelled) {
  HitForceInterface declared;
  eHitForceCtrl::typeInfo.dispatcher(nullptr, &declared);
  // "finshed" is declared for scripts that name it; nothing sends it.
  EXPECT_EQ("message enableForce\nevent finshed\nstatus isFinished\nbool useDummy false\n", declared.items);
  HitForceInterface swimmer;
  ePlaszczka::typeInfo.dispatcher(nullptr, &swimmer);
  EXPECT_EQ(0u, swimmer.items.find("event goalReached\n"));
}
