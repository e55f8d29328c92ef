#pragma once
// A bone rotation held at a set value: eExactRotCtrl, a registered rotation
// controller that returns its set rotation, installed in place of a bone's
// animated rotation while a movement mode turns the bone itself (the spring
// flight's align bone, the snowboard rider's lean).
#include "anim/Ctrl.h"
#include "core/math/Quat.h"

class eExactRotCtrl : public eCtrl<eQuat> {
  E_DECLARE_CLASS(eExactRotCtrl);

 public:
  using eCtrl<eQuat>::evaluate;
  // The set rotation at any time.
  eQuat evaluate(float) const override { return _rotation; }
  bool isAnimated() const override { return true; }

  eQuat _rotation = eQuat::identity();
};
