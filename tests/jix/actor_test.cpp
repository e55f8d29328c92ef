/*
 * Tests Actor's script queries and the hooks that let scene and level code reach scripts without
 * knowing Actor. It covers findGadget, isInState, the level-prep, script and scene hooks, message
 * delivery to state gadgets, and walks into nodes held by gadgets. Scripts are built by hand with
 * the fixture helpers child, declare and setPath. The last test checks that the current eScene
 * lists actors however they are attached, and restores the previous current scene.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "anim/AnimState.h"
#include "anim/Track.h"
#include "jix/Actor.h"
#include "jix/mbr.h"
#include "scene/LevelHooks.h"
#include "scene/LevelPrep.h"
#include "scene/Scene.h"
#include "scene/SceneHooks.h"
#include "scene/TraverseAction2.h"
#include "script_fixtures.h"

namespace {

TEST(ActorTest, FindGadgetSearchesEveryStateAndItsChainTheLastMatchWins) {
  eRef<Actor> actor = new Actor(eString("a"), nullptr);
  EXPECT_EQ(actor->findGadget(&Probe::typeInfo), nullptr) << "no script";
  eRef<Namespace> root = new Namespace(eString("a"));
  State* walk = child(root, "walk");
  State* jump = child(root, "jump");
  eRef<State> base = new State(eString("base"), nullptr);
  jump->_extends = base;
  Probe* first = new Probe;
  Pinger* second = new Pinger;
  Probe* last = new Probe;
  declare(root, actor, 0, first);
  declare(walk, actor, 1, second);
  declare(base, actor, 2, last);  // reached only through jump's chain
  declare(jump, actor, 3, new Other);
  actor->_script = root;
  // Probe is declared in root and in base; base is searched after jump's own declaration, so its
  // Probe is the last match and wins.
  EXPECT_EQ(actor->findGadget(&Probe::typeInfo), last);
  EXPECT_EQ(actor->findGadget(&Pinger::typeInfo), second);
  // Every gadget matches here, and base's Probe still follows jump's Other, so it is returned.
  EXPECT_EQ(actor->findGadget(&Gadget::typeInfo), last) << "a state's chain after its own declarations";
  // eNode is not a gadget type, so no declaration matches.
  EXPECT_EQ(actor->findGadget(&eNode::typeInfo), nullptr);
  // Declarations whose slot holds no instance are passed over.
  GadgetDecl empty;
  empty.slot = 9;
  walk->_gadgets.append(empty);
  // Pinger is still found, so the empty declaration in walk neither matches nor ends the search.
  EXPECT_EQ(actor->findGadget(&Pinger::typeInfo), second);
}

TEST(ActorTest, IsInStateComparesTheActivePathBelowTheRoot) {
  eRef<Actor> actor = new Actor(eString("a"), nullptr);
  eRef<Namespace> root = new Namespace(eString("a"));
  State* walk = child(root, "Walk");
  State* fast = child(walk, "Fast");
  setPath(actor, {root, walk, fast});
  // Without a script every query is false, even for a name on the path.
  EXPECT_FALSE(actor->isInState("Walk")) << "no script";
  actor->_script = root;
  // Names are whole state names joined by :: starting below the root. A leading part of the path
  // matches. A partial name (Wal), a skipped level (Fast), the root's name, a trailing :: and the
  // empty string do not.
  struct Case {
    const char* path;
    bool expected;
  } cases[] = {
      {"Walk", true},  {"Walk::Fast", true}, {"Fast", false},  {"Walk::", false},        {"Walk::Slow", false},
      {"Wal", false},  {"WalkFast", false},  {"a::Walk", false}, {"Walk::Fast::", false}, {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(actor->isInState(c.path), c.expected) << c.path;
  setPath(actor, {root});
  // With only the root on the path, no name matches, not even the empty one.
  EXPECT_FALSE(actor->isInState("Walk"));
  EXPECT_FALSE(actor->isInState(""));
}

TEST(ActorTest, HooksAnswerForActorsAndIgnoreOtherNodes) {
  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  Actor* actor = new Actor(eString("door"), level);
  eNode* plain = new eNode(eString("lamp"), level);
  eRef<Namespace> root = new Namespace(eString("door"));
  State* open = child(root, "open");
  actor->_scriptName = eString("door.def");

  ASSERT_NE(theLevelPrepHooks.hasCompiledScript, nullptr);
  // No compiled script yet: _scriptName is set but _script is still null.
  EXPECT_FALSE(theLevelPrepHooks.hasCompiledScript(actor));
  EXPECT_FALSE(theLevelPrepHooks.hasCompiledScript(plain));
  actor->_script = root;
  EXPECT_TRUE(theLevelPrepHooks.hasCompiledScript(actor));

  ASSERT_NE(mbr::theScriptHooks.scriptName, nullptr);
  EXPECT_EQ(mbr::theScriptHooks.scriptName(actor), eString("door.def"));
  // stateFullName joins the root's name and the state's name with ::.
  EXPECT_EQ(mbr::theScriptHooks.stateFullName(open), eString("door::open"));

  struct Count : StateAction {
    void visit(State*) override { ++states; }
    int states = 0;
  } count;
  EXPECT_FALSE(theSceneHooks.acceptActorScript(plain, &count));
  EXPECT_TRUE(theSceneHooks.acceptActorScript(actor, &count));
  // Two visits: the root and open.
  EXPECT_EQ(count.states, 2);

  ASSERT_NE(theLevelHooks.clearScriptName, nullptr);
  // clearScriptName accepts a plain node without complaint, and scriptName answers empty for one.
  theLevelHooks.clearScriptName(plain);
  theLevelHooks.clearScriptName(actor);
  EXPECT_TRUE(actor->_scriptName.isEmpty());
  EXPECT_TRUE(mbr::theScriptHooks.scriptName(plain).isEmpty());
}

TEST(ActorTest, StateGadgetsGetTheMessageFromTheirActorThroughTheChain) {
  eRef<Actor> actor = new Actor(eString("a"), nullptr);
  eRef<State> root = new State(eString("a"), nullptr);
  eRef<State> base = new State(eString("base"), nullptr);
  root->_extends = base;
  Probe* own = new Probe;
  Probe* inherited = new Probe;
  Probe* elsewhere = new Probe;
  declare(root, actor, 0, own);
  declare(base, actor, 1, inherited);
  declare(child(root, "s"), actor, 2, elsewhere);
  eRef<eMsg> m = new eMsg(eString("traverse"));
  // Sends through root's own gadgets and its extends chain, with actor as the sender each gadget
  // records.
  theSceneHooks.sendToStateGadgets(root, actor, m);
  EXPECT_EQ(own->traverses, 1);
  EXPECT_EQ(inherited->traverses, 1);
  EXPECT_EQ(elsewhere->traverses, 0) << "only the given state's chain";
  EXPECT_EQ(own->lastSender, actor.get());
}

// A gadget that keeps a group outside the scene tree and lets walks reach it.
class Holder : public Gadget {
  E_DECLARE_CLASS(Holder);

 public:
  // Answers a traverse message by walking held with the same action and returns 1 instead of
  // passing it on; other messages go to noHandler.
  static int32_t dispatcher(eObject* object, eMsg* message) {
    if (eTraverseMsg* t = eKindCast<eTraverseMsg>(message)) {
      static_cast<Holder*>(object)->held->traverse(t->action);
      return 1;
    }
    return noHandler(object, message);
  }
  eRef<eGroup> held;
};

}  // namespace

// Defines Holder's type info with Gadget as its base and Holder::dispatcher as its message
// handler.
E_DEFINE_CLASS(Holder, "Holder", 0x7E5A0010, &Gadget::typeInfo, plain, Holder::dispatcher)

namespace {

// Records each visited node by name, adding @actor while currentActor is set; global so the test
// reads it after the walk.
std::string g_walk;
struct Walk : eTraverseAction2 {
  int32_t action(eNode* node) override {
    eTraverseAction2::action(node);
    g_walk += std::string(node->_name.c_str()) + (currentActor ? "@" + std::string(currentActor->_name.c_str()) : "") + " ";
    return TR_CONTINUE;
  }
};

TEST(ActorTest, TraverseAction2ReachesNodesHeldByGadgetsOfInheritedStates) {
  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  Actor* actor = new Actor(eString("crane"), level);
  new eNode(eString("after"), level);
  eRef<Namespace> root = new Namespace(eString("crane"));
  State* idle = child(root, "idle");
  eRef<State> base = new State(eString("base"), nullptr);
  idle->_extends = base;
  Holder* holder = new Holder;
  holder->held = new eGroup(eString("pool"), nullptr);
  new eNode(eString("egg"), holder->held);
  declare(base, actor, 0, holder);
  actor->_script = root;
  Walk walk;
  level->traverse(&walk);
  // pool and egg come from base's Holder, reached through idle's extends chain and tagged with
  // crane, before crane itself is visited with no current actor.
  EXPECT_EQ(g_walk, "level pool@crane egg@crane crane after ");
}

}  // namespace

// An actor made with its parent enters the scene's actor list as one
// attached later does, and leaves it when detached.
TEST(ActorTest, AnActorMadeUnderItsParentIsInTheScenesActorList) {
  // Saved so the current scene can be set back once the inner block has released the test's scene.
  eScene* previous = eScene::getCurrent();
  {
    eRef<eScene> scene = new eScene;
    eGroup* level = new eGroup(eString("level"), scene);
    Actor* made = new Actor(eString("made"), level);
    eRef<Actor> later = new Actor(eString("later"), nullptr);
    level->attachChild(later, -1);
    // Order follows attachment: made joined at construction, later at attachChild.
    ASSERT_EQ(2, scene->_actors.count);
    EXPECT_EQ(made, scene->_actors[0].get());
    EXPECT_EQ(later.get(), scene->_actors[1].get());
    // Detaching removes made from the list, leaving later at index 0.
    level->detachChild(made);
    ASSERT_EQ(1, scene->_actors.count);
    EXPECT_EQ(later.get(), scene->_actors[0].get());
  }
  eScene::setCurrent(previous);
}
