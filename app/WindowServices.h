#pragma once
// What the window shell shares with the rest of the program: the window's
// handle and size (kept with the drawing, render/WindowSize.h), the quit
// request, the buffer swap and frame clear, and the Alt+F4 notice to the
// application. The shell fills the state; everything else reads it. Main
// thread only.
//
// What the window shell shares: the opaque eWindowHandle, the window size
// (onReshape stores at least 1 by 1 and sets the viewport; getWindowWidth,
// getWindowHeight, getAspectRatio), quitFlag/requestQuit, swapBuffers,
// clearFrame, the application object (setApplication) and sendAltF4 ("altF4" to
// it, from itself).
#include <cstdint>

#include "render/WindowSize.h"

class eObject;

// The game window as the shell knows it; code outside the shell only passes
// it back to platform services.
enum class eWindowHandle : uintptr_t { none = 0 };
eWindowHandle getWindowHandle();
void setWindowHandle(eWindowHandle window);

// Leave the main loop at the next frame.
extern bool quitFlag;
void requestQuit();

// glFlush, then the GLUT buffer swap.
void swapBuffers();
// Clears colour, depth and stencil; the clear alpha is 127/255 and the
// colour buffer's alpha is left unwritten.
void clearFrame(float r, float g, float b);

// The object the shell drives, set for the time of its main loop (none before).
eObject* getApplication();
void setApplication(eObject* application);
// Sends "altF4" to the application, from and to itself; nothing without one.
void sendAltF4();
