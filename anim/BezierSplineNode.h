#pragma once
// A scene node holding Bezier splines (eBezierSplineNode, a node in the debug
// pass): paths for cameras, walkers and gadgets; a clone shares the splines.
// Every query uses the first spline: points, tangents, the world forms (through
// the node's nearest enclosing transform), advanceByDistance, findParamAtPlane,
// getKnotTag, getSplineBox with the once-per-run "has no splines." warning on
// the log stream. SplineDraw.cpp: the debug drawing (curve in the node's
// colour, white tangent arrows, tags at their knots).
#include <cstdint>
#include <ostream>

#include "anim/Spline.h"
#include "core/lang/Ref.h"
#include "scene/Node.h"

class eBezierSplineNode : public eNode {
  E_DECLARE_CLASS(eBezierSplineNode);

 public:
  static int32_t IC;  // live spline nodes
  // Whether the run has already warned of a node without splines.
  static bool warnedNoSplines;

  eBezierSplineNode();
  eBezierSplineNode(const eBezierSplineNode& source, eCloner& cloner);
  ~eBezierSplineNode() override;

  void serialize(eArchive& ar) override;
  // A new node sharing the same spline objects.
  eObject* clone(eCloner& cloner) override;
  void dump(std::ostream& os, int32_t indent) override;
  void innerDraw(eDrawContext& context) override;
  void computeBound() override;
  // The union of the splines' boxes; without splines an empty box and, once
  // per run, a warning.
  virtual void getSplineBox(eBox3& box);

  // Local space. A node without splines answers the origin and a zero tangent.
  ePoint3 getPoint(float t) const;
  ePoint3 getTangent(float t) const;
  // Through the enclosing transform's world transform; the tangent is only
  // rotated. A node outside every transform answers the local forms.
  ePoint3 getWorldPoint(float t);
  ePoint3 getWorldTangent(float t);
  // The parameter reached by moving distance along the curve from t
  // (backwards when negative), and in point the local point there. A
  // distance or parameter that is not finite moves nothing.
  float advanceByDistance(float t, float distance, ePoint3& point, float tolerance) const;
  // The parameter in [0, 1] whose world point lies across the curve from p:
  // bisection on the signed distance of p from the plane through the curve
  // point perpendicular to the curve (planeMode), or on the distance to that
  // point signed by the plane side.
  float findParamAtPlane(const ePoint3& p, float tolerance, bool planeMode);
  // The tag of a knot passed when the parameter moved from `from` to `to`.
  eString getKnotTag(float from, float to) const;

  TArray<eRef<eSpline3D>> _splines;

 private:
  const eSpline3D* first() const { return _splines.count > 0 ? _splines[0].get() : nullptr; }
};
