#pragma once
// Splines for the tests: straight ones with their handles at a third and two
// thirds of each segment (so the curve moves evenly), and nodes holding them.
#include <initializer_list>

#include "anim/BezierSplineNode.h"

namespace splinetest {

// A straight segment from a to b, its handles a third of the way in from each end.
inline eRef<eSpline3D> straight(const ePoint3& a, const ePoint3& b, const char* tagA = "", const char* tagB = "") {
  eRef<eSpline3D> s = new eSpline3D;
  const ePoint3 third = (b - a) * (1.0f / 3);
  s->addKnot(a, a - third, a + third, eString(tagA));
  s->addKnot(b, b - third, b + third, eString(tagB));
  return s;
}

inline eRef<eBezierSplineNode> nodeWith(std::initializer_list<eSpline3D*> splines) {
  eRef<eBezierSplineNode> node = new eBezierSplineNode;
  for (eSpline3D* s : splines) node->_splines.append(s);
  return node;
}

}  // namespace splinetest
