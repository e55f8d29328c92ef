/*
 * Picks the input back-end: a maker installed by setInputSystemMaker, else makeSystemInput. It
 * also holds the back-end without devices, the state size of each data format, and eFocusDevice's
 * acquire and read rules, which follow the window's focus.
 */
#include "platform/input.h"

#include "platform/inputDevices.h"

namespace {

eInputSystemMaker installedMaker = nullptr;

// No game controller; a keyboard and a mouse that are never pressed.
class eNoInputSystem : public eInputSystem {
 public:
  HRESULT enumDevices(DeviceCallback, void*) override { return DI_OK; }
  HRESULT createDevice(eDeviceKind kind, uint32_t, eInputDevice** device) override {
    *device = nullptr;
    // The keyboard kind gets the keyboard format and every other kind gets mouse2, so the device
    // only accepts that format later.
    if (kind == eDeviceKind::gameController) return DIERR_DEVICENOTREG;
    *device = new eIdleDevice(kind == eDeviceKind::keyboard ? eDataFormat::keyboard : eDataFormat::mouse2);
    return DI_OK;
  }
  bool controllersChanged() override { return false; }
};

}  // namespace

uint32_t dataFormatSize(eDataFormat format) {
  switch (format) {
    case eDataFormat::joystick2:
      return sizeof(eJoyState2);
    case eDataFormat::keyboard:
      return kKeyboardStateSize;
    case eDataFormat::mouse2:
      return sizeof(eMouseState2);
  }
  // Reached only for a value outside the enumerators. A size of 0 then matches no caller's buffer.
  return 0;
}

HRESULT eFocusDevice::setCooperativeLevel(uintptr_t window, uint32_t flags) {
  if (!window) return DIERR_HANDLE;
  _window = window;
  _flags = flags;
  return DI_OK;
}

HRESULT eFocusDevice::acquire() {
  // A foreground device is refused while its window lacks the focus. A background device is never
  // refused.
  if (!mayRead()) return DIERR_OTHERAPPHASPRIO;
  _acquired = true;
  return DI_OK;
}

HRESULT eFocusDevice::unacquire() {
  const bool was = _acquired;
  _acquired = false;
  return was ? DI_OK : DI_NOEFFECT;
}

HRESULT eFocusDevice::readable() {
  if (!_acquired) return DIERR_NOTACQUIRED;
  if (mayRead()) return DI_OK;
  // Losing the focus drops the acquisition, so the device must be acquired again even after the
  // focus comes back.
  _acquired = false;
  return DIERR_INPUTLOST;
}

HRESULT directInput8Create(void* instance, eInputSystem** system) {
  // A null maker means none is installed, so the system back-end is used.
  return (installedMaker ? installedMaker : makeSystemInput)(instance, system);
}

void setInputSystemMaker(eInputSystemMaker maker) { installedMaker = maker; }

HRESULT makeNoInput(void*, eInputSystem** system) {
  *system = new eNoInputSystem;
  return DI_OK;
}
