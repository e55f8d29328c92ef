/*
 * Checks the scalar and geometry helpers, the sine table and the random generator against
 * hand-worked values. The tests stand alone, except that RandomTest sets the global g_randomSeed
 * before drawing and the sine test reads the table filled at startup.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/math/Geometry.h"
#include "core/math/Helpers.h"
#include "core/math/Random.h"
#include "core/math/SRP.h"
#include "core/math/SinTable.h"

namespace {

TEST(ScalarHelpersTest, EaseInOut) {
  EXPECT_FLOAT_EQ(easeInOut(0.5f, 0, 0), 0.5f);
  // With half-and-half phases, t = 0.2 gives 2 × 0.04 = 0.08 before the middle, and the mirrored
  // curve holds after it.
  for (float t : {0.0f, 0.2f, 0.49f}) EXPECT_FLOAT_EQ(easeInOut(t, 0.5f, 0.5f), 2 * t * t);
  for (float t : {0.6f, 0.9f, 1.0f}) EXPECT_FLOAT_EQ(easeInOut(t, 0.5f, 0.5f), 1 - 2 * (1 - t) * (1 - t));
  // 0.8 and 0.8 are scaled to 0.5 each first.
  for (float t : {0.1f, 0.5f, 0.7f}) EXPECT_FLOAT_EQ(easeInOut(t, 0.8f, 0.8f), easeInOut(t, 0.5f, 0.5f));
  // Constant speed between the phases; continuous at the joints.
  EXPECT_FLOAT_EQ(easeInOut(0.5f, 0.25f, 0.25f), 0.5f);
  EXPECT_NEAR(easeInOut(0.25f, 0.25f, 0.25f), easeInOut(0.2500001f, 0.25f, 0.25f), 1e-5f);
  // The end point maps to 1 even when the two phases differ.
  EXPECT_FLOAT_EQ(easeInOut(1, 0.3f, 0.1f), 1);
  // 10 + 10 × 2 × 0.25² = 11.25, which is the value easeInOut gives with phases 0.5 and 0.5.
  EXPECT_FLOAT_EQ(easedLerp(10, 20, 0.25f), 11.25f);
}

TEST(ScalarHelpersTest, ClampAndTruncateToInt) {
  struct Case {
    float x, low, high, result;
  } cases[] = {
      {5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10},
      // Bounds the wrong way round: the lower one is tested first.
      {-1, 10, 0, 10}, {5, 10, 0, 10}, {20, 10, 0, 0},
  };
  // In the reversed cases, -1 and 5 fall below 10 and give 10, while 20 is not below 10 but is
  // above 0 and gives 0.
  for (const Case& c : cases) EXPECT_EQ(clamp(c.x, c.low, c.high), c.result) << c.x << " in " << c.low << ".." << c.high;
  EXPECT_EQ(truncateToInt(-2.9), -2);
  EXPECT_EQ(truncateToInt(1e12), INT32_MAX);
  EXPECT_EQ(truncateToInt(-1e12), INT32_MIN);
  // truncateToInt rounds toward zero, saturates at the int32 limits and maps NaN to 0.
  EXPECT_EQ(truncateToInt(std::nan("")), 0);
}

TEST(ScalarHelpersTest, ClampInt) {
  const int32_t cases[][4] = {{5, 0, 10, 5}, {-1, 0, 10, 0}, {11, 0, 10, 10}, {0, 0, 10, 0}, {10, 0, 10, 10},
                              // The wrong way round: below the lower bound first.
                              {-1, 10, 0, 10}, {5, 10, 0, 10}, {20, 10, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(clampInt(c[0], c[1], c[2]), c[3]) << c[0] << " in " << c[1] << ".." << c[2];
}

TEST(ScalarHelpersTest, DeadZoneAndWrapAngle) {
  EXPECT_EQ(deadZone(0.1f, 0.2f), 0);
  // (0.6 − 0.2) / (1 − 0.2) = 0.5: the part past the dead zone is rescaled so that 1 still reaches
  // 1, and the sign is kept.
  EXPECT_FLOAT_EQ(deadZone(0.6f, 0.2f), 0.5f);
  EXPECT_FLOAT_EQ(deadZone(-0.6f, 0.2f), -0.5f);
  EXPECT_FLOAT_EQ(deadZone(1, 0.2f), 1);
  EXPECT_FLOAT_EQ(wrapAngle(3.1415927f), -3.1415927f);
  EXPECT_FLOAT_EQ(wrapAngle(-3.1415927f), -3.1415927f);
  // Angles wrap into [−π, π), so π maps to −π and −4 + 2π ≈ 2.2831855.
  EXPECT_FLOAT_EQ(wrapAngle(-4), 2.2831855f);
  EXPECT_FLOAT_EQ(wrapAngle(1), 1);
}

TEST(ScalarHelpersTest, Solve2x2) {
  float s = 0, t = 0;
  // 2s + t = 5 and s − t = 1 give s = 2 and t = 1.
  ASSERT_TRUE(solve2x2(2, 1, 5, 1, -1, 1, s, t));
  EXPECT_FLOAT_EQ(s, 2);
  EXPECT_FLOAT_EQ(t, 1);
  // The second row is twice the first, so the determinant is zero and no solution is reported.
  EXPECT_FALSE(solve2x2(1, 2, 3, 2, 4, 6, s, t));
}

TEST(HorizontalHelpersTest, AnglesAndRotation) {
  EXPECT_FLOAT_EQ(length2D(ePoint3(3, 4, 100)), 5);
  EXPECT_FLOAT_EQ(elevationAngle(ePoint3(1, 0, 1)), float(M_PI) / 4);
  const ePoint3 r = rotateZ(ePoint3(1, 0, 7), float(M_PI) / 2);
  EXPECT_NEAR(r.x, 0, 1e-6f);
  // A quarter turn takes +x to −y, and z passes through unchanged.
  EXPECT_NEAR(r.y, -1, 1e-6f);
  EXPECT_EQ(r.z, 7);
  // Vectors with no horizontal part give an angle of 0.
  EXPECT_EQ(angle2D(ePoint3(0, 0, 1), ePoint3(0, 0, -1)), 0);
  EXPECT_FLOAT_EQ(angle2D(ePoint3(1, 0, 0), ePoint3(-2, 0, 5)), 3.1415927f);
  EXPECT_FLOAT_EQ(angle2D(ePoint3(1, 0, 0), ePoint3(0, 3, 0)), float(M_PI) / 2);
  ePoint3 v(0, 5, 9);
  setElevation(v, float(M_PI) / 6);
  EXPECT_NEAR(v.y, std::cos(float(M_PI) / 6), 1e-6f);
  // setElevation keeps the horizontal direction (+y here) and yields a unit vector: y = cos 30°
  // and z = sin 30° = 0.5.
  EXPECT_NEAR(v.z, 0.5f, 1e-6f);
  ePoint3 up(0, 0, 3);
  setElevation(up, 0.5f);
  EXPECT_EQ(up.x, 0);
  // A vertical vector has no horizontal direction, so x and y stay 0.
  EXPECT_EQ(up.y, 0);
  // Same sense as the quaternion rotation about the same axis.
  const ePoint3 q = rotateAroundAxis(ePoint3(1, 0, 0), ePoint3(0, 0, 1), float(M_PI) / 2);
  const ePoint3 expected = eQuat(0, 0, std::sin(float(M_PI) / 4), std::cos(float(M_PI) / 4)).rotate(ePoint3(1, 0, 0));
  EXPECT_NEAR(q.x, expected.x, 1e-6f);
  EXPECT_NEAR(q.y, expected.y, 1e-6f);
}

TEST(HorizontalHelpersTest, LineThroughTwoPoints) {
  // Through (1, 0) and (1, 5): the normal (-1, 0), c = 1; z is ignored.
  const ePoint3 line = lineThroughPoints2D(ePoint3(1, 0, 7), ePoint3(1, 5, -3));
  EXPECT_FLOAT_EQ(line.x, -1);
  EXPECT_FLOAT_EQ(line.y, 0);
  // The result (a, b, c) has a unit normal and satisfies ax + by + c = 0, which gives −1 + 1 = 0
  // at x = 1.
  EXPECT_FLOAT_EQ(line.z, 1);
  const ePoint3 diagonal = lineThroughPoints2D(ePoint3(0, 2, 0), ePoint3(2, 0, 0));
  EXPECT_FLOAT_EQ(diagonal.x, std::sqrt(0.5f));
  EXPECT_FLOAT_EQ(diagonal.y, std::sqrt(0.5f));
  // Dividing x + y = 2 by √2 gives the normal (√0.5, √0.5) and c = −√2.
  EXPECT_FLOAT_EQ(diagonal.z, -std::sqrt(2.0f));
  // Points closer than 0.001 give no line; 0.002 apart still do.
  EXPECT_EQ(lineThroughPoints2D(ePoint3(3, 3, 0), ePoint3(3.0005f, 3, 9)), ePoint3());
  EXPECT_NE(lineThroughPoints2D(ePoint3(3, 3, 0), ePoint3(3.002f, 3, 0)), ePoint3());
}

TEST(PlaneLineTest, IntersectPlanes) {
  ePoint3 point(9, 9, 9), dir;
  ASSERT_TRUE(intersectPlanes(ePlane(0, 0, 1, 0), ePlane(1, 0, 0, 0), point, dir));
  EXPECT_EQ(dir, ePoint3(0, 1, 0));
  // z = 0 and x = 0 meet along the y axis, and the output point is overwritten from (9, 9, 9) to
  // the origin.
  EXPECT_EQ(point, ePoint3(0, 0, 0));
  ASSERT_TRUE(intersectPlanes(ePlane(0, 0, 1, -2), ePlane(1, 0, 0, -3), point, dir));
  EXPECT_EQ(point, ePoint3(3, 0, 2));
  // The normals (0, 0, 1) and (0, 0.05, 1) are nearly parallel, so no line is returned.
  EXPECT_FALSE(intersectPlanes(ePlane(0, 0, 1, 0), ePlane(0, 0.05f, 1, 5), point, dir));
}

TEST(PlaneLineTest, TransformPlane) {
  // The plane z = 1 moved up by 2 with scale 3: z = 5 (equation scaled by 3).
  const ePlane p = transformPlane(eSRP{eQuat::identity(), ePoint3(0, 0, 2), 3}, ePlane(0, 0, 1, -1));
  EXPECT_EQ(p, ePlane(0, 0, 1, -5));
}

TEST(PlaneLineTest, ClosestPointOnLine) {
  ePoint3 r;
  // The first line runs along x and the second along y at x = 5, z = 3; the result is the point on
  // the first line nearest the second.
  ASSERT_TRUE(closestPointOnLine(ePoint3(0, 0, 0), ePoint3(2, 0, 0), ePoint3(5, -1, 3), ePoint3(5, 1, 3), r));
  EXPECT_NEAR(r.x, 5, 1e-5f);
  EXPECT_NEAR(r.y, 0, 1e-5f);
  EXPECT_NEAR(r.z, 0, 1e-5f);
  // Parallel lines have no single nearest point, so the call returns false.
  EXPECT_FALSE(closestPointOnLine(ePoint3(0, 0, 0), ePoint3(1, 0, 0), ePoint3(0, 1, 0), ePoint3(3, 1, 0), r));
  ePoint2 hit;
  // In (a, b, c) form the lines are x − 2 = 0 and y − 3 = 0, and they cross at (2, 3).
  ASSERT_TRUE(intersectLines2D(ePoint3(1, 0, -2), ePoint3(0, 1, -3), hit));
  EXPECT_EQ(hit, ePoint2(2, 3));
  // x + y = 0 and 2x + 2y + 1 = 0 are parallel.
  EXPECT_FALSE(intersectLines2D(ePoint3(1, 1, 0), ePoint3(2, 2, 1), hit));
}

// The test binary's coreStartup filled the table.
TEST(SinTableTest, QuarterAndFullTurn) {
  EXPECT_EQ(sinTable[0], 0);
  // 1024 entries make a quarter turn, so 4096 is a full turn, 5120 repeats the quarter and 512 is
  // an eighth turn.
  EXPECT_EQ(sinTable[1024], 1);
  EXPECT_NEAR(sinTable[4096], 0, 1e-6f);
  EXPECT_EQ(sinTable[5120], 1);
  EXPECT_FLOAT_EQ(sinTable[512], std::sin(float(M_PI) / 4));
}

TEST(RandomTest, SequenceFromTheStartSeed) {
  g_randomSeed = 18;
  const struct {
    uint32_t state;
    float value;
  } sequence[] = {{6383245u, 0.00148621504f}, {300343068u, 0.0699290708f}, {3137958255u, 0.730612814f}};
  for (const auto& step : sequence) {
    // Each value is the new state divided by 2³²; for example 6383245 / 2³² ≈ 0.00148622.
    EXPECT_EQ(nextRandom(), step.value);
    EXPECT_EQ(g_randomSeed, step.state);
  }
  // A seed just below 2^32 still gives a value below 1.
  g_randomSeed = 0xE7BDC4EC;  // the step from it gives 0xFFFFFFFF
  // In float, 0xFFFFFFFF / 2³² would round to 1.0f, so the value must still come out below 1.
  EXPECT_LT(nextRandom(), 1.0f);
  EXPECT_EQ(g_randomSeed, 0xFFFFFFFFu);
}

}  // namespace
