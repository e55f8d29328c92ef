#include "anim/SplineProjection.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "anim/BezierSplineNode.h"
#include "scene/Transform.h"

namespace {

constexpr int32_t kBracketSteps = 200;
constexpr int32_t kHalvings = 50;

// Once: a step leaves [0, 1) by less than a whole turn. A value just below 0
// plus 1 rounds to 1, the same place on a closed course as 0, which is kept
// inside the range.
float wrapParameter(float t) {
  if (t < 0) {
    t += 1;
    return t < 1 ? t : 0;
  }
  if (t >= 1) return t - 1;
  return t;
}

// Zero counts with the positive side, as it does for the direction of the
// first step.
bool negative(float v) { return v < 0; }

// The middle of the bracket, taken across the seam when its ends lie half a
// turn or more apart.
float bracketMiddle(float a, float b) {
  if (std::fabs(a - b) < 0.5f) return (a + b) / 2;
  if (a > b)
    a -= 1;
  else
    b -= 1;
  return wrapParameter((a + b) / 2);
}

float firstCurveLength(const eBezierSplineNode& spline) {
  return spline._splines.count > 0 && spline._splines[0] ? spline._splines[0]->_length : 0;
}

}  // namespace

void findSplineRoot(float& t, const eBezierSplineNode& spline, const void* argument, eSplineRootFunction f,
                    float tolerance) {
  const float f0 = f(argument, t);
  if (!std::isfinite(t) || !std::isfinite(f0)) return;
  const float length = firstCurveLength(spline);
  // Short curves (and a length that is no number) step by tenths.
  float step = 0.1f;
  if (length >= 100) step = std::fabs(f0) < 1 ? 1 / length : std::min(std::fabs(f0) / length, 0.2f);
  if (negative(f0)) step = -step;

  float a = t, fa = f0, b = t;
  bool bracketed = false;
  for (int32_t i = 0; i < kBracketSteps; ++i) {
    b = wrapParameter(a + step);
    const float fb = f(argument, b);
    if (negative(fb) != negative(fa)) {
      bracketed = true;
      break;
    }
    a = b;
    fa = fb;
  }
  if (!bracketed) return;

  for (int32_t i = 0; i < kHalvings; ++i) {
    const float mid = bracketMiddle(a, b);
    const float fm = f(argument, mid);
    if (mid == a || mid == b || std::fabs(fm) < tolerance) {
      t = mid;
      return;
    }
    if (negative(fm) == negative(fa)) {
      a = mid;
      fa = fm;
    } else {
      b = mid;
    }
  }
}

void projectOntoSpline(float& t, const eBezierSplineNode& spline, const ePoint3& point, float tolerance) {
  findSplineRoot(
      t, spline,
      [&](float s) { return dot(spline.getTangent(s).normalized(), point - spline.getPoint(s)); }, tolerance);
}

void projectedPoint(float& t, ePoint3& out, const eTransform& object, const eBezierSplineNode& spline) {
  projectOntoSpline(t, spline, object.getWorld().position, 0.001f);
  out = spline.getPoint(t);
}
