#pragma once
// The display: the desktop mode and the modes the screen can be switched to.
// The system's display is read through XRandR; tests install a scripted one.
#include <cstdint>
#include <vector>

// One mode as the display reports it.
struct DisplaySetting {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
  int32_t refreshRate = 0;  // Hz, rounded
};

class DisplayService {
 public:
  virtual ~DisplayService() = default;
  // Every mode of the display, in the order it reports them (no repeats).
  virtual std::vector<DisplaySetting> modes() = 0;
  // The mode the desktop runs in; false when it cannot be read.
  virtual bool desktopMode(DisplaySetting& out) = 0;
};

// The installed service, else the system's display (the X server named by $DISPLAY).
DisplayService& displayService();
// Installs a service (the caller keeps it alive); null goes back to the system's display.
void setDisplayService(DisplayService* service);

// A display that reports what it is given.
class ScriptedDisplay : public DisplayService {
 public:
  std::vector<DisplaySetting> list;
  DisplaySetting desktop;
  bool desktopReadable = true;

  std::vector<DisplaySetting> modes() override { return list; }
  bool desktopMode(DisplaySetting& out) override {
    if (desktopReadable) out = desktop;
    return desktopReadable;
  }
};
