/*
 * Checks that an emitter draws its inner and outer radii as faint spheres only while the '/' debug
 * key count is non-zero. It renders into the test window under a one-unit-per-pixel projection and
 * reads the pixels back at known distances from the origin.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "audio/EmitterKinds.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"
#include "tests/support/gl/GlWindow.h"

namespace {

// These split a 0xRRGGBB pixel value, as read back by glwin::pixel, into its channels.
uint32_t emitterRed(uint32_t rgb) { return rgb >> 16 & 0xFF; }
uint32_t emitterGreen(uint32_t rgb) { return rgb >> 8 & 0xFF; }
uint32_t emitterBlue(uint32_t rgb) { return rgb & 0xFF; }

}  // namespace

// The '/' key shows an omni emitter's radii: the outer sphere magenta, the
// inner one white, both faint, around the emitter's origin.
TEST(EmitterDraw, SlashShowsTheRadiiAsFaintSpheres) {
  glwin::begin();
  eRef<eDrawContext> ctx = new eDrawContext;
  ctx->_passMask = NF_PASS1 | NF_VISIBLE | NF_ENABLED;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Maps one world unit to one pixel with the origin at the bottom left, so the emitter at (32,
  // 32) lands on pixel (32, 32) and the radii are pixel distances.
  glOrtho(0, glwin::width(), 0, glwin::height(), -100, 100);
  glMatrixMode(GL_MODELVIEW);
  // Inner radius 8 and outer radius 24, so pixels 16 and 28 to the right fall between the spheres
  // and beyond them.
  eRef<eSndEmiterDir> emitter = new eSndEmiterDir(8, 0, 24, 0);
  eSRP at = eSRP::identity();
  at.position = ePoint3(32, 32, 0);
  emitter->setLocal(at);
  // The key count is global, so it is saved here and put back after the draw.
  const uint8_t saved = getDebugKeyCount('/');
  setDebugKeyCount('/', 0);
  emitter->outerDraw(*ctx);
  // With the count at 0 nothing is drawn at all.
  EXPECT_EQ(0, glwin::litPixels());

  setDebugKeyCount('/', 1);
  emitter->outerDraw(*ctx);
  setDebugKeyCount('/', saved);
  const uint32_t centre = glwin::pixel(32, 32), ring = glwin::pixel(32 + 16, 32), outside = glwin::pixel(32 + 28, 32);
  EXPECT_GT(emitterGreen(centre), 0u) << "the white inner sphere";
  // At the centre both spheres cover the pixel, so red there exceeds red on the ring, where only
  // the outer one does.
  EXPECT_GT(emitterRed(centre), emitterRed(ring));
  EXPECT_GT(emitterRed(ring), 0u);
  EXPECT_EQ(emitterRed(ring), emitterBlue(ring));
  EXPECT_EQ(0u, emitterGreen(ring)) << "only the magenta outer sphere";
  EXPECT_LT(emitterRed(ring), 128u) << "faint";
  EXPECT_EQ(0u, outside);
}
