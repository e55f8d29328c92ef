/*
 * Keeps the window shell's shared state in file-scope variables behind getters and setters, and
 * wraps the GL buffer swap and the frame clear.
 */
#include "app/WindowServices.h"

#include <GL/glut.h>

#include "core/lang/Msg.h"

bool quitFlag = false;

namespace {
eWindowHandle windowHandle = eWindowHandle::none;
eObject* application = nullptr;
}  // namespace

eWindowHandle getWindowHandle() { return windowHandle; }
void setWindowHandle(eWindowHandle window) { windowHandle = window; }

void requestQuit() { quitFlag = true; }

void swapBuffers() {
  glFlush();
  glutSwapBuffers();
}

void clearFrame(float r, float g, float b) {
  glClearColor(r, g, b, 127.0f / 255.0f);
  // glClear obeys the write masks, so depth writes are switched on here; without that the depth
  // buffer would keep its old values.
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

eObject* getApplication() { return application; }
void setApplication(eObject* object) { application = object; }

void sendAltF4() {
  if (!application) return;
  eMsg message(eString("altF4"));
  application->send(application, &message);
}
