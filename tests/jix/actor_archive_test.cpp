/*
 * Checks how actors and their scripts survive an archive round trip. saved() writes objects to
 * bytes, and loaded() or loadedRef() read them back, sometimes under an older format version or as
 * a quick save. The test gadget class Typed answers enum questions with two member fields and one
 * member-less property. That lets the tests see whether property tokens read from a file are
 * refilled at an actor's first begin, and how often the class is asked. Fatal loader errors are
 * checked in death tests, and registerTypeInfo is only called inside child processes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <string>

#include "core/lang/Field.h"
#include "jix/Actor.h"
#include "script_fixtures.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/child_check.h"
#include "tests/support/stream_capture.h"

namespace {

// Stores speed and count in members and takes loud as "propChanged"; counts
// the "enum" questions its class is asked.
class Typed : public Gadget {
  E_DECLARE_CLASS(Typed);

 public:
  // Counts dispatcher calls carrying an eEnumMsg; the round-trip check zeroes it before begin so
  // it counts exactly the enum passes that begin triggers.
  static int32_t enums;
  // Answers an enum message by naming speed and count as fields bound to members through eField,
  // and loud as a bool property with no member; every message, enum or not, is then passed to
  // noHandler.
  static int32_t dispatcher(eObject* object, eMsg* message) {
    if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
      ++enums;
      e->enumFloatField("speed", eField<&Typed::_speed>(), 1);
      e->enumIntField("count", eField<&Typed::_count>(), 0);
      e->enumBoolProp("loud", false);
    }
    return noHandler(object, message);
  }
  float _speed = 0;
  int32_t _count = 0;
};
int32_t Typed::enums = 0;

}  // namespace

// Defines Typed's type info with Gadget as its base and Typed::dispatcher as its message handler.
E_DEFINE_CLASS(Typed, "Typed", 0x7E5A0030, &Gadget::typeInfo, plain, Typed::dispatcher)

namespace {

// Adds a property of the given type to state for gadget slot 0 and returns it so callers can
// change the slot. The value is converted: an int truncates (2.7 becomes 2), and a bool is true
// for any nonzero value. Only float, int and bool receive a value.
Property* property(State* state, const char* name, Property::Type type, float value) {
  Property* p = new Property(eString(name));
  if (type == Property::T_FLOAT) p->setFloat(value);
  if (type == Property::T_INT) p->setInt(int32_t(value));
  if (type == Property::T_BOOL) p->setBool(value != 0);
  p->_slot = 0;
  state->addProperty(p);
  return p;
}

// door: t (Typed, slot 0); speed 2, count 3, loud
//   Open (default): speed 5, count 3, loud (complete, as compiled states are)
eRef<Namespace> typedScript(Property::Type speedType) {
  eRef<Namespace> script = new Namespace(eString("door"));
  State* open = child(script, "Open");
  open->_default = true;
  declareClass(script, 0, &Typed::typeInfo, "t");
  // speedType lets a test store speed under a type other than the float Typed enumerates; the
  // fatal-type test passes T_INT.
  property(script, "speed", speedType, 2);
  property(script, "count", Property::T_INT, 3);
  property(script, "loud", Property::T_BOOL, 1);
  property(open, "speed", Property::T_FLOAT, 5);
  property(open, "count", Property::T_INT, 3);
  property(open, "loud", Property::T_BOOL, 1);
  // One gadget slot matches the single declareClass at slot 0; the loader rejects slot counts its
  // declarations cannot fill, as the manySlots case shows.
  script->_gadgetSlots = 1;
  return script;
}

// Runs in a child process, where the test gadget class is registered: two
// actors of one script through an archive; the first begin refills every
// token, the second asks nothing. An empty answer is success.
std::string roundTripFixesTokensOnce() {
  // Registers Typed so the archive reader can rebuild the gadget by its class.
  Object::registerTypeInfo(&Typed::typeInfo);
  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  eRef<Namespace> script = typedScript(Property::T_FLOAT);
  // Both actors bind the same script, so after loading they must still point to one shared
  // Namespace.
  for (const char* name : {"a1", "a2"}) (new Actor(eString(name), level))->bindScript(script);
  eRef<eGroup> back = loadedRef<eGroup>(saved(level));
  if (!back || back->childCount() != 2) return "no level";
  Actor* first = eKindCast<Actor>(back->childAt(0));
  Actor* second = eKindCast<Actor>(back->childAt(1));
  if (!first || !second || first->_script != second->_script) return "actors do not share their script";
  Namespace* s = first->_script;
  // A loaded script must be marked for fixup, with its first property's offset at -1 until begin
  // refills it.
  if (!s->_needsFixup || s->_properties[0]->_offset != -1) return "tokens kept";
  // Each actor needs its own Typed instance in its single gadget slot, not one shared between
  // them.
  if (first->_gadgets.count != 1 || !eKindCast<Typed>(first->gadgetAt(0)) || first->gadgetAt(0) == second->gadgetAt(0))
    return "gadget tables";
  Typed::enums = 0;
  first->begin();
  // The eField ids are the offsets the refilled properties must carry: speed and count map to
  // members, while loud has no member and stays -1, in the root and in Open.
  const int32_t speed = eField<&Typed::_speed>().id, count = eField<&Typed::_count>().id;
  // Once for the tokens, once for the missing defaults.
  if (Typed::enums != 2) return "enum asked " + std::to_string(Typed::enums) + " times";
  if (s->_properties[0]->_offset != speed || s->_properties[1]->_offset != count || s->_properties[2]->_offset != -1 ||
      s->_children[0]->_properties[0]->_offset != speed)
    return "tokens not refilled";
  // The value 3 comes only from the script's count property, so the member shows begin wrote
  // values through the new offsets.
  if (static_cast<Typed*>(first->gadgetAt(0))->_count != 3) return "count not written";
  // The script is shared, so the second begin finds _needsFixup already cleared and must not cause
  // another enum pass.
  second->begin();
  if (Typed::enums != 2 || s->_needsFixup) return "fixed twice";
  return "";
}

TEST(ActorArchiveDeathTest, ARoundTripRefillsTokensAtTheFirstBeginOnly) {
  expectCheckInChild(roundTripFixesTokensOnce, "round trip ok");
}

// Stores speed as an int property while Typed still enumerates it as a float field; the first
// begin after loading must exit with code 1, naming the changed property.
TEST(ActorArchiveDeathTest, AStoredTypeTheClassNoLongerDeclaresIsFatal) {
  // dup2(2, 1) sends stdout to stderr, which EXPECT_EXIT matches, so the fatal message is seen
  // wherever it is printed.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        Object::registerTypeInfo(&Typed::typeInfo);
        eRef<eGroup> level = new eGroup(eString("level"), nullptr);
        (new Actor(eString("a"), level))->bindScript(typedScript(Property::T_INT));
        eRef<eGroup> back = loadedRef<eGroup>(saved(level));
        static_cast<Actor*>(back->childAt(0))->begin();
      },
      ::testing::ExitedWithCode(1), "Type of speed was changed\\.");
}

// A quick save read back as quick saves are.
eRef<Actor> quickLoaded(const ArchiveBytes& b) {
  eArchive ar;
  ar.openRead(eArchiveImage{b.data(), int32_t(b.size())});
  ar.beginLoad(0, 137, true);
  eObject* root = nullptr;
  // Reads a single root object directly instead of through loadedRef, so the quick flag can be
  // passed to beginLoad.
  ar.serializeObject(&root);
  ar.closeRead();
  // Returns null when the root is not an Actor; callers assert against that.
  return eKindCast<Actor>(root);
}

// Versions before 137 carry no tables; quick saves carry the place, no
// path and, before 49, no script name.
TEST(ActorArchive, OlderVersionsAndQuickSavesLoadWhatTheyCarry) {
  eRef<Actor> actor = new Actor(eString("a"), nullptr);
  actor->_scriptName = eString("door.def");
  // An empty gadget slot and a node pointing at the actor itself give both tables content, so zero
  // counts after loading show versions 86 and 136 skip them.
  actor->_gadgets.append(eRef<Gadget>());
  actor->_nodes.append(actor.get());
  actor->_local.position = ePoint3(1, 2, 3);
  for (int32_t version : {86, 136}) {
    SCOPED_TRACE(version);
    // Written in the old version and read back by a reader set for 137.
    eRef<Actor> back = loadedRef<Actor>(saved(actor, version), 0, 137);
    ASSERT_TRUE(back);
    EXPECT_STREQ(back->_scriptName.c_str(), "door.def");
    EXPECT_EQ(back->_gadgets.count, 0);
    EXPECT_EQ(back->_nodes.count, 0);
  }
  struct Case {
    int32_t version;
    const char* name;
  } cases[] = {{48, ""}, {49, "door.def"}, {137, "door.def"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    std::string out;
    eRef<Actor> back;
    {
      // The capture collects everything printed to std::cout while saving and quick-loading, and
      // its scope closes before the checks.
      StreamCapture capture(std::cout);
      back = quickLoaded(saved(actor, c.version, true));
      out = capture.text();
    }
    ASSERT_TRUE(back);
    EXPECT_EQ(out, "TODO: quick serialize Actor::_activePath\nTODO: quick serialize Actor::_activePath\n")
        << "written and read";
    EXPECT_STREQ(back->_scriptName.c_str(), c.name);
    EXPECT_EQ(back->_local.position, ePoint3(1, 2, 3));
    // Even the version 137 quick save carries no gadget table.
    EXPECT_EQ(back->_gadgets.count, 0);
  }
}

TEST(ActorArchive, TablesAreStoredAndCopiesStartOver) {
  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  eRef<Namespace> script = new Namespace(eString("door"));
  script->_nodeRefSlots = 1;
  // One node-ref slot needs one path; without it the loader rejects the script, as the noPaths
  // case shows.
  script->_masks.append(eString("../lamp"));
  eNode* lamp = new eNode(eString("lamp"), level);
  Actor* actor = new Actor(eString("a"), level);
  actor->bindScript(script);
  // Filled after bindScript, which binds the script whose single node-ref slot this entry stands
  // for.
  actor->_nodes[0] = lamp;
  eRef<eGroup> back = loadedRef<eGroup>(saved(level));
  ASSERT_TRUE(back);
  Actor* copy = eKindCast<Actor>(back->childAt(1));
  ASSERT_TRUE(copy);
  ASSERT_EQ(copy->_nodes.count, 1);
  // The lamp is the level's first child, so the loaded reference must resolve to the copied lamp
  // in back, not the original.
  EXPECT_EQ(copy->_nodes[0], back->childAt(0));
  EXPECT_STREQ(copy->_script->_masks[0].c_str(), "../lamp");
}

// Whether an actor's components have begun belongs to the run, not to the
// file: an actor saved after its begin (or a file carrying the bit) loads
// unbegun, so its gadgets begin before they are ever updated.
TEST(ActorArchive, ALoadedActorHasNotBegun) {
  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  Actor* actor = new Actor(eString("a"), level);
  actor->bindScript(new Namespace(eString("door")));
  // An empty script is enough for begin to mark the actor begun.
  actor->begin();
  ASSERT_TRUE(actor->isBegun());
  eRef<eGroup> back = loadedRef<eGroup>(saved(level));
  ASSERT_TRUE(back);
  Actor* copy = eKindCast<Actor>(back->childAt(0));
  ASSERT_TRUE(copy);
  EXPECT_FALSE(copy->isBegun());
  // The loaded copy can still begin normally.
  copy->begin();
  EXPECT_TRUE(copy->isBegun());
}

// Damaged script data: each archive ends in the fatal routine naming it.
TEST(ActorArchiveDeathTest, TablesAndSlotsMustFitTheScript) {
  // Each case starts from a script with two gadget slots and no declarations, then breaks one
  // rule.
  auto script = [] {
    eRef<Namespace> s = new Namespace(eString("door"));
    s->_gadgetSlots = 2;
    return s;
  };
  // _script is set directly, skipping bindScript, so the actor's tables stay empty against a
  // script of two gadget slots.
  eRef<Actor> wrongTables = new Actor(eString("a"), nullptr);
  wrongTables->_script = script();
  eRef<Namespace> noPaths = script();
  noPaths->_nodeRefSlots = 1;
  eRef<Namespace> farSlot = script();
  declareClass(farSlot, 3, &Gadget::typeInfo, "g");
  eRef<Namespace> farProperty = script();
  property(farProperty, "speed", Property::T_FLOAT, 1)->_slot = 5;
  eRef<Namespace> manySlots = script();
  // 1 << 20 is 1048576 slots, far beyond what a script without declarations can fill.
  manySlots->_gadgetSlots = 1 << 20;
  const struct {
    eObject* root;
    const char* message;
  } cases[] = {
      {wrongTables, "actor a holds 0 gadgets and 0 nodes for a script of 2 and 0\\."},
      {noPaths, "script door has 1 node slots and 0 paths\\."},
      {farSlot, "state door declares gadget slot 3 of 2\\."},
      {farProperty, "state door sets a property of gadget slot 5 of 2\\."},
      {manySlots, "script door has 1048576 gadget slots, more than its declarations can fill\\."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    // Every case saves without error; only loading checks tables and slots.
    const ArchiveBytes bytes = saved(c.root);
    // errno is zeroed inside the child before loading, and the expected text is prefixed with the
    // name the reader reports for in-memory bytes.
    EXPECT_EXIT(
        {
          dup2(2, 1);
          errno = 0;
          loaded(bytes);
        },
        ::testing::ExitedWithCode(1), std::string("archive <memory image>: ") + c.message);
  }
  const ArchiveBytes old = saved(script(), 137);
  // The copy differs from a valid 137 archive only in the byte at index 4, set to 136; reading the
  // Namespace from it must fail as not supported.
  ArchiveBytes v136 = old;
  v136[4] = 136;
  EXPECT_EXIT(
      {
        dup2(2, 1);
        loaded(v136);
      },
      ::testing::ExitedWithCode(1), "Namespace::serialize\\(\\): not supported\\.");
}

}  // namespace
