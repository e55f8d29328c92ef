/*
 * Checks scene-graph groups. The tests cover how attaching and detaching move a node between
 * parents and recompute the pass-mask, no-collide and bound-sphere aggregates, and which children
 * update reaches. They also cover how a traversal action's answer codes steer and end the walk,
 * the detach messages, cloning, archive round trips, and the refusal of archives that do not form
 * a tree. The last tests cover commit and reset, and the registration of boxes and parent
 * transforms when a subtree enters a scene. The helpers child and names build groups and read
 * their children back as a comma-separated list.
 */
#include <gtest/gtest.h>

#include <string>

#include "collision/ALBox.h"
#include "core/lang/Cloner.h"
#include "scene/Group.h"
#include "scene/TraverseAction.h"
#include "scene/actions.h"
#include "scene_support.h"

namespace {

// The node is created with g as its parent, so g holds it, and the caller keeps only a raw
// pointer.
eNode* child(eGroup* g, const char* name) { return new eNode(eString(name), g); }

std::string names(const eGroup* g) {
  std::string s;
  for (int32_t i = 0; i < g->childCount(); ++i) s += std::string(i ? "," : "") + g->childAt(i)->_name.c_str();
  return s;
}

TEST(GroupTest, AttachAtAnIndexOrAtTheEnd) {
  const struct {
    int32_t index;
    const char* order;
  } cases[] = {{0, "n,a,b"}, {2, "a,b,n"}, {-1, "a,b,n"}, {1, "a,n,b"}};
  // Index 2 equals the child count and -1 means the end, so both append; 0 and 1 insert before
  // that position.
  for (const auto& c : cases) {
    eRef<eGroup> g = new eGroup;
    child(g, "a");
    child(g, "b");
    eNode* n = new eNode(eString("n"), nullptr);
    g->attachChild(n, c.index);
    EXPECT_EQ(names(g), c.order) << c.index;
    EXPECT_EQ(n->getParent(), g.get());
    g->attachChild(n, 0);  // already a child: nothing moves
    EXPECT_EQ(names(g), c.order) << c.index;
  }
}

TEST(GroupTest, NodeMovedBetweenGroupsStaysAliveAndAggregatesFollow) {
  eRef<eGroup> a = new eGroup;
  eRef<eGroup> b = new eGroup;
  eNode* n = child(a, "n");  // a holds the only reference
  n->setPassMask(NF_PASS2);
  EXPECT_EQ(a->_flags & NF_PASS_MASK, NF_PASS2);
  // Attaching to b takes the node out of a, and its reference count stays 1, so at no step is it
  // left without an owner.
  b->attachChild(n, -1);
  EXPECT_EQ(a->childCount(), 0);
  EXPECT_EQ(n->refCount(), 1);
  EXPECT_EQ(n->getParent(), b.get());
  EXPECT_EQ(a->_flags & NF_PASS_MASK, 0u);
  EXPECT_EQ(b->_flags & NF_PASS_MASK, NF_PASS2);
}

TEST(GroupTest, NoCollideLowByteIsTheAndOfTheChildren) {
  eRef<eGroup> root = new eGroup;
  eGroup* g = new eGroup(eString("g"), root);
  root->_noCollide = 0x1200;
  // A group with no children reports 255, all low bits set, so it adds no limit to the AND above
  // it.
  EXPECT_EQ(g->collectNoCollideFlags(), 255);
  eNode* a = child(g, "a");
  eNode* b = child(g, "b");
  a->setNoCollideFlags(0xF0);
  b->setNoCollideFlags(0x0F);
  // 0xF0 & 0x0F = 0.
  EXPECT_EQ(g->_noCollide & 0xFF, 0);
  EXPECT_EQ(root->_noCollide, 0x1200) << "high byte kept, low byte the AND below";
  g->detachChild(a);
  // With only b left, the low byte becomes 0x0F, and root joins its own high byte 0x12 with it to
  // give 0x120F.
  EXPECT_EQ(g->_noCollide & 0xFF, 0x0F);
  EXPECT_EQ(root->_noCollide, 0x120F);
}

TEST(GroupTest, BoundSphereOfChildren) {
  eRef<eGroup> g = new eGroup;
  child(g, "a")->setBoundSphere(eSphere{{0, 0, 0}, 1});
  EXPECT_EQ(g->getBoundSphere().radius, 1);
  child(g, "b")->setBoundSphere(eSphere{{4, 0, 0}, 1});
  // A negative radius marks an empty sphere, which is left out.
  child(g, "empty")->setBoundSphere(eSphere{{9, 9, 9}, -1});
  const eSphere& s = g->getBoundSphere();
  // Unit spheres at x = 0 and x = 4 are enclosed by one centred at x = 2 with radius 2 + 1 = 3.
  EXPECT_EQ(s.centre, ePoint3(2, 0, 0));
  EXPECT_FLOAT_EQ(s.radius, 3);
  eRef<eGroup> none = new eGroup;
  EXPECT_LT(none->getBoundSphere().radius, 0);
}

class CountingNode : public eNode {
 public:
  using eNode::eNode;
  void update(eAnimate*, float, float, const eSRP*, bool) override { ++updates; }
  int updates = 0;
};

TEST(GroupTest, UpdatesEnabledChildrenWithTheUpdatedBit) {
  eRef<eGroup> g = new eGroup;
  CountingNode* on = new CountingNode(eString("on"), g);
  CountingNode* disabled = new CountingNode(eString("off"), g);
  CountingNode* notUpdated = new CountingNode(eString("nu"), g);
  disabled->_flags &= ~NF_ENABLED;
  notUpdated->_flags &= ~NF_UPDATED;
  g->update(nullptr, 1, 0, nullptr, false);
  EXPECT_EQ(on->updates, 1);
  EXPECT_EQ(disabled->updates, 0);
  EXPECT_EQ(notUpdated->updates, 0);
  // While DebugKeyScope('v', 1) is active, the disabled child is updated too, but the child
  // without NF_UPDATED still is not.
  DebugKeyScope v('v', 1);
  g->update(nullptr, 1, 0, nullptr, false);
  EXPECT_EQ(disabled->updates, 1);
  EXPECT_EQ(notUpdated->updates, 0);
}

// Records the visit order and answers per node name.
struct Script : eTraverseAction {
  std::string visited;
  std::string answers;  // "name=code;" entries
  int32_t action(eNode* node) override {
    visited += std::string(visited.empty() ? "" : ",") + node->_name.c_str();
    const std::string key = std::string(node->_name.c_str()) + "=";
    const size_t at = answers.find(key);
    // An answer is the digit right after "name=", so only codes 0 to 9 can be written; unlisted
    // nodes continue.
    return at == std::string::npos ? TR_CONTINUE : answers[at + key.size()] - '0';
  }
};

TEST(GroupTest, TraversalAnswers) {
  // root(g1(a, b), c)
  auto build = [] {
    eRef<eGroup> root = new eGroup(eString("root"), nullptr);
    eGroup* g1 = new eGroup(eString("g1"), root);
    child(g1, "a");
    child(g1, "b");
    child(root, "c");
    return root;
  };
  const struct {
    const char* answers;
    const char* visited;
    int32_t result;
  } cases[] = {
      {"", "root,g1,a,b,c", TR_CONTINUE},
      {"g1=1;", "root,g1,c", TR_CONTINUE},    // children skipped, siblings visited
      {"a=1;", "root,g1,a", TR_STOP},         // at a leaf it ends the parent's walk
      {"a=2;", "root,g1,a", TR_STOP},
      {"a=7;", "root,g1,a", TR_STOP},         // unknown answers stop
      {"root=3;", "root", TR_DETACH},         // the start node detaches nothing
  };
  for (const auto& c : cases) {
    // A fresh tree for each case, since a detach answer would change it for the next one.
    eRef<eGroup> root = build();
    Script s;
    s.answers = c.answers;
    EXPECT_EQ(root->traverse(&s), c.result) << c.answers;
    EXPECT_EQ(s.visited, c.visited) << c.answers;
    // Five nodes remain in every case, including the one where the start node answers detach.
    EXPECT_EQ(countNodes(root), 5);
  }
}

TEST(GroupTest, DetachAnswerRemovesTheChildAndVisitsTheNext) {
  eRef<eGroup> g = new eGroup(eString("g"), nullptr);
  child(g, "first");
  // second is held here so it can still be checked after the group lets go of it.
  eRef<eNode> second = child(g, "second");
  child(g, "third");
  Script s;
  s.answers = "second=3;";
  // The walk returns TR_CONTINUE and still visits third after second is removed from before it.
  EXPECT_EQ(g->traverse(&s), TR_CONTINUE);
  EXPECT_EQ(s.visited, "g,first,second,third");
  EXPECT_EQ(names(g), "first,third");
  EXPECT_EQ(second->getParent(), nullptr);
}

TEST(GroupTest, DetachMessages) {
  auto build = [] {
    eRef<eGroup> g = new eGroup(eString("g"), nullptr);
    child(g, "a");
    eGroup* b = new eGroup(eString("b"), g);
    child(b, "deep");
    child(g, "c");
    return g;
  };
  const struct {
    float number;
    const char* left;
  } ith[] = {{1.9f, "a,c"}, {-0.5f, "b,c"}, {5, "a,b,c"}, {-1, "a,b,c"}, {3, "a,b,c"}};
  for (const auto& c : ith) {
    eRef<eGroup> g = build();
    // Each message returns 1 whether or not a child was removed.
    EXPECT_EQ(sendMsg(g, objectMsg("detachIthChild", new eFloat(c.number))), 1);
    EXPECT_EQ(names(g), c.left) << c.number;
  }
  eRef<eGroup> g = build();
  EXPECT_EQ(sendMsg(g, "detachIthChild"), 1);  // no number: nothing
  EXPECT_EQ(sendMsg(g, objectMsg("detachChild", new eString2(eString("c")))), 1);
  EXPECT_EQ(names(g), "a,b");
  // A node object removes that node, while a name removes only a direct child of that name.
  EXPECT_EQ(sendMsg(g, objectMsg("detachChild", g->childAt(0))), 1);
  EXPECT_EQ(names(g), "b");
  EXPECT_EQ(sendMsg(g, objectMsg("detachChild", new eString2(eString("deep")))), 1);  // not a direct child
  EXPECT_EQ(names(static_cast<eGroup*>(g->childAt(0))), "deep");
  // findAndDetachChild also searches below the direct children and removes deep from b.
  EXPECT_EQ(sendMsg(g, objectMsg("findAndDetachChild", new eString2(eString("deep")))), 1);
  EXPECT_EQ(static_cast<eGroup*>(g->childAt(0))->childCount(), 0);
}

TEST(GroupTest, CloneCopiesTheChildrenAndTheirAggregates) {
  // Plain nodes cannot be cloned; groups can.
  eRef<eGroup> g = new eGroup(eString("g"), nullptr);
  (new eGroup(eString("a"), g))->setPassMask(NF_PASS1);
  eGroup* sub = new eGroup(eString("sub"), g);
  (new eGroup(eString("b"), sub))->setNoCollideFlags(0x0F);
  eCloner cloner(1);
  // The copy's aggregates come from its cloned children: NF_PASS1 from a, and 0x0F from b two
  // levels down.
  eRef<eGroup> copy = static_cast<eGroup*>(cloner.clone(g));
  EXPECT_NE(copy.get(), g.get());
  EXPECT_EQ(names(copy), "a,sub");
  EXPECT_EQ(copy->childAt(0)->getParent(), copy.get());
  EXPECT_EQ(copy->_flags & NF_PASS_MASK, NF_PASS1);
  EXPECT_EQ(copy->_noCollide & 0xFF, 0x0F);
  EXPECT_EQ(names(static_cast<eGroup*>(copy->childAt(1))), "b");
}

TEST(GroupTest, ArchiveRestoresChildrenAndParents) {
  eRef<eGroup> g = new eGroup(eString("g"), nullptr);
  child(g, "a");
  eGroup* sub = new eGroup(eString("sub"), g);
  child(sub, "b");
  // Each loaded child must point back to its loaded parent, at both levels.
  eRef<eGroup> back = loadArchive<eGroup>(saved(g, 137));
  ASSERT_TRUE(back);
  EXPECT_EQ(names(back), "a,sub");
  eGroup* backSub = eKindCast<eGroup>(back->childAt(1));
  ASSERT_TRUE(backSub);
  EXPECT_EQ(backSub->getParent(), back.get());
  EXPECT_EQ(backSub->childAt(0)->getParent(), backSub);
}

TEST(GroupDeathTest, ArchiveWhoseChildrenDoNotFormATreeIsRefused) {
  // A child that names another group as its parent.
  EXPECT_EXIT(
      {
        stdoutToStderr();
        eRef<eGroup> g = new eGroup(eString("g"), nullptr);
        eRef<eGroup> other = new eGroup(eString("other"), nullptr);
        child(g, "a")->_parent = other;
        loadArchive<eGroup>(saved(g, 137));
      },
      ::testing::ExitedWithCode(1), "<memory image>: node \"a\" is no proper child of group \"g\"\\.");
  // An empty child slot: every walk takes its children as present.
  EXPECT_EXIT(
      {
        stdoutToStderr();
        eRef<eGroup> g = new eGroup(eString("g"), nullptr);
        g->_children.append(eRef<eNode>());
        loadArchive<eGroup>(saved(g, 137));
      },
      ::testing::ExitedWithCode(1), "<memory image>: group \"g\" holds an empty child slot\\.");
  // A group that is its own parent and child: walking it would never end.
  // The archive refuses the count it would take on itself first.
  EXPECT_EXIT(
      {
        stdoutToStderr();
        eGroup* g = new eGroup(eString("g"), nullptr);
        g->_parent = g;
        g->_children.append(eRef<eNode>(g));
        loadArchive<eGroup>(saved(g, 137));
      },
      ::testing::ExitedWithCode(1), "<memory image>: an object of class eGroup holds itself\\.");
}

TEST(GroupTest, CommitSkipsNoCommitChildrenAndResetReachesAll) {
  eRef<eGroup> g = new eGroup;
  eNode* normal = child(g, "normal");
  eNode* fixed = child(g, "fixed");
  // NF_NO_COMMIT is set before commit, so commit leaves this child out.
  fixed->_flags |= NF_NO_COMMIT;
  normal->_flags &= ~NF_ENABLED;
  fixed->_flags &= ~NF_ENABLED;
  g->commit();
  // The test expects reset to leave normal disabled, as commit recorded it, and to enable fixed
  // again, the child that commit skipped.
  g->reset(nullptr);
  EXPECT_FALSE(normal->hasFlag(NF_ENABLED));
  EXPECT_TRUE(fixed->hasFlag(NF_ENABLED));
}

class SceneMembershipTest : public SceneTest {};

TEST_F(SceneMembershipTest, AttachingIntoTheSceneRegistersBoxesAndTransforms) {
  eRef<eScene> scene = new eScene;
  eRef<eTransform> outside = new eTransform(eString("t"), nullptr);
  eNode* n = child(outside, "n");
  eRef<eALBox> box = new eALBox;
  box->_node = n;
  n->setALBox(box);
  // Cleared by hand, so the checks below show that attaching sets it.
  n->_parentTransform = nullptr;
  EXPECT_FALSE(box->isRegistered());

  // Entering the scene registers the box with the scene and links each transform upward: n to
  // outside, and outside to the scene.
  scene->attachChild(outside, -1);
  EXPECT_TRUE(box->isRegistered());
  EXPECT_EQ(box->_scene, scene.get());
  EXPECT_EQ(n->_parentTransform, outside.get());
  EXPECT_EQ(outside->_parentTransform, scene.get());

  // Leaving the scene unregisters the box and clears n's parent transform.
  scene->detachChild(outside);
  EXPECT_FALSE(box->isRegistered());
  EXPECT_EQ(n->_parentTransform, nullptr);
}

}  // namespace
