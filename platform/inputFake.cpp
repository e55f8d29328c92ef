/*
 * Provides a scripted input system for tests: while an eFakeInput exists, its constructor
 * registers makeFakeInput as the input system maker, so each system created is an eFakeSystem that
 * reads the test's eFakeInput through a reference. Every device call first goes through scripted,
 * which appends "<kind> <call>" to the log and returns the scripted result for that kind and call.
 * A nonzero result is returned as is; otherwise the device answers from the fake's keys,
 * keyObjects, pads and focused fields. Game controller devices look up their pad by instance on
 * each call, so removing a pad from pads makes later acquire, poll and getDeviceState report it
 * unplugged.
 */
#include "platform/inputFake.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/inputDevices.h"

namespace {

// The live eFakeInput, set by its constructor and cleared by its destructor; makeFakeInput refuses
// to build a system while it is null.
eFakeInput* theFake = nullptr;

// Indexed by int(eDeviceKind), and kCallNames by Call, so both orders must follow the enums;
// together they give the log text, e.g. kind keyboard with kAcquire logs "keyboard acquire".
const char* const kKindNames[] = {"gameController", "keyboard", "mouse"};
const char* const kCallNames[] = {"create",  "setDataFormat", "setCooperativeLevel", "getCapabilities",
                                  "enumObjects", "setRange", "setDeadZone", "getKeyName",
                                  "acquire", "unacquire", "poll", "getDeviceState"};

// Linear search by instance; the pointer stays valid only until pads is next resized, and is null
// once the test has removed the pad.
eFakeInput::Pad* findPad(eFakeInput& fake, uint32_t instance) {
  for (eFakeInput::Pad& pad : fake.pads)
    if (pad.instance == instance) return &pad;
  return nullptr;
}

// The log entry is written before the scripted result is returned, so failing calls are counted
// too; callers treat any nonzero entry as the call's answer.
HRESULT scripted(eFakeInput& fake, eDeviceKind kind, eFakeInput::Call call) {
  fake.log.push_back(std::string(kKindNames[int(kind)]) + " " + kCallNames[call]);
  return fake.fails[int(kind)][call];
}

// One class serves all three kinds and branches on _kind; a mouse gets only the zeroed or default
// answers.
class eFakeDevice : public eFocusDevice {
 public:
  eFakeDevice(eFakeInput& fake, eDeviceKind kind, uint32_t instance) : _fake(fake), _kind(kind), _instance(instance) {}
  HRESULT setDataFormat(eDataFormat format) override {
    if (const HRESULT r = scripted(_fake, _kind, eFakeInput::kSetDataFormat)) return r;
    // A format is accepted only when its enum value equals the kind's, so each kind takes exactly
    // one data format.
    return int(format) == int(_kind) ? DI_OK : DIERR_INVALIDPARAM;
  }
  HRESULT setCooperativeLevel(uintptr_t window, uint32_t flags) override {
    if (const HRESULT r = scripted(_fake, _kind, eFakeInput::kSetCooperativeLevel)) return r;
    return eFocusDevice::setCooperativeLevel(window, flags);
  }
  HRESULT getCapabilities(eDeviceCaps* caps) override {
    *caps = {};
    // caps is zeroed before the scripted check, so a failing call still leaves empty caps.
    if (const HRESULT r = scripted(_fake, _kind, eFakeInput::kGetCapabilities)) return r;
    // A controller gets fixed counts, a keyboard as many buttons as keyObjects holds, and a mouse
    // keeps all zeros.
    if (_kind == eDeviceKind::gameController) *caps = {8, 128, 4};
    if (_kind == eDeviceKind::keyboard) caps->buttons = uint32_t(_fake.keyObjects.size());
    return DI_OK;
  }
  HRESULT enumObjects(ObjectCallback callback, void* context, uint32_t mask) override {
    if (const HRESULT r = scripted(_fake, _kind, eFakeInput::kEnumObjects)) return r;
    // Eight absolute axes at offsets 0, 4, ... 28, e.g. axis 3 at offset 12; a callback returning
    // false stops the listing, and the result is still DI_OK.
    if (_kind == eDeviceKind::gameController && (mask == DIDFT_ALL || (mask & DIDFT_AXIS))) {
      for (uint32_t axis = 0; axis < 8; ++axis) {
        eDeviceObject object;
        object.type = makeObjectType(DIDFT_ABSAXIS, axis);
        object.offset = axis * 4;
        std::snprintf(object.name, sizeof object.name, "Axis %u", axis);
        if (!callback(object, context)) break;
      }
    }
    // A key's offset equals its scan code, so the offset indexes the byte that getDeviceState
    // fills for that key.
    if (_kind == eDeviceKind::keyboard && (mask == DIDFT_ALL || (mask & DIDFT_PSHBUTTON))) {
      for (const eFakeInput::Key& key : _fake.keyObjects) {
        eDeviceObject object;
        object.type = makeObjectType(DIDFT_PSHBUTTON, key.scanCode);
        object.offset = key.scanCode;
        std::snprintf(object.name, sizeof object.name, "Key %u", key.scanCode);
        if (!callback(object, context)) break;
      }
    }
    return DI_OK;
  }
  HRESULT setRange(uint32_t type, int32_t minimum, int32_t maximum) override {
    if (const HRESULT r = scripted(_fake, _kind, eFakeInput::kSetRange)) return r;
    // Only controller axes 0..7 exist; keyboard and mouse devices report every range as not found.
    if (_kind != eDeviceKind::gameController || objectInstance(type) >= 8) return DIERR_OBJECTNOTFOUND;
    // Equal bounds are refused as well as reversed ones.
    return minimum < maximum ? DI_OK : DIERR_INVALIDPARAM;
  }
  HRESULT setDeadZone(uint32_t deadZone) override {
    if (const HRESULT r = scripted(_fake, _kind, eFakeInput::kSetDeadZone)) return r;
    // The dead zone is in the 0..10000 range, the same rule the SDL pad keeps.
    return deadZone <= 10000 ? DI_OK : DIERR_INVALIDPARAM;
  }
  HRESULT getKeyName(uint32_t type, char16_t name[kInputNameSize]) override {
    if (const HRESULT r = scripted(_fake, _kind, eFakeInput::kGetKeyName)) return r;
    for (const eFakeInput::Key& key : _fake.keyObjects) {
      if (key.scanCode != objectInstance(type)) continue;
      int i = 0;
      // Each byte is widened to one char16_t, at most kInputNameSize - 1 of them, and the name is
      // always terminated.
      for (; key.name[i] && i < kInputNameSize - 1; ++i) name[i] = char16_t(uint8_t(key.name[i]));
      name[i] = 0;
      return DI_OK;
    }
    return DIERR_OBJECTNOTFOUND;
  }
  HRESULT acquire() override {
    if (const HRESULT r = scripted(_fake, _kind, eFakeInput::kAcquire)) return r;
    // A controller whose pad is no longer in pads cannot be acquired.
    if (_kind == eDeviceKind::gameController && !findPad(_fake, _instance)) return DIERR_UNPLUGGED;
    return eFocusDevice::acquire();
  }
  HRESULT unacquire() override {
    if (const HRESULT r = scripted(_fake, _kind, eFakeInput::kUnacquire)) return r;
    return eFocusDevice::unacquire();
  }
  HRESULT poll() override {
    if (const HRESULT r = scripted(_fake, _kind, eFakeInput::kPoll)) return r;
    // The pad is gone: the base class drops the acquisition directly, so no "unacquire" entry is
    // logged, and the device reports unplugged.
    if (_kind == eDeviceKind::gameController && !findPad(_fake, _instance)) {
      eFocusDevice::unacquire();
      return DIERR_UNPLUGGED;
    }
    const HRESULT result = readable();
    // A readable device answers DI_NOEFFECT rather than DI_OK, as the X keyboard does.
    return result == DI_OK ? DI_NOEFFECT : result;
  }
  HRESULT getDeviceState(uint32_t size, void* state) override {
    if (const HRESULT r = scripted(_fake, _kind, eFakeInput::kGetDeviceState)) return r;
    // The size must match the data format of the device's own kind.
    if (size != dataFormatSize(eDataFormat(int(_kind)))) return DIERR_INVALIDPARAM;
    if (const HRESULT result = readable(); result != DI_OK) return result;
    // Zeroed first, so a mouse reads all zeros.
    std::memset(state, 0, size);
    if (_kind == eDeviceKind::keyboard) std::memcpy(state, _fake.keys, size);
    if (_kind == eDeviceKind::gameController) {
      const eFakeInput::Pad* pad = findPad(_fake, _instance);
      // The pad can be removed between a poll and this read.
      if (!pad) return DIERR_UNPLUGGED;
      std::memcpy(state, &pad->state, size);
    }
    return DI_OK;
  }

 protected:
  // Every device sees the fake's one focus flag, whatever window it was given.
  bool windowFocused(uintptr_t) override { return _fake.focused; }

 private:
  eFakeInput& _fake;
  eDeviceKind _kind;
  uint32_t _instance;
};

class eFakeSystem : public eInputSystem {
 public:
  explicit eFakeSystem(eFakeInput& fake) : _fake(fake) {}
  HRESULT enumDevices(DeviceCallback callback, void* context) override {
    // Enumerating takes any pending change, so a later controllersChanged reports false until the
    // next attach.
    _fake.padsChanged = false;
    // A copy: the callback may change the list.
    const std::vector<eFakeInput::Pad> pads = _fake.pads;
    for (const eFakeInput::Pad& pad : pads) {
      eDeviceInstance device;
      device.instance = pad.instance;
      device.product = pad.product;
      std::snprintf(device.name, sizeof device.name, "Pad %u", pad.instance);
      // A false return from the callback ends the enumeration early.
      if (!callback(device, context)) break;
    }
    return DI_OK;
  }
  HRESULT createDevice(eDeviceKind kind, uint32_t instance, eInputDevice** device) override {
    *device = nullptr;
    // The create call is scripted per kind before the pad is checked, so a scripted failure
    // applies even to pads that exist.
    if (const HRESULT r = scripted(_fake, kind, eFakeInput::kCreate)) return r;
    if (kind == eDeviceKind::gameController) {
      const eFakeInput::Pad* pad = findPad(_fake, instance);
      // A missing pad or one with opens false fails with *device still null.
      if (!pad || !pad->opens) return DIERR_DEVICENOTREG;
    }
    *device = new eFakeDevice(_fake, kind, instance);
    return DI_OK;
  }
  // exchange reads and clears the flag, so each change is reported once.
  bool controllersChanged() override { return std::exchange(_fake.padsChanged, false); }

 private:
  eFakeInput& _fake;
};

// The void* argument is ignored; a failing createResult is returned with *system left null.
HRESULT makeFakeInput(void*, eInputSystem** system) {
  *system = nullptr;
  if (!theFake) return DIERR_NOTINITIALIZED;
  if (failed(theFake->createResult)) return theFake->createResult;
  *system = new eFakeSystem(*theFake);
  return DI_OK;
}

}  // namespace

// Each call returns a fresh vector, so a test can edit its own keyObjects without touching another
// fake's.
std::vector<eFakeInput::Key> eFakeInput::layoutKeys() {
  // Scan code and the name of the key's unshifted symbol, as the X keyboard
  // of a US layout lists them (the extended keys by their scan codes); the
  // one key that layout gives no symbol is left out.
  return {
    {0x01, "Escape"}, {0x02, "1"}, {0x03, "2"}, {0x04, "3"}, {0x05, "4"}, {0x06, "5"}, {0x07, "6"}, {0x08, "7"},
    {0x09, "8"}, {0x0A, "9"}, {0x0B, "0"}, {0x0C, "minus"}, {0x0D, "equal"}, {0x0E, "BackSpace"}, {0x0F, "Tab"},
    {0x10, "q"}, {0x11, "w"}, {0x12, "e"}, {0x13, "r"}, {0x14, "t"}, {0x15, "y"}, {0x16, "u"}, {0x17, "i"},
    {0x18, "o"}, {0x19, "p"}, {0x1A, "bracketleft"}, {0x1B, "bracketright"}, {0x1C, "Return"}, {0x1D, "Control_L"},
    {0x1E, "a"}, {0x1F, "s"}, {0x20, "d"}, {0x21, "f"}, {0x22, "g"}, {0x23, "h"}, {0x24, "j"}, {0x25, "k"},
    {0x26, "l"}, {0x27, "semicolon"}, {0x28, "apostrophe"}, {0x29, "grave"}, {0x2A, "Shift_L"}, {0x2B, "backslash"},
    {0x2C, "z"}, {0x2D, "x"}, {0x2E, "c"}, {0x2F, "v"}, {0x30, "b"}, {0x31, "n"}, {0x32, "m"}, {0x33, "comma"},
    {0x34, "period"}, {0x35, "slash"}, {0x36, "Shift_R"}, {0x37, "KP_Multiply"}, {0x38, "Alt_L"}, {0x39, "space"},
    {0x3A, "Caps_Lock"}, {0x3B, "F1"}, {0x3C, "F2"}, {0x3D, "F3"}, {0x3E, "F4"}, {0x3F, "F5"}, {0x40, "F6"},
    {0x41, "F7"}, {0x42, "F8"}, {0x43, "F9"}, {0x44, "F10"}, {0x45, "Num_Lock"}, {0x46, "Scroll_Lock"},
    {0x47, "KP_Home"}, {0x48, "KP_Up"}, {0x49, "KP_Prior"}, {0x4A, "KP_Subtract"}, {0x4B, "KP_Left"},
    {0x4C, "KP_Begin"}, {0x4D, "KP_Right"}, {0x4E, "KP_Add"}, {0x4F, "KP_End"}, {0x50, "KP_Down"}, {0x51, "KP_Next"},
    {0x52, "KP_Insert"}, {0x53, "KP_Delete"}, {0x54, "ISO_Level3_Shift"}, {0x56, "less"}, {0x57, "F11"},
    {0x58, "F12"}, {0x9C, "KP_Enter"}, {0x9D, "Control_R"}, {0xB5, "KP_Divide"}, {0xB8, "Alt_R"}, {0xC7, "Home"},
    {0xC8, "Up"}, {0xC9, "Prior"}, {0xCB, "Left"}, {0xCD, "Right"}, {0xCF, "End"}, {0xD0, "Down"}, {0xD1, "Next"},
    {0xD2, "Insert"}, {0xD3, "Delete"}, {0xDB, "Super_L"}, {0xDC, "Super_R"}, {0xDD, "Menu"}
  };
}

// The instance constructed last becomes theFake and the maker.
eFakeInput::eFakeInput() {
  theFake = this;
  setInputSystemMaker(makeFakeInput);
}

// Any destructor clears both the pointer and the maker.
eFakeInput::~eFakeInput() {
  theFake = nullptr;
  setInputSystemMaker(nullptr);
}

// Instances start at 1 and only increase within one fake; the returned reference lasts only until
// pads next grows.
eFakeInput::Pad& eFakeInput::attach(uint32_t product) {
  Pad pad;
  pad.instance = _nextInstance++;
  pad.product = product;
  pads.push_back(pad);
  padsChanged = true;
  return pads.back();
}

// Counts exact matches of the whole entry, e.g. count("gameController poll").
int32_t eFakeInput::count(const std::string& entry) const {
  return int32_t(std::count(log.begin(), log.end(), entry));
}
