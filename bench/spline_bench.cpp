// spline_bench: getPoint and advanceByDistance calls per second on a 20-knot
// spline, beside a plain loop that evaluates the same cubic segments
// directly from an array of control points, measured in the same run.
#include <cmath>
#include <cstdio>

#include "anim/BezierSplineNode.h"
#include "bench_timing.h"

namespace {

constexpr int kKnots = 20;
constexpr int kPoints = 4000000;
constexpr int kAdvances = 200000;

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

// Parameters sweeping (0, 1) without landing on the ends.
float sweep(int n, int count) { return (float(n) + 0.5f) / float(count); }

}  // namespace

int main() {
  Segment segments[kKnots - 1];
  eRef<eBezierSplineNode> node = makePath(segments);
  const eBezierSplineNode& path = *node;
  std::printf("%i-knot spline, %.1f units long\n", kKnots, double(path._splines[0]->_length));

  float sink = 0;
  const double points = bestOf(3, [&] {
    for (int n = 0; n < kPoints; ++n) sink += path.getPoint(sweep(n, kPoints)).x;
  });
  const double plain = bestOf(3, [&] {
    for (int n = 0; n < kPoints; ++n) sink += plainPoint(segments, sweep(n, kPoints)).x;
  });
  const double pointRate = kPoints / points / 1e6, plainRate = kPoints / plain / 1e6;
  std::printf("getPoint           %8.2f M/s   plain cubic baseline %8.2f M/s   ratio %5.2f\n", pointRate, plainRate,
              plainRate / pointRate);

  // Steps of 1 to 60 units with a tolerance of 0.5, as walkers and cameras take them.
  ePoint3 at;
  const double advances = bestOf(3, [&] {
    for (int n = 0; n < kAdvances; ++n)
      sink += path.advanceByDistance(sweep(n, kAdvances) * 0.9f, float(1 + n % 60), at, 0.5f);
  });
  const double advanceRate = kAdvances / advances / 1e6;
  std::printf("advanceByDistance  %8.2f M/s   (%.0f plain cubic evaluations in the time of one)\n", advanceRate,
              plainRate / advanceRate);
  std::printf("(checksum %g)\n", double(sink));
  return 0;
}
