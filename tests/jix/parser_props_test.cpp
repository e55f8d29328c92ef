// Property items and call arguments: what each written value becomes.
#include <gtest/gtest.h>

#include <string>

#include "compiler_fixtures.h"
#include "core/lang/Field.h"
#include "core/lang/Values.h"
#include "jix/Anim.h"
#include "jix/ControlInstructions.h"
#include "jix/GadgetInstructions.h"
#include "jix/ShiftInstruction.h"
#include "jix/SendInstructions.h"

namespace {

// Linear search over the state's own properties; returns the first with that name or null.
Property* findProperty(State* state, const char* name) {
  for (Property* p : state->_properties)
    if (p->_name.equalsText(name)) return p;
  return nullptr;
}

TEST(ParserPropsTest, MiscEntriesAreTextAndJoinedStringsAreOneValue) {
  // Adjacent string literals, even across lines, join into one value, and misc values are kept as
  // text that can be read back as float, int or string.
  eRef<Namespace> s = compileText(
      "actor A {\n"
      "  prop misc.mesh = \"doors/\" \"big\"\n"
      "     \"door\"\n"
      "  prop misc.speed = 12.5\n"
      "  prop misc.deep.key = on\n"
      "  state B { prop misc.speed = 3 }\n"
      "}\n");
  EXPECT_STREQ(s->getString("misc.mesh", ""), "doors/bigdoor");
  EXPECT_EQ(s->getFloat("misc.speed", 0), 12.5f);
  // The name after "misc." may itself hold dots; findString takes the section and the rest as the
  // key.
  EXPECT_STREQ(s->findString("misc", "deep.key", ""), "on");
  // The state's own item is read on the child and is not overwritten by the actor's 12.5.
  EXPECT_EQ(s->_children[0]->getInt("misc.speed", 0), 3);
}

TEST(ParserPropsTest, TypedPropertiesOfTheAnimationGadget) {
  eRef<Namespace> s = compileText(
      "actor A {\n"
      "  prop anim.loopType = REPEAT\n"
      "  prop anim.blendTime = 7.5\n"
      "  prop anim.useRandomFrame = on\n"
      "  prop anim.sendFinishedInLooping = 1\n"
      "  state B { prop anim.loopType = 2 prop anim.useRandomFrame = false }\n"
      "}\n");
  // Items of the animation gadget are typed by its declarations: the name REPEAT is stored as an
  // int, at gadget slot 0, with the field id of Anim::_loopType as its offset.
  Property* loop = findProperty(s, "loopType");
  ASSERT_TRUE(loop);
  EXPECT_EQ(loop->_type, Property::T_INT);
  EXPECT_EQ(loop->_value.i, 1);
  EXPECT_EQ(loop->_slot, 0);
  EXPECT_EQ(loop->_offset, (eField<&Anim::_loopType>().id));
  EXPECT_EQ(findProperty(s, "blendTime")->_value.f, 7.5f);
  EXPECT_TRUE(findProperty(s, "useRandomFrame")->_value.b);
  EXPECT_TRUE(findProperty(s, "sendFinishedInLooping")->_value.b);
  State* b = s->_children[0];
  Property* inner = findProperty(b, "loopType");
  ASSERT_TRUE(inner);
  EXPECT_EQ(inner->_value.i, 2);
  EXPECT_FALSE(findProperty(b, "useRandomFrame")->_value.b);
  // Each assignment restores the one of its enclosing state.
  EXPECT_EQ(inner->_restore, loop);
  EXPECT_FALSE(loop->_restore);
  // What the declaring state does not set comes from the declared defaults.
  Property* start = findProperty(s, "startFrame");
  ASSERT_TRUE(start);
  EXPECT_EQ(start->_value.f, 0.0f);
  EXPECT_EQ(start->_slot, 0);
  EXPECT_EQ(s->_properties.count, 9);
}

TEST(ParserPropsTest, BoolValues) {
  // Each spelling in the same position gives the same value: "true", "on" and "1" set the flag,
  // "false", "off" and "0" clear it.
  const char* yes[] = {"true", "on", "1"};
  const char* no[] = {"false", "off", "0"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(findProperty(compileText(std::string("actor A { prop anim.useRandomFrame = ") + yes[i] + " }"),
                             "useRandomFrame")
                    ->_value.b)
        << yes[i];
    EXPECT_FALSE(findProperty(compileText(std::string("actor A { prop anim.useRandomFrame = ") + no[i] + " }"),
                              "useRandomFrame")
                     ->_value.b)
        << no[i];
  }
}

TEST(ParserPropsTest, XRefLeavesOnlyTheCollisionGadget) {
  // A second such item finds the defaults gone and changes nothing.
  eRef<Namespace> xref = compileText("actor A { prop misc.xref = 1 state B { prop misc.xref = true } gadget Float f }");
  EXPECT_EQ(xref->_gadgetSlots, 2);
  ASSERT_EQ(xref->_gadgets.count, 2);
  EXPECT_STREQ(xref->_gadgets[0].name.c_str(), "eActorCollision");
  EXPECT_EQ(xref->_gadgets[0].slot, 0);
  EXPECT_EQ(xref->_gadgets[1].slot, 1);
  // Only some spellings trigger the rule: "yes", "0" and the quoted "True" leave all three
  // defaults, so 3 slots.
  for (const char* other : {"yes", "0", "\"True\""}) {
    eRef<Namespace> kept = compileText(std::string("actor A { prop misc.xref = ") + other + " }");
    EXPECT_EQ(kept->_gadgetSlots, 3) << other;
  }
}

// What a value must be: the property's declared type or the argument
// classes of the call's declarations, tried in their order.
TEST(ParserPropsTest, LeverPropertiesArgumentsAndEvents) {
  // The checks run inside inChild; the lambda returns an empty string when all pass, or else the
  // name of the first that failed.
  inChild([]() -> std::string {
    eRef<Namespace> s = compileText(
        "actor A {\n"
        "  gadget Lever l\n"
        "  gadget Float f\n"
        "  node eGroup gate (\"gate\")\n"
        "  prop l.on = 1\n"
        "  prop l.count = FAST\n"
        "  prop l.speed = HALF\n"
        "  prop l.label = 42\n"
        "  prop l.partner = f\n"
        "  prop l.door = gate\n"
        "  prop l.note = \"n\"\n"
        "  when l.pulled() l.m\n"
        "  enter { l.m l.m() l.m(3) l.push(1, 2) l.push(1, 2, 3) l.aim(gate) l.pick(f) l.pick(\"x\") }\n"
        "  state B { prop l.partner = nobody }\n"
        "}\n");
    // Accepts a property only with the expected type and on slot 3, the Lever "l" after the three
    // default gadgets.
    auto typed = [&](State* state, const char* name, int32_t type) -> Property* {
      Property* p = findProperty(state, name);
      return p && p->_type == type && p->_slot == 3 ? p : nullptr;
    };
    Property* p;
    // Each written value takes the type the property declares: 1 as bool, FAST as 3, HALF as 0.5,
    // 42 as the text "42".
    if (!(p = typed(s, "on", Property::T_BOOL)) || !p->_value.b) return "on";
    if (!(p = typed(s, "count", Property::T_INT)) || p->_value.i != 3) return "count";
    if (!(p = typed(s, "speed", Property::T_FLOAT)) || p->_value.f != 0.5f) return "speed";
    if (!(p = typed(s, "label", Property::T_STRING)) || !p->_text.equalsText("42")) return "label";
    // A gadget name becomes its slot (f is 4), a node name its reference slot (gate is 1, after
    // "me"), and "nobody" in state B gives -1.
    if (!(p = typed(s, "partner", Property::T_GADGET)) || p->_value.i != 4) return "partner";
    if (!(p = typed(s, "door", Property::T_NODE)) || p->_value.i != 1) return "door";
    if (!(p = typed(s->_children[0], "partner", Property::T_GADGET)) || p->_value.i != -1) return "no partner";
    // "note" is checked only through getString, as the text "n".
    if (!s->getString("l.note", nullptr) || std::string(s->getString("l.note", "")) != "n") return "note";
    GadgetInstanceWhen* when = s->_whens.count == 1 ? eKindCast<GadgetInstanceWhen>(s->_whens[0].get()) : nullptr;
    if (!when || when->_slot != 3 || !when->_message.equalsText("pulled")) return "when";
    BlockInstruction* block = eKindCast<BlockInstruction>(s->_enter.get());
    if (!block || block->_statements.count != 8) return "block";
    // Anything but a message to slot 3 yields the pointer value 1 instead of null, so a wrong
    // statement can never pass the "no argument" check.
    auto argument = [&](int32_t i) -> eRefCounter* {
      MsgInstruction* m = eKindCast<MsgInstruction>(block->_statements[i].get());
      return m && m->_slot == 3 ? m->_argument.get() : reinterpret_cast<eRefCounter*>(1);
    };
    // Both "l.m" and "l.m()" compile to a message with no argument.
    if (argument(0) || argument(1)) return "no argument";
    eFloat* three = eKindCast<eFloat>(argument(2));
    if (!three || three->_value != 3) return "number";
    // Two numbers become a pair and three a triple, though both calls name the same "push".
    eFloatPair* pair = eKindCast<eFloatPair>(argument(3));
    if (!pair || pair->_first != 1 || pair->_second != 2) return "pair after a triple";
    eFloatTriple* triple = eKindCast<eFloatTriple>(argument(4));
    if (!triple || triple->_z != 3) return "triple";
    // The same method name "pick" takes a gadget reference or a string, chosen by what was
    // written.
    NodeRef* gate = eKindCast<NodeRef>(argument(5));
    if (!gate || gate->_slot != 1) return "node";
    GadgetRef* f = eKindCast<GadgetRef>(argument(6));
    if (!f || f->_slot != 4) return "gadget";
    eString2* text = eKindCast<eString2>(argument(7));
    if (!text || !text->_value.equalsText("x")) return "text";
    return "";
  });
}

}  // namespace
