#pragma once
// The game window's side of the system: the user's sticky keys are switched
// off (XKB's enabled controls) and the screen saver is refused (the X screen
// saver extension's suspension) while the game runs; the Windows-key hook of
// the Windows build has nothing to hook here and is only reported to a
// recorder (tests). The X side of the window (focus, close requests) and the
// single-instance lock live here too.
//
// lockSingleInstance holds an exclusive flock until the process ends.
// switchStickyKeysOff, restoreStickyKeys, installWindowsKeyHook and
// removeWindowsKeyHook also reach the recorder of setWindowCallRecorder.
// windowHasFocus is also the input devices' foreground test; takeCloseRequests
// takes the window manager's close requests out of the queue before GLUT, which
// would destroy the window, sees them.
#include <cstdint>
#include <string>

enum class InstanceLock { taken, held, unavailable };
// Takes an exclusive lock on the file at path, held until the process ends,
// and writes this process's number into it: taken. held when another process
// holds it; a lock file whose process is gone is simply taken over.
// unavailable, with the cause in errno, when the file cannot be opened or
// locked (a folder in its place, no such folder): nothing is locked.
InstanceLock lockSingleInstance(const std::string& path);
// The number of the process a lock file names, "" when it names none.
std::string lockHolder(const std::string& path);

enum class eWindowCall { stickyKeysOff, stickyKeysRestored, keyHookInstalled, keyHookRemoved };
using WindowCallRecorder = void (*)(eWindowCall call);
// Null: calls go unrecorded.
void setWindowCallRecorder(WindowCallRecorder recorder);

// True: sticky keys are off now (switched off, or off already), to be
// restored at the end; false without an X server or XKB.
bool switchStickyKeysOff();
// Switches sticky keys back on when switchStickyKeysOff found them on.
// True: restored (or nothing to restore); false with the reason in *reason
// (when given): no X connection, XKB's status for the read of the controls,
// or the refused write.
bool restoreStickyKeys(std::string* reason = nullptr);
// The write of the XKB controls (XkbSetControls with display, which and the
// XkbDescPtr): a test replaces it to make it refuse; null puts the real one back.
using XkbControlsWrite = bool (*)(void* display, unsigned long which, void* xkb);
void setXkbControlsWrite(XkbControlsWrite write);
// True: the screen saver (and the monitor's power saving) stays off until
// this is called with false or the process ends. Repeated calls are free.
void refuseScreenSaver(bool refuse);
void installWindowsKeyHook();
void removeWindowsKeyHook();

// display is the X display (Display*) of the window's GL context, window its X window.
// Whether keys typed now reach the window.
bool windowHasFocus(void* display, uintptr_t window);
// Takes the window manager's close requests for the window out of the event
// queue before the GLUT event loop sees them (GLUT would destroy the window);
// true when there was one.
bool takeCloseRequests(void* display, uintptr_t window);
// True once the window is gone: destroyed by another client (a tool or a
// window manager closing it) without asking.
bool windowDestroyed(void* display, uintptr_t window);
// From now on the X errors naming this window as gone (BadWindow,
// BadDrawable: drawing or swapping after another client destroyed it) are
// dropped; every other error goes to the handler installed before.
void watchGameWindow(uintptr_t window);
