// Ray casts against a level-sized mesh: a 256 x 256 height field with walls
// and boxes standing on it, in one geometry set. The engine's box tree and
// tracers beside Bullet's quantized BVH over the same vertices and indices:
// build times, rays per second for vertical ground probes and for random
// segments (the best of several runs of each), and how many rays' nearest
// hits differ between the two. A case disagrees when more than 0.01% of its
// rays' nearest hits differ (the two test triangles with different float
// rounding); the build agrees when both ray cases do.
// Argument: rays per case (default 200000).
#include <btBulletCollisionCommon.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "bench/bench_bullet.h"
#include "bench/bench_level.h"
#include "bench/bench_report.h"
#include "bench/bench_timing.h"
#include "collision/ABStat.h"
#include "collision/BoxTree.h"
#include "collision/FreeDirTrace.h"
#include "core/lang/Startup.h"
#include "scene/GeoSet.h"
#include "scene/TriMesh.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

constexpr float kTop = 200;    // probes start here
constexpr float kBottom = -100;  // and end here
constexpr int kRuns = 5;       // timed runs of each side: the best counts

// The nearest crossing of a segment, as a fraction of its length.
class NearestTracer : public eTracer {
 public:
  int32_t onTriHit(const ePoint3& point, eNode*, int32_t, const float*) override {
    const ePoint3 d = _to - _from;
    const float t = dot(toWorld(point) - _from, d) / dot(d, d);
    if (t < nearest) nearest = t;
    return 0;
  }
  float nearest = 2;
};

class BulletNearest : public btTriangleRaycastCallback {
 public:
  using btTriangleRaycastCallback::btTriangleRaycastCallback;
  // The returned fraction becomes the limit for later triangles.
  btScalar reportHit(const btVector3&, btScalar fraction, int, int) override { return fraction; }
};

struct Segment {
  ePoint3 from, to;
};

// Nearest hit fractions (above 1: none).
using Engine = float (*)(eTriMesh* mesh, const Segment& s);

float engineProbe(eTriMesh* mesh, const Segment& s) {
  eVerticalTrace probe;
  probe._groundLimit = probe._ceilingLimit = kTop + 1;
  probe.traceScene(mesh, s.from, s.to);
  return probe.hasGround() ? (s.from.z - probe._groundPoint.z) / (s.from.z - s.to.z) : 2;
}

float engineSegment(eTriMesh* mesh, const Segment& s) {
  NearestTracer tracer;
  tracer.traceScene(mesh, s.from, s.to);
  return tracer.nearest;
}

float bulletRay(btBvhTriangleMeshShape& shape, const Segment& s) {
  const btVector3 from(s.from.x, s.from.y, s.from.z), to(s.to.x, s.to.y, s.to.z);
  BulletNearest callback(from, to);
  shape.performRaycast(&callback, from, to);
  return callback.m_hitFraction < 1 ? float(callback.m_hitFraction) : 2;
}

// Runs one set through both; false when too many rays disagree.
bool compare(BenchReport& report, const char* what, eTriMesh* mesh, btBvhTriangleMeshShape& shape,
             const std::vector<Segment>& rays, Engine engine) {
  std::vector<float> mine(rays.size()), theirs(rays.size());
  resetABStats();
  for (size_t i = 0; i < rays.size(); ++i) mine[i] = engine(mesh, rays[i]);
  const ABStat walked = theABStat;
  const double engineSeconds = bestOf(kRuns, [&] {
    for (size_t i = 0; i < rays.size(); ++i) mine[i] = engine(mesh, rays[i]);
  });
  const double bulletSeconds = bestOf(kRuns, [&] {
    for (size_t i = 0; i < rays.size(); ++i) theirs[i] = bulletRay(shape, rays[i]);
  });
  int hits = 0, differ = 0;
  for (size_t i = 0; i < rays.size(); ++i) {
    hits += mine[i] <= 1;
    const bool same = (mine[i] > 1 && theirs[i] > 1) || (mine[i] <= 1 && theirs[i] <= 1 && std::fabs(mine[i] - theirs[i]) <= 1e-3f);
    differ += !same;
  }
  const double n = double(rays.size());
  report.rate(what, "rays/s", n / engineSeconds, n / bulletSeconds, differ <= int(n * 1e-4));
  std::printf("  %zu rays, %d hit; nearest hits differing by more than 1e-3 of the length: %d\n", rays.size(), hits,
              differ);
  std::printf("  per ray: %.1f tree nodes entered, %.1f triangles tested, %.1f rejected by their box\n",
              walked.isectABBox / n, walked.triBoxCountS / n, walked.triBoxCountF / n);
  return differ <= int(n * 1e-4);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const int rays = sizeArgument(argc, argv, 1, 200000, "[rays]");
  coreStartup();
  const std::vector<ePoint3> corners = buildLevel();
  const int32_t count = int32_t(corners.size());
  eRef<eGeoSet> set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS);
  set->setVertexCount(count);
  for (int32_t i = 0; i < count; ++i) set->_positions[0]->data[i] = ePoint4(corners[size_t(i)], 1);
  Clock::time_point t = Clock::now();
  buildABBTree(set);
  const double engineBuild = secondsSince(t);
  eRef<eTriMesh> mesh = new eTriMesh;
  mesh->setGeoSet(set);

  BulletLevel level(*set);
  t = Clock::now();
  btBvhTriangleMeshShape shape(level.array(), true, true);
  const double bulletBuild = secondsSince(t);
  std::printf("level: %d triangles, %d rays per case, best of %d runs\n", count / 3, rays, kRuns);
  BenchReport report(BenchReport::kPeer, "Bullet's btBvhTriangleMeshShape (quantized BVH) over the same triangles");

  std::mt19937 random(11);
  const float extent = float(kGrid - 1) * kCell;
  std::uniform_real_distribution<float> across(0, extent), height(-50, 150), reach(-150, 150);
  std::vector<Segment> probes(static_cast<size_t>(rays)), segments(probes.size());
  for (Segment& s : probes) {
    const float x = across(random), y = across(random);
    s = {ePoint3(x, y, kTop), ePoint3(x, y, kBottom)};
  }
  for (Segment& s : segments) {
    s.from = ePoint3(across(random), across(random), height(random));
    s.to = s.from + ePoint3(reach(random), reach(random), reach(random));
  }
  const bool probesAgree = compare(report, "vertical ground probes", mesh, shape, probes, engineProbe);
  const bool segmentsAgree = compare(report, "random segments", mesh, shape, segments, engineSegment);
  report.time("tree build", "ms", engineBuild * 1e3, bulletBuild * 1e3, probesAgree && segmentsAgree);
  return report.exitCode();
}
