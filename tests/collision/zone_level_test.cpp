// Level preparation with the real zones and touch sensors behind the hooks:
// visibility switching builds their tables, the proxy walk rewires them and
// the scene dump's hooks list them.
#include <gtest/gtest.h>

#include <string>

#include "collision/TouchSensor.h"
#include "collision/Zone.h"
#include "scene/Cache.h"
#include "scene/LevelHooks.h"
#include "scene/Pivot.h"
#include "scene/Proxy.h"
#include "scene/proxies.h"
#include "scene/zib2vs.h"
#include "tests/collision/collision_fixture.h"

namespace {

// Renders a table as one token per action, in table order: "+" for an "enable" message and "-" for
// any other, then the target's name and a space. The target is cast to eNode, so every target must
// be a node.
std::string actions(const eActionTable& table) {
  std::string text;
  for (const eAction& a : table._actions)
    text += std::string(a._message.equalsText("enable") ? "+" : "-") +
            static_cast<eNode*>(a._target.get())->getName().c_str() + " ";
  return text;
}

// Builds a named box zone and attaches it to parent with -1, the same position argument the rest
// of these tests use.
eBoxZone* boxZone(const char* name, eGroup* parent, const eBox3& box) {
  eBoxZone* zone = new eBoxZone(box);
  zone->setName(eString(name));
  parent->attachChild(zone, -1);
  return zone;
}

// createVS is expected to split the SW zone's box along y into two 100-deep slabs: the renamed E
// zone keeps y -105..-5, and a new D partner gets 5..105. The partner's enter table is the inverse
// of the original's.
TEST_F(CollisionTest, VisibilitySwitchingFillsRealZones) {
  eGroup* level = new eGroup(eString("level"), scene);
  eGroup* parts = new eGroup(eString("parts"), level);
  for (const char* n : {"VS-hall", "VS-cave"}) new eNode(eString(n), parts);
  eGroup* zones = new eGroup(eString("zones"), level);
  eBoxZone* sw = boxZone("SW:hall;-cave", zones, {{-3, -25, -4}, {3, 25, 4}});
  static_cast<eALZoneSensor*>(sw->getALBox())->_colliderName = "Door";
  eBoxZone* start = boxZone("ZS:hall", zones, {{0, 0, 0}, {1, 1, 1}});
  eBoxZone* mf = boxZone("MF:cave", zones, {{0, 0, 0}, {1, 1, 1}});

  createVS(level);

  EXPECT_STREQ(sw->getName().c_str(), "ESW:hall;-cave");
  EXPECT_EQ(sw->_box.min, ePoint3(-3, -105, -4));
  EXPECT_EQ(sw->_box.max, ePoint3(3, -5, 4));
  // "SW:hall;-cave" enables hall and disables cave on entering. "ZS:hall" produces the same table,
  // so the other VS- part is disabled too. "MF:cave" enables cave on enter and disables it on
  // leave.
  EXPECT_EQ(actions(sw->_enterActions), "+VS-hall -VS-cave ");
  EXPECT_EQ(actions(start->_enterActions), "+VS-hall -VS-cave ");
  EXPECT_EQ(actions(mf->_enterActions), "+VS-cave ");
  EXPECT_EQ(actions(mf->_leaveActions), "-VS-cave ");
  // The partner is expected to be appended as the last child of the zones group.
  eBoxZone* partner = eKindCast<eBoxZone>(zones->childAt(zones->childCount() - 1));
  ASSERT_TRUE(partner);
  EXPECT_STREQ(partner->getName().c_str(), "DSW:hall;-cave");
  EXPECT_EQ(partner->_box.min, ePoint3(-3, 5, -4));
  EXPECT_EQ(partner->_box.max, ePoint3(3, 105, 4));
  EXPECT_EQ(actions(partner->_enterActions), "-VS-hall +VS-cave ");
  EXPECT_STREQ(partner->colliderName().c_str(), "Door");
  EXPECT_TRUE(partner->getALBox()->isRegistered()) << "attaching the partner registered its sensor";
  EXPECT_EQ(checkBroadPhase(mgr()), "");
}

// The loadActor hook for this test: every call returns a fresh pivot named "enemy", whatever file
// name it is given.
eRef<eRefCounter> loadEnemy(const char*) { return eRef<eRefCounter>(new ePivot(eString("enemy"), nullptr)); }

TEST_F(CollisionTest, TheProxyWalkRewiresZoneAndSensorTables) {
  // theLevelHooks is global, so it is saved here and restored at the end. The Cache is cleared on
  // both sides so no loaded actor carries over between tests.
  const eLevelHooks saved = theLevelHooks;
  theLevelHooks.loadActor = loadEnemy;
  Cache::clear();
  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  eProxy* proxy = new eProxy;
  proxy->setName(eString("enemy1"));
  proxy->_fileName = "enemy.def";
  proxy->_category = eProxy::ENEMY;
  level->attachChild(proxy, -1);
  eBoxZone* zone = boxZone("zone", level, {{0, 0, 0}, {1, 1, 1}});
  zone->addEnterAction(eAction(proxy, eString("wake"), nullptr, 0, false));
  eTouchSensor* sensor = new eTouchSensor;
  sensor->setName(eString("sensor"));
  level->attachChild(sensor, -1);
  sensor->_tables[3].add(proxy, eString("stomp"), nullptr, 0, false);

  // Only ENEMY proxies are selected by the mask. The loaded node replaces the proxy at child 0,
  // and both the zone's and the sensor's actions must now target that node instead of the proxy.
  loadProxies(level, 1 << eProxy::ENEMY, false);
  eNode* enemy = level->childAt(0);
  ASSERT_FALSE(eKindCast<eProxy>(enemy));
  EXPECT_EQ(zone->_enterActions._actions[0]._target.get(), enemy);
  EXPECT_EQ(sensor->_tables[3]._actions[0]._target.get(), enemy);

  // The scene dump's view: the zone's actor class and every list by name.
  eString actorClass;
  // A zone reports its collider script name, which is "Hero" when none was set. A touch sensor is
  // no zone and reports nothing.
  EXPECT_TRUE(theLevelHooks.zoneActorClass(zone, actorClass));
  EXPECT_STREQ(actorClass.c_str(), "Hero");
  EXPECT_FALSE(theLevelHooks.zoneActorClass(sensor, actorClass));
  std::string lists;
  for (eNode* node : {static_cast<eNode*>(zone), static_cast<eNode*>(sensor), enemy}) {
    TArray<eNamedActionTable> tables;
    theLevelHooks.collectNamedActionTables(node, tables);
    for (const eNamedActionTable& t : tables) lists += std::string(t.name) + "/" + std::to_string(t.table->_actions.count) + " ";
  }
  EXPECT_EQ(lists, "enter/1 leave/0 touch/0 untouch/0 tovik_stepped_onto/0 tovik_stepped_out/1 ");
  Cache::clear();
  theLevelHooks = saved;
}

}  // namespace
