/*
 * Registers the controller base types, keeps the live-controller count, and defines the per-type
 * value rules and the generic evaluation that concrete controllers inherit. evaluate(animate)
 * reads the newest state's in-track time. evaluateDelta evaluates at the previous and current
 * overall times and joins the two with changeOf. The explicit instantiations at the end let other
 * files link these template bodies.
 */
#include "anim/Ctrl.h"

#include <string>

#include "anim/AnimState.h"
#include "anim/Animate.h"
#include "core/math/SRP.h"

E_DEFINE_CLASS(eCtrlBase, "eCtrlBase", 0x00009001, &eRefCounter::typeInfo, zeroFilled, noHandler)
E_DEFINE_TEMPLATE_CLASS(eCtrl<eSRP>, "eCtrl<eSRP>", 0x00009002, &eCtrlBase::typeInfo, abstract, noHandler)
E_DEFINE_TEMPLATE_CLASS(eCtrl<ePoint3>, "eCtrl<ePoint3>", 0x00009003, &eCtrlBase::typeInfo, abstract, noHandler)
E_DEFINE_TEMPLATE_CLASS(eCtrl<eQuat>, "eCtrl<eQuat>", 0x00009004, &eCtrlBase::typeInfo, abstract, noHandler)
E_DEFINE_TEMPLATE_CLASS(eCtrl<float>, "eCtrl<float>", 0x00009006, &eCtrlBase::typeInfo, abstract, noHandler)

int32_t eCtrlBase::IC = 0;

void eCtrlBase::dump(std::ostream& os, int32_t indent) const {
  os << std::string(size_t(indent), ' ') << "[" << getTypeInfo()->name << "] - ??? " << std::endl;
}

float changeOf(float a, float b) { return b - a; }
ePoint3 changeOf(const ePoint3& a, const ePoint3& b) { return b - a; }
eQuat changeOf(const eQuat& a, const eQuat& b) { return {b.x - a.x, b.y - a.y, b.z - a.z, b.w - a.w}; }
eSRP changeOf(const eSRP& a, const eSRP& b) { return eSRP::mulInverse(b, a); }

template <class T>
T noChange() {
  return T{};
}
// A transform change is a product (changeOf uses mulInverse), so no change is the identity
// transform rather than a value-initialized one.
template <>
eSRP noChange<eSRP>() {
  return eSRP::identity();
}
// These instantiations let other files link noChange and restValue for the remaining types; the
// specialized types need none.
template float noChange<float>();
template ePoint3 noChange<ePoint3>();
template eQuat noChange<eQuat>();

template <class T>
T restValue() {
  return T{};
}
template <>
eQuat restValue<eQuat>() {
  return eQuat::identity();
}
template <>
eSRP restValue<eSRP>() {
  return eSRP::identity();
}
template float restValue<float>();
template ePoint3 restValue<ePoint3>();

template <class T>
T eCtrl<T>::evaluate(const eAnimate* animate) const {
  // Without an animate, or without a newest state, the controller is evaluated at time 0.
  const eAnimState* state = animate ? animate->newestState() : nullptr;
  return evaluate(state ? state->citt : 0.0f);
}

template <class T>
T eCtrl<T>::evaluateDelta(const eAnimState* state) const {
  if (!state) return noChange<T>();
  return changeOf(evaluate(state->pott), evaluate(state->cott));
}

template <class T>
T eCtrl<T>::evaluateDelta(const eAnimate* animate) const {
  return evaluateDelta(animate ? animate->newestState() : nullptr);
}

template class eCtrl<float>;
template class eCtrl<ePoint3>;
template class eCtrl<eQuat>;
template class eCtrl<eSRP>;
