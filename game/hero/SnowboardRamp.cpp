/*
 * Moves the snowboard along a ramp's guide spline. The dispatcher's "getSpline" runs
 * getSplineData, which finds the spline from the ground node the history reports and records where
 * on it the board came on. computeMotion then advances along the spline each frame; update counts
 * the entry blend down by the player's step, and while it is not below zero the side offset fades
 * and the rider turns. Until a spline is bound the board stands still.
 */
#include "game/hero/SnowboardRamp.h"

#include <cmath>
#include <iostream>

#include "anim/BezierSplineNode.h"
#include "app/PadGadget.h"
#include "core/error.h"
#include "core/lang/EnumMsg.h"
#include "core/math/AxisAngle.h"
#include "core/math/Helpers.h"
#include "game/hero/History.h"
#include "jix/Actor.h"
#include "scene/Group.h"

E_DEFINE_CLASS(eSnowboardRampPhysics, "eSnowboardRampPhysics", 0x3B950C51, &eSnowboardPhysics::typeInfo, plain,
               eSnowboardRampPhysics::dispatcher)

namespace {

constexpr float kSnowboardRampTurn = 0.1f;  // of the way to the board's orientation a frame
// Tolerances handed to the spline's parameter search on entry and to each distance advance.
constexpr float kEntryTolerance = 1;
constexpr float kAdvanceTolerance = 0.01f;
constexpr float kMaxTilt = 45;  // degrees of lean at the offset limit

// Converts degrees to the engine's binary angle before building the quaternion about the axis.
eQuat snowboardRampTurnAbout(const ePoint3& axis, float degrees) {
  return eAxisAngle{axis, binaryAngleOfDegrees(degrees)}.toQuat();
}

}  // namespace

// The property defaults listed here (23, 2, 5) match the member initializers; enumeration passes
// on so the riding mode's entries are listed too.
int32_t eSnowboardRampPhysics::dispatcher(eObject* object, eMsg* message) {
  using R = eSnowboardRampPhysics;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("ctrl");
    e->enumMessage("getSpline", nullptr);
    e->enumMessage("clearSpline", nullptr);
    e->enumFloatField("maxPathOffset", eField<&R::maxPathOffset>(), 23);
    e->enumFloatField("pathOffsetVelocity", eField<&R::pathOffsetVelocity>(), 2);
    e->enumFloatField("maxOffsetDumpTime", eField<&R::maxOffsetDumpTime>(), 5);
    return eSnowboardPhysics::dispatcher(object, message);
  }
  R* ramp = static_cast<R*>(object);
  if (ramp && message->is("getSpline")) {
    ramp->getSplineData();
    return 1;
  }
  if (ramp && message->is("clearSpline")) {
    ramp->clearSpline();
    return 1;
  }
  return eSnowboardPhysics::dispatcher(object, message);
}

// The blend counter restarts at 5, so a board entering without "getSpline" still counts ramp
// ground for about five frames; the normal points straight up for computeOrientation.
void eSnowboardRampPhysics::begin(Actor* actor, State* state) {
  eSnowboardPhysics::begin(actor, state);
  maxOffsetDumpTime = _blendTime = 5;
  _groundNormal = ePoint3(0, 0, 1);
}

void eSnowboardRampPhysics::update(eAnimate& player) {
  eSnowboardPhysics::update(player);
  _blendTime -= player._lastStep;
}

// Does not run the riding mode's restart.
void eSnowboardRampPhysics::restart() { clearSpline(); }

void eSnowboardRampPhysics::clearSpline() {
  _spline = nullptr;
  _splineParam = _startParam = _sideOffset = 0;
}

// Turns the tangent a quarter turn in the horizontal plane: a tangent along +x gives (0, -1, 0).
ePoint3 eSnowboardRampPhysics::sideAxis(float t) {
  const ePoint3 tangent = _spline->getWorldTangent(t);
  return ePoint3(tangent.y, -tangent.x, 0).normalized();
}

// An already bound spline is kept; only the entry parameter, offset and blend are recomputed from
// the current position.
void eSnowboardRampPhysics::getSplineData() {
  eNode* ground = _history ? _history->getGeoParent() : nullptr;
  if (!_spline && ground) {
    if (!ground->getName().startsWith("+"))
      E_FATAL("rampa's name should start with : '+'. Object : '%s'", ground->getName().c_str());
    // The ramp's mesh may sit in "#" groups below the one that holds its spline.
    eGroup* holder = ground->getParent();
    while (holder && holder->getName().startsWith("#")) holder = holder->getParent();
    if (!holder) {
      // The board stays without a spline; the warning count ends the level.
      warning("something is wrong. Rampa : '%s'", ground->getName().c_str());
      return;
    }
    _spline = static_cast<eBezierSplineNode*>(holder->findNodeByType(&eBezierSplineNode::typeInfo));
    if (!_spline) {
      std::cout << "eSnowboardRampPhysics::getSplineData() : no spline.... " << std::endl;
      std::cout << " _history->getGeoParent()              : " << ground->getPath().c_str() << std::endl;
      return;
    }
  }
  if (!_spline) return;
  const ePoint3 at = _owner->getWorld().position;
  // The parameter of the spline point level with the board; current and start parameter begin
  // equal.
  _splineParam = _startParam = _spline->findParamAtPlane(at, kEntryTolerance, true);
  // Signed distance of the board from the spline along the side axis; it seeds the blend's fade.
  _sideOffset = _startOffset = dot(sideAxis(_splineParam), at - _spline->getWorldPoint(_splineParam));
  _blendTime = maxOffsetDumpTime;
}

ePoint3 eSnowboardRampPhysics::computeMotion() {
  // Without time or without a spline the board stands still (the velocity
  // divides by the step).
  if (!(_deltaTime > 0) || !_spline) {
    _newSRP = _oldSRP;
    return ePoint3();
  }
  const float dt = _deltaTime;
  eSnowboardOrientation& board = *_orientation;
  eHistory& h = *_history;
  const ePoint3 stick = _padGadget->getStick();
  _stickX = stick.x;
  _stickY = stick.y;
  const bool blending = _blendTime >= 0;
  // During the blend the offset falls linearly: start offset 10, length 5, 2.5 frames left gives
  // 5. Afterwards full stick moves it 2 a frame, so 0 reaches 23 in about 12 frames.
  if (blending)
    _sideOffset = maxOffsetDumpTime > 0 ? _blendTime * _startOffset / maxOffsetDumpTime : 0;
  else
    _sideOffset = clamp(_sideOffset + pathOffsetVelocity * dt * stick.x, -maxPathOffset, maxPathOffset);

  const ePoint3 saved = _oldSRP.position;
  ePoint3 p;
  // After the blend only x and y follow the spline and the board keeps its height; the velocity is
  // taken from the displacement so the straight exit below continues it.
  if (_splineParam < kSplineEnd) {
    ePoint3 local;
    _splineParam = _spline->advanceByDistance(_splineParam, dt * maxVelocity, local, kAdvanceTolerance);
    const ePoint3 onSpline = _spline->getWorldPoint(_splineParam);
    p = ePoint3(onSpline.x, onSpline.y, blending ? onSpline.z : saved.z) + sideAxis(_splineParam) * _sideOffset;
    h.setVelocity((p - saved) / dt);
  } else {
    p = saved + h.getVelocity() * dt;
  }

  // The last argument tells whether the history reports any ground.
  const eQuat target = board.computeOrientation(h.getVelocity(), _groundNormal, h.getGroundType() >= 0);
  eQuat rotation = eQuat::slerp(_oldSRP.rotation, target, kSnowboardRampTurn);
  rotation.normalize();
  _newSRP = eSRP{rotation, p, _oldSRP.scale};

  if (blending) {
    // The rider turns sideways while coming on.
    const float share = maxOffsetDumpTime > 0 ? 1 - _blendTime / maxOffsetDumpTime : 1;
    board.setBodyLean(eQuat::identity(), snowboardRampTurnAbout(ePoint3(0, 0, 1), share * 90));
  } else {
    // Half the offset limit to the right (11.5 of 23) leans -22.5 degrees about x.
    const float tilt = maxPathOffset > 0 ? -kMaxTilt * _sideOffset / maxPathOffset : 0;
    board.setBodyLean(snowboardRampTurnAbout(ePoint3(1, 0, 0), tilt), snowboardRampTurnAbout(ePoint3(0, 0, 1), 90));
  }
  board.trackSpline();
  return p - saved;
}

void eSnowboardRampPhysics::collisionResponse() {
  // The riding probe follows the board's up axis: on a rail it must look straight down.
  const eQuat rotation = _newSRP.rotation;
  // The rotation is restored afterwards so the board keeps the orientation computeMotion chose.
  _newSRP.rotation = eQuat::identity();
  eSnowboardPhysics::collisionResponse();
  _newSRP.rotation = rotation;
  // Ramp ground is accepted at any depth by the riding response, so the board cannot lose the
  // ground while it comes on.
  if (_blendTime >= 0 && _history->getGroundType() != int32_t(kSwampRamp)) _history->setGroundType(int32_t(kSwampRamp));
}
