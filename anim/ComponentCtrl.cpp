/*
 * Builds composite controllers from sub-controllers: a scale, rotation and position from three
 * controllers, a point from three float controllers, and a quaternion from three Euler angle
 * controllers. The shared helpers apply one rule set over the sub-controllers in field order:
 * animated when any is, same when every slot matches, and a signature mixed from each one present.
 * Clones copy the sub-controller references, so the clone shares them. The Euler rotation turns
 * radian angles into truncated binary angles and builds the quaternion from half-angle sines and
 * cosines.
 */
#include "anim/ComponentCtrl.h"

#include <bit>
#include <cmath>
#include <initializer_list>
#include <string>

#include "anim/BinaryAngle.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"

E_DEFINE_CLASS(eSRPCombineCtrl, "eSRPCombineCtrl", 0x00009020, &eCtrl<eSRP>::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eXYZPoint3Ctrl, "eXYZPoint3Ctrl", 0x00009030, &eCtrl<ePoint3>::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eXYZEulerRotation, "eXYZEulerRotation", 0x00009040, &eCtrl<eQuat>::typeInfo, zeroFilled, noHandler)

namespace {

using Subs = std::initializer_list<const eCtrlBase*>;

// The rules shared by the component controllers, over their sub-controllers
// in field order; missing ones are skipped.
bool anyAnimated(Subs subs) {
  for (const eCtrlBase* sub : subs)
    if (sub && sub->isAnimated()) return true;
  return false;
}

bool allSame(Subs mine, Subs theirs) {
  for (auto a = mine.begin(), b = theirs.begin(); a != mine.end(); ++a, ++b)
    if (*a ? !(*a)->isSame(*b) : *b != nullptr) return false;
  return true;
}

uint32_t mixSignatures(uint32_t h, Subs subs) {
  for (const eCtrlBase* sub : subs)
    if (sub) h = std::rotl(h, 16) ^ sub->signature();
  return h;
}

struct Named {
  const eCtrlBase* sub;
  const char* missing;
};

void dumpSubs(std::ostream& os, int32_t indent, std::initializer_list<Named> subs) {
  for (const Named& n : subs) {
    // A present sub prints at two more spaces of indent; a missing one prints its note at the
    // parent's indent.
    if (n.sub)
      n.sub->dump(os, indent + 2);
    else
      os << std::string(size_t(indent), ' ') << n.missing << std::endl;
  }
}

// A missing float controller reads as 0.
float valueOr0(const eCtrl<float>* ctrl, float time) { return ctrl ? ctrl->evaluate(time) : 0.0f; }

}  // namespace

// ---- eSRPCombineCtrl

eSRPCombineCtrl::eSRPCombineCtrl(const eSRPCombineCtrl& source, eCloner& cloner)
    : eCtrl<eSRP>(source, cloner), _sclCtrl(source._sclCtrl), _rotCtrl(source._rotCtrl), _posCtrl(source._posCtrl) {}

eObject* eSRPCombineCtrl::clone(eCloner& cloner) { return new eSRPCombineCtrl(*this, cloner); }

eSRP eSRPCombineCtrl::evaluate(float time) const {
  // Missing parts fall back to the origin, the identity rotation and scale 1.
  const ePoint3 position = _posCtrl ? _posCtrl->evaluate(time) : ePoint3();
  const eQuat rotation = _rotCtrl ? _rotCtrl->evaluate(time) : eQuat::identity();
  const float scale = _sclCtrl ? _sclCtrl->evaluate(time) : 1.0f;
  return {rotation, position, scale};
}

bool eSRPCombineCtrl::isAnimated() const { return anyAnimated({_sclCtrl, _rotCtrl, _posCtrl}); }

bool eSRPCombineCtrl::isSame(const eCtrlBase* other) const {
  if (other == this) return true;
  // isKindOf also admits objects of a derived type.
  if (!other || !other->isKindOf(&typeInfo)) return false;
  const auto* o = static_cast<const eSRPCombineCtrl*>(other);
  return allSame({_sclCtrl, _rotCtrl, _posCtrl}, {o->_sclCtrl, o->_rotCtrl, o->_posCtrl});
}

// The seed is the number this class is registered with.
uint32_t eSRPCombineCtrl::signature() const { return mixSignatures(0x9020, {_sclCtrl, _rotCtrl, _posCtrl}); }

void eSRPCombineCtrl::dump(std::ostream& os, int32_t indent) const {
  os << std::string(size_t(indent), ' ') << "[eSRPCombineCtrl] " << static_cast<const void*>(this) << std::endl;
  // Printed as position, rotation, scale, while the archive holds scale, rotation, position.
  dumpSubs(os, indent, {{_posCtrl, "no pos ctrl"}, {_rotCtrl, "no rot ctrl"}, {_sclCtrl, "no scl ctrl"}});
}

void eSRPCombineCtrl::serialize(eArchive& ar) {
  ar.serializeRef(_sclCtrl);
  ar.serializeRef(_rotCtrl);
  ar.serializeRef(_posCtrl);
}

// ---- eXYZPoint3Ctrl

eXYZPoint3Ctrl::eXYZPoint3Ctrl(const eXYZPoint3Ctrl& source, eCloner& cloner)
    : eCtrl<ePoint3>(source, cloner), _xCtrl(source._xCtrl), _yCtrl(source._yCtrl), _zCtrl(source._zCtrl) {}

eObject* eXYZPoint3Ctrl::clone(eCloner& cloner) { return new eXYZPoint3Ctrl(*this, cloner); }

ePoint3 eXYZPoint3Ctrl::evaluate(float time) const {
  const float x = valueOr0(_xCtrl, time);
  const float y = valueOr0(_yCtrl, time);
  const float z = valueOr0(_zCtrl, time);
  return {x, y, z};
}

bool eXYZPoint3Ctrl::isAnimated() const { return anyAnimated({_xCtrl, _yCtrl, _zCtrl}); }

bool eXYZPoint3Ctrl::isSame(const eCtrlBase* other) const {
  if (other == this) return true;
  if (!other || !other->isKindOf(&typeInfo)) return false;
  const auto* o = static_cast<const eXYZPoint3Ctrl*>(other);
  return allSame({_xCtrl, _yCtrl, _zCtrl}, {o->_xCtrl, o->_yCtrl, o->_zCtrl});
}

uint32_t eXYZPoint3Ctrl::signature() const { return mixSignatures(0x9030, {_xCtrl, _yCtrl, _zCtrl}); }

void eXYZPoint3Ctrl::dump(std::ostream& os, int32_t indent) const {
  os << std::string(size_t(indent), ' ') << "[eXYZPoint3Ctrl]" << std::endl;
  dumpSubs(os, indent, {{_xCtrl, "no X ctrl"}, {_yCtrl, "no Y ctrl"}, {_zCtrl, "no Z ctrl"}});
}

void eXYZPoint3Ctrl::serialize(eArchive& ar) {
  ar.serializeRef(_xCtrl);
  ar.serializeRef(_yCtrl);
  ar.serializeRef(_zCtrl);
}

// ---- eXYZEulerRotation

eQuat eulerToQuat(int32_t a0, int32_t a1, int32_t a2, int32_t order) {
  // A damaged order code may name axis 3: its component lands in a spare slot.
  const int32_t i = order & 3, j = (order >> 2) & 3, k = (order >> 4) & 3;
  float ti = float(a0), tj = float(a1), tk = float(a2);
  // A rotating frame swaps the first and third angles; odd parity negates the middle angle and, at
  // the end, the middle component.
  if (order & EULER_ROTATING_FRAME) std::swap(ti, tk);
  if (order & EULER_ODD_PARITY) tj = -tj;
  const double kBinaryRadians = 9.58738019107841e-05;
  // Half angles are truncated to whole binary units before conversion: 16383 halves to 8191.5,
  // used as 8191.
  const double hi = int32_t(ti * 0.5f) * kBinaryRadians;
  const double hj = int32_t(tj * 0.5f) * kBinaryRadians;
  const double hk = int32_t(tk * 0.5f) * kBinaryRadians;
  const float ci = float(std::cos(hi)), cj = float(std::cos(hj)), ck = float(std::cos(hk));
  const float si = float(std::sin(hi)), sj = float(std::sin(hj)), sk = float(std::sin(hk));
  const float cc = ci * ck, cs = ci * sk, sc = si * ck, ss = si * sk;
  // Four slots let a damaged axis code 3 write a slot that the result then drops.
  float a[4] = {0, 0, 0, 0};
  float w;
  // The repeated-axis form of the half-angle products; the other branch serves three distinct
  // axes.
  if (order & EULER_REPETITION) {
    a[i] = cj * (cs + sc);
    a[j] = sj * (cc + ss);
    a[k] = sj * (cs - sc);
    w = cj * (cc - ss);
  } else {
    a[i] = cj * sc - sj * cs;
    a[j] = cj * ss + sj * cc;
    a[k] = cj * cs - sj * sc;
    w = cj * cc + sj * ss;
  }
  if (order & EULER_ODD_PARITY) a[j] = -a[j];
  return {a[0], a[1], a[2], w};
}

eXYZEulerRotation::eXYZEulerRotation(const eXYZEulerRotation& source, eCloner& cloner)
    : eCtrl<eQuat>(source, cloner),
      _xCtrl(source._xCtrl),
      _yCtrl(source._yCtrl),
      _zCtrl(source._zCtrl),
      _order(source._order) {}

eObject* eXYZEulerRotation::clone(eCloner& cloner) { return new eXYZEulerRotation(*this, cloner); }

eQuat eXYZEulerRotation::evaluate(float time) const {
  // Radians to binary angles by the single-precision 65536 / 2 pi.
  const double kRadiansToBinary = 10430.3779296875;
  // For example, a float pi / 2 gives about 16383.99 in double, truncated to 16383.
  const int32_t a0 = truncateAngle(valueOr0(_xCtrl, time) * kRadiansToBinary);
  const int32_t a1 = truncateAngle(valueOr0(_yCtrl, time) * kRadiansToBinary);
  const int32_t a2 = truncateAngle(valueOr0(_zCtrl, time) * kRadiansToBinary);
  const eQuat q = eulerToQuat(a0, a1, a2, _order);
  return {q.x, q.y, q.z, -q.w};
}

bool eXYZEulerRotation::isAnimated() const { return anyAnimated({_xCtrl, _yCtrl, _zCtrl}); }

bool eXYZEulerRotation::isSame(const eCtrlBase* other) const {
  if (other == this) return true;
  if (!other || !other->isKindOf(&typeInfo)) return false;
  const auto* o = static_cast<const eXYZEulerRotation*>(other);
  return allSame({_xCtrl, _yCtrl, _zCtrl}, {o->_xCtrl, o->_yCtrl, o->_zCtrl});
}

uint32_t eXYZEulerRotation::signature() const { return mixSignatures(0x9040, {_xCtrl, _yCtrl, _zCtrl}); }

void eXYZEulerRotation::dump(std::ostream& os, int32_t indent) const {
  os << std::string(size_t(indent), ' ') << "[eXYZEulerRotation]" << std::endl;
  dumpSubs(os, indent, {{_xCtrl, "no X ctrl"}, {_yCtrl, "no Y ctrl"}, {_zCtrl, "no Z ctrl"}});
}

void eXYZEulerRotation::serialize(eArchive& ar) {
  ar.serializeRef(_xCtrl);
  ar.serializeRef(_yCtrl);
  ar.serializeRef(_zCtrl);
  // The order code follows the three sub-controllers in the archive.
  ar.serialize(_order);
}
