/*
 * Tests how a Property reaches a gadget and how a State keeps its property list. The PropertyApply
 * fixture binds two Spy gadgets and a node to an actor and declares them in one state. make()
 * builds slot-0 properties whose offset either is a field token or is not. The cases cover apply()
 * by message and by direct field write, and the setters' type changes. They also cover
 * addProperty's replace-by-slot-and-name rule with applyProperties and restoreProperties,
 * findProperty on lists filled by hand, toString's layout, and State's default-child and nesting
 * queries.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/lang/Field.h"
#include "jix/Actor.h"
#include "script_fixtures.h"

namespace {

// An actor with a spy in slot 0, a partner gadget in slot 1 and a node in
// node slot 0.
struct PropertyApply : ::testing::Test {
  eRef<Actor> actor = new Actor(eString("hero"), nullptr);
  eRef<State> state = new State(eString("root"), nullptr);
  Spy* spy = new Spy;
  Spy* partner = new Spy;
  eRef<eNode> lamp = new eNode(eString("lamp"), nullptr);

  PropertyApply() {
    declare(state, actor, 0, spy, "spy");
    declare(state, actor, 1, partner, "partner");
    actor->_nodes.append(lamp.get());
    // Spy::log is static and shared by every test, so it is emptied after declaring and before
    // each case runs.
    Spy::log.clear();
  }

  eRef<Property> make(const char* name, int32_t offset) {
    eRef<Property> p = new Property(eString(name));
    // Every property from make() targets slot 0, the spy. Tests that need slot 1 set it
    // afterwards.
    p->_slot = 0;
    p->_offset = offset;
    return p;
  }
};

TEST_F(PropertyApply, WithoutATokenTheGadgetGetsPropChangedCarryingTheProperty) {
  // Neither -1 nor 0 is a field token, so each pass delivers one propChanged with the property as
  // its argument. That gives the two log entries checked after the loop.
  for (int32_t offset : {-1, 0}) {
    eRef<Property> p = make("speed", offset);
    p->setFloat(3);
    spy->lastArgument = nullptr;
    p->apply(actor);
    EXPECT_EQ(spy->lastArgument, p.get()) << offset;
    EXPECT_EQ(spy->_speed, 0) << "nothing is written directly";
  }
  EXPECT_EQ(Spy::log, "prop:spy prop:spy ");
}

TEST_F(PropertyApply, ATokenWritesTheFieldOfEachType) {
  spy->_partner = spy;
  spy->_target = lamp;
  struct Case {
    const char* name;
    void (*set)(Property*);
    int32_t token;
  } cases[] = {
      {"flag", [](Property* p) { p->setBool(true); }, eField<&Spy::_flag>().id},
      {"speed", [](Property* p) { p->setFloat(2.5f); }, eField<&Spy::_speed>().id},
      {"count", [](Property* p) { p->setInt(-7); }, eField<&Spy::_count>().id},
      {"label", [](Property* p) { p->setString(eString("on")); }, eField<&Spy::_label>().id},
  };
  for (const Case& c : cases) {
    eRef<Property> p = make(c.name, c.token);
    c.set(p);
    // With a token, apply writes straight into the matching Spy member and sends no message, which
    // the empty log at the end confirms.
    p->apply(actor);
  }
  EXPECT_TRUE(spy->_flag);
  EXPECT_EQ(spy->_speed, 2.5f);
  EXPECT_EQ(spy->_count, -7);
  EXPECT_EQ(spy->_label, eString("on"));
  // References: the actor's instance or node in the slot, null for -1.
  eRef<Property> gadget = make("partner", eField<&Spy::_partner>().id);
  eRef<Property> node = make("target", eField<&Spy::_target>().id);
  // Reference values are indexes. Gadget 1 is the actor's slot 1, which holds partner; node 0 is
  // the first entry of _nodes, which is lamp.
  gadget->setGadget(1);
  node->setNodeRef(0);
  // These are cleared first so the checks below show that apply wrote them.
  spy->_partner = nullptr;
  spy->_target = nullptr;
  gadget->apply(actor);
  node->apply(actor);
  EXPECT_EQ(spy->_partner, partner);
  EXPECT_EQ(spy->_target, lamp.get());
  // A value of -1 resolves to null for both kinds of reference.
  gadget->setGadget(-1);
  node->setNodeRef(-1);
  gadget->apply(actor);
  node->apply(actor);
  EXPECT_EQ(spy->_partner, nullptr);
  EXPECT_EQ(spy->_target, nullptr);
  EXPECT_EQ(Spy::log, "");
}

TEST_F(PropertyApply, SettersKeepTextOnlyForStrings) {
  eRef<Property> p = make("label", -1);
  p->setString(eString("x"));
  EXPECT_EQ(p->_type, Property::T_STRING);
  // Switching to a non-string type drops the text kept for "x".
  p->setInt(4);
  EXPECT_EQ(p->_type, Property::T_INT);
  EXPECT_TRUE(p->_text.isEmpty());
}

TEST_F(PropertyApply, AddPropertyReplacesBySlotAndNameAndRestoreWritesTheOuterValue) {
  eRef<State> inner = new State(eString("inner"), nullptr);
  eRef<Property> outer = make("speed", eField<&Spy::_speed>().id);
  outer->setFloat(1);
  eRef<Property> first = make("speed", eField<&Spy::_speed>().id);
  first->setFloat(5);
  first->_restore = outer;
  EXPECT_TRUE(inner->addProperty(first));
  eRef<Property> otherSlot = make("speed", -1);
  otherSlot->_slot = 1;
  EXPECT_TRUE(inner->addProperty(otherSlot)) << "another gadget's property of the same name";
  EXPECT_TRUE(inner->addProperty(make("count", -1))) << "another name";
  eRef<Property> again = make("speed", eField<&Spy::_speed>().id);
  again->setFloat(9);
  again->_restore = outer;
  // This has the same slot and name as first. addProperty returns false and puts again in first's
  // place instead of appending it.
  EXPECT_FALSE(inner->addProperty(again));
  ASSERT_EQ(inner->_properties.count, 3);
  EXPECT_EQ(inner->_properties[0].get(), again.get()) << "replaced in place";
  inner->applyProperties(actor);
  EXPECT_EQ(spy->_speed, 9);
  // This writes the value of again's _restore, which is outer, so speed goes back from 9 to 1.
  inner->restoreProperties(actor);
  EXPECT_EQ(spy->_speed, 1);
}

// A list read from an archive may hold two of one slot and name: the first
// is the one found and replaced. Entries appended to the list directly are
// found as well, and a list emptied and refilled is looked up anew.
TEST_F(PropertyApply, TheFirstPropertyOfASlotAndNameIsFoundAndReplaced) {
  eRef<State> s = new State(eString("s"), nullptr);
  eRef<Property> first = make("speed", -1), second = make("speed", -1), other = make("speed", -1);
  other->_slot = 1;
  s->_properties.append(first);
  s->_properties.append(second);
  // Two entries match slot 0 and "speed", and the first one appended is returned.
  EXPECT_EQ(s->findProperty(0, eString("speed")), first.get());
  s->_properties.append(other);
  EXPECT_EQ(s->findProperty(1, eString("speed")), other.get());
  EXPECT_EQ(s->findProperty(2, eString("speed")), nullptr);
  EXPECT_EQ(s->findProperty(0, eString("count")), nullptr);
  eRef<Property> again = make("speed", -1);
  // Only the first match, at index 0, is replaced; the duplicate at index 1 stays.
  EXPECT_FALSE(s->addProperty(again));
  ASSERT_EQ(s->_properties.count, 3);
  EXPECT_EQ(s->_properties[0].get(), again.get());
  EXPECT_EQ(s->_properties[1].get(), second.get());
  EXPECT_EQ(s->findProperty(0, eString("speed")), again.get());
  s->_properties.clear();
  s->_properties.append(other);
  EXPECT_EQ(s->findProperty(0, eString("speed")), nullptr);
  EXPECT_EQ(s->findProperty(1, eString("speed")), other.get());
}

TEST_F(PropertyApply, ToStringNamesGadgetTokenAndValue) {
  struct Case {
    void (*set)(Property*);
    const char* value;
  } cases[] = {
      {[](Property* p) { p->setBool(true); }, "1"},
      {[](Property* p) { p->setFloat(2.5f); }, "  2.50"},
      {[](Property* p) { p->setInt(12); }, "12"},
      {[](Property* p) { p->setString(eString("text")); }, "text"},
      {[](Property* p) { p->setGadget(1); }, "partner"},
      {[](Property* p) { p->setGadget(-1); }, "<null>"},
      {[](Property* p) { p->setNodeRef(0); }, "lamp"},
      {[](Property* p) { p->setNodeRef(-1); }, "<null>"},
  };
  for (const Case& c : cases) {
    eRef<Property> p = make("v", 3);
    c.set(p);
    // The layout is "[class]gadget name[ao: offset].property = value". Bools print as 1, floats as
    // "  2.50", gadget and node references by name, and -1 as <null>.
    EXPECT_EQ(p->toString(actor), eString("[Spy]spy[ao: 3].v = ") + c.value);
  }
}

TEST(StateTest, DefaultChildIsTheFirstMarked) {
  eRef<State> root = new State(eString("root"), nullptr);
  // The result is -1 when there is no child, and it stays -1 while no child is marked.
  EXPECT_EQ(root->defaultChildIndex(), -1);
  State* a = child(root, "a");
  State* b = child(root, "b");
  State* c = child(root, "c");
  EXPECT_EQ(root->defaultChildIndex(), -1);
  b->_default = c->_default = true;
  // Both b and c are marked; the first marked one, at index 1, is returned.
  EXPECT_EQ(root->defaultChildIndex(), 1);
  EXPECT_TRUE(a->isWithin(root));
  // A state counts as within itself. A parent is not within its child, and a sibling is not within
  // another sibling.
  EXPECT_TRUE(a->isWithin(a));
  EXPECT_FALSE(root->isWithin(a));
  EXPECT_FALSE(a->isWithin(b));
}

}  // namespace
