#include "app/GlutShell.h"

#include <GL/freeglut.h>
#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <utility>

#include "app/Application.h"
#include "app/Pad.h"
#include "app/ProductTitle.h"
#include "app/StartupDialog.h"
#include "app/WindowServices.h"
#include "core/TextNumber.h"
#include "core/error.h"
#include "core/io/Directories.h"
#include "core/math/Helpers.h"
#include "platform/debugout.h"
#include "platform/leakcheck.h"
#include "platform/text16.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "scene/Scene.h"

// Last: the X headers define words such as None and Bool.
#include <GL/glx.h>

bool ntscTiming = true;
eGlutShellState glutShell;

namespace {

eApplication* shellApplication = nullptr;
eScreenOverlay screenOverlay = nullptr;
eObject* motionBlurOverlay = nullptr;
// The X side of the window, for its focus and close requests.
Display* xDisplay = nullptr;
uintptr_t xWindow = 0;
// What a callback threw first, handed on by the loop once GLUT has returned:
// an exception never unwinds through GLUT's own frames.
std::exception_ptr pendingException;
FatalBoxHook previousFatalBox = nullptr;
// SIGINT or SIGTERM once taken while the shell is up; the loop ends on it.
volatile std::sig_atomic_t stopSignal = 0;
struct sigaction previousInt, previousTerm;
bool stopHandlersInstalled = false;

char fluffy[] = "-fluffy";

// Whether text begins with prefix; rest is what follows it.
bool startsWith(const char* text, const char* prefix, const char** rest) {
  const size_t n = std::strlen(prefix);
  if (std::strncmp(text, prefix, n) != 0) return false;
  *rest = text + n;
  return true;
}

void printLine(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

// A refused change is reported (the game goes on in the mode it has).
bool changeDisplayMode(const DisplaySetting& mode) {
  if (displayService().changeMode(mode)) return true;
  printLine("Unable to change the display mode.");
  return false;
}

void setRamp(const GammaRamp& ramp, bool game) {
  if (displayService().setGammaRamp(ramp))
    glutShell.rampChanged = game;
  else
    printLine("Unable to set gamma ramp.");
}

// The fatal-error routine shows its box with the desktop as it was.
void shellFatalBox(const char* text, const char* title) {
  restoreDesktop();
  if (previousFatalBox) previousFatalBox(text, title);
}

// Only notes the signal: the desktop is put back by the main thread, on
// the way out as at a normal end. A second signal ends the process at once.
void onStopSignal(int signal) { stopSignal = signal; }

// The player's or the system's request to end (Ctrl+C, kill): unless it
// is ignored (a background run), it ends the loop instead of the process.
void installStopHandler(int signal, struct sigaction& previous) {
  sigaction(signal, nullptr, &previous);
  if (previous.sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_handler = onStopSignal;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  sigaction(signal, &action, nullptr);
}

void installDesktopRestore() {
  static const bool atExit = (std::atexit(restoreDesktop), true);
  (void)atExit;
  if (!stopHandlersInstalled) {
    installStopHandler(SIGINT, previousInt);
    installStopHandler(SIGTERM, previousTerm);
    stopHandlersInstalled = true;
  }
  if (fatalBoxHook() == shellFatalBox) return;
  previousFatalBox = fatalBoxHook();
  setFatalBoxHook(shellFatalBox);
}

// After the shut-down: a signal taken meanwhile ends the process as it
// asked, now that the desktop is back.
void removeStopHandlers() {
  if (!stopHandlersInstalled) return;
  sigaction(SIGINT, &previousInt, nullptr);
  sigaction(SIGTERM, &previousTerm, nullptr);
  stopHandlersInstalled = false;
  if (const int signal = stopSignal) {
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
}

// The runtime folder when the system has one, else the save folder.
std::string lockPath() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string folder = runtime && runtime[0] == '/' ? std::string(runtime) + "/" : utf16ToUtf8(getSaveDir().c_str());
  if (folder.empty()) return {};
  return folder + kProductTitle + ".lock";
}

// Runs a callback's work; what it throws waits for the loop.
template <class Work>
void guarded(Work work) {
  try {
    work();
  } catch (...) {
    if (!pendingException) pendingException = std::current_exception();
  }
}

void onDisplay() { guarded(displayFrame); }

void onClose() {
  // GLUT destroys the window after this: the loop runs the quit frame itself.
  glutShell.window = -1;
  quitFlag = true;
}

void onKeyboard(unsigned char key, int, int) {
  if (shellApplication) guarded([=] { shellApplication->onKey(key & 0xff); });
}
void onSpecialKey(int key, int, int) {
  if (shellApplication) guarded([=] { shellApplication->onKey(key + 4096); });
}
void onMouse(int button, int state, int x, int y) {
  if (!shellApplication) return;
  guarded([=] {
    if (state == GLUT_DOWN) shellApplication->onButtonDown(button, x, y);
    if (state == GLUT_UP) shellApplication->onButtonUp(button, x, y);
  });
}
void onMotionCallback(int x, int y) {
  if (shellApplication) guarded([=] { shellApplication->onMotion(x, y); });
}
void onPassiveMotionCallback(int x, int y) {
  if (shellApplication) guarded([=] { shellApplication->onPassiveMotion(x, y); });
}
void onMouseWheel(int, int direction, int, int) {
  if (shellApplication) guarded([=] { shellApplication->onWheel(direction); });
}
void onVisibility(int state) {
  guarded([=] { onActivate(state == GLUT_VISIBLE ? 1 : 0); });
}

// Close requests and focus changes of the X window.
void takeWindowEvents() {
  if (glutShell.window < 0 || !xDisplay) return;
  if (takeCloseRequests(xDisplay, xWindow)) quitFlag = true;
  if (windowDestroyed(xDisplay, xWindow)) {
    // Nothing is left to draw to or destroy: the quit frame runs without it.
    glutShell.window = -1;
    quitFlag = true;
    return;
  }
  const bool focused = windowHasFocus(xDisplay, xWindow);
  if (focused != glutShell.focused) {
    glutShell.focused = focused;
    onActivate(focused ? 1 : 0);
  }
}

// One pass of the event loop: the X window's own events, then GLUT's (and
// the frame, when one is due).
void runEvents() {
  if (stopSignal) {
    // Ends the loop at once, whether a frame is due or not.
    quitFlag = true;
    displayFrame();
  }
  if (glutShell.window >= 0 && xDisplay) takeWindowEvents();
  // The frame that ends the loop runs now: no window may be left to ask for
  // it, and a window without the focus asks for no frame at all.
  if (quitFlag) displayFrame();
  glutMainLoopEvent();
  if (pendingException) std::rethrow_exception(std::exchange(pendingException, nullptr));
}

void forgetApplication() {
  shellApplication = nullptr;
  setApplication(nullptr);
}

}  // namespace

void claimSingleInstance() {
  const std::string lock = lockPath();
  if (lock.empty()) {
    std::fprintf(stderr, "WARNING: the single-instance lock has no folder; a second start will not be refused.\n");
    return;
  }
  const InstanceLock outcome = lockSingleInstance(lock);
  if (outcome == InstanceLock::taken) return;
  // Without the lock the game still plays; only a second start goes unnoticed.
  if (outcome == InstanceLock::unavailable) {
    std::fprintf(stderr,
                 "WARNING: the single-instance lock %s cannot be taken (%s); a second start will not be refused.\n",
                 lock.c_str(), std::strerror(errno));
    return;
  }
  const std::string holder = lockHolder(lock);
  const char* number = holder.empty() ? "unknown" : holder.c_str();
  errno = 0;  // the lock taken is the whole reason: no system error to add
  E_FATAL("%s is already running (process %s holds %s); this start ends.", kProductTitle, number, lock.c_str());
}

eString GLUTBreakMainLoopException::message() const { return eString("GLUTBreakMainLoopException"); }

void parseWindowOptions(int argc, char** argv, eWindowOptions& o) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    const char* n = nullptr;
    if (std::strcmp(a, "-pal") == 0) {
      ntscTiming = false;
      continue;
    }
    if (std::strcmp(a, "-fs") == 0)
      o.fullScreen = true;
    else if (std::strcmp(a, "-win") == 0)
      o.fullScreen = false;
    else if (startsWith(a, "-w=", &n))
      o.width = textToInt(n);
    else if (startsWith(a, "-h=", &n))
      o.height = textToInt(n);
    else if (startsWith(a, "-x=", &n))
      o.x = textToInt(n);
    else if (startsWith(a, "-y=", &n))
      o.y = textToInt(n);
    else if (std::strcmp(a, "-center") == 0)
      o.center = true;
    else if (startsWith(a, "-bpp=", &n))
      o.bitsPerPixel = textToInt(n);
    else if (startsWith(a, "-rate=", &n))
      o.rate = textToInt(n);
    else if (std::strcmp(a, "-fcr") == 0)
      o.continuousRedraw = true;
    else if (startsWith(a, "-gamma=", &n))
      o.gamma = float(textToDouble(n));
    else if (startsWith(a, "-brightness=", &n))
      o.brightness = truncateToInt(textToDouble(n));
    else
      continue;
    argv[i] = fluffy;
  }
}

std::string gameModeString(int32_t width, int32_t height, int32_t bits, int32_t rateOption, int32_t desktopRate) {
  int32_t rate = rateOption == kUnsetOption ? desktopRate : rateOption;
  if (rate == 0) rate = 85;
  char text[64];
  if (rate > 0)
    std::snprintf(text, sizeof text, "%ix%i:%i@%i", width, height, bits, rate);
  else
    std::snprintf(text, sizeof text, "%ix%i:%i", width, height, bits);
  return text;
}

void makeGammaRamp(float& gamma, int32_t& brightness, GammaRamp& ramp) {
  // Also catches a gamma that is not a number.
  if (!(gamma >= 0.1f)) gamma = 0.1f;
  if (gamma > 10.0f) gamma = 10.0f;
  if (brightness < -128) brightness = -128;
  if (brightness > 128) brightness = 128;
  for (int32_t i = 0; i < 256; ++i) {
    int32_t v = i + brightness;
    v = v < 0 ? 0 : v > 255 ? 255 : v;
    const auto entry = uint16_t(65535.0f * std::pow(float(v) / 255.0f, 1.0f / gamma));
    ramp.red[i] = ramp.green[i] = ramp.blue[i] = entry;
  }
}

float measureFrameTime() {
  float dt = getElapsedSeconds(getFrameStartTime());
  resetFrameTimer();
  if (!(dt >= 0.0001f)) dt = 0.0001f;
  if (dt > 0.1f) dt = 0.1f;
  return dt;
}

void keepDriverLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void*) {
        if (info->dlpi_name && std::strstr(info->dlpi_name, "_dri.so"))
          dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
}

void initGlutShell(int* argc, char** argv) {
  eWindowOptions options;
  parseWindowOptions(*argc, argv, options);
  glutShell.gamma = options.gamma;
  glutShell.brightness = options.brightness;
  glutShell.continuousRedraw = options.continuousRedraw;
  {
    // GLUT's state lives until the process ends.
    eLeakCheckPause glutState;
    glutInit(argc, argv);
  }
  glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);

  // The start-up dialog's choice wins over the options; the window is centred.
  const int32_t width = startupChoice.width;
  const int32_t height = startupChoice.height;
  int32_t bits = startupChoice.depth;
  glutShell.fullScreen = startupChoice.fullScreen;
  glutShell.width = width;
  glutShell.height = height;
  const int32_t x = (glutGet(GLUT_SCREEN_WIDTH) - width) / 2;
  const int32_t y = (glutGet(GLUT_SCREEN_HEIGHT) - height) / 2;

  DisplaySetting desktop;
  glutShell.desktopKnown = displayService().desktopMode(desktop);
  if (!glutShell.desktopKnown) {
    printLine("EnumDisplaySettings( ENUM_CURRENT_SETTINGS ) failed. Using defaults.");
    desktop = {800, 600, 32, 85};
  }
  glutShell.desktop = desktop;
  if (bits != 16 && bits != 32) bits = desktop.bitsPerPixel;

  glutInitWindowPosition(x, y);
  glutInitWindowSize(width, height);
  std::printf("window; %i x %i  @(%i, %i)\n", width, height, x, y);
  std::fflush(stdout);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH | GLUT_STENCIL);

  {
    // The window's GL context and the driver's state live as long as the window.
    eLeakCheckPause windowState;
    if (glutShell.fullScreen) {
      const std::string mode = gameModeString(width, height, bits, options.rate, desktop.refreshRate);
      std::printf("game mode: %s\n", mode.c_str());
      std::fflush(stdout);
      glutGameModeString(mode.c_str());
      glutShell.window = glutEnterGameMode();
      glutShell.gameModeEntered = glutShell.window > 0;
      if (glutShell.gameModeEntered) {
        glutShell.modeChanged = true;
      } else {
        // No mode switch here (a virtual X server refuses it): a window covering the screen.
        glutShell.window = glutCreateWindow(kProductTitle);
        glutFullScreen();
      }
      glutShell.inGameMode = true;
    } else {
      glutShell.window = glutCreateWindow(kProductTitle);
    }
    keepDriverLoaded();
  }
  glutSetCursor(glutShell.fullScreen ? GLUT_CURSOR_NONE : GLUT_CURSOR_INHERIT);
  xDisplay = glXGetCurrentDisplay();
  xWindow = uintptr_t(glXGetCurrentDrawable());
  setWindowHandle(eWindowHandle(xWindow));
  watchGameWindow(xWindow);
  glutShell.focused = true;

  glutShell.stickyKeysChanged = switchStickyKeysOff();
  refuseScreenSaver(true);
  installKeyboardHook();
  installDesktopRestore();

  quitFlag = false;
  glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
  glDepthFunc(GL_LEQUAL);
  onReshape(width, height);
  glEnable(GL_DEPTH_TEST);

  glutReshapeFunc(onReshape);
  glutDisplayFunc(onDisplay);
  glutIdleFunc(onIdle);
  glutKeyboardFunc(onKeyboard);
  glutSpecialFunc(onSpecialKey);
  glutVisibilityFunc(onVisibility);
  glutMotionFunc(onMotionCallback);
  glutPassiveMotionFunc(onPassiveMotionCallback);
  glutMouseFunc(onMouse);
  glutMouseWheelFunc(onMouseWheel);
  glutCloseFunc(onClose);

  activateGameWindow();
  setDefaultGLState();
  resetFrameTimer();
}

int32_t runMainLoop(eApplication* application) {
  shellApplication = application;
  setApplication(application);
  quitFlag = false;
  if (application) {
    application->openInput();
    application->prepareDraw();
  }
  resetFrameTimer();
  glutShell.loopRunning = true;
  try {
    for (;;) {
      runEvents();
      onIdle();
    }
  } catch (const GLUTBreakMainLoopException&) {
    destroyGameWindow();
  } catch (const eException&) {
    destroyGameWindow();
    forgetApplication();
    throw;
  }
  quitFlag = true;
  forgetApplication();
  return 0;
}

void shutdownGlutShell() {
  if (glutShell.fullScreen && glutShell.window >= 0) {
    const int32_t window = std::exchange(glutShell.window, -1);
    if (glutShell.gameModeEntered) {
      // Leaving puts the desktop's mode back.
      glutLeaveGameMode();
      glutShell.gameModeEntered = false;
      glutShell.modeChanged = false;
    } else {
      glutDestroyWindow(window);
    }
  }
  restoreDesktop();
  removeKeyboardHook();
  glutShell.loopRunning = false;
  if (fatalBoxHook() == shellFatalBox) setFatalBoxHook(previousFatalBox);
  removeStopHandlers();
}

void restoreDesktop() {
  if (glutShell.stickyKeysChanged) {
    // One try: the exit and the fatal-error box come here again.
    glutShell.stickyKeysChanged = false;
    std::string reason;
    if (!restoreStickyKeys(&reason)) {
      std::printf("spi zero: %s\n", reason.c_str());
      std::fflush(stdout);
    }
  }
  refuseScreenSaver(false);
  if (glutShell.rampChanged && glutShell.desktopRampKnown) setRamp(glutShell.desktopRamp, false);
  if (glutShell.modeChanged && glutShell.desktopKnown && changeDisplayMode(glutShell.desktop))
    glutShell.modeChanged = false;
}

void destroyGameWindow() {
  if (glutShell.window < 0 || glutShell.fullScreen) return;
  // Forgotten first: GLUT's close callback runs inside the destroy.
  glutDestroyWindow(std::exchange(glutShell.window, -1));
}

void serviceWindowEvents() { takeWindowEvents(); }

void displayFrame() {
  if (quitFlag) {
    if (shellApplication) shellApplication->onQuit();
    throw GLUTBreakMainLoopException();
  }
  const float dt = measureFrameTime();
  if (!shellApplication) return;
  const ePoint3& background = shellApplication->_scene->getBgColor();
  clearFrame(background.x, background.y, background.z);
  shellApplication->beginFrame();
  shellApplication->update(dt);
  shellApplication->present();
  shellApplication->endFrame();
}

void onIdle() {
  if (glutShell.windowActive || glutShell.continuousRedraw)
    postRedisplay();
  else
    usleep(100000);
}

void postRedisplay() {
  if (glutShell.window < 0) return;
  glutSetWindow(glutShell.window);
  glutPostRedisplay();
}

void installKeyboardHook() {
  if (glutShell.keyboardHook) return;
  installWindowsKeyHook();
  glutShell.keyboardHook = true;
}

void removeKeyboardHook() {
  if (!glutShell.keyboardHook) return;
  removeWindowsKeyHook();
  glutShell.keyboardHook = false;
}

void onActivate(int32_t state) {
  const bool active = state == 1;
  glutShell.windowActive = active;
  if (!glutShell.loopRunning) return;
  refuseScreenSaver(active);
  if (active) {
    postRedisplay();
    acquireInputDevices();
  }

  if (!glutShell.rampRead) {
    glutShell.rampRead = true;
    glutShell.desktopRampKnown = displayService().gammaRamp(glutShell.desktopRamp);
  }
  if (!glutShell.desktopRampKnown) {
    // A ramp that could not be saved could not be put back either.
    printLine("Unable to set gamma ramp.");
  } else if (active) {
    GammaRamp game;
    makeGammaRamp(glutShell.gamma, glutShell.brightness, game);
    setRamp(game, true);
  } else {
    setRamp(glutShell.desktopRamp, false);
  }

  eFocusCallback* listener = glutShell.focusListener;
  const bool hasWindow = glutShell.window >= 0;
  if (glutShell.fullScreen && !quitFlag) {
    if (!glutShell.inGameMode && active && glutShell.gameModeSaved) {
      glutShell.gameModeSaved = false;
      const DisplaySetting& mode = glutShell.savedGameMode;
      std::printf("ChangeDisplaySettings( %i x %i )\n", mode.width, mode.height);
      std::fflush(stdout);
      if (changeDisplayMode(mode)) glutShell.modeChanged = true;
      glutShell.inGameMode = true;
      onReshape(mode.width, mode.height);
      if (hasWindow) {
        glutSetWindow(glutShell.window);
        glutShowWindow();
        glutPositionWindow(0, 0);
        glutReshapeWindow(mode.width, mode.height);
        glutFullScreen();
        glutPopWindow();
      }
      glutInitWindowSize(mode.width, mode.height);
      if (listener) listener->focusRegained();
      installKeyboardHook();
    } else if (glutShell.inGameMode && !active && !glutShell.gameModeSaved) {
      if (listener) listener->focusLost();
      removeKeyboardHook();
      if (!displayService().desktopMode(glutShell.savedGameMode))
        glutShell.savedGameMode = {glutShell.width, glutShell.height, 0, 0};
      glutShell.gameModeSaved = true;
      printLine("ChangeDisplaySettings( null );");
      if (glutShell.desktopKnown && changeDisplayMode(glutShell.desktop)) glutShell.modeChanged = false;
      glutShell.inGameMode = false;
      if (hasWindow) {
        glutSetWindow(glutShell.window);
        glutIconifyWindow();
      }
    }
    return;
  }
  if (active) {
    if (listener) listener->focusRegained();
    installKeyboardHook();
  } else {
    if (listener) listener->focusLost();
    removeKeyboardHook();
  }
}

void activateGameWindow() {
  if (!glutShell.fullScreen || glutShell.window < 0) return;
  glutSetWindow(glutShell.window);
  glutShowWindow();
  glutPopWindow();
}

void setDefaultGLState() {
  glEnable(GL_COLOR_MATERIAL);
  glColorMaterial(GL_FRONT, GL_EMISSION);
  const GLfloat black[] = {0, 0, 0, 0};
  const GLfloat white[] = {1, 1, 1, 1};
  glMaterialfv(GL_FRONT, GL_EMISSION, black);
  glMaterialfv(GL_FRONT, GL_DIFFUSE, white);
  glMaterialfv(GL_FRONT, GL_AMBIENT, white);
  glMaterialfv(GL_FRONT, GL_SPECULAR, black);
  glColor3f(0, 0, 0);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_AMBIENT, black);
}

void setFocusListener(eFocusCallback* listener) { glutShell.focusListener = listener; }
void setScreenOverlay(eScreenOverlay overlay) { screenOverlay = overlay; }
void callScreenOverlay() {
  if (screenOverlay) screenOverlay();
}
void setMotionBlurOverlay(eObject* overlay) { motionBlurOverlay = overlay; }
void onSplashScreens() {}
