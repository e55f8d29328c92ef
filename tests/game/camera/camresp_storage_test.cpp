/*
 * Checks the camera collision response's polygon store and its clip routine. It covers the cap on
 * stored polygons and the overflow notice, which noCollide flags and which water setting keep a
 * mesh out of the query, and how clipPolygon moves a polygon's first slot and marks the vertices
 * it makes. It also covers a random sweep that must reach every response code while polygons stay
 * within their slots, and the turn rate of the spherical eye approach. Each test builds obstacles
 * in the fixture's box, calls computeResponse, then reads the shared action's counters and
 * polygons.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>

#include "core/math/Point.h"
#include "game/camera/CameraCDR.h"
#include "render/Material.h"
#include "render/SurfaceInfo.h"
#include "tests/game/camera/camresp_fixture.h"

namespace {

using namespace ecameraCDR;

TEST_F(CamRespTest, PolygonsPast68AreDroppedAndReportedOncePerRun) {
  // Seventy small triangles across the middle of the volume.
  std::vector<Triangle> triangles;
  for (int32_t i = 0; i < 70; ++i) {
    // Ten to a row, 3.5 apart, in seven rows 1 apart, all on the plane y = 140, halfway between
    // eye and look point. For example, i = 23 gives x = -17.5 + 3 * 3.5 = -7 and z = 86 + 2 = 88.
    const float x = -17.5f + float(i % 10) * 3.5f, z = 86 + float(i / 10);
    triangles.push_back({ePoint3(x, 140, z), ePoint3(x + 1, 140, z), ePoint3(x, 140, z + 0.5f)});
  }
  addMesh(triangles);
  ePoint3 eye;
  testing::internal::CaptureStdout();
  respond(eye);
  // The second call overflows too but prints nothing more. The fixture calls resetOverflowReport
  // in SetUp and TearDown, so each test starts able to print the notice once.
  respond(eye);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ("eCameraIsectAction::processTri: overflow\n", printed);
  // All 70 triangles are visited, but only 68 are stored, each with its three vertices and each
  // counted inside.
  EXPECT_EQ(70, action()._triangleCount);
  EXPECT_EQ(68, action()._polygonCount);
  EXPECT_EQ(68 * 3, action()._vertexCount);
  EXPECT_EQ(68, action()._insideCount);
  EXPECT_EQ(RT_NONE, type());
}

// Flags 32 and 8 (together 40) each keep the plate out. Flag 16 keeps it out at y = 140, but not
// at y = 260, just in front of the eye at y = 280. Water is dropped only when skipWater is passed.
TEST_F(CamRespTest, TheQuerySkipsMasked40FarNoCameraMeshesAndWaterWhenAsked) {
  const struct {
    const char* what;
    float y, z0, z1;
    uint16_t noCollide;
    bool water, skipWater;
    int32_t type;
  } cases[] = {
      {"plain", 140, 78, 104, 0, false, false, RT_YRR_SIMPLE},
      {"no hero", 140, 78, 104, 32, false, false, RT_NONE},
      {"a deflector's face", 140, 78, 104, 8, false, false, RT_NONE},
      {"no camera, 140 ahead of the eye", 140, 78, 104, 16, false, false, RT_NONE},
      {"no camera, near the eye", 260, 150, 182, 16, false, false, RT_YRR_SIMPLE},
      {"water", 140, 78, 104, 0, true, false, RT_YRR_SIMPLE},
      {"water skipped", 140, 78, 104, 0, true, true, RT_NONE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh box for each case, so plates from earlier cases are not in the overlap list.
    box = new eALBox;
    response.reset();
    eTriMesh* mesh = addPlate(c.y, 10, 60, c.z0, c.z1);
    mesh->_noCollide = c.noCollide;
    if (c.water) {
      eMaterial* material = new eMaterial(nullptr);
      material->_surface.pp = PP_WATER;
      mesh->setMaterial(material);
    }
    ePoint3 eye;
    // Called directly rather than through respond, which always passes false for skipWater.
    computeResponse(eye, &response, kEye, kEye, kLook, kLook, box.get(), 0, false, c.skipWater, 0, false, 1);
    EXPECT_EQ(c.type, type());
  }
}

TEST_F(CamRespTest, ClippingMarksNewVerticesAndNeverWritesBelowTheFirstSlot) {
  CameraPolygon p;
  // Corner bits 3, 1 and 5 differ, so the check can tell which bits each new vertex takes.
  const CameraPolygon::Vertex corners[] = {{0, 0, 0, 3}, {10, 0, 0, 1}, {0, 10, 0, 5}};
  for (int32_t i = 0; i < 3; ++i) p.v[CameraPolygon::kFirstSlot + i] = corners[i];
  // Keeps x <= 4: the corner on x = 10 gives way to two vertices on the plane.
  ASSERT_TRUE(clipPolygon(p, ePoint4(-1, 0, 0, 4), 16));
  // Three vertices became four, so the output starts one slot below where the input did.
  EXPECT_EQ(CameraPolygon::kFirstSlot - 1, p.first);
  ASSERT_EQ(4, p.count);
  // Worked: the edge from (0,0,0) to (10,0,0) meets x = 4 at (4,0,0). The edge from (10,0,0) to
  // (0,10,0) meets it at t = 0.6, that is at (4,6,0). Both new vertices hold the plane's bit 16
  // together with 1.
  const CameraPolygon::Vertex expected[] = {{0, 0, 0, 3}, {4, 0, 0, 16 | 1}, {4, 6, 0, 16 | 1}, {0, 10, 0, 5}};
  for (int32_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(expected[i].x, p.at(i).x);
    EXPECT_FLOAT_EQ(expected[i].y, p.at(i).y);
    EXPECT_EQ(expected[i].bits, p.at(i).bits);
  }
  // A vertex on the plane stays and makes no new one; all outside empties it.
  ASSERT_TRUE(clipPolygon(p, ePoint4(1, 0, 0, 0), 32));
  EXPECT_EQ(4, p.count);
  EXPECT_FALSE(clipPolygon(p, ePoint4(0, 0, 1, -1), 32));
  EXPECT_EQ(0, p.count);

  CameraPolygon last;
  // Starting at slot 0 leaves no room below for the extra vertex this clip makes.
  last.first = 0;
  for (int32_t i = 0; i < 3; ++i) last.v[i] = corners[i];
  [[maybe_unused]] bool clipped = true;
  EXPECT_DEBUG_DEATH(clipped = clipPolygon(last, ePoint4(-1, 0, 0, 4), 16), "below its first slot");
#ifdef NDEBUG
  EXPECT_FALSE(clipped);
  EXPECT_EQ(0, last.count);
#endif
}

// Random triangles about the line of sight, some in meshes that block the
// camera only near the eye (seven clips while collecting), with every flag
// combination: every response is reached (RT_RD, "both sides cut and a
// list empty", cannot be: a cut of both side planes puts a vertex in each list) and the polygons stay in their
// slots, down to slot 1 after the pitch-then-yaw responses clip in place.
TEST_F(CamRespTest, RandomTrianglesReachEveryResponseWithinTheSlots) {
  // A fixed seed keeps the 4000 runs, and so the set of codes reached, the same on every run.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> along(0, 1), across(-70, 70), size(-120, 120);
  std::uniform_int_distribution<int32_t> count(1, 6), flag(0, 1);
  std::set<int32_t> seen;
  int32_t lowestFirst = CameraPolygon::kFirstSlot;
  for (int32_t run = 0; run < 4000; ++run) {
    box = new eALBox;
    nodes.clear();
    const int32_t meshes = count(random);
    for (int32_t m = 0; m < meshes; ++m) {
      const float t = along(random);
      // The factor 1.2 * t - 0.1 runs from -0.1 to 1.1, so centres lie along the sight line from a
      // little past the look point to a little behind the eye, offset up to 70 in x and z.
      const ePoint3 centre = kEye * (1.2f * t - 0.1f) + ePoint3(across(random), 0, across(random));
      std::vector<Triangle> triangles;
      for (int32_t k = count(random); k > 0; --k) {
        // The y spreads are scaled by 0.3, so the triangles are flatter along the line of sight.
        const ePoint3 a = centre + ePoint3(size(random), size(random) * 0.3f, size(random));
        triangles.push_back({a, a + ePoint3(size(random), size(random) * 0.3f, size(random)),
                             a + ePoint3(size(random), size(random) * 0.3f, size(random))});
      }
      // Requiring two flags to be set gives flag 16 to about a quarter of the meshes.
      addMesh(triangles, flag(random) && flag(random) ? 16 : 0);
    }
    response.reset();
    ePoint3 eye;
    // First pass and relaxed are each on in about a quarter of the runs.
    computeResponse(eye, &response, kEye, kEye, kLook, kLook, box.get(), 0, flag(random) && flag(random), false,
                    1000, flag(random) && flag(random), 1);
    seen.insert(type());
    const CameraIsectAction& a = action();
    for (int32_t i = 0; i < a._polygonCount; ++i) {
      const CameraPolygon& p = a._polygons[i];
      ASSERT_GE(p.first, 0);
      ASSERT_LE(p.first + p.count, CameraPolygon::kSlots);
      lowestFirst = std::min(lowestFirst, p.first);
    }
    EXPECT_TRUE(std::isfinite(eye.x) && std::isfinite(eye.y) && std::isfinite(eye.z));
  }
  const std::set<int32_t> all = {RT_NONE,       RT_RD_TUNING,  RT_YRR_BT,  RT_YRR_PRU, RT_YRR_PRD, RT_YRR_SIMPLE,
                                 RT_YRL_BT,     RT_YRL_PRU,    RT_YRL_PRD, RT_YRL_SIMPLE, RT_PRD_YRL, RT_PRD_YRR,
                                 RT_SEP_YRR_RD, RT_SEP_YRL_RD, RT_SEP_RD, RT_PRD,     RT_PRU,
                                 RT_FAIL};
  for (int32_t code : all) EXPECT_TRUE(seen.count(code)) << "never reached: " << code;
  // The sweep must reach slot 1, so clipping a polygon in place is exercised at least once.
  EXPECT_EQ(1, lowestFirst);
}

TEST(CamRespApproach, TheSphericalApproachTurns10DegreesAUnitTheShortWay) {
  const ePoint3 look(100, 200, 50);
  constexpr float kDeg = 0.017453292f;
  // Places a point at distance radius from look, at the given azimuth about the vertical and
  // elevation above the horizontal, in radians.
  const auto at = [&](float radius, float azimuth, float elevation) {
    return look + ePoint3(radius * std::cos(elevation) * std::cos(azimuth),
                          radius * std::cos(elevation) * std::sin(azimuth), radius * std::sin(elevation));
  };
  // At 10 degrees a unit: going from 0 toward 90 gives 10 at dt 1 and 5 at dt 0.5. From 170 toward
  // -170 the short way is 20, so one step lands on 180. Elevation going from 20 toward 60 gives
  // 30, and toward -40 over dt 2 gives 0.
  const struct {
    float fromAzimuth, toAzimuth, fromElevation, toElevation, dt, azimuth, elevation;
  } cases[] = {
      {0, 90, 20, 20, 1, 10, 20},
      {0, 90, 20, 20, 0.5f, 5, 20},
      {0, 4, 20, 20, 1, 4, 20},        // reached within the step
      {170, -170, 20, 20, 1, 180, 20},  // across the seam, not the long way
      {0, 0, 20, 60, 1, 0, 30},
      {0, 0, 20, -40, 2, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fromAzimuth << " -> " << c.toAzimuth << ", " << c.fromElevation << " -> "
                                    << c.toElevation);
    SphericalApproach approach;
    approach.reset();
    // Right after reset, the first call returns its target unchanged.
    ePoint3 eye = approach.approach(at(300, c.fromAzimuth * kDeg, c.fromElevation * kDeg), look, 1);
    EXPECT_NEAR(0, (eye - at(300, c.fromAzimuth * kDeg, c.fromElevation * kDeg)).length(), 0.01f) << "taken at once";
    // The distance jumps to 500 at once; only the angles are limited per step.
    eye = approach.approach(at(500, c.toAzimuth * kDeg, c.toElevation * kDeg), look, c.dt);
    // 16-bit angles: within one unit.
    EXPECT_NEAR(0, (eye - at(500, c.azimuth * kDeg, c.elevation * kDeg)).length(), 0.1f);
  }
}

}  // namespace
