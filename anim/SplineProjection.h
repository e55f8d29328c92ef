#pragma once
// Root searches along a spline node's first curve: where a function of the
// parameter changes sign, and in particular where the plane through the curve
// point, normal to the curve, passes through a given point (the projection
// that the course cameras and the snowboard follow a spline with).
//
// Parameters are cyclic, for closed courses: a parameter that a step takes
// out of [0, 1) is brought back by adding or subtracting 1 once. Curve points
// are in the spline node's own space, compared with world positions: the
// course splines lie under no moved transform.
//
// Cost: at most 200 bracketing steps and 50 halvings, one evaluation of the
// function each (a curve point and tangent for a projection). A search that
// finds no change of sign, or does not converge, leaves the parameter as it was.
//
// findSplineRoot steps by 0.1 on a curve shorter than 100, else by 1 / length
// or |f| / length up to 0.2, and halves across the seam; projectOntoSpline
// finds the root of T . (point - P); projectedPoint gives an object's world
// position, tolerance 0.001.
#include "core/math/Point.h"

class eBezierSplineNode;
class eTransform;

// The searched function of the parameter, with the caller's argument.
using eSplineRootFunction = float (*)(const void* argument, float t);

// Steps from t toward the sign change of f (forward while f(t) is not
// negative), 0.1 at a time on a curve shorter than 100, else 1 / length, or
// |f(t)| / length up to 0.2 when |f(t)| is 1 or more; then halves the
// bracket until |f| < tolerance or it can shrink no further. A t or f(t) that
// is not finite moves nothing.
void findSplineRoot(float& t, const eBezierSplineNode& spline, const void* argument, eSplineRootFunction f,
                    float tolerance);

// The same with any callable of the parameter.
template <class F>
void findSplineRoot(float& t, const eBezierSplineNode& spline, const F& f, float tolerance) {
  findSplineRoot(
      t, spline, &f, [](const void* argument, float s) { return (*static_cast<const F*>(argument))(s); },
      tolerance);
}

// Moves t to where the plane through the curve point, normal to the curve,
// passes through point: the root of T(t) . (point - P(t)), T the unit tangent.
void projectOntoSpline(float& t, const eBezierSplineNode& spline, const ePoint3& point, float tolerance);

// Projects the object's world position (tolerance 0.001) and gives the curve
// point there in out.
void projectedPoint(float& t, ePoint3& out, const eTransform& object, const eBezierSplineNode& spline);
