// Scripts far larger than a level's, generated here: compiling, dumping,
// copying, running, archiving and freeing them costs time in proportion to
// their size, and stack that does not grow with it.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>

#include "compiler_fixtures.h"
#include "script_folder_test.h"
#include "core/lang/Cloner.h"
#include "jix/Actor.h"
#include "jix/CodeAction.h"
#include "jix/CompileScript.h"
#include "jix/ControlInstructions.h"
#include "jix/Float.h"
#include "jix/GadgetInstructions.h"
#include "jix/ShiftInstruction.h"
#include "scene/Cache.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/search_folders.h"

namespace {

// This is 2^17, the length of the longest chains built below.
constexpr int32_t kTerms = 131072;

// Counts what a walk is shown.
struct Tally : CodeAction {
  int32_t chains = 0;
  int32_t statuses = 0;
  // Both visits return 0, and the test expects accept to return 0 over the whole chain.
  int32_t visitVoid(VoidInstruction*) override { return 0; }
  int32_t visitBool(BoolInstruction* condition) override {
    // The chain is shown as nested pairs, so an And of n terms is counted n - 1 times, while each
    // of its terms is counted once as a status.
    if (eKindCast<AndInstruction>(condition)) ++chains;
    if (eKindCast<StatusInstruction>(condition)) ++statuses;
    return 0;
  }
};

std::string dumpedState(State* state) {
  std::ostringstream os;
  state->dump(nullptr, os, 0);
  return os.str();
}

eRef<Namespace> copied(Namespace* script) {
  eCloner cloner(1);
  // Clones the whole script so the copy can be checked in the same way as its source.
  return eRef<Namespace>(cloner.cloneAs(script));
}

class ScriptScale : public ScriptFolderTest {
 protected:
  ScriptScale() : ScriptFolderTest("script-scale") {}
};

TEST_F(ScriptScale, AConditionOf131072TermsCompilesRunsAndIsExtended) {
  std::string chain;
  // Each term after the first adds ten characters, " & f.eq(0)", so this reserve holds the whole
  // text.
  chain.reserve(size_t(kTerms) * 10);
  for (int32_t i = 0; i < kTerms; ++i) chain += i == 0 ? "f.eq(0)" : " & f.eq(0)";
  write("scripts/long.def", "actor Long {\n  gadget Float f\n  default state s { enter if (" + chain + ") f.inc }\n}\n");
  // Short declares nothing itself, so its copy of the condition comes from extending long.
  write("scripts/short.def", "actor Short extends long {}\n");
  eRef<eRefCounter> compiled = Cache::getShared(eString("scripts/short.def"), compileScript);
  Namespace* derived = eKindCast<Namespace>(compiled.get());
  ASSERT_TRUE(derived);
  // This is the base script, compiled as part of short.
  Namespace* base = derived->_super;
  ASSERT_TRUE(base);
  auto conditionOf = [](Namespace* script) {
    // The chain is the condition of an if in the enter code of the first child, the default state
    // s.
    auto* branch = eKindCast<IfInstruction>(script->_children[0]->_enter.get());
    return branch ? eKindCast<AndInstruction>(branch->_condition.get()) : nullptr;
  };
  AndInstruction* condition = conditionOf(base);
  ASSERT_TRUE(condition);
  ASSERT_EQ(condition->_terms.count, kTerms);
  AndInstruction* inherited = conditionOf(derived);
  ASSERT_TRUE(inherited);
  // The derived script holds its own condition object, with the same term count.
  EXPECT_NE(inherited, condition);
  EXPECT_EQ(inherited->_terms.count, kTerms);

  // Printed and dumped whole: one line of the terms joined by " & ".
  const std::string term = "<null>.eq( eFloat )";
  const std::string text = condition->print(nullptr).c_str();
  // With a null actor each term prints as 19 characters, with " & " between terms: 131072 × 19 +
  // 131071 × 3 = 2,883,581.
  EXPECT_EQ(text.size(), kTerms * term.size() + (kTerms - 1) * 3);
  EXPECT_EQ(text.compare(0, term.size() + 3, term + " & "), 0);
  // The dump of the derived script holds the same printed chain on a single line.
  EXPECT_NE(dumpedState(derived).find("\n        if ( " + text + " ) <null>.inc()\n"), std::string::npos);

  // Run: every term holds while f is 0, none once the first fails.
  eRef<Actor> actor = new Actor(eString("a"), nullptr);
  for (int32_t i = 0; i < base->_gadgetSlots; ++i) actor->_gadgets.append(nullptr);
  eRef<Float> f = new Float;
  // Slot 3 belongs to f. Three declarations come before the script's own gadgets, as the 40,003
  // slots for 40,000 gadgets below also show.
  actor->_gadgets[3] = f.get();
  ExecContext context{actor};
  // Every term compares f, which is 0, with 0.
  EXPECT_TRUE(condition->evaluate(context));
  f->_value = 1;
  // With f at 1, the first term already fails.
  EXPECT_FALSE(condition->evaluate(context));

  // Visited as its pairs: the chain once per "&", each term once.
  Tally tally;
  EXPECT_EQ(condition->accept(&tally), 0);
  // That is 131071 And visits and 131072 status visits.
  EXPECT_EQ(tally.chains, kTerms - 1);
  EXPECT_EQ(tally.statuses, kTerms);

}

// A copy declares nothing itself: it extends its source.
const State* declaring(const State* s) { return s->_extends ? s->_extends.get() : s; }

// Lines of text, each made by line(i) for i below n.
template <class Line>
std::string lines(int32_t n, Line line) {
  std::string text;
  // Calls line with the index as text; for example, lines(2, f) appends f("0") and then f("1").
  for (int32_t i = 0; i < n; ++i) text += line(std::to_string(i));
  return text;
}

// A generated script: what it is, its text, what its compiled form and its
// copy hold, and a line of its dump.
struct Large {
  const char* what;
  std::string text;
  std::function<void(Namespace*)> check;
  std::string dumpHas;
};

void compileDumpCopyAndFree(const Large& c) {
  SCOPED_TRACE(c.what);
  eRef<Namespace> script = compileText(c.text);
  ASSERT_TRUE(script);
  // The same check runs on the compiled script and on its copy. Both are released when they leave
  // this scope.
  c.check(script);
  EXPECT_NE(dumpedState(script).find(c.dumpHas), std::string::npos);
  eRef<Namespace> copy = copied(script);
  c.check(copy);
}

TEST(ScriptScaleBodies, ThousandsOfDeclarationsAndJoinedStrings) {
  const Large cases[] = {
      {"200,000 strings joined in a prop value",
       "actor A { prop misc.text = " + lines(200000, [](const std::string&) { return std::string("\"ab\" "); }) +
           "\n}",
       [](Namespace* s) { EXPECT_EQ(std::strlen(s->getString("misc.text", "")), 400000u); },
       "    prop text = abab"},
      {"40,000 nodes",
       "actor A {\n" + lines(40000, [](const std::string& i) { return "node eGroup n" + i + " (\"m" + i + "\")\n"; }) +
           "}",
       [](Namespace* s) {
         // A copy extends its source, so declarations are read from whichever state declares them.
         const State* d = declaring(s);
         // There is one more entry than the 40,000 nodes. Entry 40000 is the last one declared,
         // n39999, and the masks share that index.
         ASSERT_EQ(d->_nodeRefs.count, 40001);
         EXPECT_STREQ(d->_nodeRefs[40000]->_name.c_str(), "n39999");
         EXPECT_STREQ(s->_masks[40000].c_str(), "m39999");
       },
       "n39999"},
      {"40,000 gadgets, each sent a message",
       "actor A {\n" + lines(40000, [](const std::string& i) { return "gadget Float g" + i + "\n"; }) + "enter {\n" +
           lines(40000, [](const std::string& i) { return "g" + i + ".inc\n"; }) + "}\n}",
       [](Namespace* s) {
         // This is the 40,000 declared gadgets plus the three ahead of them. The last gadget,
         // g39999, is in slot 40002, and the dump line numbers it #40003.
         ASSERT_EQ(declaring(s)->_gadgets.count, 40003);
         auto* code = eKindCast<BlockInstruction>(s->_enter.get());
         ASSERT_TRUE(code);
         ASSERT_EQ(code->_statements.count, 40000);
         // Each statement sends to its own gadget's slot, so the 40,000th statement targets slot
         // 40002.
         EXPECT_EQ(eKindCast<MsgInstruction>(code->_statements[39999].get())->_slot, 40002);
       },
       "#40003: [Float]: g39999"},
  };
  for (const Large& c : cases) compileDumpCopyAndFree(c);
}

TEST(ScriptScaleBodies, ThousandsOfStatesAndClauses) {
  const Large cases[] = {
      {"80,000 sibling states",
       "actor A {\n" + lines(80000, [](const std::string& i) { return "state s" + i + " {}\n"; }) +
           "default state last { enter shift s79999 }\n}",
       [](Namespace* s) {
         // This is the 80,000 states plus last, which is marked default and is therefore index
         // 80000.
         ASSERT_EQ(s->_children.count, 80001);
         EXPECT_EQ(s->defaultChildIndex(), 80000);
         auto* shift = eKindCast<ShiftInstruction>(s->_children[80000]->_enter.get());
         ASSERT_TRUE(shift);
         // The shift is resolved to the state object of s79999.
         EXPECT_EQ(shift->_request.target, s->_children[79999].get());
       },
       "state s79999"},
      {"20,000 when-clauses",
       "actor A {\n gadget Float f\n" +
           lines(20000, [](const std::string& i) { return "when me.m" + i + "() f.inc\n"; }) + "}",
       [](Namespace* s) {
         ASSERT_EQ(s->_whens.count, 20000);
         // The clauses stay in source order, so the last one is named m19999.
         EXPECT_STREQ(s->_whens[19999]->_message.c_str(), "m19999");
       },
       "when me.m19999"},
  };
  for (const Large& c : cases) compileDumpCopyAndFree(c);
}

TEST(ScriptScaleChain, AChainOf131072TermsIsCopiedArchivedAndFreed) {
  // IC counts live BoolInstructions, so the differences below count what was made and what was
  // freed.
  const int32_t before = BoolInstruction::IC;
  eRef<AndInstruction> chain = new AndInstruction(new EmptyBoolInstruction, new NotInstruction(new EmptyBoolInstruction));
  // Terms alternate from index 0, with empty terms at even indexes and nots at odd ones. So half
  // of the 131072 terms are nots, including the last one, index 131071.
  for (int32_t i = 2; i < kTerms; ++i)
    chain->append(i % 2 ? static_cast<BoolInstruction*>(new NotInstruction(new EmptyBoolInstruction))
                        : new EmptyBoolInstruction);
  const int32_t conditions = BoolInstruction::IC;
  eCloner cloner(1);
  eRef<AndInstruction> copy = cloner.cloneAs(chain.get());
  ASSERT_EQ(copy->_terms.count, kTerms);
  // That is 1 + 65536 = 65537 new instructions.
  EXPECT_EQ(BoolInstruction::IC - conditions, 1 + kTerms / 2) << "the chain and its nots; empty terms are shared";
  EXPECT_EQ(copy->_terms[1]->getTypeInfo(), &NotInstruction::typeInfo);
  EXPECT_EQ(copy->_terms[kTerms - 1]->getTypeInfo(), &NotInstruction::typeInfo);
  const ArchiveBytes bytes = saved(chain);
  eRef<AndInstruction> back = loadedRef<AndInstruction>(bytes);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->_terms.count, kTerms);
  EXPECT_EQ(std::string(back->print(nullptr).c_str()), chain->print(nullptr).c_str());
  // Saving what was loaded gives the same bytes.
  EXPECT_EQ(saved(back), bytes);
  copy = nullptr;
  back = nullptr;
  chain = nullptr;
  // Releasing the three roots returns IC to where it began.
  EXPECT_EQ(BoolInstruction::IC, before) << "all freed";
}

}  // namespace
