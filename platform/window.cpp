#include "platform/window.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {
WindowCallRecorder recorder = nullptr;

// The user's settings are changed and put back over a connection of their
// own: the exit and fatal paths restore them when GLUT's may be gone. The
// server ends a client's screen-saver suspension with its connection, so
// even a killed game leaves the saver working.
Display* settingsDisplay = nullptr;
bool stickyKeysWereOn = false;  // switched off by us, to be switched on again
bool saverSuspended = false;

Display* settings() {
  if (!settingsDisplay) settingsDisplay = XOpenDisplay(nullptr);
  return settingsDisplay;
}

// Closed once nothing of the user's is held any more.
void releaseSettings() {
  if (!settingsDisplay || stickyKeysWereOn || saverSuspended) return;
  XCloseDisplay(settingsDisplay);
  settingsDisplay = nullptr;
}

bool writeControls(void* display, unsigned long which, void* xkb) {
  return XkbSetControls(static_cast<Display*>(display), which, static_cast<XkbDescPtr>(xkb));
}
XkbControlsWrite controlsWrite = writeControls;

// The XKB controls of the core keyboard; null when the server has no XKB,
// with the reason in *reason when given.
XkbDescPtr readControls(Display* display, std::string* reason = nullptr) {
  XkbDescPtr xkb = XkbAllocKeyboard();
  if (!xkb) {
    if (reason) *reason = "XkbAllocKeyboard failed";
    return nullptr;
  }
  xkb->device_spec = XkbUseCoreKbd;
  const Status status = XkbGetControls(display, XkbAllControlsMask, xkb);
  if (status != Success || !xkb->ctrls) {
    if (reason) *reason = "XkbGetControls status " + std::to_string(status);
    XkbFreeKeyboard(xkb, 0, True);
    return nullptr;
  }
  return xkb;
}

// The X error a request of ours drew while the recorder below was set: the
// server answers a refused write later, and Xlib's own handler would end the
// process for it.
int drawnXError = Success;
int recordXError(Display*, XErrorEvent* event) {
  drawnXError = event->error_code;
  return 0;
}

// Sets the sticky keys; false with the reason in *reason when given.
bool setStickyKeys(Display* display, XkbDescPtr xkb, bool on, std::string* reason = nullptr) {
  if (on)
    xkb->ctrls->enabled_ctrls |= XkbStickyKeysMask;
  else
    xkb->ctrls->enabled_ctrls &= ~unsigned(XkbStickyKeysMask);
  drawnXError = Success;
  const XErrorHandler previous = XSetErrorHandler(recordXError);
  const bool sent = controlsWrite(display, XkbControlsEnabledMask, xkb);
  XSync(display, False);
  XSetErrorHandler(previous);
  if (!sent) {
    if (reason) *reason = "XkbSetControls refused the sticky keys";
    return false;
  }
  if (drawnXError != Success) {
    if (reason) {
      char name[80] = {};
      XGetErrorText(display, drawnXError, name, sizeof name);
      *reason = "XkbSetControls drew X error " + std::to_string(drawnXError) + ": " + name;
    }
    return false;
  }
  return true;
}

void record(eWindowCall call) {
  if (recorder) recorder(call);
}

// Whether inner is outer or lies inside it.
bool isWithin(Display* display, Window inner, Window outer) {
  for (Window w = inner; w != None;) {
    if (w == outer) return true;
    Window root = None, parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, w, &root, &parent, &children, &count)) return false;
    if (children) XFree(children);
    if (w == root) return false;
    w = parent;
  }
  return false;
}

struct CloseRequest {
  Window window;
  Atom protocols, deleteWindow;
};

Bool isCloseRequest(Display*, XEvent* event, XPointer arg) {
  const auto* want = reinterpret_cast<const CloseRequest*>(arg);
  const XClientMessageEvent& m = event->xclient;
  return event->type == ClientMessage && m.window == want->window && m.message_type == want->protocols &&
         m.format == 32 && Atom(m.data.l[0]) == want->deleteWindow;
}
}  // namespace

InstanceLock lockSingleInstance(const std::string& path) {
  // Kept open on purpose: the lock goes with the process.
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return InstanceLock::unavailable;
  int result;
  do result = flock(fd, LOCK_EX | LOCK_NB);
  while (result != 0 && errno == EINTR);
  if (result == 0) {
    // The holder's number, for the message of a second start.
    const std::string pid = std::to_string(getpid()) + "\n";
    const bool named = ftruncate(fd, 0) == 0 && pwrite(fd, pid.data(), pid.size(), 0) == ssize_t(pid.size());
    (void)named;  // unnamed, that message only lacks the number
    return InstanceLock::taken;
  }
  const int cause = errno;
  close(fd);
  errno = cause;
  return cause == EWOULDBLOCK ? InstanceLock::held : InstanceLock::unavailable;
}

std::string lockHolder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char text[24] = {};
  const ssize_t n = pread(fd, text, sizeof text - 1, 0);
  close(fd);
  std::string pid;
  for (ssize_t i = 0; i < n && text[i] >= '0' && text[i] <= '9'; ++i) pid += text[i];
  return pid;
}

void setWindowCallRecorder(WindowCallRecorder r) { recorder = r; }

bool switchStickyKeysOff() {
  record(eWindowCall::stickyKeysOff);
  Display* display = settings();
  if (!display) return false;
  XkbDescPtr xkb = readControls(display);
  bool done = false;
  if (xkb) {
    const bool on = (xkb->ctrls->enabled_ctrls & XkbStickyKeysMask) != 0;
    done = !on || setStickyKeys(display, xkb, false);
    // A second switch-off finds them off already: the user's setting stays saved.
    if (on && done) stickyKeysWereOn = true;
    XkbFreeKeyboard(xkb, 0, True);
  }
  releaseSettings();
  return done;
}

void setXkbControlsWrite(XkbControlsWrite write) { controlsWrite = write ? write : writeControls; }

bool restoreStickyKeys(std::string* reason) {
  record(eWindowCall::stickyKeysRestored);
  if (!stickyKeysWereOn) return true;
  bool done = false;
  if (!settingsDisplay) {
    if (reason) *reason = "no connection to the X server";
  } else if (XkbDescPtr xkb = readControls(settingsDisplay, reason)) {
    done = setStickyKeys(settingsDisplay, xkb, true, reason);
    XkbFreeKeyboard(xkb, 0, True);
  }
  stickyKeysWereOn = !done;
  releaseSettings();
  return done;
}

void refuseScreenSaver(bool refuse) {
  if (refuse == saverSuspended) return;
  Display* display = settings();
  if (!display) return;
  int event = 0, error = 0;
  if (XScreenSaverQueryExtension(display, &event, &error)) {
    XScreenSaverSuspend(display, refuse);
    // The time without input starts again from here.
    if (!refuse) XResetScreenSaver(display);
    XSync(display, False);
    saverSuspended = refuse;
  }
  releaseSettings();
}

void installWindowsKeyHook() { record(eWindowCall::keyHookInstalled); }
void removeWindowsKeyHook() { record(eWindowCall::keyHookRemoved); }

bool windowHasFocus(void* x, uintptr_t target) {
  auto* display = static_cast<Display*>(x);
  const auto window = Window(target);
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display, &focus, &revert);
  if (focus == None) return false;
  if (focus != PointerRoot) return isWithin(display, focus, window);
  // Keys go to the top-level window under the pointer.
  Window root = None, child = None;
  int rootX, rootY, px, py;
  unsigned int mask;
  if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &px, &py, &mask))
    return false;
  return child != None && isWithin(display, window, child);
}

namespace {

int ignoreError(Display*, XErrorEvent*) { return 0; }

Window watchedWindow = None;
XErrorHandler handlerBefore = nullptr;

// A window destroyed under the game is no reason to end it at the next
// drawing or swap: the errors naming it are dropped, all others go on.
int dropErrorsOfWatchedWindow(Display* display, XErrorEvent* error) {
  const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
  if (gone && watchedWindow != None && error->resourceid == watchedWindow) return 0;
  return handlerBefore ? handlerBefore(display, error) : 0;
}

}  // namespace

void watchGameWindow(uintptr_t window) {
  watchedWindow = Window(window);
  const XErrorHandler current = XSetErrorHandler(dropErrorsOfWatchedWindow);
  if (current != dropErrorsOfWatchedWindow) handlerBefore = current;
}

bool windowDestroyed(void* x, uintptr_t window) {
  auto* display = static_cast<Display*>(x);
  XEvent event;
  if (XCheckTypedWindowEvent(display, Window(window), DestroyNotify, &event)) return true;
  // GLUT may have taken the notice already: the server knows.
  XSync(display, False);
  const XErrorHandler previous = XSetErrorHandler(ignoreError);
  XWindowAttributes attributes;
  const Status known = XGetWindowAttributes(display, Window(window), &attributes);
  XSync(display, False);
  XSetErrorHandler(previous);
  return known == 0;
}

bool takeCloseRequests(void* x, uintptr_t window) {
  auto* display = static_cast<Display*>(x);
  CloseRequest want{Window(window), XInternAtom(display, "WM_PROTOCOLS", False),
                    XInternAtom(display, "WM_DELETE_WINDOW", False)};
  XEventsQueued(display, QueuedAfterReading);
  bool taken = false;
  XEvent event;
  while (XCheckIfEvent(display, &event, isCloseRequest, reinterpret_cast<XPointer>(&want))) taken = true;
  return taken;
}
