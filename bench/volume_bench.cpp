// Volume queries against the ray benchmark's level in one geometry set:
// spheres (projectiles, floating things) and vertical cylinders (bodies)
// placed around the ground, each collecting every touching triangle through
// the mesh's box tree, beside a brute-force loop that runs the same exact
// test over every triangle. Prints queries per second for both and how many
// queries found a different set of triangles; exits non-zero when any did.
#include <cstdio>
#include <random>
#include <vector>

#include "bench/bench_level.h"
#include "bench/bench_timing.h"
#include "collision/BoxTree.h"
#include "collision/ShapeTests.h"
#include "collision/VolumeQueries.h"
#include "core/lang/Startup.h"
#include "scene/GeoSet.h"
#include "scene/TriMesh.h"

namespace {

constexpr int kQueries = 20000;  // through the box tree, per shape
constexpr int kBrute = 100;      // of them through the brute-force loop
constexpr int kRuns = 3;         // timed runs of each side: the best counts

struct Shape {
  ePoint3 centre;
  float radius, height;  // height unused by spheres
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

template <class Query, class Make>
bool compare(const char* what, eTriMesh* mesh, const std::vector<Shape>& shapes, Make make) {
  const int32_t triangles = mesh->getGeoSet()->_vertexCount / 3;
  std::vector<Found> walked(shapes.size()), brute(kBrute);
  const double walkSeconds = bestOf(kRuns, [&] {
    for (size_t i = 0; i < shapes.size(); ++i) {
      Query q = make(shapes[i]);
      q._findAll = 1;
      mesh->accept(&q);
      walked[i] = {q.triangles, q.sum};
    }
  });
  const double bruteSeconds = bestOf(kRuns, [&] {
    for (size_t i = 0; i < brute.size(); ++i) {
      Query q = make(shapes[i]);
      for (int32_t t = 0; t < triangles; ++t) touches(q, shapes[i], mesh, 3 * t);
      brute[i] = {q.triangles, q.sum};
    }
  });
  int32_t differ = 0;
  double touched = 0;
  for (size_t i = 0; i < brute.size(); ++i) differ += !(walked[i] == brute[i]);
  for (const Found& f : walked) touched += f.triangles;
  const double walkRate = double(shapes.size()) / walkSeconds, bruteRate = double(brute.size()) / bruteSeconds;
  std::printf("%s: %zu queries, %.1f touching triangles each on average\n", what, shapes.size(),
              touched / double(shapes.size()));
  std::printf("  box tree %12.0f queries/s   brute force %10.1f queries/s   ratio %.0f\n", walkRate, bruteRate,
              walkRate / bruteRate);
  std::printf("  of %d queries also run by brute force, %d found other triangles\n", kBrute, differ);
  return differ == 0;
}

}  // namespace

int main() {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  coreStartup();
  const std::vector<ePoint3> corners = buildLevel();
  eRef<eGeoSet> set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS);
  set->setVertexCount(int32_t(corners.size()));
  for (size_t i = 0; i < corners.size(); ++i) set->_positions[0]->data[i] = ePoint4(corners[i], 1);
  buildABBTree(set);
  eRef<eTriMesh> mesh = new eTriMesh;
  mesh->setGeoSet(set);
  std::printf("level: %zu triangles\n", corners.size() / 3);

  // Around the ground: resting on it, sunk into it or floating just above.
  std::mt19937 random(13);
  const float extent = float(kGrid - 1) * kCell;
  std::uniform_real_distribution<float> across(0, extent), lift(-5, 15), radius(2, 12), height(10, 40);
  std::vector<Shape> spheres(kQueries), cylinders(kQueries);
  for (std::vector<Shape>* shapes : {&spheres, &cylinders})
    for (Shape& s : *shapes) {
      const float x = across(random), y = across(random);
      s = {ePoint3(x, y, heightAt(x, y) + lift(random)), radius(random), height(random)};
    }
  const bool spheresAgree = compare<Sphere>("spheres", mesh, spheres, sphereQuery);
  const bool cylindersAgree = compare<Cylinder>("vertical cylinders", mesh, cylinders, cylinderQuery);
  return spheresAgree && cylindersAgree ? 0 : 1;
}
