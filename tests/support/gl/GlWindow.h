#pragma once
// A small GLUT window for drawing tests: the first use initialises GLUT and
// opens the window (Xvfb provides the display); tests draw into the back
// buffer and read it back before any swap.
#include <GL/gl.h>

#include <cstdint>

namespace glwin {

constexpr int kSize = 64;

// Makes the test window's context current, sets a default state (viewport,
// identity matrices, no lighting, depth test on) and clears to black.
void begin();

// RGB of the back-buffer pixel at (x, y), y counted from the bottom.
uint32_t pixel(int x, int y);
inline uint32_t centre() { return pixel(kSize / 2, kSize / 2); }

// Number of back-buffer pixels that are not black.
int litPixels();

}  // namespace glwin
