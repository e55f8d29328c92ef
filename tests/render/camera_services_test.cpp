// What the cameras rely on in rendering: the observer's view direction and
// angles, its vertical field of view, and textured screen quads.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "core/lang/Ref.h"
#include "render/DrawContext.h"
#include "render/Observer.h"
#include "render/ScreenRect.h"
#include "tests/support/gl/GlWindow.h"

namespace {

// Looking along +X is expected to give a yaw of 90 and a pitch of 0, with the given direction
// stored unchanged as the forward vector.
TEST(CameraServicesTest, LookAtGivesTheAzimuthAndKeepsTheVector) {
  eRef<eObserver> o = new eObserver;
  o->lookAt({1, 0, 0});
  EXPECT_NEAR(90, o->_yaw, 1e-4f);
  EXPECT_NEAR(0, o->_pitch, 1e-4f);
  EXPECT_EQ(ePoint3(1, 0, 0), o->_forward);
  EXPECT_NEAR(0, o->_up.x, 1e-4f);
  EXPECT_NEAR(1, std::fabs(o->_right.y), 1e-4f) << "the right axis turns with it";
}

TEST(CameraServicesTest, TheFieldOfViewIsVertical) {
  glwin::begin(64, 32);  // a wide window: the vertical scale does not depend on it
  eRef<eDrawContext> context = new eDrawContext;
  eRef<eObserver> o = new eObserver;
  context->_observer = o;
  o->setFov(75);
  // The stack is reset and the projection loaded with identity before apply(), so the matrix read
  // back starts from a known state.
  context->_stack.reset();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  o->apply();
  float m[16];
  glGetFloatv(GL_PROJECTION_MATRIX, m);
  // Identity and modelview mode go back afterwards, so later tests do not inherit this projection.
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  // m[5] is the vertical scale: half of 75 is 37.5 degrees, and tan 37.5 is about 0.7673, which
  // gives about 1.3032. m[0] divides that by the 64/32 aspect, giving about 0.6516.
  EXPECT_NEAR(1.3032f, m[5], 1e-4f) << "1 / tan 37.5";
  EXPECT_NEAR(1.3032f / 2, m[0], 1e-4f) << "over the aspect 2";
}

// A 4×4 all-red texture drawn over a 4×4 pixel square must light exactly those 16 pixels; nearest
// filtering keeps edge texels from blending.
TEST(CameraServicesTest, ATexturedQuadCoversExactlyItsPixels) {
  glwin::begin();
  eRef<eDrawContext> context = new eDrawContext;
  // The ortho bounds equal the window size, so one unit is one pixel and the quad at (8, 8) of
  // size 4 covers pixels 8 to 11 on both axes.
  context->beginOrtho2D(0, glwin::kSize, 0, glwin::kSize);
  GLubyte red[4 * 4 * 3];
  for (int i = 0; i < 16; ++i) {
    red[3 * i] = 255;
    red[3 * i + 1] = red[3 * i + 2] = 0;
  }
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, red);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // GL_REPLACE takes the texel colour alone, so the current vertex colour cannot tint the result.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glEnable(GL_TEXTURE_2D);
  ::drawTexturedQuad(8, 8, 4, 4, 0, 0, 1, 1);  // the engine's, not a helper of the batch
  EXPECT_EQ(16, glwin::litPixels());
  for (int y = 8; y < 12; ++y)
    for (int x = 8; x < 12; ++x) EXPECT_EQ(0xFF0000u, glwin::pixel(x, y)) << x << ", " << y;
  // The pixels just left of the square and just right of it stay black, so nothing spills across
  // the edges.
  EXPECT_EQ(0u, glwin::pixel(7, 8));
  EXPECT_EQ(0u, glwin::pixel(12, 11));
  // The texture environment and enable state go back to their defaults, so later tests draw
  // untextured and modulated.
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glDisable(GL_TEXTURE_2D);
  glDeleteTextures(1, &texture);
  context->endOrtho2D();
}

}  // namespace
