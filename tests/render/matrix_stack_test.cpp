/*
 * Tests eMatrixStack, a stack of entries that each pair a matrix with an accumulated scale. The
 * tests change the top entry and move between entries with push, pop and loadBase, then read the
 * result through top(), topMatrix(), getScale() and serial(). Every change renews the serial,
 * while push, pop and loadBase expose the serial of the entry they copy or restore, so a cache
 * keyed on the serial lasts exactly as long as its matrix. lookAt, ortho and rotate are compared
 * with the legacy GL matrix builders in a live window. The death tests expect end() with a pushed
 * entry, and a push past kDepth, to exit with code 1.
 */
#include <gtest/gtest.h>

#include <GL/glu.h>

#include <cerrno>
#include <cmath>
#include <unistd.h>

#include "tests/support/death_output.h"
#include "core/math/Quat.h"
#include "core/math/SRP.h"
#include "render/MatrixStack.h"
#include "tests/support/gl/GlWindow.h"

namespace {

// Compares all 16 floats one by one within the tolerance and names the failing index, which reads
// in GL's column-major order: 0 is the x diagonal and 12 to 14 hold the translation.
void expectMatrix(const float* expected, const float* actual, float tolerance = 1e-5f) {
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(expected[i], actual[i], tolerance) << "element " << i;
}

TEST(MatrixStackTest, PushCopiesTopAndPopRestoresIt) {
  eMatrixStack stack;
  stack.translate({1, 2, 3});
  // push copies the top, so the translation (1, 2, 3) is still present and the scale below changes
  // only the copy.
  stack.push();
  stack.scale(2);
  EXPECT_FLOAT_EQ(2, stack.getScale());
  EXPECT_FLOAT_EQ(2, stack.top()[0]);
  // The scale is multiplied in after the translation, so it changes the diagonal but leaves column
  // 12 at 1.
  EXPECT_FLOAT_EQ(1, stack.top()[12]);  // translation untouched by scale
  // pop discards the scaled copy: the scale returns to 1 and element 14 still holds the z
  // translation of 3.
  stack.pop();
  EXPECT_FLOAT_EQ(1, stack.getScale());
  EXPECT_FLOAT_EQ(1, stack.top()[0]);
  EXPECT_FLOAT_EQ(3, stack.top()[14]);
  // Only the base entry is left here; the death test below shows that end() with a pushed entry is
  // fatal.
  stack.end();
}

// What is derived from the top (the frustum planes in its space) is kept
// while the serial stays: every change renews it, push and pop carry it.
TEST(MatrixStackTest, EveryChangeOfTheTopRenewsItsSerial) {
  // A second stack moved off identity gives copyEntry a distinct entry to copy.
  eMatrixStack other;
  other.translate({1, 0, 0});
  const struct {
    const char* name;
    void (*change)(eMatrixStack&, const eMatrixStack&);
  } changes[] = {
      {"reset", [](eMatrixStack& s, const eMatrixStack&) { s.reset(); }},
      {"load", [](eMatrixStack& s, const eMatrixStack&) { s.load(eMatrix4::identityMatrix(), 1); }},
      {"copyEntry", [](eMatrixStack& s, const eMatrixStack& o) { s.copyEntry(o.topEntry()); }},
      {"multiply", [](eMatrixStack& s, const eMatrixStack&) { s.multiply(eMatrix4::identityMatrix(), 1); }},
      {"multiply SRP", [](eMatrixStack& s, const eMatrixStack&) { s.multiply(eSRP::identity()); }},
      {"rotate", [](eMatrixStack& s, const eMatrixStack&) { s.rotate(eQuat::identity()); }},
      {"translate", [](eMatrixStack& s, const eMatrixStack&) { s.translate({0, 0, 0}); }},
      {"scale", [](eMatrixStack& s, const eMatrixStack&) { s.scale(1); }},
      {"lookAt", [](eMatrixStack& s, const eMatrixStack&) { s.lookAt({0, 0, 0}, {0, 1, 0}, {0, 0, 1}); }},
      {"ortho", [](eMatrixStack& s, const eMatrixStack&) { s.ortho2D(-1, 1, -1, 1); }},
  };
  // The list includes changes that leave the matrix as it was (an identity multiply, a zero
  // translate, scale 1); each must still renew the serial, so the serial counts changes, not
  // contents.
  for (const auto& c : changes) {
    eMatrixStack stack;
    stack.push();
    const uint64_t before = stack.serial();
    c.change(stack, other);
    EXPECT_NE(before, stack.serial()) << c.name;
  }
  eMatrixStack stack;
  const uint64_t base = stack.serial();
  // push copies the base unchanged, so the serial stays that of the base.
  stack.push();
  EXPECT_EQ(base, stack.serial());
  stack.translate({1, 0, 0});
  const uint64_t moved = stack.serial();
  stack.pop();
  EXPECT_EQ(base, stack.serial());
  stack.push();
  EXPECT_EQ(base, stack.serial());
  stack.translate({1, 0, 0});
  // Equal matrices made by separate changes still get different serials, so a serial is never
  // handed out again.
  EXPECT_NE(moved, stack.serial()) << "the same change again is a new matrix for what was derived";
  stack.loadBase();
  EXPECT_EQ(base, stack.serial());
}

TEST(MatrixStackTest, MultiplyAppliesTheNewMatrixFirst) {
  eMatrixStack stack;
  stack.scale(2);
  // The translate is multiplied on the right, so the origin first moves to x = 1 and is then
  // scaled by 2, giving element 12 = 2.
  stack.translate({1, 0, 0});  // top = S x T: the point moves, then scales
  EXPECT_FLOAT_EQ(2, stack.top()[12]);
  const eMatrix4 half(0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1);
  // The matrix and its scale are both multiplied in: the scale goes 2 × 0.5 = 1 and element 0 goes
  // 2 × 0.5 = 1.
  stack.multiply(half, 0.5f);
  EXPECT_FLOAT_EQ(1, stack.getScale());
  EXPECT_FLOAT_EQ(1, stack.top()[0]);
}

// An SRP multiplies its matrix in and its scale into the accumulated scale.
TEST(MatrixStackTest, MultiplySrpCarriesItsScale) {
  eMatrixStack stack;
  const eSRP t{eQuat(0, 0, 0.70710678f, 0.70710678f), ePoint3(1, 2, 3), 2};
  stack.multiply(t);
  EXPECT_FLOAT_EQ(2, stack.getScale());
  // The point that the stack matrix gives is compared with the SRP's own transformPoint, so the
  // stack must use the same order of scale, rotation and translation as eSRP.
  const ePoint3 p = stack.topMatrix().transformPoint({1, 0, 0});
  const ePoint3 q = t.transformPoint({1, 0, 0});
  EXPECT_NEAR(q.x, p.x, 1e-5f);
  EXPECT_NEAR(q.y, p.y, 1e-5f);
  EXPECT_NEAR(q.z, p.z, 1e-5f);
}

TEST(MatrixStackTest, NegativeScaleIsKeptInTheEntry) {
  eMatrixStack stack;
  stack.scale(-1);
  // The sign is kept: the accumulated scale is not stored as a magnitude.
  EXPECT_FLOAT_EQ(-1, stack.getScale());
}

TEST(MatrixStackTest, LoadBaseCopiesBottomEntry) {
  eMatrixStack stack;
  stack.translate({0, 0, -5});
  stack.push();
  stack.scale(3);
  stack.rotate(eQuat(0, 0, 0.70710678f, 0.70710678f));
  // loadBase overwrites the pushed entry with the bottom one (translation (0, 0, -5), scale 1) but
  // keeps the pushed level, so the pop below is still needed.
  stack.loadBase();
  expectMatrix(stack.baseEntry().matrix.m, stack.top());
  EXPECT_FLOAT_EQ(stack.baseEntry().scale, stack.getScale());
  stack.pop();
}

// lookAt and ortho equal what GLU and GL build for the same arguments.
TEST(MatrixStackTest, LookAtAndOrthoMatchGl) {
  // A live GL context is needed for GLU. The results are read from GL_MODELVIEW_MATRIX after
  // glLoadIdentity, which relies on the modelview matrix being the current mode.
  glwin::begin();
  eMatrixStack stack;
  stack.lookAt({3, -4, 2}, {0, 1, 0.5f}, {0, 0, 1});
  glLoadIdentity();
  gluLookAt(3, -4, 2, 0, 1, 0.5f, 0, 0, 1);
  float gl[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, gl);
  expectMatrix(gl, stack.top());

  // reset returns the top to identity, the counterpart of glLoadIdentity, so ortho starts from the
  // same matrix that glOrtho multiplies onto.
  stack.reset();
  stack.ortho(-1, 3, -2, 6, 0.5f, 10);
  glLoadIdentity();
  glOrtho(-1, 3, -2, 6, 0.5f, 10);
  glGetFloatv(GL_MODELVIEW_MATRIX, gl);
  expectMatrix(gl, stack.top());
}

TEST(MatrixStackTest, LookAtAlongUpLeavesZeroAxes) {
  eMatrixStack stack;
  // The forward direction (0, 0, -1) is parallel to up, so the side axis comes out as zero. The
  // test expects zeros in element 0 rather than NaN, and expects element 10 to still hold the
  // negated forward z of 1.
  stack.lookAt({0, 0, 5}, {0, 0, 0}, {0, 0, 1});
  for (int i = 0; i < 16; ++i) EXPECT_FALSE(std::isnan(stack.top()[i]));
  EXPECT_FLOAT_EQ(0, stack.top()[0]);
  EXPECT_FLOAT_EQ(1, stack.top()[10]);
}

// The rotation of a quaternion matches what OpenGL makes of the same turn.
TEST(MatrixStackTest, RotateMatchesGlRotate) {
  glwin::begin();
  eMatrixStack stack;
  // 90 degrees about z in the quaternion's own sense turns x to -y, which
  // glRotatef expresses as -90 degrees.
  stack.rotate(eQuat(0, 0, 0.70710678f, 0.70710678f));
  glLoadIdentity();
  glRotatef(-90, 0, 0, 1);
  float gl[16];
  glGetFloatv(GL_MODELVIEW_MATRIX, gl);
  expectMatrix(gl, stack.top());
}


TEST(MatrixStackDeathTest, EndWithAnUnpoppedEntryIsFatal) {
  // stdoutToStderr sends the error report to stderr, where EXPECT_EXIT matches it against the
  // regex. The regex expects the report to name MatrixStack.cpp and a line.
  EXPECT_EXIT(
      {
        stdoutToStderr();
        errno = 0;
        eMatrixStack stack;
        stack.push();
        stack.end();
      },
      ::testing::ExitedWithCode(1), "Error\\[MatrixStack.cpp\\([0-9]+\\)\\]: eMatrixStack::end\\(\\): stack is not empty.\n");
}

TEST(MatrixStackDeathTest, PushPastTheLastEntryIsFatal) {
  // A fresh stack already holds its base entry, so kDepth pushes run one entry past the end.
  EXPECT_EXIT(
      {
        stdoutToStderr();
        errno = 0;
        eMatrixStack stack;
        for (int i = 0; i < eMatrixStack::kDepth; ++i) stack.push();
      },
      ::testing::ExitedWithCode(1), "eMatrixStack::push\\(\\): stack is full.\n");
}

}  // namespace
