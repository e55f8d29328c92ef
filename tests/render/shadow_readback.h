#pragma once
// Read-back of the shadow drawing tests: a floor of one colour seen from
// above, the window pixel of a floor point, its colour and the stencil.
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "render/DrawContext.h"
#include "tests/support/gl/GlWindow.h"

namespace shadowtest {

// The floor's colour.
constexpr uint8_t kR = 200, kG = 120, kB = 60;

struct Pixel {
  int x, y;
};

inline int channel(uint32_t rgb, int shift) { return int((rgb >> shift) & 0xFF); }

inline ::testing::AssertionResult near(uint32_t rgb, int r, int g, int b) {
  if (std::abs(channel(rgb, 16) - r) <= 2 && std::abs(channel(rgb, 8) - g) <= 2 && std::abs(channel(rgb, 0) - b) <= 2)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel " << channel(rgb, 16) << ", " << channel(rgb, 8) << ", "
                                       << channel(rgb, 0) << " is not " << r << ", " << g << ", " << b;
}
inline ::testing::AssertionResult isFloor(uint32_t rgb) { return near(rgb, kR, kG, kB); }
inline ::testing::AssertionResult isShadowed(uint32_t rgb) { return near(rgb, kR / 2, kG / 2, kB / 2); }

// The window pixel of a point of the floor (z 0) in the frame's view and projection.
inline Pixel floorPixel(const eDrawContext& context, float x, float y) {
  GLdouble model[16], projection[16], wx, wy, wz;
  GLint viewport[4];
  for (int i = 0; i < 16; ++i) model[i] = context._stack.baseEntry().matrix.m[i];
  glGetDoublev(GL_PROJECTION_MATRIX, projection);
  glGetIntegerv(GL_VIEWPORT, viewport);
  gluProject(x, y, 0, model, projection, viewport, &wx, &wy, &wz);
  return {int(wx), int(wy)};
}
inline uint32_t floorColour(const eDrawContext& context, float x, float y) {
  const Pixel p = floorPixel(context, x, y);
  return glwin::pixel(p.x, p.y);
}

// The drawing area's colours (0xRRGGBB), row by row from the bottom.
inline std::vector<uint32_t> colours() {
  const size_t n = size_t(glwin::width()) * size_t(glwin::height());
  std::vector<uint8_t> rgb(3 * n);
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, glwin::width(), glwin::height(), GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
  std::vector<uint32_t> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
  return out;
}
// Stencil values of the drawing area, row by row from the bottom.
inline std::vector<uint8_t> stencil() {
  std::vector<uint8_t> values(size_t(glwin::width()) * size_t(glwin::height()));
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, glwin::width(), glwin::height(), GL_STENCIL_INDEX, GL_UNSIGNED_BYTE, values.data());
  return values;
}

}  // namespace shadowtest
