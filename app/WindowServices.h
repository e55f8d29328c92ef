#pragma once
// What the window shell shares with the rest of the program: the opaque
// eWindowHandle, the window size (kept with the drawing, render/WindowSize.h;
// onReshape stores at least 1 by 1 and sets the viewport; getWindowWidth,
// getWindowHeight, getAspectRatio), the quit request (quitFlag/requestQuit),
// the buffer swap and frame clear (swapBuffers, clearFrame), the application
// object (setApplication) and the Alt+F4 notice to it (sendAltF4: "altF4" to
// it, from itself). The shell fills the state; everything else reads it. Main
// thread only.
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
