// Where a script's values came from: numbers beyond their property's type
// are held to its range with a warning naming the file and line, and a
// gadget's fatal error names the lines that wrote its values.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "compiler_fixtures.h"
#include "jix/Actor.h"
#include "jix/CompileScript.h"
#include "jix/ScriptWarnings.h"
#include "script_folder_test.h"

namespace {

class ScriptValues : public ScriptFolderTest {
 protected:
  ScriptValues() : ScriptFolderTest("script-values") {}
  // Compiles through the shared cache, which TearDown empties. The result is null when it is not a
  // Namespace.
  eRef<Namespace> compile(const char* name) {
    eRef<eRefCounter> compiled = Cache::getShared(eString(name), compileScript);
    return eRef<Namespace>(eKindCast<Namespace>(compiled.get()));
  }
};

// Returns the first property of that name in the state's own list, or null; slots are not
// compared.
Property* valueOf(State* state, const char* name) {
  for (Property* p : state->_properties)
    if (p->_name.equalsText(name)) return p;
  return nullptr;
}

TEST_F(ScriptValues, NumbersBeyondTheirTypeAreHeldToItWithAWarning) {
  // Forty-one digits is about 1.2e40, which is past the largest float.
  const std::string digits41 = "12345678901234567890123456789012345678901";
  write("scripts/big.def", "actor Big {\n"
                           "  prop anim.loopType = 4294967296\n"
                           "  prop anim.blendTime = " + digits41 + "\n"
                           "  state a { prop anim.loopType = -2147483649 prop anim.blendTime = -" + digits41 + " }\n"
                           "  state b { prop anim.loopType = 2147483647 prop anim.blendTime = -0 }\n"
                           "}\n");
  const int32_t warnings = scriptWarningCount;
  std::ostringstream out, err;
  // Warnings go to both streams. Each stream is captured and put back before the first ASSERT, so
  // a failed assertion cannot leave them redirected.
  std::streambuf* savedOut = std::cout.rdbuf(out.rdbuf());
  std::streambuf* savedErr = std::cerr.rdbuf(err.rdbuf());
  eRef<Namespace> big = compile("scripts/big.def");
  std::cout.rdbuf(savedOut);
  std::cerr.rdbuf(savedErr);
  ASSERT_TRUE(big);
  const std::string said =
      "WARNING: scripts/big.def(2): int property loopType = 4294967296 is beyond the int range; 2147483647 is used\n"
      "WARNING: scripts/big.def(3): float property blendTime = " + digits41 +
      " is beyond the float range; 3.40282e+38 is used\n"
      "WARNING: scripts/big.def(4): int property loopType = -2147483649 is beyond the int range; -2147483648 is "
      "used\n"
      "WARNING: scripts/big.def(4): float property blendTime = -" + digits41 +
      " is beyond the float range; -3.40282e+38 is used\n";
  EXPECT_EQ(said, out.str());
  EXPECT_EQ(said, err.str());
  EXPECT_EQ(scriptWarningCount, warnings + 4);
  EXPECT_EQ(valueOf(big, "loopType")->_value.i, 2147483647);
  // Out-of-range values are clamped to the type's extremes: the int32 maximum and minimum, and
  // ±3.40282347e+38 for floats.
  EXPECT_EQ(valueOf(big, "blendTime")->_value.f, 3.40282347e+38f);
  State* a = big->_children[0];
  // This is written as -2147483647 - 1 because the literal 2147483648 does not fit in an int.
  EXPECT_EQ(valueOf(a, "loopType")->_value.i, -2147483647 - 1);
  EXPECT_EQ(valueOf(a, "blendTime")->_value.f, -3.40282347e+38f);
  // At the ends of the range, and zero with a sign: taken as written.
  State* b = big->_children[1];
  EXPECT_EQ(valueOf(b, "loopType")->_value.i, 2147483647);
  EXPECT_EQ(valueOf(b, "blendTime")->_value.f, 0.0f);
}

using ScriptValuesDeathTest = ScriptValues;

TEST_F(ScriptValuesDeathTest, AGadgetErrorNamesTheLinesThatWroteTheGadgetsValues) {
  write("scripts/base.def", "actor Base {\n"
                            "  prop anim.blendTime = -0\n"
                            "  prop misc.kind = \"base\"\n"
                            "}\n");
  write("scripts/door.def", "actor Door extends base {\n"
                            "  default state shut {}\n"
                            "  state open { prop anim.loopType = 2 }\n"
                            "}\n");
  eRef<Namespace> door = compile("scripts/door.def");
  ASSERT_TRUE(door);
  eRef<Actor> actor = new Actor(eString("door1"), nullptr);
  actor->_scriptName = eString("scripts/door.def");
  actor->bindScript(door);
  // Slot 0 holds the anim gadget, as the expected "gadget: Anim anim" line shows.
  Gadget* anim = actor->gadgetAt(0);
  ASSERT_TRUE(anim);
  anim->begin(actor, door);
  // The report lists the actor, script and gadget, then one value line per property of that
  // gadget, with its file and line. That includes the blendTime inherited from base.def and the
  // loopType of the open state. misc.kind belongs to another gadget and is left out.
  EXPECT_DEATH(anim->error("blendTime %g is not above 0", -0.0),
               "blendTime -0 is not above 0\n\n"
               "actor:  door1\n"
               "script: scripts/door\\.def\n"
               "gadget: Anim anim\n"
               "value:  scripts/base\\.def\\(2\\): anim\\.blendTime = -0\n"
               "value:  scripts/door\\.def\\(3\\): anim\\.loopType = 2\n");

  // A gadget's text keys as well; another gadget's values are not its.
  write("scripts/lever.def", "actor Pull {\n"
                             "  gadget Lever l\n"
                             "  gadget Lever k\n"
                             "  prop l.note = \"up\"\n"
                             "  prop k.count = 4\n"
                             "  prop l.count = 7\n"
                             "}\n");
  EXPECT_DEATH(
      {
        Object::registerTypeInfo(&Lever::typeInfo);
        eRef<Namespace> pull = compile("scripts/lever.def");
        eRef<Actor> puller = new Actor(eString("pull1"), nullptr);
        puller->_scriptName = eString("scripts/lever.def");
        puller->bindScript(pull);
        Gadget* lever = nullptr;
        for (int32_t k = 0; k < puller->_gadgets.count; ++k)
          if (Gadget* g = puller->gadgetAt(k); g && g->_name.equalsText("l")) lever = g;
        lever->begin(puller, pull);
        lever->error("count 7 is too many");
      },
      "count 7 is too many\n\n"
      "actor:  pull1\n"
      "script: scripts/lever\\.def\n"
      "gadget: Lever l\n"
      "value:  scripts/lever\\.def\\(6\\): l\\.count = 7\n"
      "value:  scripts/lever\\.def\\(4\\): l\\.note = up\n");
}

}  // namespace
