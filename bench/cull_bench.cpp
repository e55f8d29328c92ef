// Classifies bounding spheres and boxes against a perspective frustum under
// nested transforms and prints the rates beside a plain loop of six plane
// distances per sphere over the same eye-space centres, in the same run.
// The frustum tests touch no OpenGL state, so no window is opened.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "app/WindowServices.h"
#include "bench_timing.h"
#include "core/math/AxisAngle.h"
#include "core/math/Box3.h"
#include "core/math/Random.h"
#include "core/math/SRP.h"
#include "render/DrawContext.h"
#include "render/Observer.h"

namespace {

constexpr int kVolumes = 8192;
constexpr int kPasses = 200;

float between(float low, float high) { return low + (high - low) * nextRandom(); }

}  // namespace

int main() {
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
  std::vector<eSphere> spheres(kVolumes);
  std::vector<eBox3> boxes(kVolumes);
  std::vector<ePoint3> eyeCentres(kVolumes);
  for (int i = 0; i < kVolumes; ++i) {
    const ePoint3 c(between(-3000, 3000), between(-1000, 6000), between(-2000, 2000));
    const float r = between(5, 400);
    spheres[size_t(i)] = {c, r};
    boxes[size_t(i)] = {c - ePoint3(r, r, r), c + ePoint3(r, r, r)};
    eyeCentres[size_t(i)] = context->_stack.topMatrix().transformPoint(c);
  }

  // Classes of one pass over the spheres and the boxes; spheres outside by the plain loop.
  int64_t sphereClasses[4] = {}, boxClasses[4] = {}, plainOutside = 0;
  const double sphereTime = bestOf(5, [&] {
    for (auto& c : sphereClasses) c = 0;
    for (int p = 0; p < kPasses; ++p)
      for (const eSphere& s : spheres) ++sphereClasses[context->classifySphere(s) >> 6];
  });
  context->_frustumClass = GB_INSIDE;
  const double boxTime = bestOf(5, [&] {
    for (auto& c : boxClasses) c = 0;
    for (int p = 0; p < kPasses; ++p)
      for (const eBox3& b : boxes) ++boxClasses[context->classifyBox(b) >> 6];
  });
  const float scale = context->_stack.getScale();
  const double plainTime = bestOf(5, [&] {
    plainOutside = 0;
    for (int p = 0; p < kPasses; ++p)
      for (int i = 0; i < kVolumes; ++i) {
        const ePoint3& c = eyeCentres[size_t(i)];
        const float r = spheres[size_t(i)].radius * scale;
        bool out = false;
        for (const ePlane& plane : observer->_frustum) out |= plane.distance(c) < -r;
        plainOutside += out;
      }
  });

  const double n = double(kVolumes) * kPasses;
  std::printf("cull_bench: %i volumes x %i passes, 4 nested transforms, 640x480 perspective\n", kVolumes, kPasses);
  std::printf("  classifySphere          %8.1f M/s\n", n / sphereTime / 1e6);
  std::printf("  classifyBox             %8.1f M/s\n", n / boxTime / 1e6);
  std::printf("  baseline: 6 dot products %8.1f M/s (eye-space centres, no transform)\n", n / plainTime / 1e6);
  const auto perPass = [](int64_t count) { return static_cast<long long>(count / kPasses); };
  std::printf("  spheres per pass: %lld outside (plain loop %lld), %lld inside, %lld guard band, %lld crossing\n",
              perPass(sphereClasses[0]), perPass(plainOutside), perPass(sphereClasses[1]), perPass(sphereClasses[2]),
              perPass(sphereClasses[3]));
  std::printf("  boxes per pass: %lld outside, %lld inside, %lld inherited, %lld crossing near or far\n",
              perPass(boxClasses[0]), perPass(boxClasses[1]), perPass(boxClasses[2]), perPass(boxClasses[3]));
  context->_observer = nullptr;
  return 0;
}
