/*
 * Checks the debug-drawing helpers against a real OpenGL window: screen text, arrows, axes, boxes,
 * spheres, cylinders and lines, the SRP multiply and the eGLInfo node. Each test gets a fresh
 * window and draw context from the fixture. Results are checked in one of two ways: by reading
 * back lit pixels and their bounds, or by capturing the emitted lines in feedback mode with
 * capturedLines and mapping them back to object units. The text tests also check that the helpers
 * leave the matrices, matrix mode, culling, lighting and material as the test expects. Shape tests
 * first set a pixel projection, so the expected bounds read directly as pixel coordinates.
 */
#include "render/DebugDraw.h"

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/math/AxisAngle.h"
#include "core/math/SRP.h"
#include "render/DrawContext.h"
#include "render/GLInfo.h"
#include "render/Material.h"
#include "scene/DebugKeys.h"
#include "tests/support/gl/GlWindow.h"

namespace {

// Each test gets a fresh window and its own draw context.
class DebugDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glwin::begin();
    context = new eDrawContext;
  }
  // One unit is one pixel, the origin at the bottom-left corner.
  void pixelProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The depth range of -100 to 100 leaves room for shapes with nonzero z, such as the box from z
    // -5 to 5 or the side-on cylinder.
    glOrtho(0, glwin::width(), 0, glwin::height(), -100, 100);
    glMatrixMode(GL_MODELVIEW);
  }
  eRef<eDrawContext> context;
};

// A line segment as OpenGL received it, with the colour it was drawn in.
struct Line {
  ePoint3 a, b;
  float rgb[3];
};

// The lines that draw() sends, through feedback mode, back in object units:
// identity projection and a modelview that scales by `scale` (the lines must
// stay inside the unit cube).
std::vector<Line> capturedLines(float scale, void (*draw)()) {
  // Static keeps 8192 floats off the stack; each call overwrites the buffer, and the lines are
  // copied into the returned vector before returning.
  static float buffer[8192];
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glScalef(scale, scale, scale);
  // Feedback mode reports primitives instead of rasterising them, so nothing reaches the window
  // while draw() runs.
  glFeedbackBuffer(int(sizeof buffer / sizeof buffer[0]), GL_3D_COLOR, buffer);
  glRenderMode(GL_FEEDBACK);
  draw();
  // Leaving feedback mode returns the number of floats written; on overflow the count is negative
  // and the loop below reads nothing.
  const int n = glRenderMode(GL_RENDER);
  glLoadIdentity();
  // Window coordinates back to object units.
  const auto point = [&](const float* v) {
    // With identity projection, window x is (ndc + 1) / 2 times the width, so this inverts that
    // and divides by the scale. For example, with a width of 64, x 48 gives ndc 0.5, which is 10
    // object units at scale 0.05.
    return ePoint3((v[0] / glwin::width() * 2 - 1) / scale, (v[1] / glwin::height() * 2 - 1) / scale,
                   (v[2] * 2 - 1) / scale);
  };
  std::vector<Line> lines;
  for (int i = 0; i < n;) {
    const int token = int(buffer[i++]);
    if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
      // Each vertex: x, y, z, then r, g, b, a.
      Line line{point(buffer + i), point(buffer + i + 7), {buffer[i + 3], buffer[i + 4], buffer[i + 5]}};
      lines.push_back(line);
      // A line token is followed by two vertices of seven floats each.
      i += 14;
    } else if (token == GL_POLYGON_TOKEN) {
      // A polygon token is followed by its vertex count and then seven floats per vertex; all of
      // it is skipped because only lines are collected.
      i += 1 + 7 * int(buffer[i]);
    } else {
      // Any other token stops the parse, because its length is not handled here.
      ADD_FAILURE() << "unexpected feedback token " << token;
      break;
    }
  }
  return lines;
}

void expectNear(const ePoint3& expected, const ePoint3& actual, float tolerance, const std::string& what) {
  EXPECT_NEAR(expected.x, actual.x, tolerance) << what;
  EXPECT_NEAR(expected.y, actual.y, tolerance) << what;
  EXPECT_NEAR(expected.z, actual.z, tolerance) << what;
}

// The first character must sit with its lowest lit row on y, even under an odd projection and a
// rotated modelview, and both matrices must come back as they were set.
TEST_F(DebugDrawTest, ScreenTextSitsOnItsBaselineWhateverTheProjection) {
  glwin::begin(640, 480);
  struct Case {
    int x, y;
  } cases[] = {{10, 20}, {300, 400}, {0, 0}};
  for (const Case& c : cases) {
    glwin::begin(640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-5, 5, -5, 5, -5, 5);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glRotatef(30, 0, 0, 1);
    glColor3f(1, 0, 0);
    drawScreenText(c.x, c.y, "X");
    const glwin::Bounds lit = glwin::litBounds();
    EXPECT_GE(lit.x0, c.x) << c.x;
    EXPECT_LE(lit.x1, c.x + 8) << c.x;
    // The lit bounds of "X" must fit a cell 8 pixels wide and under 13 high, starting at (x, y).
    EXPECT_EQ(c.y, lit.y0) << c.y;
    EXPECT_LT(lit.y1, c.y + 13) << c.y;
    // The OR of the three corner pixels must be white, which drawing in the red colour set above
    // could not give.
    EXPECT_EQ(0xFFFFFFu, glwin::pixel(lit.x0, lit.y0) | glwin::pixel(lit.x1, lit.y0) | glwin::pixel(lit.x0, lit.y1));
    // Both matrices are back.
    float m[16];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    // 0.2 is 2/10 from glOrtho(-5, 5), and 0.866 is cos 30 from the rotation, so both matrices
    // still hold what was set before the call.
    EXPECT_FLOAT_EQ(0.2f, m[0]);
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    EXPECT_NEAR(0.866025f, m[0], 1e-5f);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(GL_MODELVIEW, mode);
  }
}

// Text drawing must leave culling as it found it, on or off, and lighting enabled, and must leave
// no material bound.
TEST_F(DebugDrawTest, ScreenTextBindsTheNullMaterialAndRestoresCulling) {
  eRef<eMaterial> material = new eMaterial(nullptr);
  material->setMapCount(1);
  context->setMaterial(material, 0);
  for (bool culling : {true, false}) {
    if (culling)
      glEnable(GL_CULL_FACE);
    else
      glDisable(GL_CULL_FACE);
    glEnable(GL_LIGHTING);
    drawScreenText(1, 1, "a");
    EXPECT_EQ(culling, glIsEnabled(GL_CULL_FACE) == GL_TRUE);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    // A null _material afterwards shows that the material set at the start was unbound by the text
    // drawing.
    EXPECT_EQ(nullptr, context->_material);
    glDisable(GL_LIGHTING);
  }
  glDisable(GL_CULL_FACE);
}

// The formatted "17 ok" must light the same number of pixels and end at the same right edge as the
// plain string.
TEST_F(DebugDrawTest, FormattedTextMatchesThePlainTextAndIsCut) {
  drawScreenText(2, 30, "17 ok");
  const int plain = glwin::litPixels();
  const glwin::Bounds plainBounds = glwin::litBounds();
  glwin::begin();
  drawScreenTextf(2, 30, "%i %s", 17, "ok");
  EXPECT_EQ(plain, glwin::litPixels());
  EXPECT_EQ(plainBounds.x1, glwin::litBounds().x1);
  // Longer than the buffer: cut, never written past it.
  const std::string longText(3000, 'w');
  // No pixel check follows: the test passes if this call completes without a crash or a sanitizer
  // report.
  drawScreenTextf(2, 2, "%s", longText.c_str());
}

// An arrow whose ends coincide is checked two ways: by pixels under a pixel projection, and by
// feedback finding no line at all.
TEST_F(DebugDrawTest, ArrowWithEqualEndsIsOnlyASphere) {
  pixelProjection();
  glLoadIdentity();
  glTranslatef(32, 32, 0);
  glScalef(10, 10, 10);
  drawArrow({0, 0, 0}, {0, 0, 0});
  const glwin::Bounds sphere = glwin::litBounds();
  // A solid sphere of radius 1: 20 pixels across, no line beyond it.
  EXPECT_NEAR(22, sphere.x0, 1);
  EXPECT_NEAR(42, sphere.x1, 1);
  EXPECT_NEAR(22, sphere.y0, 1);
  EXPECT_NEAR(42, sphere.y1, 1);
  // More than 250 lit pixels rules out a bare outline; a filled disc of radius 10 covers about
  // 314.
  EXPECT_GT(glwin::litPixels(), 250);
  const std::vector<Line> lines = capturedLines(0.05f, [] { drawArrow({1, 2, 3}, {1, 2, 3}); });
  EXPECT_TRUE(lines.empty());
}

// An arrow from the origin to (-10, 1, 0) gives one shaft line and then four head lines, each
// starting at the tip.
TEST_F(DebugDrawTest, ArrowHeadSpreadsBackFromTheTip) {
  const std::vector<Line> lines = capturedLines(0.05f, [] { drawArrow({0, 0, 0}, {-10, 1, 0}); });
  ASSERT_EQ(5u, lines.size());
  expectNear({0, 0, 0}, lines[0].a, 0.05f, "shaft start");
  expectNear({-10, 1, 0}, lines[0].b, 0.05f, "shaft end");
  // n is the unit shaft direction, about (-0.995, 0.0995, 0).
  const ePoint3 n = ePoint3(-10, 1, 0).normalized();
  for (size_t i = 1; i < lines.size(); ++i) {
    expectNear({-10, 1, 0}, lines[i].a, 0.05f, "head line " + std::to_string(i));
    const ePoint3 d = lines[i].b - lines[i].a;
    // head 1 (a tenth of the length) times n + v, two nearly perpendicular units.
    EXPECT_NEAR(1.41f, d.length(), 0.1f) << i;
    // A dot product below -0.5 means each head line runs back from the tip toward the shaft's
    // start, not forward past it.
    EXPECT_LT(dot(d, n), -0.5f) << i;
  }
}

// drawAxes(50) must give three arrows of five lines each, in the order X, Y, Z, coloured pure red,
// green and blue, and must leave texturing and lighting enabled.
TEST_F(DebugDrawTest, AxesAreRedGreenBlueArrowsAndRestoreTextureAndLighting) {
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_LIGHTING);
  // Scale 0.01 maps the 50-unit axes to half the unit cube, so feedback does not clip them.
  const std::vector<Line> lines = capturedLines(0.01f, [] { drawAxes(50); });
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  ASSERT_EQ(15u, lines.size());
  const ePoint3 ends[3] = {{50, 0, 0}, {0, 50, 0}, {0, 0, 50}};
  for (int axis = 0; axis < 3; ++axis) {
    const Line& shaft = lines[size_t(axis) * 5];
    expectNear({0, 0, 0}, shaft.a, 0.2f, "axis start");
    expectNear(ends[axis], shaft.b, 0.2f, "axis end");
    for (int k = 0; k < 5; ++k)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(c == axis ? 1.0f : 0.0f, lines[size_t(axis) * 5 + size_t(k)].rgb[c]);
  }
}

// Each shape's lit bounds in pixels must match its expected extent to within one pixel.
TEST_F(DebugDrawTest, ShapesCoverTheirExtent) {
  struct Case {
    const char* name;
    void (*draw)();
    glwin::Bounds expected;
  } cases[] = {
      {"solid box", [] { drawBox({{10, 12, -5}, {30, 20, 5}}, true); }, {10, 12, 29, 19}},
      {"wire box", [] { drawBox({{10, 12, -5}, {30, 20, 5}}, false); }, {10, 12, 30, 20}},
      {"solid sphere", [] { drawSphere({32, 32, 0}, 10, true); }, {22, 22, 42, 42}},
      {"wire cylinder", [] { drawCylinder({32, 32, 0, 20, 10}); }, {22, 22, 42, 42}},
      {"line", [] { drawLine({5, 40, 0}, {50, 40, 0}); }, {5, 40, 50, 40}},
  };
  for (const Case& c : cases) {
    glwin::begin();
    pixelProjection();
    glLoadIdentity();
    c.draw();
    const glwin::Bounds lit = glwin::litBounds();
    EXPECT_NEAR(c.expected.x0, lit.x0, 1) << c.name;
    EXPECT_NEAR(c.expected.y0, lit.y0, 1) << c.name;
    EXPECT_NEAR(c.expected.x1, lit.x1, 1) << c.name;
    EXPECT_NEAR(c.expected.y1, lit.y1, 1) << c.name;
  }
  // The cylinder stands on the z axis around its centre: seen from the side it
  // spans z from -10 to 10.
  glwin::begin();
  pixelProjection();
  glLoadIdentity();
  glTranslatef(32, 32, 0);
  // A turn of -90 degrees about X maps the cylinder's z axis onto screen y, so its height shows as
  // the vertical extent.
  glRotatef(-90, 1, 0, 0);
  drawCylinder({0, 0, 0, 20, 10});
  const glwin::Bounds side = glwin::litBounds();
  EXPECT_NEAR(22, side.y0, 1);
  EXPECT_NEAR(42, side.y1, 1);
}

// For each of two rotations, offsets and scales, glMultSRP must count one transform load and map a
// sample point the same way eSRP::transformPoint does.
TEST_F(DebugDrawTest, MultSRPMatchesTheTransformAndCounts) {
  const eSRP srps[] = {
      {eAxisAngle{{0, 0, 1}, 16384}.toQuat(), {1, 2, 3}, 2},
      {eAxisAngle{ePoint3(1, 1, 0).normalized(), 5000}.toQuat(), {-4, 0, 7}, 0.5f},
  };
  for (const eSRP& srp : srps) {
    glLoadIdentity();
    const int32_t before = loadXforms;
    glMultSRP(srp);
    EXPECT_EQ(before + 1, loadXforms);
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    const ePoint3 p(3, -1, 2);
    // The matrix is column-major: the point is multiplied by the first three rows of m, with m[12]
    // to m[14] as the translation.
    const ePoint3 gl(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                     m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]);
    expectNear(srp.transformPoint(p), gl, 2e-3f, "point");
  }
  glLoadIdentity();
}

// An eGLInfo built by the type factory is flagged for both passes; one built with (true, false) is
// flagged for the first pass only.
TEST_F(DebugDrawTest, GLInfoIsNeverCulledAndDrawsNothing) {
  eRef<eGLInfo> both = static_cast<eGLInfo*>(eGLInfo::typeInfo.factory());
  EXPECT_TRUE(both->hasFlag(NF_PASS1 | NF_PASS2));
  eRef<eGLInfo> first = new eGLInfo(true, false);
  EXPECT_TRUE(first->hasFlag(NF_PASS1));
  EXPECT_FALSE(first->getFlags() & NF_PASS2);
  EXPECT_STREQ(" *** eGLInfo *** ", first->getName().c_str());
  EXPECT_EQ(-1, first->_lastFrame);
  EXPECT_EQ(1000000, first->getBoundSphere().radius);
  context->_frame = 41;
  // frustumTest reports VF_INSIDE and stamps _lastFrame with the context's frame, 41 here.
  EXPECT_EQ(VF_INSIDE, first->frustumTest(*context));
  EXPECT_EQ(41, first->_lastFrame);
  // The bound-sphere view of other nodes stays off.
  setDebugKeyCount(':', 1);
  // Even with the ':' debug key count at 1, drawing this node must light no pixel; the count is
  // reset right after so later tests see it off.
  first->innerDraw(*context);
  setDebugKeyCount(':', 0);
  EXPECT_EQ(0, glwin::litPixels());
}

}  // namespace
