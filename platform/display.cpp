#include "platform/display.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cmath>

namespace {

// One connection per question; X errors (an output unplugged meanwhile) make
// the answer empty instead of ending the process in Xlib's default handler.
class XConnection {
 public:
  XConnection() : _display(XOpenDisplay(nullptr)) {
    if (_display) _previous = XSetErrorHandler(&XConnection::ignore);
  }
  ~XConnection() {
    if (!_display) return;
    XSync(_display, False);
    XSetErrorHandler(_previous);
    XCloseDisplay(_display);
  }
  XConnection(const XConnection&) = delete;
  XConnection& operator=(const XConnection&) = delete;

  Display* get() const { return _display; }
  bool hasRandr() const {
    int event = 0, error = 0;
    return _display && XRRQueryExtension(_display, &event, &error);
  }
  bool hasRandr12() const {
    int major = 0, minor = 0;
    return hasRandr() && XRRQueryVersion(_display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 2));
  }
  Window root() const { return DefaultRootWindow(_display); }

 private:
  static int ignore(Display*, XErrorEvent*) { return 0; }
  Display* _display;
  XErrorHandler _previous = nullptr;
};

// Bits per pixel of the screen's pixmap format; depth 24 counts as 32.
int32_t screenBitsPerPixel(Display* display) {
  const int depth = DefaultDepth(display, DefaultScreen(display));
  if (depth == 24) return 32;
  int count = 0;
  XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
  int32_t bits = depth;
  for (int i = 0; i < count; ++i)
    if (formats[i].depth == depth) bits = formats[i].bits_per_pixel;
  if (formats) XFree(formats);
  return bits;
}

int32_t modeRate(const XRRModeInfo& mode) {
  double lines = double(mode.vTotal);
  if (mode.modeFlags & RR_DoubleScan) lines *= 2;
  if (mode.modeFlags & RR_Interlace) lines /= 2;
  if (mode.hTotal == 0 || lines <= 0) return 0;
  return int32_t(std::lround(double(mode.dotClock) / (double(mode.hTotal) * lines)));
}

const XRRModeInfo* findMode(const XRRScreenResources* res, RRMode id) {
  for (int i = 0; i < res->nmode; ++i)
    if (res->modes[i].id == id) return &res->modes[i];
  return nullptr;
}

// The output the desktop is shown on: the primary one, else the first lit one.
struct ActiveOutput {
  XRRScreenResources* res = nullptr;
  XRROutputInfo* output = nullptr;
  XRRCrtcInfo* crtc = nullptr;

  // probe: ask the outputs for their modes again (slower), else what the
  // server already knows.
  ActiveOutput(const XConnection& x, bool probe) {
    res = probe ? XRRGetScreenResources(x.get(), x.root())
                : XRRGetScreenResourcesCurrent(x.get(), x.root());
    if (!res) return;
    const RROutput primary = XRRGetOutputPrimary(x.get(), x.root());
    if (primary) take(x, primary);
    for (int i = 0; i < res->noutput && !crtc; ++i) take(x, res->outputs[i]);
  }
  ~ActiveOutput() {
    release();
    if (res) XRRFreeScreenResources(res);
  }
  ActiveOutput(const ActiveOutput&) = delete;
  ActiveOutput& operator=(const ActiveOutput&) = delete;

  // The output's modes in the screen's orientation.
  DisplaySetting setting(const XRRModeInfo& mode, int32_t bits) const {
    const bool turned = crtc->rotation & (RR_Rotate_90 | RR_Rotate_270);
    return {int32_t(turned ? mode.height : mode.width), int32_t(turned ? mode.width : mode.height),
            bits, modeRate(mode)};
  }

 private:
  void take(const XConnection& x, RROutput id) {
    output = XRRGetOutputInfo(x.get(), res, id);
    if (output && output->connection == RR_Connected && output->crtc)
      crtc = XRRGetCrtcInfo(x.get(), res, output->crtc);
    if (!crtc || crtc->mode == None) release();
  }
  void release() {
    if (crtc) XRRFreeCrtcInfo(crtc);
    if (output) XRRFreeOutputInfo(output);
    crtc = nullptr;
    output = nullptr;
  }
};

void addOnce(std::vector<DisplaySetting>& list, const DisplaySetting& s) {
  const bool known = std::any_of(list.begin(), list.end(), [&](const DisplaySetting& m) {
    return m.width == s.width && m.height == s.height && m.bitsPerPixel == s.bitsPerPixel &&
           m.refreshRate == s.refreshRate;
  });
  if (!known) list.push_back(s);
}

class XDisplay final : public DisplayService {
 public:
  std::vector<DisplaySetting> modes() override {
    std::vector<DisplaySetting> list;
    XConnection x;
    if (!x.hasRandr()) return list;
    const int32_t bits = screenBitsPerPixel(x.get());
    if (x.hasRandr12()) {
      ActiveOutput active(x, true);
      if (active.crtc)
        for (int i = 0; i < active.output->nmode; ++i)
          if (const XRRModeInfo* mode = findMode(active.res, active.output->modes[i]))
            addOnce(list, active.setting(*mode, bits));
      if (!list.empty()) return list;
    }
    // Servers without outputs describe their sizes the older way.
    const int screen = DefaultScreen(x.get());
    int sizeCount = 0;
    const XRRScreenSize* sizes = XRRSizes(x.get(), screen, &sizeCount);
    for (int s = 0; s < sizeCount; ++s) {
      int rateCount = 0;
      const short* rates = XRRRates(x.get(), screen, s, &rateCount);
      for (int r = 0; r < rateCount; ++r)
        addOnce(list, {sizes[s].width, sizes[s].height, bits, rates[r]});
    }
    return list;
  }

  bool desktopMode(DisplaySetting& out) override {
    XConnection x;
    if (!x.hasRandr()) return false;
    const int32_t bits = screenBitsPerPixel(x.get());
    if (x.hasRandr12()) {
      ActiveOutput active(x, false);
      if (active.crtc) {
        if (const XRRModeInfo* mode = findMode(active.res, active.crtc->mode)) {
          out = active.setting(*mode, bits);
          return true;
        }
      }
    }
    XRRScreenConfiguration* config = XRRGetScreenInfo(x.get(), x.root());
    if (!config) return false;
    Rotation rotation = 0;
    const SizeID current = XRRConfigCurrentConfiguration(config, &rotation);
    int sizeCount = 0;
    const XRRScreenSize* sizes = XRRConfigSizes(config, &sizeCount);
    const bool known = current < sizeCount;
    if (known) out = {sizes[current].width, sizes[current].height, bits, XRRConfigCurrentRate(config)};
    XRRFreeScreenConfigInfo(config);
    return known;
  }
};

DisplayService* installed = nullptr;

}  // namespace

DisplayService& displayService() {
  static XDisplay system;
  return installed ? *installed : system;
}

void setDisplayService(DisplayService* service) { installed = service; }
