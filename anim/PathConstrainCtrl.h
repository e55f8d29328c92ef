#pragma once
// A position controller that puts a node on a spline node's first curve
// (ePathConstrainCtrl), at the parameter its own percent controller gives
// (keyframed percentages move an object along a path); a NaN percentage is 0,
// with the message at most three times per run.
#include <cstdint>
#include <ostream>

#include "anim/BezierSplineNode.h"
#include "anim/Ctrl.h"
#include "core/lang/Ref.h"

class ePathConstrainCtrl : public eCtrl<ePoint3> {
  E_DECLARE_CLASS(ePathConstrainCtrl);

 public:
  // Messages left for a percentage that is not a number, in the whole run.
  static int32_t nanMessagesLeft;

  ePathConstrainCtrl() = default;
  explicit ePathConstrainCtrl(eBezierSplineNode* node) : _splineNode(node) {}
  ePathConstrainCtrl(const ePathConstrainCtrl& source, eCloner& cloner);

  using eCtrl<ePoint3>::evaluate;
  // The spline node's local point at the percentage; a percentage that is no
  // number counts as 0. Without a percent controller the percentage is 0,
  // without a spline node the point the origin.
  ePoint3 evaluate(float time) const override;
  bool isAnimated() const override { return true; }
  void dump(std::ostream& os, int32_t indent) const override;
  void serialize(eArchive& ar) override;
  // A new controller holding the same spline node and percent controller.
  eObject* clone(eCloner& cloner) override;

  eBezierSplineNode* getSplineNode() const { return _splineNode; }
  void setSplineNode(eBezierSplineNode* node) { _splineNode = node; }
  void setPercentCtrl(eCtrl<float>* ctrl) { _percentCtrl = ctrl; }
  float getPercent(float time) const { return _percentCtrl ? _percentCtrl->evaluate(time) : 0.0f; }
  bool isAtEnd(float time) const { return getPercent(time) > 0.999f; }

  eRef<eBezierSplineNode> _splineNode;
  eRef<eCtrl<float>> _percentCtrl;
};
