/*
 * Tests that PropertyCompleter fills a state's property list with the defaults each declared
 * gadget class enumerates, and skips any slot and name the list already holds. Lamp enumerates
 * typed fields, untyped props, a name and a status. BrightLamp enumerates a bool "brightness"
 * before it delegates to Lamp. The first test walks a hand-built tree twice and reads each list
 * back through properties(). The second saves and reloads a level of two actors that share one
 * script, and checks that completion happens only at the first begin.
 */
#include "jix/PropertyCompleter.h"

#include <gtest/gtest.h>

#include <string>

#include "core/lang/Field.h"
#include "jix/Actor.h"
#include "script_fixtures.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/child_check.h"

using ejix_parser::PropertyCompleter;

namespace {

// One typed property of each kind, stored or not.
class Lamp : public Gadget {
  E_DECLARE_CLASS(Lamp);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message) {
    if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
      // Only the entries given a field are stored, and properties() marks them "*". The expected
      // strings show that enumName and enumStatus add no property.
      e->enumFloatField("brightness", eField<&Lamp::_brightness>(), 0.75f);
      e->enumIntField("count", eField<&Lamp::_count>(), 4);
      e->enumStringField("label", eField<&Lamp::_label>(), nullptr);
      e->enumName("lamp");
      e->enumBoolProp("loud", true);
      e->enumStringProp("tune", "la");
      e->enumGadgetField("partner", eField<&Lamp::_partner>(), &Gadget::typeInfo);
      e->enumNodeProp("target", &eNode::typeInfo);
      e->enumStatus("isLit", nullptr);
    }
    return noHandler(object, message);
  }
  float _brightness = 0.75f;
  int32_t _count = 4;
  eString _label;
  Gadget* _partner = nullptr;
};

// Declares "brightness" again, before its parent does.
class BrightLamp : public Lamp {
  E_DECLARE_CLASS(BrightLamp);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message) {
    // This is enumerated first, so for a BrightLamp slot the bool "brightness" is the one added
    // and Lamp's float of that name is not added again.
    if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) e->enumBoolProp("brightness", true);
    return Lamp::dispatcher(object, message);
  }
};

}  // namespace

E_DEFINE_CLASS(Lamp, "Lamp", 0x7E5A0048, &Gadget::typeInfo, plain, Lamp::dispatcher)
E_DEFINE_CLASS(BrightLamp, "BrightLamp", 0x7E5A0049, &Lamp::typeInfo, plain, BrightLamp::dispatcher)

namespace {

// "name@slot=value" per property in list order; a stored one is marked "*".
std::string properties(const State* s) {
  std::string text;
  for (const Property* p : s->_properties) {
    // A positive offset is a field token and so marks a stored property; -1 and 0 do not. Floats
    // keep four characters, so 0.1f prints "0.10" and 1 prints "1.00".
    text += std::string(p->_name.c_str()) + "@" + std::to_string(p->_slot) + (p->_offset > 0 ? "*" : "") + "=";
    switch (p->_type) {
      case Property::T_BOOL:
        text += p->_value.b ? "true" : "false";
        break;
      case Property::T_FLOAT:
        text += std::to_string(p->_value.f).substr(0, 4);
        break;
      case Property::T_STRING:
        text += std::string("'") + p->_text.c_str() + "'";
        break;
      case Property::T_GADGET:
        text += "gadget " + std::to_string(p->_value.i);
        break;
      case Property::T_NODE:
        text += "node " + std::to_string(p->_value.i);
        break;
      default:
        text += std::to_string(p->_value.i);
        break;
    }
    text += " ";
  }
  return text;
}

Property* setFloat(State* state, const char* name, int32_t slot, float value) {
  Property* p = new Property(eString(name));
  p->setFloat(value);
  p->_slot = int16_t(slot);
  state->addProperty(p);
  return p;
}

const std::string kLampDefaults =
    "count@S*=4 label@S*='' loud@S=true tune@S='la' partner@S*=gadget -1 target@S=node -1 ";

std::string lampDefaults(int32_t slot) {
  std::string text = kLampDefaults;
  // Each pass replaces the first remaining "@S". "@" followed by digits never forms it again, so
  // the loop ends; for example, lampDefaults(2) gives "count@2*=4 label@2*='' ...".
  for (size_t at; (at = text.find("@S")) != std::string::npos;) text.replace(at, 2, "@" + std::to_string(slot));
  return text;
}

// door: a (Lamp, slot 0), b (Lamp, slot 1); a.brightness = 0.1
//   Lit: extends Base
// Base: c (BrightLamp, slot 2)
TEST(PropertyCompleterTest, AddsOnlyWhatEachGadgetSlotLacks) {
  eRef<Namespace> root = new Namespace(eString("door"));
  eRef<State> base = new State(eString("Base"), nullptr);
  State* lit = child(root, "Lit");
  lit->_extends = base;
  declareClass(root, 0, &Lamp::typeInfo, "a");
  declareClass(root, 1, &Lamp::typeInfo, "b");
  declareClass(base, 2, &BrightLamp::typeInfo, "c");
  // Slot 0 already has brightness, so the completer adds brightness only for slot 1, after slot
  // 0's defaults.
  setFloat(root, "brightness", 0, 0.1f);
  setFloat(lit, "label", 0, 1);  // another gadget's property of that name: no match for slot 2
  PropertyCompleter completer;
  root->accept(&completer);
  // That is 14 entries: the given brightness, six defaults for slot 0, then the stored brightness
  // and six defaults for slot 1.
  EXPECT_EQ(properties(root), "brightness@0=0.10 " + lampDefaults(0) + "brightness@1*=0.75 " + lampDefaults(1));
  // The state's inherited gadget; the class's own "brightness" comes first.
  EXPECT_EQ(properties(lit), "label@0=1.00 brightness@2=true count@2*=4 label@2*='' loud@2=true tune@2='la' "
                             "partner@2*=gadget -1 target@2=node -1 ");
  // Base only declares c. Its defaults land in Lit, which extends Base, and not in Base itself.
  EXPECT_EQ(base->_properties.count, 0);
  // Once complete, a second pass adds nothing.
  root->accept(&completer);
  EXPECT_EQ(root->_properties.count, 14);
  EXPECT_EQ(lit->_properties.count, 8);
  // Index 1 is slot 0's count, added with Lamp's _count token as its offset.
  EXPECT_EQ(root->_properties[1]->_offset, eField<&Lamp::_count>().id);
}

// Runs in a child process, where the lamp's class is registered: the script
// read back from an archive is completed at the first begin, once.
std::string completedOnceAfterALoad() {
  Object::registerTypeInfo(&Lamp::typeInfo);
  eRef<eGroup> level = new eGroup(eString("level"), nullptr);
  eRef<Namespace> script = new Namespace(eString("door"));
  declareClass(script, 0, &Lamp::typeInfo, "a");
  // It gets _brightness's token, so begin writes 0.1 into the field instead of leaving 0.75, as
  // checked below.
  setFloat(script, "brightness", 0, 0.1f)->_offset = eField<&Lamp::_brightness>().id;
  // This is set by hand because nothing compiled this script. It gives each actor the one slot
  // whose gadget gadgetAt(0) returns.
  script->_gadgetSlots = 1;
  for (const char* name : {"a1", "a2"}) (new Actor(eString(name), level))->bindScript(script);
  eRef<eGroup> back = loadedRef<eGroup>(saved(level));
  if (!back || back->childCount() != 2) return "no level";
  Actor* first = eKindCast<Actor>(back->childAt(0));
  Actor* second = eKindCast<Actor>(back->childAt(1));
  // Loading must keep both actors on one script, or a single completion could not be observed.
  if (!first || !second || first->_script != second->_script) return "actors do not share their script";
  Namespace* s = first->_script;
  // The list holds only the hand-set brightness, so loading by itself does not complete it.
  if (s->_properties.count != 1) return "properties before begin: " + properties(s);
  Lamp* lamp = static_cast<Lamp*>(first->gadgetAt(0));
  // These differ from the defaults, so the check after begin shows that the completed properties
  // were written into the gadget.
  lamp->_count = 0;
  lamp->_label = eString("old");
  first->begin();
  if (properties(s) != "brightness@0*=0.10 " + lampDefaults(0)) return "after begin: " + properties(s);
  if (lamp->_count != 4 || !lamp->_label.equalsText("") || lamp->_brightness != 0.1f) return "defaults not written";
  second->begin();
  // Seven is the one given property plus six defaults. The second begin must neither add entries
  // nor leave _needsFixup set.
  if (s->_properties.count != 7 || s->_needsFixup) return "completed twice: " + properties(s);
  // An empty string means every check above held. Each earlier return names the check that failed.
  return "";
}

TEST(PropertyCompleterDeathTest, AScriptReadFromAnArchiveIsCompletedAtItsFirstBegin) {
  expectCheckInChild(completedOnceAfterALoad, "completed once");
}

}  // namespace
