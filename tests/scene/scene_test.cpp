/*
 * Tests of the scene root. They check that constructing or loading a scene makes it current, how
 * post-update callbacks and commitables run during update and commit, how the event queue behaves
 * across reset, that archives round-trip, the shared and private object cache, and loading a pivot
 * out of a scene file. Every fixture derives from SceneTest, so the current scene is put back
 * after each test. CacheTest also empties the cache before and after each test. XRefPivotTest
 * writes its scene files into a search folder that it enters in SetUp and leaves in TearDown.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/search_folders.h"
#include "anim/Track.h"
#include "collision/ALBox.h"
#include "core/io/Directories.h"
#include "scene/Cache.h"
#include "scene/TraverseAction.h"
#include "scene/actions.h"
#include "scene_support.h"

namespace {

class SceneRootTest : public SceneTest {};

// When the newer scene dies, the current scene becomes null, not the older scene that is still
// alive.
TEST_F(SceneRootTest, NewestSceneIsCurrentUntilItDies) {
  eRef<eScene> first = new eScene;
  EXPECT_EQ(eScene::getCurrent(), first.get());
  EXPECT_STREQ(first->_name.c_str(), "Scene Root");
  EXPECT_FALSE(first->_paused) << "the root runs its own clock";
  {
    eRef<eScene> second = new eScene;
    EXPECT_EQ(eScene::getCurrent(), second.get());
  }
  EXPECT_EQ(eScene::getCurrent(), nullptr);
}

// Appends its name to the shared order list each time it runs. If next is set, it registers next
// on scene during its own run and then clears next, so that registration happens only once.
struct Callback final : ePostUpdateCallback {
  void postUpdate() override {
    order->push_back(name);
    if (next) {
      scene->addPostUpdateCallback(next);
      next = nullptr;
    }
  }
  std::vector<std::string>* order = nullptr;
  std::string name;
  eScene* scene = nullptr;
  Callback* next = nullptr;
};

// Trace of the first tick: a runs and appends late to the end of the list, then b runs, then late
// runs in that same tick. After a is removed, only b and late are left for the second tick.
TEST_F(SceneRootTest, CallbackAddedDuringTheTickRunsInThatTick) {
  eRef<eScene> scene = new eScene;
  std::vector<std::string> order;
  Callback late;
  late.order = &order;
  late.name = "late";
  Callback a, b;
  a.order = b.order = &order;
  a.name = "a";
  b.name = "b";
  a.scene = scene;
  a.next = &late;
  scene->addPostUpdateCallback(&a);
  scene->addPostUpdateCallback(&b);
  scene->update(1, 0);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "late"}));
  scene->removePostUpdateCallback(&a);
  scene->removePostUpdateCallback(&a);  // not registered any more: nothing
  order.clear();
  scene->update(1, 1);
  EXPECT_EQ(order, (std::vector<std::string>{"b", "late"}));
}

// A callback that takes itself, or one that ran before it, out of the list
// during the tick: the callbacks after it still run in that tick.
struct Remover : ePostUpdateCallback {
  void postUpdate() override {
    order->push_back(name);
    if (target) scene->removePostUpdateCallback(target);
    target = nullptr;
  }
  std::vector<std::string>* order = nullptr;
  std::string name;
  eScene* scene = nullptr;
  ePostUpdateCallback* target = nullptr;
};

// First tick: all four run, even though self removes itself and earlier removes a, which has
// already run. Second tick: only earlier and c remain, and earlier's target is now null, so it
// removes nothing.
TEST_F(SceneRootTest, CallbacksTakenOutDuringTheTickSkipNoOther) {
  eRef<eScene> scene = new eScene;
  std::vector<std::string> order;
  Callback a, c;
  a.order = c.order = &order;
  a.name = "a";
  c.name = "c";
  Remover self, earlier;
  self.order = earlier.order = &order;
  self.name = "self";
  earlier.name = "earlier";
  self.scene = earlier.scene = scene;
  self.target = &self;
  earlier.target = &a;
  scene->addPostUpdateCallback(&a);
  scene->addPostUpdateCallback(&self);
  scene->addPostUpdateCallback(&earlier);
  scene->addPostUpdateCallback(&c);
  scene->update(1, 0);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "self", "earlier", "c"}));
  order.clear();
  scene->update(1, 1);
  EXPECT_EQ(order, (std::vector<std::string>{"earlier", "c"}));
  // A callback that dies during the tick, ahead of the one running.
  struct Killer : ePostUpdateCallback {
    void postUpdate() override {
      order->push_back("killer");
      delete victim;
      victim = nullptr;
    }
    std::vector<std::string>* order = nullptr;
    Callback* victim = nullptr;
  } killer;
  Callback* doomed = new Callback;
  doomed->order = killer.order = &order;
  doomed->name = "doomed";
  killer.victim = doomed;
  // Removing c and adding it again puts doomed and killer ahead of it. Killer then deletes doomed,
  // which has already run, and c must still run afterwards.
  scene->removePostUpdateCallback(&c);
  scene->addPostUpdateCallback(doomed);
  scene->addPostUpdateCallback(&killer);
  scene->addPostUpdateCallback(&c);
  order.clear();
  scene->update(1, 2);
  EXPECT_EQ(order, (std::vector<std::string>{"earlier", "doomed", "killer", "c"}));
}

// The callback's destructor takes it out of the scene: the count goes from 1 to 0 when gone leaves
// its scope, and the next tick runs nothing.
TEST_F(SceneRootTest, DeadCallbacksLeaveTheScene) {
  eRef<eScene> scene = new eScene;
  std::vector<std::string> order;
  {
    Callback gone;
    gone.order = &order;
    scene->addPostUpdateCallback(&gone);
    EXPECT_EQ(scene->_postUpdateCallbacks.count, 1);
  }
  EXPECT_EQ(scene->_postUpdateCallbacks.count, 0);
  scene->update(1, 0);
  EXPECT_TRUE(order.empty());
}

struct Commitable : eCommitable {
  void commit() override { ++commits; }
  int commits = 0;
};

// Commit calls each registered commitable once. The disabled group stays disabled through reset.
// After removeCommitable, a further commit leaves the count at 1.
TEST_F(SceneRootTest, CommitRunsCommitablesThenTheTree) {
  eRef<eScene> scene = new eScene;
  Commitable c;
  scene->addCommitable(&c);
  eGroup* g = new eGroup(eString("g"), scene);
  g->_flags &= ~NF_ENABLED;
  scene->commit();
  EXPECT_EQ(c.commits, 1);
  scene->reset(nullptr);
  EXPECT_FALSE(g->hasFlag(NF_ENABLED));
  scene->removeCommitable(&c);
  scene->commit();
  EXPECT_EQ(c.commits, 1);
}

struct Ping : eExecable {
  void execute(eObject*) override { ++runs; }
  int runs = 0;
};

// With a delay of 1.5, one update of 1 is not enough to run the event and a second update is.
// Reset then drops the event still pending and sets the event clock back to 0.
TEST_F(SceneRootTest, TickRunsEventsTreeAndCallbacksAndResetEmptiesTheQueue) {
  eRef<eScene> scene = new eScene;
  Ping ping;
  scene->getEventSys().schedule(&ping, scene, 1.5f);
  scene->update(1, 0);
  EXPECT_EQ(ping.runs, 0);
  scene->update(1, 1);
  EXPECT_EQ(ping.runs, 1);
  scene->getEventSys().schedule(&ping, scene, 5);
  scene->reset(nullptr);
  EXPECT_EQ(scene->getEventSys().pending(), 0);
  EXPECT_EQ(scene->getEventSys().clock(), 0);
}

// The scene's world transform is its local transform applied to itself, so a local position of 1
// gives a world position of 2.
TEST_F(SceneRootTest, TheSceneIsItsOwnParentWorld) {
  eRef<eScene> scene = new eScene;
  scene->_local.position = ePoint3(1, 0, 0);
  scene->update(1, 0);
  EXPECT_EQ(scene->_world.position, ePoint3(2, 0, 0));
}

// The first registered box gets index 0. detachAll unregisters it and puts index 0 on the free
// list.
TEST_F(SceneRootTest, DetachAllEmptiesTheSceneAndItsBoxIndices) {
  eRef<eScene> scene = new eScene;
  eNode* n = new eNode(eString("n"), scene);
  eRef<eALBox> box = new eALBox(n, eBox3{{0, 0, 0}, {1, 1, 1}});
  EXPECT_EQ(box->_index, 0);
  scene->detachAll();
  EXPECT_EQ(scene->childCount(), 0);
  EXPECT_FALSE(box->isRegistered());
  EXPECT_EQ(scene->_collisionMgr._freeIndices.count, 1);
  EXPECT_EQ(scene->_collisionMgr._freeIndices[0], 0);
}

// A scene with transforms, pivots, groups and a box, for round trips.
eRef<eScene> buildLevel() {
  eRef<eScene> scene = new eScene;
  scene->_description = ".COMPILED. level";
  scene->_source = "src";
  scene->_bgColor = ePoint3(0.1f, 0.2f, 0.3f);
  // The ambient values are 0, 0.25, 0.5 and 0.75. The reload tests check index 3 (0.75) and index
  // 1 (0.25).
  for (int i = 0; i < 4; ++i) scene->_ambient[i] = 0.25f * float(i);
  eTransform* t = new eTransform(eString("t"), scene);
  t->_local.position = ePoint3(1, 2, 3);
  ePivot* p = new ePivot(eString("p"), t);
  p->_tracks.append(new eTrack(eString("walk"), 0, 10, LT_REPEAT));
  p->play(0, 0, 0);
  eGroup* g = new eGroup(eString("g"), p);
  eNode* n = new eNode(eString("n"), g);
  n->setNoCollideFlags(0x10);
  new eALBox(n, eBox3{{0, 0, 0}, {1, 1, 1}});
  new eGroup(eString("other"), scene);
  return scene;
}

// Collects describe() of every node the traversal reaches, one per line, to give text that a
// reloaded scene must match exactly.
std::string dumpAll(eScene* scene) {
  struct Describe : eTraverseAction {
    std::string text;
    int32_t action(eNode* node) override {
      text += std::string(node->describe().c_str()) + "\n";
      return TR_CONTINUE;
    }
  } d;
  scene->traverse(&d);
  return d.text;
}

// After loading, the box must point back at the new scene and be registered again at index 0. The
// node's parent transform must be resolved to pivot p, passing over group g that lies between
// them.
TEST_F(SceneRootTest, SavedAndReloadedSceneDescribesTheSame) {
  eRef<eScene> scene = buildLevel();
  scene->update(1, 0);  // every world has changed once
  setWSCDirty(scene);
  const std::string before = dumpAll(scene);
  const std::vector<uint8_t> bytes = saved(scene, 137);
  eRef<eScene> back = loadArchive<eScene>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(eScene::getCurrent(), back.get()) << "loading makes the scene current";
  EXPECT_EQ(dumpAll(back), before);
  EXPECT_STREQ(back->_description.c_str(), ".COMPILED. level");
  EXPECT_EQ(back->_bgColor, ePoint3(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(back->_ambient[3], 0.75f);
  eNode* n = findNode(back, eString("n"));
  ASSERT_TRUE(n && n->_albox);
  EXPECT_EQ(n->_albox->_scene, back.get());
  EXPECT_EQ(n->_parentTransform, findNode(back, eString("p")));
  EXPECT_EQ(back->_collisionMgr._boxes[0], n->_albox.get());
  EXPECT_EQ(back->_collisionMgr._axes[0].countCoords(), 2) << "the box is linked into the axis lists again";
}

// An archive saved as version 114 loads ambient as (0, 0, 0, 1) whatever values were saved.
// Version 115 keeps the saved values.
TEST_F(SceneRootTest, ArchivesBefore115HaveOpaqueBlackAmbient) {
  eRef<eScene> scene = buildLevel();
  eRef<eScene> old = loadArchive<eScene>(saved(scene, 114));
  EXPECT_EQ(old->_ambient[0], 0);
  EXPECT_EQ(old->_ambient[1], 0);
  EXPECT_EQ(old->_ambient[2], 0);
  EXPECT_EQ(old->_ambient[3], 1);
  eRef<eScene> now = loadArchive<eScene>(saved(scene, 115));
  EXPECT_EQ(now->_ambient[1], 0.25f);
}

TEST_F(SceneRootTest, DumpIsFramedByRules) {
  eRef<eScene> scene = new eScene;
  std::ostringstream os;
  scene->dump(os, 0);
  const std::string text = os.str();
  // rfind with position 0 equal to 0 means the text starts with the dashed rule followed by the
  // root line.
  EXPECT_EQ(text.rfind(std::string(66, '-') + "\n+ Group[eScene]", 0), 0u) << text;
  EXPECT_NE(text.find(std::string(66, '=') + "\n"), std::string::npos);
}

// The cache with loaders that count their calls.
int s_loads = 0;
eRef<eRefCounter> loadPivot(const char*) {
  ++s_loads;
  eRef<ePivot> p = new ePivot;
  p->setSRPCtrl(new MovingCtrl);
  return eRef<eRefCounter>(p.get());
}
// Behaves like loadPivot but is a separate function, so the cache treats it as a different loader.
eRef<eRefCounter> loadOtherPivot(const char* name) { return loadPivot(name); }
eRef<eRefCounter> loadNothing(const char*) {
  ++s_loads;
  return eRef<eRefCounter>();
}

class CacheTest : public SceneTest {
 protected:
  void SetUp() override {
    Cache::clear();
    s_loads = 0;
  }
  void TearDown() override {
    Cache::clear();
    SceneTest::TearDown();
  }
};

TEST_F(CacheTest, SharedObjectsLoadOncePerNameAndLoader) {
  eRef<eRefCounter> a = Cache::getShared(eString("f"), loadPivot);
  eRef<eRefCounter> b = Cache::getShared(eString("f"), loadPivot);
  EXPECT_EQ(a.get(), b.get());
  EXPECT_EQ(s_loads, 1);
  eRef<eRefCounter> c = Cache::getShared(eString("f"), loadOtherPivot);
  EXPECT_NE(c.get(), a.get());
  EXPECT_EQ(s_loads, 2);
  EXPECT_EQ(Cache::entryCount(), 2);
}

// Each private request gets its own object, and the copies share the master's controller. After
// the test drops its reference to the master, the next private request returns the master itself.
// The loader still runs only once.
TEST_F(CacheTest, PrivateCopiesShareControllersWhileTheMasterIsHeld) {
  eRef<eRefCounter> first = Cache::getPrivate(eString("f"), loadPivot);
  eRef<eRefCounter> second = Cache::getPrivate(eString("f"), loadPivot);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(static_cast<ePivot*>(second.get())->_ctrl.get(), static_cast<ePivot*>(first.get())->_ctrl.get());
  EXPECT_EQ(Cache::find(eString("f"), loadPivot)->copies, 2);
  eRefCounter* master = first.get();
  first = nullptr;
  eRef<eRefCounter> third = Cache::getPrivate(eString("f"), loadPivot);
  EXPECT_EQ(third.get(), master) << "nobody else holds the master: it is handed out itself";
  EXPECT_EQ(s_loads, 1);
}

// Each request calls the loader again (2 loads in all), and a null result leaves no entry behind.
TEST_F(CacheTest, NullResultsAreNotCached) {
  EXPECT_FALSE(Cache::getShared(eString("none"), loadNothing));
  EXPECT_FALSE(Cache::getPrivate(eString("none"), loadNothing));
  EXPECT_EQ(s_loads, 2);
  EXPECT_EQ(Cache::entryCount(), 0);
}

class XRefPivotTest : public SceneTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_folders.enter("zib2-scene"));
    _root = _folders.root();
  }
  void TearDown() override {
    _folders.leave();
    SceneTest::TearDown();
  }

  // Writes a scene file with the given children under the save folder.
  std::string writeScene(const char* name, std::initializer_list<std::pair<const char*, bool>> children) {
    // Building a scene makes it current. The caller's scene is saved here and restored only after
    // the temporary scene has been released.
    eScene* keep = eScene::getCurrent();
    eRef<eScene> scene = new eScene;
    for (const auto& [childName, pivot] : children) {
      if (pivot)
        new ePivot(eString(childName), scene);
      else
        new eGroup(eString(childName), scene);
    }
    const std::vector<uint8_t> bytes = saved(scene, 137);
    scene = nullptr;
    eScene::setCurrent(keep);
    std::ofstream(_root + name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                         std::streamsize(bytes.size()));
    return name;
  }

  SearchFolders _folders;
  std::string _root;
};

// A pivot named xref-pivot wins even when another pivot comes before it. Without one, the first
// pivot in child order is taken, and with no pivot the result is null. Each returned pivot must
// have no parent and a reference count of 1.
TEST_F(XRefPivotTest, TakesTheXRefPivotOrTheFirstPivotAndRestoresTheCurrentScene) {
  eRef<eScene> current = new eScene;
  const struct {
    const char* file;
    std::initializer_list<std::pair<const char*, bool>> children;
    const char* expected;
  } cases[] = {
      {"xref_a.ar", {{"g", false}, {"first", true}, {"xref-pivot", true}}, "xref-pivot"},
      {"xref_b.ar", {{"g", false}, {"first", true}, {"second", true}}, "first"},
      {"xref_c.ar", {{"g", false}}, nullptr},
  };
  for (const auto& c : cases) {
    writeScene(c.file, c.children);
    eRef<eRefCounter> got = loadXRefPivot(c.file);
    EXPECT_EQ(eScene::getCurrent(), current.get()) << c.file;
    if (!c.expected) {
      EXPECT_FALSE(got) << c.file;
      continue;
    }
    ePivot* p = eKindCast<ePivot>(got.get());
    ASSERT_TRUE(p) << c.file;
    EXPECT_STREQ(p->_name.c_str(), c.expected);
    EXPECT_EQ(p->getParent(), nullptr);
    EXPECT_EQ(p->refCount(), 1) << "the loaded root is gone";
  }
}


// detachAll sets the low byte of the scene's no-collide mask back to 0xFF.
TEST_F(SceneRootTest, DetachAllLeavesTheEmptySceneCollidingWithNothing) {
  eRef<eScene> scene = new eScene;
  eNode* n = new eNode(eString("n"), scene);
  n->setNoCollideFlags(0x10);
  ASSERT_EQ(scene->_noCollide & 0xFF, 0x10);
  scene->detachAll();
  // An empty group holds no node that collides with anything.
  EXPECT_EQ(scene->_noCollide & 0xFF, 0xFF);
}

}  // namespace
