#pragma once
// The controller family: reference-counted objects that give one value of a
// fixed type as a function of animation time.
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
typedef eCtrl<float> eFloatCtrl;
typedef eCtrl<ePoint3> ePoint3Ctrl;
typedef eCtrl<eQuat> eRotationCtrl;
typedef eCtrl<eSRP> eSRPCtrl;
