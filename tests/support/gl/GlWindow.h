#pragma once
// A small GLUT window for drawing tests: the first use initialises GLUT and
// opens the window (Xvfb provides the display); tests draw into the back
// buffer and read it back before any swap.
#include <GL/gl.h>

#include <cstdint>

namespace glwin {

constexpr int kSize = 64;
// The window's own size, the largest drawing area a test can ask for.
constexpr int kMaxWidth = 640;
constexpr int kMaxHeight = 480;

// Makes the test window's context current, sets a default state (identity
// matrices, no lighting, depth test on, no stencil test) and clears to black
// (the 8-bit stencil buffer to 0). The drawing area
// is the bottom-left width by height pixels, reported to the window services
// as the window's size.
void begin(int width = kSize, int height = kSize);
int width();
int height();

// RGB of the back-buffer pixel at (x, y), y counted from the bottom.
uint32_t pixel(int x, int y);
inline uint32_t centre() { return pixel(kSize / 2, kSize / 2); }
// Whether a pixel of the colour lies within one pixel of (x, y): lines on a
// pixel boundary may land on either side.
bool colourNear(int x, int y, uint32_t rgb);

// Number of back-buffer pixels of the drawing area that are not black.
int litPixels();

// The smallest rectangle holding every lit pixel of the drawing area, y
// counted from the bottom; empty (x0 > x1) when nothing is lit.
struct Bounds {
  int x0, y0, x1, y1;
};
Bounds litBounds();

}  // namespace glwin
