#pragma once
// The display: the desktop mode, the modes the screen can be switched to, the
// switch itself and the gamma ramp. The system's display is read and switched
// through XRandR, its ramp through XF86VidMode; tests install a scripted one.
//
// DisplayService gives the modes and the desktop mode, each a DisplaySetting
// {width, height, bits per pixel, rate}. The system's one asks the server of
// $DISPLAY: the primary output's modes, rates from the mode timings, bits per
// pixel from the screen's pixmap format with depth 24 as 32; no server or no
// RandR: no modes, desktop unreadable. changeMode sets the screen's size and
// rate through XRandR's screen configuration; a size the screen lacks is
// refused. The gamma ramp (GammaRamp, 3 x 256 entries; gammaRamp, setGammaRamp)
// is resampled to the server's length; no extension, as under Xvfb: refused.
// ScriptedDisplay (tests) accepts or refuses and keeps every change and ramp
// set.
#include <cstdint>
#include <vector>

// One mode as the display reports it.
struct DisplaySetting {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
  int32_t refreshRate = 0;  // Hz, rounded
};

// The display's colour lookup, 0 to 65535 for each of 256 levels of each channel.
struct GammaRamp {
  uint16_t red[256] = {};
  uint16_t green[256] = {};
  uint16_t blue[256] = {};
};

class DisplayService {
 public:
  virtual ~DisplayService() = default;
  // Every mode of the display, in the order it reports them (no repeats).
  virtual std::vector<DisplaySetting> modes() = 0;
  // The mode the desktop runs in; false when it cannot be read.
  virtual bool desktopMode(DisplaySetting& out) = 0;
  // Switches the screen to a mode of the list (its size and rate; a rate of 0
  // takes any); false when refused.
  virtual bool changeMode(const DisplaySetting& mode) = 0;
  // The ramp in force; false when the display has none to give.
  virtual bool gammaRamp(GammaRamp& out) = 0;
  // False when refused.
  virtual bool setGammaRamp(const GammaRamp& ramp) = 0;
};

// The installed service, else the system's display (the X server named by $DISPLAY).
DisplayService& displayService();
// Installs a service (the caller keeps it alive); null goes back to the system's display.
void setDisplayService(DisplayService* service);

// A display that reports what it is given. A mode change it accepts becomes
// the desktop mode; each change and each ramp set is kept in order.
class ScriptedDisplay : public DisplayService {
 public:
  std::vector<DisplaySetting> list;
  DisplaySetting desktop;
  bool desktopReadable = true;
  bool acceptsModes = true;
  GammaRamp ramp;
  bool hasRamp = true;
  std::vector<DisplaySetting> changes;
  std::vector<GammaRamp> rampsSet;

  std::vector<DisplaySetting> modes() override { return list; }
  bool desktopMode(DisplaySetting& out) override {
    if (desktopReadable) out = desktop;
    return desktopReadable;
  }
  bool changeMode(const DisplaySetting& mode) override {
    changes.push_back(mode);
    if (acceptsModes) desktop = mode;
    return acceptsModes;
  }
  bool gammaRamp(GammaRamp& out) override {
    if (hasRamp) out = ramp;
    return hasRamp;
  }
  bool setGammaRamp(const GammaRamp& set) override {
    rampsSet.push_back(set);
    if (hasRamp) ramp = set;
    return hasRamp;
  }
};
