// The teleport: at once or gliding on each state entry, the next point on
// the next entry, no point at all, and its record (the selector alone).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/lang/Ref.h"
#include "core/math/AxisAngle.h"
#include "core/math/SRP.h"
#include "game/npc/NaviCtrl.h"
#include "game/npc/NaviPoint.h"
#include "game/npc/TeleportCtrl.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "tests/game/npc/walk_fixture.h"
#include "tests/support/archive_bytes.h"

class TeleportTest : public WalkSceneTest {
 protected:
  // An NPC at (330, 330) whose selector goes through the points named
  // "t_...", with the teleport in its default state. Entering a state applies
  // its own gadgets before the enclosing state's: without disableReEnter the
  // selector would start afresh after each teleport.
  Actor* teleported(const std::string& props, const char* name = "npc") {
    const std::string script =
        "?actor Npc {\n  gadget ePathFinder pf\n  prop pf.useGT = \"false\"\n  gadget eEnumNavi navi\n"
        "  prop navi.name = \"t_\"\n  prop navi.disableReEnter = \"true\"\n"
        "  default state Go {\n    gadget eTeleportCtrl teleport\n" +
        props + "  }\n}\n";
    Actor* npc = new Actor(eString(name), map);
    npc->setFlag(NF_SRP_INHERITANCE);
    // Where reset puts it when the default state is entered.
    eSRP start = eSRP::identity();
    start.position = ePoint3(330, 330, 0);
    npc->setInitialSRP(start);
    eRef<eRefCounter> compiled = compileScript(script.c_str());
    npc->bindScript(eKindCast<Namespace>(compiled.get()));
    npc->begin();
    begun.push_back(npc);
    npc->reset(nullptr);
    return npc;
  }
  // Points a (30, 330) turned a quarter and b (330, 30).
  void twoPoints() {
    point("t_b", {330, 30, 0});
    eNaviPoint* a = point("t_a", {30, 330, 0});
    a->_local.rotation = eAxisAngle{ePoint3(0, 0, 1), 16384}.toQuat();
    a->computeWorld();
  }
};

TEST_F(TeleportTest, GlidesStraightThereAndTurnsOnlyOnArrival) {
  twoPoints();
  Actor* npc = teleported("    prop teleport.teleportTime = 30\n");
  eTeleportCtrl* teleport = gadgetOf<eTeleportCtrl>(npc);
  EXPECT_TRUE(teleport->isMoving());
  EXPECT_EQ(ePoint3(330, 330, 0), npc->getLocal().position);
  for (int32_t t = 1; t <= 15; ++t) tick(npc, 1);
  EXPECT_NEAR(180, npc->getLocal().position.x, 1e-3f) << "midway at 15 of 30";
  EXPECT_EQ(330, npc->getLocal().position.y);
  EXPECT_EQ(eQuat::identity(), npc->getLocal().rotation);
  for (int32_t t = 16; t <= 29; ++t) tick(npc, 1);
  EXPECT_NEAR(40, npc->getLocal().position.x, 1e-3f);
  EXPECT_TRUE(teleport->isMoving());
  tick(npc, 1);
  EXPECT_FALSE(teleport->isMoving());
  EXPECT_EQ(ePoint3(30, 330, 0), npc->getLocal().position);
  EXPECT_EQ(eAxisAngle({{0, 0, 1}, 16384}).toQuat(), npc->getLocal().rotation);
  // Entering the state again glides to the next point; a restart stops it.
  enter<eTeleportCtrl>(npc);
  tick(npc, 3);
  EXPECT_NEAR(330 - 300 * 0.1f, npc->getLocal().position.y, 1e-3f);
  teleport->restart();
  EXPECT_FALSE(teleport->isMoving());
  EXPECT_EQ(0, teleport->getElapsed());
  const ePoint3 at = npc->getLocal().position;
  tick(npc, 1);
  EXPECT_EQ(at, npc->getLocal().position);
}

TEST_F(TeleportTest, WithoutATimeEachEntryJumpsToTheNextPoint) {
  twoPoints();
  Actor* npc = teleported("");
  EXPECT_EQ(ePoint3(30, 330, 0), npc->getLocal().position);
  EXPECT_EQ(eAxisAngle({{0, 0, 1}, 16384}).toQuat(), npc->getLocal().rotation);
  EXPECT_FALSE(gadgetOf<eTeleportCtrl>(npc)->isMoving());
  enter<eTeleportCtrl>(npc);
  EXPECT_EQ(ePoint3(330, 30, 0), npc->getLocal().position);
  EXPECT_EQ(eQuat::identity(), npc->getLocal().rotation);
}

TEST_F(TeleportTest, NoPointIsFatalWithTheActorsName) {
  EXPECT_DEATH(teleported("", "a"), "a: Cant find navi point for Teleport Ctrl !!!!!");
}

TEST_F(TeleportTest, RecordIsTheSelectorAloneByteForByte) {
  // Made by hand: the teleport, its selector (an enumerating one named "nav",
  // with the Gadget record) and the selector's name; no Gadget record of
  // the teleport itself.
  ArchiveBytes b = archiveHeader(137, 3);
  putInt(b, 0);  // a new object: the teleport
  putInt(b, 0xFAC13022u);
  putInt(b, 0);  // a new object: the selector
  putInt(b, 0xFEC10030u);
  putInt(b, 1);  // no owner
  putInt(b, 0);  // a new string
  putInt(b, 3);
  for (char c : {'n', 'a', 'v'}) b.push_back(uint8_t(c));

  const eRef<eTeleportCtrl> teleport = loadedRef<eTeleportCtrl>(b);
  ASSERT_NE(nullptr, teleport);
  ASSERT_NE(nullptr, eKindCast<eEnumNavi>(teleport->getSelector()));
  EXPECT_STREQ("nav", teleport->getSelector()->_name.c_str());
  EXPECT_EQ(b, saved(teleport.get()));
  // Its own name does not survive.
  teleport->setName(eString("teleport"));
  EXPECT_EQ(b, saved(teleport.get()));
  // Without a selector: the null reference alone.
  ArchiveBytes none = archiveHeader(137, 1);
  putInt(none, 0);
  putInt(none, 0xFAC13022u);
  putInt(none, 1);
  const eRef<eTeleportCtrl> bare = loadedRef<eTeleportCtrl>(none);
  ASSERT_NE(nullptr, bare);
  EXPECT_EQ(nullptr, bare->getSelector());
  EXPECT_EQ(none, saved(bare.get()));
}
