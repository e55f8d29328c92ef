/*
 * Defines the test gadget Lever and the helpers the compiler tests share. Lever answers an
 * enumeration message by declaring one of each kind of field, property, constant, message, status
 * and event. compileText compiles inline text, and the pattern builders turn a compile error into
 * an exact regular expression. inChild registers Lever only inside the child process that runs a
 * check.
 */
#include "compiler_fixtures.h"

#include "core/lang/EnumMsg.h"
#include "core/lang/Field.h"
#include "core/lang/Values.h"
#include "jix/CompileScript.h"
#include "jix/Float.h"
#include "scene/Group.h"
#include "tests/support/child_check.h"

E_DEFINE_CLASS(Lever, "Lever", 0x7E5A0060, &Gadget::typeInfo, plain, Lever::dispatcher)

int32_t Lever::dispatcher(eObject* object, eMsg* message) {
  // The defaults given here (1.5, 2, false) match the members' initial values. The messages m,
  // push and pick are declared twice, each time with a different argument class.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumFloatField("speed", eField<&Lever::_speed>(), 1.5f);
    e->enumIntField("count", eField<&Lever::_count>(), 2);
    e->enumBoolField("on", eField<&Lever::_on>(), false);
    e->enumStringField("label", eField<&Lever::_label>(), nullptr);
    e->enumGadgetField("partner", eField<&Lever::_partner>(), &Float::typeInfo);
    e->enumNodeField("door", eField<&Lever::_door>(), &eGroup::typeInfo);
    e->enumStringProperty("note", &eString2::typeInfo, true);
    e->enumIntConst("FAST", 3);
    e->enumFloatConst("HALF", 0.5f);
    e->enumMessage("m", nullptr);
    e->enumMessage("m", &eFloat::typeInfo);
    e->enumMessage("aim", &eGroup::typeInfo);
    e->enumMessage("push", &eFloatTriple::typeInfo);
    e->enumMessage("push", &eFloatPair::typeInfo);
    e->enumMessage("pick", &Float::typeInfo);
    e->enumMessage("pick", &eString2::typeInfo);
    e->enumStatus("isDown", nullptr);
    e->enumEvent("pulled", nullptr);
  }
  // Every message goes on to noHandler, including an enumeration once it has been answered.
  return noHandler(object, message);
}

eRef<Namespace> compileText(const std::string& text) {
  // The "?" prefix marks the text as inline source; a result that is not a Namespace gives a null
  // reference.
  eRef<eRefCounter> compiled = compileScript(("?" + text).c_str());
  return eRef<Namespace>(eKindCast<Namespace>(compiled.get()));
}

std::string literalPattern(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Each character that regular expressions treat as special gets a backslash, e.g. "f(x)"
    // becomes "f\(x\)".
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) out += '\\';
    out += c;
  }
  return out;
}

std::string compileErrorPattern(const std::string& message, const char* token) {
  std::string pattern = "ParserError: " + literalPattern(message) + "\n";
  if (!token) return pattern + "no token";
  // For message "m" and token "t": "ParserError: m\n", then a line ending in "(digits): t\n".
  return pattern + "[^\n]*\\([0-9]+\\): " + literalPattern(token) + "\n";
}

void inChild(const std::function<std::string()>& check) {
  expectCheckInChild(
      [&] {
        // Registered inside the child only, so the parent process never knows Lever.
        Object::registerTypeInfo(&Lever::typeInfo);
        return check();
      },
      "child ok");
}
