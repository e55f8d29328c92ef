/*
 * Round-trips script State trees through eArchive and eCloner, checks that loading aborts with a
 * message on damaged trees, and checks the text dump. save serializes a root at a chosen version
 * and returns the bytes; load reads them back and casts the root to State. TreeData builds a door
 * state with one child A. A shares a StringProperty line with door, and A's float property
 * restores door's. One gadget declaration is added. Tests round-trip this tree, clone it, damage
 * it before saving, or dump it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "jix/Actor.h"
#include "script_fixtures.h"

namespace {

// Version defaults to 137; one test saves at 122 to get an older archive.
std::vector<uint8_t> save(eObject* root, int32_t version = 137) {
  eArchive ar;
  ar.beginSave(version, false);
  ar.serializeObject(&root);
  ar.SaveClose();
  return std::vector<uint8_t>(ar.data(), ar.data() + ar.length());
}

eRef<State> load(const std::vector<uint8_t>& bytes) {
  eObject* root = eArchive::loadObject(eArchiveImage{bytes.data(), int32_t(bytes.size())}, 84, 137);
  // eKindCast yields null for a root that is not a State, which the round-trip test asserts
  // against.
  return eKindCast<State>(root);
}

Property* floatProperty(State* state, float value, Property* restore = nullptr) {
  Property* p = new Property(eString("speed"));
  p->setFloat(value);
  p->_slot = 0;
  // The archive does not keep this offset (it loads as -1), while the cloner copies it (5 stays
  // 5).
  p->_offset = 5;
  // The restore link lets one property point at another, which the archive and the cloner must
  // both preserve as shared.
  p->_restore = restore;
  state->addProperty(p);
  return p;
}

// door (depth 0): declares g (slot 0); misc { mesh = door01 }; speed = 1
//   A (default, terminal): extends base; the same misc line; speed = 2 restoring 1
struct TreeData {
  eRef<State> root = new State(eString("door"), nullptr);
  eRef<State> base = new State(eString("base"), nullptr);
  State* a;
  // Kept as a member so tests can compare object identity with the line stored in each section.
  eRef<StringProperty> mesh = new StringProperty(eString("mesh"), eString("door01"));

  TreeData() {
    root->_depth = base->_depth = 0;
    a = child(root, "A");
    a->_default = a->_terminal = true;
    a->_extends = base;
    a->_animName = eString("walk");
    a->_animPrefix = eString("hero");
    a->_animTrack = 3;
    GadgetDecl decl;
    decl.name = eString("g");
    decl.type = &Gadget::typeInfo;
    decl.slot = 0;
    root->_gadgets.append(decl);
    // The same StringProperty goes into two states' misc sections, so the archive has to write it
    // once and refer back to it.
    root->setStringProperty(eString("misc"), mesh);
    a->setStringProperty(eString("misc"), mesh);
    // The inner call runs first: door gets speed = 1, then A's speed = 2 is made to restore it.
    floatProperty(a, 2, floatProperty(root, 1));
  }
};

// The fixture only mixes TreeData into a gtest test; the death test builds TreeData directly, one
// fresh tree per case.
struct Tree : ::testing::Test, TreeData {};

TEST_F(Tree, RoundTripKeepsTheTreeAndSharesWhatWasShared) {
  eRef<State> copy = load(save(root));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->_name, eString("door"));
  EXPECT_EQ(copy->_depth, 0);
  ASSERT_EQ(copy->_children.count, 1);
  State* ca = copy->_children[0];
  // The owner link and A's depth of 1 are rebuilt on load, not copied from the source.
  EXPECT_EQ(ca->_owner, copy.get());
  EXPECT_TRUE(ca->_default);
  EXPECT_TRUE(ca->_terminal);
  EXPECT_EQ(ca->_depth, 1);
  EXPECT_EQ(ca->_animName, eString("walk"));
  EXPECT_EQ(ca->_animPrefix, eString("hero"));
  EXPECT_EQ(ca->_animTrack, 3);
  ASSERT_NE(ca->_extends, nullptr);
  EXPECT_EQ(ca->_extends->_name, eString("base"));
  // One string property in two sections: the second is a back-reference.
  StringProperty* line = copy->findStringProperty("misc", 4, "mesh");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(ca->_sections[0]->_items[0].get(), line);
  EXPECT_EQ(line->_text, eString("door01"));
  // Properties: value and slot kept, the token dropped, the restore link shared.
  ASSERT_EQ(ca->_properties.count, 1);
  Property* p = ca->_properties[0];
  EXPECT_EQ(p->_type, Property::T_FLOAT);
  EXPECT_EQ(p->_value.f, 2);
  EXPECT_EQ(p->_slot, 0);
  EXPECT_EQ(p->_offset, -1);
  // The restore link lands on the loaded root's property, not on a second copy of it.
  EXPECT_EQ(p->_restore.get(), copy->_properties[0].get());
  ASSERT_EQ(copy->_gadgets.count, 1);
  EXPECT_EQ(copy->_gadgets[0].type, &Gadget::typeInfo);
  EXPECT_EQ(copy->_gadgets[0].name, eString("g"));
  EXPECT_EQ(copy->_gadgets[0].slot, 0);
}

TEST_F(Tree, ConversionCacheIsNotStoredAndOldArchivesHaveNoTerminalStates) {
  // "door01" is no number, so the lookup returns the default 0 but leaves a float conversion
  // cached on the line.
  EXPECT_EQ(root->getFloat("misc.mesh", 0), 0);  // caches a float
  eRef<State> copy = load(save(root));
  // The cached conversion is not written, so the loaded line starts with no cache.
  EXPECT_EQ(copy->findStringProperty("misc", 4, "mesh")->_cacheKind, StringProperty::CACHE_NONE);
  EXPECT_TRUE(copy->_children[0]->_terminal);
  // An archive written at version 122 loads A as not terminal, though it still marks it default.
  eRef<State> old = load(save(root, 122));
  EXPECT_FALSE(old->_children[0]->_terminal);
  EXPECT_TRUE(old->_children[0]->_default);
}

TEST(StateArchiveTest, InlineRecordsCarryNoClassId) {
  eRef<State> lone = new State(eString("s"), nullptr);
  lone->_depth = 0;
  lone->_animTrack = 0;
  lone->setStringProperty(eString("m"), new StringProperty(eString("k"), eString("v")));
  Property* p = new Property(eString("speed"));
  p->setInt(7);
  p->_slot = 0;
  lone->addProperty(p);
  const std::vector<uint8_t> bytes = save(lone);
  const uint8_t id[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  // The only all-ones word is the property's offset, which is always -1.
  int32_t found = 0;
  // The 4-byte windows overlap, so a longer run of 0xFF bytes would count more than once; exactly
  // one match leaves only the offset word.
  for (size_t i = 0; i + 4 <= bytes.size(); ++i) found += std::equal(id, id + 4, bytes.begin() + long(i));
  EXPECT_EQ(found, 1);
  eRef<State> copy = load(bytes);
  EXPECT_EQ(copy->_sections[0]->_items[0]->_text, eString("v"));
  EXPECT_EQ(copy->_properties[0]->_value.i, 7);
}

TEST_F(Tree, ACopyExtendsItsSourceAndSharesSectionLines) {
  eCloner cloner(1);
  // The clone is not an independent tree: the expectations show each cloned state extends its own
  // source state.
  eRef<State> copy = cloner.cloneAs(root.get());
  State* ca = copy->_children[0];
  EXPECT_EQ(copy->_extends.get(), root.get());
  // The cloned child extends the source child a, not base, which a itself extends.
  EXPECT_EQ(ca->_extends.get(), a) << "the source itself, not the state it extends";
  EXPECT_EQ(ca->_owner, copy.get());
  EXPECT_EQ(ca->_depth, 1);
  EXPECT_TRUE(ca->_terminal);
  // Gadget declarations are not carried into the clone.
  EXPECT_EQ(copy->_gadgets.count, 0);
  // Sections are new objects, but the lines inside them stay shared with the source.
  EXPECT_NE(copy->_sections[0].get(), root->_sections[0].get());
  EXPECT_EQ(copy->_sections[0]->_items[0].get(), mesh.get());
  EXPECT_EQ(ca->_sections[0]->_items[0].get(), mesh.get());
  ASSERT_EQ(ca->_properties.count, 1);
  // Properties are copied, keeping offset 5, and the restore link is moved onto the copy of the
  // root's property.
  EXPECT_NE(ca->_properties[0].get(), a->_properties[0].get());
  EXPECT_EQ(ca->_properties[0]->_offset, 5);
  EXPECT_EQ(ca->_properties[0]->_restore.get(), copy->_properties[0].get());
}

TEST(StateArchiveDeathTest, DamagedTreesEndInTheArchiveFatal) {
  struct Case {
    void (*damage)(TreeData&);
    const char* message;
  } cases[] = {
      {[](TreeData& t) { t.root->_depth = 3; }, "state door without owner at depth 3\\."},
      {[](TreeData& t) { t.a->_depth = 16; }, "state A at depth 16\\."},
      {[](TreeData& t) { t.a->_depth = 2; }, "state A is no proper child of door\\."},
      {[](TreeData& t) { t.a->_owner = t.base; }, "state A is no child of its owner\\."},
      {[](TreeData& t) { t.root->_children.append(t.a); }, "state door holds a child twice\\."},
      {[](TreeData& t) { t.base->_extends = t.a; }, "state A extends itself\\."},
      {[](TreeData& t) { t.root->_gadgets[0].slot = -2; }, "state door declares gadget slot -2\\."},
      {[](TreeData& t) { t.root->_gadgets[0].type = &State::typeInfo; }, "state door declares State, which is no gadget\\."},
      {[](TreeData& t) { t.a->_properties[0]->_slot = -2; }, "property speed names slot -2\\."},
      {[](TreeData& t) { t.a->_properties[0]->_restore = t.a->_properties[0]; },
       "property speed restores a property that holds it\\."},
      {[](TreeData& t) { t.root->_children.append(nullptr); }, "state door holds a null child\\."},
      {[](TreeData& t) { t.root->_sections[0]->_items.append(nullptr); }, "section misc holds a null line\\."},
  };
  // Each case damages a fresh tree; saving succeeds, and the fault is only found when loading,
  // which must die with a message prefixed by the archive's name.
  for (const Case& c : cases) {
    TreeData t;
    c.damage(t);
    const std::vector<uint8_t> bytes = save(t.root);
    // The inheritance and restore cycles of two cases hold themselves.
    t.base->_extends = nullptr;
    t.a->_properties[0]->_restore = nullptr;
    EXPECT_DEATH(load(bytes), std::string("archive <memory image>: ") + c.message);
  }
}

TEST_F(Tree, DumpWritesTheStateAndItsChildren) {
  eRef<Actor> actor = new Actor(eString("hero"), nullptr);
  eRef<Spy> spy = new Spy;
  spy->setName(eString("g"));
  actor->_gadgets.append(spy.get());
  GadgetDecl inherited;
  inherited.name = eString("b");
  inherited.type = &Spy::typeInfo;
  inherited.slot = 1;
  base->_gadgets.append(inherited);
  // A gets its own copy of door's declaration, so its dump lists g as its own and then b from base
  // under "inherited from base".
  a->_gadgets.append(root->_gadgets[0]);
  a->_enter = new TestCode("g.open()");
  a->_update = new TestCode("g.step()");
  a->_leave = new TestCode("g.close()");
  a->_whens.append(new GadgetClassWhen(&Spy::typeInfo, eString("hit"), new TestCode("g.hurt()")));
  std::ostringstream os;
  // The actor is passed so that property lines can show the gadget that fills their slot, [Spy]g,
  // and its offset; the 2 is the starting indent.
  root->dump(actor, os, 2);
  EXPECT_EQ(os.str(),
            "  state door  /* no owner */\n"
            "  anim: \"\"_\"\"\n"
            "  {\n"
            "      /* 1 gadgets */\n"
            "      #1: [Gadget]: g\n"
            "      /* 1 sections */\n"
            "      misc  /* 1 string properties */\n"
            "          prop mesh = door01\n"
            "      /* 1 properties */\n"
            "      prop [Spy]g[ao: 5].speed =   1.00\n"
            "      /* 1 children */\n"
            "      default state A  /* owner state: door */\n"
            "      anim: \"hero\"_\"walk\"\n"
            "      {\n"
            "          /* 1 gadgets */\n"
            "          #1: [Gadget]: g\n"
            "           -- inherited from base\n"
            "          #1: [Spy]: b\n"
            "          /* 1 sections */\n"
            "          misc  /* 1 string properties */\n"
            "              prop mesh = door01\n"
            "          /* 1 properties */\n"
            "          prop [Spy]g[ao: 5].speed =   2.00\n"
            "          /* 1 whens */\n"
            "          when Spy.hit\n"
            "          {\n"
            "          g.hurt()\n"
            "          }\n"
            "          enter\n"
            "          {\n"
            "          g.open()\n"
            "          }\n"
            "          loop\n"
            "          {\n"
            "          g.step()\n"
            "          }\n"
            "          leave\n"
            "          {\n"
            "              g.close()\n"
            "          }\n"
            "      }\n"
            "  }\n");
}

}  // namespace
