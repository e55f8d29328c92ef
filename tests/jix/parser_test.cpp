// What the compiler builds from inline sources: the file level, state
// bodies, code and properties.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "compiler_fixtures.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "jix/Anim.h"
#include "jix/ControlInstructions.h"
#include "jix/Float.h"
#include "jix/GadgetInstructions.h"
#include "jix/SendInstructions.h"
#include "jix/ShiftInstruction.h"
#include "jix/Timer.h"
#include "tests/support/stream_capture.h"

namespace {

// Renders each declaration as "name:Type@slot " ("?" when no type is set), so whole lists compare
// as one string.
std::string decls(State* state) {
  std::string text;
  for (const GadgetDecl& d : state->_gadgets)
    text += std::string(d.name.c_str()) + ":" + (d.type ? d.type->name : "?") + "@" + std::to_string(d.slot) + " ";
  return text;
}

TEST(ParserTest, AFreshActorHasTheDefaultGadgetsAndMe) {
  eRef<Namespace> s = compileText("persistent actor Door {}");
  ASSERT_TRUE(s);
  EXPECT_STREQ(s->_name.c_str(), "Door");
  EXPECT_TRUE(s->_persistent);
  // An inline source is named "?" followed by its own text.
  EXPECT_STREQ(s->_sourceName.c_str(), "?persistent actor Door {}");
  EXPECT_EQ(s->_gadgetSlots, 3);
  EXPECT_EQ(s->_nodeRefSlots, 1);
  ASSERT_EQ(s->_gadgets.count, 3);
  EXPECT_EQ(s->_gadgets[0].type, &Anim::typeInfo);
  EXPECT_EQ(s->_gadgets[1].type, &Timer::typeInfo);
  EXPECT_STREQ(s->_gadgets[2].name.c_str(), "eActorCollision");
  // Only the first 30 characters are compared, enough to see the order and slots of anim and
  // timer.
  EXPECT_EQ(decls(s).substr(0, 30), "anim:Anim@0 timer:Timer@1 eAct");
  ASSERT_EQ(s->_nodeRefs.count, 1);
  EXPECT_STREQ(s->_nodeRefs[0]->_name.c_str(), "me");
  EXPECT_EQ(s->_nodeRefs[0]->_class, &Actor::typeInfo);
  // The single mask "." belongs to "me", the actor's own node.
  ASSERT_EQ(s->_masks.count, 1);
  EXPECT_STREQ(s->_masks[0].c_str(), ".");
  EXPECT_FALSE(compileText("actor Door {}")->_persistent);
}

TEST(ParserTest, StatesTheirModifiersArgumentsAndDepths) {
  eRef<Namespace> s = compileText(
      "actor A {\n"
      "  default state idle {}\n"
      "  terminal state run [auto] (\"run_loop\") {\n"
      "    state fast ( ) { default state faster [\"p\"] {} }\n"
      "  }\n"
      "}\n");
  ASSERT_EQ(s->_children.count, 2);
  State* idle = s->_children[0];
  State* run = s->_children[1];
  EXPECT_TRUE(idle->_default);
  EXPECT_FALSE(idle->_terminal);
  EXPECT_FALSE(run->_default);
  EXPECT_TRUE(run->_terminal);
  // "[auto]" takes the state's own name as the prefix, and the quoted text in parentheses becomes
  // the animation name.
  EXPECT_STREQ(run->_animPrefix.c_str(), "run");
  EXPECT_STREQ(run->_animName.c_str(), "run_loop");
  State* fast = run->findChild("fast");
  ASSERT_TRUE(fast);
  // Empty parentheses use the state's name as the animation name and leave the prefix empty; ["p"]
  // sets the prefix directly.
  EXPECT_STREQ(fast->_animName.c_str(), "fast");
  EXPECT_TRUE(fast->_animPrefix.isEmpty());
  State* faster = fast->findChild("faster");
  ASSERT_TRUE(faster);
  EXPECT_STREQ(faster->_animPrefix.c_str(), "p");
  // Depth counts states from the actor: A 0, run 1, fast 2, faster 3.
  EXPECT_EQ(s->_depth, 0);
  EXPECT_EQ(run->_depth, 1);
  EXPECT_EQ(faster->_depth, 3);
  EXPECT_EQ(faster->_owner, fast);
  EXPECT_STREQ(faster->getFullName().c_str(), "A::run::fast::faster");
}

TEST(ParserTest, GadgetAndNodeDeclarationsTakeSlotsInFileOrder) {
  eRef<Namespace> s = compileText(
      "actor A {\n"
      "  gadget Float counter\n"
      "  node eGroup door (\"../door\")\n"
      "  state B {\n"
      "    gadget Float\n"
      "    gadget Float counter\n"  // an enclosing state's name may be used again
      "    node eGroup door (\"../other\")\n"
      "    node eNode lamp (\"lamp\")\n"
      "  }\n"
      "}\n");
  // Slots 0 to 2 hold the defaults, so the actor's "counter" takes 3.
  EXPECT_EQ(decls(s).substr(decls(s).find("counter")), "counter:Float@3 ");
  // An unnamed gadget is named after its type; the inner "counter" takes a new slot, 5, rather
  // than reusing 3.
  EXPECT_EQ(decls(s->_children[0]), "Float:Float@4 counter:Float@5 ");
  EXPECT_EQ(s->_gadgetSlots, 6);
  // "me", "door" and "lamp": the inner "door" reuses the outer reference and only changes its
  // mask.
  EXPECT_EQ(s->_nodeRefSlots, 3);
  ASSERT_EQ(s->_masks.count, 3);
  // The sub-state's door is the outer one with a new path for the whole actor.
  EXPECT_STREQ(s->_masks[1].c_str(), "../other");
  EXPECT_STREQ(s->_masks[2].c_str(), "lamp");
  // Only "lamp" is a new reference on state B.
  EXPECT_EQ(s->_children[0]->_nodeRefs.count, 1);
}

TEST(ParserTest, ASendToAPathAddsAReferenceInEachPass) {
  eRef<Namespace> s = compileText("actor A { enter send \"door\".open() }");
  EXPECT_EQ(s->_nodeRefSlots, 3);
  ASSERT_EQ(s->_nodeRefs.count, 3);
  EXPECT_STREQ(s->_masks[1].c_str(), "/*/door");
  EXPECT_STREQ(s->_masks[2].c_str(), "/*/door");
  NodeRefSendInstruction* send = eKindCast<NodeRefSendInstruction>(s->_enter.get());
  ASSERT_TRUE(send);
  // The second pass's reference is the one kept.
  EXPECT_EQ(send->_reference, s->_nodeRefs[2]);
  EXPECT_EQ(send->_reference->_slot, 2);
  EXPECT_EQ(send->_reference->_class, &Actor::typeInfo);
  const std::string first = s->_nodeRefs[1]->_name.c_str(), second = s->_nodeRefs[2]->_name.c_str();
  // Generated names start with '#' and a number; the second pass's number is one higher.
  EXPECT_EQ(first[0], '#');
  EXPECT_EQ(std::stoi(second.substr(1)), std::stoi(first.substr(1)) + 1);
  EXPECT_STREQ(send->_message.c_str(), "open");
  EXPECT_FALSE(send->_argument);
}

TEST(ParserTest, McastAndBcastAreReportedOncePerPass) {
  // Deprecation notes go to standard output and are captured here.
  StreamCapture out(std::cout);
  eRef<Namespace> s = compileText("actor A { enter { mcast Door.open() mcast \"do\".close() bcast ping() } }");
  BlockInstruction* block = eKindCast<BlockInstruction>(s->_enter.get());
  ASSERT_TRUE(block);
  ASSERT_EQ(block->_statements.count, 3);
  // A class name after mcast builds the class form, a quoted path the instance form.
  EXPECT_TRUE(eKindCast<McastClassInstruction>(block->_statements[0].get()));
  EXPECT_TRUE(eKindCast<McastInstanceInstruction>(block->_statements[1].get()));
  EXPECT_TRUE(eKindCast<BcastInstruction>(block->_statements[2].get()));
  // The source name in the note is cut short with "..." and followed by the line number.
  const std::string name = "?actor A { enter { mcast Door.open() mcas...";
  const std::string once = " *** INFO: mcast is deprecated: " + name + "(1): Door\n" +
                           " *** INFO: mcast is deprecated: " + name + "(1): do\n" +
                           " *** INFO: bcast is deprecated: " + name + "(1): ping\n";
  // Each pass prints all three notes, so the output is the same three lines twice.
  EXPECT_EQ(out.text(), once + once);
}

TEST(ParserTest, BlocksBranchesDelaysAndConditions) {
  eRef<Namespace> s = compileText(
      "actor A {\n"
      "  gadget Float f\n"
      "  enter {}\n"
      "  update { timer.set(2) }\n"
      "  leave {\n"
      "    if (f.eq(1) & !f.gt(2) && timer.elapsed(3)) f.inc else after (2.5) { f.dec f.inc }\n"
      "    if (!f.eq(f)) f.set(f)\n"
      "  }\n"
      "}\n");
  // An empty block becomes an empty instruction, and a block of one statement becomes that
  // statement.
  EXPECT_TRUE(eKindCast<EmptyVoidInstruction>(s->_enter.get()));
  MsgInstruction* set = eKindCast<MsgInstruction>(s->_update.get());
  ASSERT_TRUE(set);
  // "timer" is the default gadget in slot 1, and the number 2 becomes an eFloat argument.
  EXPECT_EQ(set->_slot, 1);
  eFloat* two = eKindCast<eFloat>(set->_argument.get());
  ASSERT_TRUE(two);
  EXPECT_EQ(two->_value, 2.0f);
  BlockInstruction* leave = eKindCast<BlockInstruction>(s->_leave.get());
  ASSERT_TRUE(leave);
  ASSERT_EQ(leave->_statements.count, 2);
  IfElseInstruction* branch = eKindCast<IfElseInstruction>(leave->_statements[0].get());
  ASSERT_TRUE(branch);
  // a & !b && c: the pairs (a & !b) & c, one chain of three terms.
  AndInstruction* chain = eKindCast<AndInstruction>(branch->_condition.get());
  ASSERT_TRUE(chain);
  ASSERT_EQ(chain->_terms.count, 3);
  EXPECT_TRUE(eKindCast<StatusInstruction>(chain->_terms[0].get()));
  EXPECT_TRUE(eKindCast<NotInstruction>(chain->_terms[1].get()));
  StatusInstruction* elapsed = eKindCast<StatusInstruction>(chain->_terms[2].get());
  ASSERT_TRUE(elapsed);
  EXPECT_EQ(elapsed->_slot, 1);
  AfterInstruction* after = eKindCast<AfterInstruction>(branch->_else.get());
  ASSERT_TRUE(after);
  EXPECT_EQ(after->_delay, 2.5f);
  EXPECT_TRUE(eKindCast<BlockInstruction>(after->_statement.get()));
  IfInstruction* second = eKindCast<IfInstruction>(leave->_statements[1].get());
  ASSERT_TRUE(second);
  // An if without else builds the plain kind, not the if-else one.
  EXPECT_FALSE(eKindCast<IfElseInstruction>(second));
  // A gadget name for a Float argument.
  MsgInstruction* copy = eKindCast<MsgInstruction>(second->_body.get());
  ASSERT_TRUE(copy);
  GadgetRef* ref = eKindCast<GadgetRef>(copy->_argument.get());
  ASSERT_TRUE(ref);
  // The gadget "f" follows the three defaults, so its reference carries slot 3.
  EXPECT_EQ(ref->_slot, 3);
}

// Growth leaves room for dozens of entries in every list; a compiled script
// keeps only what it holds, however many states it has.
TEST(ParserTest, CompiledListsKeepNoGrowthRoom) {
  eRef<Namespace> s = compileText(
      "actor A {\n"
      "  gadget Float f\n"
      "  node Actor gate (\"../gate\")\n"
      "  prop misc.mesh = \"body\"\n"
      "  prop anim.blendTime = 0.5\n"
      "  when me.hit() { f.inc f.dec }\n"
      "  default state Closed { gadget Float g  update { g.inc send gate.open } }\n"
      "  state Open { enter { f.set(1) f.inc } update shift Closed [5, 0.5] }\n"
      "}\n");
  // The actor and both states are checked alike, each with lists of a different size.
  std::vector<State*> states{s.get(), s->findChild("Closed"), s->findChild("Open")};
  for (State* st : states) {
    ASSERT_TRUE(st);
    EXPECT_EQ(st->_children.max, st->_children.count) << st->_name.c_str();
    EXPECT_EQ(st->_sections.max, st->_sections.count) << st->_name.c_str();
    for (StringSection* section : st->_sections) EXPECT_EQ(section->_items.max, section->_items.count);
    EXPECT_EQ(st->_properties.max, st->_properties.count) << st->_name.c_str();
    EXPECT_EQ(st->_whens.max, st->_whens.count) << st->_name.c_str();
    EXPECT_EQ(st->_nodeRefs.max, st->_nodeRefs.count) << st->_name.c_str();
    EXPECT_EQ(st->_gadgets.max, st->_gadgets.count) << st->_name.c_str();
  }
  EXPECT_EQ(s->_whens.count, 1);
  BlockInstruction* enter = eKindCast<BlockInstruction>(states[2]->_enter.get());
  ASSERT_TRUE(enter);
  // The two statements of Open's enter leave a block whose capacity is exactly 2.
  EXPECT_EQ(enter->_statements.max, 2);
  ShiftInstruction* shift = eKindCast<ShiftInstruction>(states[2]->_update.get());
  ASSERT_TRUE(shift);
  // "[5, 0.5]" is one parameter, a pair, so the list has room for one.
  EXPECT_EQ(shift->_request.params.max, 1);
}

TEST(ParserTest, StaticGadgetsAnswerByTheirInstance) {
  // "rnd" and "log" are used without being declared in the script.
  eRef<Namespace> s = compileText("actor A { enter if (rnd.random(0.5)) log.print(\"hi\") }");
  IfInstruction* branch = eKindCast<IfInstruction>(s->_enter.get());
  ASSERT_TRUE(branch);
  StaticStatusInstruction* status = eKindCast<StaticStatusInstruction>(branch->_condition.get());
  ASSERT_TRUE(status);
  // The instructions hold the gadget instance itself, whose type names it.
  EXPECT_STREQ(status->_gadget->getTypeInfo()->name, "Rnd");
  StaticMsgInstruction* print = eKindCast<StaticMsgInstruction>(branch->_body.get());
  ASSERT_TRUE(print);
  EXPECT_STREQ(print->_gadget->getTypeInfo()->name, "Log");
  ASSERT_TRUE(eKindCast<eString2>(print->_argument.get()));
}

// Targets and scopes of shifts from the states of a three-level tree.
TEST(ParserTest, ShiftTargetsAndScopes) {
  eRef<Namespace> s = compileText(
      "actor A {\n"
      "  state B {\n"
      "    state C { state D { enter { shift E shift B shift C shift B::E shift F::E } } }\n"
      "    state E {}\n"
      "  }\n"
      "  state F { state E {} }\n"
      "}\n");
  State* b = s->findChild("B");
  State* c = b->findChild("C");
  State* d = c->findChild("D");
  State* e = b->findChild("E");
  State* fe = s->findChild("F")->findChild("E");
  BlockInstruction* block = eKindCast<BlockInstruction>(d->_enter.get());
  ASSERT_TRUE(block);
  ASSERT_EQ(block->_statements.count, 5);
  struct Expected {
    State* target;
    State* scope;
  } expected[] = {{e, b}, {b, s}, {c, b}, {e, b}, {fe, s}};
  for (int32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    ShiftInstruction* shift = eKindCast<ShiftInstruction>(block->_statements[i].get());
    ASSERT_TRUE(shift);
    EXPECT_EQ(shift->_request.target, expected[i].target);
    EXPECT_EQ(shift->_request.scope, expected[i].scope);
    // None of these shifts has brackets, so no parameters are made.
    EXPECT_EQ(shift->_request.params.count, 0);
  }
}

TEST(ParserTest, ShiftParametersOfTheAnimationGadget) {
  eRef<Namespace> s =
      compileText("actor A { state B {} enter { shift B [5] shift B [5, 0.5] shift B [1, 2, 3] } }");
  BlockInstruction* block = eKindCast<BlockInstruction>(s->_enter.get());
  ASSERT_TRUE(block);
  auto param = [&](int32_t i) -> eRefCounter* {
    ShiftInstruction* shift = eKindCast<ShiftInstruction>(block->_statements[i].get());
    // Accepts only a single parameter on slot 0, the animation gadget; otherwise null, which fails
    // the checks below.
    if (!shift || shift->_request.params.count != 1 || shift->_request.params[0].slot != 0) return nullptr;
    return shift->_request.params[0].value;
  };
  // One number becomes an eFloat, three a triple.
  eFloat* one = eKindCast<eFloat>(param(0));
  ASSERT_TRUE(one);
  EXPECT_EQ(one->_value, 5.0f);
  // The pair the animation gadget declares after its triple.
  eFloatPair* pair = eKindCast<eFloatPair>(param(1));
  ASSERT_TRUE(pair);
  EXPECT_EQ(pair->_first, 5.0f);
  EXPECT_EQ(pair->_second, 0.5f);
  eFloatTriple* triple = eKindCast<eFloatTriple>(param(2));
  ASSERT_TRUE(triple);
  EXPECT_EQ(triple->getPoint().z, 3.0f);
}

TEST(ParserDeathTest, APassOneErrorComesBeforeAnUndeclaredProperty) {
  // The stray ")" is a syntax error found in the first pass, so it is reported instead of the
  // property of the undeclared "nobody".
  EXPECT_EXIT(compileText("actor A { prop nobody.x = 1 enter { timer.set(1) ) }"), ::testing::ExitedWithCode(1),
              compileErrorPattern("Must be identifier: ", ")"));
}

TEST(ParserDeathTest, StatesNestDeeperThanAnActorsPath) {
  std::string source = "actor A {";
  // Sixteen nested states put S16 at depth 16, which is refused at its name; the source need not
  // close for that.
  for (int i = 1; i <= 16; ++i) source += " state S" + std::to_string(i) + " {";
  EXPECT_EXIT(compileText(source), ::testing::ExitedWithCode(1),
              compileErrorPattern("states nested deeper than 16: ", "S16"));
  std::string fits = "actor A {";
  for (int i = 1; i <= 15; ++i) fits += " state S" + std::to_string(i) + " {";
  // Fifteen states plus the actor need sixteen closing braces; S15 at depth 15 compiles.
  fits += std::string(16, '}');
  EXPECT_EQ(compileText(fits)->_children.count, 1);
}

TEST(ParserDeathTest, CodeNestsNoDeeperThanTheBound) {
  const std::string deep = "actor A { enter " + std::string(64, '{') + std::string(64, '}') + " }";
  // Sixty-four nested empty blocks are accepted and collapse to one empty instruction.
  EXPECT_TRUE(eKindCast<EmptyVoidInstruction>(compileText(deep)->_enter.get()));
  // The 65th opening brace is refused as soon as it is read, so no closing braces are needed.
  const std::string deeper = "actor A { enter " + std::string(65, '{');
  EXPECT_EXIT(compileText(deeper), ::testing::ExitedWithCode(1),
              compileErrorPattern("code nested deeper than 64: ", "{"));
}

}  // namespace
