#pragma once
// The bindings of the 26 game actions (keyBindings: eKeyBinding records {name,
// key scan code, pad code, mouse button}) to a keyboard key, a pad button or
// stick direction and a mouse button, with their built-in defaults (held from
// start-up; setDefaultKeyBindings puts them back). keyFunctionNames ("KF_JUMP"
// ...) name the actions, padAxisNames and padAxisName(code) the axis pad codes
// 0x5080 to 0x508F, getKeyName the keys' display names (the keyboard object
// list's name, "???" for a code it lacks). Their sections of the key bindings
// file are "qwerty" and "mouse" (loadKeyBindings from a parsed eIniFile, the
// INI reader's fatal messages as they stand; writeKeyBindings to a stream).
// keyConfigOnPause, the pause hook, does nothing.
#include <cstdint>
#include <iosfwd>

#include "core/lang/String.h"

class eIniFile;

// The game actions, in the order of the key bindings file.
enum eKeyFunction : int32_t {
  KF_JUMP,
  KF_PUNCH,
  KF_ROLL,
  KF_THROW,
  KF_STRAFE,
  KF_FPP,
  KF_L1,
  KF_R1,
  KF_MENU,
  KF_START,
  KF_DIG_UP,
  KF_DIG_LEFT,
  KF_DIG_RIGHT,
  KF_DIG_DOWN,
  KF_RESET_CAMERA,
  KF_LEFTSTICK,
  KF_BONUS_1,
  KF_BONUS_2,
  KF_FORWARD,
  KF_BACKWARD,
  KF_LEFT,
  KF_RIGHT,
  KF_RFORWARD,
  KF_RBACKWARD,
  KF_RLEFT,
  KF_RRIGHT,
  KF_COUNT
};

// Pad codes: 0 to 127 are buttons; 0x5080 + a pushes axis a (lX, lY, lZ,
// lRx, lRy, lRz, slider 0, slider 1) one way, 0x5088 + a the other way.
enum : int32_t { PAD_AXIS_FIRST = 0x5080, PAD_AXIS_COUNT = 16 };

struct eKeyBinding {
  eString name;
  int32_t key = -1;    // DirectInput keyboard scan code, -1 none
  int32_t pad = -1;    // pad code, -1 none
  int32_t mouse = -1;  // mouse button, -1 none
};

// The live table, holding the defaults from start-up on.
extern eKeyBinding keyBindings[KF_COUNT];
// The action names, "KF_JUMP" first; the key bindings file builds its keys from them.
extern const char* const keyFunctionNames[KF_COUNT];
// Display names of the pad codes 0x5080 to 0x508F.
extern const char* const padAxisNames[PAD_AXIS_COUNT];

// Key, pad and mouse of every binding back to the defaults; names stay.
void setDefaultKeyBindings();
// The display name of an axis pad code; null for any other code.
const char* padAxisName(int32_t padCode);

// Fills the table from the section "qwerty" of a parsed key bindings file
// (all 78 integers, each action's key, pad and mouse; a missing key or a value
// that is no integer is fatal) and useMouse from the section "mouse"; a
// missing section leaves its values alone. Codes are stored as read: one no
// device has never presses its action.
void loadKeyBindings(eIniFile& ini);
// The sections "qwerty" and "mouse" in the file's layout, each line ended by '\n'.
void writeKeyBindings(std::ostream& out);
// The display name of a key in the keyboard's layout, "???" for a scan code
// the keyboard has no key for (also before the input devices are open).
eString getKeyName(int32_t scanCode);
// Called by the game application when the game pauses; the bindings need nothing then.
void keyConfigOnPause();
