/*
 * Blends one child controller per animation track. Evaluating with a player walks its chain of
 * playing states, starting at its tail and following prev. For each state it evaluates that
 * state's child at the state's time and fades the result in by the state's weight. evaluateDelta
 * walks the chain the same way for the change between two times of each state. Each of the four
 * value types has its own blend: linear for scalars and points, slerp for rotations, and both per
 * part for SRP.
 */
#include "anim/MultiCtrl.h"

#include <bit>
#include <string>

#include "anim/AnimState.h"
#include "anim/Animate.h"
#include "core/io/Archive.h"

E_DEFINE_TEMPLATE_CLASS(eMultiCtrl<eSRPCtrl>, "eMultiCtrl<eSRPCtrl>", 0x00009010, &eCtrl<eSRP>::typeInfo, zeroFilled,
                        noHandler)
E_DEFINE_TEMPLATE_CLASS(eMultiCtrl<eFloatCtrl>, "eMultiCtrl<eFloatCtrl>", 0x00009012, &eCtrl<float>::typeInfo,
                        zeroFilled, noHandler)
E_DEFINE_TEMPLATE_CLASS(eMultiCtrl<ePoint3Ctrl>, "eMultiCtrl<ePoint3Ctrl>", 0x00009013, &eCtrl<ePoint3>::typeInfo,
                        zeroFilled, noHandler)
E_DEFINE_TEMPLATE_CLASS(eMultiCtrl<eRotationCtrl>, "eMultiCtrl<eRotationCtrl>", 0x00009014, &eCtrl<eQuat>::typeInfo,
                        zeroFilled, noHandler)

namespace {

// The newer value b faded in over a by its weight w.
float blend(float a, float b, float w) { return w * b + (1 - w) * a; }
// For example, blend(2, 6, 0.25) gives 0.25 × 6 + 0.75 × 2 = 3, the same form as the scalar blend.
ePoint3 blend(const ePoint3& a, const ePoint3& b, float w) { return a * (1 - w) + b * w; }
eQuat blend(const eQuat& a, const eQuat& b, float w) { return eQuat::slerp(a, b, w); }
eSRP blend(const eSRP& a, const eSRP& b, float w) {
  return {eQuat::slerp(a.rotation, b.rotation, w), a.position * (1 - w) + b.position * w,
          w * b.scale + (1 - w) * a.scale};
}

// Each value type starts the signature from its own constant.
template <class C>
constexpr uint32_t kMultiSignatureBase = 0;
template <>
constexpr uint32_t kMultiSignatureBase<eSRPCtrl> = uint32_t(-0x10391960);
template <>
constexpr uint32_t kMultiSignatureBase<eFloatCtrl> = 0x1DF8DCD4;
template <>
constexpr uint32_t kMultiSignatureBase<ePoint3Ctrl> = 0x59EA967C;
template <>
constexpr uint32_t kMultiSignatureBase<eRotationCtrl> = 0x77E37350;

}  // namespace

template <class C>
C* eMultiCtrl<C>::childOf(int32_t track) const {
  // A track out of range or with an empty entry falls back to entry 0, even when that entry is
  // null, so callers still check.
  if (track >= 0 && track < _ctrls.count && _ctrls[track]) return _ctrls[track];
  return _ctrls.count > 0 ? _ctrls[0].get() : nullptr;
}

template <class C>
typename eMultiCtrl<C>::T eMultiCtrl<C>::evaluate(float time) const {
  const C* first = childOf(0);
  return first ? first->evaluate(time) : restValue<T>();
}

template <class C>
typename eMultiCtrl<C>::T eMultiCtrl<C>::evaluate(const eAnimate* animate) const {
  const eAnimStateLink* link = animate ? animate->tail() : nullptr;
  // Without a player or a playing state, the value is child 0's at time 0.
  if (!link) return evaluate(0.0f);
  auto valueOf = [this](const eAnimState* s) {
    const C* child = childOf(s->aID);
    return child ? child->evaluate(s->citt) : restValue<T>();
  };
  T r = valueOf(link->state);
  // With two states of values 2 and 6, where the second's w is 0.25, r ends at 3. The starting
  // state's own w is never read.
  for (link = link->prev; link; link = link->prev) r = blend(r, valueOf(link->state), link->state->w);
  return r;
}

template <class C>
typename eMultiCtrl<C>::T eMultiCtrl<C>::evaluateDelta(const eAnimState* state) const {
  const C* child = state ? childOf(state->aID) : nullptr;
  if (!child) return noChange<T>();
  // The change runs from the value at pott to the value at cott; a state without a child
  // contributes noChange.
  return changeOf(child->evaluate(state->pott), child->evaluate(state->cott));
}

template <class C>
typename eMultiCtrl<C>::T eMultiCtrl<C>::evaluateDelta(const eAnimate* animate) const {
  const eAnimStateLink* link = animate ? animate->tail() : nullptr;
  if (!link) return noChange<T>();
  T r = evaluateDelta(link->state);
  for (link = link->prev; link; link = link->prev) r = blend(r, evaluateDelta(link->state), link->state->w);
  return r;
}

template <class C>
bool eMultiCtrl<C>::isAnimated() const {
  const C* first = _ctrls.count > 0 ? _ctrls[0].get() : nullptr;
  if (!first) return false;
  // Animated also when any child is animated or its value at 0 differs from child 0's. Only static
  // children all equal to child 0 give false.
  if (first->isAnimated()) return true;
  const T c0 = first->evaluate(0.0f);
  for (const eRef<C>& child : _ctrls)
    if (child && (child->isAnimated() || !(child->evaluate(0.0f) == c0))) return true;
  return false;
}

template <class C>
bool eMultiCtrl<C>::isSame(const eCtrlBase* other) const {
  if (other == this) return true;
  if (!other || !other->isKindOf(&eMultiCtrl::typeInfo)) return false;
  const eMultiCtrl* o = static_cast<const eMultiCtrl*>(other);
  if (_ctrls.count != o->_ctrls.count) return false;
  for (int32_t i = 0; i < _ctrls.count; ++i) {
    const C* a = _ctrls[i];
    const C* b = o->_ctrls[i];
    // An entry matches when both are null or when a->isSame(b) holds.
    if (a ? !a->isSame(b) : b != nullptr) return false;
  }
  return true;
}

template <class C>
uint32_t eMultiCtrl<C>::signature() const {
  // The count plus the type's constant is xored with a fixed value. Each child's signature, or 0
  // for an empty entry, is then xored with the hash rotated by 16 bits, so the children's order
  // changes the result.
  uint32_t h = (uint32_t(_ctrls.count) + kMultiSignatureBase<C>) ^ 0x9010u;
  for (const eRef<C>& child : _ctrls) h = (child ? child->signature() : 0) ^ std::rotl(h, 16);
  return h;
}

template <class C>
void eMultiCtrl<C>::dump(std::ostream& os, int32_t indent) const {
  // Prints one header line, then each non-null child indented by 2 more.
  os << std::string(size_t(indent), ' ') << "[" << this->getTypeInfo()->name << "]" << _ctrls.count << " keys"
     << std::endl;
  for (const eRef<C>& child : _ctrls)
    if (child) child->dump(os, indent + 2);
}

template <class C>
void eMultiCtrl<C>::serialize(eArchive& ar) {
  // Only the child list is stored.
  ar.serializeRefArray(_ctrls);
}

// The member definitions exist only in this file, so every value type used elsewhere must be
// instantiated here.
template class eMultiCtrl<eSRPCtrl>;
template class eMultiCtrl<eFloatCtrl>;
template class eMultiCtrl<ePoint3Ctrl>;
template class eMultiCtrl<eRotationCtrl>;
