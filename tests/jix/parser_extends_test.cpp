// Scripts that extend others: where "extends" looks, what the derived
// script inherits and redefines, and the refusal of a script that extends
// itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "compiler_fixtures.h"
#include "script_folder_test.h"
#include "jix/CompileScript.h"
#include "jix/ControlInstructions.h"
#include "jix/GadgetInstructions.h"
#include "scene/Cache.h"
#include "tests/support/search_folders.h"

namespace {

// Each test writes its scripts into a folder named "parser-extends" and compiles them through the
// shared cache, so a parent compiled for one child stays cached for the checks and later lookups.
class ParserExtends : public ScriptFolderTest {
 protected:
  ParserExtends() : ScriptFolderTest("parser-extends") {}
  // Asks the cache for the entry under this name, compiling it with compileScript when it is not
  // there; a compiled object that is not a Namespace comes back as an empty reference.
  eRef<Namespace> compile(const char* name) {
    eRef<eRefCounter> compiled = Cache::getShared(eString(name), compileScript);
    return eRef<Namespace>(eKindCast<Namespace>(compiled.get()));
  }
  // Looks the name up without compiling anything, so a null result shows the script was never
  // compiled through the cache.
  Namespace* cached(const char* name) {
    Cache::Entry* e = Cache::find(eString(name), compileScript);
    return e ? eKindCast<Namespace>(e->object.get()) : nullptr;
  }
};

// The parent used by most tests: one Float gadget after the three defaults, a node beside "me", a
// misc property, two whens, a default "idle" with enter code and a "walk" with update code.
const char* const kBase =
    "actor Base {\n"
    "  gadget Float count\n"
    "  node eGroup gate (\"gate\")\n"
    "  prop misc.kind = \"base\"\n"
    "  when me.hit() count.inc\n"
    "  when me.poke() count.dec\n"
    "  default state idle { enter count.inc }\n"
    "  state walk { update count.dec }\n"
    "}\n";

TEST_F(ParserExtends, ADerivedScriptInheritsAndRedefines) {
  write("scripts/base.def", kBase);
  write("scripts/door.def",
        "actor Door extends base {\n"
        "  gadget Float extra\n"
        "  when me.poke() extra.inc\n"
        "  state idle { enter { super extra.inc } }\n"
        "  default state walk { update { super } }\n"
        "  state open {}\n"
        "}\n");
  eRef<Namespace> door = compile("scripts/door.def");
  ASSERT_TRUE(door);
  Namespace* base = cached("scripts/base.def");
  ASSERT_TRUE(base) << "the parent beside the file, compiled once";
  // The parent found through "extends base" is the very object the cache holds for the file beside
  // the child.
  EXPECT_EQ(door->_super.get(), base);
  EXPECT_STREQ(door->_name.c_str(), "Door");
  EXPECT_STREQ(base->_name.c_str(), "Base");
  EXPECT_EQ(door->_extends.get(), base);
  // Slots go on from the parent's.
  EXPECT_EQ(base->_gadgetSlots, 4);
  EXPECT_EQ(door->_gadgetSlots, 5);
  EXPECT_EQ(door->_nodeRefSlots, 2);
  ASSERT_EQ(door->_gadgets.count, 1);
  EXPECT_EQ(door->_gadgets[0].slot, 4);
  EXPECT_STREQ(door->getString("misc.kind", ""), "base");
  // The inherited clause replaced where it stood.
  ASSERT_EQ(door->_whens.count, 2);
  EXPECT_STREQ(door->_whens[0]->_message.c_str(), "hit");
  MsgInstruction* poke = eKindCast<MsgInstruction>(door->_whens[1]->_code.get());
  ASSERT_TRUE(poke);
  EXPECT_EQ(poke->_slot, 4);
  // Redefined states: "default" moved, "super" holds the parent's code.
  State* idle = door->findChild("idle");
  State* walk = door->findChild("walk");
  ASSERT_TRUE(idle && walk);
  // The redefined "idle" records the parent's state it replaces and loses "default", which passes
  // to the redefined "walk".
  EXPECT_EQ(idle->_extends.get(), base->findChild("idle"));
  EXPECT_FALSE(idle->_default);
  EXPECT_TRUE(walk->_default);
  BlockInstruction* enter = eKindCast<BlockInstruction>(idle->_enter.get());
  ASSERT_TRUE(enter);
  // Inside the block, "super" is a statement of its own that carries the parent's enter code, here
  // count.inc.
  SuperInstruction* super = eKindCast<SuperInstruction>(enter->_statements[0].get());
  ASSERT_TRUE(super);
  MsgInstruction* inherited = eKindCast<MsgInstruction>(super->_code.get());
  ASSERT_TRUE(inherited);
  EXPECT_STREQ(inherited->_name.c_str(), "inc");
  // A block holding only "super" is not kept as a block: the update is the SuperInstruction
  // itself.
  EXPECT_TRUE(eKindCast<SuperInstruction>(walk->_update.get()));
  // Inherited states keep their places and the new "open" comes third, with nothing to extend.
  ASSERT_EQ(door->_children.count, 3);
  EXPECT_FALSE(door->_children[2]->_extends);
}

TEST_F(ParserExtends, ANewDefaultStateClearsTheInheritedDefault) {
  // The inherited default "idle" is not redefined: marking another state
  // default, new or inherited, must clear it all the same.
  write("scripts/base.def", kBase);
  write("scripts/run.def", "actor Run extends base { default state run {} }\n");
  write("scripts/walk.def", "actor Walk extends base { default state walk {} }\n");
  // "run" is a new state and "walk" an inherited one; both must take the default from the
  // inherited "idle".
  for (const char* name : {"run", "walk"}) {
    SCOPED_TRACE(name);
    eRef<Namespace> script = compile(("scripts/" + std::string(name) + ".def").c_str());
    ASSERT_TRUE(script);
    State* chosen = script->findChild(name);
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->_default);
    EXPECT_FALSE(script->findChild("idle")->_default);
    EXPECT_EQ(script->_children[script->defaultChildIndex()].get(), chosen);
    // The parent keeps its own.
    EXPECT_TRUE(cached("scripts/base.def")->findChild("idle")->_default);
  }
}

TEST_F(ParserExtends, SuperWithoutParentCodeIsEmpty) {
  write("scripts/base.def", kBase);
  write("scripts/gate.def", "actor Gate extends base { state walk { enter super } }");
  eRef<Namespace> gate = compile("scripts/gate.def");
  // The parent's "walk" has no enter code, so "super" gives an empty instruction rather than
  // nothing.
  EXPECT_TRUE(eKindCast<EmptyVoidInstruction>(gate->findChild("walk")->_enter.get()));
}

TEST_F(ParserExtends, DottedNamesAreFolderPaths) {
  write("lib/util.def", "actor Util { gadget Float u }");
  write("scripts/deep/tool.def", "actor Tool extends lib.util {}");
  eRef<Namespace> tool = compile("scripts/deep/tool.def");
  EXPECT_TRUE(cached("lib\\util.def"));
  // Three defaults plus Util's "u" give the child 4 slots before adding any of its own.
  EXPECT_EQ(tool->_gadgetSlots, 4);
  eRef<Namespace> inline_ = compileText("actor Inline extends lib.util {}");
  // The cached parent is held by the first child now: the second gets a copy.
  ASSERT_TRUE(inline_->_super);
  EXPECT_NE(inline_->_super.get(), cached("lib\\util.def"));
  EXPECT_STREQ(inline_->_super->_name.c_str(), "Util");
  EXPECT_EQ(Cache::find(eString("lib\\util.def"), compileScript)->copies, 2);
}

TEST_F(ParserExtends, TheXRefRuleLeavesADerivedScriptAlone) {
  write("scripts/base.def", kBase);
  eRef<Namespace> derived = compile("scripts/base.def");
  write("scripts/x.def", "actor X extends base { prop misc.xref = 1 }");
  // A plain actor with this item keeps only the collision gadget (see the props tests); here the
  // derived script keeps the parent's 4 slots.
  EXPECT_EQ(compile("scripts/x.def")->_gadgetSlots, 4);
}

// A "single" parent is not copied: the child takes its namespace and renames
// it, for every other user of the parent too.
TEST_F(ParserExtends, ASingleParentBecomesTheChild) {
  write("scripts/solo.def", "actor Solo { prop misc.single = true state a {} }");
  write("scripts/one.def", "persistent actor One extends solo { state b {} }");
  // The child is the cached parent object itself, renamed and marked persistent, with no parent of
  // its own and with both "a" and "b".
  eRef<Namespace> one = compile("scripts/one.def");
  EXPECT_EQ(one.get(), cached("scripts/solo.def"));
  EXPECT_STREQ(one->_name.c_str(), "One");
  EXPECT_TRUE(one->_persistent);
  EXPECT_FALSE(one->_super);
  EXPECT_EQ(one->_children.count, 2);
}

TEST_F(ParserExtends, RedefiningAnInheritedStateTwiceIsRefused) {
  write("scripts/base.def", kBase);
  // Redefining an inherited state once is allowed; the second "idle" in the same script ends the
  // compile with exit code 1.
  write("scripts/twice.def", "actor T extends base { state idle {} state idle {} }");
  EXPECT_EXIT(compile("scripts/twice.def"), ::testing::ExitedWithCode(1),
              compileErrorPattern("State already defined: ", "idle"));
}

TEST_F(ParserExtends, AScriptThatExtendsItselfIsRefused) {
  // The parent name here differs in case from the file name, and it is still refused as the script
  // itself.
  write("scripts/loop.def", "actor Loop extends Loop {}");
  EXPECT_EXIT(compile("scripts/loop.def"), ::testing::ExitedWithCode(1),
              compileErrorPattern("script extends itself: ", "extends"));
  write("scripts/a.def", "actor A extends b {}");
  write("scripts/b.def", "actor B extends a {}");
  EXPECT_EXIT(compile("scripts/a.def"), ::testing::ExitedWithCode(1),
              "ParserError: script extends itself: \n[^\n]*scripts/b\\.def\\(1\\): extends");
}

}  // namespace
