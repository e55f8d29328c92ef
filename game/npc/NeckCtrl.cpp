/*
 * Turns an actor's neck bone toward a target, or toward the hero, on each update through the
 * controller inherited from eLookAtCtrl. begin reads keys made of the gadget name plus a suffix,
 * finds the neck bone and the optional reference bone, and activates the gadget. update takes a
 * horizontal angle against the reference's heading and a vertical elevation angle, adds an
 * optional wobble, multiplies each angle and holds it to its limits, applies the result, and then
 * runs the base update.
 */
#include "game/npc/NeckCtrl.h"

#include <algorithm>
#include <cmath>

#include "anim/Animate.h"
#include "app/GameServices.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "game/npc/HeadingTurn.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "scene/MsgArgs.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eNeckCtrl, "eNeckCtrl", 0x3BB4EFBE, &eLookAtCtrl::typeInfo, plain, eNeckCtrl::dispatcher)

namespace {

constexpr float kRadiansPerDegree = 0.01745329f;
// Below this much movement in a tick the hero counts as standing.
constexpr float kHeroMoveThreshold = 5;

// For example, neckKey("neck", ".pitchAxis") gives "neck.pitchAxis".
eString neckKey(const eString& gadget, const char* suffix) { return gadget + suffix; }

eTransform* findNeckBone(Actor* actor, const char* name) {
  return eKindCast<eTransform>(actor->findNodeByName(eString(name)));
}

// A multiplier used as a whole number. Held to a full turn so that the
// product with an angle stays well inside 64 bits; not a number gives 0.
int64_t wholeMultiplier(float m) {
  if (!(m == m)) return 0;
  // The cast truncates toward zero: 1.9 becomes 1, and 0.5 becomes 0, which flattens the angle to
  // 0 before the limits apply.
  return int64_t(std::clamp(m, -65536.0f, 65536.0f));
}

// angle x multiplier, held to the limits (degrees, truncated to binary units).
int32_t limitedAngle(int64_t angle, float multiplier, float minDegrees, float maxDegrees) {
  const int64_t scaled = angle * wholeMultiplier(multiplier);
  const int64_t low = degreeUnits(minDegrees), high = degreeUnits(maxDegrees);
  // For example, an angle of 30 degrees in units with multiplier 2 becomes 60 degrees in units and
  // is held to 45 by the default limits. If minDegrees is above maxDegrees, the low limit wins.
  return int32_t(std::max(low, std::min(high, scaled)));
}

}  // namespace

int32_t eNeckCtrl::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringProperty("enablePitch", nullptr, true);
    e->enumStringProperty("pitchAxis", &eFloat::typeInfo, true);
    e->enumStringProperty("pitchPostRotated", nullptr, true);
    e->enumFloatField("pitchMaxAngle", eField<&eNeckCtrl::pitchMaxAngle>(), 45);
    e->enumFloatField("pitchMinAngle", eField<&eNeckCtrl::pitchMinAngle>(), -45);
    e->enumFloatField("yawMaxAngle", eField<&eNeckCtrl::yawMaxAngle>(), 45);
    e->enumFloatField("yawMinAngle", eField<&eNeckCtrl::yawMinAngle>(), -45);
    e->enumFloatField("refOffset.x", eField<&eNeckCtrl::refOffsetX>(), 0);
    e->enumFloatField("refOffset.y", eField<&eNeckCtrl::refOffsetY>(), 0);
    e->enumFloatField("refOffset.z", eField<&eNeckCtrl::refOffsetZ>(), 0);
    e->enumStringField("referenceBone", eField<&eNeckCtrl::referenceBone>(), "");
    e->enumStringProperty("enableYaw", nullptr, true);
    e->enumStringProperty("yawPostRotated", nullptr, true);
    e->enumStringProperty("yawAxis", &eFloat::typeInfo, true);
    e->enumStringProperty("yawMult", &eFloat::typeInfo, true);
    e->enumStringProperty("pitchMult", &eFloat::typeInfo, true);
    e->enumFloatField("localTargetOffset.x", eField<&eNeckCtrl::localTargetOffsetX>(), 0);
    e->enumFloatField("localTargetOffset.y", eField<&eNeckCtrl::localTargetOffsetY>(), 0);
    e->enumFloatField("localTargetOffset.z", eField<&eNeckCtrl::localTargetOffsetZ>(), 0);
    e->enumBoolField("useProceduralAnimation", eField<&eNeckCtrl::useProceduralAnimation>(), false);
    e->enumFloatField("proceduralAnimationScale", eField<&eNeckCtrl::proceduralAnimationScale>(), 0.3f);
    e->enumFloatField("proceduralAnimationTempo", eField<&eNeckCtrl::proceduralAnimationTempo>(), 1);
    e->enumBoolField("targetOffsetApliedOnTargetMove", eField<&eNeckCtrl::targetOffsetApliedOnTargetMove>(), false);
    e->enumStatus("heroInsight", &eFloat::typeInfo);
    e->enumMessage("activate", nullptr);
    e->enumMessage("deactivate", nullptr);
    e->enumMessage("disablePitch", nullptr);
    e->enumMessage("enablePitch", nullptr);
    e->enumMessage("setTarget", &eTransform::typeInfo);
    return eLookAtCtrl::dispatcher(object, message);
  }
  eNeckCtrl* neck = static_cast<eNeckCtrl*>(object);
  if (!neck) return eLookAtCtrl::dispatcher(object, message);
  // This message toggle is separate from the "enablePitch" property read in applyProperties.
  // update applies the horizontal angle only when both are on.
  if (message->is("enablePitch")) {
    neck->_horizontalOn = true;
    return 1;
  }
  if (message->is("disablePitch")) {
    neck->_horizontalOn = false;
    return 1;
  }
  if (message->is("setTarget")) {
    neck->setTarget(eKindCast<eTransform>(refMsgObject(message)));
  } else if (message->is("activate")) {
    neck->_active = true;
  } else if (message->is("deactivate")) {
    neck->_active = false;
    // Resetting the rotation to identity keeps the bone from holding its last turn while update
    // returns early.
    if (neck->_ctrl) neck->_ctrl->setRotation(eQuat::identity());
  }
  return eLookAtCtrl::dispatcher(object, message);
}

void eNeckCtrl::begin(Actor* actor, State* state) {
  eLookAtCtrl::begin(actor, state);
  _isPostRotated = state->getBool(neckKey(_name, ".pitchPostRotated").c_str(), false);
  if (_ctrl) _ctrl->_postRotated = _isPostRotated;
  _axis = state->getInt(neckKey(_name, ".pitchAxis").c_str(), 1);
  _verticalAxis = state->getInt(neckKey(_name, ".yawAxis").c_str(), 1);
  _verticalPostRotated = state->getBool(neckKey(_name, ".yawPostRotated").c_str(), false);
  _verticalMult = state->getFloat(neckKey(_name, ".yawMult").c_str(), 1);
  _horizontalMult = state->getFloat(neckKey(_name, ".pitchMult").c_str(), 1);
  // No default bone: the look controller's default name would pass
  // unnoticed on an actor that happens to have such a bone.
  const char* boneName = state->getString(neckKey(_name, ".boneName").c_str(), nullptr);
  eTransform* bone = boneName ? findNeckBone(actor, boneName) : nullptr;
  if (!bone) error("eNeckCtrl cannot find bone %s in actor %s", boneName ? boneName : "", actor->_name.c_str());
  _neckBone.set(bone, actor);
  // Cleared first, so a begin without "referenceBone" falls back to the owner instead of a bone
  // from an earlier begin.
  _referenceBone.clear();
  if (!referenceBone.isEmpty()) {
    eTransform* reference = findNeckBone(actor, referenceBone.c_str());
    if (!reference)
      error("eNeckCtrl cannot find refernece bone %s in actor %s", referenceBone.c_str(), actor->_name.c_str());
    _referenceBone.set(reference, actor);
  }
  _active = true;
}

bool eNeckCtrl::status(const eString& name, eObject* argument) {
  if (!name.equalsText("heroInsight")) return eLookAtCtrl::status(name, argument);
  const eTransform* hero = eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
  const eTransform* bone = _neckBone.get();
  if (!hero || !bone) return false;
  const eFloat* limit = eKindCast<eFloat>(argument);
  const float angle = limit ? limit->_value : 0;
  const ePoint3 f = bone->getWorld().rotation.rotate(ePoint3(0, -1, 0));
  // The hero's local position against the bone's world one: equal spaces
  // only while the hero sits under an identity transform.
  const ePoint3 d = hero->getLocal().position - bone->getWorld().position;
  // Differences of atan2 values lie strictly between -360 and 360, so a small gap across ±180
  // shows as nearly 360. For example, facing 170 with the hero at -175 gives 345, which passes
  // with a limit of 20 because 345 > 340. With no eFloat argument the answer is false.
  const float off = std::fabs(std::atan2(d.y, d.x) - std::atan2(f.y, f.x)) * 57.2957763671875f;
  return off < angle || off > 360 - angle;
}

void eNeckCtrl::applyProperties(State* state) {
  eLookAtCtrl::applyProperties(state);
  _horizontalEnabled = state->getBool(neckKey(_name, ".enablePitch").c_str(), false);
  _verticalEnabled = state->getBool(neckKey(_name, ".enableYaw").c_str(), false);
}

void eNeckCtrl::restart() {
  eLookAtCtrl::restart();
  _horizontalOn = true;
  _active = true;
  // Undoes "disablePitch" and "deactivate", and restarts the wobble from 0.
  _wobbleClock = 0;
}

void eNeckCtrl::update(eAnimate& animate) {
  if (!_enabled || !_active || !_owner) return;
  _wobbleClock += animate._lastStep;
  const eTransform* target = _target.get();
  const eTransform* hero = eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
  if (!target && !hero) return;
  ePoint3 t = target ? target->getWorld().position : hero->getWorld().position;
  const ePoint3 offset(localTargetOffsetX, localTargetOffsetY, localTargetOffsetZ);
  // The offset is used only when following the hero, and only if its squared length exceeds 0.1;
  // it is rotated into the hero's facing. With targetOffsetApliedOnTargetMove, the offset is left
  // out while the hero stands still.
  if (!target && offset.lengthSquared() > 0.1f) {
    const bool standing = (hero->getWorld().position - hero->getPrevWorld().position).length() < kHeroMoveThreshold;
    if (!(targetOffsetApliedOnTargetMove && standing)) t += hero->getWorld().rotation.rotate(offset);
  }

  float w1 = 0, w2 = 0;
  if (useProceduralAnimation) {
    // The clock times the tempo is read as degrees. Each wobble sums two waves, so it stays within
    // ±2 × scale × the limit span; with the defaults (scale 0.3, limits ±45) that is up to ±54
    // degrees before clamping.
    const float u = _wobbleClock * proceduralAnimationTempo * kRadiansPerDegree;
    const float scale = proceduralAnimationScale;
    w1 = (std::sin(6.2f * u) + std::cos(3.3f * u)) * scale * std::fabs(pitchMaxAngle - pitchMinAngle);
    w2 = (std::sin(5.1f * u) + std::cos(4.5f * u)) * scale * std::fabs(yawMaxAngle - yawMinAngle);
  }

  const eTransform* reference = _referenceBone.get() ? _referenceBone.get() : _owner;
  // The vector runs from the target to the reference point, which is the reference bone or the
  // owner plus refOffset. z is lowered by 100 before the elevation is taken.
  ePoint3 d = reference->getWorld().position + ePoint3(refOffsetX, refOffsetY, refOffsetZ) - t;
  d.z -= 100;
  const int32_t heading = headingOf(reference->getWorld().rotation);

  // The difference from the heading is cut to int16_t, so it wraps as a signed 16-bit value before
  // the wobble is added.
  const int64_t horizontal = int16_t(radianUnits(std::atan2(d.x, d.y)) - heading) + int64_t(degreeUnits(w1));
  _horizontalAngle = limitedAngle(horizontal, _horizontalMult, pitchMinAngle, pitchMaxAngle);
  if (_horizontalEnabled && _horizontalOn) setRotationAngle(int16_t(_horizontalAngle));

  // The vertical angle is applied only when the "enableYaw" property is set and a controller
  // exists.
  const int64_t vertical =
      int64_t(radianUnits(std::atan2(d.z, std::sqrt(d.x * d.x + d.y * d.y)))) + int64_t(degreeUnits(w2));
  _verticalAngle = limitedAngle(vertical, _verticalMult, yawMinAngle, yawMaxAngle);
  if (_verticalEnabled && _ctrl) {
    const eQuat q = axisTurn("yawAxis", _verticalAxis, _verticalAngle);
    if (_verticalPostRotated)
      _ctrl->rotateBy(q);
    else
      _ctrl->rotateByPost(q);
  }
  eLookAtCtrl::update(animate);
}
