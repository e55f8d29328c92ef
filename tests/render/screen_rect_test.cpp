/*
 * Checks the screen-rectangle draw helpers by drawing into a small square test window under a unit
 * orthographic projection and reading pixels back. SetUp starts a frame, sets the 0..1 projection
 * through the draw context's beginOrtho2D and binds a 2x2 nearest-sampled texture in replace mode,
 * so each corner pixel shows exactly one texel. TearDown restores the texture function and culling
 * and calls endOrtho2D. A test that opens a new frame with glwin::begin sets the unit projection
 * again itself.
 */
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "core/lang/Ref.h"
#include "render/DrawContext.h"
#include "render/ScreenRect.h"
#include "tests/support/gl/GlWindow.h"

namespace {

// Texels (0, 0) red, (1, 0) green, (0, 1) blue, (1, 1) white, sampled nearest.
class ScreenRectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glwin::begin();
    context = new eDrawContext;
    context->beginOrtho2D(0, 1, 0, 1);
    // Rows run bottom to top, three bytes per texel: bytes 0..5 are row t=0 (red, green) and bytes
    // 6..11 are row t=1 (blue, white).
    const GLubyte texels[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // Each row is 6 bytes, not a multiple of the default unpack alignment of 4, so alignment 1
    // keeps the second row at byte 6 instead of 8.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // The texel colour replaces the fragment colour outright, so the current vertex colour cannot
    // tint the corners read back.
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glEnable(GL_TEXTURE_2D);
  }
  // Later tests draw with OpenGL's default texture function.
  void TearDown() override {
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glDeleteTextures(1, &texture);
    context->endOrtho2D();
  }
  GLuint texture = 0;
  eRef<eDrawContext> context;
};

// Index of the last pixel in a row or column of the square window.
constexpr int kLast = glwin::kSize - 1;

TEST_F(ScreenRectTest, UnitQuadCoversTheViewportWithTexelZeroAtTheBottomLeft) {
  // A 1 by 1 quad at the origin fills the whole 0..1 view, so every pixel is lit and each corner
  // pixel shows its corner's texel.
  drawScreenQuad(0, 0, 1, 1);
  EXPECT_EQ(glwin::kSize * glwin::kSize, glwin::litPixels());
  EXPECT_EQ(0xFF0000u, glwin::pixel(0, 0));
  EXPECT_EQ(0x00FF00u, glwin::pixel(kLast, 0));
  EXPECT_EQ(0x0000FFu, glwin::pixel(0, kLast));
  EXPECT_EQ(0xFFFFFFu, glwin::pixel(kLast, kLast));
}

TEST_F(ScreenRectTest, NegativeWidthMirrorsAndTurnsTheBackForward) {
  // Starting at x=1 with width -1 covers the same area leftwards, so s=0 lands on the right: green
  // at the bottom-left pixel, red at the bottom-right.
  drawScreenQuad(1, 0, -1, 1);
  EXPECT_EQ(0x00FF00u, glwin::pixel(0, 0));
  EXPECT_EQ(0xFF0000u, glwin::pixel(kLast, 0));
  glwin::begin();  // a new frame: the unit projection again
  glMatrixMode(GL_PROJECTION);
  glOrtho(0, 1, 0, 1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  // With back faces culled, the mirrored quad draws nothing, while the unit quad still fills the
  // window.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  drawScreenQuad(1, 0, -1, 1);
  EXPECT_EQ(0, glwin::litPixels());
  drawScreenQuad(0, 0, 1, 1);
  EXPECT_EQ(glwin::kSize * glwin::kSize, glwin::litPixels());
}

TEST_F(ScreenRectTest, TexturedQuadTakesItsCornersTextureCoordinates) {
  const struct {
    float s0, t0, s1, t1;
    uint32_t bottomLeft, bottomRight, topLeft, topRight;
  } cases[] = {
      {1, 1, 0, 0, 0xFFFFFFu, 0x0000FFu, 0x00FF00u, 0xFF0000u},        // turned half round
      {0, 0, 0.5f, 1, 0xFF0000u, 0xFF0000u, 0x0000FFu, 0x0000FFu},     // the left texel column only
      {0.5f, 0, 1, 0.5f, 0x00FF00u, 0x00FF00u, 0x00FF00u, 0x00FF00u},  // one texel
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.s0 << " " << c.t0 << " " << c.s1 << " " << c.t1);
    glwin::begin();  // a new frame: the unit projection again
    glMatrixMode(GL_PROJECTION);
    glOrtho(0, 1, 0, 1, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_TEXTURE_2D);
    // s0,t0 go to the bottom-left corner and s1,t1 to the top-right; in the third case s 0.5..1
    // and t 0..0.5 cover only texel (1, 0), so nearest sampling gives green everywhere.
    drawTexturedQuad(0, 0, 1, 1, c.s0, c.t0, c.s1, c.t1);
    EXPECT_EQ(glwin::kSize * glwin::kSize, glwin::litPixels());
    EXPECT_EQ(c.bottomLeft, glwin::pixel(0, 0));
    EXPECT_EQ(c.bottomRight, glwin::pixel(kLast, 0));
    EXPECT_EQ(c.topLeft, glwin::pixel(0, kLast));
    EXPECT_EQ(c.topRight, glwin::pixel(kLast, kLast));
  }
}

TEST_F(ScreenRectTest, ColouredQuadSetsColourAndAlpha) {
  glDisable(GL_TEXTURE_2D);
  // The quad covers the lower-left quarter, so pixel (1, 1) is magenta and the top-right pixel
  // reads 0.
  drawColoredScreenQuad(0, 0, 0.5f, 0.5f, 1, 0, 1, 0.25f);
  EXPECT_EQ(0xFF00FFu, glwin::pixel(1, 1));
  EXPECT_EQ(0u, glwin::pixel(kLast, kLast));
  // Pixel reads carry no alpha, so the alpha is checked on the current colour the call leaves set.
  float colour[4];
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_FLOAT_EQ(0.25f, colour[3]);
}

TEST_F(ScreenRectTest, ShadowRectLiesAtHalfDepth) {
  glDisable(GL_TEXTURE_2D);
  glColor3f(1, 1, 1);
  drawShadowRect(0, 0, 1, 1);
  EXPECT_EQ(glwin::kSize * glwin::kSize, glwin::litPixels());
  // glOrtho with near -1 and far 1 gives NDC z -0.5 for eye z 0.5, and the default window depth
  // range maps that to (-0.5 + 1) / 2 = 0.25; pixel (5, 5) lies inside the full-window rect.
  float depth = 0;
  glReadPixels(5, 5, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
  // Eye z 0.5 in the unit projection's depth range -1..1.
  EXPECT_NEAR(0.25f, depth, 1e-3f);
}

}  // namespace
