#pragma once
// What the input back-ends share: the state size of each data format, a
// device that is never pressed (the system's mouse, which the game opens but
// never reads, and every device of the back-end without input) and the
// acquisition rules of devices that follow the game window's focus.
#include <cstring>

#include "platform/input.h"

uint32_t dataFormatSize(eDataFormat format);

// Acquisition: a foreground device is refused while its window lacks the
// focus, and loses its input (unacquired) when the focus goes.
class eFocusDevice : public eInputDevice {
 public:
  HRESULT setCooperativeLevel(uintptr_t window, uint32_t flags) override;
  HRESULT acquire() override;
  HRESULT unacquire() override;

 protected:
  virtual bool windowFocused(uintptr_t window) = 0;
  // DI_OK while acquired and allowed to read; else why not.
  HRESULT readable();

 private:
  bool mayRead() { return !(_flags & DISCL_FOREGROUND) || windowFocused(_window); }
  uintptr_t _window = 0;
  uint32_t _flags = 0;
  bool _acquired = false;
};

class eIdleDevice : public eFocusDevice {
 public:
  explicit eIdleDevice(eDataFormat format) : _format(format) {}
  HRESULT setDataFormat(eDataFormat format) override { return format == _format ? DI_OK : DIERR_INVALIDPARAM; }
  HRESULT getCapabilities(eDeviceCaps* caps) override {
    *caps = {};
    return DI_OK;
  }
  HRESULT enumObjects(ObjectCallback, void*, uint32_t) override { return DI_OK; }
  HRESULT setRange(uint32_t, int32_t, int32_t) override { return DIERR_OBJECTNOTFOUND; }
  HRESULT setDeadZone(uint32_t) override { return DI_OK; }
  HRESULT getKeyName(uint32_t, char16_t*) override { return DIERR_OBJECTNOTFOUND; }
  HRESULT poll() override {
    const HRESULT result = readable();
    return result == DI_OK ? DI_NOEFFECT : result;
  }
  HRESULT getDeviceState(uint32_t size, void* state) override {
    if (size != dataFormatSize(_format)) return DIERR_INVALIDPARAM;
    if (const HRESULT result = readable(); result != DI_OK) return result;
    std::memset(state, 0, size);
    return DI_OK;
  }

 protected:
  bool windowFocused(uintptr_t) override { return true; }

 private:
  eDataFormat _format;
};
