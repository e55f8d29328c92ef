// Volume queries against the ray benchmark's level in one geometry set:
// spheres (projectiles, floating things) and vertical cylinders (bodies)
// placed around the ground, each collecting every touching triangle through
// the mesh's box tree, beside Bullet's quantized BVH over the same triangles
// (Debian's libbullet-dev, linked into this benchmark only) gathering the
// triangles in the shape's box, which the engine's same exact test then
// sorts. Prints queries per second for both and how many queries found a
// different set of triangles; a case disagrees when any did.
// Argument: queries per shape (default 20000).
#include <cstdio>
#include <random>
#include <type_traits>
#include <vector>

#include "bench/bench_bullet.h"
#include "bench/bench_level.h"
#include "bench/bench_report.h"
#include "bench/bench_timing.h"
#include "collision/BoxTree.h"
#include "collision/ShapeTests.h"
#include "collision/VolumeQueries.h"
#include "core/lang/Startup.h"
#include "scene/GeoSet.h"
#include "scene/TriMesh.h"

namespace {

constexpr int kRuns = 3;  // timed runs of each side: the best counts

struct Shape {
  ePoint3 centre;
  float radius, height;  // height unused by spheres
  // A box around the shape, a unit wider than it on every side.
  btVector3 low(bool sphere) const {
    const float up = sphere ? radius : height / 2;
    return btVector3(centre.x - radius - 1, centre.y - radius - 1, centre.z - up - 1);
  }
  btVector3 high(bool sphere) const {
    const float up = sphere ? radius : height / 2;
    return btVector3(centre.x + radius + 1, centre.y + radius + 1, centre.z + up + 1);
  }
};

// Counts the triangles that reported contacts (a triangle's contacts come
// together) and adds their references, as a fingerprint of the set.
template <class Query>
class Tally : public Query {
 public:
  using Query::Query;
  int32_t onTriHit(const ePoint3& at, eNode* node, int32_t tri, const float* n) override {
    if (tri != last) {
      last = tri;
      ++triangles;
      sum += uint64_t(tri);
    }
    return Query::onTriHit(at, node, tri, n);
  }
  int32_t last = -1;
  int32_t triangles = 0;
  uint64_t sum = 0;
};

struct Found {
  int32_t triangles = 0;
  uint64_t sum = 0;
  bool operator==(const Found&) const = default;
};

using Sphere = Tally<eSphereIsectAction>;
using Cylinder = Tally<eCylinderIsectAction>;

Sphere sphereQuery(const Shape& s) { return Sphere(s.radius, s.centre.x, s.centre.y, s.centre.z); }
Cylinder cylinderQuery(const Shape& s) { return Cylinder(s.radius, s.height, s.centre.x, s.centre.y, s.centre.z); }

bool touches(Sphere& q, const Shape& s, eTriMesh* mesh, int32_t tri) {
  return sphereVsTriangle(q, s.radius, s.centre, mesh, eSRP::identity(), tri);
}
bool touches(Cylinder& q, const Shape& s, eTriMesh* mesh, int32_t tri) {
  return cylinderVsTriangle(q, s.radius, s.height, s.centre, mesh, eSRP::identity(), tri);
}

// Bullet's candidates, each through the engine's exact test.
template <class Query>
class ExactTest : public btTriangleCallback {
 public:
  ExactTest(Query& query, const Shape& shape, eTriMesh* mesh) : _query(query), _shape(shape), _mesh(mesh) {}
  void processTriangle(btVector3*, int, int triangle) override { touches(_query, _shape, _mesh, 3 * triangle); }

 private:
  Query& _query;
  const Shape& _shape;
  eTriMesh* _mesh;
};

template <class Query, class Make>
void compare(BenchReport& report, const char* what, eTriMesh* mesh, btBvhTriangleMeshShape& shape,
             const std::vector<Shape>& shapes, Make make) {
  constexpr bool sphere = std::is_same_v<Query, Sphere>;
  std::vector<Found> walked(shapes.size()), gathered(shapes.size());
  const double walkSeconds = bestOf(kRuns, [&] {
    for (size_t i = 0; i < shapes.size(); ++i) {
      Query q = make(shapes[i]);
      q._findAll = 1;
      mesh->accept(&q);
      walked[i] = {q.triangles, q.sum};
    }
  });
  const double peerSeconds = bestOf(kRuns, [&] {
    for (size_t i = 0; i < shapes.size(); ++i) {
      Query q = make(shapes[i]);
      ExactTest<Query> test(q, shapes[i], mesh);
      shape.processAllTriangles(&test, shapes[i].low(sphere), shapes[i].high(sphere));
      gathered[i] = {q.triangles, q.sum};
    }
  });
  int32_t differ = 0;
  double touched = 0;
  for (size_t i = 0; i < shapes.size(); ++i) differ += !(walked[i] == gathered[i]);
  for (const Found& f : walked) touched += f.triangles;
  const double n = double(shapes.size());
  report.rate(what, "queries/s", n / walkSeconds, n / peerSeconds, differ == 0);
  std::printf("  %.1f touching triangles each on average; %d queries found other triangles\n", touched / n, differ);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int queries = sizeArgument(argc, argv, 1, 20000, "[queries]");
  coreStartup();
  const std::vector<ePoint3> corners = buildLevel();
  eRef<eGeoSet> set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS);
  set->setVertexCount(int32_t(corners.size()));
  for (size_t i = 0; i < corners.size(); ++i) set->_positions[0]->data[i] = ePoint4(corners[i], 1);
  buildABBTree(set);
  eRef<eTriMesh> mesh = new eTriMesh;
  mesh->setGeoSet(set);
  BulletLevel level(*set);
  btBvhTriangleMeshShape shape(level.array(), true, true);
  std::printf("level: %zu triangles, %d queries per shape, best of %d runs\n", corners.size() / 3, queries, kRuns);
  BenchReport report(BenchReport::kPeer,
                     "Bullet's btBvhTriangleMeshShape gathering the shape's box, then the same exact test");

  // Around the ground: resting on it, sunk into it or floating just above.
  std::mt19937 random(13);
  const float extent = float(kGrid - 1) * kCell;
  std::uniform_real_distribution<float> across(0, extent), lift(-5, 15), radius(2, 12), height(10, 40);
  std::vector<Shape> spheres(static_cast<size_t>(queries)), cylinders(spheres.size());
  for (std::vector<Shape>* shapes : {&spheres, &cylinders})
    for (Shape& s : *shapes) {
      const float x = across(random), y = across(random);
      s = {ePoint3(x, y, heightAt(x, y) + lift(random)), radius(random), height(random)};
    }
  compare<Sphere>(report, "spheres", mesh, shape, spheres, sphereQuery);
  compare<Cylinder>(report, "vertical cylinders", mesh, shape, cylinders, cylinderQuery);
  return report.exitCode();
}
