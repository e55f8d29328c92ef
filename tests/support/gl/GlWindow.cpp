/*
 * Opens one GLUT window on the first begin and resets the GL state for each test, then reads the
 * back buffer back for checks. begin must run first: it records the drawing area that litMap,
 * litPixels and litBounds read. The window id and the area's size are the state these functions
 * share.
 */
#include "tests/support/gl/GlWindow.h"

#include <GL/freeglut.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/GlutShell.h"
#include "app/WindowServices.h"
#include "platform/leakcheck.h"

namespace glwin {
namespace {
// 0 until the first begin creates the window; it is never destroyed.
int window = 0;
int areaWidth = kSize;
int areaHeight = kSize;
void display() {}
}  // namespace

void begin(int w, int h) {
  // The window is made kMaxWidth by kMaxHeight, so a larger area could not be read back whole; the
  // run stops rather than testing a clipped picture.
  if (w < 1 || h < 1 || w > kMaxWidth || h > kMaxHeight) {
    std::fprintf(stderr, "glwin::begin: %i by %i does not fit the test window\n", w, h);
    std::abort();
  }
  if (!window) {
    // The window and its context live until the process ends.
    eLeakCheckPause windowState;
    int argc = 1;
    char name[] = "render_tests";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DEPTH | GLUT_STENCIL | GLUT_DOUBLE);
    glutInitWindowSize(kMaxWidth, kMaxHeight);
    window = glutCreateWindow("render_tests");
    keepDriverLoaded();
    glutDisplayFunc(display);
  }
  glutSetWindow(window);
  areaWidth = w;
  areaHeight = h;
  onReshape(w, h);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
  glDisable(GL_STENCIL_TEST);
  glStencilFunc(GL_ALWAYS, 0, ~0u);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClearStencil(0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glColor3f(1, 1, 1);
}

uint32_t pixel(int x, int y) {
  // Waits for queued drawing to finish, so the read sees it.
  glFinish();
  unsigned char rgb[3] = {};
  // Rows are packed with no padding: a 63-pixel row is 189 bytes, not 192, so the buffer sized
  // width × height × 3 holds the whole read.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  // Packed as 0xRRGGBB, e.g. (255, 128, 0) gives 0xFF8000.
  return uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | rgb[2];
}

bool colourNear(int x, int y, uint32_t rgb) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (pixel(x + dx, y + dy) == rgb) return true;
  return false;
}

int width() { return areaWidth; }
int height() { return areaHeight; }

namespace {
// Whether each pixel of the drawing area is lit, row by row from the bottom.
std::vector<bool> litMap() {
  glFinish();
  std::vector<unsigned char> rgb(size_t(areaWidth) * size_t(areaHeight) * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, areaWidth, areaHeight, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  std::vector<bool> lit(size_t(areaWidth) * size_t(areaHeight));
  // Any non-zero channel counts, so even a very dark colour is lit.
  for (size_t i = 0; i < lit.size(); ++i) lit[i] = (rgb[3 * i] | rgb[3 * i + 1] | rgb[3 * i + 2]) != 0;
  return lit;
}
}  // namespace

int litPixels() {
  int count = 0;
  for (bool on : litMap()) count += on;
  return count;
}

Bounds litBounds() {
  const std::vector<bool> lit = litMap();
  // Starts empty (x0 = width > x1 = -1); each lit pixel widens the box.
  Bounds b{areaWidth, areaHeight, -1, -1};
  for (int y = 0; y < areaHeight; ++y)
    for (int x = 0; x < areaWidth; ++x)
      if (lit[size_t(y) * size_t(areaWidth) + size_t(x)]) {
        b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x), std::max(b.y1, y)};
      }
  return b;
}

}  // namespace glwin
