// The scene's handling of script actors. The walks run with hooks of the
// test's own, in death-test children, so the process keeps the script
// system's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/lang/Exception.h"
#include "jix/Actor.h"
#include "scene/SceneHooks.h"
#include "scene/TraverseAction2.h"
#include "scene/actions.h"
#include "scene_support.h"

namespace {

// Runs body in a child; the child's exit code is 0 when every check in body
// held.
#define EXPECT_IN_ACTOR_CHILD(body) EXPECT_EXIT(std::exit((body) ? 0 : 1), ::testing::ExitedWithCode(0), "")

// The actors start under a group outside any scene, so the scene's list stays empty until that
// group is attached.
bool actorsFollowSceneMembership() {
  eRef<eScene> scene = new eScene;
  eRef<eGroup> outside = new eGroup(eString("g"), nullptr);
  Actor* a = new Actor(eString("a"), outside);
  Actor* b = new Actor(eString("b"), outside);
  Actor* c = new Actor(eString("c"), outside);
  bool ok = scene->_actors.count == 0;
  scene->attachChild(outside, -1);
  // Attaching the group adds all three actors in tree order, with a first.
  ok = ok && scene->_actors.count == 3 && scene->_actors[0].get() == a;
  outside->detachChild(a);  // a dies with its last reference; the rest keep their order
  ok = ok && scene->_actors.count == 2 && scene->_actors[0].get() == b && scene->_actors[1].get() == c;
  // Detaching every child of the scene empties its actor list.
  scene->detachAll();
  return ok && scene->_actors.count == 0;
}

// EXPECT_IN_ACTOR_CHILD runs the check in a death-test child, so the hook changes never reach the
// parent process.
TEST(ActorSceneTest, ActorsEnterAndLeaveTheScenesList) { EXPECT_IN_ACTOR_CHILD(actorsFollowSceneMembership()); }

std::string g_log;
struct Walk : eTraverseAction2 {
  int32_t action(eNode* node) override {
    eTraverseAction2::action(node);
    g_log += std::string(node->_name.c_str()) + " ";
    return TR_CONTINUE;
  }
};
eNode* g_held = nullptr;  // a node a "gadget" keeps outside the tree
// Wraps each visit to an actor's script in "[name" and "]", so the log shows what happens during
// that visit.
bool logActorScript(eNode* actor, StateAction* visitor) {
  g_log += std::string("[") + actor->_name.c_str() + " ";
  visitor->visit(nullptr);
  g_log += "] ";
  return true;
}
void logStateGadgets(State*, eNode* actor, eMsg* m) {
  eTraverseAction* action = static_cast<eTraverseMsg*>(m)->action;
  g_log += std::string("gadgets of ") + actor->_name.c_str() + " ";
  // For actor a only, walks the held tree with the same action, as a gadget holding nodes outside
  // the tree would.
  if (g_held && actor->_name == eString("a")) g_held->traverse(action);
}

bool gadgetsAreReachedWithTheCurrentActor() {
  eRef<eGroup> root = new eGroup(eString("root"), nullptr);
  new Actor(eString("a"), root);
  new eNode(eString("n"), root);
  eRef<eGroup> held = new eGroup(eString("held"), nullptr);
  new Actor(eString("inner"), held);
  g_held = held;
  theSceneHooks.acceptActorScript = logActorScript;
  theSceneHooks.sendToStateGadgets = logStateGadgets;
  Walk w;
  // Expected log: each actor's script is visited, and its gadgets reached, before the actor's own
  // name is logged. The held tree's "inner" gets its own bracket inside a's. Afterwards
  // currentActor is back to null.
  root->traverse(&w);
  const std::string expected =
      "root [a gadgets of a held [inner gadgets of inner ] inner ] a n ";
  // Only the child sees the log, so it is printed to stderr when it does not match.
  if (g_log != expected) std::fprintf(stderr, "%s\n", g_log.c_str());
  return g_log == expected && w.currentActor == nullptr;
}

TEST(ActorSceneTest, TraverseAction2ReachesGadgetNodesWithTheRightActor) {
  EXPECT_IN_ACTOR_CHILD(gadgetsAreReachedWithTheCurrentActor());
}

struct Failure : eException {
  eString message() const override { return eString("cannot compile"); }
};
int g_reloads = 0;
void reload(eNode* actor) {
  ++g_reloads;
  // The "bad" actor fails, and "good" must still be reloaded afterwards.
  if (actor->_name == eString("bad")) throw Failure();
}

bool reloadGoesOnAfterAFailure() {
  eRef<eGroup> root = new eGroup(eString("root"), nullptr);
  new Actor(eString("bad"), root);
  new Actor(eString("good"), root);
  theSceneHooks.reloadActorScript = reload;
  reloadScripts(root);
  // Two calls show that the failure on "bad" did not stop reloadScripts.
  return g_reloads == 2;
}

TEST(ActorSceneTest, ReloadScriptsReportsAndGoesOn) { EXPECT_IN_ACTOR_CHILD(reloadGoesOnAfterAFailure()); }

}  // namespace
