#pragma once
// The controller family: reference-counted objects that give one value of a
// fixed type as a function of animation time.
//
// The types are float, ePoint3, eQuat and eSRP: evaluate at the newest state,
// evaluateDelta, and the value rules per type (changeOf, noChange, restValue).
#include <cstdint>
#include <ostream>

#include "core/lang/Object.h"

class eAnimate;
class eAnimState;

class eCtrlBase : public eRefCounter {
  E_DECLARE_CLASS(eCtrlBase);

 public:
  static int32_t IC;  // live controllers

  eCtrlBase() { ++IC; }
  eCtrlBase(const eCtrlBase& source, eCloner& cloner) : eRefCounter(source, cloner) { ++IC; }
  ~eCtrlBase() override { --IC; }

  virtual void dump(std::ostream& os, int32_t indent) const;
  virtual bool isAnimated() const { return false; }
  virtual bool isSame(const eCtrlBase* other) const { return other == this; }
  virtual uint32_t signature() const { return getTypeInfo()->id; }
};

template <class T>
class eCtrl : public eCtrlBase {
  E_DECLARE_CLASS(eCtrl);

 public:
  using Value = T;

  eCtrl() = default;
  eCtrl(const eCtrl& source, eCloner& cloner) : eCtrlBase(source, cloner) {}

  // The value at the newest state's in-track time.
  virtual T evaluate(const eAnimate* animate) const;
  virtual T evaluate(float time) const = 0;
  // The change from the state's previous to its current overall time; the
  // identity change when there is no state.
  virtual T evaluateDelta(const eAnimState* state) const;
  virtual T evaluateDelta(const eAnimate* animate) const;
};

struct ePoint3;
struct eQuat;
struct eSRP;
E_DECLARE_TEMPLATE_CLASS(eCtrl<eSRP>);
E_DECLARE_TEMPLATE_CLASS(eCtrl<ePoint3>);
E_DECLARE_TEMPLATE_CLASS(eCtrl<eQuat>);
E_DECLARE_TEMPLATE_CLASS(eCtrl<float>);
typedef eCtrl<float> eFloatCtrl;
typedef eCtrl<ePoint3> ePoint3Ctrl;
typedef eCtrl<eQuat> eRotationCtrl;
typedef eCtrl<eSRP> eSRPCtrl;

// The value rules shared by the controllers, per value type.
// The change from a to b that evaluateDelta gives: a difference (for
// rotations a plain four-component one), for transforms b after the inverse of a.
float changeOf(float a, float b);
ePoint3 changeOf(const ePoint3& a, const ePoint3& b);
eQuat changeOf(const eQuat& a, const eQuat& b);
eSRP changeOf(const eSRP& a, const eSRP& b);
// No change at all, in the sense of changeOf.
template <class T>
T noChange();
template <>
eSRP noChange<eSRP>();
// The value of a missing controller: 0, the origin, no rotation, no transform.
template <class T>
T restValue();
template <>
eQuat restValue<eQuat>();
template <>
eSRP restValue<eSRP>();
