/*
 * Tests the script instruction tree as it runs for one actor: blocks, message and status sends,
 * "&", "!", if and if-else, shift, owner, super and after. It also checks how instructions print
 * as script text, how a CodeAction visitor walks them, how an eCloner copies them, and that a
 * message statement allocates nothing once warmed. execute gives back the shift request that ends
 * a run, or null, and evaluate gives a bool. The Code fixture's Teller gadgets record what they
 * hear, how often they are asked, and the last sender and argument, which the tests read to see
 * what ran.
 */
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "core/lang/Cloner.h"
#include "core/lang/Values.h"
#include "core/platform/mem.h"
#include "jix/CodeAction.h"
#include "jix/ControlInstructions.h"
#include "jix/GadgetInstructions.h"
#include "jix/NodeRef.h"
#include "jix/ShiftInstruction.h"
#include "script_fixtures.h"

namespace {

// An actor "hero" with the gadgets anim (slot 0) and counter (slot 1) and an
// empty slot 2.
struct Code : ::testing::Test {
  eRef<Actor> actor = new Actor(eString("hero"), nullptr);
  eRef<State> root = new State(eString("root"), nullptr);
  Teller* anim = new Teller;
  Teller* counter = new Teller;
  // The context is built from actor, which is declared earlier and so already exists.
  ExecContext context{actor};

  Code() {
    root->_depth = 0;
    declare(root, actor, 0, anim, "anim");
    declare(root, actor, 1, counter, "counter");
    // An empty reference makes slot 2 exist without a gadget in it.
    actor->_gadgets.append(eRef<Gadget>());
  }

  // Builds a status test on a slot; the name defaults to "isOn" and the argument to none.
  static StatusInstruction* status(int32_t slot, eRefCounter* argument = nullptr, const char* name = "isOn") {
    return new StatusInstruction(slot, eString(name), argument);
  }
  static MsgInstruction* msg(int32_t slot, const char* name, eRefCounter* argument = nullptr) {
    return new MsgInstruction(slot, eString(name), argument);
  }
  // Statements are appended in list order, which is the order they run.
  static BlockInstruction* block(std::initializer_list<VoidInstruction*> statements) {
    BlockInstruction* b = new BlockInstruction;
    for (VoidInstruction* s : statements) b->append(s);
    return b;
  }
};

TEST_F(Code, StatementsAndConditionsRun) {
  // A block ends at the first shift request; what follows is not run.
  ShiftInstruction* shift = new ShiftInstruction(root, nullptr);
  eRef<VoidInstruction> shiftFirst = block({shift, msg(1, "inc")});
  // The result is the shift's own request object, and the message after it never runs, so counter
  // hears nothing.
  EXPECT_EQ(shiftFirst->execute(context), &shift->_request);
  EXPECT_EQ(counter->heard, "");
  eRef<VoidInstruction> twoSends = block({msg(1, "inc"), msg(1, "dec")});
  EXPECT_EQ(twoSends->execute(context), nullptr);
  // Each message adds its name and "() " to heard, in the order sent.
  EXPECT_EQ(counter->heard, "inc() dec() ");
  EXPECT_EQ(counter->lastSender, actor.get());

  // "&" asks the right side only when the left holds.
  eRef<BoolInstruction> both = new AndInstruction(status(0), status(1));
  EXPECT_FALSE(both->evaluate(context));
  EXPECT_EQ(anim->asked, 1);
  EXPECT_EQ(counter->asked, 0);
  anim->on = counter->on = true;
  EXPECT_TRUE(both->evaluate(context));
  EXPECT_EQ(counter->asked, 1);
  // A longer chain stops at its first term that fails, left to right.
  eRef<AndInstruction> chain = new AndInstruction(status(0), status(1));
  chain->append(status(0));
  counter->on = false;
  EXPECT_FALSE(chain->evaluate(context));
  EXPECT_EQ(anim->asked, 3);
  EXPECT_EQ(counter->asked, 2);
  counter->on = true;
  // With both on, all three terms run: anim goes 3 to 5 and counter 2 to 3.
  EXPECT_TRUE(chain->evaluate(context));
  EXPECT_EQ(anim->asked, 5);
  EXPECT_EQ(counter->asked, 3);

  // A node reference whose entry is empty: false without asking, so "!" holds.
  eRef<NodeRef> unlinked = new NodeRef(eString("door"), nullptr, 0);
  // The node reference points at entry 0 of the actor's node table, which holds null.
  actor->_nodes.append(nullptr);
  eRef<BoolInstruction> notLinked = new NotInstruction(status(1, unlinked));
  EXPECT_TRUE(notLinked->evaluate(context));
  EXPECT_EQ(counter->asked, 3);

  // if and if-else give the chosen branch's result.
  ShiftInstruction* then = new ShiftInstruction(root, nullptr);
  ShiftInstruction* otherwise = new ShiftInstruction(nullptr, root);
  // Slot 2 is empty, so the condition is false and execute gives null without running the shift.
  eRef<VoidInstruction> ifOff = new IfInstruction(status(2), new ShiftInstruction(root, root));
  EXPECT_EQ(ifOff->execute(context), nullptr);
  eRef<IfElseInstruction> choice = new IfElseInstruction(status(0), then, otherwise);
  EXPECT_EQ(choice->execute(context), &then->_request);
  anim->on = false;
  // Turning anim off switches the choice to the else branch's request.
  EXPECT_EQ(choice->execute(context), &otherwise->_request);

  eRef<VoidInstruction> nothing = new EmptyVoidInstruction;
  eRef<BoolInstruction> always = new EmptyBoolInstruction;
  EXPECT_EQ(nothing->execute(context), nullptr);
  // An empty statement gives null and an empty condition holds.
  EXPECT_TRUE(always->evaluate(context));
}

TEST_F(Code, MissingGadgetsAndEntriesAreUnlinked) {
  // Slot 2 is empty, 7 lies past the table, -1 is none.
  for (int32_t slot : {2, 7, -1}) {
    eRef<BoolInstruction> ask = status(slot);
    eRef<VoidInstruction> send = msg(slot, "inc");
    EXPECT_FALSE(ask->evaluate(context)) << slot;
    EXPECT_EQ(send->execute(context), nullptr) << slot;
    EXPECT_EQ(ask->print(actor), eString("<null>.isOn()")) << slot;
    // A gadget reference to such a slot stops the call itself.
    eRef<GadgetRef> ref = new GadgetRef(slot);
    eRef<BoolInstruction> askWith = status(0, ref);
    eRef<VoidInstruction> sendWith = msg(1, "take", ref);
    // anim is switched on so that only the missing argument can keep the calls from being made.
    anim->on = true;
    EXPECT_FALSE(askWith->evaluate(context)) << slot;
    sendWith->execute(context);
  }
  // No call reached a gadget in any pass, neither the plain sends nor those carrying the
  // reference.
  EXPECT_EQ(anim->asked, 0);
  EXPECT_EQ(counter->heard, "");
}

TEST_F(Code, ReferenceArgumentsResolveForEachActor) {
  // One tree, two actors: a gadget reference delivers each actor's own instance.
  eRef<GadgetRef> animRef = new GadgetRef(0);
  eRef<VoidInstruction> take = msg(1, "take", animRef);
  eRef<Actor> second = new Actor(eString("twin"), nullptr);
  Teller* secondAnim = new Teller;
  Teller* secondCounter = new Teller;
  // The second actor's gadgets go into the same slots of the same root, so one instruction tree
  // serves both.
  declare(root, second, 0, secondAnim, "anim");
  declare(root, second, 1, secondCounter, "counter");
  ExecContext secondContext{second};
  take->execute(context);
  take->execute(secondContext);
  // Each context resolves slot 0 against its own actor's gadget table.
  EXPECT_EQ(counter->lastArgument, anim);
  EXPECT_EQ(secondCounter->lastArgument, secondAnim);
  // An argument is printed by its class name.
  EXPECT_EQ(secondCounter->heard, "take(Teller) ");

  // A linked node reference hands over the actor's node; a value goes as it is.
  eRef<eNode> door = new eNode(eString("door"), nullptr);
  // This fixture is fresh, so door lands in entry 0, the one doorRef names.
  actor->_nodes.append(door);
  eRef<NodeRef> doorRef = new NodeRef(eString("door"), nullptr, 0);
  eRef<BoolInstruction> ask = status(0, doorRef);
  anim->on = true;
  EXPECT_TRUE(ask->evaluate(context));
  EXPECT_EQ(anim->lastArgument, door.get());
  eRef<eFloat> value = new eFloat(2.5f);
  eRef<VoidInstruction> give = msg(1, "give", value);
  give->execute(context);
  // A plain value reaches the gadget as the same object, not a copy.
  EXPECT_EQ(counter->lastArgument, value.get());
}

TEST_F(Code, OwnerRunsTheNearestEnclosingUpdate) {
  // root [update] > A > B [update: owner]: the owner's owner's code runs,
  // never B's own.
  State* a = child(root, "A");
  State* b = child(a, "B");
  root->_update = new TestCode("root.loop");
  b->_update = new TestCode("B.loop");
  // Spy::log is static, so it is cleared before reading what the TestCode runs add to it.
  Spy::log.clear();
  eRef<VoidInstruction> owner = new OwnerUpdateInstruction(b);
  // A has no update, so the search above B goes on to root.
  EXPECT_EQ(owner->execute(context), nullptr);
  EXPECT_EQ(Spy::log, "root.loop ");
  // The result of that code comes back; none at all gives null.
  root->_update = new TestCode("shift", a);
  EXPECT_EQ(owner->execute(context), &static_cast<TestCode*>(root->_update.get())->_request);
  root->_update = nullptr;
  EXPECT_EQ(owner->execute(context), nullptr);
  // super and owner run their code with the same context.
  TestCode* code = new TestCode("inner", a);
  eRef<VoidInstruction> super = new SuperInstruction(code);
  eRef<VoidInstruction> ownerCode = new OwnerInstruction;
  // The code is set straight into the field because the constructor used here takes none.
  static_cast<OwnerInstruction*>(ownerCode.get())->_code = code;
  EXPECT_EQ(super->execute(context), &code->_request);
  EXPECT_EQ(ownerCode->execute(context), &code->_request);
}

TEST_F(Code, PrintsAsScriptText) {
  State* b = child(root, "B");
  eRef<ShiftInstruction> shiftWith = new ShiftInstruction(b, root);
  // Each parameter pairs a gadget slot with a value; slot 2 has no gadget and the value is null,
  // so that pair prints as "[ / ]".
  shiftWith->_request.params.append(ShiftParam{0, new eFloat(1)});
  shiftWith->_request.params.append(ShiftParam{2, nullptr});
  eRef<OwnerInstruction> owner = new OwnerInstruction;
  owner->_code = msg(1, "inc");
  eRef<AndInstruction> threeTerms = new AndInstruction(status(0), new NotInstruction(status(1)));
  threeTerms->append(status(1));
  const struct {
    eRef<BaseInstruction> code;
    const char* text;
  } cases[] = {
      {new IfInstruction(status(0, nullptr, "isFinished"), msg(1, "inc")), "if ( anim.isFinished() ) counter.inc()"},
      {block({new TestCode("a()"), new TestCode("b()"), new TestCode("c()")}), "a()\nb()\nc()"},
      {status(0, new eFloat(3)), "anim.isOn( eFloat )"},
      {msg(1, "take", new GadgetRef(0)), "counter.take( GadgetRef )"},
      {new ShiftInstruction(nullptr, nullptr), "shift < EMPTY_STATE >"},
      {shiftWith, "shift B [anim / eFloat] [ / ]"},
      {new AfterInstruction(1.5f, msg(1, "inc")), "after  1.50 counter.inc()"},
      {new AfterInstruction(-12.25f, nullptr), "after-12.25 <null>"},
      {new IfElseInstruction(status(0), msg(1, "a"), msg(1, "b")), "if ( anim.isOn() )  counter.a(); else counter.b()"},
      {new AndInstruction(status(0), new NotInstruction(status(1))), "anim.isOn() & !counter.isOn()"},
      {threeTerms, "anim.isOn() & !counter.isOn() & counter.isOn()"},
      {new SuperInstruction(msg(1, "inc")), "super\n {counter.inc() }\n"},
      {owner, "owner\n {counter.inc() }\n"},
      {new OwnerUpdateInstruction(b), "owner\n"},
      {new EmptyVoidInstruction, "<empty>"},
      {new EmptyBoolInstruction, "<empty>"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::string(c.code->print(actor).c_str()), c.text);

  // A block writes no line of its own: its statements at indent + 4.
  eRef<VoidInstruction> two = block({msg(1, "a"), new IfInstruction(status(0), msg(1, "b"))});
  std::ostringstream os;
  // An indent of 2 puts each statement at 6 spaces, and the if prints on one line.
  two->dump(actor, os, 2);
  EXPECT_EQ(os.str(), "      counter.a()\n      if ( anim.isOn() ) counter.b()\n");
}

// Names each instruction of a tree, notes the visits and answers what the
// case asks of a name (0 by default).
struct CodeWalk : CodeAction {
  // Maps each instruction to its label; an unnamed instruction reads as an empty label.
  std::map<const BaseInstruction*, std::string> names;
  // The answer each label returns to the walk; labels not listed answer 0.
  std::map<std::string, int32_t> answers;
  // Labels in visit order, separated by single spaces.
  std::string seen;

  template <class T>
  T* name(T* instruction, const char* label) {
    names[instruction] = label;
    return instruction;
  }
  // Notes the visit, then returns the case's answer, which decides how the walk goes on.
  int32_t visit(const BaseInstruction* i) {
    const std::string& n = names[i];
    seen += (seen.empty() ? "" : " ") + n;
    const auto it = answers.find(n);
    return it == answers.end() ? 0 : it->second;
  }
  int32_t visitVoid(VoidInstruction* i) override { return visit(i); }
  int32_t visitBool(BoolInstruction* i) override { return visit(i); }
};

TEST_F(Code, VisitorsWalkInTheOrderTheirAnswersAllow) {
  // B [ I(N(s1), m1), C [m2, m3], E(c, m4, m5), J(A(l, r), m8), F(m6), S(x), m7 ]
  CodeWalk w;
  eRef<VoidInstruction> tree = w.name(
      block({w.name(new IfInstruction(w.name(new NotInstruction(w.name(status(0), "s1")), "N"), w.name(msg(1, "m"), "m1")), "I"),
             w.name(block({w.name(msg(1, "m"), "m2"), w.name(msg(1, "m"), "m3")}), "C"),
             w.name(new IfElseInstruction(w.name(status(0), "c"), w.name(msg(1, "m"), "m4"), w.name(msg(1, "m"), "m5")), "E"),
             w.name(new IfInstruction(w.name(new AndInstruction(w.name(status(0), "l"), w.name(status(1), "r")), "A"),
                                      w.name(msg(1, "m"), "m8")),
                    "J"),
             w.name(new AfterInstruction(1, w.name(msg(1, "m"), "m6")), "F"),
             w.name(new SuperInstruction(w.name(msg(1, "m"), "x")), "S"), w.name(msg(1, "m"), "m7")}),
      "B");
  // With every answer 0, each node comes before its children; an "&" visits its right term before
  // its left, and the body of S is never visited.
  const std::string all = "B I N s1 m1 C m2 m3 E c m4 m5 J A r l m8 F m6 S m7";
  const struct {
    std::map<std::string, int32_t> answers;
    int32_t result;
    std::string seen;
  } cases[] = {
      {{}, 0, all},
      {{{"C", 1}}, 0, "B I N s1 m1 C E c m4 m5 J A r l m8 F m6 S m7"},
      {{{"m2", 1}}, 0, "B I N s1 m1 C m2 E c m4 m5 J A r l m8 F m6 S m7"},
      {{{"c", 1}}, 0, "B I N s1 m1 C m2 m3 E c m5 J A r l m8 F m6 S m7"},
      {{{"E", 1}}, 0, "B I N s1 m1 C m2 m3 E J A r l m8 F m6 S m7"},
      {{{"r", 1}}, 0, "B I N s1 m1 C m2 m3 E c m4 m5 J A r m8 F m6 S m7"},
      {{{"N", 1}}, 0, "B I N m1 C m2 m3 E c m4 m5 J A r l m8 F m6 S m7"},
      {{{"F", 1}}, 0, "B I N s1 m1 C m2 m3 E c m4 m5 J A r l m8 F S m7"},
      {{{"m7", 1}}, 0, all},
      {{{"m4", 2}}, 2, "B I N s1 m1 C m2 m3 E c m4"},
      {{{"l", 2}}, 2, "B I N s1 m1 C m2 m3 E c m4 m5 J A r l"},
      {{{"B", 2}}, 2, "B"},
  };
  for (const auto& c : cases) {
    w.answers = c.answers;
    w.seen.clear();
    EXPECT_EQ(tree->accept(&w), c.result) << c.seen;
    EXPECT_EQ(w.seen, c.seen);
  }
  // A chain of three terms is visited as its pairs (t0 & t1) & t2: the
  // chain is asked once per "&", each time before that "&"'s right term.
  eRef<AndInstruction> chain = w.name(new AndInstruction(w.name(status(0), "t0"), w.name(status(1), "t1")), "A");
  // Appending makes the chain the pair (t0 & t1) & t2.
  chain->append(w.name(status(0), "t2"));
  const struct {
    std::map<std::string, int32_t> answers;
    int32_t result;
    std::string seen;
  } chainCases[] = {
      {{}, 0, "A t2 A t1 t0"},      {{{"A", 1}}, 0, "A"},           {{{"t2", 1}}, 0, "A t2"},
      {{{"t1", 1}}, 0, "A t2 A t1"}, {{{"t1", 2}}, 2, "A t2 A t1"}, {{{"t0", 2}}, 2, "A t2 A t1 t0"},
      {{{"A", 2}}, 2, "A"},
  };
  for (const auto& c : chainCases) {
    w.answers = c.answers;
    w.seen.clear();
    EXPECT_EQ(chain->accept(&w), c.result) << c.seen;
    EXPECT_EQ(w.seen, c.seen);
  }

  // A leaf gives its answer back unchanged.
  eRef<VoidInstruction> leaf = w.name(msg(1, "m"), "leaf");
  // A leaf returns exactly what the visitor answered.
  for (int32_t answer : {0, 1, 2}) {
    w.answers = {{"leaf", answer}};
    EXPECT_EQ(leaf->accept(&w), answer);
  }
}

TEST_F(Code, ClonesCopyTheTreeAndShareWhatIsShared) {
  State* a = child(root, "A");
  eRef<State> rootCopy = new State(eString("root"), nullptr);
  State* aCopy = child(rootCopy, "A");
  eRef<Teller> log = new Teller;
  eRef<eFloat> value = new eFloat(4);
  eRef<GadgetRef> ref = new GadgetRef(0);
  EmptyVoidInstruction* empty = new EmptyVoidInstruction;
  StaticMsgInstruction* toLog = new StaticMsgInstruction(log, eString("print"), nullptr);
  // The status holds value as its argument, and the shift below holds it too, so one object is
  // shared by both.
  StatusInstruction* asked = status(0, value);
  ShiftInstruction* shift = new ShiftInstruction(a, root);
  shift->_request.params.append(ShiftParam{0, value.get()});
  shift->_request.params.append(ShiftParam{1, ref.get()});
  // The same message is both the if's body and the next statement.
  VoidInstruction* twice = msg(1, "inc", ref);
  eRef<BlockInstruction> source = block({empty, toLog, new IfInstruction(asked, twice), twice, shift,
                                         new OwnerUpdateInstruction(a), new AfterInstruction(3, msg(1, "late"))});
  // The live count of void instructions is read before cloning.
  const int32_t statements = VoidInstruction::IC;
  eCloner cloner(1);
  // Pairing the states makes copied references to root and a point at rootCopy and aCopy instead.
  cloner.addPair(root, rootCopy);
  cloner.addPair(a, aCopy);
  eRef<BlockInstruction> copy = cloner.cloneAs(source.get());
  ASSERT_NE(copy.get(), source.get());
  ASSERT_EQ(copy->_statements.count, 7);
  // The empty statement and the static message come back as the same objects.
  EXPECT_EQ(copy->_statements[0].get(), empty);
  EXPECT_EQ(copy->_statements[1].get(), toLog);
  auto* ifCopy = static_cast<IfInstruction*>(copy->_statements[2].get());
  auto* askedCopy = static_cast<StatusInstruction*>(ifCopy->_condition.get());
  EXPECT_NE(askedCopy, asked);
  // The status copy keeps the same value object, while the shift's copy of that value is a new
  // eFloat holding 4.
  EXPECT_EQ(askedCopy->_argument.get(), value.get());
  EXPECT_EQ(askedCopy->_slot, 0);
  // The copied name shares the source's string block.
  EXPECT_EQ(askedCopy->_name.block(), asked->_name.block());
  // One copy of what the source holds twice.
  EXPECT_NE(ifCopy->_body.get(), twice);
  EXPECT_EQ(ifCopy->_body.get(), copy->_statements[3].get());
  EXPECT_EQ(static_cast<MsgInstruction*>(ifCopy->_body.get())->_argument.get(), ref.get());
  auto* shiftCopy = static_cast<ShiftInstruction*>(copy->_statements[4].get());
  EXPECT_EQ(shiftCopy->_request.target, aCopy);
  EXPECT_EQ(shiftCopy->_request.scope, rootCopy.get());
  ASSERT_EQ(shiftCopy->_request.params.count, 2);
  EXPECT_EQ(shiftCopy->_request.params[0].slot, 0);
  EXPECT_NE(shiftCopy->_request.params[0].value.get(), value.get());
  EXPECT_EQ(static_cast<eFloat*>(shiftCopy->_request.params[0].value.get())->_value, 4);
  // The gadget reference is shared rather than copied.
  EXPECT_EQ(shiftCopy->_request.params[1].value.get(), ref.get());
  EXPECT_EQ(static_cast<OwnerUpdateInstruction*>(copy->_statements[5].get())->_state, aCopy);
  auto* afterCopy = static_cast<AfterInstruction*>(copy->_statements[6].get());
  EXPECT_EQ(afterCopy->_delay, 3);
  EXPECT_EQ(afterCopy->print(actor), eString("after  3.00 counter.late()"));
  // Block, if, message, shift, owner, after and its message are new.
  EXPECT_EQ(VoidInstruction::IC, statements + 7);
}

// A message statement, with or without a reference argument, is checked against the global
// allocation counter.
TEST_F(Code, AMessageStatementAllocatesNothing) {
  eRef<GadgetRef> ref = new GadgetRef(0);
  eRef<VoidInstruction> sends = block({msg(1, "plain"), msg(1, "take", ref)});
  // A first run comes before the count, so only a second run is measured.
  sends->execute(context);
  // Reserving heard keeps the Teller's own string appends from counting as allocations.
  counter->heard.reserve(256);
  const int32_t before = g_allocCount;
  sends->execute(context);
  EXPECT_EQ(g_allocCount, before);
}

}  // namespace
