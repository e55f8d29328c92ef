/*
 * Exercises shadow casters and the shadow manager: the caster's script interface, how begin builds
 * a shadow volume from a disc, a copy of a named mesh or the hidden mesh itself, how casters join
 * the one current manager, how setupLevelShadows splits the scene so receivers come before the
 * manager and casting subtrees after it, and how the pass draws. ShadowCasterTest writes scenes in
 * a small text notation with build and prints them back with layout, so expected trees compare as
 * strings. ShadowDrawTest and ShadowLevelTest add a test window, a draw context and an overhead
 * observer, and check the stencil and the floor colours read back after drawing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "jix/NodeRefLinker.h"
#include "jix/Property.h"
#include "platform/debugout.h"
#include "render/Environment.h"
#include "render/Material.h"
#include "render/MaterialState.h"
#include "render/Observer.h"
#include "render/ShadowCaster.h"
#include "render/ShadowManager.h"
#include "render/ShadowVolume.h"
#include "scene/Proxy.h"
#include "tests/render/shadow_readback.h"
#include "tests/render/shadow_support.h"
#include "tests/scene/geometry_fixtures.h"
#include "tests/scene/scene_support.h"
#include "tests/support/search_folders.h"

using namespace shadowtest;

namespace {

// True only when the actor has a script and its misc.xref value reads true; layout prints such
// actors with a trailing '!'.
bool isXRef(Actor* actor) { return actor->_script && actor->_script->getBool("misc.xref", false); }

// A scene named "scene" with casting actors; every caster ends before the
// scene goes, and the shadow manager's process-wide state is fresh.
class ShadowCasterTest : public SceneTest {
 protected:
  void SetUp() override { fresh(); }
  void TearDown() override {
    // Casters end while their actors are still in the scene; the scene is dropped only afterwards,
    // and the manager state is reset last.
    endCasters();
    scene = nullptr;
    resetShadowManager();
    // A test may set the linker silent; putting fatal reporting back keeps later tests strict.
    NodeRefLinker::reportMode = NodeRefLinker::REPORT_FATAL;
    SceneTest::TearDown();
  }
  // Ends each caster that still has an owner, on that owner, then drops every reference.
  void endCasters() {
    for (const eRef<eShadowCaster>& caster : casters)
      if (caster->_owner) caster->end(caster->_owner, nullptr);
    casters.clear();
  }
  // Starts over inside one test, for tests that loop over several scenes: the previous scene's
  // casters end before the manager is reset, and a new scene named "scene" replaces the old one.
  void fresh() {
    endCasters();
    resetShadowManager();
    scene = new eScene;
    scene->setName(eString("scene"));
  }

  Actor* actor(const char* name, eGroup* parent, const ePoint3& at = ePoint3()) {
    Actor* a = new Actor(eString(name), parent);
    // Both positions are set so code reading either the local or the world transform sees the same
    // point.
    a->_local.position = a->_world.position = at;
    return a;
  }
  // Begins a caster named "shadow" on the actor, set up first.
  eShadowCaster* cast(Actor* a, const std::function<void(eShadowCaster&)>& setup = {}) {
    eRef<eShadowCaster> caster = new eShadowCaster;
    caster->setName(eString("shadow"));
    // The setup runs before begin so fields such as the vertex count or the mesh name are in place
    // when begin builds the volume.
    if (setup) setup(*caster);
    caster->begin(a, nullptr);
    // The vector holds the reference that keeps the caster alive; the returned raw pointer stays
    // valid until TearDown or fresh.
    casters.push_back(caster);
    return caster;
  }
  static void markXRef(Actor* a) {
    // The script holds a string property xref under misc set to "true", which isXRef reads back
    // through getBool.
    a->_script = new Namespace(eString("prop.def"));
    a->_script->setStringProperty(eString("misc"), new StringProperty(eString("xref"), eString("true")));
  }

  // The scene from text: "name" a node drawn in pass 1, "-name" one drawn in
  // no pass, "name{...}" a group holding what the braces hold, "@name" an
  // actor with a disc caster, "@name!" one whose script sets "misc.xref".
  // Casters begin in text order.
  void build(const std::string& text) {
    // One cursor is shared by every level of the recursion, and casters begin only after the whole
    // tree exists, in the order the actors were read.
    size_t i = 0;
    std::vector<Actor*> actors;
    build(scene, text, i, actors);
    for (Actor* a : actors) cast(a);
  }
  // Reads names until the text ends or a closing brace ends the current group. For "level{floor
  // @hero}" the name level is followed by a brace, so a group is made and the recursion reads
  // floor as a pass-1 node and @hero as an actor, then returns at '}'.
  void build(eGroup* parent, const std::string& text, size_t& i, std::vector<Actor*>& actors) {
    while (i < text.size()) {
      const char c = text[i];
      if (c == ' ') {
        ++i;
        continue;
      }
      if (c == '}') {
        ++i;
        return;
      }
      // A name ends at the next space or brace, or at the end of the text.
      size_t end = text.find_first_of(" {}", i);
      if (end == std::string::npos) end = text.size();
      std::string name = text.substr(i, end - i);
      i = end;
      if (name[0] == '@') {
        // The '!' is removed before the actor is named, and the '@' is skipped by the +1 below.
        const bool xref = name.back() == '!';
        if (xref) name.pop_back();
        Actor* a = actor(name.c_str() + 1, parent);
        if (xref) markXRef(a);
        actors.push_back(a);
      } else if (i < text.size() && text[i] == '{') {
        // ++i skips the opening brace; the nested call leaves i just past the matching '}'.
        build(new eGroup(eString(name.c_str()), parent), text, ++i, actors);
      } else {
        eNode* node = new eNode;
        node->setName(eString(name[0] == '-' ? name.c_str() + 1 : name.c_str()));
        // Only names without a leading '-' get NF_PASS1, so "-note" is drawn in no pass.
        if (name[0] != '-') node->setFlag(NF_PASS1);
        parent->attachChild(node, -1);
      }
    }
  }
  // The tree in the same text.
  static std::string layout(eGroup* group) {
    // Actors are tested before groups, since an actor holds children of its own: it prints as
    // @name alone, so the disc or bodies beneath it never show.
    std::string out;
    for (int32_t i = 0; i < group->childCount(); ++i) {
      eNode* child = group->childAt(i);
      if (i) out += ' ';
      const std::string name = child->getName().c_str();
      if (Actor* a = eKindCast<Actor>(child))
        out += "@" + name + (isXRef(a) ? "!" : "");
      else if (eGroup* inner = eKindCast<eGroup>(child))
        out += name + "{" + layout(inner) + "}";
      else
        out += (child->hasFlag(NF_PASS1) ? "" : "-") + name;
    }
    return out;
  }

  eRef<eScene> scene;
  std::vector<eRef<eShadowCaster>> casters;
};

// The mesh of the caster's volume, which may be the disc, a mesh copy or the named mesh itself;
// null when there is no volume.
eTriMesh* discOf(const eShadowCaster* caster) { return caster->_volume ? caster->_volume->_mesh.get() : nullptr; }

// Counts direct children only; equalsText adds 0 or 1 per child.
int childrenNamed(eGroup* group, const char* name) {
  int n = 0;
  for (int32_t i = 0; i < group->childCount(); ++i) n += group->childAt(i)->getName().equalsText(name);
  return n;
}

// Collects the script interface as "kind name = default" lines.
class InterfaceList : public eEnumMsg {
 public:
  void enumMessage(const char* name, const eTypeInfo*) override { lines.push_back(std::string("message ") + name); }
  void enumBoolField(const char* name, eBoolField, bool value) override {
    lines.push_back(std::string("bool ") + name + " = " + (value ? "true" : "false"));
  }
  void enumFloatField(const char* name, eFloatField, float value) override {
    // Floats are truncated to int, so 50.0 prints as 50 and any fraction in a default is dropped.
    lines.push_back(std::string("float ") + name + " = " + std::to_string(int(value)));
  }
  void enumIntField(const char* name, eIntField, int32_t value) override {
    lines.push_back(std::string("int ") + name + " = " + std::to_string(value));
  }
  void enumStringField(const char* name, eStringField, const char* value) override {
    lines.push_back(std::string("string ") + name + " = \"" + value + "\"");
  }
  std::vector<std::string> lines;
};

TEST_F(ShadowCasterTest, ScriptInterfaceMessagesAndRestartSwitchTheCaster) {
  InterfaceList list;
  // Called with no object and the enumerator as message, the dispatcher fills the list with each
  // message and field and its default, in the order compared below.
  EXPECT_EQ(-1, eShadowCaster::dispatcher(nullptr, &list));
  EXPECT_EQ((std::vector<std::string>{"message enableShadowCaster", "message disableShadowCaster",
                                      "bool hideMesh = false", "string mesh = \"\"", "float sbOffsetX = 0",
                                      "float sbOffsetY = 50", "float sbOffsetZ = 0", "float sbRadius = 50",
                                      "float secondSphereDist = 200", "int numSimpleVerts = 12",
                                      "float simpleRadius = 32", "float simpleOffset = 32"}),
            list.lines);

  eRef<eShadowCaster> caster = new eShadowCaster;
  eMsg disable(eString("disableShadowCaster")), enable(eString("enableShadowCaster")), other(eString("jump"));
  EXPECT_EQ(1, caster->handleMessage(&disable));
  EXPECT_FALSE(caster->_enabled);
  EXPECT_EQ(1, caster->handleMessage(&enable));
  EXPECT_TRUE(caster->_enabled);
  EXPECT_EQ(-1, caster->handleMessage(&other));
  caster->_enabled = false;
  caster->restart();
  EXPECT_TRUE(caster->_enabled);
}

TEST_F(ShadowCasterTest, DiscHasAtLeastThreeRimPointsAtItsRadiusAndHeight) {
  // Asking for fewer than three rim points yields three, while 12 yields 12.
  const struct {
    int32_t asked, points;
  } cases[] = {{0, 3}, {1, 3}, {2, 3}, {3, 3}, {12, 12}};
  // One actor serves every case; each case's caster is ended at the end of the loop, so only that
  // case's disc is under the actor when checked.
  Actor* hero = actor("hero", scene);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.asked);
    eShadowCaster* caster = cast(hero, [&](eShadowCaster& s) {
      s._numSimpleVerts = c.asked;
      s._simpleRadius = 40;
      s._simpleOffset = 25;
    });
    eTriMesh* disc = discOf(caster);
    ASSERT_TRUE(disc);
    EXPECT_EQ(eString("$simpleShadow"), disc->getName());
    EXPECT_EQ(hero->childAt(hero->childCount() - 1), disc);
    EXPECT_FALSE(disc->hasFlag(NF_VISIBLE));
    EXPECT_EQ(255, disc->_noCollide);
    eGeoSet* set = disc->getGeoSet();
    ASSERT_EQ(c.points, set->_vertexCount);
    EXPECT_EQ(size_t(c.points - 2), caster->_volume->_edges.size());
    std::vector<bool> seen(size_t(c.points));
    for (int32_t v = 0; v < c.points; ++v) {
      const ePoint4& p = set->positions()->data[v];
      EXPECT_FLOAT_EQ(25, p.z);
      EXPECT_NEAR(40, std::hypot(p.x, p.y), 1e-4f);
      // Angle in units of one rim step: for 12 points a point at 30 degrees gives step 1, and one
      // at -30 degrees gives -1.
      const double step = std::atan2(p.y, p.x) / (6.283185307 / c.points);
      // Steps below -1e-3 are wrapped by adding the point count, so -1 for 12 points becomes 11; k
      // % points folds a step equal to the count back to 0.
      const long k = std::lround(step < -1e-3 ? step + c.points : step);
      EXPECT_NEAR(double(k), step < -1e-3 ? step + c.points : step, 1e-3);
      seen[size_t(k % c.points)] = true;
    }
    // Every index marked means the points sit at distinct whole steps around the rim.
    EXPECT_EQ(std::vector<bool>(size_t(c.points), true), seen) << "every rim point once";
    caster->end(hero, nullptr);
  }
}

TEST_F(ShadowCasterTest, MeshCasterHidesACopyBesideTheMeshThatFollowsTheSameBones) {
  Actor* hero = actor("hero", scene);
  eTransform* bone = new eTransform(eString("bone"), hero);
  eTriMesh* body = meshOf(boxSet(ePoint3(), 20), hero, "body");
  // The node after the body tells insertion right after the body apart from appending at the end,
  // which the index check below depends on.
  new eNode(eString("after"), hero);
  // The body's skin is bound to the actor's bone, which the copy's own skin must reuse.
  rigidSkin(body)->addBone(bone, eMatrix4::identityMatrix());
  eShadowCaster* caster = cast(hero, [](eShadowCaster& s) { s._mesh = eString("body"); });

  eTriMesh* copy = discOf(caster);
  ASSERT_TRUE(copy);
  EXPECT_NE(body, copy);
  EXPECT_EQ(eString("#shadow caster"), copy->getName());
  EXPECT_EQ(hero->indexOfChild(body) + 1, hero->indexOfChild(copy));
  EXPECT_FALSE(copy->hasFlag(NF_VISIBLE));
  EXPECT_TRUE(body->hasFlag(NF_VISIBLE));
  EXPECT_EQ(255, copy->_noCollide);
  ePhyTriMesh* skin = eKindCast<ePhyTriMesh>(copy->getGeoSet()->_modifier.get());
  ASSERT_TRUE(skin);
  EXPECT_NE(body->getGeoSet()->_modifier.get(), skin);
  ASSERT_EQ(1, skin->_bones.count);
  EXPECT_EQ(bone, skin->_bones[0].node.get()) << "the copy deforms with the actor's own bone";
  EXPECT_EQ(copy, skin->_meshNode);

  caster->end(hero, nullptr);
  EXPECT_EQ(0, childrenNamed(hero, "#shadow caster"));
  EXPECT_EQ(0, childrenNamed(hero, "$simpleShadow"));
  EXPECT_FALSE(caster->_volume);
}

TEST_F(ShadowCasterTest, HiddenMeshCastsItselfAndIsShownAgainAtTheEnd) {
  Actor* hero = actor("hero", scene);
  // The pattern zib* below matches this name, and hideMesh makes the caster use the matched mesh
  // itself rather than a copy.
  eTriMesh* main = meshOf(boxSet(ePoint3(), 20), hero, "zib / main");
  eTriMesh* hidden = meshOf(boxSet(ePoint3(), 20), hero, "cape");
  // This mesh is hidden before any caster begins, so its state at the end shows that end restores
  // the earlier visibility instead of always showing the mesh.
  hidden->clearFlag(NF_VISIBLE);
  eShadowCaster* first = cast(hero, [](eShadowCaster& s) {
    s._mesh = eString("zib*");
    s._hideMesh = true;
  });
  eShadowCaster* second = cast(hero, [](eShadowCaster& s) {
    s._mesh = eString("cape");
    s._hideMesh = true;
  });
  EXPECT_EQ(main, discOf(first));
  EXPECT_EQ(hidden, discOf(second));
  EXPECT_FALSE(main->hasFlag(NF_VISIBLE));
  EXPECT_EQ(eString("#zib / main"), main->getName()) << "the hidden main mesh answers no lookup of its name";
  EXPECT_EQ(2, hero->childCount()) << "no copy, no disc";

  first->end(hero, nullptr);
  second->end(hero, nullptr);
  EXPECT_TRUE(main->hasFlag(NF_VISIBLE));
  EXPECT_FALSE(hidden->hasFlag(NF_VISIBLE)) << "hidden before, hidden after";
  EXPECT_EQ(2, hero->childCount());
}

TEST_F(ShadowCasterTest, MeshThatDoesNotLinkFallsBackToTheDisc) {
  // Silent reporting lets the failed link of "nothing" pass without the fatal report that TearDown
  // restores; the caster then falls back to the disc.
  NodeRefLinker::reportMode = NodeRefLinker::REPORT_SILENT;
  Actor* hero = actor("hero", scene);
  eShadowCaster* caster = cast(hero, [](eShadowCaster& s) { s._mesh = eString("nothing"); });
  ASSERT_TRUE(discOf(caster));
  EXPECT_EQ(eString("$simpleShadow"), discOf(caster)->getName());
}

TEST_F(ShadowCasterTest, EndingADiscCasterTakesItsDiscAlongEveryTime) {
  Actor* hero = actor("hero", scene);
  // One caster is begun and ended twice: each end removes the disc its begin added, so discs never
  // pile up.
  eRef<eShadowCaster> caster = new eShadowCaster;
  for (int round = 0; round < 2; ++round) {
    caster->begin(hero, nullptr);
    EXPECT_EQ(1, childrenNamed(hero, "$simpleShadow"));
    caster->end(hero, nullptr);
    EXPECT_EQ(0, childrenNamed(hero, "$simpleShadow"));
  }
  EXPECT_FALSE(currentShadowManager) << "the last caster took the unplaced manager with it";
}

TEST_F(ShadowCasterTest, CastersJoinTheOneManagerInOrderAndLeaveIt) {
  EXPECT_FALSE(currentShadowManager);
  Actor* a = actor("a", scene);
  eShadowCaster* first = cast(a);
  // The first caster creates the manager, which stays out of the tree until setupLevelShadows
  // places it.
  eShadowManager* manager = currentShadowManager;
  ASSERT_TRUE(manager);
  EXPECT_EQ(eString("$ShadowManager"), manager->getName());
  EXPECT_TRUE(manager->hasFlag(NF_PASS1 | NF_NO_VFC));
  EXPECT_EQ(nullptr, manager->getParent()) << "in the scene only after the set-up";
  eShadowCaster* second = cast(a);
  eShadowCaster* third = cast(a);
  EXPECT_EQ(manager, currentShadowManager);
  // Unregistering twice removes the caster once and keeps the other casters in their order.
  unregisterShadowCaster(second);
  unregisterShadowCaster(second);
  ASSERT_EQ(2, manager->_casters.count);
  EXPECT_EQ(first, manager->_casters[0].get());
  EXPECT_EQ(third, manager->_casters[1].get());
  registerShadowCaster(second);

  // A manager made by the type factory, as when read from a file, replaces the current one;
  // destroying it while a newer one is current leaves the newer one, and destroying the current
  // one clears it.
  eRef<eNode> made = eKindCast<eNode>(eShadowManager::typeInfo.factory());
  ASSERT_TRUE(made);
  EXPECT_EQ(made.get(), currentShadowManager) << "a manager read from a file becomes the current one";
  eRef<eNode> newer = eKindCast<eNode>(eShadowManager::typeInfo.factory());
  made = nullptr;
  EXPECT_EQ(newer.get(), currentShadowManager) << "an older manager's end leaves the current one";
  newer = nullptr;
  EXPECT_FALSE(currentShadowManager);
  unregisterShadowCaster(first);  // no manager: nothing
}

TEST_F(ShadowCasterTest, NoShadowsOptionIsTakenAndPassedOn) {
  // The option must match exactly: -nosvx is declined with -1 and leaves shadowsDisabled unset.
  eRefMsg other(eString("parseOption"), new eString2(eString("-nosvx")));
  EXPECT_EQ(-1, eShadowManager::dispatcher(nullptr, &other));
  EXPECT_FALSE(shadowsDisabled);
  eRefMsg option(eString("parseOption"), new eString2(eString("-nosv")));
  EXPECT_EQ(1, eShadowManager::dispatcher(nullptr, &option)) << "1, not 0: later classes still see it";
  EXPECT_TRUE(shadowsDisabled);
  // Reset so the broadcast below is seen to reach the manager's dispatcher on its own.
  shadowsDisabled = false;
  EXPECT_TRUE(broadcastToClasses(&option));
  EXPECT_TRUE(shadowsDisabled);
}

TEST_F(ShadowCasterTest, LevelWithoutCastersStaysAsItIs) {
  // The level has no actors, so no caster begins, no manager exists and the set-up changes
  // nothing.
  build("level{floor -note} rock");
  setupLevelShadows();
  EXPECT_FALSE(currentShadowManager);
  EXPECT_EQ("level{floor -note} rock", layout(scene));
}

TEST_F(ShadowCasterTest, SetUpPutsReceiversBeforeTheManagerAndCastingSubtreesAfterIt) {
  const struct {
    const char* before;
    const char* after;
  } cases[] = {
      // A root child holding receivers and a caster: the copy takes the receivers.
      {"level{floor @hero}", "level{floor} $ShadowManager level{@hero}"},
      // Two casters under one group split it once.
      {"level{floor @a rock @b}", "level{floor rock} $ShadowManager level{@a @b}"},
      // Casting actors at the root; what draws in no pass stays last.
      {"@hero floor -note", "floor $ShadowManager @hero -note"},
      {"floor @hero -note", "floor $ShadowManager @hero -note"},
      // Nothing to split: no receiver beside the actor.
      {"level{@hero -note}", "$ShadowManager level{@hero -note}"},
      // Splits up the whole path; a group that holds a later caster is split
      // first and its copy moves with the other receivers.
      {"level{floor room{wall @hero} tree}", "level{floor room{wall} tree} $ShadowManager level{room{@hero}}"},
      {"level{floor @a box{crate @b}}", "level{floor box{crate}} $ShadowManager level{@a box{@b}}"},
      // Groups without casters are left alone.
      {"props{rock tree} level{floor @hero}", "props{rock tree} level{floor} $ShadowManager level{@hero}"},
      // An external-scene actor keeps its place.
      {"level{floor @x!} yard{@hero}", "level{floor @x!} $ShadowManager yard{@hero}"},
      {"level{floor @x!}", "level{floor @x!}"},
      // A group named "global_env" is the root.
      {"global_env{floor @hero} -hud", "global_env{floor $ShadowManager @hero} -hud"},
  };
  // Each case starts from a fresh scene and manager; with only an external-scene actor the manager
  // stays unplaced and the tree is unchanged.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.before);
    fresh();
    build(c.before);
    eShadowManager* manager = currentShadowManager;
    ASSERT_TRUE(manager);
    setupLevelShadows();
    EXPECT_EQ(c.after, layout(scene));
    // The manager is in the tree exactly when it has both markers, the begin marker flagged as
    // begin; once placed, each caster's visibility group is the scene.
    const bool placed = manager->getParent() != nullptr;
    EXPECT_EQ(placed, manager->_begin && manager->_end);
    if (placed) {
      EXPECT_TRUE(manager->_begin->_isBegin);
      EXPECT_FALSE(manager->_end->_isBegin);
    }
    for (const eRef<eShadowCaster>& caster : casters) EXPECT_EQ(placed, caster->_visibilityGroup == scene.get());
  }
}

TEST_F(ShadowCasterTest, VisibilityGroupIsTheNearestSwitchedPartAbove) {
  // VS-hall and #vs_dummy_group count as visibility groups, so the caster in room takes VS-hall
  // above it, while a caster at the root gets the scene.
  build("VS-hall{floor room{@a}} #vs_dummy_group{@b} @c");
  setupLevelShadows();
  ASSERT_EQ(3u, casters.size());
  EXPECT_EQ(eString("VS-hall"), casters[0]->_visibilityGroup->getName());
  EXPECT_EQ(eString("#vs_dummy_group"), casters[1]->_visibilityGroup->getName());
  EXPECT_EQ(scene.get(), casters[2]->_visibilityGroup);
}

TEST_F(ShadowCasterTest, SplitCopiesAreOfTheGroupsExactClassWithItsData) {
  eRef<eFogEnv> fog = new eFogEnv;
  eRef<eLight> light = new eOmniLight;
  eRef<ValueCtrl> alpha = new ValueCtrl;
  eRef<MovingCtrl> motion = new MovingCtrl;
  const eTypeInfo* const kinds[] = {&eEnvironment::typeInfo, &eGroup::typeInfo, &eTransform::typeInfo,
                                    &eProxy::typeInfo};
  // Each group class is made through its type factory and filled with data its split copy must
  // carry over.
  for (const eTypeInfo* kind : kinds) {
    SCOPED_TRACE(kind->name);
    fresh();
    eGroup* room = eKindCast<eGroup>(kind->factory());
    ASSERT_TRUE(room);
    room->setName(eString("room"));
    scene->attachChild(room, -1);
    eNode* floor = new eNode(eString("floor"), room);
    floor->setPassMask(NF_PASS1);
    cast(actor("hero", room));
    // Disabled, and with 0x07 in the high byte of _noCollide while the low byte is kept, so the
    // copy's flags and high byte can be compared.
    room->clearFlag(NF_ENABLED);
    room->_noCollide = uint16_t(0x0700 | (room->_noCollide & 0xFF));
    room->setAlpha(0.5f);
    room->setAlphaCtrl(alpha);
    eSRP local = eSRP::identity(), world = eSRP::identity();
    local.position = ePoint3(1, 2, 3);
    local.scale = 2;
    world.position = ePoint3(4, 5, 6);
    if (eEnvironment* env = eKindCast<eEnvironment>(room)) {
      env->setFlag(eEnvironment::NF_HAS_FOG);
      env->_fog = fog;
      env->_lights.append(light);
    }
    if (eTransform* t = eKindCast<eTransform>(room)) {
      t->_local = local;
      t->_world = world;
      t->setSRPCtrl(motion);
    }
    if (eProxy* p = eKindCast<eProxy>(room)) {
      p->_fileName = eString("objects/room.ar");
      p->_category = eProxy::GEOPROXY;
      p->setFlag(eProxy::NF_PROXY_LOADED);
    }

    setupLevelShadows();
    // The room is split: the copy holding the floor comes first, and the original room with the
    // actor comes after the manager.
    ASSERT_EQ("room{floor} $ShadowManager room{@hero}", layout(scene));
    eGroup* copy = eKindCast<eGroup>(scene->childAt(0));
    EXPECT_EQ(kind, copy->getTypeInfo());
    EXPECT_EQ(room, scene->childAt(2));
    EXPECT_TRUE(copy->hasFlag(NF_VISIBLE | NF_UPDATED));
    EXPECT_FALSE(copy->hasFlag(NF_ENABLED));
    EXPECT_EQ(0x0700, copy->_noCollide & 0xFF00);
    EXPECT_EQ(0.5f, copy->_alpha);
    EXPECT_EQ(alpha.get(), copy->_alphaCtrl.get());
    if (eEnvironment* env = eKindCast<eEnvironment>(copy)) {
      EXPECT_TRUE(env->hasFlag(eEnvironment::NF_HAS_FOG));
      EXPECT_EQ(fog.get(), env->_fog.get());
      ASSERT_EQ(1, env->_lights.count);
      EXPECT_EQ(light.get(), env->_lights[0].get());
      // The copy has a light list of its own that holds the same light.
      EXPECT_NE(&env->_lights, &static_cast<eEnvironment*>(room)->_lights);
    }
    if (eTransform* t = eKindCast<eTransform>(copy)) {
      EXPECT_EQ(local, t->getLocal());
      EXPECT_EQ(world, t->getWorld());
      EXPECT_EQ(motion.get(), t->getSRPCtrl());
    }
    if (eProxy* p = eKindCast<eProxy>(copy)) {
      EXPECT_EQ(eString("objects/room.ar"), p->_fileName);
      EXPECT_EQ(eProxy::GEOPROXY, p->_category);
      EXPECT_TRUE(p->hasFlag(eProxy::NF_PROXY_LOADED));
    }
  }
}

using ShadowCasterDeathTest = ShadowCasterTest;

TEST_F(ShadowCasterDeathTest, CasterOutsideTheRootIsFatal) {
  // A global_env group is the root, and the casting level lies outside it.
  build("global_env{floor} level{floor @hero}");
  // The expected error text is matched against stderr in the child process, after stdoutToStderr,
  // and the child must exit with code 1.
  EXPECT_EXIT(
      {
        stdoutToStderr();
        setupLevelShadows();
      },
      ::testing::ExitedWithCode(1),
      "\nError\\[ShadowHierarchy.cpp\\([0-9]+\\)\\]: \\$ShadowManager: shadow caster <scene::level::hero> located "
      "outside hierarchy <scene::global_env>\\.\n");
}

// A global, because the fatal hook is a plain function that receives only two strings.
std::string deadLogPath;

// Shows the failure log the process wrote before its fatal error.
void printDeadLog(const char*, const char*) {
  std::fprintf(stderr, "log:\n%s", readTestFile(deadLogPath).c_str());
}

TEST_F(ShadowCasterDeathTest, GroupThatCannotBeSplitIsLoggedWithTheSceneBeforeTheFatalError) {
  SearchFolders folders;
  ASSERT_TRUE(folders.enter("shadowlog"));
  deadLogPath = folders.root() + "sv_dead_log.esd";
  // An ePivot holding both a receiver and the caster's actor is the group the set-up stops on.
  ePivot* pivot = new ePivot(eString("pivot"), scene);
  new eNode(eString("floor"), pivot);
  pivot->childAt(0)->setPassMask(NF_PASS1);
  cast(actor("hero", pivot));
  // The hook prints the log file after the error, so the pattern checks the error, then the same
  // text in the log, then the floor node among the logged scene.
  EXPECT_EXIT(
      {
        stdoutToStderr();
        setFatalBoxHook(printDeadLog);
        setupLevelShadows();
      },
      ::testing::ExitedWithCode(1),
      "\nError\\[ShadowHierarchy.cpp\\([0-9]+\\)\\]: self shadowing problem\\. actor: scene::pivot::hero \\(node: "
      "ePivot scene::pivot\\)\\.\n.*log:\nself shadowing problem\\. actor: scene::pivot::hero \\(node: ePivot "
      "scene::pivot\\)\\.\n.*floor.*");
  folders.leave();
}

// The caster tests that draw: a camera 400 above the floor looking straight
// down, the shadow light above everything.
class ShadowDrawTest : public ShadowCasterTest {
 protected:
  void SetUp() override {
    ShadowCasterTest::SetUp();
    // The window opens at its largest size, and shadow pass state left by earlier tests is
    // cleared.
    glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
    resetShadowPass();
    context = new eDrawContext;
    // The observer sits at z 400 above the origin; near 10 and far 1000 keep the floor at z 0 in
    // range.
    observer = new eObserver(ePoint3(0, 0, 400), 90);
    observer->setNearFar(10, 1000);
  }
  void TearDown() override {
    // Culling and the projection are put back before the base fixture ends the casters.
    resetShadowPass();
    glDisable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    ShadowCasterTest::TearDown();
  }

  // A square of half size at height z in the colour, drawn in pass 1.
  static eTriMesh* square(const char* name, eGroup* parent, float half, float z, const ePoint4& colour) {
    // Each square gets its own material with a state and one map slot, and NF_NO_VFC keeps it from
    // being culled.
    eRef<eMaterial> material = new eMaterial(nullptr);
    material->_state = new eMaterialState;
    material->setMapCount(1);
    eTriMesh* mesh = geotest::colouredQuad(name, parent, material, half, ePoint3(0, 0, z), colour);
    mesh->setFlag(NF_NO_VFC);
    return mesh;
  }
  static eTriMesh* floor(eGroup* parent) {
    // The floor colour comes from kR, kG and kB in 0..255, scaled to 0..1.
    return square("floor", parent, 1000, 0, ePoint4(kR / 255.0f, kG / 255.0f, kB / 255.0f, 1));
  }
  uint32_t at(float x, float y) const { return floorColour(*context, x, y); }

  eRef<eDrawContext> context;
  eRef<eObserver> observer;
};

TEST_F(ShadowDrawTest, CasterDrawsOnlyWhenShownFarEnoughAndNearTheView) {
  eGroup* room = new eGroup(eString("VS-room"), scene);
  Actor* hero = actor("hero", room);
  eShadowCaster* caster = cast(hero);
  EXPECT_EQ(VF_INSIDE, currentShadowManager->frustumTest(*context)) << "the manager is never culled";
  // Before the set-up the manager has no markers to draw the pass with.
  context->beginFrame(observer);
  currentShadowManager->innerDraw(*context);
  context->endFrame();
  EXPECT_FALSE(shadowPassOpen);
  for (uint8_t v : stencil()) ASSERT_EQ(0, v);
  // The caster's visibility group is set by hand, since the set-up never runs in this test.
  caster->_visibilityGroup = room;
  // A begin and an end control wrap each case's drawShadow.
  eRef<eShadowCtrl> begin = new eShadowCtrl(true), end = new eShadowCtrl(false);
  // The caster's centre is 50 along y from the actor.
  const struct {
    const char* name;
    ePoint3 centre;
    float radius;
    std::function<void()> change;
    bool draws;
  } cases[] = {
      {"in view", {0, 0, 100}, 50, nullptr, true},
      {"exactly twice the radius from the camera", {0, 0, 200}, 100, nullptr, true},
      {"slightly closer", {0, 0, 200.01f}, 100, nullptr, false},
      {"far beside the view", {5000, 0, 100}, 50, nullptr, false},
      {"behind the camera, its shadow falling into the view", {150, 0, 460}, 50, nullptr, true},
      {"high above the camera", {150, 0, 700}, 50, nullptr, false},
      {"disabled", {0, 0, 100}, 50, [&] { caster->_enabled = false; }, false},
      {"actor hidden", {0, 0, 100}, 50, [&] { hero->clearFlag(NF_VISIBLE); }, false},
      {"actor disabled", {0, 0, 100}, 50, [&] { hero->clearFlag(NF_ENABLED); }, false},
      {"visibility group switched off", {0, 0, 100}, 50, [&] { room->clearFlag(NF_ENABLED); }, false},
  };
  // The camera is at z 400: a centre at z 200 with radius 100 is exactly 2r away and draws, while
  // z 200.01 is only 199.99 away and does not.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Placing the actor 50 lower in y puts the caster's centre on the case's point.
    hero->_world.position = c.centre - ePoint3(0, 50, 0);
    caster->_sbRadius = c.radius;
    if (c.change) c.change();
    context->beginFrame(observer);
    begin->innerDraw(*context);
    // Cleared before each draw so the flag reflects this case alone.
    shadowVolumeDrawn = false;
    caster->drawShadow(*context);
    EXPECT_EQ(c.draws, shadowVolumeDrawn);
    end->innerDraw(*context);
    context->endFrame();
    // Restores everything a case may change before the next case runs.
    caster->_enabled = true;
    hero->setFlag(NF_VISIBLE | NF_ENABLED);
    room->setFlag(NF_ENABLED);
  }
}

// A floor and a hero 100 above it with a body (green, half size 20) and a
// disc caster of radius 60; beside it an external-scene actor with a body
// (blue) and the same disc, in the same group as the floor.
class ShadowLevelTest : public ShadowDrawTest {
 protected:
  void SetUp() override {
    ShadowDrawTest::SetUp();
    eGroup* level = new eGroup(eString("level"), scene);
    floor(level);
    hero = actor("hero", level, ePoint3(0, 0, 100));
    square("body", hero, 20, 0, ePoint4(0, 1, 0, 1));
    prop = actor("prop", level, ePoint3(200, 0, 100));
    square("crate", prop, 20, 0, ePoint4(0, 0, 1, 1));
    // Marked as an external-scene actor, prop keeps its place beside the floor during the set-up.
    markXRef(prop);
    for (Actor* a : {hero, prop}) cast(a, [](eShadowCaster& s) { s._simpleRadius = 60; });
    // The set-up splits level so the floor draws before the manager and the hero after it.
    setupLevelShadows();
  }
  void draw() {
    // Each draw starts a fresh frame in the largest window.
    glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
    scene->draw(*context, observer);
    context->beginFrame(observer);  // the frame's view and projection, for reading
  }
  Actor* hero = nullptr;
  Actor* prop = nullptr;
};

TEST_F(ShadowLevelTest, ManagerDarkensTheFloorUnderTheCastersButNotTheCasters) {
  ASSERT_EQ("level{floor @prop!} $ShadowManager level{@hero}", layout(scene));
  draw();
  // Points 45 from the hero lie inside the radius 60 disc and are darkened; a point 75 away lies
  // outside and keeps the floor colour.
  EXPECT_TRUE(isShadowed(at(0, 45)));
  EXPECT_TRUE(isShadowed(at(-45, 0)));
  EXPECT_TRUE(isFloor(at(0, 75)));
  EXPECT_TRUE(isFloor(at(-120, -120)));
  EXPECT_EQ(0x00FF00u, at(0, 0)) << "drawn after the pass: no shadow on itself";
  EXPECT_TRUE(isShadowed(at(200, 45))) << "the external-scene actor's caster draws too";
  EXPECT_TRUE(isShadowed(at(200, -45)));
  EXPECT_TRUE(isFloor(at(200, 80)));
}

TEST_F(ShadowLevelTest, NoShadowsOptionBuildsAndReordersButDrawsNoPass) {
  eRefMsg option(eString("parseOption"), new eString2(eString("-nosv")));
  // The option arrives after SetUp, so the casters already have volumes and the tree is already
  // split.
  broadcastToClasses(&option);
  EXPECT_TRUE(casters[0]->_volume && casters[1]->_volume);
  EXPECT_EQ("level{floor @prop!} $ShadowManager level{@hero}", layout(scene));
  draw();
  // No pass draws: the stencil stays zero and the floor keeps its colour even under the casters.
  for (uint8_t v : stencil()) ASSERT_EQ(0, v);
  EXPECT_TRUE(isFloor(at(0, 45)));
  EXPECT_TRUE(isFloor(at(200, 45)));
  EXPECT_EQ(0x00FF00u, at(0, 0));
}

}  // namespace
