// The particle manager's pool (round robin, placement under the scene root,
// its limits, the effect loaded from a file) and the particle control
// gadget that drives an actor's emitters by name.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/io/Paths.h"
#include "core/lang/Cloner.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/Namespace.h"
#include "particle/ParticleCtrlGadget.h"
#include "particle/ParticleManager.h"
#include "scene/Proxy.h"
#include "scene/TraverseAction2.h"
#include "tests/particle/emit_fixture.h"
#include "tests/support/stream_capture.h"
#include "tests/support/search_folders.h"

namespace {

// Each test gets a fresh scene. TearDown releases the actors the test holds before it drops the
// scene reference.
class PartMgrTest : public EmitTest {
 protected:
  void SetUp() override {
    EmitTest::SetUp();
    scene = new eScene;
  }
  void TearDown() override {
    actors.clear();
    scene = nullptr;
    EmitTest::TearDown();
  }
  // A one-shot point effect of one set in the cache as "fx.ar".
  void cacheEffect() {
    eRef<ePointEmiter> fx = new ePointEmiter;
    fx->setName(eString("fx"));
    fx->_ctrl._loop = false;
    addSet(fx, 8, 8, 10, false);
    fx->setStopped(true);
    fx->setPaused(true);
    Cache::add(eString("fx.ar"), fx, loadEmiterArchive);
  }
  // A manager of the pool size over "fx.ar", begun.
  eRef<eParticleManager> makeManager(int32_t pool, bool sceneRoot = false, const ePoint3& offset = ePoint3()) {
    eRef<eParticleManager> manager = new eParticleManager;
    manager->_maxNumParticles = pool;
    manager->_particleName = eString("fx.ar");
    manager->_attachToSceneRoot = sceneRoot;
    manager->_offset = offset;
    manager->_scale = 2;
    manager->begin(nullptr, nullptr);
    return manager;
  }
  static int32_t attach(Gadget* manager, eNode* target) {
    eRef<eRefMsg> m = new eRefMsg(eString("attachTo"), target);
    return manager->handleMessage(m);
  }
  // An actor "a" in the scene bound to the script source.
  Actor* makeActor(const std::string& source) {
    eRef<Actor> actor = new Actor(eString("a"), scene);
    eRef<eRefCounter> compiled = compileScript(source.c_str());
    actor->bindScript(eKindCast<Namespace>(compiled.get()));
    actor->begin();
    actors.push_back(actor);
    return actor;
  }

  eRef<eScene> scene;
  std::vector<eRef<Actor>> actors;
};

using PartMgrDeathTest = PartMgrTest;

// A pool of 3 holds two new copies and the cached emitter itself as the last one. Every copy is
// paused and has NF_NO_COMMIT.
TEST_F(PartMgrTest, AttachToRestartsTheCopiesInTurn) {
  cacheEffect();
  eRef<eParticleManager> manager = makeManager(3);
  ASSERT_EQ(3, manager->_emitters.count);
  eCloner cloner(1);
  EXPECT_EQ(manager.get(), manager->clone(cloner)) << "one pool for every clone";
  for (int32_t i = 0; i < 3; ++i) {
    eParticleEmiter* copy = manager->_emitters[i];
    EXPECT_TRUE(copy->hasFlag(NF_NO_COMMIT));
    EXPECT_TRUE(copy->isPaused());
    EXPECT_EQ(i < 2, copy != Cache::find(eString("fx.ar"), loadEmiterArchive)->object.get()) << "the cached one last";
  }
  eTransform* targets[4];
  for (int32_t i = 0; i < 4; ++i) targets[i] = new eTransform(eString("t"), scene);
  // Four attaches use copies 0, 1, 2 and then 0 again. Each attach moves the copy under its
  // target, resets its clock to 0, unpauses it and enables it.
  const int32_t used[] = {0, 1, 2, 0};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    eParticleEmiter* copy = manager->_emitters[used[i]];
    copy->_ctrl._time = 5;
    EXPECT_EQ(1, attach(manager, targets[i]));
    EXPECT_EQ(targets[i], copy->getParent());
    EXPECT_EQ(0, copy->_ctrl._time) << "restarted";
    EXPECT_FALSE(copy->isPaused());
    EXPECT_TRUE(copy->hasFlag(NF_ENABLED));
  }
  EXPECT_EQ(0, targets[0]->childCount()) << "copy 0 moved on";
  EXPECT_EQ(1, manager->_next);
  eParticleEmiter* next = manager->_emitters[1];
  // next is copy 1. Attaching to that copy's own set is refused: the copy stays where it was and
  // the turn does not advance.
  attach(manager, setOf(next));
  EXPECT_EQ(targets[1], next->getParent()) << "not into itself";
  EXPECT_EQ(1, manager->_next);
  EXPECT_EQ(0, scene->findChild(eString("ParticleManagerTransforms")));

  // "traverse" reaches every copy wherever it hangs.
  struct CountEmitters : eTraverseAction {
    int32_t action(eNode* node) override {
      count += eKindCast<eParticleEmiter>(node) != nullptr;
      return TR_CONTINUE;
    }
    int32_t count = 0;
  } counter;
  eRef<eTraverseMsg> walk = new eTraverseMsg(&counter);
  EXPECT_EQ(1, manager->handleMessage(walk));
  EXPECT_EQ(3, counter.count);
}

// Without following the target afterwards, each copy's "$pmt" placement takes the target's world
// pose at the moment of attach. The offset is turned by the target's rotation and then added, so
// (10, 0, 0) becomes (0, -10, 0) and the placement is (100, -10, 0).
TEST_F(PartMgrTest, SceneRootCopiesStandAtTheTargetsPoseOfTheMoment) {
  cacheEffect();
  eRef<eTransform> target = new eTransform(eString("target"), scene);
  target->_world.position = ePoint3(100, 0, 0);
  target->_world.rotation = eAxisAngle{ePoint3(0, 0, 1), 16384}.toQuat();
  struct Case {
    ePoint3 offset;
    ePoint3 placed;
  };
  // A quarter turn about z takes x to -y in the engine's rotation sense.
  const Case cases[] = {{ePoint3(0, 0, 10), ePoint3(100, 0, 10)}, {ePoint3(10, 0, 0), ePoint3(100, -10, 0)}};
  for (const Case& c : cases) {
    eRef<eParticleManager> manager = makeManager(2, true, c.offset);
    ASSERT_EQ(2, manager->_transforms.count);
    attach(manager, target);
    eTransform* placement = manager->_transforms[0];
    EXPECT_EQ(placement, manager->_emitters[0]->getParent());
    EXPECT_STREQ("$pmt", placement->getName().c_str());
    EXPECT_NEAR(c.placed.x, placement->_local.position.x, 1e-4f);
    EXPECT_NEAR(c.placed.y, placement->_local.position.y, 1e-4f);
    EXPECT_NEAR(c.placed.z, placement->_local.position.z, 1e-4f);
    EXPECT_EQ(2, placement->_local.scale);
    EXPECT_EQ(target->_world.rotation, placement->_local.rotation);
    EXPECT_EQ(placement->_local.position, placement->_world.position) << "re-anchored at the restart";
    target->_world.position = ePoint3(500, 0, 0);
    EXPECT_NEAR(c.placed.x, placement->_local.position.x, 1e-4f) << "the copy does not follow";
    target->_world.position = ePoint3(100, 0, 0);
    // restart disables each placement transform, and disables it at init too.
    manager->restart();
    EXPECT_FALSE(placement->hasFlag(NF_ENABLED));
    EXPECT_FALSE(placement->hasFlag(NF_INIT_ENABLED));
  }
  int32_t groups = 0;
  for (int32_t i = 0; i < scene->childCount(); ++i)
    groups += scene->childAt(i)->getName() == eString("ParticleManagerTransforms");
  // Both managers put their placements in one "ParticleManagerTransforms" group, 2 + 2 = 4
  // children.
  EXPECT_EQ(1, groups) << "one group however many managers";
  eGroup* group = eKindCast<eGroup>(scene->findChild(eString("ParticleManagerTransforms")));
  ASSERT_TRUE(group);
  EXPECT_EQ(4, group->childCount());

  // A pool below 1 is one copy, with its placement transform.
  eRef<eParticleManager> single = makeManager(0, true);
  EXPECT_EQ(1, single->_maxNumParticles);
  EXPECT_EQ(1, single->_emitters.count);
  EXPECT_EQ(1, single->_transforms.count);
  attach(single, target);
  attach(single, target);
  EXPECT_EQ(0, single->_next);
}

TEST_F(PartMgrTest, ScriptsNameTheEffectFileAndThePool) {
  // The effect as a scene file below the build path, as effect files are made.
  SearchFolders folders;
  ASSERT_TRUE(folders.enter("partmgr"));
  const eString oldBuildPath = getBuildPath();
  setBuildPath(eString("fx/"));
  {
    eKeepCurrentScene keep;
    eRef<eScene> file = new eScene;
    eTransform* holder = new eTransform(eString("holder"), file);
    ePointEmiter* fx = new ePointEmiter;
    fx->setName(eString("spark"));
    holder->attachChild(fx, -1);
    std::filesystem::create_directories(folders.root() + "fx");
    ASSERT_TRUE(eArchive::saveObject((folders.root() + "fx/spark.ar").c_str(), file, kSceneFileVersion, false));
  }
  Actor* actor = makeActor(
      "?actor PmScript {\n  gadget eParticleManager pm\n  prop pm.particleName = \"spark.ar\"\n"
      "  prop pm.maxNumParticles = 2\n  prop pm.offset.z = 4\n  default state S { }\n}\n");
  setBuildPath(oldBuildPath);
  folders.leave();
  // Script properties reach the manager: 2 copies, with the file's emitter as the last one, taken
  // out of its holder, and offset z 4. The current scene is left as it was.
  auto* manager = static_cast<eParticleManager*>(actor->findGadget(&eParticleManager::typeInfo));
  ASSERT_TRUE(manager);
  ASSERT_EQ(2, manager->_emitters.count);
  EXPECT_STREQ("spark", manager->_emitters[1]->getName().c_str());
  EXPECT_EQ(nullptr, manager->_emitters[1]->getParent()) << "taken out of its file";
  EXPECT_EQ(ePoint3(0, 0, 4), manager->_offset);
  EXPECT_EQ(eScene::getCurrent(), scene.get());
  manager->begin(actor, nullptr);
  EXPECT_EQ(2, manager->_emitters.count) << "built once";
}

// A pool over 256 is fatal. Without cacheEffect, "fx.ar" cannot be loaded, which is also fatal.
TEST_F(PartMgrDeathTest, PoolsBeyondTheLimitAndMissingEffectsAreRefused) {
  EXPECT_DEATH(makeManager(100000), "maxNumParticles 100000: a pool holds at most 256 copies of an effect");
  EXPECT_DEATH(makeManager(3), "cannot load particle effect : fx.ar");
}

// The control finds an emitter by its own name ("smoke", under a bone) or by the name of the proxy
// that holds it ("p"). Each command answers -1.
TEST_F(PartMgrTest, TheControlDrivesEmittersByNameAndNeverAnswers) {
  Actor* actor = makeActor("?actor PcA {\n  gadget eParticleCtrl pc\n  default state S { }\n}\n");
  eTransform* bone = new eTransform(eString("bone"), actor);
  ePointEmiter* smoke = makeEmitter<ePointEmiter>(true, 8, 64, 100, bone);
  smoke->setName(eString("smoke"));
  eProxy* proxy = new eProxy;
  proxy->setName(eString("p"));
  actor->attachChild(proxy, -1);
  ePointEmiter* inner = makeEmitter<ePointEmiter>(true, 8, 64, 100, proxy);
  Gadget* control = actor->findGadget(&eParticleCtrl::typeInfo);
  ASSERT_TRUE(control);
  const auto send = [&](const char* command, const char* name) {
    eRef<eRefMsg> m = new eRefMsg(eString(command), new eString2(eString(name)));
    return control->handleMessage(m);
  };

  struct Case {
    const char* command;
    bool paused;  // after the command, from paused with the clock at 3
    int32_t stopped;
    float time;
  };
  // Each row gives the state after the command, starting from paused with the clock at 3. play
  // unpauses and keeps the clock, restartThenPlay also resets it to 0, finishEmit stops the set
  // and stays paused, and startEmit leaves it paused and not stopped.
  const Case cases[] = {
      {"play", false, 0, 3},
      {"restartThenPlay", false, 0, 0},
      {"finishEmit", true, 1, 3},
      {"startEmit", true, 0, 3},
  };
  for (const Case& c : cases) {
    for (ePointEmiter* fx : {smoke, inner}) {
      SCOPED_TRACE(std::string(c.command) + " " + fx->getParent()->getName().c_str());
      fx->setPaused(true);
      fx->_ctrl._time = 3;
      setOf(fx)->_stopped = 0;
      EXPECT_EQ(-1, send(c.command, fx == smoke ? "smoke" : "p"));
      EXPECT_EQ(c.paused, fx->isPaused());
      EXPECT_EQ(c.stopped, setOf(fx)->_stopped);
      EXPECT_EQ(c.time, fx->_ctrl._time);
    }
  }

  smoke->setPaused(true);
  std::string text;
  {
    StreamCapture capture(std::cout);
    EXPECT_EQ(-1, send("play", "x"));
    EXPECT_EQ(-1, send("startEmit", "bone"));
    text = capture.text();
  }
  // A name that finds no emitter, even "bone", which is a transform in the actor, prints this line
  // to cout and changes nothing.
  EXPECT_EQ("<play> cannot found node x from actora\n<startEmit> cannot found node bone from actora\n", text);
  EXPECT_TRUE(smoke->isPaused());
  eRef<eMsg> bare = new eMsg(eString("play"));
  EXPECT_EQ(-1, control->handleMessage(bare)) << "no name: nothing";
}

}  // namespace
