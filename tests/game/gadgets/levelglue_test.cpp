// The level scripts' glue: a landing point ahead of the hero on an NPC map,
// child actors copied once, and messages passed on by naming convention or
// along the tree.
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/GameServices.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/gadgets/Activate.h"
#include "game/gadgets/CloneChild.h"
#include "game/gadgets/TargetGenerator.h"
#include "game/npc/NPCMap.h"
#include "scene/NpcMapHooks.h"
#include "scene/Proxy.h"
#include "tests/game/gadgets/gadgets_fixture.h"
#include "tests/support/stream_capture.h"

namespace {

// An actor that notes every message it hears as "actor:message".
class GlueListener : public Actor {
 public:
  // _log is held by reference, so the vector handed in must outlive the listener. Every listener
  // of a GlueTest writes to the fixture's one log, so the order of its lines is the order of
  // hearing across all the actors.
  GlueListener(const char* name, eGroup* parent, std::vector<std::string>& log)
      : Actor(eString(name), parent), _log(log) {}
  // The line and the message are noted before Actor's handling. A message the actor then passes on
  // is logged here before the lines of the actors it reaches. The answer returned is Actor's own.
  int32_t handleMessage(eMsg* message) override {
    _log.push_back(std::string(getName().c_str()) + ":" + message->getName().c_str());
    lastMessage = message;
    lastSender = message->_sender;
    return Actor::handleMessage(message);
  }
  // A plain pointer, kept only to be compared with a message the test still holds. lastSender is
  // the message's _sender as it arrived, so a forwarded message shows who first sent it.
  eMsg* lastMessage = nullptr;
  eObject* lastSender = nullptr;

 private:
  std::vector<std::string>& _log;
};

class GlueTest : public GadgetSceneTest {
 protected:
  void SetUp() override {
    GadgetSceneTest::SetUp();
    // Set before any actor is made, so this scene is the current one while each test's actors and
    // gadgets are built and run.
    eScene::setCurrent(scene);
  }
  // Compiles and binds the script but does not begin the actor. An empty script leaves a listener
  // with no gadget or state, used as a plain receiver. A null parent attaches it to the scene.
  GlueListener* listener(const char* name, eGroup* parent, const std::string& script = "") {
    // Attached once made: an actor enters the scene's list only as an actor.
    GlueListener* actor = new GlueListener(name, nullptr, log);
    (parent ? parent : scene.get())->attachChild(actor, -1);
    if (!script.empty()) {
      eRef<eRefCounter> compiled = compileScript(script.c_str());
      actor->bindScript(eKindCast<Namespace>(compiled.get()));
    }
    return actor;
  }
  // Begin, then reset(nullptr), in that order, is how these tests start an actor. The actor goes
  // onto begun, and a test that ends one itself pops it off again.
  void begin(Actor* actor) {
    actor->begin();
    actor->reset(nullptr);
    begun.push_back(actor);
  }
  std::vector<std::string> log;
};

// ---- the target generator

// A 10 x 10 map of cells 100 wide from the origin; a cell's centre lies at
// height 10 x column + row. Cost 1 everywhere but a wall at (7, 4), a marked
// cell at (6, 2) and the costliest walkable cell at (6, 3).
struct TestMap {
  // Indexed [column][row]. It is static, like the functions below, because the map hooks are plain
  // function pointers with no state to carry a table.
  static eMapCell cells[10][10];
  static void build() {
    // Every cell goes back to cost 1, unmarked, so a test that changes a cell can call build again
    // to undo it.
    for (auto& column : cells)
      for (eMapCell& c : column) c = eMapCell{1, 0, 0};
    cells[7][4].setCost(15);
    cells[6][2].setMark(true);
    // Cost 14 stays walkable while the 15 at (7, 4) is a wall, so the line between them is tested
    // from both sides.
    cells[6][3].setCost(14);
  }
  // The node is ignored; only x and y pick the cell, each within [0, 1000). E.g. (450, 450, 0)
  // gives column 4, row 4; (1200, 450) or (-100, 450) gives false.
  static bool worldToCell(eNode*, const ePoint3& p, int32_t& column, int32_t& row) {
    if (p.x < 0 || p.y < 0 || p.x >= 1000 || p.y >= 1000) return false;
    column = int32_t(p.x / 100);
    row = int32_t(p.y / 100);
    return true;
  }
  // Returns a pointer into the static table, so a setCost made during a test is seen by the next
  // call.
  static const eMapCell* getCell(eNode*, int32_t column, int32_t row) { return &cells[column][row]; }
  // The cell's centre, with height 10 x column + row: (4, 4) gives (450, 450, 44), the
  // standing-still target below.
  static ePoint3 cellToWorld(eNode*, int32_t column, int32_t row) {
    return ePoint3(column * 100 + 50.0f, row * 100 + 50.0f, 10.0f * column + row);
  }
};
eMapCell TestMap::cells[10][10];

// A global because getHero is a plain function pointer. SetUp points it at the hero node and
// TearDown clears it; nulling it inside a test gives the no-hero case.
eTransform* targetGenHero = nullptr;
eNode* targetGenHeroHook() { return targetGenHero; }

class TargetGenTest : public GlueTest {
 protected:
  void SetUp() override {
    GlueTest::SetUp();
    // The library's hooks are saved before the test map replaces them. TearDown puts them back, so
    // no other test sees the test map.
    savedMapHooks = theNpcMapHooks;
    savedGetHero = theGameFlowHooks.getHero;
    TestMap::build();
    theNpcMapHooks.worldToCell = TestMap::worldToCell;
    theNpcMapHooks.getCell = TestMap::getCell;
    theNpcMapHooks.cellToWorld = TestMap::cellToWorld;
    theGameFlowHooks.getHero = targetGenHeroHook;
    heroNode = new eTransform(eString("hero"), scene);
    targetGenHero = heroNode;
    map = new eNode(eString("map"), scene);
    // The lander is a listener, so the event its gadget raises is logged under its name. It is
    // begun here so the gadget exists for gadgetOf.
    lander = listener("lander", nullptr, "?actor Lander { gadget eTargetGenerator gen default state Idle { } }");
    begin(lander);
    generator = gadgetOf<eTargetGenerator>(lander);
  }
  void TearDown() override {
    theNpcMapHooks = savedMapHooks;
    theGameFlowHooks.getHero = savedGetHero;
    targetGenHero = nullptr;
    GlueTest::TearDown();
  }
  // The hero's last step from before to now, then "generateTarget" with
  // the map; the event the lander heard.
  std::string generate(const ePoint3& before, const ePoint3& now, eNode* withMap) {
    heroNode->_prevWorld.position = before;
    heroNode->_world.position = now;
    log.clear();
    // The map travels as the message's node argument; nullptr here is the no-map case.
    const eRef<eMsg> m = new eRefMsg(eString("generateTarget"), withMap);
    EXPECT_EQ(1, lander->handleMessage(m));
    return log.size() == 2 ? log[1] : "?";
  }

  eNpcMapHooks savedMapHooks;
  eNode* (*savedGetHero)() = nullptr;
  eTransform* heroNode = nullptr;
  eNode* map = nullptr;
  GlueListener* lander = nullptr;
  eTargetGenerator* generator = nullptr;
};

// Read from the cases: the step now - before, z included, gives the direction. A step of length 5
// or more probes 300 ahead, a shorter one 32 ahead, and a still hero probes its own point. The
// target keeps the probe's x and y and takes its cell's z. Climbing: step (20, 0, 20), length
// 28.284, x = 200 + 300 x 20 / 28.284 = 412.132, cell (4, 4), z 44. A probe on a wall, on a marked
// cell or off the map falls back to the hero's own cell.
TEST_F(TargetGenTest, TheTargetLiesAheadOfTheHeroOnAWalkableCellElseAtTheHero) {
  const struct {
    const char* what;
    ePoint3 before, now;
    ePoint3 target;
  } cases[] = {
      {"standing still: its own cell", {450, 450, 0}, {450, 450, 0}, {450, 450, 44}},
      {"4 a frame: 32 ahead", {486, 450, 0}, {490, 450, 0}, {522, 450, 54}},
      {"just under 5: 32 ahead", {490, 455.01f, 0}, {490, 450.02f, 0}, {490, 418.02f, 44}},
      {"5 a frame: 300 ahead", {195, 450, 0}, {200, 450, 0}, {500, 450, 54}},
      {"climbing: the rise counts in speed and direction", {180, 450, 30}, {200, 450, 50}, {412.132f, 450, 44}},
      {"a wall ahead: the hero's cell", {430, 450, 0}, {450, 450, 0}, {450, 450, 44}},
      {"a marked cell ahead: the hero's cell", {330, 250, 0}, {350, 250, 0}, {350, 250, 32}},
      {"cost 14 ahead is walkable", {330, 350, 0}, {350, 350, 0}, {650, 350, 63}},
      {"off the map ahead: the hero's cell", {880, 450, 0}, {900, 450, 0}, {900, 450, 94}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ("lander:generated", generate(c.before, c.now, map));
    // x and y get a tolerance because the probe is scaled by a computed step length. z is the
    // cell's whole-number height and is compared exactly.
    EXPECT_NEAR(c.target.x, generator->_targetPoint.x, 1e-3f);
    EXPECT_NEAR(c.target.y, generator->_targetPoint.y, 1e-3f);
    EXPECT_EQ(c.target.z, generator->_targetPoint.z);
  }
  // The actor lands there.
  const eRef<eMsg> land = new eMsg(eString("setPosFromTarget"));
  // setPosFromTarget moves the lander to the last target made, the off-the-map case's (900, 450,
  // 94). The lander hangs under the scene, so its local and world transforms agree.
  EXPECT_EQ(1, lander->handleMessage(land));
  EXPECT_EQ(ePoint3(900, 450, 94), lander->getLocal().position);
  EXPECT_EQ(ePoint3(900, 450, 94), lander->getWorld().position);
}

// Each line removes one thing: the hero off the map, then no map, then the hero's own cell walled,
// then no hooks, then no hero.
TEST_F(TargetGenTest, NoPlaceToLandRaisesCantGenerate) {
  EXPECT_EQ("lander:cantGenerate", generate({-80, 450, 0}, {-100, 450, 0}, map)) << "the hero off the map";
  EXPECT_EQ("lander:cantGenerate", generate({450, 450, 0}, {450, 450, 0}, nullptr)) << "no map given";
  TestMap::cells[4][4].setCost(15);
  EXPECT_EQ("lander:cantGenerate", generate({450, 450, 0}, {450, 450, 0}, map)) << "the hero in a wall";
  // The walled cell is undone before the next case, so each cantGenerate has one cause only.
  TestMap::build();
  // Default hooks: none of the three functions is installed.
  theNpcMapHooks = eNpcMapHooks();
  EXPECT_EQ("lander:cantGenerate", generate({450, 450, 0}, {450, 450, 0}, map)) << "no map seam installed";
  // Reinstalled so that only the missing hero is left to fail.
  theNpcMapHooks.worldToCell = TestMap::worldToCell;
  theNpcMapHooks.getCell = TestMap::getCell;
  theNpcMapHooks.cellToWorld = TestMap::cellToWorld;
  targetGenHero = nullptr;
  EXPECT_EQ("lander:cantGenerate", generate({450, 450, 0}, {450, 450, 0}, map)) << "no hero";
}

// The same questions through the seam the NPC library installs, over a map
// of cells of 60 from (0, 0) whose box centre lies at z 0.
TEST_F(TargetGenTest, GeneratesOverARealNpcMap) {
  // The hooks saved in SetUp are the ones the NPC library installed, so the generator now asks the
  // eNPCMap itself.
  theNpcMapHooks = savedMapHooks;
  eNPCMap* yard = new eNPCMap(eString("yard"), scene);
  yard->setBounds(ePoint3(0, 0, -100), ePoint3(600, 600, 100));
  // Every cell is flat at 0 except (7, 7) at 22 and (8, 7) at 27. The hero at 450 stands in column
  // 7, row 7, and the probe 300 ahead at 500 lies in column 8, so the targets' z of 44 and 54 come
  // from those two cells.
  for (int32_t r = 0; r < yard->getRows(); ++r)
    for (int32_t c = 0; c < yard->getColumns(); ++c) yard->getCell(c, r).height = 0;
  yard->getCell(7, 7).height = 22;
  yard->getCell(8, 7).height = 27;
  const struct {
    const char* what;
    ePoint3 before, now;
    bool wallAhead;
    ePoint3 target;
  } cases[] = {
      {"standing still: its own cell", {450, 450, 0}, {450, 450, 0}, false, {450, 450, 44}},
      {"5 a frame: 300 ahead", {195, 450, 0}, {200, 450, 0}, false, {500, 450, 54}},
      {"a wall ahead: the hero's cell", {195, 450, 0}, {200, 450, 0}, true, {200, 450, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Set in each case, so (8, 7) is a wall only in the last one; at cost 0 the probe lands there.
    yard->getCell(8, 7).setCost(c.wallAhead ? eMapCell::kWall : 0);
    EXPECT_EQ("lander:generated", generate(c.before, c.now, yard));
    // Compared exactly here: the probe's x and y come out whole in these cases.
    EXPECT_EQ(c.target, generator->_targetPoint);
  }
  // The hero at x -100 lies before the yard's bounds, which start at 0.
  EXPECT_EQ("lander:cantGenerate", generate({-80, 450, 0}, {-100, 450, 0}, yard)) << "the hero off the map";
}

// ---- clone child

TEST_F(GlueTest, CloneChildCopiesEachChildActorOnceInOrder) {
  Actor* holder = listener("holder", nullptr, "?actor Holder { gadget eCloneChild clone prop clone.numClones = 2 "
                                              "default state Idle { } }");
  // a holds a plain transform, which is checked below to be copied with it. g is a group, not an
  // actor, and gets no copies.
  Actor* a = listener("a", holder);
  new eTransform(eString("hand"), a);
  new eGroup(eString("g"), holder);
  listener("b", holder);
  begin(holder);
  // The holder's child names in order, separated by spaces.
  auto names = [&] {
    std::string out;
    for (int32_t i = 0; i < holder->childCount(); ++i) {
      if (!out.empty()) out += ' ';
      out += holder->childAt(i)->getName().c_str();
    }
    return out;
  };
  // The originals keep their places and the copies follow them, each child's copies together,
  // numbered from 0 after the suffix _clone_.
  EXPECT_EQ("a g b a_clone_0 a_clone_1 b_clone_0 b_clone_1", names());
  Actor* copy = eKindCast<Actor>(holder->childAt(3));
  ASSERT_NE(nullptr, copy);
  EXPECT_NE(a, copy);
  EXPECT_NE(nullptr, copy->findChild(eString("hand"))) << "a deep copy";
  EXPECT_NE(a->findChild(eString("hand")), copy->findChild(eString("hand")));

  // Begun again, restarted: no more copies.
  holder->end();
  holder->begin();
  holder->reset(nullptr);
  EXPECT_EQ("a g b a_clone_0 a_clone_1 b_clone_0 b_clone_1", names());
}

// With no numClones, 0 or a negative count, nothing is added. 256 adds 256 copies of the one
// child, for 257 children in all.
TEST_F(GlueTest, CloneChildTakesAtMost256CopiesAChild) {
  const struct {
    const char* prop;
    int32_t children;
  } cases[] = {{"", 1}, {"prop clone.numClones = 0", 1}, {"prop clone.numClones = -3", 1},
               {"prop clone.numClones = 256", 257}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prop);
    Actor* holder = listener("holder", nullptr,
                             std::string("?actor Holder { gadget eCloneChild clone ") + c.prop +
                                 " default state Idle { } }");
    listener("a", holder);
    begin(holder);
    EXPECT_EQ(c.children, holder->childCount());
  }
  Actor* holder = listener("holder", nullptr,
                           "?actor Holder { gadget eCloneChild clone prop clone.numClones = 100000 "
                           "default state Idle { } }");
  listener("a", holder);
  // Past the limit, begin dies with the count in its message. EXPECT_DEATH runs it in a child
  // process, so this holder stays unbegun in the test itself.
  EXPECT_DEATH(begin(holder), "numClones 100000: a child is copied at most 256 times");
}

// ---- activate

std::string activateScript(int32_t type) {
  // The when-clause shifts the lever to On on activate, so reaching On shows the message went past
  // the gadget to the script.
  return "?actor Lever { gadget eActivate act prop act.type = " + std::to_string(type) +
         "\n  when world.activate() shift On\n  default state Idle { }\n  state On { }\n}\n";
}

TEST_F(GlueTest, ActivateReachesTheActorsOfTheTargetConvention) {
  // door/lever (the gadget's actor); door.target/{t1, t2}; lever.target;
  // others/lever.target.
  eGroup* door = new eGroup(eString("door"), scene);
  eGroup* doorTarget = new eGroup(eString("door.target"), scene);
  listener("t1", doorTarget);
  listener("lever.target", scene);
  listener("t2", doorTarget);
  const struct {
    int32_t type;
    const char* heard;
  } cases[] = {{0, "t1:activate t2:activate"}, {1, "lever.target:activate"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    GlueListener* lever = listener("lever", door, activateScript(c.type));
    begin(lever);
    // A separate sender, so the test can see whether the forwarded message keeps its _sender.
    MailboxNode* caller = new MailboxNode("caller", scene);
    const eRef<eMsg> m = new eMsg(eString("activate"));
    log.clear();
    StreamCapture out(std::cout);
    EXPECT_EQ(1, caller->send(lever, m)) << "the when-clause hears it too";
    // Nothing is printed here; the warning of the next test appears only when no target is found.
    EXPECT_EQ("", out.text());
    std::string heard;
    for (const std::string& line : log)
      if (line != "lever:activate") heard += (heard.empty() ? "" : " ") + line;
    EXPECT_EQ(c.heard, heard);
    EXPECT_TRUE(lever->isInState("On"));
    for (const char* name : {"t1", "t2", "lever.target"}) {
      auto* target = static_cast<GlueListener*>(scene->findNodeByName(eString(name)));
      // Only targets that got this very message object are checked. The other convention's target
      // may still hold a pointer from an earlier case.
      if (target->lastMessage != m.get()) continue;
      EXPECT_EQ(caller, target->lastSender) << name << ": the same message, its sender kept";
    }
    // Ended, taken off begun and detached, so that the next case's lever is the only node named
    // lever.
    lever->end();
    begun.pop_back();
    lever->detachFromParent();
  }
}

// With no node of the convention's name, the warning names the one sought: door.target,
// lever.target, or nothing for type 2. The message still reaches the when-clause.
TEST_F(GlueTest, ActivateWithoutATargetWarnsAndIsStillPassedOn) {
  eGroup* door = new eGroup(eString("door"), scene);
  listener("lonely", scene);
  const struct {
    int32_t type;
    const char* expected;
  } cases[] = {{0, "door.target"}, {1, "lever.target"}, {2, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    GlueListener* lever = listener("lever", door, activateScript(c.type));
    begin(lever);
    StreamCapture out(std::cout);
    const eRef<eMsg> m = new eMsg(eString("activate"));
    // Handled directly, with no sender.
    EXPECT_EQ(1, lever->handleMessage(m));
    EXPECT_EQ(std::string("WARNING: message 'activate()' not send to actor: ") + c.expected + "\n", out.text());
    EXPECT_TRUE(lever->isInState("On")) << "passed on to the when-clause";
    lever->end();
    begun.pop_back();
    lever->detachFromParent();
  }
}

// sendToParent reaches boss. sendToChildren reaches the actors directly under the lever and the
// actors inside its proxies, including those within a group inside a proxy (x, y), and prints one
// line naming the parent for each. It skips the plain node, c1a below c1 and deep inside the group
// g. traverseToChildren adds deep, prints nothing and still skips c1a.
TEST_F(GlueTest, NamedMessagesGoToTheParentTheChildrenOrEveryActorBelow) {
  // boss/{group/lever}; lever holds c1 (with c1a below), a proxy p with one
  // group inner/{x, y, plain node}, a proxy q/{u, v}, a group g/{deep}.
  GlueListener* boss = listener("boss", nullptr);
  eGroup* group = new eGroup(eString("group"), boss);
  GlueListener* lever = listener("lever", group, "?actor Lever { gadget eActivate act default state Idle { } }");
  GlueListener* c1 = listener("c1", lever);
  listener("c1a", c1);
  eProxy* p = new eProxy;
  p->setName(eString("p"));
  lever->attachChild(p, -1);
  eGroup* inner = new eGroup(eString("inner"), p);
  listener("x", inner);
  new eNode(eString("plain"), inner);
  listener("y", inner);
  eProxy* q = new eProxy;
  q->setName(eString("q"));
  lever->attachChild(q, -1);
  listener("u", q);
  listener("v", q);
  eGroup* g = new eGroup(eString("g"), lever);
  listener("deep", g);
  begin(lever);
  const struct {
    const char* message;
    const char* heard;
    const char* console;
  } cases[] = {
      {"sendToParent", "boss:wake", ""},
      {"sendToChildren", "c1:wake x:wake y:wake u:wake v:wake",
       "message sent to: lever\nmessage sent to: inner\nmessage sent to: inner\nmessage sent to: q\n"
       "message sent to: q\n"},
      {"traverseToChildren", "c1:wake x:wake y:wake u:wake v:wake deep:wake", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    log.clear();
    StreamCapture out(std::cout);
    // The name of the message to pass on rides as an eString2 argument.
    const eRef<eMsg> m = new eRefMsg(eString(c.message), new eString2(eString("wake")));
    EXPECT_EQ(-1, lever->handleMessage(m)) << "others hear it too";
    EXPECT_EQ(c.console, out.text());
    std::string heard;
    for (const std::string& line : log)
      if (line.rfind("lever:", 0) != 0) heard += (heard.empty() ? "" : " ") + line;
    EXPECT_EQ(c.heard, heard);
  }
}

}  // namespace
