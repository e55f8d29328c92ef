/*
 * Tests eNode behaviour: the describe and dump text, how bound-dirty marks spread to ancestors,
 * visibility driven by an alpha controller, script messages and what survives a reset, messages
 * bubbling to the parent, path names, and the cached parent transform. The archive tests save a
 * node at a chosen version and load it back, checking each conversion the reader applies to flags,
 * noCollide and the bounding sphere. The death tests expect exit status 1 and match the error text
 * printed before the exit.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "collision/ALBox.h"
#include "core/lang/Cloner.h"
#include "scene/Group.h"
#include "scene_support.h"

namespace {

TEST(NodeTest, DefaultNodeDescribesItself) {
  // The reference is taken only after describe, so the text shows rc=0; keep then owns the node
  // and frees it at the end of the scope.
  eRef<eNode> keep;
  eNode* n = new eNode;
  n->_name = "a";
  EXPECT_STREQ(n->describe().c_str(), "[eNode]: \"a\"[-/V/_{[0x00FF]_____}/E/WSD/SD/__/_/_/_/_/U/_] / rc=0");
  keep = n;
}

TEST(NodeTest, DescribeShowsFlagsCategoriesAndAlpha) {
  // Held by an eRef from the start, so describe reports rc=1.
  eRef<eNode> n = new eNode;
  n->_name = "b";
  n->_flags = NF_NO_VFC | NF_STATIC_BOUND | NF_PASS1 | NF_PASS3 | NF_NO_COMMIT;
  n->_noCollide = 0x0128;  // H and C ignored: S, E and O collide
  n->_alpha = 0.5f;
  EXPECT_STREQ(n->describe().c_str(),
               "[eNode]: \"b\"[-/H/C{[0x0128]_S_EO}/D/_/__/SS/NoVFC/D1/_/D3/_/T] / rc=1 / alpha=0.50");
}

TEST(NodeTest, BoundDirtyMarksStopAtDirtyOrStaticNodes) {
  eRef<eGroup> root = new eGroup(eString("root"), nullptr);
  eGroup* mid = new eGroup(eString("mid"), root);
  eNode* leaf = new eNode(eString("leaf"), mid);
  // Clears the dirty flag on all three nodes so only the flags set below matter.
  for (eNode* n : {static_cast<eNode*>(root), static_cast<eNode*>(mid), leaf}) n->_flags &= ~NF_BOUND_DIRTY;
  mid->_flags |= NF_BOUND_DIRTY;
  root->_flags |= NF_STATIC_BOUND;
  root->_flags &= ~NF_BOUND_DIRTY;

  // With mid already dirty, the walk has nothing further to mark; only leaf's own flag is checked.
  leaf->markBoundDirty();
  EXPECT_TRUE(leaf->hasFlag(NF_BOUND_DIRTY));
  mid->_flags &= ~NF_BOUND_DIRTY;
  leaf->_flags &= ~NF_BOUND_DIRTY;
  leaf->markBoundDirty();  // now reaches mid, stops at the static root
  EXPECT_TRUE(mid->hasFlag(NF_BOUND_DIRTY));
  EXPECT_FALSE(root->hasFlag(NF_BOUND_DIRTY));
}

// 1/256 is about 0.0039, so 0.003 hides the node and 0.004 shows it again, while _alpha still
// takes the controller value.
TEST(NodeTest, AlphaControllerSwitchesVisibilityAtOne256th) {
  eRef<eNode> n = new eNode;
  eRef<ValueCtrl> ctrl = new ValueCtrl;
  n->setAlphaCtrl(ctrl);
  ctrl->value = 0.003f;
  n->update(nullptr, 1, 0, nullptr, false);
  EXPECT_FALSE(n->hasFlag(NF_VISIBLE));
  EXPECT_FLOAT_EQ(n->_alpha, 0.003f);
  ctrl->value = 0.004f;
  n->update(nullptr, 1, 0, nullptr, false);
  EXPECT_TRUE(n->hasFlag(NF_VISIBLE));
}

TEST(NodeTest, ScriptMessagesAndRestartState) {
  eRef<eNode> n = new eNode;
  EXPECT_EQ(sendMsg(n, "hide"), 1);
  EXPECT_FALSE(n->hasFlag(NF_VISIBLE));
  EXPECT_EQ(sendMsg(n, "show"), 1);
  EXPECT_TRUE(n->hasFlag(NF_VISIBLE));
  EXPECT_EQ(sendMsg(n, "Show"), -1);  // names are case-sensitive

  EXPECT_EQ(sendMsg(n, "disable"), 1);
  // An uncommitted disable is undone by reset.
  n->begin();
  n->reset(nullptr);
  EXPECT_TRUE(n->hasFlag(NF_ENABLED)) << "disable does not survive a restart";

  EXPECT_EQ(sendMsg(n, "disable"), 1);
  n->commit();
  n->reset(nullptr);
  EXPECT_FALSE(n->hasFlag(NF_ENABLED)) << "a committed disable does";

  EXPECT_EQ(sendMsg(n, "enable"), 1);
  // disableForever survives reset without a commit.
  EXPECT_EQ(sendMsg(n, "disableForever"), 1);
  n->reset(nullptr);
  EXPECT_FALSE(n->hasFlag(NF_ENABLED));
}

class Recorder : public eGroup {
 public:
  // Records the message name and returns 7, which the test can tell apart from the -1 of an
  // unanswered message.
  static int32_t dispatcher(eObject* o, eMsg* m) {
    static_cast<Recorder*>(o)->heard = m->getName();
    return 7;
  }
  // A group that answers every message itself.
  int32_t handleMessage(eMsg* m) override { return dispatcher(this, m); }
  eString heard;
};

TEST(NodeTest, CollisionEventsBubbleToTheParent) {
  eRef<Recorder> parent = new Recorder;
  eNode* child = new eNode(eString("c"), parent);
  // The child does not answer touch itself, so it reaches the parent Recorder and returns 7; jump
  // is not passed on and gives -1.
  EXPECT_EQ(sendMsg(child, "touch"), 7);
  EXPECT_STREQ(parent->heard.c_str(), "touch");
  EXPECT_EQ(sendMsg(child, "jump"), -1);

  eRef<eNode> root = new eNode;
  // With no parent to bubble to, each of these messages returns -1 on a lone node.
  for (const char* m : {"tovik_stepped_onto", "tovik_stepped_out", "destroy", "touch", "untouch"})
    EXPECT_EQ(sendMsg(root, m), -1) << m;
}

TEST(NodeTest, PathJoinsAncestorNames) {
  eRef<eGroup> a = new eGroup(eString("a"), nullptr);
  eGroup* b = new eGroup(eString("b"), a);
  eNode* c = new eNode(eString("c"), b);
  EXPECT_STREQ(c->getPath().c_str(), "a::b::c");
  EXPECT_STREQ(a->getPath().c_str(), "a");
  EXPECT_STREQ(eNode::nodeName(c), "c");
  // A null node gives a placeholder name rather than a path.
  EXPECT_STREQ(eNode::nodeName(nullptr), "<unknown>");
}

TEST(NodeTest, ParentTransformIsCachedNearestTransformAncestor) {
  eRef<eTransform> t = new eTransform(eString("t"), nullptr);
  eGroup* g = new eGroup(eString("g"), t);
  eNode* n = new eNode(eString("n"), g);
  EXPECT_EQ(n->getParentTransform(), t.get());
  EXPECT_EQ(g->getParentTransform(), t.get());
  EXPECT_EQ(t->getParentTransform(), nullptr);

  // Moved out of a scene, the subtree forgets the cached transform: the old
  // one may be gone, and the new place has its own.
  eRef<eGroup> moved = g;
  t->detachChild(g);
  t = nullptr;  // freed: a stale cache would now point at freed memory
  EXPECT_EQ(n->getParentTransform(), nullptr);
  eRef<eTransform> other = new eTransform(eString("other"), nullptr);
  // Reattached under another transform, the lookup finds the new ancestor.
  other->attachChild(g, -1);
  EXPECT_EQ(n->getParentTransform(), other.get());
}

// Archive round trips at old versions run the conversions of the reader.
struct VersionCase {
  // Archive version the node is saved at.
  int32_t version;
  uint32_t storedFlags;
  uint16_t storedNoCollide;
  // Flags expected after loading, compared with NF_BOUND_DIRTY masked out.
  uint32_t flagsAfter;
  uint16_t noCollideAfter;
};

TEST(NodeArchiveTest, OldVersionsAreConverted) {
  const uint32_t base = NF_VISIBLE | NF_ENABLED | NF_UPDATED;
  // At 101 and 102 the 0x2 flag bit decides whether noCollide loads as 0 or 255, with opposite
  // results in the two versions; from 103 the stored value is kept. Version 93 gains NF_UPDATED,
  // version 89 gains NF_ENABLED, and every case gains NF_INIT_ENABLED.
  const VersionCase cases[] = {
      {101, base | 0x2, 0x77, base | 0x2 | NF_INIT_ENABLED, 0},
      {101, base, 0x77, base | NF_INIT_ENABLED, 255},
      {102, base | 0x2, 0x77, base | 0x2 | NF_INIT_ENABLED, 255},
      {102, base, 0x77, base | NF_INIT_ENABLED, 0},
      {103, base | 0x2, 0x77, base | 0x2 | NF_INIT_ENABLED, 0x77},
      {93, NF_VISIBLE | NF_ENABLED, 0x77, NF_VISIBLE | NF_ENABLED | NF_UPDATED | NF_INIT_ENABLED, 255},
      {89, NF_VISIBLE | NF_UPDATED, 0x77, NF_VISIBLE | NF_ENABLED | NF_UPDATED | NF_INIT_ENABLED, 255},
  };
  for (const VersionCase& c : cases) {
    eRef<eNode> n = new eNode;
    n->_name = "v";
    n->_flags = c.storedFlags;
    n->_noCollide = c.storedNoCollide;
    n->setBoundSphere(eSphere{{1, 2, 3}, 4});
    eRef<eNode> back = loadArchive<eNode>(saved(n, c.version));
    ASSERT_TRUE(back) << c.version;
    EXPECT_STREQ(back->_name.c_str(), "v");
    // Before 95 the sphere is not stored and is marked for recomputation.
    EXPECT_EQ(back->_flags & ~NF_BOUND_DIRTY, c.flagsAfter) << c.version;
    EXPECT_EQ(back->_noCollide, c.noCollideAfter) << c.version;
    EXPECT_EQ(back->hasFlag(NF_BOUND_DIRTY), c.version < 95) << c.version;
  }
}

TEST(NodeArchiveTest, CurrentVersionKeepsEveryField) {
  eRef<eNode> n = new eNode;
  n->_name = "full";
  n->_color = 0x00123456;
  n->_flags = NF_VISIBLE | NF_PASS2 | NF_NO_COMMIT;
  n->_noCollide = 0xAB12;
  n->setBoundSphere(eSphere{{1, 2, 3}, 4});
  eRef<eNode> back = loadArchive<eNode>(saved(n, 137));
  EXPECT_EQ(back->_color, 0x00123456u);
  // Loading adds NF_INIT_ENABLED even at the current version.
  EXPECT_EQ(back->_flags, NF_VISIBLE | NF_PASS2 | NF_NO_COMMIT | NF_INIT_ENABLED);
  EXPECT_EQ(back->_noCollide, 0xAB12);
  EXPECT_EQ(back->_sphere.centre, ePoint3(1, 2, 3));
  EXPECT_EQ(back->_sphere.radius, 4);
}

TEST(NodeArchiveTest, EmptySphereIsSavedWithZeroCentre) {
  eRef<eNode> n = new eNode;
  // A radius of -1 marks an empty sphere; its centre is written as zero, so the 7, 8, 9 do not
  // come back.
  n->_sphere = eSphere{{7, 8, 9}, -1};
  const std::vector<uint8_t> bytes = saved(n, 137);
  eRef<eNode> back = loadArchive<eNode>(bytes);
  EXPECT_EQ(back->_sphere.centre, ePoint3(0, 0, 0));
  EXPECT_EQ(back->_sphere.radius, -1);
}

// Saving at 85 succeeds, but the reader exits with status 1 and names 86 as the lowest version it
// accepts.
TEST(NodeArchiveDeathTest, Version85IsRefused) {
  eRef<eNode> n = new eNode;
  const std::vector<uint8_t> bytes = saved(n, 85);
  EXPECT_EXIT(
      {
        stdoutToStderr();
        errno = 0;
        loadArchive<eNode>(bytes);
      },
      ::testing::ExitedWithCode(1), "\nError\\[Node\\(169\\)\\]: eNode::serialize\\(\\): ar.version\\(\\) 86 required.\n");
}

// A plain eNode offers no clone, so the cloner exits with status 1.
TEST(NodeDeathTest, PlainNodeCannotBeCloned) {
  eRef<eNode> n = new eNode;
  EXPECT_EXIT(
      {
        stdoutToStderr();
        errno = 0;
        eCloner cloner(1);
        cloner.clone(n);
      },
      ::testing::ExitedWithCode(1), "no clone in eNode.");
}

TEST(NodeTest, DumpWritesDescribeAndSphereUnderTheColonKey) {
  eRef<eNode> n = new eNode;
  n->_name = "d";
  n->setBoundSphere(eSphere{{1, 2, 3}, 4});
  std::ostringstream plain;
  n->dump(plain, 2);
  // Without a debug key, dump writes the indentation, "+ Node" and the describe text on one line.
  EXPECT_EQ(plain.str(), "  + Node" + std::string(n->describe().c_str()) + "\n");
  // While the colon key is set for this scope, dump adds an indented sphere line after the node
  // line.
  DebugKeyScope colon(':', 1);
  std::ostringstream withSphere;
  n->dump(withSphere, 0);
  EXPECT_NE(withSphere.str().find("\n   .sphBound: (1, 2, 3)4\n"), std::string::npos) << withSphere.str();
}

}  // namespace
