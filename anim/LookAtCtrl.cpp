/*
 * Turns and lifts bones of an actor through extra controllers placed on them. The look gadget
 * reads its settings from the state under its own name and finds its bone in the actor. It then
 * attaches a rotation wrapper there and, while enabled, passes turns to it. The neck gadget wraps
 * the neck bone's controller, or its pose, in a position wrapper whose z offset lifts the neck.
 * Each setter checks for a controller first and does nothing before begin. Each end unhooks its
 * wrapper from the bone's chain, drops both references and only then calls the Gadget base.
 */
#include "anim/LookAtCtrl.h"

#include <algorithm>
#include <iostream>

#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "jix/Actor.h"
#include "jix/ScriptError.h"
#include "jix/State.h"
#include "scene/Transform.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eLookAtCtrl, "eLookAtCtrl", 0x3C1A9205, &Gadget::typeInfo, plain, eLookAtCtrl::dispatcher)
E_DEFINE_CLASS(eGiraffeNeck, "eGiraffeNeck", 0x3C1A9212, &Gadget::typeInfo, plain, eGiraffeNeck::dispatcher)

namespace {

// The state's text under the gadget's name followed by suffix (".axis").
eString instanceKey(const eString& gadget, const char* suffix) { return gadget + suffix; }

// The first transform of that name in the actor's subtree, the actor
// included; null when the first node of that name is none or not a transform.
eTransform* findBone(Actor* actor, const char* name) { return eKindCast<eTransform>(findNode(actor, eString(name))); }

// Puts inner back as the bone's controller. A bone that had none gets the
// pose it had before the wrapper, not the wrapper's last result.
void restoreInner(eTransform* bone, eCtrl<eSRP>* inner, const eSRP& base) {
  // The inner controller goes back first; setLocal runs only when there is none to drive the bone.
  bone->setSRPCtrl(inner);
  if (!inner) bone->setLocal(base);
}

}  // namespace

void eBoneLink::set(eTransform* bone, Actor* owner) {
  _bone = bone;
  // clear passes null for both, which compares equal, so the count is dropped together with the
  // bone.
  _count = bone != owner ? bone : nullptr;
}

// Only enum messages get the list. isPostRotated, axis, maxAngle and boneName are declared without
// a field because begin reads them from the state. The other three are bound to members with
// defaults false, 0.2 and false.
int32_t eLookAtCtrl::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumBoolField("enabled", eField<&eLookAtCtrl::_enabled>(), false);
    e->enumStringProperty("isPostRotated", nullptr, true);
    e->enumStringProperty("axis", &eFloat::typeInfo, true);
    e->enumStringProperty("maxAngle", &eFloat::typeInfo, true);
    e->enumStringProperty("boneName", &eString2::typeInfo, true);
    e->enumFloatField("interpolationFactor", eField<&eLookAtCtrl::_interpolationFactor>(), 0.2f);
    e->enumBoolField("applyInWorld", eField<&eLookAtCtrl::_applyInWorld>(), false);
  }
  return noHandler(object, message);
}

void eLookAtCtrl::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // Cleared first so no controller from an earlier begin survives into this one.
  _ctrl = nullptr;
  _isPostRotated = state->getBool(instanceKey(_name, ".isPostRotated").c_str(), false);
  _axis = state->getInt(instanceKey(_name, ".axis").c_str(), 1);
  // Degrees become the 16-bit binary angle: the default 60 degrees is 60/360 × 65536, about 10923.
  _maxAngle = int16_t(binaryAngleOfDegrees(state->getFloat(instanceKey(_name, ".maxAngle").c_str(), 60)));
  const char* boneName = state->getString(instanceKey(_name, ".boneName").c_str(), "Dummy01");
  eTransform* bone = findBone(actor, boneName);
  if (!bone) scriptFatal("LookAtCtrl", 183, "no bone named : '%s' in actor : '%s'", boneName, actor->_name.c_str());
  // The bone may be the actor itself; the message is printed and begin goes on, with the link then
  // holding no count.
  if (bone == actor) std::cout << "#########CYLCLE eRef" << std::endl;
  _bone.set(bone, actor);

  _ctrl = attachExtraRotCtrl(bone);
  // _applyInWorld is read only here, so changing it later has no effect until the next begin.
  if (_applyInWorld) {
    _ctrl->setApplyInWorld(true);
    _ctrl->setWorldNode(bone->getParentTransform());
  }
  _ctrl->_postRotated = _isPostRotated;
}

void eLookAtCtrl::end(Actor* actor, State* state) {
  eTransform* bone = _bone.get();
  if (bone && _ctrl) {
    // The local references keep the wrapper and its inner controller counted through the rewiring
    // below.
    const eRef<eExtraRotMultiCtrl> ctrl = _ctrl;
    const eRef<eCtrl<eSRP>> inner = ctrl->_inner;
    eCtrl<eSRP>* current = bone->getSRPCtrl();
    // Three cases. If the wrapper is the bone's own controller, its inner controller goes back. If
    // a position wrapper sits on top, the rotation wrapper is cut out from under it. If any other
    // controller is on top, nothing is unhooked.
    if (current == ctrl.get()) {
      restoreInner(bone, inner, ctrl->_base);
    } else if (eExtraPosMultiCtrl* outer = eKindCast<eExtraPosMultiCtrl>(current)) {
      // Taken out of the middle of a chain; a position wrapper around
      // anything else is a chain this gadget does not know.
      if (outer->_inner.get() != ctrl.get()) error("problems");
      // The position wrapper now wraps whatever the rotation wrapper wrapped.
      outer->_inner = inner;
    }
  }
  _ctrl = nullptr;
  _bone.clear();
  Gadget::end(actor, state);
}

void eLookAtCtrl::update(eAnimate&) {
  // Turns given while disabled are dropped by setRotationIfEnabled, so nothing pulls the rotation
  // away from identity meanwhile.
  if (!_enabled && _ctrl) _ctrl->setRotation(eQuat::identity());
}

void eLookAtCtrl::applyProperties(State*) {
  // Unlike applyInWorld, the blend factor is pushed on every property pass and takes effect
  // without a new begin.
  if (_ctrl) _ctrl->_blend = _interpolationFactor;
}

void eLookAtCtrl::restart() {
  if (_ctrl) _ctrl->resetRotations();
}

void eLookAtCtrl::setRotationIfEnabled(const eQuat& q) {
  if (_ctrl && _enabled) _ctrl->setRotation(q);
}

void eLookAtCtrl::setRotationAngle(int16_t angle) { setRotationIfEnabled(axisTurn("axis", _axis, angle)); }

eQuat eLookAtCtrl::axisTurn(const char* property, int32_t axis, int32_t angle) {
  if (axis < 0 || axis > 2) error("%s %d is none of 0 (x), 1 (y), 2 (z)", property, axis);
  eAxisAngle turn;
  // The comparisons build a unit axis: axis 2 gives (0, 0, 1).
  turn.axis = ePoint3(axis == 0, axis == 1, axis == 2);
  turn.angle = angle;
  return turn.toQuat();
}

eQuat eLookAtCtrl::twoAxisTurn(int32_t first, int32_t secondAxis, int32_t second) {
  eQuat q;
  // The secondAxis turn is the left factor. For example, first 16384 about y (a quarter turn) and
  // second about x give the x turn applied after the y turn.
  return q.setProduct(axisTurn("secondAxis", secondAxis, second), axisTurn("axis", _axis, first));
}

int32_t eGiraffeNeck::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) e->enumStringProperty("neckName", &eString2::typeInfo, true);
  return noHandler(object, message);
}

void eGiraffeNeck::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // Gadget::begin still runs. A held wrapper makes begin return before anything else is installed.
  if (_ctrl) return;
  const char* neckName = state->getString(instanceKey(_name, ".neckName").c_str(), "Dummy01");
  eTransform* neck = findBone(actor, neckName);
  if (!neck) error("no bone named: '%s'", neckName);
  _neck.set(neck, actor);
  eCtrl<eSRP>* k = neck->getSRPCtrl();
  // A neck with a controller has it wrapped; one without has its current local pose wrapped, which
  // end gives back.
  _ctrl = k ? new eExtraPosMultiCtrl(k) : new eExtraPosMultiCtrl(neck->getLocal());
  _ctrl->setScaleMode(false);
  neck->setSRPCtrl(_ctrl);
  // setNeckHeight measures against this parent transform's world z.
  _ctrl->setReferenceNode(neck->getParentTransform());
}

void eGiraffeNeck::end(Actor* actor, State* state) {
  if (eTransform* neck = _neck.get(); neck && _ctrl) {
    // end expects its wrapper still on top of the neck's chain; any controller placed above it is
    // an error.
    if (neck->getSRPCtrl() != _ctrl.get()) error("problems");
    restoreInner(neck, _ctrl->_inner, _ctrl->_base);
  }
  _ctrl = nullptr;
  _neck.clear();
  Gadget::end(actor, state);
}

void eGiraffeNeck::setNeckHeight(float height, bool on) {
  if (!_ctrl) return;
  const eTransform* reference = _ctrl->getReferenceNode();
  const float z = reference ? reference->getWorld().position.z : 0;
  // For example, height 5 over a parent at z 3 gives an offset of 2, while height 2 gives max(−1,
  // 0) = 0. Without a reference node, z counts as 0.
  _ctrl->setOffset(0, 0, on ? std::max(height - z, 0.0f) : 0);
}

// The z offset last set, or 0 when no wrapper is held.
float eGiraffeNeck::getNeckExtension() const { return _ctrl ? _ctrl->getOffset().z : 0; }
