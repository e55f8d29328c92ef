/*
 * Exercises the free scene actions on small hand-built trees: name and type searches, node counts,
 * visibility and world-changed marks, collision switches, detaching, pass-mask and material edits,
 * readable paths, the ambient sound emitter, and the list of messages a pivot declares. Each node
 * is attached as it is built, because its constructor takes the parent. Each test then calls one
 * function from actions.h and checks flags or pointers. Tests that replace hooks in theSceneHooks
 * set them back before their checks, so later tests see the earlier hooks. Tests that need a scene
 * use the SceneTest fixture.
 */
#include <gtest/gtest.h>

#include <string>

#include "collision/ALBox.h"
#include "core/lang/EnumMsg.h"
#include "render/Material.h"
#include "scene/SceneHooks.h"
#include "scene/TriMesh.h"
#include "scene/TraverseAction2.h"
#include "scene/actions.h"
#include "scene_support.h"

namespace {

// root(a(x, dup), b(dup, leaf), t:transform)
eRef<eGroup> buildTree() {
  // Eight nodes in all: root, a, x, dup, b, the group dup, leaf and t. The two dups differ in
  // type, an eNode under a and an eGroup under b, and the name-and-type searches depend on that.
  eRef<eGroup> root = new eGroup(eString("root"), nullptr);
  eGroup* a = new eGroup(eString("a"), root);
  new eNode(eString("x"), a);
  new eNode(eString("dup"), a);
  eGroup* b = new eGroup(eString("b"), root);
  new eGroup(eString("dup"), b);
  new eNode(eString("leaf"), b);
  new eTransform(eString("t"), root);
  return root;
}

// The search for "root" returns the root itself, so the start node is tested first. The first
// "dup" found is the one under a, so a's whole subtree is searched before b.
TEST(ActionsTest, SearchesTestTheRootFirstAndWalkDepthFirst) {
  eRef<eGroup> root = buildTree();
  EXPECT_EQ(findNode(root, eString("root")), root.get());
  eNode* dup = findNode(root, eString("dup"));
  ASSERT_TRUE(dup);
  EXPECT_STREQ(dup->getParent()->_name.c_str(), "a");
  EXPECT_EQ(findNode(root, eString("none")), nullptr);
  EXPECT_EQ(findNode(root, &eTransform::typeInfo), findNode(root, eString("t")));
  // Every group matches eGroup, so the root wins, because it is tested first.
  EXPECT_EQ(findNode(root, &eGroup::typeInfo), root.get());
  EXPECT_EQ(root->findNodeByName(eString("leaf")), findNode(root, eString("leaf")));
  EXPECT_EQ(root->findNodeByType(&eTransform::typeInfo), findNode(root, eString("t")));

  // An empty prefix matches any name, so the root is returned. A null type here accepts any type.
  EXPECT_EQ(findNodeByNameStartsWith(root, eString(""), nullptr), root.get());
  EXPECT_EQ(findNodeByNameStartsWith(root, eString("le"), nullptr), findNode(root, eString("leaf")));
  // Limiting "d" to eGroup skips a's eNode dup and reaches b's group dup.
  EXPECT_EQ(findNodeByNameStartsWith(root, eString("d"), &eGroup::typeInfo)->getParent()->_name,
            eString("b"));
  // With a null type, findNodeByNameAndType finds nothing, unlike the prefix search above, where a
  // null type accepted anything.
  EXPECT_EQ(findNodeByNameAndType(root, eString("dup"), nullptr), nullptr);
  EXPECT_STREQ(findNodeByNameAndType(root, eString("dup"), &eGroup::typeInfo)->getParent()->_name.c_str(), "b");
  // The count includes the start node: 8 for buildTree, and 1 for a group with no children.
  EXPECT_EQ(countNodes(root), 8);
  eRef<eGroup> single = new eGroup;
  EXPECT_EQ(countNodes(single), 1);
}

TEST(ActionsTest, HideShowAndWorldChangedMarks) {
  eRef<eGroup> root = buildTree();
  hideAll(root);
  EXPECT_EQ(findNodeByNameAndType(root, eString("x"), &eNode::typeInfo)->_flags & NF_VISIBLE, 0u);
  EXPECT_EQ(root->_flags & NF_VISIBLE, 0u);
  showAll(root);
  EXPECT_TRUE(findNode(root, eString("leaf"))->hasFlag(NF_VISIBLE));
  // The flag is cleared by hand first, so the later check shows that setWSCDirty set it again.
  findNode(root, eString("leaf"))->_flags &= ~NF_WORLD_CHANGED;
  EXPECT_EQ(setWSCDirty(root), 0);
  EXPECT_TRUE(findNode(root, eString("leaf"))->hasFlag(NF_WORLD_CHANGED));
}

class ActionsSceneTest : public SceneTest {};

TEST_F(ActionsSceneTest, CollisionSwitches) {
  eRef<eScene> scene = new eScene;
  eGroup* root = new eGroup(eString("root"), scene);
  eNode* n = new eNode(eString("n"), root);
  new eALBox(root, eBox3{{0, 0, 0}, {1, 1, 1}});
  // The index is kept now because turnCollisionOff drops n's box, and the index is then needed to
  // look at the manager's slot.
  const int32_t nIndex = (new eALBox(n, eBox3{{0, 0, 0}, {1, 1, 1}}))->_index;
  root->setNoCollideFlags(0x0100);
  n->setNoCollideFlags(0x0200);

  // The root's own box is kept, while every node below it loses its box and gets a _noCollide of
  // 255.
  turnCollisionOff(root, true);
  EXPECT_TRUE(root->_albox) << "the root is passed over";
  EXPECT_EQ(n->_albox.get(), nullptr);
  EXPECT_EQ(n->_noCollide, 255);
  EXPECT_EQ(scene->_collisionMgr._boxes[nIndex], nullptr) << "the released box left the manager";

  turnCollisionOn(root);
  EXPECT_EQ(root->_noCollide & 0xFF, 0);
  EXPECT_EQ(n->_noCollide, 0);
  // 0x10003 leaves n with 3, so only the low bits end up in the child's value.
  propagateNoCollideFlags(root, 0x10003);
  EXPECT_EQ(n->_noCollide, 3);
  removeALBoxes(root, false);
  EXPECT_EQ(root->_albox.get(), nullptr);
}

// g holds two "x" and keeps one; root holds g and an "x" and keeps only g. So one match is removed
// per group, and the walk goes down into g.
TEST(ActionsTest, DetachNodeTakesTheFirstChildOfThatNameInEveryGroup) {
  eRef<eGroup> root = new eGroup(eString("root"), nullptr);
  eGroup* g = new eGroup(eString("g"), root);
  new eNode(eString("x"), g);
  new eNode(eString("x"), g);
  new eNode(eString("x"), root);
  detachNode(root, eString("x"));
  EXPECT_EQ(g->childCount(), 1);
  EXPECT_EQ(root->childCount(), 1);
}

TEST(ActionsTest, ValidateTriMeshesRefreshesParentTransforms) {
  eRef<eTransform> t = new eTransform(eString("t"), nullptr);
  eGroup* g = new eGroup(eString("g"), t);
  eNode* n = new eNode(eString("n"), g);
  // Both links are made wrong on purpose. n should end at t, the nearest transform above it
  // through g, and t, which has no parent, should end at null.
  n->_parentTransform = nullptr;
  t->_parentTransform = t.get();
  validateTriMeshes(t);
  EXPECT_EQ(n->_parentTransform, t.get());
  EXPECT_EQ(t->_parentTransform, nullptr);
}

TEST(ActionsTest, MaterialsTwoSidedAndPassOneMovedToPassTwo) {
  eRef<eGroup> root = new eGroup(eString("root"), nullptr);
  eTriMesh* mesh = new eTriMesh;
  root->attachChild(mesh, -1);
  eMaterial* material = new eMaterial(nullptr);
  material->_flags = 0x04;
  mesh->setMaterial(material);
  // A mesh with no material must be passed over without harm.
  new eTriMesh(eString("bare"), root, nullptr, eBox3{});  // no material: left alone
  // 0x04 becomes 0x05, so the two-sided bit is ORed into the flags already there.
  makeMaterialsTwoSided(root);
  EXPECT_EQ(material->_flags, 0x05) << "the bit added to the others";

  const struct {
    uint32_t passes, converted;
  } cases[] = {
      {NF_PASS1, NF_PASS2},
      {NF_PASS1 | NF_PASS3, NF_PASS2 | NF_PASS3},
      {NF_PASS1 | NF_PASS2, NF_PASS2},
      {NF_PASS3, NF_PASS3},
      {0, 0},
  };
  for (const auto& c : cases) {
    eRef<eNode> n = new eNode(eString("n"), nullptr);
    // The node's default pass bits are cleared first, so only the case's bits are present before
    // the call.
    n->_flags = (n->_flags & ~NF_PASS_MASK) | c.passes | NF_VISIBLE;
    convertDrawPass1ToDrawPass2(n);
    EXPECT_EQ(n->_flags & NF_PASS_MASK, c.converted) << std::hex << c.passes;
    EXPECT_TRUE(n->_flags & NF_VISIBLE) << "other bits kept";
  }
}

TEST(ActionsTest, ValidatePassMasksRecomputesGroupBits) {
  eRef<eGroup> root = new eGroup(eString("root"), nullptr);
  eNode* n = new eNode(eString("n"), root);
  // The group's bits are not updated when the child's flag is set directly. Only validatePassMasks
  // brings the PASS3 bit up into the group.
  n->_flags |= NF_PASS3;  // set behind the group's back
  validatePassMasks(root);
  EXPECT_EQ(root->_flags & NF_PASS_MASK, NF_PASS3);
}

TEST_F(ActionsSceneTest, ReadablePathSkipsRepeatedHashedAndSceneNames) {
  eRef<eScene> scene = new eScene;
  eGroup* ws = new eGroup(eString("#ws"), scene);
  eGroup* a = new eGroup(eString("a"), ws);
  eGroup* same = new eGroup(eString("a"), a);
  eNode* n = new eNode(eString("n"), same);
  // The scene name and the "#ws" group are left out, and the inner "a" that repeats its parent's
  // name appears once, giving "$/a/n".
  EXPECT_STREQ(getReadablePath(n).c_str(), "$/a/n");
  eNode* top = new eNode(eString("top"), scene);
  EXPECT_STREQ(getReadablePath(top).c_str(), "$/top");
}

// Hook factory for the emitter; a plain transform is enough for the test.
eNode* newEmitter() { return new eTransform; }

TEST_F(ActionsSceneTest, AmbientSoundEmitterIsMadeOnceAtTheFrontOfTheCurrentScene) {
  eRef<eScene> scene = new eScene;
  new eGroup(eString("first"), scene);
  // While the hook is null, no emitter is made.
  EXPECT_EQ(getSceneAmbientSoundEmitter(scene), nullptr) << "no audio classes";
  theSceneHooks.newAmbientSoundEmitter = newEmitter;
  eNode* e = getSceneAmbientSoundEmitter(scene);
  theSceneHooks.newAmbientSoundEmitter = nullptr;
  ASSERT_TRUE(e);
  EXPECT_STREQ(e->_name.c_str(), "&SceneAmbSndEmtr");
  // The new emitter goes in at index 0, ahead of the existing "first" group.
  EXPECT_EQ(scene->childAt(0), e);
  // The hook is null again here, yet the same node comes back, so later calls find the emitter
  // already present instead of making it again.
  EXPECT_EQ(getSceneAmbientSoundEmitter(scene), e);
}

// An action that counts the nodes and the states it is shown.
struct Walker : eTraverseAction2 {
  int32_t action(eNode* node) override {
    // The base action runs first, so eTraverseAction2 still does its own work on each node before
    // the count goes up.
    eTraverseAction2::action(node);
    ++nodes;
    return TR_CONTINUE;
  }
  int nodes = 0;
};

// s_seen records the action carried by any traverse message that reaches gadgets; s_actor records
// the last actor accepted.
eTraverseAction* s_seen = nullptr;
eNode* s_actor = nullptr;
// Visits the actor's script with a null state and accepts it.
bool acceptScript(eNode* actor, StateAction* visitor) {
  visitor->visit(nullptr);
  s_actor = actor;
  return true;
}
void sendToGadgets(State*, eNode* actor, eMsg* m) {
  // When an actor has been accepted, gadgets must receive that same actor.
  EXPECT_EQ(actor, s_actor == nullptr ? actor : s_actor);
  s_seen = static_cast<eTraverseMsg*>(m)->action;
  EXPECT_TRUE(m->is("traverse"));
}

TEST(ActionsTest, TraverseAction2WithoutActorsIsAPlainWalk) {
  eRef<eGroup> root = buildTree();
  // The hooks are copied here and restored after the walk, so the test's hooks do not leak into
  // other tests.
  const eSceneHooks saved = theSceneHooks;
  theSceneHooks.acceptActorScript = acceptScript;
  theSceneHooks.sendToStateGadgets = sendToGadgets;
  Walker w;
  root->traverse(&w);
  theSceneHooks = saved;
  // Eight nodes, and s_seen stays null: the tree has no actors, so the gadget hook never fires.
  EXPECT_EQ(w.nodes, 8);
  EXPECT_EQ(s_seen, nullptr) << "no actor class: no script is visited";
  // Even without actors, the walker's own message is prepared as a "traverse" message that points
  // back to the walker.
  EXPECT_EQ(w.msg.action, &w);
  EXPECT_TRUE(w.msg.is("traverse"));
}

}  // namespace

namespace {

// Collects the declared messages with their argument classes.
class Collect : public eEnumMsg {
 public:
  // Appends each name, followed by "(type)" when the message takes an argument. Every entry ends
  // with a space.
  void enumMessage(const char* name, const eTypeInfo* type) override {
    text += std::string(name) + (type ? std::string("(") + type->name + ")" : "") + " ";
  }
  std::string text;
};

TEST(EnumTest, PivotsDeclareTheirChainOfMessages) {
  eRef<Collect> c = new Collect;
  // The dispatcher is called with no object and an enumerator. It returns -1 and lists the
  // messages in the order they are declared along the pivot's chain.
  EXPECT_EQ(ePivot::typeInfo.dispatcher(nullptr, c), -1);
  EXPECT_EQ(c->text,
            "play play(eFloat) pause resume restart setPos(eTransform) setRot(eTransform) setScl(eFloat) "
            "setCtrlBlendEnabled setCtrlBlendDisabled disableRelativeCtrl enableRelativeCtrl enableSRPInheritance "
            "disableSRPInheritance enableAnimInheritance disableAnimInheritance "
            "detachChild(eString2) detachChild(eNode) detachIthChild(eFloat) findAndDetachChild(eString2) "
            "show hide enable disable disableForever ");
}

}  // namespace
