// procedural_bench: updates per second of every image evaluator on a 256 x 256
// bitmap beside a plain memcpy of the same pixels, and water applies on
// 10 000 vertices beside a plain loop doing the same blend, in the same run.
// No library makes these pictures or waves, so the baselines are floors; a
// memcpy only moves the pixels an evaluator computes, so its ratio is a lower
// bound on the evaluator's cost and no speed result. The answers compared: an
// evaluator's pixels are the same when it runs again from the same start and
// times (the copy must equal its source), and the water's positions, normals
// and colours equal the plain loop's.
// Arguments: updates per evaluator (default 200), water applies (default 500).
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_report.h"
#include "bench_timing.h"
#include "core/lang/Startup.h"
#include "render/DrawContext.h"
#include "render/TexImageEvaluator.h"
#include "render/WaterTexGen.h"
#include "scene/GeoSet.h"

namespace {

constexpr int32_t kSide = 256;
constexpr int32_t kVertices = 10000;
constexpr int kRuns = 5;

eRef<eBitmap> image() {
  eRef<eBitmap> b = new eBitmap(kSide, kSide, eBitmap::RGBA8);
  for (int32_t i = 0; i < b->getDataSize(); ++i) b->_pixels[i] = uint8_t(i * 7 + (i >> 10));
  return b;
}

// The pixels of a fresh bitmap after `updates` of one evaluator at times 1, 2, ...
std::vector<uint8_t> evaluated(eTexImageDeformer* evaluator, int updates) {
  eRef<eBitmap> b = image();
  b->_evaluator = evaluator;
  evaluator->attach(b);
  for (int u = 1; u <= updates; ++u) evaluator->evaluate(float(u));
  b->_evaluator = nullptr;
  return std::vector<uint8_t>(b->_pixels, b->_pixels + b->getDataSize());
}

// Updates per second of one evaluator attached to a bitmap of its own.
double updatesPerSecond(eTexImageDeformer* evaluator, int updates) {
  eRef<eBitmap> b = image();
  b->_evaluator = evaluator;
  evaluator->attach(b);
  float time = 0;
  const double s = bestOf(kRuns, [&] {
    for (int u = 0; u < updates; ++u) evaluator->evaluate(time += 1);
  });
  b->_evaluator = nullptr;
  return updates / s;
}

}  // namespace

int main(int argc, char** argv) {
  const int updates = sizeArgument(argc, argv, 1, 200, "[updates [applies]]");
  const int applies = sizeArgument(argc, argv, 2, 500, "[updates [applies]]");
  coreStartup();
  // Its pictures of the source are written once per run: pretend they were.
  eHiperUnknownHybridTexEvaluator::sourceBuilt = true;
  eRef<eMotionBlurCombiner> combiner = new eMotionBlurCombiner;
  combiner->setLayers(new eImageMoverEvaluator, 3);
  const struct {
    const char* name;
    eRef<eTexImageDeformer> evaluator;
  } kinds[] = {
      {"sine waves", new eSineImageEvaluator},
      {"mover", new eImageMoverEvaluator},
      {"alpha gradient", new eImageMoverAlphaGradientEvaluator},
      {"rings", new eHiperUnknownTexEvaluator},
      {"alpha rotation", new eHiperUnknownAlphaRotateTexEvaluator},
      {"hybrid cycling", new eHiperUnknownHybridTexEvaluator},
      {"motion blur, 3 movers", combiner.get()},
  };

  std::vector<uint8_t> from(size_t(kSide) * kSide * 4, 1), to(from.size());
  const double copy = bestOf(kRuns, [&] {
    for (int u = 0; u < updates; ++u) {
      from[size_t(u) % from.size()] = uint8_t(u);
      std::memcpy(to.data(), from.data(), from.size());
    }
  });
  const double copies = updates / copy;
  const bool copied = to == from;
  std::printf("%i x %i RGBA8, %i updates, best of %i runs\n", kSide, kSide, updates, kRuns);
  BenchReport report(BenchReport::kFloor, "memcpy of the pixels; for water, the same blend as one plain loop");
  for (const auto& kind : kinds) {
    const double rate = updatesPerSecond(kind.evaluator, updates);
    const bool repeatable = evaluated(kind.evaluator, 5) == evaluated(kind.evaluator, 5);
    report.rate(kind.name, "updates/s", rate, copies, copied && repeatable);
  }

  // Water: 10 000 vertices of a 100 x 100 grid, 80 units apart.
  eRef<eDrawContext> context = new eDrawContext;
  eRef<eGeoSet> set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS);
  set->setVertexCount(kVertices);
  for (int32_t i = 0; i < kVertices; ++i) set->_positions[0]->data[i] = ePoint4(80.0f * (i % 100), 80.0f * (i / 100), 0, 1);
  eRef<eWaterTexGen> water = new eWaterTexGen(nullptr, set, 0);
  auto timeOf = [](int a) { return float(a) * 0.7f; };
  const double applying = bestOf(kRuns, [&] {
    for (int a = 0; a < applies; ++a) {
      context->_animTime = timeOf(a);
      water->apply(set);
    }
  });
  // The floor: the same blend of two moments into normals, positions and
  // colours, without the checks on the arrays' sizes.
  const eGeoArray<ePoint4>& base = *water->_basePositions;
  const eGeoArray<ePoint4>& up = *water->_baseNormals;
  std::vector<ePoint4> positions(static_cast<size_t>(kVertices)), normals(positions.size()), colours(positions.size());
  const double plain = bestOf(kRuns, [&] {
    for (int a = 0; a < applies; ++a) {
      const float t = timeOf(a) / 8;
      const int32_t i = int32_t(t);
      const float f = t - float(i);
      const ePoint4* m0 = water->_frames[i % eWaterTexGen::kMoments]->data;
      const ePoint4* m1 = water->_frames[(i + 1) % eWaterTexGen::kMoments]->data;
      for (int32_t j = 0; j < kVertices; ++j) {
        const ePoint4 &p = m0[j], &q = m1[j];
        const ePoint4 v(p.x * (1 - f) + q.x * f, p.y * (1 - f) + q.y * f, p.z * (1 - f) + q.z * f,
                        p.w * (1 - f) + q.w * f);
        const ePoint4 n(0.6f * v.x + 0.4f * v.z, v.y, 0.4f * v.x + 0.6f * v.z, normals[size_t(j)].w);
        normals[size_t(j)] = n;
        const ePoint4 &b = base.data[j], &u = up.data[j];
        positions[size_t(j)] = ePoint4(b.x + u.x * v.w, b.y + u.y * v.w, b.z + u.z * v.w, b.w);
        const float c = n.x + 0.4f;
        colours[size_t(j)] = ePoint4(c, c, c, 1);
      }
    }
  });
  bool same = set->_colors && set->_colors->count >= kVertices;
  for (int32_t j = 0; same && j < kVertices; ++j) {
    const ePoint4 &n = set->normals()->data[j], &pn = normals[size_t(j)];
    same = set->positions()->data[j] == positions[size_t(j)] && set->_colors->data[j] == colours[size_t(j)] &&
           n.x == pn.x && n.y == pn.y && n.z == pn.z;
  }
  auto perSecond = [&](double s) { return applies * kVertices / s / 1e6; };
  report.rate("water, 10000 vertices", "M vertices/s", perSecond(applying), perSecond(plain), same);
  return report.exitCode();
}
