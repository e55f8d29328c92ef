// anim_bench: evaluations per second of 32-key float, point and rotation
// tracks over a sweep of times, each beside a plain linear interpolation
// over the same keys (binary search and lerp) measured in the same run.
// No library evaluates these tracks, and a lerp is less work than Hermite
// or Bezier curves, so the baseline is a floor. The answers compared: both
// sides give each key's value at its time, in the first cycle and the next.
// Argument: evaluations per track (default 4000000).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <type_traits>

#include "anim/LeafCtrl.h"
#include "bench/bench_report.h"
#include "core/lang/Ref.h"

namespace {

constexpr int kKeys = 32;
int evaluations = 4000000;
constexpr float kSpan = float(kKeys - 1) * 4;  // the keys' time range

float keyValue(int i) { return std::sin(float(i) * 0.7f); }

template <class K>
eRef<eLeafCtrl<K>> makeTrack(typename K::Value (*value)(int)) {
  eRef<eLeafCtrl<K>> track = new eLeafCtrl<K>;
  track->_outOfRangeBefore = track->_outOfRangeAfter = ORT_CYCLE;
  for (int i = 0; i < kKeys; ++i) {
    K k;
    k.time = float(i) * 4;
    k.value = k.inTangent = k.outTangent = value(i);
    track->_keys.append(k);
  }
  return track;
}

float floatAt(int i) { return keyValue(i); }
ePoint3 pointAt(int i) { return {keyValue(i), keyValue(i + 1), keyValue(i + 2)}; }
eQuat rotationAt(int i) {
  eQuat q{keyValue(i), keyValue(i + 1), keyValue(i + 2), 1};
  return q.normalize();
}

// The sweep runs 1.3 times over the range, so the wrapping mode is used too.
float sweepTime(int n) { return float(n) * (kSpan * 1.3f / float(evaluations)); }

// The baseline: the last key at or before t by binary search, then a lerp.
template <class K>
typename K::Value lerpAt(const eLeafCtrl<K>& track, float t) {
  t = std::fmod(t, kSpan);
  int lo = 0, hi = kKeys - 1;
  while (lo < hi) {
    const int mid = (lo + hi + 1) / 2;
    if (t >= track._keys[mid].time)
      lo = mid;
    else
      hi = mid - 1;
  }
  if (lo == kKeys - 1) return track._keys[lo].value;
  const K& a = track._keys[lo];
  const K& b = track._keys[lo + 1];
  const float u = (t - a.time) / (b.time - a.time);
  if constexpr (std::is_same_v<typename K::Value, eQuat>) {
    return {a.value.x + (b.value.x - a.value.x) * u, a.value.y + (b.value.y - a.value.y) * u,
            a.value.z + (b.value.z - a.value.z) * u, a.value.w + (b.value.w - a.value.w) * u};
  } else {
    return a.value + (b.value - a.value) * u;
  }
}

float sum(float v) { return v; }
float sum(const ePoint3& v) { return v.x + v.y + v.z; }
float sum(const eQuat& v) { return v.x + v.y + v.z + v.w; }

float difference(float a, float b) { return std::fabs(a - b); }
float difference(const ePoint3& a, const ePoint3& b) { return (a - b).length(); }
// Rotations: q and -q are the same.
float difference(const eQuat& a, const eQuat& b) {
  const float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  return 1 - std::min(1.0f, std::fabs(d));
}

template <class F>
double perSecond(F&& evaluateAt, float& sink) {
  const auto start = std::chrono::steady_clock::now();
  float total = 0;
  for (int n = 0; n < evaluations; ++n) total += sum(evaluateAt(sweepTime(n)));
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  sink += total;
  return evaluations / s / 1e6;
}

template <class K>
void measure(BenchReport& report, const char* name, typename K::Value (*value)(int), float& sink) {
  eRef<eLeafCtrl<K>> track = makeTrack<K>(value);
  const eLeafCtrl<K>& t = *track;
  const double tracks = perSecond([&](float time) { return t.evaluate(time); }, sink);
  const double lerps = perSecond([&](float time) { return lerpAt(t, time); }, sink);
  bool agreed = true;
  for (int cycle = 0; cycle < 2; ++cycle)
    for (int i = 0; i + 1 < kKeys; ++i) {
      const float time = float(i) * 4 + float(cycle) * kSpan;
      agreed = agreed && difference(t.evaluate(time), value(i)) < 1e-5f && difference(lerpAt(t, time), value(i)) < 1e-5f;
    }
  report.rate(name, "M/s", tracks, lerps, agreed);
}

}  // namespace

int main(int argc, char** argv) {
  evaluations = sizeArgument(argc, argv, 1, evaluations, "[evaluations]");
  std::printf("%i-key tracks, %i evaluations each over a cycling sweep\n", kKeys, evaluations);
  BenchReport report(BenchReport::kFloor, "binary search and a linear interpolation over the same keys");
  float sink = 0;
  measure<eFloatKey>(report, "float", floatAt, sink);
  measure<ePoint3Key>(report, "point", pointAt, sink);
  measure<eRotationKey>(report, "rotation", rotationAt, sink);
  std::printf("(checksum %g)\n", double(sink));
  return report.exitCode();
}
