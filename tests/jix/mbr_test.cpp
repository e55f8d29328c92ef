/*
 * Tests the mbr checker's Enumerator: how a message sent from one scene node to another is
 * classified by where both sit in their group tree and by the message and its argument, the
 * ancestor test, TArray::indexOf, the text of a warning block, the fatal notice once warnings were
 * counted, and the walk over actors. MemberTree builds one scene with four branches under root,
 * plus a second, unrelated tree. Each test swaps in script hooks through HookScope, which keeps
 * the previous global hooks and puts them back when it goes out of scope. The hook functions and
 * the tests share g_scripts and g_log.
 */
#include "jix/mbr.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "scene/Group.h"
#include "tests/support/stream_capture.h"

namespace {

using mbr::Enumerator;

// Installs a set of script hooks for one test and restores the previous ones.
class HookScope {
 public:
  // _saved is initialized from the current hooks before the body overwrites them, so the earlier
  // hooks are kept.
  explicit HookScope(const mbr::ScriptHooks& hooks) : _saved(mbr::theScriptHooks) { mbr::theScriptHooks = hooks; }
  // Runs on every scope exit, including an early return after a failed assertion, so hooks never
  // leak into the next test.
  ~HookScope() { mbr::theScriptHooks = _saved; }

 private:
  mbr::ScriptHooks _saved;
};

// Both helpers create a node under parent; the fixtures keep the raw pointers and hold only the
// roots in eRef.
eGroup* group(eGroup* parent, const char* name) { return new eGroup(eString(name), parent); }
eNode* leaf(eGroup* parent, const char* name) { return new eNode(eString(name), parent); }

// root
//   0 near: nearTarget
//   1 left: [filler, filler, filler, filler, filler, cousin]
//   2 pair: [first, second]
//   3 far: inner: actor: part
struct MemberTree {
  // Members are initialized in declaration order, so root must come before the groups built under
  // it, and each group before its children.
  eRef<eGroup> root = new eGroup(eString("root"), nullptr);
  eGroup* near = group(root, "near");
  eNode* nearTarget = leaf(near, "nearTarget");
  eGroup* left = group(root, "left");
  eGroup* pair = group(root, "pair");
  eNode* first = leaf(pair, "first");
  eNode* second = leaf(pair, "second");
  eGroup* far = group(root, "far");
  eGroup* inner = group(far, "inner");
  eGroup* actor = group(inner, "actor");
  eNode* part = leaf(actor, "part");
  // Set in the constructor after the five fillers, which places cousin at index 5 of left.
  eNode* cousin = nullptr;
  // A separate root with no group in common with root, used for the cross-tree cases.
  eRef<eGroup> otherRoot = new eGroup(eString("other"), nullptr);
  eNode* stranger = leaf(otherRoot, "stranger");

  MemberTree() {
    // The fillers push cousin to index 5 while actor sits at index 0 of inner, so the table can
    // show that the branch order under the common group decides, not these indexes.
    for (int i = 0; i < 5; ++i) leaf(left, "filler");
    cousin = leaf(left, "cousin");
  }
};

TEST(MbrClassify, Table) {
  MemberTree t;
  const eTypeInfo* arg = &eFloat::typeInfo;
  const struct {
    const char* what;
    eNode* sender;
    eNode* target;
    const char* message;
    const eTypeInfo* argument;
    int32_t expected;
  } cases[] = {
      {"self", t.actor, t.actor, "go", nullptr, mbr::MBR_NONE},
      {"parent group", t.actor, t.inner, "go", nullptr, mbr::MBR_NONE},
      {"scene root", t.actor, t.root, "go", arg, mbr::MBR_NONE},
      {"child", t.actor, t.part, "go", nullptr, mbr::MBR_NONE},
      {"sibling before", t.second, t.first, "go", nullptr, mbr::MBR_HAZARD},
      {"sibling after", t.first, t.second, "go", nullptr, mbr::MBR_PROBLEM},
      // The branches decide, not the indexes inside them (cousin is at 5, actor at 0).
      {"cousin branch before", t.actor, t.cousin, "go", nullptr, mbr::MBR_HAZARD},
      {"cousin branch after", t.cousin, t.actor, "go", nullptr, mbr::MBR_PROBLEM},
      {"branch 0 from branch 3", t.part, t.nearTarget, "go", nullptr, mbr::MBR_HAZARD},
      {"show", t.actor, t.cousin, "show", nullptr, mbr::MBR_NONE},
      {"hide", t.cousin, t.actor, "hide", nullptr, mbr::MBR_NONE},
      {"disableForever", t.actor, t.cousin, "disableForever", nullptr, mbr::MBR_NONE},
      {"show with argument", t.actor, t.cousin, "show", arg, mbr::MBR_HAZARD},
      {"Show (case)", t.actor, t.cousin, "Show", nullptr, mbr::MBR_HAZARD},
      {"enable", t.cousin, t.actor, "enable", nullptr, mbr::MBR_PROBLEM},
      {"disable", t.actor, t.cousin, "disable", nullptr, mbr::MBR_HAZARD},
      // No group orders nodes of two trees: reported all the same.
      {"other tree", t.actor, t.stranger, "go", nullptr, mbr::MBR_PROBLEM},
      {"other root", t.otherRoot, t.root, "go", nullptr, mbr::MBR_PROBLEM},
  };
  // Example: actor is in branch 3 (far) and cousin in branch 1 (left), so a target in an earlier
  // branch gives HAZARD, and the reverse send gives PROBLEM.
  for (const auto& c : cases)
    EXPECT_EQ(Enumerator::classify(c.sender, c.target, eString(c.message), c.argument), c.expected) << c.what;
}

// The second argument is the candidate ancestor, and a node counts as its own ancestor; a null on
// either side gives false.
TEST(MbrClassify, SelfOrAncestor) {
  MemberTree t;
  EXPECT_TRUE(mbr::isSelfOrAncestor(t.part, t.part));
  EXPECT_TRUE(mbr::isSelfOrAncestor(t.part, t.root));
  EXPECT_FALSE(mbr::isSelfOrAncestor(t.root, t.part));
  EXPECT_FALSE(mbr::isSelfOrAncestor(t.part, nullptr));
  EXPECT_FALSE(mbr::isSelfOrAncestor(nullptr, t.root));
}

// Pointers are compared, not the ints they point to; the result is -1 on an empty list, and a null
// entry can be found like any other.
TEST(MbrLists, IndexOfFindsTheFirstEqualPointer) {
  int a = 0, b = 0;
  TArray<int*> list;
  EXPECT_EQ(list.indexOf(&a), -1);
  list.append(&b);
  list.append(&a);
  list.append(nullptr);
  list.append(&a);
  EXPECT_EQ(list.indexOf(&a), 1);
  EXPECT_EQ(list.indexOf(static_cast<int*>(nullptr)), 2);
}

std::map<const eNode*, std::string> g_scripts;
std::vector<std::string> g_log;

// operator[] inserts an empty name for an actor that has no entry.
eString scriptOf(eNode* actor) { return eString(g_scripts[actor].c_str()); }
eString stateName(State*) { return eString("main::idle"); }
// Logs instead of printing, so tests can count how many times a script would be printed.
void printScript(eNode* actor, std::ostream&) { g_log.push_back(std::string("print ") + actor->getName().c_str()); }

// Only three hooks are set; walkActor stays as default-constructed unless a test assigns it.
mbr::ScriptHooks reportHooks() {
  mbr::ScriptHooks h;
  h.scriptName = scriptOf;
  h.stateFullName = stateName;
  h.printScript = printScript;
  return h;
}

TEST(MbrReport, BlockText) {
  MemberTree t;
  g_scripts[t.actor] = "scripts/hero";
  HookScope hooks(reportHooks());
  Enumerator e;
  e._actor = t.actor;

  std::ostringstream hazard, problem;
  e.report(hazard, eString("door"), eString("open"), &eFloat::typeInfo, mbr::MBR_HAZARD);
  e.report(problem, eString("door"), eString("open"), nullptr, mbr::MBR_PROBLEM);
  const std::string rule = "-----------------------------------------------\n";
  const std::string tail =
      "state:        main::idle\n"
      "actor name:   root::far::inner::actor\n"
      "actor script: scripts/hero\n" +
      rule;
  // The headline shows the kind, then reference.message, with the argument's type name inside the
  // parentheses when there is one; the tail gives the actor's full path joined with "::".
  EXPECT_EQ(hazard.str(), rule + "WARNING: MBR: HAZARD: door.open( eFloat )\n" + tail);
  EXPECT_EQ(problem.str(), rule + "WARNING: MBR: PROBLEM: door.open()\n" + tail);
}

TEST(MbrReport, NotifyWithoutWarningsReturnsSilently) {
  // No count line and no fatal error (which would end the test here); a
  // count above zero brings both (the death test below).
  for (int32_t warnings : {0, -1}) {
    // Zero and a negative count both leave notify silent and the count unchanged.
    Enumerator e;
    e._warnings = warnings;
    StreamCapture out(std::cout);
    e.notify();
    EXPECT_EQ(out.text(), "") << warnings;
    EXPECT_EQ(e._warnings, warnings);
  }
}

TEST(MbrReportDeathTest, WarningsEndTheProgram) {
  MemberTree t;
  HookScope hooks(reportHooks());
  g_log.clear();
  Enumerator e;
  e._actor = t.actor;
  {
    StreamCapture err(std::cerr);
    // Each addWarning writes its block to cerr, raises _warnings and calls printScript.
    e.addWarning(eString("door"), eString("open"), nullptr, mbr::MBR_PROBLEM);
    e.addWarning(eString("lift"), eString("up"), nullptr, mbr::MBR_HAZARD);
    EXPECT_NE(err.text().find("WARNING: MBR: HAZARD: lift.up()\n"), std::string::npos) << err.text();
  }
  EXPECT_EQ(e._warnings, 2);
  // The same actor's script is printed twice, so addWarning itself does not skip repeats.
  EXPECT_EQ(g_log, (std::vector<std::string>{"print actor", "print actor"}));
  // Runs in a child process. dup2 sends stdout to stderr, where the death-test pattern is matched.
  // The expected exit code is 1, and the message carries the count of 2.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        errno = 0;
        e.notify();
      },
      ::testing::ExitedWithCode(1), "^\nError\\[mbr\\(125\\)\\]: mbr: there are 2 warning\\(s\\)\\.\n");
}

// Actors named "bad..." produce one finding each.
void walkActor(Enumerator* e, eNode* actor) {
  g_log.push_back(actor->getName().c_str());
  // Only names that start with "bad" add a finding, one HAZARD each.
  if (actor->getName().startsWith("bad")) e->addWarning(eString("ref"), eString("msg"), nullptr, mbr::MBR_HAZARD);
}

// Five actors and a plain node; answers whether the walk went as expected.
bool walkFiveActors() {
  mbr::ScriptHooks h = reportHooks();
  h.walkActor = walkActor;
  HookScope hooks(h);
  eRef<eGroup> root = new eGroup(eString("root"), nullptr);
  const struct {
    const char* name;
    const char* script;
  } actors[] = {{"bad1", "s1"}, {"bad2", "s1"}, {"ok1", "s3"}, {"bad3", "s2"}, {"ok2", "s3"}};
  for (const auto& a : actors) g_scripts[new Actor(eString(a.name), root)] = a.script;
  // A plain node, not an Actor, so walkActor never logs it.
  leaf(root, "plain");
  g_log.clear();
  Enumerator e;
  // bad2 is skipped because its script s1 has already reported. ok2 is walked even though it
  // shares s3 with ok1, because ok1 reported nothing.
  const int32_t answer = root->traverse(&e);
  // bad2 shares the script that bad1 reported; ok2's script reported nothing.
  const std::vector<std::string> walked{"bad1", "print bad1", "ok1", "bad3", "print bad3", "ok2"};
  // _reportedScripts holds each reporting script once, in the order it first reported.
  return answer == TR_CONTINUE && g_log == walked && e._warnings == 2 && e._reportedScripts.count == 2 &&
         e._reportedScripts[0] == eString("s1") && e._reportedScripts[1] == eString("s2");
}

TEST(MbrWalkTest, ScriptsThatReportedAreWalkedOnce) { EXPECT_TRUE(walkFiveActors()); }

}  // namespace
