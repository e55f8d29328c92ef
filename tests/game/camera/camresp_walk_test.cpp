// The response's triangle gathering: the tight boxes and the plane test
// that takes most triangles before any clip must leave the answer as the
// stored tree's walk and the six clips give it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <set>
#include <vector>

#include "collision/TightTree.h"
#include "game/camera/CameraCDR.h"
#include "tests/game/camera/camresp_fixture.h"

namespace {

using namespace ecameraCDR;

// Everything a call leaves that the moves read: the answer and the stored polygons.
struct Outcome {
  ePoint3 eye;
  float type;
  int32_t polygons, vertices;
  uint32_t cutBits;
  std::vector<float> corners;
};

// What the action's last call left, with its answer.
Outcome lastOutcome(const ePoint3& eye, float type) {
  const CameraIsectAction& a = cameraIsectAction();
  Outcome o{eye, type, a._polygonCount, a._vertexCount, a._cutBits, {}};
  for (int32_t i = 0; i < a._polygonCount; ++i)
    for (int32_t j = 0; j < a._polygons[i].count; ++j) {
      const CameraPolygon::Vertex& v = a._polygons[i].at(j);
      o.corners.insert(o.corners.end(), {v.x, v.y, v.z, float(v.bits)});
    }
  return o;
}

void expectSame(const Outcome& stored, const Outcome& tight) {
  EXPECT_EQ(0, std::memcmp(&stored.eye, &tight.eye, sizeof(ePoint3)));
  EXPECT_EQ(stored.type, tight.type);
  EXPECT_EQ(stored.polygons, tight.polygons);
  EXPECT_EQ(stored.vertices, tight.vertices);
  EXPECT_EQ(stored.cutBits, tight.cutBits);
  EXPECT_EQ(stored.corners, tight.corners);
}

// perPlane triangles for each clip plane of the action's volume (built from
// eye and look) and each offset from 1 outside to 1 inside, down to a
// thousandth: three points near the wedge's middle, moved onto the plane
// and then offset along its normal, one corner a little further.
std::vector<Triangle> nearPlanes(const CameraIsectAction& a, const ePoint3& eye, const ePoint3& look,
                                 int32_t perPlane, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_real_distribution<float> along(0.05f, 0.95f), across(-40, 40), slack(-1, 1);
  const float offsets[] = {-1, -0.01f, -0.001f, 0, 0.001f, 0.01f, 1};
  std::vector<Triangle> triangles;
  for (const ePoint4& plane : a.planes)
    for (const float offset : offsets)
      for (int32_t k = 0; k < perPlane; ++k) {
        Triangle t;
        for (int32_t c = 0; c < 3; ++c) {
          // Drawn one by one: the order in which a call's arguments are
          // evaluated is the compiler's.
          const float z = across(random), y = across(random), x = across(random), s = along(random);
          ePoint3 p = eye + (look - eye) * s + ePoint3(x, y, z);
          const ePoint3 n = plane.xyz();
          p = p - n * (dot(n, p) + plane.w) + n * (offset + (c == 2 ? slack(random) * std::fabs(offset) : 0));
          t[c] = p;
        }
        triangles.push_back(t);
      }
  return triangles;
}

// Small random triangles around the line of sight (the eye 280 behind and
// 180 above the look point), in a mesh in world space and in one under a
// turned and scaled transform; the eye yawed and raised step by step, so
// the calls come free, cut, and with tens of polygons stored.
TEST_F(CamRespTest, TightBoxesGiveTheStoredTreesAnswer) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> x(-160, 160), y(-60, 340), z(-60, 240), size(-25, 25);
  std::vector<Triangle> near;
  for (int32_t i = 0; i < 1000; ++i) {
    const ePoint3 p(x(random), y(random), z(random));
    near.push_back({p, p + ePoint3(size(random), size(random), size(random)),
                    p + ePoint3(size(random), size(random), size(random))});
  }
  eTriMesh* plain = addMesh(near);
  eRef<eTransform> holder = new eTransform(eString("holder"), nullptr);
  holder->_world = eSRP{eQuat(0, 0, std::sin(0.3f), std::cos(0.3f)), ePoint3(40, -20, 10), 1.25f};
  eRef<eTriMesh> moved = new eTriMesh;
  moved->setGeoSet(triangleSet(near));
  moved->_noCollide = 0;
  holder->attachChild(moved.get(), -1);
  box->_overlaps.append(holder.get());
  for (eTriMesh* mesh : {plain, moved.get()}) ASSERT_NE(nullptr, currentTightTree(*mesh->getGeoSet()));

  auto run = [&] {
    std::vector<Outcome> out;
    for (int32_t step = 0; step < 24; ++step) {
      const float angle = 0.26f * float(step);
      const ePoint3 eye(280 * std::sin(angle), 280 * std::cos(angle), 60 + 15 * float(step % 7));
      response.reset();
      ePoint3 answer;
      computeResponse(answer, &response, eye, eye, kLook, kLook, box.get(), 0, step % 3 == 0, false, 1000, false, 1);
      out.push_back(lastOutcome(answer, response._type));
    }
    return out;
  };
  testing::internal::CaptureStdout();
  const std::vector<Outcome> tight = run();
  for (eTriMesh* mesh : {plain, moved.get()}) mesh->getGeoSet()->_tightTree.reset();
  const std::vector<Outcome> stored = run();
  testing::internal::GetCapturedStdout();

  std::set<float> types;
  int32_t most = 0;
  for (size_t i = 0; i < tight.size(); ++i) {
    SCOPED_TRACE(i);
    expectSame(stored[i], tight[i]);
    types.insert(tight[i].type);
    most = std::max(most, tight[i].polygons);
  }
  // The calls reach several answers and store many polygons.
  EXPECT_GE(types.size(), 3u);
  EXPECT_GE(most, 20);
}

// A volume asked for again is kept only for the same eye, look point and
// pass: the first pass's back plane lies 6 further behind the eye, and a
// volume built after another one is built anew.
TEST_F(CamRespTest, AVolumeIsKeptOnlyForTheSameEyeLookAndPass) {
  CameraIsectAction& a = action();
  a.buildClipVolume(kEye, kLook, false);
  ePoint4 plain[6];
  std::copy(std::begin(a.planes), std::end(a.planes), plain);
  auto samePlanes = [&] { return std::memcmp(plain, a.planes, sizeof plain) == 0; };
  a.buildClipVolume(kEye, kLook, true);
  EXPECT_NEAR(plain[4].w + 6, a.planes[4].w, 1e-3f);
  a.buildClipVolume(kEye, kLook, false);
  EXPECT_TRUE(samePlanes());
  for (const ePoint3& eye : {kEye + ePoint3(1, 0, 0), kEye + ePoint3(0, 0, 1)}) {
    a.buildClipVolume(eye, kLook, false);
    EXPECT_FALSE(samePlanes());
    a.buildClipVolume(kEye, kLook, false);
    EXPECT_TRUE(samePlanes());
  }
  a.buildClipVolume(kEye, kLook + ePoint3(0, 1, 0), false);
  EXPECT_FALSE(samePlanes());
}

// The walk leaves out the boxes clearly outside a clip plane, and with them
// only triangles the plane test drops before the clips: triangles down to a
// thousandth inside or outside each plane, and a ground 40 under the look
// point, give the stored tree's answer and polygons, and the ground's 600
// triangles are not met at all.
TEST_F(CamRespTest, TheWalkLeavesOutOnlyBoxesClearlyOutsideAPlane) {
  action().buildClipVolume(kEye, kLook, false);
  std::vector<Triangle> triangles = nearPlanes(action(), kEye, kLook, 1, 13);
  for (Triangle t : terrain(10, 30)) {
    for (ePoint3& p : t) p = p + ePoint3(-50, 0, -40);
    triangles.push_back(t);
  }
  eTriMesh* mesh = addMesh(triangles);
  ASSERT_NE(nullptr, currentTightTree(*mesh->getGeoSet()));
  auto run = [&](int32_t& visited) {
    ePoint3 answer;
    respond(answer);
    visited = action()._triangleCount;
    return lastOutcome(answer, response._type);
  };
  int32_t tightVisits = 0, storedVisits = 0;
  const Outcome tight = run(tightVisits);
  mesh->getGeoSet()->_tightTree.reset();
  const Outcome stored = run(storedVisits);
  expectSame(stored, tight);
  EXPECT_GT(tight.polygons, 10);
  // The stored walk meets the ground's 600 triangles and the 42 near the
  // planes; the tight one none of the ground and 9 fewer of the others.
  EXPECT_EQ(642, storedVisits);
  EXPECT_EQ(33, tightVisits);
}

// Triangles whose corners lie a little inside or outside each clip plane,
// down to a thousandth: a triangle is stored exactly when the six clips
// leave three vertices or more of it and it has a plane.
TEST_F(CamRespTest, TrianglesOutsideAPlaneAreTheOnesTheClipsDrop) {
  CameraIsectAction& a = action();
  a.buildClipVolume(kEye, kLook, false);
  const std::vector<Triangle> triangles = nearPlanes(a, kEye, kLook, 6, 11);
  eTriMesh* mesh = addMesh(triangles);
  ASSERT_EQ(0, a.skipMesh(mesh));
  int32_t stored = 0, dropped = 0;
  for (size_t i = 0; i < triangles.size(); ++i) {
    SCOPED_TRACE(i);
    CameraPolygon p;
    for (int32_t c = 0; c < 3; ++c) p.v[p.first + c] = {triangles[i][c].x, triangles[i][c].y, triangles[i][c].z, 0};
    bool kept = true;
    for (int32_t k = 0; k < 6 && kept; ++k) kept = clipPolygon(p, a.planes[k], 1u << k);
    kept = kept && p.buildPlane();
    a._polygonCount = a._listA.count = a._listB.count = a._all.count = 0;
    a.processTri(mesh, int32_t(3 * i), int32_t(3 * i) + 1, int32_t(3 * i) + 2);
    EXPECT_EQ(kept ? 1 : 0, a._polygonCount);
    if (kept && a._polygonCount == 1) {
      EXPECT_EQ(p.count, a._polygons[0].count);
      for (int32_t j = 0; j < p.count && j < a._polygons[0].count; ++j)
        EXPECT_EQ(0, std::memcmp(&p.at(j), &a._polygons[0].at(j), sizeof(CameraPolygon::Vertex)));
    }
    (kept ? stored : dropped) += 1;
  }
  // Both sides of the planes are met.
  EXPECT_GT(stored, 20);
  EXPECT_GT(dropped, 20);
}

}  // namespace
