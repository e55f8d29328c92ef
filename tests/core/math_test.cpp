/*
 * Checks the math library's vectors, quaternions, 16-bit binary angles, scale-rotation-position
 * transforms, matrices, boxes, spheres and text output against hand-worked values. Each test
 * builds small inputs, calls one routine and compares the result exactly or through the expectNear
 * helpers. Binary angles count 65536 units to the full turn, as the exhaustive sine test's phi =
 * angle·π/32768 shows. Several tests pin exact float bits, so any faster path has to give the same
 * numbers. The tests share no state and need no order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>

#include "core/math/AxisAngle.h"
#include "core/math/Box3.h"
#include "core/math/MathText.h"
#include "core/math/Matrix4.h"
#include "core/math/SRP.h"

namespace {

// Each component is compared with an absolute tolerance; 1e-5 suits unit-scale results.
void expectNear(const ePoint3& a, const ePoint3& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

// All four components are compared as they stand, so q and -q fail here even though they are the
// same rotation; callers must expect the sign the code produces.
void expectNear(const eQuat& a, const eQuat& b, float tol = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
  EXPECT_NEAR(a.w, b.w, tol);
}

// Sine and cosine of the half angle of a quarter turn, so (0, 0, kS45, kC45) is a quarter turn
// about z.
const float kS45 = std::sin(float(M_PI) / 4);
const float kC45 = std::cos(float(M_PI) / 4);

TEST(VectorTest, BasicOperations) {
  const ePoint3 a(1, 2, 3), b(4, 5, 6);
  EXPECT_EQ(cross(ePoint3(1, 0, 0), ePoint3(0, 1, 0)), ePoint3(0, 0, 1));
  // 1·4 + 2·5 + 3·6 = 32.
  EXPECT_FLOAT_EQ(dot(a, b), 32);
  EXPECT_EQ(lerp(a, b, 0.5f), ePoint3(2.5f, 3.5f, 4.5f));
  EXPECT_EQ(pointMin(ePoint3(1, 5, 3), ePoint3(2, 4, 3)), ePoint3(1, 4, 3));
  EXPECT_EQ(ePoint3(a).mulComponents(b), ePoint3(4, 10, 18));
  // A zero vector normalises to zero rather than to NaN.
  EXPECT_EQ(ePoint3().normalize(), ePoint3());
  EXPECT_FLOAT_EQ(ePoint3(3, 0, 4).normalized().z, 0.8f);
  ePoint3 v(3, 0, 4), zero;
  // normalizeLen returns the length before normalising in place: (3, 0, 4) gives 5 and becomes
  // (0.6, 0, 0.8).
  EXPECT_FLOAT_EQ(v.normalizeLen(), 5);
  EXPECT_EQ(v, ePoint3(0.6f, 0, 0.8f));
  // At zero length it returns 0 and leaves the vector as it was.
  EXPECT_EQ(zero.normalizeLen(), 0);
  EXPECT_EQ(zero, ePoint3());
  // The tolerance applies per component: differences of about 0.1 pass at 0.11, and 0.2 does not.
  EXPECT_TRUE(a.nearlyEquals(ePoint3(1.1f, 2, 2.9f), 0.11f));
  EXPECT_FALSE(a.nearlyEquals(ePoint3(1.2f, 2, 3), 0.11f));
  EXPECT_EQ(ePoint2().normalize(), ePoint2());
  ePoint2 flat(0, -4), none;
  EXPECT_FLOAT_EQ(flat.normalizeLen(), 4);
  EXPECT_EQ(flat, ePoint2(0, -1));
  EXPECT_EQ(none.normalizeLen(), 0);
  EXPECT_EQ(none, ePoint2());
  ePlane plane;
  // With normal (0, 0, 1) through (5, 5, 2), w = -2, and the point (0, 0, 5) lies 5 - 2 = 3 in
  // front.
  plane.setPlane(ePoint3(0, 0, 1), ePoint3(5, 5, 2));
  EXPECT_FLOAT_EQ(plane.w, -2);
  EXPECT_FLOAT_EQ(plane.distance(ePoint3(0, 0, 5)), 3);
}

TEST(QuatTest, ProductWithIdentityAndConjugate) {
  const eQuat q(0.1f, 0.2f, 0.3f, 0.9f);
  eQuat r;
  // setProduct returns the quaternion it filled, so it can be compared directly.
  EXPECT_EQ(r.setProduct(eQuat::identity(), q), q);
  r = q;
  // q is not unit (its squared length is 0.95), so q times its conjugate leaves that length in w
  // instead of 1.
  r.mulConjugate(q);
  expectNear(r, eQuat(0, 0, 0, q.lengthSquared()));
  // The inverse divides by the squared length, so the product is the identity even for this
  // non-unit q.
  expectNear(eQuat().setProduct(q, q.inverse()), eQuat::identity());
}

TEST(QuatTest, QuarterTurnRotationSense) {
  const eQuat q(0, 0, kS45, kC45);
  // A quarter turn about +z takes +x to -y; the vector, product and matrix paths must all turn the
  // same way.
  expectNear(q.rotate(ePoint3(1, 0, 0)), ePoint3(0, -1, 0));
  expectNear(q.rotateByProduct(ePoint3(1, 0, 0)), ePoint3(0, -1, 0));
  eMatrix4 m;
  m.setRotation(q);
  expectNear(m.rotateVector(ePoint3(1, 0, 0)), ePoint3(0, -1, 0));
  // The axis-angle matrix turns the same way as a quaternion of the same axis and angle.
  eMatrix4 aa;
  aa.setAxisAngle(ePoint3(0, 0, 1), float(M_PI) / 2);
  // nearlyEquals takes two tolerances.
  EXPECT_TRUE(aa.nearlyEquals(m, 1e-6f, 1e-6f));
}

TEST(QuatTest, SlerpTakesTheShortArcAndFallsBackToLinear) {
  const eQuat a = eQuat(0.2f, 0.4f, 0.1f, 0.8f).normalize();
  const eQuat neg(-a.x, -a.y, -a.z, -a.w);
  // neg is the same rotation with the opposite sign, so taking the short arc gives a for every t.
  for (float t : {0.0f, 0.3f, 1.0f}) expectNear(eQuat::slerp(a, neg, t), a);
  // a·b = 0.999995: linear weights, then normalised.
  const float c = 0.999995f, s = std::sqrt(1 - c * c);
  const eQuat b(s, 0, 0, c);
  // The linear blend with weights 0.5 and 0.5, normalised, is what slerp must return when the
  // quaternions are this close.
  eQuat linear(0.5f * b.x, 0, 0, 0.5f + 0.5f * b.w);
  expectNear(eQuat::slerp(eQuat::identity(), b, 0.5f), linear.normalize(), 1e-7f);
  // Halfway between identity and a half turn about z is a quarter turn.
  expectNear(eQuat::slerp(eQuat::identity(), eQuat(0, 0, 1, 0), 0.5f), eQuat(0, 0, kS45, kC45));
  // nlerp negates the weight of b when the dot product is negative.
  eQuat shortArc(0, 0, 0.3f, 0.9f);
  // The dot product is -0.8, so b is used as (0, 0, 0.6, 0.8); half of identity plus half of that
  // gives (0, 0, 0.3, 0.9), which is then normalised.
  expectNear(eQuat::nlerp(eQuat::identity(), eQuat(0, 0, -0.6f, -0.8f), 0.5f), shortArc.normalize());
}

TEST(QuatTest, ExpAndLog) {
  // exp of the vector (0, 0, 0.5) gives sin 0.5 on z and cos 0.5 in w, and log must undo it.
  const eQuat q = eQuat::exp(ePoint3(0, 0, 0.5f));
  expectNear(q, eQuat(0, 0, std::sin(0.5f), std::cos(0.5f)));
  expectNear(q.log(), eQuat(0, 0, 0.5f, 0));
  // Both directions at zero are exact, with no NaN from dividing by a zero length.
  EXPECT_EQ(eQuat::identity().log(), eQuat(0, 0, 0, 0));
  EXPECT_EQ(eQuat::exp(ePoint3()), eQuat::identity());
}

TEST(AxisAngleTest, FromQuatAndBack) {
  eAxisAngle aa;
  aa.fromQuat(eQuat::identity());
  // The identity has no axis of its own; the conversion reports +z with angle 0.
  EXPECT_EQ(aa.axis, ePoint3(0, 0, 1));
  EXPECT_EQ(aa.angle, 0);
  aa.fromQuat(eQuat(0, 0, 1, 0));
  EXPECT_EQ(aa.axis, ePoint3(0, 0, 1));
  // A half turn about z comes out as 32766 units; the value is exact, so the conversion's rounding
  // must be kept.
  EXPECT_EQ(aa.angle, 32766);
  // Rounding puts w a step past +-1: the angle of +-1, no NaN converted.
  const float past = std::nextafter(1.0f, 2.0f);
  aa.fromQuat(eQuat(0.0005f, 0, 0, past));
  // The axis is the normalised vector part, and w just past 1 gives angle 0.
  EXPECT_EQ(aa.axis, ePoint3(1, 0, 0));
  EXPECT_EQ(aa.angle, 0);
  aa.fromQuat(eQuat(0, 0.0005f, 0, -past));
  EXPECT_EQ(aa.axis, ePoint3(0, 1, 0));
  // w just past -1 gives the angle at the other end of the turn, 65534.
  EXPECT_EQ(aa.angle, 65534);
  // Just inside stays as it is: both sides of the bound.
  aa.fromQuat(eQuat(0, 0, 0.0005f, std::nextafter(1.0f, 0.0f)));
  // Just under 1, w gives a small angle of 6 units.
  EXPECT_EQ(aa.angle, 6);
  aa.axis = ePoint3(1, 0, 0);
  aa.angle = 16384 + 65536;  // only the low 16 bits count
  // 16384 units is a quarter turn, so the quaternion holds the sine and cosine of 45°.
  expectNear(aa.toQuat(), eQuat(kS45, 0, 0, kC45));
}

TEST(AxisAngleTest, RadiansTruncateTheDoubleProductToTheLow16Bits) {
  // The product is formed in double, truncated toward zero and cut to 16 bits: 1e-4 rad gives 1.04
  // and so 1, -1e-4 gives -1 and so 65535, and 4π + 0.001 wraps twice to 10.
  const struct {
    float radians;
    uint16_t angle;
  } cases[] = {
      {0, 0},
      {float(M_PI) / 2, 16383},  // the float quarter turn, formed in double
      {-float(M_PI) / 2, uint16_t(-16383)},
      {float(M_PI), 32767},
      {1e-4f, 1},
      {-1e-4f, 65535},
      {0.9e-4f, 0},  // 0.94 units truncates toward zero
      {float(4 * M_PI) + 0.001f, 10},
      {std::numeric_limits<float>::quiet_NaN(), 0},
      {std::numeric_limits<float>::infinity(), 0},
  };
  for (const auto& c : cases) EXPECT_EQ(c.angle, binaryAngleOfRadians(c.radians)) << c.radians;
}

TEST(AxisAngleTest, ApproachStepsTheShortWayAndStopsAtTheTarget) {
  const struct {
    // The result is not wrapped into 0..65535: stepping past either end returns values such as
    // 65600 or -90. When the target is more than half a turn ahead (40000 from 0), the step goes
    // backward.
    int32_t step, target, current, result;
  } cases[] = {
      {0, 1000, 0, 0},              // no step, no change
      {100, 1000, 0, 100},          // toward
      {100, 1000, 950, 1000},       // nearer than the step: there
      {100, 1000, 900, 1000},       // exactly the step away: one step, there
      {100, 100, 65500, 65600},     // the short way passes 65536
      {100, 65400, 10, -90},        // and back under 0
      {-100, 1000, 0, -100},        // a negative step moves away
      {-100, 1000, 990, 890},       // even when near
      {100, 40000, 0, -100},        // more than half a turn ahead: the other way
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.result, binaryAngleApproach(c.step, c.target, c.current))
        << c.step << " " << c.target << " " << c.current;
}

// Exact values where the sine table would step: one unit is not 0, and
// only the low 16 bits of the angle count.
TEST(AxisAngleTest, SinCosOfBinaryAngles) {
  // Expected sine and cosine are compared exactly; cosine at 16384 is the float of the double
  // cos(π/2), not 0.
  const struct {
    int32_t angle;
    float sin, cos;
  } rows[] = {
      {0, 0, 1},
      {1, 9.5873799e-05f, 1},
      {8192, 0.70710678f, 0.70710678f},
      {16384, 1, 6.1232340e-17f},
      {32768, 1.2246468e-16f, -1},
      {49152, -1, -1.8369702e-16f},
      {65536 + 8192, 0.70710678f, 0.70710678f},
      {-8192, -0.70710678f, 0.70710678f},
  };
  for (const auto& row : rows) {
    // Any int32 is accepted; only its low 16 bits choose the angle, so 65536 + 8192 and 8192 agree
    // and -8192 gives the negative sine.
    const eSinCos sc = sinCos16(row.angle);
    EXPECT_EQ(sc.sin, row.sin) << row.angle;
    EXPECT_EQ(sc.cos, row.cos) << row.angle;
  }
}

// Every binary angle gives the bits of its sine and cosine formed in double
// and rounded once, and a quaternion turns by the sine and cosine of its
// half angle: a faster way to the same numbers must not move one bit.
TEST(AxisAngleTest, SinCosOfEveryBinaryAngleRoundsTheDoubleSineAndCosine) {
  // Mismatches are counted so that the loop stops after ten reports instead of flooding the
  // output.
  int32_t differing = 0;
  for (int32_t angle = 0; angle < 65536; ++angle) {
    const double phi = double(angle) * M_PI / 32768;
    const eSinCos sc = sinCos16(angle);
    const float sin = float(std::sin(phi)), cos = float(std::cos(phi));
    // memcmp compares bit patterns, so a -0 for +0 or a NaN counts as a difference where == would
    // hide it.
    if (std::memcmp(&sc.sin, &sin, sizeof sin) != 0 || std::memcmp(&sc.cos, &cos, sizeof cos) != 0) {
      ADD_FAILURE() << angle << ": " << sc.sin << " " << sc.cos << " for " << sin << " " << cos;
      if (++differing == 10) break;
    }
  }
  const struct {
    int32_t angle;
    int32_t half;
  } turns[] = {{0, 0}, {1, 0}, {2, 1}, {32769, 16384}, {65535, 32767}, {-2, 32767}, {65536 + 4, 2}};
  for (const auto& t : turns) {
    // The axis (0, 0.6, 0.8) is already unit; the expected value shows it is scaled by the half
    // sine directly.
    const eQuat q = eAxisAngle{ePoint3(0, 0.6f, 0.8f), t.angle}.toQuat();
    const eSinCos half = sinCos16(t.half);
    EXPECT_EQ(q, eQuat(0, 0.6f * half.sin, 0.8f * half.sin, half.cos)) << t.angle;
  }
}

TEST(SRPTest, CompositionAppliesTheLeftOperandFirst) {
  const eSRP a{eQuat::identity(), ePoint3(1, 0, 0), 2};
  const eSRP b{eQuat::identity(), ePoint3(0, 5, 0), 3};
  const eSRP ab = a * b;
  // a applies first: a's position scaled by b's 3 and then moved by b gives (3, 5, 0), and the
  // scales multiply to 6.
  EXPECT_EQ(ab.position, ePoint3(3, 5, 0));
  EXPECT_EQ(ab.scale, 6);
  // With rotations: the composition matches applying one after the other.
  const eSRP r1{eQuat(0, 0, kS45, kC45), ePoint3(1, 2, 3), 2};
  const eSRP r2{eQuat(kS45, 0, 0, kC45), ePoint3(-1, 0, 4), 0.5f};
  const ePoint3 p(0.3f, -2, 1);
  // Both the transform and its matrix must agree with applying r1 and then r2.
  expectNear((r1 * r2).transformPoint(p), r2.transformPoint(r1.transformPoint(p)));
  expectNear((r1 * r2).getMatrix().transformPoint(p), r2.transformPoint(r1.transformPoint(p)));
}

TEST(SRPTest, InverseAndInverseMatrix) {
  const eSRP t{eQuat::identity(), ePoint3(4, 0, 0), 2};
  const eSRP inv = t.inverse();
  // The inverse scale is 1/2 and the position is -(4, 0, 0)·0.5 = (-2, 0, 0).
  EXPECT_EQ(inv.scale, 0.5f);
  EXPECT_EQ(inv.position, ePoint3(-2, 0, 0));
  EXPECT_TRUE((t * inv).isIdentity());
  EXPECT_TRUE((inv * t).isIdentity());
  EXPECT_TRUE(eSRP::mulInverse(t, t).isIdentity());

  const eSRP r{eQuat(0, kS45, 0, kC45), ePoint3(1, 2, 3), 4};
  const eMatrix4 product = r.getMatrix() * r.getInverseMatrix();
  EXPECT_TRUE(product.nearlyEquals(eMatrix4::identityMatrix(), 1e-5f, 1e-5f));
  EXPECT_TRUE(r.inverse().getMatrix().nearlyEquals(r.getInverseMatrix(), 1e-5f, 1e-5f));
  // An offset of 2e-6 is already enough to fail isIdentity.
  EXPECT_FALSE((eSRP{eQuat::identity(), ePoint3(0, 0, 2e-6f), 1}).isIdentity());
  EXPECT_NE(r, t);
}

TEST(MatrixTest, ProductOrderAndTransforms) {
  eMatrix4 translate = eMatrix4::identityMatrix();
  // Element 12 holds the x translation, as the transform of (1, 2, 3, 1) to (11, 2, 3, 1) shows.
  translate[12] = 10;
  eMatrix4 rotate;
  rotate.setRotation(eQuat(0, 0, kS45, kC45));
  // Applying translate·rotate to a vector applies rotate first.
  expectNear((translate * rotate).transformPoint(ePoint3(1, 0, 0)), ePoint3(10, -1, 0));
  // w = 1 lets the translation through.
  const ePoint4 v = translate.transform(ePoint4(1, 2, 3, 1));
  EXPECT_EQ(v, ePoint4(11, 2, 3, 1));
  // Rotating takes x to -y and y to x, so the box spans x 0..2 and y -1..0; the translation then
  // adds 10 to x.
  const eBox3 box = (translate * rotate).transformBox(eBox3{ePoint3(0, 0, 0), ePoint3(1, 2, 3)});
  expectNear(box.min, ePoint3(10, -1, 0));
  expectNear(box.max, ePoint3(12, 0, 3));
}

TEST(MatrixTest, DeterminantAndInverse) {
  // a is triangular, so its determinant is 2·3·4·1 = 24; invert and getInverse return it.
  const eMatrix4 a{2, 0, 0, 0, 1, 3, 0, 0, 0, 1, 4, 0, 5, 6, 7, 1};
  EXPECT_FLOAT_EQ(a.determinant(), 24);
  eMatrix4 inv = a;
  EXPECT_FLOAT_EQ(inv.invert(), 24);
  EXPECT_TRUE((a * inv).nearlyEquals(eMatrix4::identityMatrix(), 1e-6f, 1e-5f));
  eMatrix4 out;
  EXPECT_FLOAT_EQ(a.getInverse(out), 24);
  // getInverse leaves a unchanged and must give bit for bit what invert gave.
  EXPECT_TRUE(out.nearlyEquals(inv, 0, 0));
  // Near-singular: left unchanged.
  eMatrix4 tiny = eMatrix4::identityMatrix() * eMatrix4{5e-7f, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const eMatrix4 before = tiny;
  // At a determinant of 5e-7, invert still returns the determinant but does not change the matrix.
  EXPECT_FLOAT_EQ(tiny.invert(), 5e-7f);
  EXPECT_TRUE(tiny.nearlyEquals(before, 0, 0));
  EXPECT_FLOAT_EQ(determinant3(1, 0, 0, 0, 1, 0, 0, 0, 1), 1);
}

// Containment is inclusive on every axis, unlike the strict intersection.
TEST(BoxTest, ContainsItsFacesAndNothingBeyond) {
  const eBox3 box{ePoint3(-1, 0, 2), ePoint3(1, 3, 4)};
  const struct {
    ePoint3 p;
    bool inside;
  } points[] = {
      {{0, 1, 3}, true},      {{-1, 0, 2}, true},     {{1, 3, 4}, true},
      {{1.0001f, 1, 3}, false}, {{0, -0.0001f, 3}, false}, {{0, 1, 4.0001f}, false},
  };
  for (const auto& c : points) EXPECT_EQ(c.inside, box.contains(c.p)) << c.p.x << " " << c.p.y << " " << c.p.z;
}

TEST(BoxTest, EmptinessMergeAndCorners) {
  const eBox3 unit{ePoint3(0, 0, 0), ePoint3(1, 1, 1)};
  // Boxes that only touch at a corner do not intersect.
  EXPECT_FALSE(unit.intersects(eBox3{ePoint3(1, 1, 1), ePoint3(2, 2, 2)}));
  EXPECT_TRUE(unit.intersects(eBox3{ePoint3(0.5f, 0.5f, 0.5f), ePoint3(2, 2, 2)}));
  eBox3 e = eBox3::emptyBox();
  EXPECT_TRUE(e.isEmpty());
  // Merging into the empty box gives the other box exactly, so emptyBox can start an accumulation.
  e.merge(unit);
  EXPECT_EQ(e.min, unit.min);
  EXPECT_EQ(e.max, unit.max);
  eBox3 u = unit;
  u.merge(eBox3::emptyBox());
  EXPECT_EQ(u.max, unit.max);
  // Only x decides emptiness.
  EXPECT_FALSE((eBox3{ePoint3(0, 5, 5), ePoint3(1, 0, 0)}).isEmpty());
  const eBox3 b{ePoint3(1, 2, 3), ePoint3(4, 5, 6)};
  // 5 is binary 101: bits 0 and 2 take the max for x and z, and bit 1 is clear, so y takes the
  // min.
  EXPECT_EQ(b.getCorner(5), ePoint3(4, 2, 6));
  // An index past 7 gives the zero point.
  EXPECT_EQ(b.getCorner(8), ePoint3(0, 0, 0));
  // The sphere extends the box by its radius around its centre: 3 + 1 = 4.
  u.mergeSphere(eSphere{ePoint3(3, 0, 0), 1});
  EXPECT_EQ(u.max, ePoint3(4, 1, 1));
  // A negative radius marks an empty sphere, and it adds nothing.
  u.mergeSphere(eSphere{ePoint3(30, 0, 0), -1});
  EXPECT_EQ(u.max, ePoint3(4, 1, 1));
}

TEST(SphereTest, FromBoxMergeAndTransform) {
  eSphere s{ePoint3(7, 7, 7), 3};
  // An empty box sets the radius to -1 and leaves the centre as it was.
  s.setFromBox(eBox3::emptyBox());
  EXPECT_EQ(s.radius, -1);
  EXPECT_EQ(s.centre, ePoint3(7, 7, 7));
  s.setFromBox(eBox3{ePoint3(0, 0, 0), ePoint3(2, 0, 0)});
  EXPECT_EQ(s.centre, ePoint3(1, 0, 0));
  EXPECT_EQ(s.radius, 1);
  s.merge(eSphere{ePoint3(4, 0, 0), 1});
  // 4 is the distance between the centres, 3, plus the other radius, 1.
  EXPECT_EQ(s.radius, 4);
  s.merge(eSphere{ePoint3(100, 0, 0), -1});
  EXPECT_EQ(s.radius, 4);
  const eSphere t = s.transformed(eSRP{eQuat::identity(), ePoint3(0, 1, 0), -2});
  // A scale of -2 scales the radius by its magnitude (4·2 = 8) but mirrors the centre: (1, 0,
  // 0)·-2 + (0, 1, 0).
  EXPECT_EQ(t.radius, 8);
  expectNear(t.centre, ePoint3(-2, 1, 0));
  eMatrix4 m = eMatrix4::identityMatrix();
  m[5] = -3;
  // The -3 on the y axis scales the radius by 3: 4·3 = 12.
  EXPECT_EQ(s.transformed(m).radius, 12);
}

TEST(MathTextTest, Forms) {
  std::ostringstream os;
  eAxisAngle aa;
  aa.axis = ePoint3(0, 0, 1);
  aa.angle = 16384;
  os << ePoint2(1, 2) << "|" << eBox3{ePoint3(0, 0, 0), ePoint3(1, 1, 1)} << "|" << aa << "|"
     << eSRP::identity();
  // The axis-angle form prints its angle in degrees: 16384 units gives 90.
  EXPECT_EQ(os.str(), "(1, 2)|(0, 0, 0)(1, 1, 1)|(0, 0, 1, 90)|[ 1, (0, 0, 0, 1), (0, 0, 1, 0), (0, 0, 0) ]");
  std::ostringstream ms;
  ms << eMatrix4::identityMatrix();
  EXPECT_EQ(ms.str(), "(1, 0, 0, 0)\n(0, 1, 0, 0)\n(0, 0, 1, 0)\n(0, 0, 0, 1)\n");
}

}  // namespace
