#include <gtest/gtest.h>

#include "jix/ControlInstructions.h"
#include "jix/ShiftInstruction.h"
#include "jix/mbr.h"
#include "script_fixtures.h"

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

}  // namespace
