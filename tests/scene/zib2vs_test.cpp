/*
 * Tests createVS, which reads zone names such as SW:, ZS: and MF: followed by a ;-separated list
 * of part names or *. It fills each box zone's enter and leave actions with enable and disable
 * messages for the matching VS- parts. The zone hooks are swapped for TestZone versions that
 * record actions as "+name" or "-name", so results compare as strings. A switch zone is split into
 * an ESW/DSW pair of slabs. Nothing is built without a ZS: start zone, unknown names are fatal,
 * and actors and non-geometry proxies are wrapped in dummy groups that the actions address.
 */
#include "scene/zib2vs.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "jix/Action.h"
#include "jix/Actor.h"
#include "scene/Group.h"
#include "scene/Proxy.h"
#include "scene/ZoneHooks.h"

namespace {

// A box trigger zone as the collision subsystem would provide it.
class TestZone : public eNode {
  E_DECLARE_CLASS(TestZone);

 public:
  TestZone(const char* name, eGroup* parent, const eBox3& box = {{-1, -1, -1}, {1, 1, 1}})
      : eNode(eString(name), parent), box(box) {}

  // Box read and written through the getBox and setBox hooks.
  eBox3 box;
  // Copied onto partner zones, so the test can tell which zone a partner was made like.
  std::string collider = "sensor";
  // False only for zones made by newPartnerZone.
  bool inManager = true;
  // Recorded actions, in the order the hooks received them.
  std::vector<std::string> enter, leave;
};
E_DEFINE_CLASS(TestZone, "TestZone", 0x7E570101, &eNode::typeInfo, abstract, noHandler)

TestZone* zoneOf(eNode* node) { return eKindCast<TestZone>(node); }

// Encodes an action as "+" for an enable message or "-" otherwise, followed by the target node's
// name.
std::string describe(const eAction& a) {
  return std::string(a._message.equalsText("enable") ? "+" : "-") +
         static_cast<eNode*>(a._target.get())->getName().c_str();
}

// In these hooks, box zones are exactly the TestZone nodes. A partner zone starts unnamed and
// without a parent, with the given box and the collider of the zone it is made like.
eZoneHooks testHooks() {
  eZoneHooks h;
  h.isBoxZone = [](const eNode* n) { return n->isKindOf(&TestZone::typeInfo); };
  h.getBox = [](eNode* z) { return zoneOf(z)->box; };
  h.setBox = [](eNode* z, const eBox3& b) { zoneOf(z)->box = b; };
  h.newPartnerZone = [](eNode* like, const eBox3& b) -> eNode* {
    TestZone* z = new TestZone("", nullptr, b);
    z->collider = zoneOf(like)->collider;
    z->inManager = false;
    return z;
  };
  h.addEnterAction = [](eNode* z, const eAction& a) { zoneOf(z)->enter.push_back(describe(a)); };
  h.addLeaveAction = [](eNode* z, const eAction& a) { zoneOf(z)->leave.push_back(describe(a)); };
  return h;
}

class VisibilitySwitching : public ::testing::Test {
 protected:
  void SetUp() override {
    _saved = theZoneHooks;
    theZoneHooks = testHooks();
    // The parts are created in the order hall, cave, lake, which is the order in which a start
    // zone disables the parts it does not name.
    for (const char* n : {"VS-hall", "VS-cave", "VS-lake"}) new eNode(eString(n), parts);
  }
  void TearDown() override { theZoneHooks = _saved; }

  TestZone* zone(const char* name) { return new TestZone(name, zones); }
  TestZone* find(const char* name) { return zoneOf(root->findNodeByName(eString(name))); }

  eZoneHooks _saved;
  eRef<eGroup> root = new eGroup(eString("level"), nullptr);
  eGroup* parts = new eGroup(eString("parts"), root);
  eGroup* zones = new eGroup(eString("zones"), root);
};

using Actions = std::vector<std::string>;

// A switch SW:hall;-cave becomes ESW, and its DSW partner sends the opposite messages. A start
// zone enables its items and disables every other part, so -cave in ZS:hall;-cave changes nothing.
// MF: enables on enter and disables on leave, and * covers every part.
TEST_F(VisibilitySwitching, WorkedExamples) {
  zone("SW:hall;-cave");
  zone("ZS:hall");
  zone("ZS:hall;-cave");
  zone("MF:lake");
  zone("SW:*");
  createVS(root);

  const struct {
    const char* zone;
    Actions enter, leave;
  } expected[] = {
      {"ESW:hall;-cave", {"+VS-hall", "-VS-cave"}, {}},
      {"DSW:hall;-cave", {"-VS-hall", "+VS-cave"}, {}},
      {"ZS:hall", {"+VS-hall", "-VS-cave", "-VS-lake"}, {}},
      {"ZS:hall;-cave", {"+VS-hall", "-VS-cave", "-VS-lake"}, {}},
      {"MF:lake", {"+VS-lake"}, {"-VS-lake"}},
      {"ESW:*", {"+VS-hall", "+VS-cave", "+VS-lake"}, {}},
      {"DSW:*", {"-VS-hall", "-VS-cave", "-VS-lake"}, {}},
  };
  for (const auto& e : expected) {
    TestZone* z = find(e.zone);
    ASSERT_NE(z, nullptr) << e.zone;
    EXPECT_EQ(z->enter, e.enter) << e.zone;
    EXPECT_EQ(z->leave, e.leave) << e.zone;
  }
}

// Each slab keeps x and z. With centre c and half extent h = max(half height, 100), the slabs span
// [c-h-5, c-5] and [c+5, c+h+5]. For example, 100..150 gives c = 125 and h = 100, so the slabs are
// 20..120 and 130..230.
TEST_F(VisibilitySwitching, SwitchSplitsIntoTwoSlabsAcrossItsCentre) {
  const struct {
    float minY, maxY;
    float firstMin, firstMax, secondMin, secondMax;
  } cases[] = {
      {-25, 25, -105, -5, 5, 105},    // half extent raised to 100
      {-200, 200, -205, -5, 5, 205},  // half extent 200 kept
      {100, 150, 20, 120, 130, 230},  // centre 125
  };
  for (const auto& c : cases) {
    eBox3 first, second;
    eZib2VS::splitSwitchBox({{-3, c.minY, -4}, {3, c.maxY, 4}}, first, second);
    EXPECT_EQ(first.min, ePoint3(-3, c.firstMin, -4)) << c.maxY;
    EXPECT_EQ(first.max, ePoint3(3, c.firstMax, 4)) << c.maxY;
    EXPECT_EQ(second.min, ePoint3(-3, c.secondMin, -4)) << c.maxY;
    EXPECT_EQ(second.max, ePoint3(3, c.secondMax, 4)) << c.maxY;
  }

  // The zone is renamed ESW:hall and takes the lower slab. Its DSW:hall partner is appended after
  // every existing child of zones, takes the upper slab and copies the collider.
  TestZone* sw = zone("SW:hall");
  sw->box = {{-3, -25, -4}, {3, 25, 4}};
  sw->collider = "door sensor";
  new eNode(eString("after"), zones);
  zone("ZS:*");
  createVS(root);

  EXPECT_EQ(sw->getName(), eString("ESW:hall"));
  EXPECT_EQ(sw->box.min.y, -105);
  EXPECT_EQ(sw->_color, 0x0000FFFFu);
  TestZone* partner = zoneOf(zones->childAt(zones->childCount() - 1));
  ASSERT_NE(partner, nullptr);
  EXPECT_EQ(partner->getName(), eString("DSW:hall"));
  EXPECT_EQ(partner->box.min, ePoint3(-3, 5, -4));
  EXPECT_EQ(partner->_color, 0x00FFFF00u);
  EXPECT_EQ(partner->collider, "door sensor");
  EXPECT_FALSE(partner->inManager);
}

TEST_F(VisibilitySwitching, ListSyntax) {
  // White space after ";" is skipped; "*" and names mix.
  zone("ZS:hall; \t-lake;cave");
  TestZone* group = nullptr;
  {
    eGroup* g = new eGroup(eString("MF:cave"), zones);
    new TestZone("inner", g);
    group = zoneOf(g->childAt(0));
  }
  createVS(root);
  // Each part appears in list order and all three are named, so no other part is left to disable.
  EXPECT_EQ(find("ZS:hall; \t-lake;cave")->enter, (Actions{"+VS-hall", "-VS-lake", "+VS-cave"}));
  // A group holding one box zone lends it its name.
  EXPECT_EQ(group->getName(), eString("MF:cave"));
  EXPECT_EQ(group->getParent()->getName(), eString("xform of MF:cave"));
  EXPECT_EQ(group->enter, Actions{"+VS-cave"});
}

// Without a ZS: zone, names, actions and the number of zones stay unchanged, and no switch partner
// is added.
TEST_F(VisibilitySwitching, NoStartZoneBuildsNothing) {
  TestZone* sw = zone("SW:hall");
  TestZone* mf = zone("MF:lake");
  createVS(root);
  EXPECT_EQ(sw->getName(), eString("SW:hall"));
  EXPECT_TRUE(sw->enter.empty());
  EXPECT_TRUE(mf->enter.empty());
  EXPECT_EQ(zones->childCount(), 2);
}

// An OBJECT proxy is wrapped in a "#vs_dummy_group of" group, and the actions target that group; a
// GEOPROXY is addressed directly. Each proxy is attached at index 0, so rocks ends up first and
// the crate's wrapper keeps index 1.
TEST_F(VisibilitySwitching, ProxiesOtherThanGeometryAreWrapped) {
  const struct {
    const char* name;
    int32_t category;
  } proxies[] = {{"VS-crate", eProxy::OBJECT}, {"VS-rocks", eProxy::GEOPROXY}};
  for (const auto& p : proxies) {
    eProxy* proxy = new eProxy;
    proxy->setName(eString(p.name));
    proxy->_category = p.category;
    parts->attachChild(proxy, 0);
  }
  TestZone* start = zone("ZS:crate;rocks");
  createVS(root);
  EXPECT_EQ(start->enter, (Actions{"+#vs_dummy_group of VS-crate", "+VS-rocks", "-VS-hall", "-VS-cave", "-VS-lake"}));
  EXPECT_EQ(parts->childAt(1)->getName(), eString("#vs_dummy_group of VS-crate"));
  EXPECT_EQ(parts->childAt(0)->getName(), eString("VS-rocks"));
}

using VisibilitySwitchingDeathTest = VisibilitySwitching;

// A name must match a part exactly: a blank before ";" is kept and fails, and so do an empty list
// and an empty item. Zones other than ZS: get a ZS:* so that a start zone exists. dup2 sends
// stdout to stderr for the matcher, and the zones are cleared before the next case.
TEST_F(VisibilitySwitchingDeathTest, UnknownItemsAreFatal) {
  const struct {
    const char* zone;
    const char* message;
  } cases[] = {
      {"ZS:hall;nope", "'nope' not found \\[switch: ZS:hall;nope\\]"},
      {"ZS:hall ;cave", "'hall ' not found \\[switch: ZS:hall ;cave\\]"},  // a blank before ";" stays
      {"SW:", "'' not found \\[switch: SW:\\]"},
      {"MF:hall;;cave", "'' not found \\[switch: MF:hall;;cave\\]"},
  };
  for (const auto& c : cases) {
    zone(c.zone);
    if (std::string(c.zone).rfind("ZS:", 0) != 0) zone("ZS:*");
    EXPECT_EXIT(
        {
          dup2(2, 1);
          errno = 0;
          createVS(root);
        },
        ::testing::ExitedWithCode(1), std::string("\nError\\[zib2vs.cpp\\([0-9]+\\)\\]: ") + c.message + "\n")
        << c.zone;
    zones->_children.clear();
  }
}

// Attaches an actor VS-guard at index 1 of parts and rebuilds. It then checks that the wrapper
// took the actor's slot, holds only the actor, and is what the start zone enables.
bool actorIsWrapped(eGroup* parts, TestZone* start) {
  eNode* guard = new Actor(eString("VS-guard"), nullptr);
  parts->attachChild(guard, 1);
  createVS(parts->getParent());
  eGroup* wrapper = guard->getParent();
  return wrapper->getName() == eString("#vs_dummy_group of VS-guard") && wrapper->getParent() == parts &&
         parts->indexOfChild(wrapper) == 1 && wrapper->childCount() == 1 &&
         start->enter == Actions{"+#vs_dummy_group of VS-guard", "-VS-hall", "-VS-cave", "-VS-lake"};
}

TEST_F(VisibilitySwitchingDeathTest, ActorsAreWrappedAndAddressedThroughTheWrapper) {
  TestZone* start = zone("ZS:guard");
  // The level is rebuilt in a child process.
  EXPECT_EXIT(
      {
        const bool good = actorIsWrapped(parts, start);
        std::fprintf(stderr, good ? "wrapped\n" : "not wrapped\n");
        std::exit(good ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "wrapped");
}

}  // namespace
