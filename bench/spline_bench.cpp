// spline_bench: getPoint and advanceByDistance calls per second on a 20-knot
// spline, beside plain loops over the same cubic segments kept in an array
// of control points, measured in the same run: the cubic evaluated
// directly, and a distance step walked by the same chords. No library
// does this job on these curves, so the baselines are floors. The answers
// compared: the points at every swept parameter, and where each step ends.
// Arguments: points (default 4000000), steps (default 200000).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "anim/BezierSplineNode.h"
#include "bench_report.h"
#include "bench_timing.h"

namespace {

constexpr int kKnots = 20;

struct Segment {
  ePoint3 a, b, c, d;
};

eRef<eBezierSplineNode> makePath(Segment* segments) {
  eRef<eSpline3D> s = new eSpline3D;
  for (int i = 0; i < kKnots; ++i) {
    const float f = float(i);
    const ePoint3 p(100 * f, 80 * std::sin(f * 0.9f), 15 * std::cos(f * 0.4f));
    const ePoint3 handle(30, 20 * std::cos(f * 0.9f), 0);
    s->addKnot(p, p - handle, p + handle, eString());
  }
  s->computeLength();
  for (int i = 0; i + 1 < kKnots; ++i)
    segments[i] = {s->_knots[i].position, s->_knots[i].outHandle, s->_knots[i + 1].inHandle, s->_knots[i + 1].position};
  eRef<eBezierSplineNode> node = new eBezierSplineNode;
  node->_splines.append(s);
  return node;
}

// The baseline: the segment by index, then the cubic in Bernstein form.
ePoint3 plainPoint(const Segment* segments, float t) {
  const float scaled = t * (kKnots - 1);
  int i = int(scaled);
  if (i > kKnots - 2) i = kKnots - 2;
  const float u = scaled - float(i), v = 1 - u;
  const Segment& s = segments[i];
  return s.a * (v * v * v) + s.b * (3 * u * v * v) + s.c * (3 * u * u * v) + s.d * (u * u * u);
}

// The floor of a distance step: the engine's walk (chords of a step in
// parameter sized from the distance, halved when they pass the goal, each
// chord measured from the last point computed, so a step can go past its
// distance by more than the tolerance) over the plain cubic, for forward
// steps on a curve longer than 100 units.
float plainAdvance(const Segment* segments, float length, float t, float distance, ePoint3& at, float tolerance) {
  float step = distance < 1 ? 1 / length : distance / length * 0.6f;
  float travelled = 0;
  ePoint3 prev = plainPoint(segments, t);
  for (;;) {
    t += step;
    const ePoint3 cur = plainPoint(segments, t);
    float d = (cur - prev).length();
    if (!(d > 0.000001f)) break;
    if (t >= 1 && travelled + d < distance) {
      t = 1;
      break;
    }
    if (travelled + d >= distance) {
      if (std::fabs(distance - travelled) < tolerance) break;
      t -= step;
      step *= 0.5f;
      d = 0;
    }
    travelled += d;
    prev = cur;
  }
  at = plainPoint(segments, t);
  return t;
}

// Parameters sweeping (0, 1) without landing on the ends.
float sweep(int n, int count) { return (float(n) + 0.5f) / float(count); }

}  // namespace

int main(int argc, char** argv) {
  const int points = sizeArgument(argc, argv, 1, 4000000, "[points [steps]]");
  const int advances = sizeArgument(argc, argv, 2, 200000, "[points [steps]]");
  Segment segments[kKnots - 1];
  eRef<eBezierSplineNode> node = makePath(segments);
  const eBezierSplineNode& path = *node;
  const float length = path._splines[0]->_length;
  std::printf("%i-knot spline, %.1f units long, best of 3 runs\n", kKnots, double(length));
  BenchReport report(BenchReport::kFloor, "plain loops over the same cubic segments");

  float sink = 0;
  const double engine = bestOf(3, [&] {
    for (int n = 0; n < points; ++n) sink += path.getPoint(sweep(n, points)).x;
  });
  const double plain = bestOf(3, [&] {
    for (int n = 0; n < points; ++n) sink += plainPoint(segments, sweep(n, points)).x;
  });
  float farthest = 0;
  for (int n = 0; n < points; n += 97)
    farthest = std::max(farthest, (path.getPoint(sweep(n, points)) - plainPoint(segments, sweep(n, points))).length());
  report.rate("getPoint", "M/s", points / engine / 1e6, points / plain / 1e6, farthest < 1e-3f);

  // Steps of 1 to 60 units with a tolerance of 0.5, as walkers and cameras take them.
  auto stepStart = [&](int n) { return sweep(n, advances) * 0.9f; };
  auto stepLength = [](int n) { return float(1 + n % 60); };
  ePoint3 at;
  const double steps = bestOf(3, [&] {
    for (int n = 0; n < advances; ++n) sink += path.advanceByDistance(stepStart(n), stepLength(n), at, 0.5f);
  });
  const double plainSteps = bestOf(3, [&] {
    for (int n = 0; n < advances; ++n) sink += plainAdvance(segments, length, stepStart(n), stepLength(n), at, 0.5f);
  });
  // The walks' decisions at the tolerance's edge can fall differently from
  // float rounding between the two cubics; such steps end a chord apart.
  int32_t apart = 0, compared = 0;
  for (int n = 0; n < advances; n += 7, ++compared) {
    ePoint3 mine, theirs;
    path.advanceByDistance(stepStart(n), stepLength(n), mine, 0.5f);
    plainAdvance(segments, length, stepStart(n), stepLength(n), theirs, 0.5f);
    apart += (mine - theirs).length() > 1e-2f;
  }
  report.rate("advanceByDistance", "M/s", advances / steps / 1e6, advances / plainSteps / 1e6, apart * 1000 <= compared);
  std::printf("  %d of %d step ends more than 0.01 apart\n", apart, compared);
  std::printf("(checksum %g)\n", double(sink));
  return report.exitCode();
}
