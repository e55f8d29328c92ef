// The bee's dash: the distance to the hero capped and covered over the
// state's track length, stopped by the map, and what happens without a
// hero, a track or an Anim gadget.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/io/Archive.h"
#include "core/lang/Ref.h"
#include "game/npc/BeeAttack.h"
#include "game/npc/NPCMap.h"
#include "jix/Actor.h"
#include "jix/ScriptWarnings.h"
#include "scene/Transform.h"
#include "tests/game/npc/animctrl_fixture.h"

namespace {

std::string beeScript(const char* track, const std::string& props) {
  return std::string("?actor Bee {\n  gadget ePathFinder pf\n  prop pf.useGT = \"false\"\n  default state Dash (\"") +
         track + "\") {\n    gadget eBeeAttack ctrl\n" + props + "  }\n}\n";
}

}  // namespace

class BeeAttackTest : public AnimCtrlSceneTest {
 protected:
  // The bee low in the map facing -Y; the hero placed first is measured.
  eBeeAttack* bee(const std::string& props, const char* track = "dash") {
    npc = makeMover(beeScript(track, props), {330, 570, 0});
    return gadgetOf<eBeeAttack>(npc);
  }

  Actor* npc = nullptr;
};

TEST_F(BeeAttackTest, DashCoversTheCappedDistanceOverTheTrackLength) {
  const struct {
    ePoint3 hero;
    const char* props;
    float distance;
  } cases[] = {
      {{330, -1430, 0}, "", 1024},
      {{330, 270, 500}, "", 300},  // height is not counted
      {{330, 270, 0}, "    prop ctrl.maxAttackDistant = 100\n", 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.distance);
    placeHero(c.hero);
    eBeeAttack* ctrl = bee(c.props);
    EXPECT_EQ(c.distance, ctrl->getAttackDistance());
    EXPECT_EQ(30.0f, ctrl->getTrackLength());
    EXPECT_EQ(ePoint3(0, -c.distance / 30, 0), ctrl->getLocalVelocity());
    EXPECT_FALSE(npc->hasFlag(NF_CTRL_APPLIED));
    tick(npc, ctrl, 0.5f);
    EXPECT_NEAR(570 - c.distance / 60, npc->getLocal().position.y, 1e-3);
    EXPECT_EQ(330.0f, npc->getLocal().position.x);
  }
}

TEST_F(BeeAttackTest, AWallStopsTheDashAtTheLastFreeStep) {
  // 1024 / 30 a tick from y 570: the fifth step would cross row 6.
  for (int32_t c = 0; c < map->getColumns(); ++c) map->getCell(c, 6).setCost(15);
  placeHero({330, -1430, 0});
  eBeeAttack* ctrl = bee("");
  float y = 570;
  for (int32_t i = 0; i < 4; ++i) y -= 1024.0f / 30;
  for (int32_t i = 0; i < 10; ++i) tick(npc, ctrl);
  EXPECT_NEAR(y, npc->getLocal().position.y, 1e-3);
  EXPECT_GT(y, 420.0f);
}

TEST_F(BeeAttackTest, NoDashWithoutATrackLengthOrAHero) {
  placeHero({330, 270, 0});
  const int32_t warnings = scriptWarningCount;
  eBeeAttack* still = bee("", "still");
  EXPECT_EQ(warnings + 1, scriptWarningCount) << "warned once";
  scriptWarningCount = warnings;
  EXPECT_EQ(0.0f, still->getTrackLength());
  EXPECT_EQ(ePoint3(), still->getLocalVelocity());
  tick(npc, still);
  EXPECT_EQ(ePoint3(330, 570, 0), npc->getLocal().position);

  // Entered without a hero: the last dash's velocity and distance stay.
  eBeeAttack* ctrl = bee("");
  animCtrlHero = nullptr;
  npc->setFlag(NF_CTRL_APPLIED);
  ctrl->applyProperties(activeState(npc));
  EXPECT_EQ(ePoint3(0, -10, 0), ctrl->getLocalVelocity());
  EXPECT_EQ(300.0f, ctrl->getAttackDistance());
  EXPECT_TRUE(npc->hasFlag(NF_CTRL_APPLIED)) << "not even the base's part runs";
  tick(npc, ctrl);
  EXPECT_NEAR(560, npc->getLocal().position.y, 1e-4);
}

TEST_F(BeeAttackTest, RecordAddsTheDashFields) {
  class BasePathCtrl : public ePathCtrl {};
  eRef<Gadget> made[2] = {new BasePathCtrl, new eBeeAttack};
  int32_t lengths[2] = {};
  for (int32_t i = 0; i < 2; ++i) {
    eArchive ar;
    ar.beginSave(137, false);
    made[i]->serialize(ar);
    ar.SaveClose();
    lengths[i] = ar.length();
  }
  EXPECT_EQ(lengths[0] + 24, lengths[1]);
}

using BeeAttackDeathTest = BeeAttackTest;

TEST_F(BeeAttackDeathTest, NoAnimGadgetIsFatal) {
  eRef<Actor> bare = new Actor(eString("bare"), nullptr);
  eRef<eBeeAttack> ctrl = new eBeeAttack;
  EXPECT_DEATH(ctrl->begin(bare.get(), nullptr), "cannot find anim gadget !");
}
