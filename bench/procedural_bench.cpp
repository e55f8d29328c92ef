// procedural_bench: updates per second of every image evaluator on a 256 x 256
// bitmap beside a plain memcpy of the same pixels, and water applies on
// 10 000 vertices beside a plain vertex loop of the same size, in the same run.
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_timing.h"
#include "core/lang/Startup.h"
#include "render/DrawContext.h"
#include "render/TexImageEvaluator.h"
#include "render/WaterTexGen.h"
#include "scene/GeoSet.h"

namespace {

constexpr int32_t kSide = 256;
constexpr int kUpdates = 200;
constexpr int32_t kVertices = 10000;
constexpr int kApplies = 500;
constexpr int kRuns = 5;

eRef<eBitmap> image() {
  eRef<eBitmap> b = new eBitmap(kSide, kSide, eBitmap::RGBA8);
  for (int32_t i = 0; i < b->getDataSize(); ++i) b->_pixels[i] = uint8_t(i * 7 + (i >> 10));
  return b;
}

// Updates per second of one evaluator attached to a bitmap of its own.
double updatesPerSecond(eTexImageDeformer* evaluator) {
  eRef<eBitmap> b = image();
  b->_evaluator = evaluator;
  evaluator->attach(b);
  float time = 0;
  const double s = bestOf(kRuns, [&] {
    for (int u = 0; u < kUpdates; ++u) evaluator->evaluate(time += 1);
  });
  return kUpdates / s;
}

}  // namespace

int main() {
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
    for (int u = 0; u < kUpdates; ++u) {
      from[size_t(u)] = uint8_t(u);
      std::memcpy(to.data(), from.data(), from.size());
    }
  });
  const double copies = kUpdates / copy;
  std::printf("%i x %i RGBA8, %i updates, best of %i runs (updates/s)\n", kSide, kSide, kUpdates, kRuns);
  for (const auto& kind : kinds) {
    const double rate = updatesPerSecond(kind.evaluator);
    std::printf("%-22s %10.0f   memcpy baseline %10.0f   ratio %6.2f\n", kind.name, rate, copies, copies / rate);
  }

  // Water: 10 000 vertices of a 100 x 100 grid, 80 units apart.
  eRef<eDrawContext> context = new eDrawContext;
  eRef<eGeoSet> set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS);
  set->setVertexCount(kVertices);
  for (int32_t i = 0; i < kVertices; ++i) set->_positions[0]->data[i] = ePoint4(80.0f * (i % 100), 80.0f * (i / 100), 0, 1);
  eRef<eWaterTexGen> water = new eWaterTexGen(nullptr, set, 0);
  const double applying = bestOf(kRuns, [&] {
    for (int a = 0; a < kApplies; ++a) {
      context->_animTime = float(a) * 0.7f;
      water->apply(set);
    }
  });
  // The baseline: the same blend of two moments into positions only.
  const eGeoArray<ePoint4>& m0 = *water->_frames[3];
  const eGeoArray<ePoint4>& m1 = *water->_frames[4];
  const eGeoArray<ePoint4>& base = *water->_basePositions;
  eGeoArray<ePoint4>& out = *set->positions();
  const double plain = bestOf(kRuns, [&] {
    for (int a = 0; a < kApplies; ++a) {
      const float f = float(a % 8) / 8;
      for (int32_t i = 0; i < kVertices; ++i) {
        const float h = m0.data[i].w * (1 - f) + m1.data[i].w * f;
        out.data[i] = ePoint4(base.data[i].x, base.data[i].y, base.data[i].z + h, 1);
      }
    }
  });
  auto perSecond = [](double s) { return kApplies * kVertices / s / 1e6; };
  std::printf("water, %i vertices   %8.2f M vertices/s   plain vertex loop %8.2f   ratio %5.2f\n", kVertices,
              perSecond(applying), perSecond(plain), applying / plain);
  std::printf("(checksum %g)\n", double(out.data[kVertices / 3].z + set->_colors->data[17].x));
  return 0;
}
