#pragma once
// The window shell: opens the game window (or the full-screen game mode) with
// GLUT, forwards every GLUT callback to the application, runs frames until quit
// in its own event loop, follows the window's activation (gamma ramp, input,
// the full-screen display mode, the screen saver) and puts the desktop and the
// user's sticky keys back on every way out:
// shut-down, exit and the fatal-error routine. Main thread only.
//
// initGlutShell: the options ("-fluffy" for those it takes, "-pal" left for the
// broadcast and ntscTiming cleared); the start-up dialog's startupChoice for
// size, depth and full screen; the window centred; the desktop mode, else 800 ×
// 600, 32 bits, 85 Hz; full
// screen through GLUT's game mode (gameModeString), else a window covering the
// screen with inGameMode kept; RGBA, double buffer, depth and stencil; the
// callbacks; setDefaultGLState. runMainLoop: its own loop of glutMainLoopEvent
// and onIdle (GLUT stays usable after it); each pass first takes the window's
// close requests (quitFlag) and follows the X focus (onActivate); an exception
// thrown inside a GLUT callback is held and thrown again by the loop once GLUT
// has returned; GLUTBreakMainLoopException from displayFrame ends it and
// destroys the window. displayFrame: the frame time (measureFrameTime, 0.0001
// to 0.1 s from the frame timer), the scene's background, beginFrame, update,
// present, endFrame. onActivate: input re-acquired, the game's ramp
// (makeGammaRamp) or the desktop's, the full-screen switch between the game's
// mode and the desktop's, the focus listener, the key hook and the screen
// saver (refused while the window is active). restoreDesktop puts back the
// ramp, the display mode, the sticky keys and the screen saver: at
// shutdownGlutShell, at exit and from the fatal-error box hook (which then
// calls the box shown before). SIGINT and SIGTERM, from initGlutShell to the
// shut-down, only note the signal (a second one ends the process at once): the
// loop ends at its next pass, and shutdownGlutShell raises the signal again
// once the desktop is back.
#include <cstdint>
#include <string>

#include "core/lang/Exception.h"
#include "platform/display.h"

class eApplication;

// Numbers the command line left unset.
inline constexpr int32_t kUnsetOption = 0x8000;

// The shell's options on the command line.
struct eWindowOptions {
  bool fullScreen = false;
  int32_t width = kUnsetOption;
  int32_t height = kUnsetOption;
  int32_t x = kUnsetOption;
  int32_t y = kUnsetOption;
  bool center = false;
  int32_t bitsPerPixel = kUnsetOption;
  int32_t rate = kUnsetOption;
  bool continuousRedraw = false;
  float gamma = 1;
  int32_t brightness = 0;
};

// Reads argv[1 .. argc-1]: "-pal" clears ntscTiming and stays; every other
// option taken is overwritten with "-fluffy", so later readers skip it.
void parseWindowOptions(int argc, char** argv, eWindowOptions& options);

// 60 frames a second for the game's timed screens; "-pal" gives 50.
extern bool ntscTiming;

// The full-screen mode as GLUT reads it: the rate is the "-rate=" option,
// the desktop's when unset, 85 for 0; "WxH:B@R" for a rate above 0, else "WxH:B".
std::string gameModeString(int32_t width, int32_t height, int32_t bits, int32_t rateOption, int32_t desktopRate);

// The game's ramp, the same for the three channels. Gamma is held to
// 0.1 .. 10 and brightness to -128 .. 128, both stored back.
void makeGammaRamp(float& gamma, int32_t& brightness, GammaRamp& ramp);

// Seconds since the frame timer's start, held to 0.0001 .. 0.1; the next
// frame starts now.
float measureFrameTime();

// Told when the game window loses the focus and when it regains it.
class eFocusCallback {
 public:
  virtual void focusLost() = 0;
  virtual void focusRegained() = 0;

 protected:
  ~eFocusCallback() = default;
};

// The shell's state for the run.
struct eGlutShellState {
  int32_t window = -1;  // the GLUT window, -1 when there is none
  bool gameModeEntered = false;  // GLUT's game mode (not a full-screen window) holds the screen
  bool stickyKeysChanged = false;
  bool keyboardHook = false;
  bool loopRunning = false;
  bool windowActive = true;
  bool focused = true;  // the X focus as last seen
  bool fullScreen = false;
  bool inGameMode = false;
  bool gameModeSaved = false;
  DisplaySetting savedGameMode;
  DisplaySetting desktop;  // read at start-up
  bool desktopKnown = false;
  bool modeChanged = false;  // the screen is not in the desktop mode
  GammaRamp desktopRamp;  // saved at the first activation
  bool rampRead = false;
  bool desktopRampKnown = false;
  bool rampChanged = false;
  float gamma = 1;
  int32_t brightness = 0;
  bool continuousRedraw = false;
  int32_t width = 0;  // the chosen mode
  int32_t height = 0;
  eFocusCallback* focusListener = nullptr;
};
extern eGlutShellState glutShell;

// What displayFrame throws when the quit flag is set; ends the main loop.
class GLUTBreakMainLoopException : public eException {
 public:
  eString message() const override;
};

// Options, GLUT, the window or the game mode with the start-up dialog's
// choice, the callbacks. From here to the shut-down, SIGINT
// and SIGTERM end the main loop (the first frame of the loop when they come
// before it) and the shut-down ends the process by that signal once the
// desktop is back.
void initGlutShell(int* argc, char** argv);
// The single-instance lock "<$XDG_RUNTIME_DIR or save folder>/Zib - Quenby
// 2.lock", taken before any window (the start-up dialog's included) opens,
// so that a second start is never hidden under the running game: held by
// another process, the fatal-error routine says so (standard error and the
// fatal-error box) and ends this one with exit code 1. Held until the end.
// A lock that cannot be taken (a folder in the file's place) costs only the
// refusal of a second start: one warning on standard error, and the start
// goes on.
void claimSingleInstance();
// Frames until the quit flag ends them; then the window (not the game mode)
// is destroyed. Any other eException destroys the window too and goes on to
// the caller. Returns 0.
int32_t runMainLoop(eApplication* application);
// Keeps the GL driver's module loaded until the process ends: the display's
// close at exit would unload it before the leak checker looks, and its blocks,
// no longer reachable from its globals, would look leaked. Called once the
// first GL context exists.
void keepDriverLoaded();
// Leaves the game mode, puts back what the shell changed, removes the key
// hook; then ends the process by the SIGINT or SIGTERM taken meanwhile.
void shutdownGlutShell();
// Puts back the desktop's gamma ramp and display mode where the shell changed
// them, the user's sticky keys and the screen saver. The sticky keys get one
// try: when it fails, "spi zero: " and the reason go to standard output.
void restoreDesktop();

// Destroys the window unless it is full screen.
void destroyGameWindow();
// One frame (the GLUT display callback); throws GLUTBreakMainLoopException
// once the quit flag is set, after the application's onQuit.
void displayFrame();
void onIdle();
// Activation (1) and deactivation (0) of the window: input, gamma ramp, the
// full-screen display mode and the focus listener.
void onActivate(int32_t state);
void installKeyboardHook();
void removeKeyboardHook();
// Full screen only: brings the game window to the front.
void activateGameWindow();
void postRedisplay();
// The window's own events while a long job runs inside a frame (a level
// load, the legal screens): close requests (the quit comes with the next
// frame) and focus changes. GLUT's events wait for the main loop: they could
// start a frame inside the running one, or destroy the window under it.
// Nothing before the window exists.
void serviceWindowEvents();
// Colour material on the front faces' emission, white diffuse and ambient
// material, black current colour, light 0 white without ambient.
void setDefaultGLState();

// One listener or none.
void setFocusListener(eFocusCallback* listener);
// The full-screen overlay drawing, one or none.
using eScreenOverlay = void (*)();
void setScreenOverlay(eScreenOverlay overlay);
void callScreenOverlay();
// The active motion-blur effect, stored only.
void setMotionBlurOverlay(eObject* overlay);
// Called before the legal screens; nothing to do on this system.
void onSplashScreens();
