/*
 * Keeps the last reshape's size in file-local variables, never below 1 (the start value too), so
 * getAspectRatio never divides by zero, and matches the GL viewport to it.
 */
#include "render/WindowSize.h"

#include <GL/gl.h>

namespace {
int windowWidth = 1;
int windowHeight = 1;
}  // namespace

int getWindowWidth() { return windowWidth; }
int getWindowHeight() { return windowHeight; }
float getAspectRatio() { return float(windowWidth) / float(windowHeight); }

void onReshape(int width, int height) {
  windowWidth = width < 1 ? 1 : width;
  windowHeight = height < 1 ? 1 : height;
  glViewport(0, 0, windowWidth, windowHeight);
}
