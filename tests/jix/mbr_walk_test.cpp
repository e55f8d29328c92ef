#include <gtest/gtest.h>

#include <cerrno>
#include <iostream>
#include <string>
#include <unistd.h>

#include "core/lang/Values.h"
#include "jix/ControlInstructions.h"
#include "jix/NodeRef.h"
#include "jix/SendInstructions.h"
#include "jix/ShiftInstruction.h"
#include "jix/mbr.h"
#include "script_fixtures.h"
#include "tests/support/stream_capture.h"

namespace {

// root [enter r]
//   A (default) [enter: shift B; leave aL]
//   B [enter: after(1) shift C]
//   C [enter c]
TEST(MbrWalk, StartUpCodeAndItsShiftsAreVisitedOnce) {
  eRef<Namespace> root = new Namespace(eString("root"));
  State* a = child(root, "A");
  State* b = child(root, "B");
  State* c = child(root, "C");
  a->_default = true;
  root->_enter = new TestCode("r");
  a->_enter = new ShiftInstruction(b, root);
  a->_leave = new TestCode("aL");
  b->_enter = new AfterInstruction(1, new ShiftInstruction(c, root));
  c->_enter = new TestCode("c");
  eRef<Actor> actor = new Actor(eString("door"), nullptr);
  actor->_script = root;
  mbr::Enumerator e;
  e._actor = actor;
  e._visitedCode.append(c->_enter);  // left from another actor: emptied first
  mbr::theScriptHooks.walkActor(&e, actor);
  const VoidInstruction* expected[] = {root->_enter, a->_enter, a->_leave, b->_enter};
  ASSERT_EQ(e._visitedCode.count, 4);
  for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(e._visitedCode[i], expected[i]) << i;
  EXPECT_EQ(e._depth, 0);
  EXPECT_EQ(e._pendingShifts, nullptr);
}

// level: door (enter: sends through lamp, me and an unlinked reference), lamp.
TEST(MbrWalk, SendsThroughReferencesAreClassifiedWithTheirArgument) {
  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  Actor* door = new Actor(eString("door"), level);
  eNode* lamp = new eNode(eString("lamp"), level);
  eRef<Namespace> root = new Namespace(eString("door"));
  NodeRef* me = new NodeRef(eString("me"), nullptr, 0);
  NodeRef* toLamp = new NodeRef(eString("lamp"), nullptr, 1);
  NodeRef* gone = new NodeRef(eString("gone"), nullptr, 2);
  BlockInstruction* enter = new BlockInstruction;
  enter->append(new NodeRefSendInstruction(toLamp, eString("on"), new eFloat(1)));
  enter->append(new NodeRefSendInstruction(toLamp, eString("show"), nullptr));      // answered by the node itself
  enter->append(new NodeRefSendInstruction(toLamp, eString("dim"), new NodeRef(eString("gone"), nullptr, 2)));
  enter->append(new NodeRefSendInstruction(me, eString("on"), nullptr));
  enter->append(new NodeRefSendInstruction(gone, eString("on"), nullptr));
  root->_enter = enter;
  door->_script = root;
  door->_nodes.append(door);
  door->_nodes.append(lamp);
  door->_nodes.append(nullptr);
  mbr::Enumerator e;
  e._actor = door;
  StreamCapture capture(std::cout), errors(std::cerr);
  mbr::theScriptHooks.walkActor(&e, door);
  const std::string out = capture.text();
  EXPECT_EQ(e._warnings, 1);
  EXPECT_NE(out.find("WARNING: MBR: PROBLEM: lamp.on( eFloat )\n"), std::string::npos) << out;
}

// root [A (default) enter: shift B; B enter: shift A]: each code tree is
// visited once, so the walk ends.
TEST(MbrWalk, EnterCodeThatShiftsBackEnds) {
  eRef<Namespace> root = new Namespace(eString("root"));
  State* a = child(root, "A");
  State* b = child(root, "B");
  a->_default = true;
  a->_enter = new ShiftInstruction(b, root);
  b->_enter = new ShiftInstruction(a, root);
  eRef<Actor> actor = new Actor(eString("pendulum"), nullptr);
  actor->_script = root;
  mbr::Enumerator e;
  e._actor = actor;
  mbr::theScriptHooks.walkActor(&e, actor);
  EXPECT_EQ(e._depth, 0);
  // The root's absent enter code, then A's and B's once each.
  const VoidInstruction* expected[] = {nullptr, a->_enter, b->_enter};
  ASSERT_EQ(e._visitedCode.count, 3);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(e._visitedCode[i], expected[i]) << i;
}

// A chain of nested default states: 100 walk steps are allowed, the 101st is
// refused with its line; the next actor starts again from 0.
TEST(MbrWalk, DepthLimit) {
  for (const int32_t states : {100, 101}) {
    eRef<Namespace> root = new Namespace(eString("deep"));
    State* s = root;
    for (int32_t i = 1; i < states; ++i) {
      s = child(s, "S");
      s->_default = true;
    }
    eRef<Actor> actor = new Actor(eString("deep"), nullptr);
    actor->_script = root;
    eRef<Actor> flat = new Actor(eString("flat"), nullptr);
    flat->_script = new Namespace(eString("flat"));
    mbr::Enumerator e;
    StreamCapture out(std::cout);
    e._actor = actor;
    mbr::theScriptHooks.walkActor(&e, actor);
    e._actor = flat;
    mbr::theScriptHooks.walkActor(&e, flat);
    EXPECT_EQ(out.text(), states > 100 ? "processStateTopDown: recursion too deep. soft broken.\n" : "") << states;
    EXPECT_EQ(e._depth, 0) << states;
  }
}

// level: [door (enter: send lamp.on, send part.on, send level.on, send lamp.show) [part]], lamp
TEST(MbrWalk, CheckUpdateOrderStopsOnAFinding) {
  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  Actor* door = new Actor(eString("door"), level);
  eNode* part = new eNode(eString("part"), door);
  eNode* lamp = new eNode(eString("lamp"), level);
  door->_script = new Namespace(eString("door"));
  door->_scriptName = eString("door");
  NodeRef* toLamp = new NodeRef(eString("lamp"), nullptr, 0);
  BlockInstruction* enter = new BlockInstruction;
  enter->append(new NodeRefSendInstruction(new NodeRef(eString("part"), nullptr, 1), eString("on"), nullptr));
  enter->append(new NodeRefSendInstruction(new NodeRef(eString("level"), nullptr, 2), eString("on"), nullptr));
  enter->append(new NodeRefSendInstruction(toLamp, eString("show"), nullptr));
  door->_script->_enter = enter;
  for (eNode* n : {lamp, part, static_cast<eNode*>(level.get())}) door->_nodes.append(n);
  checkUpdateOrder(level);  // descendants, ancestors and "show" are fine

  enter->append(new NodeRefSendInstruction(toLamp, eString("on"), nullptr));
  EXPECT_EXIT(
      {
        StreamCapture errors(std::cerr);
        dup2(2, 1);
        errno = 0;
        checkUpdateOrder(level);
      },
      ::testing::ExitedWithCode(1), "^\nError\\[mbr\\(125\\)\\]: mbr: there are 1 warning\\(s\\)\\.\n");
}

}  // namespace
