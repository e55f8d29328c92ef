// The exact shape tests: spheres and cylinders against each other and
// against triangles, boxes against triangles, with hand-computed contacts,
// and the sphere-triangle test against a brute-force closest point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "collision/IsectAction.h"
#include "collision/ShapeTests.h"
#include "core/math/AxisAngle.h"
#include "scene/TriMesh.h"
#include "tests/collision/boxtree_fixture.h"

namespace {

struct Contact {
  ePoint3 at;
  int32_t tri;  // -2 for onHit
  ePlane plane;
};

// Records every contact and answers as told.
class Contacts : public eIsectAction {
 public:
  void getWorldBox(eBox3& out) override { out = eBox3::emptyBox(); }
  int32_t processTri(eTriMesh*, int32_t, int32_t, int32_t) override { return 0; }
  int32_t onHit(const ePoint3& at) override {
    found.push_back({at, -2, {}});
    return answer;
  }
  int32_t onTriHit(const ePoint3& at, eNode*, int32_t tri, const float* n) override {
    found.push_back({at, tri, {n[0], n[1], n[2], n[3]}});
    return answer;
  }
  std::vector<ePoint3> points() const {
    std::vector<ePoint3> out;
    for (const Contact& c : found) out.push_back(c.at);
    return out;
  }
  std::vector<Contact> found;
  int32_t answer = 0;
};

eRef<eTriMesh> triangleMesh(const Triangle& t) {
  eRef<eTriMesh> mesh = new eTriMesh;
  mesh->setGeoSet(triangleSet({t}));
  return mesh;
}

void expectPoints(const std::vector<ePoint3>& expected, const std::vector<ePoint3>& actual, float tolerance = 1e-4f) {
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "contact " << i);
    EXPECT_NEAR(expected[i].x, actual[i].x, tolerance);
    EXPECT_NEAR(expected[i].y, actual[i].y, tolerance);
    EXPECT_NEAR(expected[i].z, actual[i].z, tolerance);
  }
}

const eSRP kIdentity = eSRP::identity();
// Turns +z onto +x.
const eQuat kQuarterAboutY = eAxisAngle{ePoint3(0, -1, 0), 16384}.toQuat();

// Spheres touch only closer than the radius sum; the point lies beyond the
// query's centre, away from the other sphere.
TEST(ShapeTestsTest, SphereAgainstSphere) {
  const struct {
    const char* what;
    float r1;
    ePoint3 c1;
    float r2;
    ePoint3 c2;
    std::vector<ePoint3> contact;
  } cases[] = {
      {"exactly at the radius sum", 1, {0, 0, 0}, 1, {2, 0, 0}, {}},
      {"overlapping", 1, {0, 0, 0}, 2, {2.5f, 0, 0}, {{-0.5f, 0, 0}}},
      {"one inside the other", 3, {0, 1, 0}, 1, {0, 0, 0}, {{0, 1, 0}}},
      {"concentric", 1, {4, 4, 4}, 1, {4, 4, 4}, {{4, 4, 4}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Contacts q;
    EXPECT_EQ(!c.contact.empty(), sphereVsSphere(q, c.r1, c.c1, c.r2, c.c2));
    expectPoints(c.contact, q.points());
  }
}

// A vertical cylinder of radius 2 and height 4 around the origin against
// spheres above, below and beside it.
TEST(ShapeTestsTest, CylinderAgainstSphereAndCylinder) {
  const struct {
    const char* what;
    ePoint3 centre;
    float radius;
    bool touches;
  } spheres[] = {
      {"resting on the top rim", {6, 0, 5}, 5, true},  // cuts the top in a circle of radius 4
      {"just past the top rim", {6.01f, 0, 5}, 5, false},
      {"resting on the top", {0, 0, 3}, 1, true},
      {"above the top", {0, 0, 3.01f}, 1, false},
      {"resting under the bottom rim", {6, 0, -5}, 5, true},
      {"below the bottom", {0, 0, -8}, 5, false},
      {"touching the side", {6.5f, 0, 0}, 4.5f, true},
      {"beside the side", {6.5f, 0, 0}, 4.4f, false},
  };
  for (const auto& c : spheres) {
    SCOPED_TRACE(c.what);
    Contacts q;
    EXPECT_EQ(c.touches, cylinderVsSphere(q, 2, 4, ePoint3(), c.radius, c.centre));
    expectPoints(c.touches ? std::vector<ePoint3>{c.centre} : std::vector<ePoint3>{}, q.points());
  }

  const struct {
    const char* what;
    ePoint3 centre;
    bool touches;
  } cylinders[] = {
      {"side by side", {1.5f, 0, 0}, true},
      {"boxes only touching", {2, 0, 0}, false},
      {"diagonal: boxes overlap, circles do not", {1.5f, 1.5f, 0}, false},
      {"stacked exactly", {0, 0, 2}, false},
      {"stacked overlapping", {0, 0, 1.9f}, true},
  };
  for (const auto& c : cylinders) {
    SCOPED_TRACE(c.what);
    Contacts q;
    EXPECT_EQ(c.touches, cylinderVsCylinder(q, 1, 2, ePoint3(0, 0, 0), 1, 2, c.centre));
    expectPoints(c.touches ? std::vector<ePoint3>{{0, 0, 0}} : std::vector<ePoint3>{}, q.points());
  }
}

// A local cylinder of radius 2 and height 6 standing at (10, 0, 0), and a
// scaled one of the same world size: side crossings (larger root first) and
// caps in the cylinder's space.
TEST(ShapeTestsTest, SegmentAgainstLocalCylinder) {
  const eSRP standing{eQuat::identity(), ePoint3(10, 0, 0), 1};
  const eSRP scaled{eQuat::identity(), ePoint3(10, 0, 0), 2};
  const struct {
    const char* what;
    const eSRP* cylinder;
    float radius, height;
    ePoint3 from, to;
    std::vector<std::pair<ePoint3, ePoint3>> crossings;  // point, normal
  } cases[] = {
      {"down the axis: the caps only", &standing, 2, 6, {10, 0, 20}, {10, 0, -20},
       {{{0, 0, 6}, {0, 0, 1}}, {{0, 0, 0}, {0, 0, -1}}}},
      // The side has no quadratic along the axis: no crossing is made up.
      {"parallel to the axis inside", &standing, 2, 6, {11, 0.5f, 20}, {11, 0.5f, -20},
       {{{1, 0.5f, 6}, {0, 0, 1}}, {{1, 0.5f, 0}, {0, 0, -1}}}},
      {"parallel to the axis outside", &standing, 2, 6, {13, 0, 20}, {13, 0, -20}, {}},
      {"across the side", &standing, 2, 6, {0, 0, 3}, {20, 0, 3}, {{{2, 0, 3}, {1, 0, 0}}, {{-2, 0, 3}, {-1, 0, 0}}}},
      {"ending inside", &standing, 2, 6, {0, 0, 3}, {10, 0, 3}, {{{-2, 0, 3}, {-1, 0, 0}}}},
      {"above", &standing, 2, 6, {0, 0, 7}, {20, 0, 7}, {}},
      {"scaled: local units", &scaled, 1, 3, {10, 0, 20}, {10, 0, -20},
       {{{0, 0, 3}, {0, 0, 1}}, {{0, 0, 0}, {0, 0, -1}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Contacts q;
    EXPECT_FALSE(segmentVsLocalCylinder(q, c.from, c.to, *c.cylinder, c.radius, c.height, nullptr));
    ASSERT_EQ(c.crossings.size(), q.found.size());
    for (size_t i = 0; i < c.crossings.size(); ++i) {
      expectPoints({c.crossings[i].first}, {q.found[i].at});
      expectPoints({c.crossings[i].second}, {q.found[i].plane.xyz()});
      EXPECT_NEAR(0, q.found[i].plane.distance(q.found[i].at), 1e-4f);
      EXPECT_EQ(-1, q.found[i].tri);
    }
  }
  // A nonzero answer ends the test.
  Contacts stopping;
  stopping.answer = 1;
  EXPECT_TRUE(segmentVsLocalCylinder(stopping, {10, 0, 20}, {10, 0, -20}, standing, 2, 6, nullptr));
  EXPECT_EQ(1u, stopping.found.size());
}

// Parallel cylinders compare as vertical ones; crossed ones test B's axis,
// moved toward A, against A. A local sphere is tested in the cylinder's units.
TEST(ShapeTestsTest, OrientedCylindersAndLocalSpheres) {
  const eSRP a{eQuat::identity(), ePoint3(0, 0, 0), 1};
  Contacts parallel;
  EXPECT_TRUE(orientedCylinderVsCylinder(parallel, a, 1, 2, eSRP{eQuat::identity(), ePoint3(2.5f, 0, 0), 2}, 1, 1,
                                         nullptr));
  expectPoints({{0, 0, 1}}, parallel.points());
  Contacts apart;
  EXPECT_FALSE(orientedCylinderVsCylinder(apart, a, 1, 2, eSRP{eQuat::identity(), ePoint3(3.5f, 0, 0), 2}, 1, 1,
                                          nullptr));
  EXPECT_TRUE(apart.found.empty());

  // B lies along x at height 5, 0.5 beside A's axis: its axis moves one unit
  // toward A's origin and crosses A's side twice.
  ASSERT_NEAR(1, kQuarterAboutY.rotate(ePoint3(0, 0, 1)).x, 1e-6f);
  const eSRP lying{kQuarterAboutY, ePoint3(-5, 0.5f, 5), 1};
  Contacts crossed;
  EXPECT_FALSE(orientedCylinderVsCylinder(crossed, eSRP{eQuat::identity(), ePoint3(), 1}, 1, 10, lying, 1, 10, nullptr));
  const ePoint3 shift = ePoint3(0, -0.5f, -5).normalized();
  const float y = 0.5f + shift.y, z = 5 + shift.z, x = std::sqrt(1 - y * y);
  // The larger root first: the far side from B's start.
  expectPoints({{-x, y, z}, {x, y, z}}, crossed.points());
  Contacts far;
  orientedCylinderVsCylinder(far, a, 1, 10, eSRP{kQuarterAboutY, ePoint3(-5, 5, 5), 1}, 1, 10, nullptr);
  EXPECT_TRUE(far.found.empty());

  // Radius 1, height 2, scale 2: world radius 2 from z = 10 to 14.
  const eSRP cylinder{eQuat::identity(), ePoint3(0, 0, 10), 2};
  const struct {
    ePoint3 centre;
    bool touches;
    ePoint3 local;
  } spheres[] = {
      {{0, 0, 16}, true, {0, 0, 3}},
      {{0, 0, 16.5f}, false, {}},
      {{4, 0, 12}, true, {2, 0, 1}},
      {{5, 0, 12}, false, {}},
  };
  for (const auto& s : spheres) {
    SCOPED_TRACE(testing::Message() << s.centre.x << " " << s.centre.z);
    Contacts q;
    EXPECT_EQ(s.touches, sphereVsLocalCylinder(q, cylinder, 1, 2, s.centre, 2));
    expectPoints(s.touches ? std::vector<ePoint3>{s.local} : std::vector<ePoint3>{}, q.points());
  }
}

// A vertical cylinder of radius 2 and height 4 centred at (0, 0, 10) (so
// z 8 to 12), and the same cylinder as a local one standing at (0, 0, 8):
// the oriented test reports the same contacts in the cylinder's space.
TEST(ShapeTestsTest, CylinderAgainstTriangle) {
  const ePoint3 centre(0, 0, 10), base(0, 0, 8);
  const float third = 1.0f / 3;
  const struct {
    const char* what;
    Triangle t;
    std::vector<ePoint3> contacts;  // world
  } cases[] = {
      {"0.005 above the top", {ePoint3(-50, -50, 12.005f), ePoint3(50, -50, 12.005f), ePoint3(0, 50, 12.005f)}, {}},
      {"crossing the top: clipped at it",
       {ePoint3(0, 0, 11), ePoint3(1, 0, 14), ePoint3(0, 1, 14)},
       {{0, 0, 11}, {0, third, 12}, {third, 0, 12}}},
      {"a corner 0.005 above the top still inside",
       {ePoint3(0, 0, 12.005f), ePoint3(1, 0, 11), ePoint3(0, 1, 11)},
       {{0, 0, 12.005f}, {0, 1, 11}, {1, 0, 11}}},
      {"vertical, through: rim crossings of the clipped edges",
       {ePoint3(-10, 0, 0), ePoint3(10, 0, 0), ePoint3(0, 0, 30)},
       {{-2, 0, 12}, {2, 0, 12}, {-2, 0, 8}, {2, 0, 8}}},
      {"vertical, beside", {ePoint3(-10, 5, 0), ePoint3(10, 5, 0), ePoint3(0, 5, 30)}, {}},
      {"level, around the axis: the axis point", {ePoint3(-50, -50, 11), ePoint3(50, -50, 11), ePoint3(0, 50, 11)},
       {{0, 0, 11}}},
      {"sloped, around the axis: the rim point",
       {ePoint3(-50, -50, 10 - 25), ePoint3(50, -50, 10 + 25), ePoint3(0, 50, 10)},
       {{2 / std::sqrt(1.25f), 0, 10 + 1 / std::sqrt(1.25f)}}},
      {"a sliver", {ePoint3(0, 0, 10), ePoint3(0, 0, 10.0000005f), ePoint3(1, 1, 10)}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    eRef<eTriMesh> mesh = triangleMesh(c.t);
    Contacts q;
    EXPECT_EQ(!c.contacts.empty(), cylinderVsTriangle(q, 2, 4, centre, mesh, kIdentity, 0));
    expectPoints(c.contacts, q.points());
    for (const Contact& k : q.found) EXPECT_EQ(0, k.tri);
    Contacts oriented;
    oriented.answer = 1;  // answers do not stop either routine
    EXPECT_EQ(!c.contacts.empty(), orientedCylinderVsTriangle(oriented, 2, 4, eSRP{eQuat::identity(), base, 1},
                                                              mesh, kIdentity, 0));
    std::vector<ePoint3> local;
    for (const ePoint3& p : c.contacts) local.push_back(p - base);
    expectPoints(local, oriented.points());
  }
  // Exactly on the top plane.
  Contacts q;
  eRef<eTriMesh> crossing = triangleMesh({ePoint3(0, 0, 11), ePoint3(1, 0, 14), ePoint3(0, 1, 14)});
  cylinderVsTriangle(q, 2, 4, centre, crossing, kIdentity, 0);
  ASSERT_EQ(3u, q.found.size());
  EXPECT_EQ(12, q.found[1].at.z);
  // The plane is the triangle's in the working frame.
  EXPECT_NEAR(0, q.found[0].plane.distance(q.found[0].at - centre), 1e-5f);

  // A cylinder lying along x through the mesh's frame: a vertical triangle
  // across its axis is a level one in the cylinder's space.
  const eSRP lying{kQuarterAboutY, ePoint3(-2, 0, 0), 1};
  eRef<eTriMesh> wall = triangleMesh({ePoint3(0, -50, -50), ePoint3(0, 50, -50), ePoint3(0, 0, 50)});
  Contacts across;
  EXPECT_TRUE(orientedCylinderVsTriangle(across, 1, 4, lying, wall, eSRP{eQuat::identity(), ePoint3(1, 0, 0), 1}, 0));
  expectPoints({{0, 0, 3}}, across.points());
}

// A triangle in the plane z = 0: the face, edge and corner regions, the
// entry points of touching corners, points moved onto the triangle, and
// triangles without a plane.
TEST(ShapeTestsTest, SphereAgainstTriangle) {
  const Triangle right{ePoint3(0, 0, 0), ePoint3(10, 0, 0), ePoint3(0, 10, 0)};
  const float halfRoot = std::sqrt(0.5f);
  const struct {
    const char* what;
    Triangle t;
    ePoint3 centre;
    float radius;
    std::vector<ePoint3> contact;
  } cases[] = {
      {"over the face", right, {2, 2, 1}, 2, {{2, 2, 0}}},
      {"above the face", right, {2, 2, 3}, 2, {}},
      {"beside edge 01", right, {5, -1, 1}, 2, {{5, 0, 0}}},
      {"beside edge 12", right, {6, 6, 0}, 1.5f, {{5, 5, 0}}},
      {"beside edge 20", right, {-1, 4, 0.5f}, 1.5f, {{0, 4, 0}}},
      {"past edge 01, off its end", right, {11.5f, -1.5f, 0}, 1.5f, {}},
      {"one corner inside: entry from the far edge's middle", right, {-1, -1, 0}, 1.5f,
       {ePoint3(5, 5, 0) - ePoint3(halfRoot, halfRoot, 0) * (std::sqrt(72.0f) - 1.51f)}},
      {"two corners inside: entry from the third corner", right, {0, 5, 0}, 5.5f,
       {ePoint3(10, 0, 0) + ePoint3(-10, 5, 0).normalized() * (std::sqrt(125.0f) - 5.51f)}},
      {"all corners inside: the centre, on the face", right, {3, 3, 1}, 10, {{3, 3, 0}}},
      {"all corners inside: the centre, on the nearest edge", right, {7, 7, 2}, 12, {{5, 5, 0}}},
      {"one corner inside, the far edge's middle too: on that edge", right, {2, 2, 0}, 5, {{5, 5, 0}}},
      {"a sliver", {ePoint3(0, 0, 0), ePoint3(5e-7f, 0, 0), ePoint3(0, 10, 0)}, {0, 5, 0}, 3, {}},
      {"three points on a line", {ePoint3(0, 0, 0), ePoint3(5, 0, 0), ePoint3(10, 0, 0)}, {5, 0, 0}, 3, {}},
      {"three points on a slanted line",
       {ePoint3(0.1f, 0.2f, 0.3f), ePoint3(0.2f, 0.4f, 0.6f), ePoint3(0.3f, 0.6f, 0.9f)}, {0.2f, 0.4f, 0.6f}, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    eRef<eTriMesh> mesh = triangleMesh(c.t);
    Contacts q;
    q.answer = 1;
    EXPECT_EQ(!c.contact.empty(), sphereVsTriangle(q, c.radius, c.centre, mesh, kIdentity, 0));
    expectPoints(c.contact, q.points());
    if (!q.found.empty()) expectPoints({{0, 0, 1}}, {q.found[0].plane.xyz()});
  }
}

// Near an obtuse corner, the region outside both of its edges also holds
// points nearest to an edge's inside: a sphere over such a point touches the
// edge though the corner is out of its reach.
TEST(ShapeTestsTest, SphereBesideAnEdgeNearAnObtuseCornerTouchesIt) {
  eRef<eTriMesh> mesh = triangleMesh({ePoint3(0, 0, 0), ePoint3(10, 0, 0), ePoint3(-10, 5, 0)});
  Contacts q;
  EXPECT_TRUE(sphereVsTriangle(q, 2.5f, {3, -2, 0}, mesh, kIdentity, 0));
  expectPoints({{3, 0, 0}}, q.points());
  Contacts short_;
  EXPECT_FALSE(sphereVsTriangle(short_, 1.9f, {3, -2, 0}, mesh, kIdentity, 0));
}

// The nearest point of a triangle, by regions (double precision).
double closestDistance(const ePoint3& pf, const Triangle& t) {
  struct V {
    double x, y, z;
    V operator-(const V& b) const { return {x - b.x, y - b.y, z - b.z}; }
    V operator+(const V& b) const { return {x + b.x, y + b.y, z + b.z}; }
    V operator*(double s) const { return {x * s, y * s, z * s}; }
    double dot(const V& b) const { return x * b.x + y * b.y + z * b.z; }
  };
  auto v = [](const ePoint3& q) { return V{q.x, q.y, q.z}; };
  const V p = v(pf), a = v(t[0]), b = v(t[1]), c = v(t[2]);
  const V ab = b - a, ac = c - a, ap = p - a;
  auto length = [](const V& d) { return std::sqrt(d.dot(d)); };
  const double d1 = ab.dot(ap), d2 = ac.dot(ap);
  if (d1 <= 0 && d2 <= 0) return length(ap);
  const V bp = p - b;
  const double d3 = ab.dot(bp), d4 = ac.dot(bp);
  if (d3 >= 0 && d4 <= d3) return length(bp);
  const double vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return length(p - (a + ab * (d1 / (d1 - d3))));
  const V cp = p - c;
  const double d5 = ab.dot(cp), d6 = ac.dot(cp);
  if (d6 >= 0 && d5 <= d6) return length(cp);
  const double vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return length(p - (a + ac * (d2 / (d2 - d6))));
  const double va = d3 * d6 - d5 * d4;
  if (va <= 0 && d4 - d3 >= 0 && d5 - d6 >= 0)
    return length(p - (b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)))));
  const double denom = 1 / (va + vb + vc);
  return length(p - (a + ab * (vb * denom) + ac * (vc * denom)));
}

// Random spheres and triangles: a contact exactly when the nearest point of
// the triangle lies within reach, at a point of the triangle within reach.
TEST(ShapeTestsTest, SphereAgainstTriangleAgreesWithTheNearestPoint) {
  std::mt19937 random(45);
  std::uniform_real_distribution<float> corner(-10, 10), centre(-14, 14), radius(0.5f, 6);
  int32_t touching = 0, tested = 0;
  for (int32_t i = 0; i < 20000; ++i) {
    const Triangle t{ePoint3(corner(random), corner(random), corner(random)),
                     ePoint3(corner(random), corner(random), corner(random)),
                     ePoint3(corner(random), corner(random), corner(random))};
    const ePoint3 s(centre(random), centre(random), centre(random));
    const float r = radius(random);
    // Away from the slack band and from needle-thin triangles.
    const double reach = double(r) + 0.01, nearest = closestDistance(s, t);
    if (std::fabs(nearest - reach) < 1e-3 || cross(t[1] - t[0], t[2] - t[0]).length() < 1) continue;
    eRef<eTriMesh> mesh = triangleMesh(t);
    Contacts q;
    const bool touches = sphereVsTriangle(q, r, s, mesh, kIdentity, 0);
    ++tested;
    touching += touches;
    ASSERT_EQ(nearest < reach, touches) << "sphere " << s.x << " " << s.y << " " << s.z << " r " << r << " triangle "
                                        << t[0].x << " " << t[0].y << " " << t[0].z << ", " << t[1].x << " " << t[1].y
                                        << " " << t[1].z << ", " << t[2].x << " " << t[2].y << " " << t[2].z;
    if (touches) {
      EXPECT_LE((q.found[0].at - s).length(), reach + 1e-3);
      EXPECT_LE(closestDistance(q.found[0].at, t), 1e-4) << "contact off the triangle, case " << i;
    }
  }
  EXPECT_GT(touching, tested / 20);
  EXPECT_LT(touching, tested * 9 / 10);
}

// A box of half extents 1 around the origin (turned a quarter about z for
// the level triangle: the corners land on themselves): box edges through the
// triangle in edge order, then triangle edges through the lower faces, then
// the upper ones.
TEST(ShapeTestsTest, BoxAgainstTriangle) {
  const eBox3 box{{-1, -1, -1}, {1, 1, 1}};
  const float sixth = 1.0f / 6, third = 1.0f / 3;
  const eQuat quarter = eAxisAngle{ePoint3(0, 0, 1), 16384}.toQuat();
  const struct {
    const char* what;
    Triangle t;
    eQuat rotation;
    ePoint3 centre;
    std::vector<ePoint3> contacts;  // box space
  } cases[] = {
      {"level through the middle: the four upright edges",
       {ePoint3(-50, -50, 5), ePoint3(50, -50, 5), ePoint3(0, 50, 5)}, quarter, {3, 0, 5},
       {{1, 1, 0}, {1, -1, 0}, {-1, 1, 0}, {-1, -1, 0}}},
      {"a corner inside: one box edge, then two triangle edges",
       {ePoint3(0.5f, 0.5f, 0.5f), ePoint3(3, 0.5f, 0.5f), ePoint3(0.5f, 3, 0.5f)}, eQuat::identity(), {},
       {{1, 1, 0.5f}, {1, 0.5f, 0.5f}, {0.5f, 1, 0.5f}}},
      {"upright: never through box edges",
       {ePoint3(0, -0.5f, -3), ePoint3(0, 0.5f, -3), ePoint3(0, 0, 3)}, eQuat::identity(), {},
       {{0, -third, -1}, {0, third, -1}, {0, -sixth, 1}, {0, sixth, 1}}},
      {"outside", {ePoint3(2, 2, 0), ePoint3(3, 2, 0), ePoint3(2, 3, 0)}, eQuat::identity(), {}, {}},
      {"a sliver", {ePoint3(0, 0, 0), ePoint3(0, 0, 5e-7f), ePoint3(3, 0, 0)}, eQuat::identity(), {}, {}},
      {"a wall across x larger than the box: the four edges along x",
       {ePoint3(0.5f, -10, -10), ePoint3(0.5f, 10, -10), ePoint3(0.5f, 0, 10)}, eQuat::identity(), {},
       {{0.5f, 1, 1}, {0.5f, -1, -1}, {0.5f, 1, -1}, {0.5f, -1, 1}}},
      {"a wall across y, the other way round: the four edges along y",
       {ePoint3(-10, -0.5f, -10), ePoint3(0, -0.5f, 10), ePoint3(10, -0.5f, -10)}, eQuat::identity(), {},
       {{1, -0.5f, 1}, {1, -0.5f, -1}, {-1, -0.5f, -1}, {-1, -0.5f, 1}}},
      {"wholly inside: its first corner",
       {ePoint3(0.25f, 0.5f, -0.5f), ePoint3(-0.5f, 0.25f, 0.5f), ePoint3(0.5f, -0.75f, 0)}, eQuat::identity(), {},
       {{0.25f, 0.5f, -0.5f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    eRef<eTriMesh> mesh = triangleMesh(c.t);
    Contacts q;
    EXPECT_EQ(0, boxVsTriangle(q, box, c.rotation, c.centre, mesh, kIdentity, 0));
    expectPoints(c.contacts, q.points());
  }
  // An answer ends the test and is returned.
  eRef<eTriMesh> level = triangleMesh({ePoint3(-50, -50, 0), ePoint3(50, -50, 0), ePoint3(0, 50, 0)});
  Contacts stopping;
  stopping.answer = 7;
  EXPECT_EQ(7, boxVsTriangle(stopping, box, eQuat::identity(), {}, level, kIdentity, 0));
  EXPECT_EQ(1u, stopping.found.size());
  // Only the extents count, not where the box lies in its own frame.
  Contacts shifted;
  boxVsTriangle(shifted, {{4, 4, 4}, {6, 6, 6}}, eQuat::identity(), {}, level, kIdentity, 0);
  EXPECT_EQ(4u, shifted.found.size());
}

// Whether a box of half extents h around the origin and a triangle overlap,
// by the separating axes (double precision): the largest gap along the box
// axes, the normal and the nine edge crossings, scaled to length; above 0
// they are apart, below 0 they overlap by at least its size.
double separation(const Triangle& tf, const ePoint3& hf) {
  struct V {
    double x, y, z;
  };
  auto v = [](const ePoint3& q) { return V{q.x, q.y, q.z}; };
  auto sub = [](const V& a, const V& b) { return V{a.x - b.x, a.y - b.y, a.z - b.z}; };
  auto crossV = [](const V& a, const V& b) {
    return V{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  };
  auto dotV = [](const V& a, const V& b) { return a.x * b.x + a.y * b.y + a.z * b.z; };
  const V t[3] = {v(tf[0]), v(tf[1]), v(tf[2])}, h = v(hf);
  const V edges[3] = {sub(t[1], t[0]), sub(t[2], t[1]), sub(t[0], t[2])};
  std::vector<V> axes = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, crossV(edges[0], edges[1])};
  for (const V& box : {V{1, 0, 0}, V{0, 1, 0}, V{0, 0, 1}})
    for (const V& e : edges) axes.push_back(crossV(box, e));
  double gap = -1e30;
  for (const V& a : axes) {
    const double length = std::sqrt(dotV(a, a));
    if (length < 1e-9) continue;
    const double p0 = dotV(t[0], a), p1 = dotV(t[1], a), p2 = dotV(t[2], a);
    const double r = h.x * std::fabs(a.x) + h.y * std::fabs(a.y) + h.z * std::fabs(a.z);
    const double low = std::min({p0, p1, p2}), high = std::max({p0, p1, p2});
    gap = std::max(gap, std::max(low - r, -r - high) / length);
  }
  return gap;
}

// Boxes upright, turned about z and turned anyhow against triangles of
// every kind: random ones, upright walls (some flat-on to the box's faces)
// and small ones around the box's middle. A box touches exactly what the
// separating axes say, away from grazing contact, at points in the box.
TEST(ShapeTestsTest, BoxAgainstTriangleAgreesWithTheSeparatingAxes) {
  std::mt19937 random(65);
  std::uniform_real_distribution<float> unit(-1, 1), half(0.5f, 3), spot(-5, 5), far(-8, 8), turn(0, 65535);
  enum Kind { kRandom, kWall, kFlatWall, kSmall, kKinds };
  const char* const names[kKinds] = {"random", "wall", "flat-on wall", "small"};
  int32_t tested[kKinds] = {}, touching[kKinds] = {};
  for (int32_t i = 0; i < 20000; ++i) {
    const ePoint3 h(half(random), half(random), half(random)), centre(spot(random), spot(random), spot(random));
    const eBox3 box{-h, h};
    const int32_t turning = i % 4;
    const eQuat rotation = turning < 2 ? eQuat::identity()
                           : turning == 2
                               ? eAxisAngle{ePoint3(0, 0, 1), int32_t(turn(random))}.toQuat()
                               : eAxisAngle{ePoint3(unit(random), unit(random), unit(random)).normalized(),
                                            int32_t(turn(random))}.toQuat();
    const Kind kind = Kind(int32_t(random() % kKinds));
    Triangle t;
    if (kind == kRandom) {
      for (ePoint3& p : t) p = centre + ePoint3(far(random), far(random), far(random));
    } else if (kind == kSmall) {
      for (ePoint3& p : t)
        p = centre + rotation.rotate(ePoint3(unit(random) * h.x, unit(random) * h.y, unit(random) * h.z) * 1.2f);
    } else {
      // Upright in the world; flat-on walls face along a box axis.
      const float angle = kind == kFlatWall ? 1.5707964f * float(random() % 4) : 3.1415927f * unit(random);
      const ePoint3 along = kind == kFlatWall ? rotation.rotate(ePoint3(std::cos(angle), std::sin(angle), 0))
                                              : ePoint3(std::cos(angle), std::sin(angle), 0);
      const ePoint3 base = centre + ePoint3(spot(random), spot(random), 0) * 0.5f;
      for (ePoint3& p : t) p = base + along * far(random) + ePoint3(0, 0, far(random));
    }
    if (cross(t[1] - t[0], t[2] - t[0]).length() < 1) continue;
    const eQuat toBox = rotation.inverse();
    Triangle local;
    for (int32_t k = 0; k < 3; ++k) local[k] = toBox.rotate(t[k] - centre);
    const double gap = separation(local, h);
    if (std::fabs(gap) < 1e-3) continue;
    eRef<eTriMesh> mesh = triangleMesh(t);
    Contacts q;
    boxVsTriangle(q, box, rotation, centre, mesh, kIdentity, 0);
    ++tested[kind];
    touching[kind] += gap < 0;
    ASSERT_EQ(gap < 0, !q.found.empty()) << names[kind] << " case " << i << " gap " << gap;
    for (const ePoint3& p : q.points())
      EXPECT_TRUE(std::fabs(p.x) <= h.x + 1e-4f && std::fabs(p.y) <= h.y + 1e-4f && std::fabs(p.z) <= h.z + 1e-4f);
  }
  for (int32_t k = 0; k < kKinds; ++k) {
    SCOPED_TRACE(names[k]);
    EXPECT_GT(touching[k], tested[k] / 10);
    EXPECT_LT(touching[k], tested[k]);
  }
}

// Triangles are fetched through the mesh's world transform.
TEST(ShapeTestsTest, TrianglesAreTakenIntoTheWorld) {
  eRef<eTriMesh> mesh = triangleMesh({ePoint3(-50, -50, 0), ePoint3(50, -50, 0), ePoint3(0, 50, 0)});
  const eSRP raised{eQuat::identity(), ePoint3(0, 0, 20), 2};
  Contacts sphere;
  EXPECT_TRUE(sphereVsTriangle(sphere, 1, {0, 0, 20.5f}, mesh, raised, 0));
  expectPoints({{0, 0, 20}}, sphere.points());
  Contacts cylinder;
  EXPECT_TRUE(cylinderVsTriangle(cylinder, 1, 2, {0, 0, 20.5f}, mesh, raised, 0));
  expectPoints({{0, 0, 20}}, cylinder.points());
}

}  // namespace
