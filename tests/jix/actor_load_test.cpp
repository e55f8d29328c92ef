/*
 * Tests Actor::load, which takes a script name, finds its compiled Namespace in the cache, and
 * builds an actor. The actor comes either directly from the script or from an archive named by the
 * script's mesh property under the build path. Also checks that load dies when no archive or
 * compiler exists. The proxy loader must leave an actor read from the proxy's file in the proxy's
 * place, and walks must reach that actor's script states.
 */
#include <gtest/gtest.h>

#include <string>

#include "anim/AnimState.h"
#include "anim/Track.h"
#include "core/io/Paths.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "scene/LevelHooks.h"
#include "scene/Proxy.h"
#include "scene/SceneHooks.h"
#include "scene/TraverseAction2.h"
#include "scene/proxies.h"
#include "script_fixtures.h"
#include "tests/scene/level_support.h"

namespace {

// Scripts are seeded into the compiled-script cache under their names: a
// hit never compiles. Archives are written below the build path.
class ActorLoad : public LevelFileTest {
 protected:
  // Returns a raw pointer while the cache keeps the script, so tests can compare it with an
  // actor's _script.
  Namespace* seed(const char* name, const char* actorName) {
    eRef<Namespace> script = new Namespace(eString(actorName));
    child(script, "Idle")->_default = true;
    Cache::add(eString(name), script, compileScript);
    return script;
  }
  // getBuildPath is prefixed directly, so name is relative to the build path, for example
  // props/door.ea.
  void writeBuilt(const std::string& name, eObject* object) { writeFile(getBuildPath().c_str() + name, object); }
};

TEST_F(ActorLoad, AScriptWithoutMeshMakesAnActorPlayingTheDefaultTrack) {
  Namespace* script = seed("door.def", "Door");
  // Actor::IC counts live actors; comparing before and after shows load made exactly one.
  const int32_t live = Actor::IC;
  eRef<Actor> actor = eKindCast<Actor>(Actor::load("door.def").get());
  ASSERT_TRUE(actor);
  EXPECT_EQ(Actor::IC, live + 1);
  EXPECT_EQ(actor->_script.get(), script);
  EXPECT_STREQ(actor->_scriptName.c_str(), "door.def");
  EXPECT_STREQ(actor->getName().c_str(), "Door") << "the actor name the script gives";
  ASSERT_EQ(actor->_tracks.count, 1);
  const eTrack* track = actor->_tracks[0];
  EXPECT_STREQ(track->_name.c_str(), "default");
  EXPECT_EQ(track->_interval[0], 0);
  EXPECT_EQ(track->_interval[1], 0);
  EXPECT_EQ(track->LT, LT_QUARTZ);
  // A state is already playing right after load, and the actor is not paused.
  ASSERT_NE(actor->newestState(), nullptr);
  EXPECT_EQ(actor->newestState()->aID, 0);
  EXPECT_FALSE(actor->_paused);
  eRef<Actor> second = eKindCast<Actor>(Actor::load("door.def").get());
  EXPECT_EQ(second->_script.get(), script) << "one script for both";
  // Dropping both refs must bring the count back, so nothing else keeps the loaded actors alive.
  actor = second = nullptr;
  EXPECT_EQ(Actor::IC, live);
}

TEST_F(ActorLoad, AMeshWithAFolderNamesTheActorsOwnArchive) {
  eRef<Actor> stored = new Actor(eString("stored"), nullptr);
  writeBuilt("props/door.ea", stored);
  stored = nullptr;
  // The mesh value props/door has a folder, so load reads props/door.ea; the actor still takes its
  // name from the script, not the stored stored.
  prop(seed("door.def", "Door"), "misc", "mesh", "props/door");
  eRef<Actor> actor = eKindCast<Actor>(Actor::load("door.def").get());
  ASSERT_TRUE(actor);
  EXPECT_STREQ(actor->getName().c_str(), "Door");
  EXPECT_EQ(actor->_script->_name, eString("Door"));

  eRef<eNode> notAnActor = new eNode(eString("n"), nullptr);
  writeBuilt("lamp.ar", notAnActor);
  // lamp has no folder and load reads lamp.ar, which holds a plain eNode, so load dies naming both
  // the script and the archive path.
  prop(seed("lamp.def", "Lamp"), "misc", "mesh", "lamp");
  const std::string file = getBuildPath().c_str() + std::string("lamp.ar");
  EXPECT_DEATH(Actor::load("lamp.def"), "lamp.def / " + file + ": actor not found");
}

TEST_F(ActorLoad, MissingArchivesAndCompilersAreFatal) {
  // A name neither cached nor found as an archive dies with actor not found.
  EXPECT_DEATH(Actor::load("nothing"), "nothing: actor not found");
  // With theScriptCompiler cleared, script source cannot be compiled; the pattern escapes ?, { and
  // } for the regex.
  EXPECT_DEATH(
      {
        theScriptCompiler = nullptr;
        Actor::load("?state door {}");
      },
      "\\?state door \\{\\}: no script compiler\\.");
}

// Counts the states an actor's script shows the walk.
struct StateCount : eTraverseAction2 {
  int32_t action(eNode* node) override {
    eTraverseAction2::action(node);
    return TR_CONTINUE;
  }
};

TEST_F(ActorLoad, TheProxyLoaderLoadsAnActorArchiveAndWalksReachItsStates) {
  eRef<Namespace> script = new Namespace(eString("Crane"));
  child(script, "Idle");
  eRef<Actor> stored = new Actor(eString("crane"), nullptr);
  stored->bindScript(script);
  writeBuilt("crane.ar", stored);
  stored = nullptr;

  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  // The proxy names only the file and the ENEMY category; the mask passed to loadProxies has just
  // the ENEMY bit set.
  eProxy* proxy = new eProxy;
  proxy->setName(eString("crane1"));
  proxy->_fileName = "crane.ar";
  proxy->_category = eProxy::ENEMY;
  level->attachChild(proxy, -1);
  loadProxies(level, 1 << eProxy::ENEMY, false);
  ASSERT_EQ(level->childCount(), 1);
  Actor* actor = eKindCast<Actor>(level->childAt(0));
  ASSERT_TRUE(actor);
  // The loaded actor takes the proxy's name crane1, not the stored crane.
  EXPECT_STREQ(actor->getName().c_str(), "crane1");
  ASSERT_TRUE(actor->_script);

  struct Visits : StateAction {
    void visit(State*) override { ++states; }
    int32_t states = 0;
  } visits;
  EXPECT_TRUE(theSceneHooks.acceptActorScript(actor, &visits));
  // Two visits: the script root and its Idle child.
  EXPECT_EQ(visits.states, 2);
}

}  // namespace
