/*
 * Drives the hero's head on each animation update by choosing among three behaviours in priority
 * order. A forced look at an offered target comes first, then timed looks at an unforced target
 * alternating with pauses, then random glances when there is no target; the pad's heading turns
 * the head whenever neither a look nor a glance is active. Messages set or drop the target through
 * setLookTarget and releaseTarget, and begin and restart reset the state. takeTurn runs both timed
 * behaviours, each on its own time and active flag. Angles are binary, 65536 to the full turn, so
 * int16_t casts wrap them into plus or minus half a turn.
 */
#include "app/padLookAtCtrl.h"

#include <algorithm>
#include <cmath>

#include "anim/Animate.h"
#include "anim/BinaryAngle.h"
#include "app/PadGadget.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/math/AxisAngle.h"
#include "core/math/Helpers.h"
#include "core/math/Random.h"
#include "jix/Actor.h"
#include "jix/ScriptError.h"

E_DEFINE_CLASS(ePadLookAtCtrl, "ePadLookAtCtrl", 0x3C1A9215, &eLookAtCtrl::typeInfo, plain, ePadLookAtCtrl::dispatcher)

namespace {

constexpr int32_t kViewLimit = 12743;     // 70 degrees either way
constexpr float kReleaseDistance = 5000;  // a disabled head keeps targets this near

// The products are formed in double with the single-precision factors.
int32_t unitsOf(double radians) { return truncateAngle(radians * double(kRadiansToBinary)); }

}  // namespace

// An enumeration message lists this class's script properties with their defaults, then goes on to
// the base dispatcher so the inherited ones are listed too. Other messages are either look
// messages handled here or fall through to the base.
int32_t ePadLookAtCtrl::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumBoolField("usePadGadget", eField<&ePadLookAtCtrl::usePadGadget>(), false);
    e->enumFloatField("lookAtTimeOut", eField<&ePadLookAtCtrl::lookAtTimeOut>(), 30);
    e->enumFloatField("notLookTimeOut", eField<&ePadLookAtCtrl::notLookTimeOut>(), 30);
    e->enumFloatField("frequency", eField<&ePadLookAtCtrl::frequency>(), 0.03f);
    e->enumFloatField("rndLookTime", eField<&ePadLookAtCtrl::rndLookTime>(), 30);
    e->enumFloatField("rndNotLookTimeOut", eField<&ePadLookAtCtrl::rndNotLookTimeOut>(), 30);
    e->enumFloatField("rndFrequency", eField<&ePadLookAtCtrl::rndFrequency>(), 0.5f);
    e->enumIntField("secondAxis", eField<&ePadLookAtCtrl::secondAxis>(), 1);
    return eLookAtCtrl::dispatcher(object, message);
  }
  ePadLookAtCtrl* look = static_cast<ePadLookAtCtrl*>(object);
  if (!look) return eLookAtCtrl::dispatcher(object, message);
  const bool please = message->is("lookAtMePlease");
  if (please || message->is("lookAtMe")) {
    // Only an offering gadget is a target; anything else is ignored.
    const eRefMsg* offer = eKindCast<eRefMsg>(message);
    eRefCounter* arg = offer ? offer->_arg.get() : nullptr;
    eLookAtMeZib* target = eKindCast<eLookAtMeZib>(arg);
    // "lookAtMe" gives a forced look and "lookAtMePlease" a timed one. An eRefMsg with no argument
    // sets a null target, yet setLookTarget still marks the head as looking.
    if (offer && (target || !arg)) look->setLookTarget(target, !please);
    return 1;
  }
  if (message->is("stopLooking")) {
    look->releaseTarget();
    // releaseTarget leaves _looking alone, so this message clears it as well.
    look->_looking = false;
    return 1;
  }
  return eLookAtCtrl::dispatcher(object, message);
}

void ePadLookAtCtrl::begin(Actor* actor, State* state) {
  eLookAtCtrl::begin(actor, state);
  _lookTarget = nullptr;
  _pad = nullptr;
  _lookTime = 0;
  _looking = false;
  if (usePadGadget) {
    // The pad gadget is searched for in the state given to begin. Without usePadGadget the pointer
    // stays null, which turns padHeadTurn off in update.
    _pad = eKindCast<ePadGadget>(findGadgetInState(state, &ePadGadget::typeInfo));
    if (!_pad) {
      scriptFatal("padLookAtCtrl", 40, "no ePagGadget found in actor '%s'. Referenced from eLookAtCtrl.",
                  actor->_name.c_str());
    }
  }
  _rndLooking = false;
  _rndTime = 0;
  _forced = false;
}

void ePadLookAtCtrl::setLookTarget(eLookAtMeZib* target, bool forced) {
  _lookTime = 0;
  _looking = true;
  _lookTarget = target;
  _forced = forced;
}

void ePadLookAtCtrl::releaseTarget() {
  _lookTarget = nullptr;
  _forced = false;
}

void ePadLookAtCtrl::restart() {
  eLookAtCtrl::restart();
  releaseTarget();
  _looking = false;
  _lookTime = 0;
}

void ePadLookAtCtrl::update(eAnimate& player) {
  eLookAtCtrl::update(player);
  const float dt = player._lastStep;
  // A target whose actor has ended has no place to look at any more.
  if (_lookTarget && !_lookTarget->getNode()) releaseTarget();
  if (!_enabled) {
    _rndTime = 0;
    _rndLooking = false;
    _lookTime = 0;
    _looking = false;
    // A disabled head keeps its target while the actor stays within kReleaseDistance, so enabling
    // it again resumes the same target with fresh timers.
    if (_lookTarget && (_owner->getWorld().position - _lookTarget->getLookPoint()).length() > kReleaseDistance) {
      releaseTarget();
    }
    return;
  }
  // A forced target bypasses the timers and the pad on every update until it is released or
  // replaced.
  if (_forced && _lookTarget) {
    lookAtTarget();
    return;
  }
  if (_lookTarget) {
    // A glance under way when the target came stays where it is meanwhile.
    if (!_rndLooking) {
      // The start result is unused here, since looking at the target needs no goal of its own.
      takeTurn(_lookTime, _looking, dt, lookAtTimeOut, notLookTimeOut, frequency, &ePadLookAtCtrl::lookAtTarget);
    }
  } else if (takeTurn(_rndTime, _rndLooking, dt, rndLookTime, rndNotLookTimeOut, rndFrequency,
                      &ePadLookAtCtrl::randomLook)) {
    // Yaw within 70 degrees either way, pitch from 48 down to 12 up.
    _rndYaw = int16_t((nextRandom() - 0.5) * 2 * 70 * double(kDegreesToBinary));
    // A new goal is drawn only on the update a glance starts; randomLook reads it for the whole
    // glance.
    _rndPitch = int16_t((0.2 - nextRandom()) * 2 * 30 * double(kDegreesToBinary));
  }
  // The pad turns the head only in the gaps between looks and glances, so a pause in either hands
  // the head back to the pad.
  if (_pad && !_looking && !_rndLooking) padHeadTurn();
}

bool ePadLookAtCtrl::takeTurn(float& time, bool& active, float dt, float duration, float pause, float chance,
                              void (ePadLookAtCtrl::*act)()) {
  time += dt;
  if (active) {
    // A player running backwards takes the time below 0: that ends a turn too.
    if (time >= 0 && duration > time) {
      (this->*act)();
    } else {
      active = false;
      time = 0;
    }
  }
  // Worked example with dt 1, duration 30 and pause 30: the act runs while time is 1 to 29, and
  // the turn ends and resets time to 0 when time reaches 30. From time 31, each update starts a
  // new turn with probability chance. A start only resets time, so the act first runs on the next
  // update. A NaN chance never starts a turn.
  if (active || !(time > pause) || !(chance > nextRandom())) return false;
  active = true;
  time = 0;
  return true;
}

void ePadLookAtCtrl::lookAtTarget() {
  // A low blend follows the target gently; glances use 1.
  if (_ctrl) _ctrl->_blend = 0.1f;
  eAxisAngle body;
  body.fromQuat(_owner->getWorld().rotation);
  // The body's heading as a signed angle about the vertical axis, its sign taken from whether the
  // rotation axis points down.
  const int32_t bodyYaw = body.axis.z < 0 ? -body.angle : body.angle;
  const ePoint3 d = _bone.get()->getWorld().position - _lookTarget->getLookPoint();
  // d runs from the target to the head bone. The int16_t cast wraps the difference from the body's
  // heading into half a turn either way, so a heading 40000 units past the body's becomes 40000 -
  // 65536 = -25536.
  int16_t h = int16_t(unitsOf(std::atan2(double(d.x), double(d.y))) - bodyYaw);
  // The elevation of d above the horizontal plane, in the same units.
  int16_t v = int16_t(unitsOf(std::atan2(double(d.z), std::sqrt(double(d.x) * d.x + double(d.y) * d.y))));
  if (_forced) {
    // A forced look turns as far as the limit towards a target beyond it rather than giving up.
    h = int16_t(std::clamp<int32_t>(h, -kViewLimit, kViewLimit));
    v = int16_t(std::clamp<int32_t>(v, -kViewLimit, kViewLimit));
  } else {
    // Out of view: the head stays straight rather than twist round.
    const bool outOfView = h < -kViewLimit || h > kViewLimit;
    if (outOfView) h = 0;
    // A horizontal miss also straightens the pitch, while a vertical miss alone keeps the yaw.
    if (outOfView || v < -kViewLimit || v > kViewLimit) v = 0;
  }
  setRotationIfEnabled(twoAxisTurn(h, secondAxis, v));
}

void ePadLookAtCtrl::randomLook() {
  if (_ctrl) _ctrl->_blend = 1;
  const float t = _rndTime, length = rndLookTime;
  // With rndLookTime 30, the head eases out to the goal for t below 10, keeps _curYaw and
  // _curPitch at their last values from 10 to 20, and eases back to zero above 20. easeInOut's
  // argument runs from 0 to 1 in both outer thirds.
  if (t < length / 3) {
    const float s = easeInOut(3 * t / length, 0.5f, 0.5f);
    _curYaw = int16_t(s * _rndYaw);
    _curPitch = int16_t(s * _rndPitch);
  } else if (t > 2 * length / 3) {
    const float s = 1 - easeInOut((t - 2 * length / 3) * 3 / length, 0.5f, 0.5f);
    _curYaw = int16_t(s * _rndYaw);
    _curPitch = int16_t(s * _rndPitch);
  }
  setRotationIfEnabled(twoAxisTurn(_curYaw, secondAxis, _curPitch));
}

void ePadLookAtCtrl::padHeadTurn() {
  int32_t a = 0;
  // Only an active stick turns the head, clamped to a quarter turn (16384 of 65536) either way; an
  // idle stick sets the angle back to 0.
  if (_pad->isStickActive()) a = std::clamp<int32_t>(_pad->getHeadingDelta(), -16384, 16384);
  setRotationAngle(int16_t(a));
}
