#include "app/KeyBindings.h"

#include <ostream>
#include <string>

#include "app/Pad.h"
#include "core/IniFile.h"

namespace {

struct Default {
  int32_t key, pad;
};

// Scan codes and pad codes per action. The right-stick keys are crossed on
// purpose: KF_RLEFT takes the right arrow and KF_RRIGHT the left arrow.
constexpr Default kDefaults[KF_COUNT] = {
    {0x39, 0},       // KF_JUMP: space
    {0x2A, 2},       // KF_PUNCH: left shift
    {0x10, 1},       // KF_ROLL: Q
    {0x12, 3},       // KF_THROW: E
    {0x1D, 5},       // KF_STRAFE: left control
    {0x14, 4},       // KF_FPP: T
    {-1, 6},         // KF_L1
    {0xD2, 4},       // KF_R1: insert
    {0x01, 6},       // KF_MENU: escape
    {0x01, 7},       // KF_START: escape
    {-1, 12},        // KF_DIG_UP
    {-1, 13},        // KF_DIG_LEFT
    {-1, 15},        // KF_DIG_RIGHT
    {-1, 14},        // KF_DIG_DOWN
    {0x1C, 9},       // KF_RESET_CAMERA: return
    {-1, 11},        // KF_LEFTSTICK
    {0x32, 1},       // KF_BONUS_1: M
    {0x31, 3},       // KF_BONUS_2: N
    {0x11, 0x5081},  // KF_FORWARD: W
    {0x1F, 0x5089},  // KF_BACKWARD: S
    {0x1E, 0x5088},  // KF_LEFT: A
    {0x20, 0x5080},  // KF_RIGHT: D
    {0xC8, 0x5084},  // KF_RFORWARD: up arrow
    {0xD0, 0x508C},  // KF_RBACKWARD: down arrow
    {0xCD, 0x508B},  // KF_RLEFT: right arrow
    {0xCB, 0x5083},  // KF_RRIGHT: left arrow
};

}  // namespace

eKeyBinding keyBindings[KF_COUNT] = {
#define E_BINDING(i) {eString(), kDefaults[i].key, kDefaults[i].pad, -1}
    E_BINDING(0),  E_BINDING(1),  E_BINDING(2),  E_BINDING(3),  E_BINDING(4),  E_BINDING(5),  E_BINDING(6),
    E_BINDING(7),  E_BINDING(8),  E_BINDING(9),  E_BINDING(10), E_BINDING(11), E_BINDING(12), E_BINDING(13),
    E_BINDING(14), E_BINDING(15), E_BINDING(16), E_BINDING(17), E_BINDING(18), E_BINDING(19), E_BINDING(20),
    E_BINDING(21), E_BINDING(22), E_BINDING(23), E_BINDING(24), E_BINDING(25),
#undef E_BINDING
};

const char* const keyFunctionNames[KF_COUNT] = {
    "KF_JUMP",     "KF_PUNCH",        "KF_ROLL",      "KF_THROW",     "KF_STRAFE",   "KF_FPP",     "KF_L1",
    "KF_R1",       "KF_MENU",         "KF_START",     "KF_DIG_UP",    "KF_DIG_LEFT", "KF_DIG_RIGHT",
    "KF_DIG_DOWN", "KF_RESET_CAMERA", "KF_LEFTSTICK", "KF_BONUS_1",   "KF_BONUS_2",  "KF_FORWARD",
    "KF_BACKWARD", "KF_LEFT",         "KF_RIGHT",     "KF_RFORWARD",  "KF_RBACKWARD", "KF_RLEFT",  "KF_RRIGHT",
};

// Entries i and i + 8 are the two directions of one axis; which half carries
// the minus sign differs from axis to axis.
const char* const padAxisNames[PAD_AXIS_COUNT] = {
    "axisX",  "-axisY", "axisZ",  "axisRX",  "-axisRY", "axisRZ",  "-slider1", "slider2",
    "-axisX", "axisY",  "-axisZ", "-axisRX", "axisRY",  "-axisRZ", "slider1",  "-slider2",
};

void setDefaultKeyBindings() {
  for (int32_t i = 0; i < KF_COUNT; ++i) {
    keyBindings[i].key = kDefaults[i].key;
    keyBindings[i].pad = kDefaults[i].pad;
    keyBindings[i].mouse = -1;
  }
}

const char* padAxisName(int32_t padCode) {
  const int32_t i = padCode - PAD_AXIS_FIRST;
  return i >= 0 && i < PAD_AXIS_COUNT ? padAxisNames[i] : nullptr;
}

namespace {

// The three fields of a binding with their key suffixes, as the file names and orders them.
struct Field {
  int32_t eKeyBinding::*member;
  const char* suffix;  // read as the key's end
  const char* prefix;  // written before the value: the suffix and its aligned " = "
};
constexpr Field kFields[3] = {
    {&eKeyBinding::key, "_key", "_key   = "},
    {&eKeyBinding::pad, "_pad", "_pad   = "},
    {&eKeyBinding::mouse, "_mouse", "_mouse = "},
};

}  // namespace

void loadKeyBindings(eIniFile& ini) {
  if (ini.hasSection("qwerty")) {
    eIniSection* section = ini.getSection("qwerty");
    for (int32_t i = 0; i < KF_COUNT; ++i)
      for (const Field& f : kFields)
        keyBindings[i].*f.member = section->getInt((std::string(keyFunctionNames[i]) + f.suffix).c_str());
  }
  if (ini.hasSection("mouse")) useMouse = ini.getInt("mouse", "useMouse") != 0;
}

void writeKeyBindings(std::ostream& out) {
  out << "[qwerty]\n";
  for (int32_t i = 0; i < KF_COUNT; ++i)
    for (const Field& f : kFields)  // std::to_string: plain decimal whatever the stream's locale
      out << keyFunctionNames[i] << f.prefix << std::to_string(keyBindings[i].*f.member) << '\n';
  out << "[mouse]\nuseMouse = " << (useMouse ? "1" : "0") << '\n';
}

eString getKeyName(int32_t scanCode) {
  const eKeyboardObjectList& list = getKeyboardObjects();
  for (int32_t i = 0; i < list.count; ++i)
    if (int64_t(list.records[i].offset) == scanCode) return eString(list.records[i].name);
  return eString("???");
}

void keyConfigOnPause() {}
