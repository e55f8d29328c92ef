// Every compile error of the script grammar, from an inline source: the
// fatal message byte for byte with the token it names.
#include <gtest/gtest.h>

#include <string>

#include "compiler_fixtures.h"

namespace {

// One compile case: the inline script source, the expected fatal message, and the token it must
// name.
struct ErrorCase {
  const char* source;
  std::string message;
  const char* token;  // the named token's text; null: "no token"
  bool lever = false;  // needs the Lever class
};

// Each source compiles in its own death-test child, which must exit with code 1 and print output
// matching compileErrorPattern(message, token).
void expectErrors(const std::vector<ErrorCase>& cases) {
  for (const ErrorCase& c : cases) {
    SCOPED_TRACE(c.source);
    // Lever is registered inside the child, so only that child knows the class; the other cases
    // compile with the default registered classes.
    EXPECT_EXIT(
        {
          if (c.lever) Object::registerTypeInfo(&Lever::typeInfo);
          compileText(c.source);
        },
        ::testing::ExitedWithCode(1), compileErrorPattern(c.message, c.token));
  }
}

// Empty input, or input holding only a comment, names "<eof>"; an unclosed actor or state has no
// token and quotes the source; any text after a complete actor is junk.
TEST(ParserErrorsDeathTest, FileLevel) {
  expectErrors({
      {"", "empty file.", "<eof>"},
      {"// nothing but a comment\n", "empty file.", "<eof>"},
      {"persistent persistent actor A {}", "<persistent> modifier already used.", "persistent"},
      {"actor 5 {}", "Must be identifier after keyword <actor>: ", "5"},
      {"actor A extends 5 {}", "Must be identifier after keyword <extends>: ", "5"},
      {"actor A extends b. {}", "Must be identifier after keyword <extends>: ", "{"},
      {"foo", "unknown token at top level", "foo"},
      {"actor A {", "?actor A {: open actor", nullptr},
      {"actor A { state B {", "?actor A { state B {: open state and actor", nullptr},
      {"actor A {} actor B {}", "junk at end of file: ", "actor"},
      {"actor A {} persistent", "junk at end of file: ", "persistent"},
  });
}

// Covers repeated modifiers, state blocks, names, gadget classes and node references; "me" and
// "world" cannot be noderef names, and a quoted "state" is a string token rather than the keyword.
TEST(ParserErrorsDeathTest, StateBodies) {
  expectErrors({
      {"actor A { default default state B {} }", "<default> modifier already present.", "default"},
      {"actor A { default state B {} default state C {} }", "<default> state already present.", "default"},
      {"actor A { terminal terminal state B {} }", "<termianal> modifier already present.", "terminal"},
      {"actor A { default enter {} }", "<default> without state", "enter"},
      {"actor A { terminal gadget Float f }", "<terminal> without state", "gadget"},
      {"actor A { enter {} enter {} }", "enter code already parsed.", "enter"},
      {"actor A { update {} update {} }", "update code already parsed.", "update"},
      {"actor A { leave {} leave {} }", "leave code already parsed.", "leave"},
      {"actor A { abstract Float }", "<abstract> without gadget", "Float"},
      {"actor A { 5 }", "unrecognized token: ", "5"},
      {"actor A { \"state\" B {} }", "unrecognized token: ", "state"},
      {"actor A { state 5 {} }", "Must be identifier after <state>: ", "5"},
      {"actor A { state B {} state B {} }", "State already defined: ", "B"},
      {"actor A { state B (5) {} }", "state arg must be either <auto> or string", "5"},
      {"actor A { state B (\"b\") [auto] {} }", "{ expected; found ", "["},
      {"actor A { gadget NoSuch }", "Class NoSuch is not registered.", "NoSuch"},
      {"actor A { gadget Actor }", "Class Actor must be Gadget.", "Actor"},
      {"actor A { gadget Float\n gadget Float }", "Gadget name Float already defined: ", "Float"},
      {"actor A { gadget Float f state B { gadget Float g } gadget Timer f }", "Gadget name f already defined: ",
       "Timer"},
      {"actor A { node 5 d (\"x\") }", "noderef type must be identifier", "5"},
      {"actor A { node eGroup 5 (\"x\") }", "noderef name must be identifier", "5"},
      {"actor A { node eGroup d (x) }", "noderef mask must be string", "x"},
      {"actor A { node eGroup me (\"x\") }", "noderef me is reserved", "me"},
      {"actor A { node eGroup world (\"x\") }", "noderef world is invalid", "world"},
      {"actor A { node eGroup d (\"x\") node eGroup d (\"y\") }", "noderef d already defined elsewhere: ", "d"},
      {"actor A { node NoSuch d (\"x\") }", "Class NoSuch is not registered.", "NoSuch"},
      {"actor A { node Float d (\"x\") }", "Class Float is not eNode or its child.", "Float"},
      {"actor A { node eGroup d (\"x\") state B { node ePivot d (\"y\") } }", "invalid noderef type", "ePivot"},
      {"actor A { when me.hit() {} when me.hit() {} }", "when already defined.", "me"},
      {"actor A { when 5 .hit() {} }", "First param of when must be identifier or string.", "5"},
      {"actor A { when timer() {} }", "syntax error: \"when gadget.event()\" ", "timer"},
      {"actor A { when Hero() {} }", "syntax error: \"when Script.message()\" ", "Hero"},
      {"actor A { when foo.bar() {} }", "event foo.bar not exported by any gadget.", "foo"},
  });
}

// after() needs a positive float, so 0, -1 and a name fail; owner is refused in enter, leave and
// the root update, and super needs a super actor.
TEST(ParserErrorsDeathTest, Code) {
  expectErrors({
      {"actor A { enter after (0) {} }", "positive float expected", "0"},
      {"actor A { enter after (-1) {} }", "positive float expected", "-1"},
      {"actor A { enter after (x) {} }", "positive float expected", "x"},
      {"actor A { enter shift Nope }", "state Nope cannot be found.", "Nope"},
      {"actor A { state B {} enter shift A::C }", "state A::C cannot be found.", "A"},
      {"actor A { enter owner }", "owner in enter block.", "owner"},
      {"actor A { leave owner }", "owner in leave block.", "owner"},
      {"actor A { update owner }", "owner in root update.", "owner"},
      {"actor A { enter super }", "no super actor.", "super"},
      {"actor A { enter send me.5 }", "must be identifier for msg name: ", "5"},
      {"actor A { enter send door.open }", "noderef door not found.", "door"},
      {"actor A { enter mcast A.5() }", "must be identifier for mcast", "5"},
      {"actor A { enter mcast 5 .go() }", "must be identifier or string for mcast target", "5"},
      {"actor A { enter bcast 5() }", "must be identifier for bcast msg name", "5"},
      {"actor A { enter 5 .go }", "Must be identifier: ", "5"},
      {"actor A { enter timer.5 }", "Must be identifier: ", "5"},
      {"actor A { enter timer.set.5 }", "Must be identifier: ", "5"},
      {"actor A { enter { timer.set(1) ", "Must be identifier: ", "<eof>"},
      {"actor A { enter foo.bar }", "msg foo.bar not exported by any gadget.", "foo"},
      {"actor A { enter if (& timer.elapsed(1)) {} }", "unexpected AND op", "&"},
      {"actor A { enter if (timer.elapsed(1) timer.elapsed(2)) {} }", "'&' expected.", "timer"},
      {"actor A { enter if (foo.bar) {} }", "status foo.bar not exported by any gadget.", "foo"},
      {"actor A { enter if timer.elapsed(1) {} }", "( expected; found ", "timer"},
      {"actor A { enter timer.set }", "timer.set requires eFloat parameter.", "timer"},
      {"actor A { gadget Lever l\n enter if (l.isDown.x) {} }", "'&' expected.", ".", true},
  });
}

// when blocks refuse owner and super with NOT IMPLEMENTED, checked by message alone with no token
// pattern.
TEST(ParserErrorsDeathTest, WhenClauseCodeRefusesOwnerAndSuper) {
  EXPECT_EXIT(compileText("actor A { state B { when me.hit() owner } }"), ::testing::ExitedWithCode(1),
              "NOT IMPLEMENTED: owner in when block\\.");
  EXPECT_EXIT(compileText("actor A { when me.hit() super }"), ::testing::ExitedWithCode(1),
              "NOT IMPLEMENTED: super in when block\\.");
}

// The section must be an identifier, each value kind has its own check, misc and anim keys cannot
// repeat, and Lever gadget properties check int, gadget and node values.
TEST(ParserErrorsDeathTest, Properties) {
  expectErrors({
      {"actor A { prop \"s\".x = 1 }", "property section must be identifier.", "s"},
      {"actor A { prop anim.", "open prop: ", "anim"},
      {"actor A { prop anim.x", "invalid property: ", "anim"},
      {"actor A { prop anim.5 = 1 }", "invalid prop: ", "anim"},
      {"actor A { prop anim.x 1 }", "invalid property: ", "anim"},
      {"actor A { prop anim.speed = 3 }", "property \"speed = 3\" not exported by any gadget.", "anim"},
      {"actor A { prop anim.useRandomFrame = yes }", "invalid bool property yes", "yes"},
      {"actor A { prop anim.useRandomFrame = 2 }", "invalid bool property 2", "2"},
      {"actor A { prop anim.blendTime = REPEAT }", "float prop requires float const.", "REPEAT"},
      {"actor A { prop anim.blendTime = x }", "invalid float property x", "x"},
      {"actor A { prop anim.loopType = x }", "invalid int property x", "x"},
      {"actor A { prop misc.x = 1 prop misc.x = 2 }", "propery misc.x already defined elsewhere: ", "misc"},
      {"actor A { prop anim.blendTime = 1 prop anim.blendTime = 2 }",
       "propery anim.blendTime already defined elsewhere: ", "anim"},
      {"actor A { prop misc.s = \"a\" 5 }", "unrecognized token: ", "5"},
      {"actor A { gadget Lever l\n prop l.on = HALF }", "bool prop requires int const.", "HALF", true},
      {"actor A { gadget Lever l\n prop l.count = HALF }", "int prop requires int const.", "HALF", true},
      {"actor A { gadget Lever l\n prop l.partner = 5 }", "invalid gadget property 5", "5", true},
      {"actor A { gadget Lever l\n prop l.partner = FAST }", "invalid gadget property 3", "FAST", true},
      {"actor A { gadget Lever l\n prop l.door = \"d\" }", "invalid node property d", "d", true},
      {"actor A { gadget Lever l\n prop l.door = nope }", "noderef nope not found.", "nope", true},
      {"actor A { gadget Lever l\n node eNode n (\"n\") prop l.door = n }", "invalid node type. must be eGroup", "n", true},
  });
}

// When an argument does not parse, the message lists the accepted parameter types joined by "/"; a
// noderef argument must match the declared class, here eGroup.
TEST(ParserErrorsDeathTest, Arguments) {
  expectErrors({
      {"actor A { state B {} enter shift B [x] }", "I don't know how to parse eFloatTriple/eFloatPair/eFloat", "x"},
      {"actor A { prop misc.xref = 1 state B {} enter shift B [1] }", "<shift> not exported by any gadget.", "["},
      {"actor A { gadget Lever l\n enter l.m(\"s\") }", "I don't know how to parse < no param >/eFloat", "s", true},
      {"actor A { gadget Lever l\n enter l.push(1, x) }", "must be number: ", "x", true},
      {"actor A { gadget Lever l\n enter l.push(1, 2 3) }", ", expected; found ", "3", true},
      {"actor A { gadget Lever l\n node eNode d (\"d\") enter l.aim(d) }", "noderef d must be eGroup", "d", true},
      {"actor A { gadget Lever l\n enter l.pick(nobody) }", "I don't know how to parse Float/eString2", "nobody",
       true},
      {"actor A { node eGroup d (\"d\") enter send d.open }", "msg open not exported by eGroup.", "open"},
  });
}

}  // namespace
