/*
 * Tests external references. makeXRef loads a scene file through the cache and returns an
 * eXRefProxy; every proxy for one file name shares a single eXRefTarget, held by the eXRefManager
 * inside the level's $XRefEnv environment. While drawing, proxies record instances, and the
 * manager advances and draws each shown target at most once per frame and drops the instances in
 * pass 2. Targets stay shared across an archive round trip. Loading strips sound emitters and
 * actor scripts, and removeLighting strips lights. The fixture replaces theLevelHooks so bone
 * counts come from TestSkin, and restores them afterwards.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "render/DrawContext.h"
#include "jix/Actor.h"
#include "render/Environment.h"
#include "scene/LateKind.h"
#include "scene/LevelHooks.h"
#include "scene/ProcGeo.h"
#include "scene/XRef.h"
#include "scene/Billboard.h"
#include "scene/actions.h"
#include "scene/proxies.h"
#include "core/lang/Cloner.h"
#include "late_classes.h"
#include "level_support.h"
#include "tests/support/gl/GlWindow.h"

namespace {

// A skinning modifier with a bone count.
class TestSkin : public eModifier {
 public:
  explicit TestSkin(int32_t bones) : bones(bones) {}
  void apply(eGeoSet*) override {}
  int32_t bones;
};

class XRefTest : public LevelFileTest {
 protected:
  // Each test gets a fresh window, draw context and level. The bone-count hook casts every
  // modifier to TestSkin, so the tests must attach no other skinning modifier.
  void SetUp() override {
    LevelFileTest::SetUp();
    glwin::begin();
    context = new eDrawContext;
    level = new eScene;
    _savedHooks = theLevelHooks;
    theLevelHooks.skinBoneCount = [](eModifier* m) { return static_cast<TestSkin*>(m)->bones; };
  }
  void TearDown() override {
    // The level is released before the cache is cleared.
    level = nullptr;
    Cache::clear();  // cached roots go before the proxies that show them
    // The hooks that the subsystems installed stay for the tests that follow.
    theLevelHooks = _savedHooks;
    LevelFileTest::TearDown();
  }
  eLevelHooks _savedHooks;

  // A scene file with one mesh, written while the level stays current.
  void writeMeshScene(const char* name) {
    eRef<eScene> file = new eScene;
    new egeo::Plane(eString("mesh"), file, nullptr, 1, 1, false, 1, 2);
    writeFile(name, file);
    // The file scene is released and the level is made current again; the tests expect makeXRef to
    // build its environment in the level.
    file = nullptr;
    eScene::setCurrent(level);
  }

  eRef<eDrawContext> context;
  eRef<eScene> level;
};

// Two xrefs to one file give distinct proxies with one target, and the cache is asked once. The
// target is registered in $XRefManager under $XRefEnv and is looked up case-sensitively. The
// manager runs in every pass, while the proxy runs in pass 1 only and keeps a static bound.
TEST_F(XRefTest, OneTargetPerFileInTheManagerOfTheXRefEnvironment) {
  writeMeshScene("tree.ar");
  eRef<eNode> a = makeXRef(eString("tree.ar"));
  eRef<eNode> b = makeXRef(eString("tree.ar"));
  EXPECT_EQ(eScene::getCurrent(), level.get());

  eXRefProxy* pa = eKindCast<eXRefProxy>(a.get());
  eXRefProxy* pb = eKindCast<eXRefProxy>(b.get());
  ASSERT_TRUE(pa && pb);
  EXPECT_NE(pa, pb);
  EXPECT_EQ(pa->getTarget(), pb->getTarget());
  EXPECT_EQ(Cache::find(eString("tree.ar"), loadSceneArchive)->copies, 1) << "the cache was asked once";

  eGroup* env = eKindCast<eGroup>(level->findChild(eString("$XRefEnv")));
  ASSERT_TRUE(env);
  eXRefManager* manager = eKindCast<eXRefManager>(env->findChild(eString("$XRefManager")));
  ASSERT_TRUE(manager);
  ASSERT_EQ(manager->_targets.count, 1);
  eXRefTarget* target = manager->findTarget(eString("tree.ar"));
  EXPECT_EQ(target, pa->getTarget());
  EXPECT_EQ(manager->findTarget(eString("TREE.ar")), nullptr);
  EXPECT_STREQ(target->_root->getName().c_str(), "$root of tree.ar");
  // At least one of the root and its mesh is expected to have collision turned off.
  EXPECT_FALSE(target->_root->hasCollision() && findNode(target->_root, eString("mesh"))->hasCollision());
  EXPECT_EQ(manager->getFlags() & NF_PASS_MASK, NF_PASS_MASK);
  EXPECT_EQ(pa->getFlags() & (NF_PASS_MASK | NF_UPDATED), NF_PASS1);
  EXPECT_TRUE(pa->hasFlag(NF_STATIC_BOUND));

  std::ostringstream os;
  pa->dump(os, 1);
  // At depth 1 the dump line gets one leading space. A proxy without a target prints <broken> and
  // reports a bound radius of -1.
  EXPECT_EQ(os.str().substr(0, os.str().find('\n')), " & eXRefProxy, target: tree.ar");
  eRef<eXRefProxy> broken = new eXRefProxy;
  std::ostringstream none;
  broken->dump(none, 0);
  EXPECT_EQ(none.str().substr(0, none.str().find('\n')), "& eXRefProxy, target: <broken>");
  EXPECT_EQ(broken->getBoundSphere().radius, -1);
}

// The manager advances a target's scene only in a frame in which a proxy drew it. With no
// instances the target counts an idle draw and its time stays 0. After two proxy draws, the
// manager resets the idle count, stamps frame 1, advances the time to the level's last step of 2,
// restores the current scene and clears xrefInstanceWorld.
TEST_F(XRefTest, TargetsAdvanceOnlyWhileShownAndForgetInstancesAfterPassTwo) {
  writeMeshScene("bush.ar");
  eRef<eNode> proxy = makeXRef(eString("bush.ar"));
  level->attachChild(proxy, 0);
  eXRefManager* manager = eXRefManager::getXRefManager();
  eXRefTarget* target = static_cast<eXRefProxy*>(proxy.get())->getTarget();
  beginScene(level);
  eScene* root = static_cast<eScene*>(target->_root.get());
  level->_lastStep = 2;

  context->_passMask = NF_PASS1;
  context->_frame = 1;
  manager->innerDraw(*context);
  EXPECT_EQ(target->_idleDraws, 1);
  EXPECT_EQ(root->_time, 0) << "nothing shown, nothing advanced";

  proxy->innerDraw(*context);
  proxy->innerDraw(*context);
  EXPECT_EQ(target->_instances.count, 4);
  manager->innerDraw(*context);
  EXPECT_EQ(target->_idleDraws, 0);
  EXPECT_EQ(target->_lastFrame, 1);
  EXPECT_EQ(root->_time, 2);
  EXPECT_EQ(eScene::getCurrent(), level.get());
  EXPECT_EQ(xrefInstanceWorld, nullptr);
  EXPECT_NE(glwin::litPixels(), 0);
  manager->innerDraw(*context);
  EXPECT_EQ(root->_time, 2) << "once per frame";
  EXPECT_EQ(target->_instances.count, 4) << "kept until the second pass";

  // Pass 2 is where the manager discards the instances collected in pass 1.
  context->_passMask = NF_PASS2;
  manager->innerDraw(*context);
  EXPECT_EQ(target->_instances.count, 0);
}

// After an archive round trip, the loaded proxy and the loaded manager point to the same target.
// That target keeps its file name and root, but its _lastFrame of 5 comes back as -1.
TEST_F(XRefTest, ArchivesKeepTargetsSharedBetweenManagerAndProxies) {
  writeMeshScene("rock.ar");
  eRef<eNode> proxy = makeXRef(eString("rock.ar"));
  level->attachChild(proxy, 0);
  eXRefManager::getXRefManager()->_targets[0]->_lastFrame = 5;
  const std::vector<uint8_t> bytes = saved(level, 137);
  EXPECT_EQ(eScene::getCurrent(), level.get());

  eRef<eScene> back = loadArchive<eScene>(bytes);
  ASSERT_TRUE(back);
  eXRefProxy* p = eKindCast<eXRefProxy>(back->childAt(0));
  ASSERT_TRUE(p && p->getTarget());
  eGroup* env = eKindCast<eGroup>(back->findChild(eString("$XRefEnv")));
  ASSERT_TRUE(env);
  eXRefManager* manager = eKindCast<eXRefManager>(env->findChild(eString("$XRefManager")));
  ASSERT_TRUE(manager);
  ASSERT_EQ(manager->_targets.count, 1);
  eXRefTarget* target = manager->_targets[0];
  EXPECT_EQ(p->getTarget(), target);
  EXPECT_STREQ(target->_fileName.c_str(), "rock.ar");
  EXPECT_EQ(target->_lastFrame, -1);
  ASSERT_TRUE(target->_root);
  EXPECT_STREQ(target->_root->getName().c_str(), "$root of rock.ar");
  // The level is made current again after the archive is loaded.
  eScene::setCurrent(level);
}

// getXRefEnv builds $XRefEnv once, with three directional lights that have black ambient. The
// first light is a grey 0.7 direct child, the second points along (0, -1, 0.3), and the eye-space
// light hangs under a full billboard in the third slot. The manager is appended after them.
TEST_F(XRefTest, EnvironmentLightsAndTheLevelsFog) {
  eEnvironment* global = new eEnvironment(eString("global_env"), level);
  global->setFlag(eEnvironment::NF_HAS_FOG);
  global->_fog = new eFogEnv;

  eEnvironment* env = eKindCast<eEnvironment>(getXRefEnv());
  ASSERT_TRUE(env);
  EXPECT_STREQ(env->getName().c_str(), "$XRefEnv");
  EXPECT_EQ(getXRefEnv(), env);
  ASSERT_EQ(env->_lights.count, 3);
  const char* names[] = {"worldspace light #1", "worldspace light #2", "eyespace light"};
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_STREQ(env->_lights[i]->getName().c_str(), names[i]);
    EXPECT_TRUE(eKindCast<eDirectionalLight>(env->_lights[i]));
    EXPECT_EQ(env->_lights[i]->_ambient, ePoint4(0, 0, 0, 1));
  }
  ASSERT_EQ(env->childCount(), 3);
  EXPECT_EQ(env->childAt(0), env->_lights[0].get());
  EXPECT_EQ(env->_lights[0]->_diffuse, ePoint4(0.7f, 0.7f, 0.7f, 1));
  EXPECT_EQ(static_cast<eDirectionalLight*>(env->_lights[1].get())->_direction, ePoint3(0, -1, 0.3f));
  eBillboard* billboard = eKindCast<eBillboard>(env->childAt(2));
  ASSERT_TRUE(billboard);
  EXPECT_EQ(billboard->_full, 1);
  EXPECT_EQ(billboard->childAt(0), env->_lights[2].get());

  writeMeshScene("fog.ar");
  eRef<eNode> proxy = makeXRef(eString("fog.ar"));
  EXPECT_EQ(env->childAt(3), eXRefManager::getXRefManager()) << "the manager comes last";
  eXRefTarget* target = static_cast<eXRefProxy*>(proxy.get())->getTarget();
  // Flag 0x1000 is off on the environment until a target begins, and begin also makes the
  // environment share the level's global fog object.
  EXPECT_FALSE(env->hasFlag(0x1000));
  target->begin();
  EXPECT_TRUE(env->hasFlag(0x1000));
  EXPECT_EQ(env->_fog, global->_fog) << "the level's fog itself";

  target->_idleDraws = 3;
  target->_lastFrame = 9;
  // reset returns both counters to their initial values: 0 idle draws and last frame -1.
  target->reset();
  EXPECT_EQ(target->_idleDraws, 0);
  EXPECT_EQ(target->_lastFrame, -1);
  target->end();
  EXPECT_EQ(eScene::getCurrent(), level.get());
}

// A proxy's target reference does not keep the target alive. Once the last strong reference goes,
// both the proxy and its clone report no target, and drawing the proxy must still return.
TEST_F(XRefTest, ProxiesForgetATargetThatIsGone) {
  eRef<eXRefTarget> target = new eXRefTarget;
  eRef<eXRefProxy> proxy = new eXRefProxy(target);
  eCloner cloner(0);
  eRef<eXRefProxy> copy = static_cast<eXRefProxy*>(proxy->clone(cloner));
  EXPECT_EQ(copy->getTarget(), target.get());
  target = nullptr;
  EXPECT_EQ(proxy->getTarget(), nullptr);
  EXPECT_EQ(copy->getTarget(), nullptr);
  proxy->innerDraw(*context);
}

// Child names of g in order, each followed by a space, as matched in the death-test output.
std::string childNames(eGroup* g) {
  std::string out;
  for (int32_t i = 0; i < g->childCount(); ++i) out += std::string(g->childAt(i)->getName().c_str()) + " ";
  return out;
}

// removeLighting replaces env by its non-light child x in env's place and drops the omni and both
// directional lights. holder, whose only child is sun's target, also goes, while shared keeps
// used, which the test still holds. The child process prints both name lists for the matcher.
TEST_F(XRefTest, LightingGoesAndEnvironmentChildrenTakeItsPlace) {
  EXPECT_EXIT(
      {
        eRef<eGroup> root = new eGroup(eString("root"), nullptr);
        new eNode(eString("a"), root);
        eGroup* env = new eEnvironment(eString("env"), root);
        new eNode(eString("b"), root);
        new eNode(eString("x"), env);
        new eOmniLight(eString("omni"), env);
        eDirectionalLight* sun = new eDirectionalLight(eString("sun"), env);
        eGroup* holder = new eGroup(eString("holder"), root);
        sun->_target = new eNode(eString("target"), holder);
        eGroup* shared = new eGroup(eString("shared"), root);
        eRef<eNode> used = new eNode(eString("used"), shared);
        eDirectionalLight* moon = new eDirectionalLight(eString("moon"), root);
        moon->_target = used;
        removeLighting(root, eString("f.ar"));
        fprintf(stderr, "[%s][%s]\n", childNames(root).c_str(), childNames(shared).c_str());
        exit(0);
      },
      ::testing::ExitedWithCode(0), "\\[a x b shared \\]\\[used \\]");
}

using XRefDeathTest = XRefTest;

// A skinned mesh needing 38 bones begins normally and records _maxBones 38, while 39 is fatal with
// an error naming the file. Each file is loaded through its own xref, because the modifier is
// attached after loading.
TEST_F(XRefDeathTest, TooManyBonesAndWrongNodesAreFatal) {
  writeMeshScene("skin38.ar");
  writeMeshScene("skin39.ar");
  // Skinning modifiers have no archive form here: they are put on after loading.
  auto skinned = [](const char* file, int32_t bones) {
    eRef<eNode> proxy = makeXRef(eString(file));
    eNode* root = static_cast<eXRefProxy*>(proxy.get())->getTarget()->_root;
    static_cast<eTriMesh*>(findNode(root, eString("mesh")))->getGeoSet()->setModifier(new TestSkin(bones));
    return proxy;
  };
  eRef<eNode> fine = skinned("skin38.ar", 38);
  static_cast<eXRefProxy*>(fine.get())->getTarget()->begin();
  EXPECT_EQ(static_cast<eXRefProxy*>(fine.get())->getTarget()->_maxBones, 38);
  eRef<eNode> many = skinned("skin39.ar", 39);
  EXPECT_EXIT(
      {
        stdoutToStderr();
        errno = 0;
        static_cast<eXRefProxy*>(many.get())->getTarget()->begin();
      },
      ::testing::ExitedWithCode(1), "Error\\[XRef.cpp\\([0-9]+\\)\\]: skin39.ar: too many matrices for xref scene.");

  // A node named $XRefManager whose type is not eXRefManager makes getXRefManager exit with an
  // invalid node type error.
  eRef<eScene> other = new eScene;
  eGroup* env = new eEnvironment(eString("$XRefEnv"), other);
  new eNode(eString("$XRefManager"), env);
  EXPECT_EXIT(
      {
        stdoutToStderr();
        errno = 0;
        eXRefManager::getXRefManager();
      },
      ::testing::ExitedWithCode(1),
      "eXRefManager::getXRefManager\\(\\): .*\\$XRefManager: invalid node type.");
}

// Runs in a child process because it registers a type and replaces a hook. Loading a file with
// three emitters, one at top level and two inside g, removes every emitter but keeps g. Loading a
// file holding one actor calls clearScriptName once.
TEST_F(XRefDeathTest, ExternalScenesLoseSoundEmittersAndTheirActorsScript) {
  EXPECT_EXIT(
      {
        Object::registerTypeInfo(&TestEmitter::typeInfo);
        static int cleared = 0;
        theLevelHooks.clearScriptName = [](eNode*) { ++cleared; };
        eRef<eScene> file = new eScene;
        new TestEmitter(eString("s1"), file);
        eGroup* g = new eGroup(eString("g"), file);
        new TestEmitter(eString("s2"), g);
        new TestEmitter(eString("s3"), g);
        writeFile("noisy.ar", file);
        eRef<eScene> single = new eScene;
        new Actor(eString("npc"), single);
        writeFile("actor.ar", single);
        eScene::setCurrent(level);
        eRef<eNode> p = makeXRef(eString("noisy.ar"));
        eNode* root = static_cast<eXRefProxy*>(p.get())->getTarget()->_root;
        const bool gone = !findNode(root, &TestEmitter::typeInfo) && static_cast<eGroup*>(root)->findNodeByName(eString("g"));
        eRef<eNode> q = makeXRef(eString("actor.ar"));
        fprintf(stderr, "emitters gone: %d, scripts cleared: %d\n", gone, cleared);
        exit(0);
      },
      ::testing::ExitedWithCode(0), "emitters gone: 1, scripts cleared: 1");
}

}  // namespace
