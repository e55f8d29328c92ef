/*
 * Serves the system's display from the X server: each call opens its own connection. XRandR gives
 * the active output's modes or the desktop mode, and the older screen-configuration calls switch
 * the size. XF86VidMode reads and writes the gamma ramp, resampled between 256 levels and the
 * server's length. XConnection swaps in an error handler so a refused request only sets a flag
 * that refused() reads after a sync. ActiveOutput picks the primary or first lit output and frees
 * what it fetched. displayService gives the installed service when one is set, else the process's
 * XDisplay.
 */
#include "platform/display.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/xf86vmode.h>

#include <algorithm>
#include <cmath>

namespace {

// One connection per question; X errors (an output unplugged meanwhile) make
// the answer empty instead of ending the process in Xlib's default handler.
class XConnection {
 public:
  XConnection() : _display(XOpenDisplay(nullptr)) {
    if (_display) _previous = XSetErrorHandler(&XConnection::ignore);
    // The flag is static, shared by every connection, because Xlib's handler gets no pointer back
    // to the object; it is cleared here so an earlier connection's errors are not counted.
    errorSeen = false;
  }
  ~XConnection() {
    if (!_display) return;
    // Syncing first makes errors of requests still in flight arrive while this handler is
    // installed, before the previous one comes back.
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
    // Output and CRTC queries need RandR 1.2; a server at 1.1 fails this test and callers fall
    // back to the screen-size calls.
    return hasRandr() && XRRQueryVersion(_display, &major, &minor) &&
           (major > 1 || (major == 1 && minor >= 2));
  }
  bool hasVidMode() const {
    int event = 0, error = 0;
    return _display && XF86VidModeQueryExtension(_display, &event, &error);
  }
  Window root() const { return DefaultRootWindow(_display); }
  int screen() const { return DefaultScreen(_display); }
  // Whether a request sent so far was refused with an error.
  bool refused() const {
    // XSync waits until the server has answered every request sent, so any error they caused has
    // reached ignore before the flag is read.
    XSync(_display, False);
    return errorSeen;
  }

 private:
  static inline bool errorSeen = false;
  static int ignore(Display*, XErrorEvent*) {
    errorSeen = true;
    return 0;
  }
  Display* _display;
  XErrorHandler _previous = nullptr;
};

// Bits per pixel of the screen's pixmap format; depth 24 counts as 32.
int32_t screenBitsPerPixel(Display* display) {
  // Depth 24 is taken as 32 without looking at the formats; another depth takes the bits of its
  // pixmap format, or the depth itself when none matches.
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
  // The rate is the pixel clock over the pixels per refresh: double scan sends each line twice,
  // interlace shows half of them. For example 148500000 / (2200 x 1125) gives 60; a zero total
  // gives 0.
  double lines = double(mode.vTotal);
  if (mode.modeFlags & RR_DoubleScan) lines *= 2;
  if (mode.modeFlags & RR_Interlace) lines /= 2;
  if (mode.hTotal == 0 || lines <= 0) return 0;
  return int32_t(std::lround(double(mode.dotClock) / (double(mode.hTotal) * lines)));
}

// Linear search of the resources' mode list; null when the id is not among them.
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
    // The primary output is tried first; the loop then tries the outputs in order only while no
    // lit CRTC has been taken.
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
    // A screen turned a quarter reports the mode's sides swapped, so width and height are
    // exchanged for 90 and 270 degrees.
    const bool turned = crtc->rotation & (RR_Rotate_90 | RR_Rotate_270);
    return {int32_t(turned ? mode.height : mode.width), int32_t(turned ? mode.width : mode.height),
            bits, modeRate(mode)};
  }

 private:
  void take(const XConnection& x, RROutput id) {
    output = XRRGetOutputInfo(x.get(), res, id);
    if (output && output->connection == RR_Connected && output->crtc)
      crtc = XRRGetCrtcInfo(x.get(), res, output->crtc);
    // An output that is unplugged, has no CRTC or shows no mode is freed at once, leaving both
    // pointers null so the next output can be tried.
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
  // Settings are equal only when all four fields match; the first one seen keeps its place, so the
  // reported order is kept.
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
    // The probe asks each output for its modes again; an empty list falls through to the older
    // size list.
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
    // Each size is listed once for each rate it offers.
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
      // The current resources suffice here: the mode in force is already known without probing.
      ActiveOutput active(x, false);
      if (active.crtc) {
        if (const XRRModeInfo* mode = findMode(active.res, active.crtc->mode)) {
          out = active.setting(*mode, bits);
          return true;
        }
      }
    }
    // Without RandR 1.2, or when the active output's mode is not found, the screen configuration's
    // current size and rate are read.
    XRRScreenConfiguration* config = XRRGetScreenInfo(x.get(), x.root());
    if (!config) return false;
    Rotation rotation = 0;
    const SizeID current = XRRConfigCurrentConfiguration(config, &rotation);
    int sizeCount = 0;
    const XRRScreenSize* sizes = XRRConfigSizes(config, &sizeCount);
    // A size id outside the list is taken as unreadable; out is then left untouched.
    const bool known = current < sizeCount;
    if (known) out = {sizes[current].width, sizes[current].height, bits, XRRConfigCurrentRate(config)};
    XRRFreeScreenConfigInfo(config);
    return known;
  }

  // The whole screen's size and rate (the bits per pixel of an X screen stay).
  bool changeMode(const DisplaySetting& mode) override {
    XConnection x;
    if (!x.hasRandr()) return false;
    XRRScreenConfiguration* config = XRRGetScreenInfo(x.get(), x.root());
    if (!config) return false;
    Rotation rotation = 0;
    // The rotation is read only to be passed back unchanged with the new size.
    XRRConfigCurrentConfiguration(config, &rotation);
    int sizeCount = 0;
    const XRRScreenSize* sizes = XRRConfigSizes(config, &sizeCount);
    bool changed = false;
    // The first size with the wanted width and height is tried with each of its rates, or any rate
    // when refreshRate is 0; both loops stop at the first success.
    for (int s = 0; s < sizeCount && !changed; ++s) {
      if (sizes[s].width != mode.width || sizes[s].height != mode.height) continue;
      int rateCount = 0;
      const short* rates = XRRConfigRates(config, s, &rateCount);
      for (int r = 0; r < rateCount && !changed; ++r)
        if (mode.refreshRate == 0 || rates[r] == mode.refreshRate)
          changed = XRRSetScreenConfigAndRate(x.get(), config, x.root(), s, rotation, rates[r], CurrentTime) ==
                    RRSetConfigSuccess;
    }
    XRRFreeScreenConfigInfo(config);
    // A reported success still fails when the server refused a request, which the sync in refused
    // brings in.
    return changed && !x.refused();
  }

  // The server's ramp may have another length than 256: it is sampled.
  bool gammaRamp(GammaRamp& out) override {
    XConnection x;
    std::vector<unsigned short> r, g, b;
    if (!readRamp(x, r, g, b)) return false;
    const size_t last = r.size() - 1;
    for (size_t i = 0; i < 256; ++i) {
      // Level i maps to the nearest server entry: with 1024 entries last is 1023, and level 128
      // reads entry (128 x 1023 + 127) / 255 = 514, level 255 entry 1023.
      const size_t j = (i * last + 127) / 255;
      out.red[i] = r[j];
      out.green[i] = g[j];
      out.blue[i] = b[j];
    }
    return true;
  }

  // A server ramp of another length is filled by linear interpolation.
  bool setGammaRamp(const GammaRamp& ramp) override {
    XConnection x;
    std::vector<unsigned short> r, g, b;
    if (!readRamp(x, r, g, b)) return false;
    const size_t last = r.size() - 1;
    for (size_t j = 0; j <= last; ++j) {
      // Each server entry sits at a fractional level from 0 to 255 and mixes its two neighbouring
      // levels; i is capped at 254 so entry last, at 255, takes level 254 with fraction 1. With
      // 1024 entries, entry 512 sits near 127.6.
      const double at = double(j) * 255.0 / double(last);
      const size_t i = std::min<size_t>(size_t(at), 254);
      const double f = at - double(i);
      const auto mix = [&](const uint16_t* c) { return (unsigned short)std::lround(c[i] + (c[i + 1] - c[i]) * f); };
      r[j] = mix(ramp.red);
      g[j] = mix(ramp.green);
      b[j] = mix(ramp.blue);
    }
    return XF86VidModeSetGammaRamp(x.get(), x.screen(), int(r.size()), r.data(), g.data(), b.data()) &&
           !x.refused();
  }

 private:
  static bool readRamp(const XConnection& x, std::vector<unsigned short>& r, std::vector<unsigned short>& g,
                       std::vector<unsigned short>& b) {
    int size = 0;
    // A length below 2 is refused because both resamplings divide by, or scale with, the ramp's
    // last index.
    if (!x.hasVidMode() || !XF86VidModeGetGammaRampSize(x.get(), x.screen(), &size) || size < 2 || x.refused())
      return false;
    r.resize(size_t(size));
    g.resize(size_t(size));
    b.resize(size_t(size));
    return XF86VidModeGetGammaRamp(x.get(), x.screen(), size, r.data(), g.data(), b.data()) && !x.refused();
  }
};

// Set by setDisplayService and owned by its caller; null means the system display.
DisplayService* installed = nullptr;

}  // namespace

DisplayService& displayService() {
  // The system display is built on first use and kept to the end of the process; an installed
  // service only hides it.
  static XDisplay system;
  return installed ? *installed : system;
}

void setDisplayService(DisplayService* service) { installed = service; }
