#pragma once
// Controllers that assemble one value from sub-controllers evaluated at the
// same time: a transform from scale, rotation and position, a point from
// three coordinates, a rotation from three Euler angles.
//
// A missing coordinate or angle controller counts as 0. isSame and signature of
// Euler rotations ignore the order code (eulerToQuat, eEulerOrder), so nothing
// may share controllers by them without comparing the order.
#include "anim/Ctrl.h"
#include "core/lang/Ref.h"
#include "core/math/SRP.h"

class eSRPCombineCtrl : public eCtrl<eSRP> {
  E_DECLARE_CLASS(eSRPCombineCtrl);

 public:
  eSRPCombineCtrl() = default;
  eSRPCombineCtrl(const eSRPCombineCtrl& source, eCloner& cloner);

  using eCtrl<eSRP>::evaluate;
  // A missing position is the origin, a missing rotation none, a missing scale 1.
  eSRP evaluate(float time) const override;
  bool isAnimated() const override;
  bool isSame(const eCtrlBase* other) const override;
  uint32_t signature() const override;
  void dump(std::ostream& os, int32_t indent) const override;
  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;

  void setPosCtrl(eCtrl<ePoint3>* ctrl) { _posCtrl = ctrl; }
  void setRotCtrl(eCtrl<eQuat>* ctrl) { _rotCtrl = ctrl; }
  void setSclCtrl(eCtrl<float>* ctrl) { _sclCtrl = ctrl; }
  eCtrl<ePoint3>* getPosCtrl() const { return _posCtrl; }
  eCtrl<eQuat>* getRotCtrl() const { return _rotCtrl; }
  eCtrl<float>* getSclCtrl() const { return _sclCtrl; }

  eRef<eCtrl<float>> _sclCtrl;
  eRef<eCtrl<eQuat>> _rotCtrl;
  eRef<eCtrl<ePoint3>> _posCtrl;
};

class eXYZPoint3Ctrl : public eCtrl<ePoint3> {
  E_DECLARE_CLASS(eXYZPoint3Ctrl);

 public:
  eXYZPoint3Ctrl() = default;
  eXYZPoint3Ctrl(eCtrl<float>* x, eCtrl<float>* y, eCtrl<float>* z) : _xCtrl(x), _yCtrl(y), _zCtrl(z) {}
  eXYZPoint3Ctrl(const eXYZPoint3Ctrl& source, eCloner& cloner);

  using eCtrl<ePoint3>::evaluate;
  // A missing coordinate controller gives 0.
  ePoint3 evaluate(float time) const override;
  bool isAnimated() const override;
  bool isSame(const eCtrlBase* other) const override;
  uint32_t signature() const override;
  void dump(std::ostream& os, int32_t indent) const override;
  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;

  eRef<eCtrl<float>> _xCtrl;
  eRef<eCtrl<float>> _yCtrl;
  eRef<eCtrl<float>> _zCtrl;
};

// Packed Euler order: axis indices i, j, k in bits 0-1, 2-3, 4-5 (0 x, 1 y, 2 z),
// then the odd-parity, rotating-frame and repetition bits.
enum eEulerOrder : int32_t {
  EULER_ODD_PARITY = 0x40,
  EULER_ROTATING_FRAME = 0x80,
  EULER_REPETITION = 0x100,
  EULER_XYZ_STATIC = 0x24,
};

// Three binary angles (65536 to the full turn) to a quaternion.
eQuat eulerToQuat(int32_t a0, int32_t a1, int32_t a2, int32_t order);

class eXYZEulerRotation : public eCtrl<eQuat> {
  E_DECLARE_CLASS(eXYZEulerRotation);

 public:
  eXYZEulerRotation() = default;
  eXYZEulerRotation(eCtrl<float>* x, eCtrl<float>* y, eCtrl<float>* z, int32_t order)
      : _xCtrl(x), _yCtrl(y), _zCtrl(z), _order(order) {}
  eXYZEulerRotation(const eXYZEulerRotation& source, eCloner& cloner);

  using eCtrl<eQuat>::evaluate;
  // The angles in radians; a missing angle controller gives 0.
  eQuat evaluate(float time) const override;
  bool isAnimated() const override;
  // The order code takes no part in the comparison or the signature.
  bool isSame(const eCtrlBase* other) const override;
  uint32_t signature() const override;
  void dump(std::ostream& os, int32_t indent) const override;
  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;

  void setOrder(int32_t order) { _order = order; }

  eRef<eCtrl<float>> _xCtrl;
  eRef<eCtrl<float>> _yCtrl;
  eRef<eCtrl<float>> _zCtrl;
  int32_t _order = EULER_XYZ_STATIC;
};
