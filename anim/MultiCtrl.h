#pragma once
// Blend controllers: one child controller per animation track of the node's
// player; the playing states' children are blended by their fade weights.
//
// A state whose track has no child (or an empty entry) takes child 0, an empty
// list the rest value.
#include "anim/Ctrl.h"
#include "core/lang/Ref.h"
#include "core/lang/TArray.h"
#include "core/math/SRP.h"

template <class C>
class eMultiCtrl : public C {
  E_DECLARE_CLASS(eMultiCtrl);

 public:
  using T = typename C::Value;

  eMultiCtrl() = default;
  eMultiCtrl(const eMultiCtrl& source, eCloner& cloner) : C(source, cloner), _ctrls(source._ctrls) {}

  // Blended over the playing states, oldest first; the oldest state's weight is not used.
  T evaluate(const eAnimate* animate) const override;
  // Child 0's value.
  T evaluate(float time) const override;
  T evaluateDelta(const eAnimState* state) const override;
  T evaluateDelta(const eAnimate* animate) const override;
  bool isAnimated() const override;
  bool isSame(const eCtrlBase* other) const override;
  uint32_t signature() const override;
  void dump(std::ostream& os, int32_t indent) const override;
  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override { return new eMultiCtrl(*this, cloner); }

  // The controller of a track; a track without one (or an empty entry) takes
  // child 0, null when there is none either.
  C* childOf(int32_t track) const;

  TArray<eRef<C>> _ctrls;  // entry i animates track i
};

E_DECLARE_TEMPLATE_CLASS(eMultiCtrl<eSRPCtrl>);
E_DECLARE_TEMPLATE_CLASS(eMultiCtrl<eFloatCtrl>);
E_DECLARE_TEMPLATE_CLASS(eMultiCtrl<ePoint3Ctrl>);
E_DECLARE_TEMPLATE_CLASS(eMultiCtrl<eRotationCtrl>);
