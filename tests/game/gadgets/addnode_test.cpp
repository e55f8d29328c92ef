/*
 * Checks the eAddNode gadget, which adds one node under an actor, or under a named child of it,
 * while the actor's state lasts. The node can be an empty transform, a copy of a particle effect,
 * a model from an archive in a scaled wrapper, or a node moved over from the scene. makeHolder
 * builds the actor, binds a compiled script with the gadget and begins it. leave ends it the way
 * leaving the state does, after which the added node is out of the tree. Nodes that hold the
 * actor, unknown types and missing names are checked as well.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "collision/ALBox.h"
#include "core/io/Archive.h"
#include "game/gadgets/AddNode.h"
#include "jix/ScriptWarnings.h"
#include "tests/game/gadgets/gadgets_fixture.h"
#include "tests/support/search_folders.h"

namespace {

std::string addNodeScript(const std::string& properties) {
  // Script of an actor with one eAddNode gadget named add, the given property lines, and an empty
  // default state.
  return "?actor Holder {\n  gadget eAddNode add\n" + properties + "\n  default state Idle { }\n}\n";
}

class AddNodeTest : public GadgetSceneTest {
 protected:
  void SetUp() override {
    GadgetSceneTest::SetUp();
    eScene::setCurrent(scene);
    ASSERT_TRUE(folders.enter("addnode", "save/", "media/"));
  }
  void TearDown() override {
    GadgetSceneTest::TearDown();
    folders.leave();
  }
  // An actor of world scale `scale` under parent (the scene when null) with
  // a group "hand", whatever build adds, its script begun.
  Actor* makeHolder(const std::string& properties, float scale = 1,
                    const std::function<void(Actor*)>& build = nullptr, eGroup* parent = nullptr) {
    Actor* actor = new Actor(eString("holder"), parent ? parent : scene.get());
    // Local and world scale are set together since no tree update runs between building the actor
    // and its begin.
    actor->_local.scale = actor->_world.scale = scale;
    new eTransform(eString("hand"), actor);
    if (build) build(actor);
    eRef<eRefCounter> compiled = compileScript(addNodeScript(properties).c_str());
    actor->bindScript(eKindCast<Namespace>(compiled.get()));
    // Begins the script at once, so addedNode can be read as soon as makeHolder returns.
    actor->begin();
    begun.push_back(actor);
    return actor;
  }
  static eAddNode* adder(Actor* actor) { return gadgetOf<eAddNode>(actor); }
  // Ends the actor's script as leaving the state does.
  void leave(Actor* actor) {
    actor->end();
    // Taken out of begun once ended, so the list holds only actors still running.
    begun.erase(std::find(begun.begin(), begun.end(), actor));
  }

  SearchFolders folders;
};

TEST_F(AddNodeTest, AnEmptyTransformNamedByArNameHangsWhileTheStateLasts) {
  const struct {
    const char* where;
    const char* parent;
  } cases[] = {{"", "holder"}, {"  prop add.nodeName = \"hand\"", "hand"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.where);
    Actor* actor = makeHolder(std::string("  prop add.type = TRANSFORM\n  prop add.arName = \"pivot\"\n") + c.where);
    eRef<eNode> added = adder(actor)->addedNode();
    eTransform* pivot = eKindCast<eTransform>(added.get());
    ASSERT_NE(nullptr, pivot);
    EXPECT_STREQ("pivot", pivot->getName().c_str());
    EXPECT_EQ(0, pivot->childCount());
    ASSERT_NE(nullptr, pivot->getParent());
    EXPECT_STREQ(c.parent, pivot->getParent()->getName().c_str());
    leave(actor);
    // Leaving takes the node out of its parent and clears addedNode.
    EXPECT_EQ(nullptr, pivot->getParent()) << "gone with the state";
    EXPECT_EQ(nullptr, adder(actor)->addedNode());
  }
}

TEST_F(AddNodeTest, EachActorGetsItsOwnCopyOfAParticleEffect) {
  {
    eKeepCurrentScene keep;
    eRef<eTransform> spark = new eTransform(eString("spark"), nullptr);
    new eTransform(eString("glow"), spark);
    // Saved under "particle/" while arName gives only "spark.ar"; type PARTICLE pairs the name
    // with that folder.
    ASSERT_TRUE(eArchive::saveObject("particle/spark.ar", spark, kSceneFileVersion, false));
  }
  const std::string properties = "  prop add.type = PARTICLE\n  prop add.arName = \"spark.ar\"";
  Actor* first = makeHolder(properties);
  Actor* second = makeHolder(properties);
  eNode* a = adder(first)->addedNode();
  eNode* b = adder(second)->addedNode();
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  // Two different nodes, each under its own actor, while the cache holds a single entry: one read,
  // one copy per actor.
  EXPECT_NE(a, b);
  EXPECT_EQ(first, a->getParent());
  EXPECT_EQ(second, b->getParent());
  for (eNode* effect : {a, b}) {
    EXPECT_STREQ("spark", effect->getName().c_str());
    EXPECT_NE(nullptr, eKindCast<eGroup>(effect)->findChild(eString("glow")));
  }
  EXPECT_EQ(1, Cache::entryCount()) << "one file read";
}

TEST_F(AddNodeTest, AModelHangsInAWrapperOfScaleTwoAndAHalfWithoutCollision) {
  {
    eKeepCurrentScene keep;
    eRef<eTransform> boat = new eTransform(eString("boat"), nullptr);
    eTransform* hull = new eTransform(eString("hull"), boat);
    new eALBox(hull, eBox3{{-5, -5, -5}, {5, 5, 5}});
    // No no-collide flags in the file, so the hull still has its box when saved; the missing box
    // after loading is the gadget's doing.
    hull->setNoCollideFlags(0);
    ASSERT_TRUE(eArchive::saveObject("boat.ar", boat, kSceneFileVersion, false));
  }
  Actor* actor = makeHolder("  prop add.type = TRIMESH\n  prop add.arName = \"boat.ar\"");
  eTransform* wrapper = eKindCast<eTransform>(adder(actor)->addedNode());
  ASSERT_NE(nullptr, wrapper);
  EXPECT_EQ(actor, wrapper->getParent());
  // The model hangs one level down, in a wrapper transform of scale 2.5 whose only child is the
  // file's top node.
  EXPECT_EQ(2.5f, wrapper->getLocal().scale);
  ASSERT_EQ(1, wrapper->childCount());
  EXPECT_STREQ("boat", wrapper->childAt(0)->getName().c_str());
  eNode* hull = wrapper->findNodeByName(eString("hull"));
  ASSERT_NE(nullptr, hull);
  EXPECT_EQ(nullptr, hull->getALBox());
  EXPECT_FALSE(hull->hasCollision());
}

TEST_F(AddNodeTest, ASceneNodeMovesUnderTheActorAtItsOwnSize) {
  // localScale is the reciprocal of the actor's scale, 2 → 0.5 and 0.25 → 4; an actor scale of 0
  // gives 1 rather than a division by zero.
  const struct {
    float actorScale;
    float localScale;
  } cases[] = {{2, 0.5f}, {0.25f, 4}, {0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.actorScale);
    eGroup* props = new eGroup(eString("props"), scene);
    eRef<eTransform> lamp = new eTransform(eString("lamp"), props);
    lamp->_local = eSRP{eQuat(0, 0, 0.6f, 0.8f), ePoint3(5, 6, 7), 3};
    // Cleared so the check below shows the move sets it again.
    lamp->clearFlag(NF_UPDATED);
    Actor* actor = makeHolder("  prop add.sceneNodeName = \"/props/lamp\"\n  prop add.type = TRANSFORM", c.actorScale);
    EXPECT_EQ(lamp.get(), adder(actor)->addedNode()) << "the scene node wins over the type";
    EXPECT_EQ(actor, lamp->getParent());
    EXPECT_EQ(0, props->childCount());
    // The lamp's own rotation and its position (5, 6, 7) are dropped: it sits at the actor's
    // origin.
    EXPECT_EQ(eQuat::identity(), lamp->getLocal().rotation);
    EXPECT_EQ(ePoint3(), lamp->getLocal().position);
    EXPECT_EQ(c.localScale, lamp->getLocal().scale);
    EXPECT_TRUE(lamp->hasFlag(NF_UPDATED));
    leave(actor);
    EXPECT_EQ(nullptr, lamp->getParent()) << "out of the scene tree too";
    // Both are taken out of the scene so the next case's "props" and "holder" are the only ones
    // found.
    actor->detachFromParent();
    props->detachFromParent();
  }
}

TEST_F(AddNodeTest, ASceneNodeThatHoldsTheActorIsNotMovedUnderIt) {
  // The actor itself, or its own parent, under the actor would hang the
  // tree on itself.
  for (const char* path : {"/props/holder", "/props"}) {
    SCOPED_TRACE(path);
    eGroup* props = new eGroup(eString("props"), scene);
    // Each case expects exactly one script warning; the count is put back afterwards so the next
    // case starts from the same number.
    const int32_t warnings = scriptWarningCount;
    const std::string lines =
        std::string("  prop add.nodeName = \"hand\"\n  prop add.sceneNodeName = \"") + path + "\"";
    Actor* actor = makeHolder(lines, 1, nullptr, props);
    EXPECT_EQ(warnings + 1, scriptWarningCount);
    scriptWarningCount = warnings;
    // Refused: nothing added, the actor and props stay where they were and hand stays empty.
    EXPECT_EQ(nullptr, adder(actor)->addedNode());
    EXPECT_EQ(props, actor->getParent());
    EXPECT_EQ(scene.get(), props->getParent());
    EXPECT_EQ(0, static_cast<eGroup*>(actor->findNodeByName(eString("hand")))->childCount());
    leave(actor);
    props->detachFromParent();
  }
}

TEST_F(AddNodeTest, AnUnknownNodeTypeOrMissingNameIsFatal) {
  // A nodeName that matches no child is fatal; type 7 and a PARTICLE without arName fail with the
  // message below.
  EXPECT_DEATH(makeHolder("  prop add.type = TRANSFORM\n  prop add.nodeName = \"n\""),
               "Not such node 'n' referenced from eAddNode\\.");
  for (const char* properties : {"  prop add.type = 7\n  prop add.arName = \"x\"", "  prop add.type = PARTICLE"}) {
    SCOPED_TRACE(properties);
    EXPECT_DEATH(makeHolder(properties), "arName or type not initialized correctly\\.");
  }
}

}  // namespace
