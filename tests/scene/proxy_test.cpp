/*
 * Tests loadProxies, which acts on each proxy whose category bit is in the mask. Particles and
 * actors take the proxy's place, geometry proxies stay and receive their file's nodes underneath,
 * and hero proxies load only on a full load. Actor loading and trigger-table lookup go through
 * theLevelHooks; the fixture points these at a counting loader and at tables registered per node
 * in s_tables, then restores the previous hooks. Further tests cover message forwarding and
 * bubbling, the dump, archive versions, setupNoCollisionFlags, the begin and end walk, and the
 * fatal cases, which run as death tests.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "jix/Action.h"
#include "jix/Actor.h"
#include "scene/LevelHooks.h"
#include "scene/Proxy.h"
#include "scene/actions.h"
#include "scene/proxies.h"
#include "late_classes.h"
#include "level_support.h"

namespace {

// Attaches the proxy only when a parent is given, so the message and archive tests can use a free
// proxy.
eProxy* makeProxy(eGroup* parent, const char* name, const char* file, int32_t category) {
  eProxy* p = new eProxy;
  p->setName(eString(name));
  p->_fileName = file;
  p->_category = category;
  if (parent) parent->attachChild(p, -1);
  return p;
}

// Uses identity rotation and scale with only x varying, so placements differ in position alone.
eSRP placed(float x) {
  eSRP t = eSRP::identity();
  t.position = ePoint3{x, 2, 3};
  return t;
}

// The actor loader and the trigger tables that the script and collision
// subsystems install; here a loader that makes a named pivot and a table
// per node registered by the test.
int s_actorLoads = 0;
eString s_lastActorFile;
std::map<eNode*, eActionTable*> s_tables;

// Counts each load and records the requested file, then returns a new pivot named "actor" on every
// call.
eRef<eRefCounter> loadTestActor(const char* name) {
  ++s_actorLoads;
  s_lastActorFile = name;
  return eRef<eRefCounter>(new ePivot(eString("actor"), nullptr));
}

// Appends at most one table: the one registered for this node in s_tables.
void collectTestTables(eNode* node, TArray<eActionTable*>& tables) {
  auto it = s_tables.find(node);
  if (it != s_tables.end()) tables.append(it->second);
}

class ProxyTest : public LevelFileTest {
 protected:
  void SetUp() override {
    LevelFileTest::SetUp();
    _savedHooks = theLevelHooks;
    // The hooks are swapped after the base SetUp, and the counters are cleared so every test
    // starts at zero loads.
    theLevelHooks.loadActor = loadTestActor;
    theLevelHooks.collectActionTables = collectTestTables;
    s_actorLoads = 0;
    s_tables.clear();
  }
  void TearDown() override {
    // The hooks that the subsystems installed stay for the tests that follow.
    theLevelHooks = _savedHooks;
    s_tables.clear();
    LevelFileTest::TearDown();
  }
  eLevelHooks _savedHooks;
};

TEST_F(ProxyTest, LeadingBackslashesGoAndTheObjectTakesTheProxysPlace) {
  eRef<ePivot> fx = new ePivot(eString("fx"), nullptr);
  writeFile("particle/fire.ar", fx);
  fx = nullptr;

  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  eTransform* holder = new eTransform(eString("holder"), level);
  holder->_world = placed(10);
  new eNode(eString("before"), holder);
  // "\\\\fire.ar" is two backslashes followed by fire.ar. Both backslashes are dropped, and the
  // file is then found under particle/.
  eRef<eProxy> p = makeProxy(holder, "fire1", "\\\\fire.ar", eProxy::PARTICLE);
  p->setLocal(placed(1));
  new eNode(eString("under"), p);
  new eNode(eString("after"), holder);
  eRef<eProxy> single = makeProxy(level, "slash", "\\", eProxy::ENEMY);

  // Each mask bit is 1 << category; the last argument switches on the full load.
  loadProxies(level, 1 << eProxy::PARTICLE | 1 << eProxy::ENEMY, false);

  EXPECT_STREQ(p->_fileName.c_str(), "fire.ar");
  EXPECT_STREQ(single->_fileName.c_str(), "\\") << "one character is never dropped";
  ASSERT_EQ(holder->childCount(), 3);
  // The loaded object replaces the proxy at its own index, between "before" and "after".
  ePivot* loaded = eKindCast<ePivot>(holder->childAt(1));
  ASSERT_TRUE(loaded);
  EXPECT_STREQ(loaded->getName().c_str(), "fx") << "particles keep their own name";
  // The object takes the proxy's local placement as both its local and its initial transform. Its
  // world is that local composed with the holder's world.
  EXPECT_EQ(loaded->getLocal().position, placed(1).position);
  EXPECT_EQ(loaded->getInitialSRP().position, placed(1).position);
  EXPECT_EQ(loaded->getWorld().position, (placed(1) * placed(10)).position);
  // The proxy's own child "under" moves onto the loaded object, and the proxy leaves the tree.
  ASSERT_EQ(loaded->childCount(), 1);
  EXPECT_STREQ(loaded->childAt(0)->getName().c_str(), "under");
  EXPECT_EQ(p->getParent(), nullptr);
  // Particle archives are cached under their particle/ path with loadSceneArchive.
  ASSERT_TRUE(Cache::find(eString("particle/fire.ar"), loadSceneArchive));
}

// Whatever a particle file holds, the level stays current: later load steps
// register their boxes and controllers with it.
TEST_F(ProxyTest, ParticleFilesLeaveTheLevelCurrent) {
  eRef<eScene> fx = new eScene;
  new eNode(eString("spark"), fx);
  writeFile("particle/sparks.ar", fx);
  fx = nullptr;

  eScene* none = nullptr;
  eRef<eScene> level = new eScene;
  // Runs once with the level current and once with no current scene; either way, loading must
  // leave the current scene as it found it.
  for (eScene* current : {level.get(), none}) {
    eScene::setCurrent(current);
    // Clearing the cache makes each pass read the file again instead of reusing the first pass's
    // load.
    Cache::clear();
    eRef<eGroup> holder = new eGroup(eString("holder"), level);
    makeProxy(holder, "fx1", "sparks.ar", eProxy::PARTICLE);
    loadProxies(holder, 1 << eProxy::PARTICLE, false);
    EXPECT_EQ(eScene::getCurrent(), current);
    eScene* loaded = eKindCast<eScene>(holder->childAt(0));
    ASSERT_TRUE(loaded) << "the particle scene takes the proxy's place";
    EXPECT_STREQ(loaded->childAt(0)->getName().c_str(), "spark");
    // Detaches the holder so the next pass's holder is the only child of the level.
    holder->detachFromParent();
  }
}

TEST_F(ProxyTest, OneLoadPerFileAndNothingWithoutTheCategoryBit) {
  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  makeProxy(level, "a", "enemy.def", eProxy::ENEMY);
  makeProxy(level, "b", "enemy.def", eProxy::ENEMY);
  makeProxy(level, "c", "fluff.def", eProxy::FLUFF);

  // Mask 0 loads nothing, even with the full load.
  loadProxies(level, 0, true);
  EXPECT_EQ(s_actorLoads, 0);
  loadProxies(level, 1 << eProxy::ENEMY, false);
  // Two proxies of enemy.def cost one actor load, and actor files are not put in Cache.
  EXPECT_EQ(s_actorLoads, 1);
  EXPECT_EQ(Cache::find(eString("enemy.def"), nullptr), nullptr);
  ASSERT_EQ(level->childCount(), 3);
  EXPECT_TRUE(eKindCast<ePivot>(level->childAt(0)) && !eKindCast<eProxy>(level->childAt(0)));
  EXPECT_STREQ(level->childAt(0)->getName().c_str(), "a") << "actors take the proxy's name";
  EXPECT_STREQ(level->childAt(1)->getName().c_str(), "b");
  EXPECT_NE(level->childAt(0), level->childAt(1)) << "the second proxy gets a copy";
  // The FLUFF proxy is left alone, because its bit is outside the mask.
  EXPECT_TRUE(eKindCast<eProxy>(level->childAt(2)));

  // Without the actor loader an actor proxy stays as it is.
  theLevelHooks.loadActor = nullptr;
  // -1 sets every category bit. With no loader, the fluff proxy is neither replaced nor marked
  // loaded.
  loadProxies(level, -1, false);
  eProxy* c = eKindCast<eProxy>(level->childAt(2));
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->isLoaded());
}

TEST_F(ProxyTest, HeroProxiesBecomeCheckpointsOnlyWithFullLoad) {
  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  makeProxy(level, "zib01", "hero", eProxy::HERO);
  makeProxy(level, "start2", "hero", eProxy::HERO);
  // Without the full load, neither hero proxy is touched.
  loadProxies(level, -1, false);
  EXPECT_EQ(s_actorLoads, 0);
  EXPECT_TRUE(eKindCast<eProxy>(level->childAt(1)));

  // With the full load, only start2 becomes an actor, loaded from the fixed checkpoint definition
  // and keeping its name; zib01 stays a proxy.
  loadProxies(level, -1, true);
  EXPECT_EQ(s_actorLoads, 1);
  EXPECT_STREQ(s_lastActorFile.c_str(), "powerup/check_point/check_point.def");
  EXPECT_TRUE(eKindCast<eProxy>(level->childAt(0))) << "zib01 is never loaded";
  EXPECT_FALSE(eKindCast<eProxy>(level->childAt(1)));
  EXPECT_STREQ(level->childAt(1)->getName().c_str(), "start2");
}

TEST_F(ProxyTest, GeometryProxiesKeepTheirPlaceAndHandTheirFlagsDown) {
  eRef<eScene> file = new eScene;
  // Loaded geometry that collides with everything.
  (new eNode(eString("rock"), file))->_noCollide = 0;
  (new eNode(eString("moss"), file))->_noCollide = 0;
  writeFile("build/win32/rocks.ar", file);
  eRef<eScene> single = new eScene;
  new eGroup(eString("stone"), single);
  writeFile("build/win32/stone.ar", single);
  file = single = nullptr;

  eRef<eScene> level = new eScene;
  eProxy* rocks = makeProxy(level, "rocks1", "rocks.ar", eProxy::GEOPROXY);
  // On a proxy the flags are held in the high byte until setupNoCollisionFlags runs, as checked
  // below.
  rocks->setNoCollideFlags(0x05);
  eProxy* stone = makeProxy(level, "stone1", "stone.ar", eProxy::GEOPROXY);
  loadProxies(level, 1 << eProxy::GEOPROXY, false);
  EXPECT_EQ(eScene::getCurrent(), level.get()) << "the level stays current";

  ASSERT_EQ(level->childAt(0), rocks);
  ASSERT_TRUE(rocks->isLoaded());
  // A file with several top-level nodes arrives under the proxy as one group named after the file.
  // stone.ar's single group is attached directly.
  eGroup* group = eKindCast<eGroup>(rocks->childAt(0));
  ASSERT_TRUE(group);
  EXPECT_STREQ(group->getName().c_str(), "rocks.ar");
  ASSERT_EQ(group->childCount(), 2);
  EXPECT_STREQ(group->childAt(1)->getName().c_str(), "moss");
  EXPECT_STREQ(stone->childAt(0)->getName().c_str(), "stone") << "a single child comes alone";
  EXPECT_EQ(rocks->_noCollide >> 8, 0x05) << "the proxy's flags wait in the high byte";

  // Moves the proxy's waiting flags into its low byte and ORs them onto everything it loaded, the
  // file group included. The rock nodes started at 0, so each ends at 0x05.
  setupNoCollisionFlags(level);
  EXPECT_EQ(rocks->_noCollide, 0x05);
  EXPECT_EQ(group->childAt(1)->_noCollide, 0x05);
  EXPECT_EQ(group->_noCollide, 0x05);

  loadProxies(level, -1, false);
  // A proxy flagged as loaded is skipped, so it keeps one child.
  EXPECT_EQ(rocks->childCount(), 1) << "a loaded proxy is not loaded again";
}

TEST_F(ProxyTest, TriggerActionsFollowTheReplacement) {
  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  eProxy* enemy = makeProxy(level, "enemy1", "enemy.def", eProxy::ENEMY);
  eNode* zone = new eNode(eString("zone"), level);
  eNode* bystander = new eNode(eString("bystander"), level);
  eRef<eActionTable> table = new eActionTable;
  // Actions 0 and 1 have direct targets, the enemy proxy and the bystander. Actions 2 and 3 have
  // only a target name: one that exists and one that does not.
  table->add(enemy, eString("wake"), nullptr, 0, false);
  table->add(bystander, eString("wave"), nullptr, 0, false);
  table->add(nullptr, eString("byName"), nullptr, 0, false);
  table->_actions[2]._targetName = "bystander";
  table->add(nullptr, eString("lost"), nullptr, 0, false);
  table->_actions[3]._targetName = "nobody";
  eRef<eActionTable> quiet = new eActionTable;
  quiet->add(nullptr, eString("byName"), nullptr, 0, false);
  quiet->_actions[0]._targetName = "bystander";
  // quiet sits on the bystander. Its by-name action is cleared later and checked after a load that
  // is not full.
  s_tables[bystander] = quiet;
  s_tables[zone] = table;

  testing::internal::CaptureStdout();
  // Stdout is captured to match the warning printed for the name that is not found.
  loadProxies(level, -1, true);
  const std::string out = testing::internal::GetCapturedStdout();

  eNode* actor = level->childAt(0);
  ASSERT_FALSE(eKindCast<eProxy>(actor));
  // A direct target that was the proxy now points at the actor that replaced it.
  EXPECT_EQ(table->_actions[0]._target.get(), actor);
  EXPECT_EQ(table->_actions[1]._target.get(), bystander);
  EXPECT_EQ(table->_actions[2]._target.get(), bystander) << "a target known by name is found";
  EXPECT_EQ(table->_actions[3]._target.get(), nullptr);
  // The warning is printed without a trailing newline.
  EXPECT_EQ(out, "WARNING : node 'nobody' not found.");

  // Without the full load names are not looked up.
  quiet->_actions[0]._target = nullptr;
  eRef<eGroup> other = new eGroup(eString("other"), nullptr);
  // Moving the bystander under a fresh root means the next load sees its table again.
  other->attachChild(bystander, -1);
  loadProxies(other, -1, false);
  EXPECT_EQ(quiet->_actions[0]._target.get(), nullptr);
}

// A node that answers one message of its own.
class Answering : public eNode {
 public:
  using eNode::eNode;
  // Answers 7 to "ping" and passes every other message to eNode.
  int32_t handleMessage(eMsg* message) override { return message->is("ping") ? 7 : eNode::handleMessage(message); }
};

TEST_F(ProxyTest, MessagesReachTheObjectUnderTheProxyAndTheDumpNamesTheFile) {
  eRef<eProxy> p = makeProxy(nullptr, "geo", "rock.ar", eProxy::GEOPROXY);
  // With nothing under it, the proxy has nothing to forward to and returns -1. Once a child is
  // added, the ping reaches that child.
  EXPECT_EQ(sendMsg(p, "ping"), -1);
  new Answering(eString("inside"), p);
  EXPECT_EQ(sendMsg(p, "ping"), 7);

  std::ostringstream os;
  p->dump(os, 2);
  // The first dump line is indented by the given depth of 2 and names the file and the category
  // label.
  EXPECT_EQ(os.str().substr(0, os.str().find('\n')), "  & eProxy: geo, target file: rock.ar  (geoproxy)");
  // A category without a label reads " (unknown)".
  EXPECT_STREQ(eProxy::categoryLabel(9), " (unknown)");
}

// Remembers every message that reaches it and answers none.
class Listening : public eGroup {
 public:
  using eGroup::eGroup;
  int32_t handleMessage(eMsg* message) override {
    // Appends each message name with a trailing space, so a test can compare the whole sequence
    // heard.
    heard += std::string(message->getName().c_str()) + " ";
    return eGroup::handleMessage(message);
  }
  std::string heard;
};

// Collision events go up the tree from where they start: a proxy passes them
// to its parent, never down to what it loaded, which would send them back up.
TEST_F(ProxyTest, BubbledMessagesGoUpNotIntoTheLoadedObject) {
  eRef<Listening> level = new Listening(eString("level"), nullptr);
  eProxy* p = makeProxy(level, "geo", "rock.ar", eProxy::GEOPROXY);
  Listening* inside = new Listening(eString("inside"), p);
  for (const char* bubbled : {"tovik_stepped_onto", "tovik_stepped_out", "destroy", "touch", "untouch"}) {
    level->heard.clear();
    inside->heard.clear();
    // Nothing answers, so the return stays -1 while the parent still hears the message.
    EXPECT_EQ(sendMsg(p, bubbled), -1) << bubbled;
    EXPECT_EQ(level->heard, std::string(bubbled) + " ");
    EXPECT_EQ(inside->heard, "") << bubbled;
  }
  // Started below the proxy, an event passes it once on its way up.
  level->heard.clear();
  // inside hears the message first, then the proxy passes it on to level once.
  EXPECT_EQ(sendMsg(inside, "touch"), -1);
  EXPECT_EQ(level->heard, "touch ");
  EXPECT_EQ(inside->heard, "touch ");
}

// A loaded proxy inside another hands down what both ignore.
TEST_F(ProxyTest, NestedProxiesCombineTheirCollisionFlags) {
  // A loaded proxy whose own flags already sit in the high byte, as loadProxies leaves them.
  auto loaded = [](eGroup* parent, const char* name, uint16_t own) {
    eProxy* p = makeProxy(parent, name, "x.ar", eProxy::GEOPROXY);
    p->setFlag(eProxy::NF_PROXY_LOADED);
    p->_noCollide = uint16_t(own << 8);
    return p;
  };
  // A node that collides with everything, so any flag it ends up with was handed down.
  auto collides = [](eGroup* parent, const char* name) {
    eNode* n = new eNode(eString(name), parent);
    n->setNoCollideFlags(0);
    return n;
  };
  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  eProxy* outer = loaded(level, "outer", 0x01);
  eGroup* group = new eGroup(eString("group"), outer);
  eNode* a = collides(group, "a");
  eProxy* inner = loaded(group, "inner", 0x04);
  eNode* b = collides(inner, "b");

  setupNoCollisionFlags(level);
  EXPECT_EQ(a->_noCollide, 0x01);
  // The inner proxy's 0x04 ORed with the outer proxy's 0x01 gives 0x05.
  EXPECT_EQ(b->_noCollide, 0x05) << "the inner proxy's own flags and the outer's";
  EXPECT_EQ(inner->_noCollide, 0x05);
  // Only the low byte is compared for outer and level.
  EXPECT_EQ(outer->_noCollide & 0xFF, 0x01);
  EXPECT_EQ(level->_noCollide & 0xFF, 0x01) << "the aggregate follows";
}

TEST_F(ProxyTest, ArchiveKeepsFileAndCategoryAndClearsOldCollisionFlags) {
  eRef<eProxy> p = makeProxy(nullptr, "p", "a\\b.ar", eProxy::OBJECT);
  p->_noCollide = 0x03;
  for (int32_t version : {126, 137}) {
    // Saves p with the given archive version and reads it back.
    eRef<eProxy> back = loadArchive<eProxy>(saved(p, version));
    ASSERT_TRUE(back) << version;
    EXPECT_STREQ(back->_fileName.c_str(), "a\\b.ar");
    EXPECT_EQ(back->_category, eProxy::OBJECT);
    // Versions before 127 come back with no collision flags; 137 keeps 0x03.
    EXPECT_EQ(back->_noCollide, version < 127 ? 0 : 0x03) << version;
  }
}

TEST_F(ProxyTest, BeginAndEndReachEveryNodeParentsFirst) {
  struct Recorder : eGroup {
    using eGroup::eGroup;
    // Logs before calling eGroup::begin, so a parent's mark comes ahead of its children's.
    void begin() override {
      log += "b" + std::string(_name.c_str());
      eGroup::begin();
    }
    // end does not call eGroup::end, yet all four nodes log an end, so endScene itself reaches
    // every node.
    void end() override { log += "e" + std::string(_name.c_str()); }
    std::string& log;
    Recorder(const char* name, eGroup* parent, std::string& log) : eGroup(eString(name), parent), log(log) {}
  };
  std::string log;
  eRef<eGroup> root = new Recorder("1", nullptr, log);
  Recorder* two = new Recorder("2", root, log);
  new Recorder("3", two, log);
  new Recorder("4", root, log);
  beginScene(root);
  endScene(root);
  EXPECT_EQ(log, "b1b2b3b4e1e2e3e4");
}

using ProxyDeathTest = ProxyTest;

TEST_F(ProxyDeathTest, ActorsStartWhereTheyStandAndEmittersKeepTheirProxies) {
  // Runs in a child process that prints its findings to stderr and exits 0, so the registration
  // and hooks stay there. The expected line says: the actor's initial x is 4, from its local
  // placement. The script and sample hooks each run once. The proxy directly under the emitter is
  // kept, while the one under the emitter's subgroup is replaced. The counters are static so the
  // captureless hook lambdas can reach them.
  EXPECT_EXIT(
      {
        Object::registerTypeInfo(&TestEmitter::typeInfo);
        static int scripts = 0;
        static int samples = 0;
        theLevelHooks.loadScriptIfMissing = [](eNode*) { ++scripts; };
        theLevelHooks.fetchEmitterSamples = [](eNode*) { ++samples; };
        eRef<eGroup> level = new eGroup(eString("level"), nullptr);
        Actor* actor = new Actor(eString("npc"), level);
        actor->setLocal(placed(4));
        TestEmitter* emitter = new TestEmitter(eString("sound"), level);
        makeProxy(emitter, "direct", "enemy.def", eProxy::ENEMY);
        makeProxy(new eGroup(eString("below"), emitter), "nested", "enemy.def", eProxy::ENEMY);
        loadProxies(level, -1, false);
        const bool direct = eKindCast<eProxy>(emitter->childAt(0)) != nullptr;
        const bool nested = eKindCast<eProxy>(static_cast<eGroup*>(emitter->childAt(1))->childAt(0)) == nullptr;
        fprintf(stderr, "start %g scripts %d samples %d direct %d nested %d\n",
                double(actor->getInitialSRP().position.x), scripts, samples, int(direct), int(nested));
        exit(0);
      },
      ::testing::ExitedWithCode(0), "start 4 scripts 1 samples 1 direct 1 nested 1");
}

TEST_F(ProxyDeathTest, UnknownCategoriesAndProxiesInProxyFilesAreFatal) {
  // Categories 7, -1 and 40 are each fatal. The message shows the file with its leading
  // backslashes already stripped.
  for (int32_t category : {7, -1, 40}) {
    eRef<eGroup> level = new eGroup(eString("level"), nullptr);
    makeProxy(level, "odd", "\\\\x.def", category);
    // The error is printed to stdout, which is sent on to stderr, where EXPECT_EXIT matches it.
    EXPECT_EXIT(
        {
          stdoutToStderr();
          errno = 0;
          loadProxies(level, -1, false);
        },
        ::testing::ExitedWithCode(1),
        "Error\\[proxies.cpp\\([0-9]+\\)\\]: odd\\[x.def\\]: unknown proxy category " + std::to_string(category));
  }

  eRef<eProxy> inner = makeProxy(nullptr, "inner", "other.ar", eProxy::GEOPROXY);
  // A particle file whose content is itself a proxy.
  writeFile("particle/nested.ar", inner);
  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  makeProxy(level, "outer", "nested.ar", eProxy::PARTICLE);
  EXPECT_EXIT(
      {
        stdoutToStderr();
        errno = 0;
        loadProxies(level, -1, false);
      },
      ::testing::ExitedWithCode(1), "Error\\[proxies.cpp\\([0-9]+\\)\\]: outer: eProxy to eProxy");
}

}  // namespace
