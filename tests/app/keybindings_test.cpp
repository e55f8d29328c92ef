/*
 * Checks the built-in key bindings against a table of expected defaults, and checks that
 * setDefaultKeyBindings puts back every key and pad code while leaving each binding's name as it
 * was. expectDefaults is the shared check. It runs before and after a reset and again after edits.
 * A second test maps each pad code from 0x5080 to 0x508F to an axis name and expects null outside
 * that span.
 */
#include "app/KeyBindings.h"

#include <gtest/gtest.h>

namespace {

// One row per key function: its enum, its printed name, and the expected key and pad codes. The
// mouse code is expected to be -1 for every row.
struct Expected {
  eKeyFunction function;
  const char* name;
  int32_t key, pad;
};

// The built-in defaults as the key configuration documents them.
const Expected kTable[] = {
    {KF_JUMP, "KF_JUMP", 0x39, 0},
    {KF_PUNCH, "KF_PUNCH", 0x2A, 2},
    {KF_ROLL, "KF_ROLL", 0x10, 1},
    {KF_THROW, "KF_THROW", 0x12, 3},
    {KF_STRAFE, "KF_STRAFE", 0x1D, 5},
    {KF_FPP, "KF_FPP", 0x14, 4},
    {KF_L1, "KF_L1", -1, 6},
    {KF_R1, "KF_R1", 0xD2, 4},
    {KF_MENU, "KF_MENU", 0x01, 6},
    {KF_START, "KF_START", 0x01, 7},
    {KF_DIG_UP, "KF_DIG_UP", -1, 12},
    {KF_DIG_LEFT, "KF_DIG_LEFT", -1, 13},
    {KF_DIG_RIGHT, "KF_DIG_RIGHT", -1, 15},
    {KF_DIG_DOWN, "KF_DIG_DOWN", -1, 14},
    {KF_RESET_CAMERA, "KF_RESET_CAMERA", 0x1C, 9},
    {KF_LEFTSTICK, "KF_LEFTSTICK", -1, 11},
    {KF_BONUS_1, "KF_BONUS_1", 0x32, 1},
    {KF_BONUS_2, "KF_BONUS_2", 0x31, 3},
    {KF_FORWARD, "KF_FORWARD", 0x11, 0x5081},
    {KF_BACKWARD, "KF_BACKWARD", 0x1F, 0x5089},
    {KF_LEFT, "KF_LEFT", 0x1E, 0x5088},
    {KF_RIGHT, "KF_RIGHT", 0x20, 0x5080},
    {KF_RFORWARD, "KF_RFORWARD", 0xC8, 0x5084},
    {KF_RBACKWARD, "KF_RBACKWARD", 0xD0, 0x508C},
    {KF_RLEFT, "KF_RLEFT", 0xCD, 0x508B},
    {KF_RRIGHT, "KF_RRIGHT", 0xCB, 0x5083},
};

void expectDefaults() {
  // Catches a function added to the enum without a row here. A failed ASSERT leaves only this
  // helper, so the calling test carries on.
  ASSERT_EQ(sizeof(kTable) / sizeof(kTable[0]), size_t(KF_COUNT));
  for (const Expected& e : kTable) {
    SCOPED_TRACE(e.name);
    const eKeyBinding& b = keyBindings[e.function];
    EXPECT_STREQ(keyFunctionNames[e.function], e.name);
    EXPECT_EQ(b.key, e.key);
    EXPECT_EQ(b.pad, e.pad);
    EXPECT_EQ(b.mouse, -1);
    EXPECT_TRUE(b.name.isEmpty());
  }
}

// The program starts with the defaults, so restoring them right after
// start-up changes nothing; after changes it undoes them.
TEST(KeyBindings, RestoringDefaultsUndoesChangesAndKeepsNames) {
  // The defaults are checked before any reset, so this relies on no earlier test in the process
  // having left the bindings changed.
  expectDefaults();
  setDefaultKeyBindings();
  expectDefaults();

  keyBindings[KF_JUMP] = {eString("jump"), -1, 40, 2};
  keyBindings[KF_RRIGHT].pad = 0x5088;
  setDefaultKeyBindings();
  // The reset keeps the name, so it is cleared by hand before expectDefaults, which expects empty
  // names.
  EXPECT_STREQ(keyBindings[KF_JUMP].name.c_str(), "jump");
  keyBindings[KF_JUMP].name = eString();
  expectDefaults();
}

TEST(KeyBindings, AxisNamesByPadCode) {
  const struct {
    int32_t code;
    const char* name;
  } cases[] = {
      {0x5080, "axisX"},  {0x5081, "-axisY"},  {0x5082, "axisZ"},   {0x5083, "axisRX"},
      {0x5084, "-axisRY"}, {0x5085, "axisRZ"},  {0x5086, "-slider1"}, {0x5087, "slider2"},
      {0x5088, "-axisX"}, {0x5089, "axisY"},   {0x508A, "-axisZ"},  {0x508B, "-axisRX"},
      {0x508C, "axisRY"}, {0x508D, "-axisRZ"}, {0x508E, "slider1"}, {0x508F, "-slider2"},
  };
  for (const auto& c : cases) EXPECT_STREQ(padAxisName(c.code), c.name) << std::hex << c.code;
  // Codes just outside 0x5080 to 0x508F, and plain button numbers, get no axis name.
  for (int32_t code : {-1, 0, 4, 127, 0x507F, 0x5090}) EXPECT_EQ(padAxisName(code), nullptr) << code;
}

}  // namespace
