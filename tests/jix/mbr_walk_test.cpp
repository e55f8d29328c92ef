#include <gtest/gtest.h>

#include <iostream>
#include <string>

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
  StreamCapture capture(std::cout);
  mbr::theScriptHooks.walkActor(&e, door);
  const std::string out = capture.text();
  EXPECT_EQ(e._warnings, 1);
  EXPECT_NE(out.find("WARNING: MBR: PROBLEM: lamp.on( eFloat )\n"), std::string::npos) << out;
}

}  // namespace
