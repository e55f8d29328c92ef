// Classifies bounding spheres and boxes against a perspective frustum under
// nested transforms and prints the rates beside OpenSceneGraph's polytope
// culling of the same spheres and boxes in the same run: its frustum made
// from the same six eye-space planes, carried into the volumes' space once
// per pass as its cull visitor does at a transform, then each volume tested
// there. Both sides' classes (outside, inside, crossing) are compared. The
// engine also sorts inside spheres by the guard band, work the peer lacks.
// The frustum tests touch no OpenGL state, so no window is opened.
// Arguments: volumes (default 8192), passes (default 200).
#include <osg/BoundingBox>
#include <osg/BoundingSphere>
#include <osg/Matrixf>
#include <osg/Polytope>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/WindowServices.h"
#include "bench_report.h"
#include "bench_timing.h"
#include "core/math/AxisAngle.h"
#include "core/math/Box3.h"
#include "core/math/Random.h"
#include "core/math/SRP.h"
#include "render/DrawContext.h"
#include "render/Observer.h"

namespace {

constexpr int kRuns = 5;
enum Class { kOutside, kInside, kCrossing };

float between(float low, float high) { return low + (high - low) * nextRandom(); }

// Inside the guard band (GB_INSIDE) still crosses the frustum.
Class engineClass(int32_t c) { return c == VF_OUTSIDE ? kOutside : c == VF_INSIDE ? kInside : kCrossing; }

// The peer's answer: outside, or inside when no plane is left crossing.
template <class Volume>
Class peerClass(osg::Polytope& frustum, const Volume& v) {
  if (!frustum.contains(v)) return kOutside;
  return frustum.getResultMask() == 0 ? kInside : kCrossing;
}

}  // namespace

int main(int argc, char** argv) {
  const int volumes = sizeArgument(argc, argv, 1, 8192, "[volumes [passes]]");
  const int passes = sizeArgument(argc, argv, 2, 200, "[volumes [passes]]");
  onReshape(640, 480);
  eRef<eDrawContext> context = new eDrawContext;
  eRef<eObserver> observer = new eObserver(ePoint3(0, -500, 200), 10);
  context->_observer = observer;
  context->_stack.reset();
  observer->apply();
  // Four nested node transforms below the view.
  for (int level = 0; level < 4; ++level) {
    context->_stack.push();
    context->_stack.multiply(eSRP{eAxisAngle{{0, 0, 1}, 1000 * (level + 1)}.toQuat(), {10, 20, -5}, 1.05f});
  }

  // Volumes around the frustum: inside, crossing and outside.
  const size_t count = static_cast<size_t>(volumes);
  std::vector<eSphere> spheres(count);
  std::vector<eBox3> boxes(count);
  std::vector<osg::BoundingSphere> peerSpheres(count);
  std::vector<osg::BoundingBox> peerBoxes(count);
  for (size_t i = 0; i < count; ++i) {
    const ePoint3 c(between(-3000, 3000), between(-1000, 6000), between(-2000, 2000));
    const float r = between(5, 400);
    spheres[i] = {c, r};
    boxes[i] = {c - ePoint3(r, r, r), c + ePoint3(r, r, r)};
    peerSpheres[i] = osg::BoundingSphere(osg::Vec3(c.x, c.y, c.z), r);
    peerBoxes[i] = osg::BoundingBox(c.x - r, c.y - r, c.z - r, c.x + r, c.y + r, c.z + r);
  }
  // The same eye-space planes; the matrix has the engine's memory layout, which is OpenGL's and so the peer's.
  osg::Polytope eyeFrustum;
  for (const ePlane& p : observer->_frustum) eyeFrustum.add(osg::Plane(p.x, p.y, p.z, p.w));
  const osg::Matrixf modelview(context->_stack.topMatrix().m);
  osg::Polytope local;

  std::vector<uint8_t> mine(count), theirs(count);
  auto report = [&](BenchReport& table, const char* name, double engine, double peer) {
    int32_t differ = 0, counts[3] = {};
    for (size_t i = 0; i < mine.size(); ++i) {
      differ += mine[i] != theirs[i];
      ++counts[mine[i]];
    }
    const double n = double(volumes) * passes / 1e6;
    table.rate(name, "M/s", n / engine, n / peer, differ == 0);
    std::printf("  %d outside, %d inside, %d crossing; %d classed otherwise by the peer\n", counts[kOutside],
                counts[kInside], counts[kCrossing], differ);
  };

  std::printf("cull_bench: %i volumes x %i passes, 4 nested transforms, 640x480 perspective, best of %d runs\n",
              volumes, passes, kRuns);
  BenchReport table(BenchReport::kPeer, "OpenSceneGraph osg::Polytope::contains on the same volumes");

  const double sphereTime = bestOf(kRuns, [&] {
    for (int p = 0; p < passes; ++p)
      for (size_t i = 0; i < spheres.size(); ++i) mine[i] = uint8_t(engineClass(context->classifySphere(spheres[i])));
  });
  const double peerSphereTime = bestOf(kRuns, [&] {
    for (int p = 0; p < passes; ++p) {
      local.setAndTransformProvidingInverse(eyeFrustum, modelview);
      for (size_t i = 0; i < peerSpheres.size(); ++i) theirs[i] = uint8_t(peerClass(local, peerSpheres[i]));
    }
  });
  report(table, "spheres", sphereTime, peerSphereTime);

  context->_frustumClass = GB_INSIDE;
  const double boxTime = bestOf(kRuns, [&] {
    for (int p = 0; p < passes; ++p)
      for (size_t i = 0; i < boxes.size(); ++i) mine[i] = uint8_t(engineClass(context->classifyBox(boxes[i])));
  });
  const double peerBoxTime = bestOf(kRuns, [&] {
    for (int p = 0; p < passes; ++p) {
      local.setAndTransformProvidingInverse(eyeFrustum, modelview);
      for (size_t i = 0; i < peerBoxes.size(); ++i) theirs[i] = uint8_t(peerClass(local, peerBoxes[i]));
    }
  });
  report(table, "boxes", boxTime, peerBoxTime);
  context->_observer = nullptr;
  return table.exitCode();
}
