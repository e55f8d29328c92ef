#include "platform/inputFake.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "platform/inputDevices.h"

namespace {

eFakeInput* theFake = nullptr;

const char* const kKindNames[] = {"gameController", "keyboard", "mouse"};
const char* const kCallNames[] = {"create",  "setDataFormat", "setCooperativeLevel", "getCapabilities",
                                  "enumObjects", "setRange", "setDeadZone", "getKeyName",
                                  "acquire", "unacquire", "poll", "getDeviceState"};

eFakeInput::Pad* findPad(eFakeInput& fake, uint32_t instance) {
  for (eFakeInput::Pad& pad : fake.pads)
    if (pad.instance == instance) return &pad;
  return nullptr;
}

HRESULT scripted(eFakeInput& fake, eDeviceKind kind, eFakeInput::Call call) {
  fake.log.push_back(std::string(kKindNames[int(kind)]) + " " + kCallNames[call]);
  return fake.fails[int(kind)][call];
}

class eFakeDevice : public eFocusDevice {
 public:
  eFakeDevice(eFakeInput& fake, eDeviceKind kind, uint32_t instance) : _fake(fake), _kind(kind), _instance(instance) {}
  HRESULT setDataFormat(eDataFormat format) override {
    if (const HRESULT r = scripted(_fake, _kind, eFakeInput::kSetDataFormat)) return r;
    return int(format) == int(_kind) ? DI_OK : DIERR_INVALIDPARAM;
  }
  HRESULT setCooperativeLevel(uintptr_t window, uint32_t flags) override {
    if (const HRESULT r = scripted(_fake, _kind, eFakeInput::kSetCooperativeLevel)) return r;
    return eFocusDevice::setCooperativeLevel(window, flags);
  }
  HRESULT getCapabilities(eDeviceCaps* caps) override {
    *caps = {};
    if (const HRESULT r = scripted(_fake, _kind, eFakeInput::kGetCapabilities)) return r;
    if (_kind == eDeviceKind::gameController) *caps = {8, 128, 4};
    if (_kind == eDeviceKind::keyboard) caps->buttons = uint32_t(_fake.keyObjects.size());
    return DI_OK;
  }
  HRESULT enumObjects(ObjectCallback callback, void* context, uint32_t mask) override {
    if (const HRESULT r = scripted(_fake, _kind, eFakeInput::kEnumObjects)) return r;
    if (_kind == eDeviceKind::gameController && (mask == DIDFT_ALL || (mask & DIDFT_AXIS))) {
      for (uint32_t axis = 0; axis < 8; ++axis) {
        eDeviceObject object;
        object.type = makeObjectType(DIDFT_ABSAXIS, axis);
        object.offset = axis * 4;
        std::snprintf(object.name, sizeof object.name, "Axis %u", axis);
        if (!callback(object, context)) break;
      }
    }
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
    if (_kind != eDeviceKind::gameController || objectInstance(type) >= 8) return DIERR_OBJECTNOTFOUND;
    return minimum < maximum ? DI_OK : DIERR_INVALIDPARAM;
  }
  HRESULT setDeadZone(uint32_t deadZone) override {
    if (const HRESULT r = scripted(_fake, _kind, eFakeInput::kSetDeadZone)) return r;
    return deadZone <= 10000 ? DI_OK : DIERR_INVALIDPARAM;
  }
  HRESULT getKeyName(uint32_t type, char16_t name[kInputNameSize]) override {
    if (const HRESULT r = scripted(_fake, _kind, eFakeInput::kGetKeyName)) return r;
    for (const eFakeInput::Key& key : _fake.keyObjects) {
      if (key.scanCode != objectInstance(type)) continue;
      int i = 0;
      for (; key.name[i] && i < kInputNameSize - 1; ++i) name[i] = char16_t(uint8_t(key.name[i]));
      name[i] = 0;
      return DI_OK;
    }
    return DIERR_OBJECTNOTFOUND;
  }
  HRESULT acquire() override {
    if (const HRESULT r = scripted(_fake, _kind, eFakeInput::kAcquire)) return r;
    if (_kind == eDeviceKind::gameController && !findPad(_fake, _instance)) return DIERR_UNPLUGGED;
    return eFocusDevice::acquire();
  }
  HRESULT unacquire() override {
    if (const HRESULT r = scripted(_fake, _kind, eFakeInput::kUnacquire)) return r;
    return eFocusDevice::unacquire();
  }
  HRESULT poll() override {
    if (const HRESULT r = scripted(_fake, _kind, eFakeInput::kPoll)) return r;
    if (_kind == eDeviceKind::gameController && !findPad(_fake, _instance)) {
      eFocusDevice::unacquire();
      return DIERR_UNPLUGGED;
    }
    const HRESULT result = readable();
    return result == DI_OK ? DI_NOEFFECT : result;
  }
  HRESULT getDeviceState(uint32_t size, void* state) override {
    if (const HRESULT r = scripted(_fake, _kind, eFakeInput::kGetDeviceState)) return r;
    if (size != dataFormatSize(eDataFormat(int(_kind)))) return DIERR_INVALIDPARAM;
    if (const HRESULT result = readable(); result != DI_OK) return result;
    std::memset(state, 0, size);
    if (_kind == eDeviceKind::keyboard) std::memcpy(state, _fake.keys, size);
    if (_kind == eDeviceKind::gameController) {
      const eFakeInput::Pad* pad = findPad(_fake, _instance);
      if (!pad) return DIERR_UNPLUGGED;
      std::memcpy(state, &pad->state, size);
    }
    return DI_OK;
  }

 protected:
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
    _fake.padsChanged = false;
    // A copy: the callback may change the list.
    const std::vector<eFakeInput::Pad> pads = _fake.pads;
    for (const eFakeInput::Pad& pad : pads) {
      eDeviceInstance device;
      device.instance = pad.instance;
      device.product = pad.product;
      std::snprintf(device.name, sizeof device.name, "Pad %u", pad.instance);
      if (!callback(device, context)) break;
    }
    return DI_OK;
  }
  HRESULT createDevice(eDeviceKind kind, uint32_t instance, eInputDevice** device) override {
    *device = nullptr;
    if (const HRESULT r = scripted(_fake, kind, eFakeInput::kCreate)) return r;
    if (kind == eDeviceKind::gameController) {
      const eFakeInput::Pad* pad = findPad(_fake, instance);
      if (!pad || !pad->opens) return DIERR_DEVICENOTREG;
    }
    *device = new eFakeDevice(_fake, kind, instance);
    return DI_OK;
  }
  bool controllersChanged() override { return std::exchange(_fake.padsChanged, false); }

 private:
  eFakeInput& _fake;
};

HRESULT makeFakeInput(void*, eInputSystem** system) {
  *system = nullptr;
  if (!theFake) return DIERR_NOTINITIALIZED;
  if (failed(theFake->createResult)) return theFake->createResult;
  *system = new eFakeSystem(*theFake);
  return DI_OK;
}

}  // namespace

eFakeInput::eFakeInput() {
  theFake = this;
  setInputSystemMaker(makeFakeInput);
}

eFakeInput::~eFakeInput() {
  theFake = nullptr;
  setInputSystemMaker(nullptr);
}

eFakeInput::Pad& eFakeInput::attach(uint32_t product) {
  Pad pad;
  pad.instance = _nextInstance++;
  pad.product = product;
  pads.push_back(pad);
  padsChanged = true;
  return pads.back();
}

int32_t eFakeInput::count(const std::string& entry) const {
  return int32_t(std::count(log.begin(), log.end(), entry));
}
