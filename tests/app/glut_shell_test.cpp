#include "app/GlutShell.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/ProductTitle.h"
#include "app/StartupDialog.h"
#include "app/WindowServices.h"
#include "core/error.h"
#include "platform/input.h"
#include "platform/steamFake.h"
#include "platform/timer.h"
#include "platform/window.h"
#include "scene/Scene.h"
#include "tests/support/hang_limit.h"
#include "tests/support/test_folder.h"

// Last: the X headers define words such as None and Bool.
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

// -------------------------------------------------------------------------
// The pure parts: options, game-mode text, gamma ramp, frame time.

TEST(WindowOptionsTest, OptionsMatchWholeOrAsPrefixAndAreConsumed) {
  char prog[] = "zib2", pal[] = "-pal", fs[] = "-fs", fsx[] = "-fsx", w[] = "-w=1024", h[] = "-h=77",
       centre[] = "-center", centreX[] = "-centerx", bpp[] = "-bpp=16", rate[] = "-rate=75", fcr[] = "-fcr",
       gamma[] = "-gamma=2.5", bright[] = "-brightness=-20.7", other[] = "-nosv";
  char* argv[] = {prog, pal, fs, fsx, w, h, centre, centreX, bpp, rate, fcr, gamma, bright, other, nullptr};
  const int argc = 14;
  ntscTiming = true;
  eWindowOptions o;
  parseWindowOptions(argc, argv, o);
  ntscTiming = true;

  EXPECT_TRUE(o.fullScreen);
  EXPECT_EQ(o.width, 1024);
  EXPECT_EQ(o.height, 77);
  EXPECT_TRUE(o.center);
  EXPECT_EQ(o.bitsPerPixel, 16);
  EXPECT_EQ(o.rate, 75);
  EXPECT_TRUE(o.continuousRedraw);
  EXPECT_FLOAT_EQ(o.gamma, 2.5f);
  EXPECT_EQ(o.brightness, -20);  // read as a number, kept truncated
  // Unset numbers keep their marker.
  EXPECT_EQ(o.x, 0x8000);
  EXPECT_EQ(o.y, 0x8000);

  const std::vector<std::string> left(argv + 1, argv + argc);
  EXPECT_EQ(left, (std::vector<std::string>{"-pal", "-fluffy", "-fsx", "-fluffy", "-fluffy", "-fluffy", "-centerx",
                                            "-fluffy", "-fluffy", "-fluffy", "-fluffy", "-fluffy", "-nosv"}));
}

TEST(WindowOptionsTest, PalStaysInTheArgumentsAndSwitchesToFiftyHertz) {
  char prog[] = "zib2", pal[] = "-pal", win[] = "-win";
  char* argv[] = {prog, pal, win, nullptr};
  ntscTiming = true;
  eWindowOptions o;
  o.fullScreen = true;
  parseWindowOptions(3, argv, o);
  EXPECT_FALSE(ntscTiming);
  ntscTiming = true;
  EXPECT_FALSE(o.fullScreen);
  EXPECT_STREQ(argv[1], "-pal");
  EXPECT_STREQ(argv[2], "-fluffy");
}

TEST(WindowOptionsTest, HugeBrightnessIsHeldToTheIntegerRange) {
  char prog[] = "zib2", big[] = "-brightness=1e30", small[] = "-brightness=-1e30";
  char* argv[] = {prog, big, nullptr};
  eWindowOptions o;
  parseWindowOptions(2, argv, o);
  EXPECT_EQ(o.brightness, INT32_MAX);
  argv[1] = small;
  parseWindowOptions(2, argv, o);
  EXPECT_EQ(o.brightness, INT32_MIN);
}

TEST(GameModeTest, TheRateComesFromTheOptionTheDesktopOrEightyFive) {
  const struct {
    int32_t option, desktop;
    const char* text;
  } cases[] = {
      {0, 60, "800x600:32@85"},
      {75, 60, "800x600:32@75"},
      {-1, 60, "800x600:32"},
      {kUnsetOption, 60, "800x600:32@60"},
      {kUnsetOption, 0, "800x600:32@85"},
  };
  for (const auto& c : cases) EXPECT_EQ(gameModeString(800, 600, 32, c.option, c.desktop), c.text) << c.option;
}

uint16_t rampEntry(int32_t level, float gamma) {
  return uint16_t(65535.0f * std::pow(float(level) / 255.0f, 1.0f / gamma));
}

TEST(GammaRampTest, GammaAndBrightnessAreHeldAndStoredBack) {
  const struct {
    float gamma;
    int32_t brightness;
    float usedGamma;
    int32_t usedBrightness;
  } cases[] = {
      {1.0f, 0, 1.0f, 0}, {1.0f, 200, 1.0f, 128}, {0.0f, 0, 0.1f, 0}, {2.2f, -300, 2.2f, -128}, {50.0f, 5, 10.0f, 5},
  };
  for (const auto& c : cases) {
    float gamma = c.gamma;
    int32_t brightness = c.brightness;
    GammaRamp ramp;
    makeGammaRamp(gamma, brightness, ramp);
    EXPECT_FLOAT_EQ(gamma, c.usedGamma);
    EXPECT_EQ(brightness, c.usedBrightness);
    for (int32_t i : {0, 1, 100, 128, 200, 255}) {
      const int32_t level = std::clamp(i + c.usedBrightness, 0, 255);
      EXPECT_EQ(ramp.red[i], rampEntry(level, c.usedGamma)) << c.gamma << " " << c.brightness << " at " << i;
      EXPECT_EQ(ramp.green[i], ramp.red[i]);
      EXPECT_EQ(ramp.blue[i], ramp.red[i]);
    }
  }
  // The values that matter to the eye: black stays black, brightness 128 lifts it halfway.
  float gamma = 1;
  int32_t brightness = 200;
  GammaRamp ramp;
  makeGammaRamp(gamma, brightness, ramp);
  EXPECT_EQ(ramp.red[0], rampEntry(128, 1));
  EXPECT_EQ(ramp.red[200], 65535);
  gamma = 0;
  brightness = 0;
  makeGammaRamp(gamma, brightness, ramp);
  EXPECT_EQ(ramp.red[0], 0);
  EXPECT_EQ(ramp.red[128], rampEntry(128, 0.1f));
  EXPECT_LT(ramp.red[128], 100);  // gamma 0.1 darkens the middle almost to black
  EXPECT_EQ(ramp.red[255], 65535);
}

int64_t fakeNow = 0;
int64_t fakeClock() { return fakeNow; }

TEST(FrameTimeTest, FrameTimeIsHeldBetweenATenThousandthAndATenthOfASecond) {
  setClockSource(fakeClock);
  fakeNow = 1000;
  resetFrameTimer();
  const struct {
    int64_t ticks;
    float seconds;
  } frames[] = {
      {5 * kCounterFrequency, 0.1f},  // a 5 s stall
      {0, 0.0001f},                   // two frames in one tick
      {200000, 0.02f},
      {1, 0.0001f},
  };
  for (const auto& f : frames) {
    fakeNow += f.ticks;
    EXPECT_FLOAT_EQ(measureFrameTime(), f.seconds) << f.ticks;
  }
  // The next frame is measured from the last one.
  EXPECT_EQ(getFrameStartTime(), fakeNow);
  setClockSource(nullptr);
}

// -------------------------------------------------------------------------
// The activation cycle against a scripted display, without a window.

std::vector<std::string> events;

void recordWindowCall(eWindowCall call) {
  static const char* const names[] = {"sticky off", "sticky back", "hook on", "hook off"};
  events.push_back(names[int(call)]);
}

std::string modeText(const DisplaySetting& m) { return std::to_string(m.width) + "x" + std::to_string(m.height); }

class LoggingDisplay : public ScriptedDisplay {
 public:
  bool changeMode(const DisplaySetting& mode) override {
    events.push_back("mode " + modeText(mode));
    return ScriptedDisplay::changeMode(mode);
  }
  bool setGammaRamp(const GammaRamp& set) override {
    events.push_back(set.red[255] == desktopRamp.red[255] ? "ramp desktop" : "ramp game");
    return ScriptedDisplay::setGammaRamp(set);
  }
  GammaRamp desktopRamp;
};

class FocusLog : public eFocusCallback {
 public:
  void focusLost() override { events.push_back("lost"); }
  void focusRegained() override { events.push_back("regained"); }
};

class ShellFocusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    events.clear();
    for (int i = 0; i < 256; ++i)
      display.desktopRamp.red[i] = display.desktopRamp.green[i] = display.desktopRamp.blue[i] = uint16_t(i * 200);
    display.ramp = display.desktopRamp;
    display.desktop = {640, 480, 32, 75};  // the game's mode holds the screen
    setDisplayService(&display);
    setWindowCallRecorder(recordWindowCall);
    glutShell = eGlutShellState();
    glutShell.desktop = {1920, 1080, 32, 60};
    glutShell.desktopKnown = true;
    glutShell.gamma = 2;
    glutShell.width = 640;
    glutShell.height = 480;
    glutShell.loopRunning = true;
    glutShell.keyboardHook = true;
    setFocusListener(&listener);
  }
  void TearDown() override {
    // The activations took the screen saver away from the user.
    refuseScreenSaver(false);
    glutShell = eGlutShellState();
    setWindowCallRecorder(nullptr);
    setDisplayService(nullptr);
    quitFlag = false;
  }
  LoggingDisplay display;
  FocusLog listener;
};

TEST_F(ShellFocusTest, FullScreenLeavesForTheDesktopAndComesBackToTheGameMode) {
  glutShell.fullScreen = true;
  glutShell.inGameMode = true;
  glutShell.modeChanged = true;
  onActivate(0);
  EXPECT_EQ(events, (std::vector<std::string>{"ramp desktop", "lost", "hook off", "mode 1920x1080"}));
  EXPECT_FALSE(glutShell.inGameMode);
  EXPECT_FALSE(glutShell.modeChanged);
  EXPECT_FALSE(glutShell.windowActive);
  EXPECT_EQ(modeText(glutShell.savedGameMode), "640x480");

  // Leaving twice does nothing more to the screen.
  events.clear();
  onActivate(0);
  EXPECT_EQ(events, (std::vector<std::string>{"ramp desktop"}));

  events.clear();
  onActivate(1);
  EXPECT_EQ(events, (std::vector<std::string>{"ramp game", "mode 640x480", "regained", "hook on"}));
  EXPECT_TRUE(glutShell.inGameMode);
  EXPECT_TRUE(glutShell.modeChanged);
  EXPECT_EQ(getWindowWidth(), 640);

  // The game's ramp is the one its gamma makes.
  GammaRamp expected;
  float gamma = 2;
  int32_t brightness = 0;
  makeGammaRamp(gamma, brightness, expected);
  EXPECT_EQ(std::vector<uint16_t>(display.ramp.red, display.ramp.red + 256),
            std::vector<uint16_t>(expected.red, expected.red + 256));

  // Shut-down puts the desktop back as it was found.
  events.clear();
  shutdownGlutShell();
  EXPECT_EQ(events, (std::vector<std::string>{"ramp desktop", "mode 1920x1080", "hook off"}));
  EXPECT_EQ(display.ramp.red[255], display.desktopRamp.red[255]);
}

TEST_F(ShellFocusTest, WindowedOnlyTheHookAndTheListenerMove) {
  onActivate(0);
  onActivate(1);
  EXPECT_EQ(events, (std::vector<std::string>{"ramp desktop", "lost", "hook off", "ramp game", "regained", "hook on"}));
  EXPECT_TRUE(display.changes.empty());
}

TEST_F(ShellFocusTest, WhileQuittingAFullScreenGameKeepsItsMode) {
  glutShell.fullScreen = true;
  glutShell.inGameMode = true;
  quitFlag = true;
  onActivate(0);
  EXPECT_EQ(events, (std::vector<std::string>{"ramp desktop", "lost", "hook off"}));
  EXPECT_TRUE(glutShell.inGameMode);
}

TEST_F(ShellFocusTest, NothingHappensBeforeTheLoopRuns) {
  glutShell.loopRunning = false;
  onActivate(0);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(glutShell.windowActive);
}

TEST_F(ShellFocusTest, ARampThatCannotBeSavedIsNeverChanged) {
  display.hasRamp = false;
  testing::internal::CaptureStdout();
  onActivate(1);
  onActivate(0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Unable to set gamma ramp.\nUnable to set gamma ramp.\n");
  EXPECT_TRUE(display.rampsSet.empty());
}

TEST_F(ShellFocusTest, ARefusedRampOrModeIsReportedAndPlayGoesOn) {
  glutShell.fullScreen = true;
  glutShell.inGameMode = true;
  display.acceptsModes = false;
  testing::internal::CaptureStdout();
  onActivate(0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "ChangeDisplaySettings( null );\nUnable to change the display mode.\n");
  EXPECT_FALSE(glutShell.inGameMode);
  EXPECT_EQ(events.back(), "mode 1920x1080");
}

// -------------------------------------------------------------------------
// The real window under Xvfb, one process per run: a child runs the shell
// and reports on standard error (the console's lines go there too).

class ShellWindowTest : public ::testing::Test {
 protected:
  // The child runs the test again from its start: it takes its parent's folder.
  void SetUp() override {
    const char* inherited = std::getenv("XDG_RUNTIME_DIR");
    if (inherited && std::strstr(inherited, "/glutshell-")) {
      folder = std::string(inherited) + "/";
      return;
    }
    if (inherited) saved = inherited;
    folder = makeTestFolder("glutshell");
    ASSERT_FALSE(folder.empty());
    setenv("XDG_RUNTIME_DIR", folder.substr(0, folder.size() - 1).c_str(), 1);
  }
  void TearDown() override {
    if (saved.empty())
      unsetenv("XDG_RUNTIME_DIR");
    else
      setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  }
  std::string folder;
  std::string saved;
};

// The console to standard error, input and the game service as in a headless run.
void prepareChild() {
  dup2(2, 1);
  setInputSystemMaker(makeNoInput);
  static eSteamFake steam;
  setSteamService(&steam);
  steamInit();
}

void openShell(bool fullScreen, std::vector<std::string> arguments) {
  startupChoice = {320, 240, 32, fullScreen};
  static std::vector<std::string> texts;
  static std::vector<char*> argv;
  texts = std::move(arguments);
  texts.insert(texts.begin(), "zib2");
  argv.clear();
  for (std::string& t : texts) argv.push_back(t.data());
  argv.push_back(nullptr);
  int argc = int(texts.size());
  initGlutShell(&argc, argv.data());
  for (int i = 1; i < argc; ++i) std::fprintf(stderr, "arg %s\n", argv[i]);
  // Keys go to the window under the pointer, which is the centred window: the
  // window has the focus whatever tests before left it on.
  Display* display = glXGetCurrentDisplay();
  XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
  XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, 512, 384);
  XFlush(display);
}

// Asks the window to close the way a window manager does.
void sendCloseRequest() {
  Display* display = glXGetCurrentDisplay();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = Window(getWindowHandle());
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
  XFlush(display);
}

// Reads the back buffer after the scene's draw; asks to close after three frames.
class ProbeApplication : public eApplication, public ePostDrawCallback {
 public:
  ProbeApplication() { addPostDrawCallback(this); }
  ~ProbeApplication() override { removePostDrawCallback(this); }
  void postDraw(eDrawContext*) override {
    if (++frames == 1) {
      unsigned char rgb[3] = {};
      glFinish();
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(5, 5, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
      std::fprintf(stderr, "background %i %i %i\n", rgb[0], rgb[1], rgb[2]);
      GLint viewport[4];
      glGetIntegerv(GL_VIEWPORT, viewport);
      GLint stencil = 0;
      glGetIntegerv(GL_STENCIL_BITS, &stencil);
      std::fprintf(stderr, "viewport %i %i stencil %s\n", viewport[2], viewport[3], stencil > 0 ? "yes" : "no");
    }
    if (frames == 3) sendCloseRequest();
    // A close request is no quit yet: frames go on until the next display.
    if (frames > 3) std::fprintf(stderr, "frame after close\n");
  }
  void onQuit() override {
    std::fprintf(stderr, "onQuit after %i frames, window %s\n", frames, glutShell.window >= 0 ? "open" : "gone");
    eApplication::onQuit();
  }
  int frames = 0;
};

void runWindowedGame() {
  prepareChild();
  openShell(false, {"-w=1024", "-pal", "-fs"});
  auto* app = new ProbeApplication;
  app->_scene->_bgColor = ePoint3(0.2f, 0.4f, 0.6f);
  const int32_t result = runMainLoop(app);
  std::fprintf(stderr, "loop returned %i, window %i, glut initialised %i\n", result, glutShell.window,
               glutGet(GLUT_INIT_STATE));
  delete app;
  shutdownGlutShell();
  std::exit(0);
}

TEST_F(ShellWindowTest, AWindowRunsFramesUntilItIsAskedToClose) {
  EXPECT_EXIT(runWindowedGame(), testing::ExitedWithCode(0),
              "window; 320 x 240  @\\(352, 264\\)\n"
              "arg -fluffy\narg -pal\narg -fluffy\n"
              "(.|\n)*background 51 102 153\n"
              "viewport 320 240 stencil yes\n"
              "(.|\n)*onQuit after 3 frames, window open\n"
              "loop returned 0, window -1, glut initialised 1\n");
}

// A window without the focus draws no frames: a close request must still end
// the loop, not leave it asleep (the alarm ends a child that sleeps on). A
// second client's window takes the X focus, as another program does; the
// close request comes once the shell has seen the focus go, so that no frame
// asked for before is left to end the loop.
class IdleWindowApplication : public eApplication, public ePostDrawCallback, public eFocusCallback {
 public:
  IdleWindowApplication() {
    addPostDrawCallback(this);
    setFocusListener(this);
  }
  ~IdleWindowApplication() override {
    setFocusListener(nullptr);
    removePostDrawCallback(this);
  }
  void postDraw(eDrawContext*) override {
    if (++frames != 3) return;
    other = XOpenDisplay(nullptr);
    const Window window = XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 64, 64, 0, 0, 0);
    XMapWindow(other, window);
    XSync(other, False);
    XSetInputFocus(other, window, RevertToParent, CurrentTime);
    XSync(other, False);
    alarm(300);
  }
  void focusLost() override {
    std::fprintf(stderr, "focus lost after %i frames\n", frames);
    sendCloseRequest();
  }
  void focusRegained() override {}
  void onQuit() override {
    std::fprintf(stderr, "onQuit, active %i\n", int(glutShell.windowActive));
    XCloseDisplay(other);
    eApplication::onQuit();
  }
  int frames = 0;
  Display* other = nullptr;
};

void closeAnIdleWindow() {
  prepareChild();
  openShell(false, {});
  auto* app = new IdleWindowApplication;
  std::fprintf(stderr, "loop returned %i\n", runMainLoop(app));
  delete app;
  shutdownGlutShell();
  std::exit(0);
}

TEST_F(ShellWindowTest, AWindowWithoutTheFocusStillEndsWhenAskedToClose) {
  EXPECT_EXIT(closeAnIdleWindow(), testing::ExitedWithCode(0),
              "Unable to set gamma ramp.\nfocus lost after 3 frames\n(.|\n)*onQuit, active 0\nloop returned 0\n$");
}

// Destroys the game's window from another X client, as a window manager or a
// tool closing it does, on the third frame.
class DestroyedWindowApplication : public eApplication, public ePostDrawCallback {
 public:
  DestroyedWindowApplication() { addPostDrawCallback(this); }
  ~DestroyedWindowApplication() override { removePostDrawCallback(this); }
  void postDraw(eDrawContext*) override {
    if (++frames != 3) return;
    Display* other = XOpenDisplay(nullptr);
    XDestroyWindow(other, Window(getWindowHandle()));
    XCloseDisplay(other);
  }
  void onQuit() override {
    std::fprintf(stderr, "onQuit after %i frames, window %s\n", frames, glutShell.window >= 0 ? "open" : "gone");
    eApplication::onQuit();
  }
  int frames = 0;
};

void runDestroyedWindowGame() {
  prepareChild();
  openShell(false, {});
  auto* app = new DestroyedWindowApplication;
  const int32_t result = runMainLoop(app);
  std::fprintf(stderr, "loop returned %i, window %i\n", result, glutShell.window);
  delete app;
  shutdownGlutShell();
  std::exit(0);
}

// The window destroyed under the game: the loop ends at once, no frame
// after the third, through the quit frame (the exit menu's saving), and the
// process ends normally.
TEST_F(ShellWindowTest, AWindowDestroyedByAnotherClientEndsTheGame) {
  EXPECT_EXIT(runDestroyedWindowGame(), testing::ExitedWithCode(0),
              "onQuit after 3 frames, window gone\nloop returned 0, window -1\n$");
}

// A long job inside the first frame services the window: the close request
// it meets ends the loop afterwards, and no frame starts inside the job.
class BusyApplication : public eApplication, public ePostDrawCallback {
 public:
  BusyApplication() { addPostDrawCallback(this); }
  ~BusyApplication() override { removePostDrawCallback(this); }
  void postDraw(eDrawContext*) override {
    if (++frames > 1) return;
    sendCloseRequest();
    waitUntil([] {
      postRedisplay();
      serviceWindowEvents();
      return quitFlag;
    });
    std::fprintf(stderr, "job ends: quit %i, frames %i\n", int(quitFlag), frames);
  }
  void onQuit() override {
    std::fprintf(stderr, "onQuit after %i frames\n", frames);
    eApplication::onQuit();
  }
  int frames = 0;
};

void runBusyGame() {
  prepareChild();
  openShell(false, {});
  auto* app = new BusyApplication;
  runMainLoop(app);
  delete app;
  shutdownGlutShell();
  std::exit(0);
}

TEST_F(ShellWindowTest, ALongJobInsideAFrameTakesTheWindowsEventsButStartsNoFrame) {
  EXPECT_EXIT(runBusyGame(), testing::ExitedWithCode(0), "job ends: quit 1, frames 1\nonQuit after 1 frames\n");
}

// A failure inside a frame (a file missing on the way) leaves the loop.
class FailingApplication : public eApplication, public ePostDrawCallback {
 public:
  FailingApplication() { addPostDrawCallback(this); }
  ~FailingApplication() override { removePostDrawCallback(this); }
  void postDraw(eDrawContext*) override {
    if (++frames == 2) throw eFileNotFoundException(eString("levels/lost.ar"));
  }
  int frames = 0;
};

void failInsideAFrame() {
  prepareChild();
  openShell(false, {});
  auto* app = new FailingApplication;
  try {
    runMainLoop(app);
  } catch (const eException& e) {
    std::fprintf(stderr, "caught \"%s\" after %i frames, window %i, application %s, glut initialised %i\n",
                 e.message().c_str(), app->frames, glutShell.window, getApplication() ? "set" : "none",
                 glutGet(GLUT_INIT_STATE));
  }
  delete app;
  shutdownGlutShell();
  std::exit(0);
}

TEST_F(ShellWindowTest, AFailureInsideAFrameDestroysTheWindowAndReachesTheCaller) {
  EXPECT_EXIT(failInsideAFrame(), testing::ExitedWithCode(0),
              "caught \"File not found: levels/lost.ar\" after 2 frames, window -1, application none, glut "
              "initialised 1\n");
}

void startSecondInstance() {
  prepareChild();
  claimSingleInstance();
  std::fprintf(stderr, "claimed\n");
  std::exit(0);
}

TEST_F(ShellWindowTest, ASecondInstanceEndsWithItsReason) {
  // This process holds the lock as a running game would (in the child, which
  // runs this line again, the parent already has it). The fatal-error
  // routine's line on standard output (here standard error), then its text.
  lockSingleInstance(folder + kProductTitle + ".lock");
  const std::string said = std::string(kProductTitle) + " is already running \\(process " +
                           std::to_string(getpid()) + " holds " + folder + kProductTitle +
                           "\\.lock\\); this start ends\\.\n";
  EXPECT_EXIT(startSecondInstance(), testing::ExitedWithCode(1),
              "^\nError\\[GlutShell\\.cpp\\([0-9]+\\)\\]: " + said + said + "$");
}

// A lock file that cannot be opened (here a folder in its place, which
// stops root too) costs only the refusal of a second start: one line, and
// the start goes on.
TEST_F(ShellWindowTest, ALockThatCannotBeTakenIsSaidAndTheStartGoesOn) {
  std::filesystem::create_directories(folder + kProductTitle + ".lock");
  EXPECT_EXIT(startSecondInstance(), testing::ExitedWithCode(0),
              "^WARNING: the single-instance lock " + folder + kProductTitle +
                  "\\.lock cannot be taken \\(Is a directory\\); a second start will not be refused\\.\nclaimed\n$");
}

// The user's settings as another client of the X server sees them.
bool stickyKeysOn() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return false;
  XkbDescPtr xkb = XkbAllocKeyboard();
  xkb->device_spec = XkbUseCoreKbd;
  const bool on =
      XkbGetControls(display, XkbAllControlsMask, xkb) == Success && (xkb->ctrls->enabled_ctrls & XkbStickyKeysMask);
  XkbFreeKeyboard(xkb, 0, True);
  XCloseDisplay(display);
  return on;
}

void setUserStickyKeys(bool on) {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  XkbDescPtr xkb = XkbAllocKeyboard();
  xkb->device_spec = XkbUseCoreKbd;
  ASSERT_EQ(XkbGetControls(display, XkbAllControlsMask, xkb), Success);
  if (on)
    xkb->ctrls->enabled_ctrls |= XkbStickyKeysMask;
  else
    xkb->ctrls->enabled_ctrls &= ~unsigned(XkbStickyKeysMask);
  XkbSetControls(display, XkbControlsEnabledMask, xkb);
  XkbFreeKeyboard(xkb, 0, True);
  XCloseDisplay(display);
}

// The user's screen saver starts after one second without input.
void setOneSecondScreenSaver() {
  Display* display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);
  XSetScreenSaver(display, 1, 0, DontPreferBlanking, AllowExposures);
  XResetScreenSaver(display);
  XCloseDisplay(display);
}

// Once the server's own idle count has passed the saver's second by half a
// second: "saver on" or "saver off". The server starts the saver from a
// timer it runs between requests, so by the next question after that count
// a saver that is allowed is on, however slow the machine. A busy server may
// still start it late: told that it should be on, the question is asked
// again until it is (or a hang).
const char* screenSaverAfterIdling(bool shouldBeOn) {
  Display* display = XOpenDisplay(nullptr);
  if (!display) return "no display";
  XScreenSaverInfo* info = XScreenSaverAllocInfo();
  const auto on = [&] {
    XScreenSaverQueryInfo(display, DefaultRootWindow(display), info);
    return info->state == ScreenSaverOn;
  };
  if (!waitUntil([&] { return on() || info->idle >= 1500; }, std::chrono::milliseconds(50))) return "never idle";
  const bool state = shouldBeOn ? waitUntil(on, std::chrono::milliseconds(50)) : on();
  XFree(info);
  XResetScreenSaver(display);
  XCloseDisplay(display);
  return state ? "saver on" : "saver off";
}

void reportStickyKeys(const char* when) {
  std::fprintf(stderr, "%s: sticky keys %s\n", when, stickyKeysOn() ? "on" : "off");
}

// Sticky keys off and no screen saver while the window is active; both the
// user's again once it is left or the game shut down.
void runActiveThenLeave() {
  prepareChild();
  openShell(false, {});
  glutShell.loopRunning = true;
  reportStickyKeys("running");
  std::fprintf(stderr, "active: %s\n", screenSaverAfterIdling(false));
  onActivate(0);
  std::fprintf(stderr, "left: %s\n", screenSaverAfterIdling(true));
  onActivate(1);
  shutdownGlutShell();
  reportStickyKeys("after shut-down");
  std::fprintf(stderr, "after shut-down: %s\n", screenSaverAfterIdling(true));
  std::exit(0);
}

TEST_F(ShellWindowTest, WhileActiveStickyKeysAreOffAndTheScreenSaverIsRefused) {
  setUserStickyKeys(true);
  setOneSecondScreenSaver();
  EXPECT_EXIT(runActiveThenLeave(), testing::ExitedWithCode(0),
              "running: sticky keys off\n(.|\n)*active: saver off\n(.|\n)*left: saver on\n(.|\n)*"
              "after shut-down: sticky keys on\nafter shut-down: saver on\n");
  // A user without sticky keys keeps them off.
  setUserStickyKeys(false);
  EXPECT_EXIT(runActiveThenLeave(), testing::ExitedWithCode(0),
              "running: sticky keys off\n(.|\n)*after shut-down: sticky keys off\n");
}

// A second switch-off (a second window in one run) keeps the user's setting.
TEST_F(ShellWindowTest, StickyKeysSwitchedOffTwiceComeBackOnce) {
  setUserStickyKeys(true);
  EXPECT_TRUE(switchStickyKeysOff());
  EXPECT_FALSE(stickyKeysOn());
  EXPECT_TRUE(switchStickyKeysOff());
  EXPECT_TRUE(restoreStickyKeys());
  EXPECT_TRUE(stickyKeysOn());
  // Nothing is held any more: a further restore changes nothing.
  setUserStickyKeys(false);
  EXPECT_TRUE(restoreStickyKeys());
  EXPECT_FALSE(stickyKeysOn());
}

bool refuseControls(void*, unsigned long, void*) { return false; }
// A write the server answers later with an error, as it answers a refused
// XKB request: here an unmap of a window that does not exist (BadWindow).
bool controlsDrawingAnError(void* display, unsigned long, void*) {
  XUnmapWindow(static_cast<Display*>(display), Window(0x1fffffff));
  return true;
}

// The server refuses the user's sticky keys back: the shut-down says so,
// once, and the program still ends normally.
void shutDownRefused(XkbControlsWrite write) {
  prepareChild();
  openShell(false, {});
  setXkbControlsWrite(write);
  shutdownGlutShell();
  restoreDesktop();  // as the exit does: no second try
  setXkbControlsWrite(nullptr);
  reportStickyKeys("after shut-down");
  std::exit(0);
}

TEST_F(ShellWindowTest, StickyKeysTheServerRefusesAtShutDownAreReported) {
  setUserStickyKeys(true);
  EXPECT_EXIT(shutDownRefused(refuseControls), testing::ExitedWithCode(0),
              "\nspi zero: XkbSetControls refused the sticky keys\nafter shut-down: sticky keys off\n$");
  setUserStickyKeys(true);  // the refused restore left them off
  EXPECT_EXIT(shutDownRefused(controlsDrawingAnError), testing::ExitedWithCode(0),
              "\nspi zero: XkbSetControls drew X error 3: BadWindow[^\n]*\nafter shut-down: sticky keys off\n$");
  setUserStickyKeys(false);
}

void runThenFail() {
  prepareChild();
  openShell(false, {});
  reportStickyKeys("running");
  E_FATAL("the game stopped here");
}

TEST_F(ShellWindowTest, AFatalErrorPutsTheUsersStickyKeysAndScreenSaverBack) {
  setUserStickyKeys(true);
  setOneSecondScreenSaver();
  EXPECT_EXIT(runThenFail(), testing::ExitedWithCode(1), "running: sticky keys off\n(.|\n)*the game stopped here\n");
  EXPECT_TRUE(stickyKeysOn());
  EXPECT_STREQ(screenSaverAfterIdling(true), "saver on");
  setUserStickyKeys(false);
}

// Reports each ramp it is given by the ramp's top entry.
class ReportingDisplay : public ScriptedDisplay {
 public:
  bool setGammaRamp(const GammaRamp& set) override {
    std::fprintf(stderr, "ramp top %i\n", set.red[255]);
    return ScriptedDisplay::setGammaRamp(set);
  }
};

// In a child: the shell open on a reporting display whose desktop ramp tops
// at 25500.
void openOnReportingDisplay() {
  prepareChild();
  static ReportingDisplay display;
  display.desktop = {1024, 768, 32, 60};
  for (int i = 0; i < 256; ++i) display.ramp.red[i] = uint16_t(i * 100);
  setDisplayService(&display);
  openShell(false, {});
}

void changeRampThenFail() {
  openOnReportingDisplay();
  glutShell.loopRunning = true;
  onActivate(1);
  E_FATAL("the game stopped here");
}

TEST_F(ShellWindowTest, AFatalErrorPutsTheDesktopRampBack) {
  EXPECT_EXIT(changeRampThenFail(), testing::ExitedWithCode(1),
              "ramp top 65535\n(.|\n)*the game stopped here\nramp top 25500\n");
}

// Raises the signal at its second frame.
class SignalledApplication : public eApplication, public ePostDrawCallback {
 public:
  explicit SignalledApplication(int signal) : _signal(signal) { addPostDrawCallback(this); }
  ~SignalledApplication() override { removePostDrawCallback(this); }
  void postDraw(eDrawContext*) override {
    if (++frames == 2) std::raise(_signal);
  }
  void onQuit() override {
    std::fprintf(stderr, "onQuit after %i frames\n", frames);
    eApplication::onQuit();
  }
  int frames = 0;

 private:
  int _signal;
};

void changeRampThenStop(int signal) {
  openOnReportingDisplay();
  auto* app = new SignalledApplication(signal);
  glutShell.loopRunning = true;
  onActivate(1);
  runMainLoop(app);
  delete app;
  shutdownGlutShell();
  std::fprintf(stderr, "still running\n");
  std::exit(0);
}

// Ctrl+C or a kill ends the game as closing it does: the loop ends, the
// desktop's ramp goes back, and then the signal ends the process.
TEST_F(ShellWindowTest, AStopSignalEndsTheLoopAndPutsTheDesktopBackBeforeItEndsTheProcess) {
  for (int signal : {SIGINT, SIGTERM}) {
    setUserStickyKeys(true);
    EXPECT_EXIT(changeRampThenStop(signal), testing::KilledBySignal(signal),
                "ramp top 65535\n(.|\n)*onQuit after 2 frames\nramp top 25500\n$")
        << signal;
    EXPECT_TRUE(stickyKeysOn()) << signal;
  }
  setUserStickyKeys(false);
}

void openFullScreen() {
  prepareChild();
  openShell(true, {"-rate=0"});
  std::fprintf(stderr, "window %s, in game mode %i\n", glutShell.window >= 0 ? "open" : "none", glutShell.inGameMode);
  shutdownGlutShell();
  std::fprintf(stderr, "after shut-down %i\n", glutShell.window);
  std::exit(0);
}

TEST_F(ShellWindowTest, FullScreenAsksForTheGameModeAndFallsBackToAWindowCoveringTheScreen) {
  EXPECT_EXIT(openFullScreen(), testing::ExitedWithCode(0),
              "game mode: 320x240:32@85\n(.|\n)*window open, in game mode 1\nafter shut-down -1\n");
}

}  // namespace
