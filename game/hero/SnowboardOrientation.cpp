/*
 * Implements the board-state gadget that the snowboard modes share, together with its ground
 * probe. eSwampTracer keeps the triangle hit nearest the segment start, and traceGround copies
 * that hit into the ground record. begin registers the gadget as a scene commitable, seats the
 * heading from the actor's yaw and hooks a lean controller on "+zib". After that,
 * computeOrientation turns the heading by a bounded step per call and tilts it toward the ground.
 * Messages set the crouch, steering, spline and navi state that the physics modes read, and commit
 * and restart carry the spline parameter across level restarts.
 */
#include "game/hero/SnowboardOrientation.h"

#include <cmath>

#include "anim/BezierSplineNode.h"
#include "anim/ComponentCtrl.h"
#include "anim/ExtraCtrl.h"
#include "anim/SplineProjection.h"
#include "app/GameServices.h"
#include "collision/ALBox.h"
#include "core/lang/EnumMsg.h"
#include "core/math/AxisAngle.h"
#include "core/math/Helpers.h"
#include "game/hero/EffectsSeam.h"
#include "game/hero/ExactRotCtrl.h"
#include "game/hero/Physics.h"
#include "jix/Actor.h"
#include "render/SurfaceInfo.h"
#include "scene/LateKind.h"
#include "scene/MsgArgs.h"
#include "scene/Pivot.h"
#include "scene/TriMesh.h"

// Kind tests see an eBasePhysics, as scripts expect; no code searches
// gadgets by that class, so the plain gadget is never taken for a mode.
E_DEFINE_CLASS(eSnowboardOrientation, "eSnowboardOrientation", 0x3B950C41, &eBasePhysics::typeInfo, plain,
               eSnowboardOrientation::dispatcher)

namespace {

// The effects classes come with the effects subsystem; until then the actor
// has no trail gadget and no emitter to find.
const eLateKind kMarksKind("eMarks");
const eLateKind kEmitterKind("eParticleEmiter");

constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kRestartProbe = 2500;
constexpr float kSplineTolerance = 0.001f;
constexpr float kTrailLift = 12;
constexpr float kTrailHalfLength = 200;

// The angle is in binary units, where 65536 is a full turn (seatHeading converts with 360/65536).
// It is truncated toward zero before the rotation is built.
eQuat rotationAbout(const ePoint3& axis, float binaryAngle) {
  return eAxisAngle{axis, truncateToInt(binaryAngle)}.toQuat();
}

// Degrees into 0..360.
float wrapDegrees(float a) {
  // Wraps only once each way, so the input must lie within -360..720. For example, 365 becomes 5
  // and -5 becomes 355, while exactly 360 is left as it is.
  if (a > 360) a -= 360;
  if (a < 0) a += 360;
  return a;
}

}  // namespace

// Clears the record before each walk so that the first hit is always taken. A walk with no hits
// leaves _hitType at -1, which traceGround reads as no ground.
int32_t eSwampTracer::iterateColliders(eALBox* box) {
  _hitType = -1;
  _hitDistance = 1000000;
  _hitNode = nullptr;
  return eTracer::iterateColliders(box);
}

// The surface property decides first; every other mesh follows the base tracer's rules.
int32_t eSwampTracer::skipMesh(eTriMesh* mesh) {
  if (const eSurfaceInfo* surface = surfaceOf(mesh))
    if (surface->pp == PP_HURT_OBJECT || surface->pp == PP_KILL_WATER) return 1;
  return eTracer::skipMesh(mesh);
}

// Converts the hit to world space and keeps it only if it is the first hit or strictly nearer to
// _from, so an equally distant later hit never replaces the kept one. A node without surface info
// records type 0, which still counts as ground. Every hit answers 0.
int32_t eSwampTracer::onTriHit(const ePoint3& point, eNode* node, int32_t, const float* normal) {
  const ePoint3 world = toWorld(point);
  const float distance = (world - _from).length();
  if (_hitType != -1 && !(distance < _hitDistance)) return 0;
  const eSurfaceInfo* surface = surfaceOf(node);
  _hitType = surface ? int32_t(surface->pp) : 0;
  _hitPoint = world;
  _hitNormal = normalToWorld(normal);
  _hitDistance = distance;
  _hitNode = node;
  return 0;
}

// Enumeration lists the three tunable floats with their defaults, the messages and the status,
// then falls through to noHandler. Each handled message changes the gadget's state and answers 1,
// except the ramp-check one.
int32_t eSnowboardOrientation::dispatcher(eObject* object, eMsg* message) {
  using O = eSnowboardOrientation;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumFloatField("maxJumpTime", eField<&O::maxJumpTime>(), 40);
    e->enumFloatField("minJumpScale", eField<&O::minJumpScale>(), 0.45f);
    e->enumFloatField("naviFlyTime", eField<&O::naviFlyTime>(), 50);
    e->enumMessage("startCrouch", nullptr);
    e->enumMessage("endCrouch", nullptr);
    e->enumMessage("enableRelativeSteering", nullptr);
    e->enumMessage("disableRelativeSteering", nullptr);
    e->enumMessage("disbaleExtraRampCheck", nullptr);
    e->enumMessage("acquireNaviPoint", nullptr);
    e->enumMessage("setDirectionSpline", &eBezierSplineNode::typeInfo);
    e->enumStatus("isNaviAcquired", nullptr);
    return noHandler(object, message);
  }
  O* board = static_cast<O*>(object);
  if (!board) return noHandler(object, message);
  if (message->is("startCrouch")) {
    // Restarting the timer at zero makes each crouch measure only its own hold; update does the
    // counting.
    board->_crouchTime = 0;
    board->_crouching = true;
  } else if (message->is("endCrouch")) {
    board->_crouching = false;
  } else if (message->is("enableRelativeSteering") || message->is("disableRelativeSteering")) {
    // One branch serves both messages: the flag is taken from which name arrived.
    board->_relativeSteering = message->is("enableRelativeSteering");
  } else if (message->is("disbaleExtraRampCheck")) {
    // update subtracts each frame step from this pause, so with unit steps it lasts 25 frames.
    board->_rampCheckPause = kRampCheckPause;
    return -1;
  } else if (message->is("setDirectionSpline")) {
    board->_directionSpline = eKindCast<eBezierSplineNode>(refMsgObject(message));
  } else if (message->is("acquireNaviPoint")) {
    // The sender is treated as the trigger zone, and the navi node is searched for among its
    // parent's children.
    board->acquireNaviPoint(message->_sender);
  } else {
    return noHandler(object, message);
  }
  return 1;
}

// When the found node is not a transform itself, its parent transform gives the world position;
// with neither, the point is the origin. Acquiring a point clears _naviStarted, so the flight
// toward the new point is marked as not begun.
void eSnowboardOrientation::acquireNaviPoint(eObject* sender) {
  eNode* zone = eKindCast<eNode>(sender);
  eGroup* parent = zone ? zone->getParent() : nullptr;
  eNode* navi = parent ? parent->findNodeByName(eString("+navi")) : nullptr;
  if (!navi) {
    // The ride goes on without the scripted flight; the warning count ends the level.
    warning("there shuld be naviPoint named '+navi' linked to boxZone : '%s'", zone ? zone->getName().c_str() : "");
    return;
  }
  eTransform* place = eKindCast<eTransform>(navi);
  if (!place) place = navi->getParentTransform();
  _naviPoint = place ? place->getWorld().position : ePoint3();
  _naviAcquired = true;
  _naviStarted = false;
}

// The axis-angle angle is unsigned about its axis, so its sign is flipped when the axis points
// down to give a signed turn about +Z. The conversion to degrees then turns 16384 into 90. Any
// tilt in the rotation is not carried over: heading and orientation come out equal and level, and
// the turn rate returns to kYawStep.
void eSnowboardOrientation::seatHeading(const eQuat& rotation) {
  eAxisAngle a;
  a.fromQuat(rotation);
  const float angle = a.axis.z < 0 ? -float(a.angle) : float(a.angle);
  _yaw = angle * 360 / 65536;
  _heading = _orientation = rotationAbout(ePoint3(0, 0, 1), _yaw * kDegreesToBinary);
  _yawStep = kYawStep;
}

// Both pointers are cleared first, so afterwards at most one of them is set. Without "+zib",
// setBodyLean only records the lean.
void eSnowboardOrientation::installLeanCtrl() {
  _leanCtrl = nullptr;
  _exactCtrl = nullptr;
  eTransform* zib = eKindCast<eTransform>(_owner->findNodeByName(eString("+zib")));
  if (!zib) return;
  if (zib->getSRPCtrl()) {
    _leanCtrl = attachExtraRotCtrl(zib);
    return;
  }
  eSRPCombineCtrl* combined = new eSRPCombineCtrl;
  _exactCtrl = new eExactRotCtrl;
  combined->setRotCtrl(_exactCtrl);
  zib->setSRPCtrl(combined);
}

// minJumpScale is forced back to 0.45 at every begin, whatever a script set earlier. The trail
// gadget and spray emitter are looked up only when their late-bound classes are registered;
// otherwise both stay empty, and updateMarks and updateSpray return at once.
void eSnowboardOrientation::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (eScene* scene = eScene::getCurrent()) scene->addCommitable(this);
  seatHeading(actor->getWorld().rotation);
  installLeanCtrl();
  _crouchTime = 0;
  _crouching = false;
  minJumpScale = 0.45f;
  const eTypeInfo* marks = kMarksKind.type();
  _marks = marks ? actor->findGadget(marks) : nullptr;
  _rampCheckPause = 0;
  _relativeSteering = false;
  const eTypeInfo* emitter = kEmitterKind.type();
  _spray = emitter ? static_cast<eGroup*>(actor->findNodeByType(emitter)) : nullptr;
  clearNavi();
  _splineParam = _committedParam = 0;
}

// Unregisters before the base end, the reverse of begin's order.
void eSnowboardOrientation::end(Actor* actor, State* state) {
  if (eScene* scene = eScene::getCurrent()) scene->removeCommitable(this);
  Gadget::end(actor, state);
}

bool eSnowboardOrientation::status(const eString& name, eObject* argument) {
  if (name.equalsText("isNaviAcquired")) return _naviAcquired;
  return Gadget::status(name, argument);
}

// The crouch time saturates at maxJumpTime: 45 frames of crouching with the default 40 gives 40.
// The ramp pause keeps falling below zero and is not clamped.
void eSnowboardOrientation::update(eAnimate& player) {
  const float dt = player._lastStep;
  _rampCheckPause -= dt;
  if (_crouching) _crouchTime = clamp(_crouchTime + dt, 0, maxJumpTime);
}

void eSnowboardOrientation::commit() { _committedParam = _splineParam; }

// Starts from the hero pivot's initial transform when the game flow exposes a hero, and from the
// actor's world transform otherwise. The probe reaches 2500 above and below along the start's up
// axis. A hit seats the actor on the ground point, tilted to the normal; a miss leaves it level at
// the start. Local is copied into world so the modes read the new place at once.
void eSnowboardOrientation::restart() {
  Actor* actor = _owner;
  if (!actor) return;
  eSRP start = actor->getWorld();
  if (ePivot* hero = eKindCast<ePivot>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr))
    start = hero->getInitialSRP();
  actor->_local.rotation = start.rotation;
  _crouchTime = 0;
  _crouching = false;
  _relativeSteering = false;
  seatHeading(start.rotation);

  actor->_local.position = start.position;
  actor->markBoundDirty();
  if (eALBox* box = actor->getALBox()) box->setCentre(start.position);
  traceGround(start.position, start.rotation, kRestartProbe, kRestartProbe);
  const bool found = _groundType >= 0;
  if (found) actor->_local.position = _groundPoint;
  actor->_local.rotation = computeOrientation(ePoint3(), _groundNormal, found);
  actor->_world = actor->_local;

  clearNavi();
  _splineParam = _committedParam;
  _directionSpline = nullptr;
}

// The tilt is the heading's inverse times the orientation. The velocity is expressed in that
// tilted frame, and only its horizontal part steers the heading.
eQuat eSnowboardOrientation::computeOrientation(const ePoint3& velocity, const ePoint3& n, bool onGround) {
  eQuat tilt;
  tilt.setProduct(_heading.conjugate(), _orientation);
  tilt.normalize();
  const ePoint3 u = tilt.conjugate().rotate(velocity);

  if (std::sqrt(u.x * u.x + u.y * u.y) > kStanding) {
    // Adding 180 makes a velocity straight along -Y give 360, which is the same as yaw 0.
    const float target = std::atan2(u.x, u.y) * kRadiansToDegrees + 180;
    // Folds the difference into -180..180 so the heading turns the short way. For example, target
    // 350 with yaw 10 gives 340, folded to -20 and clamped to -5, so the yaw becomes 5.
    float d = target - _yaw;
    if (d > 180)
      d = -(360 - d);
    else if (d < -180)
      d += 360;
    _yaw = wrapDegrees(_yaw + clamp(d, -_yawStep, _yawStep));
    _heading = rotationAbout(ePoint3(0, 0, 1), _yaw * kDegreesToBinary);
  }

  eQuat newTilt = eQuat::identity();
  // Pitch and roll are the residual angles of the normal in the current tilt's frame, applied on
  // top of the old tilt. In the air the tilt resets to identity and only the heading remains.
  if (onGround) {
    const ePoint3 x = tilt.rotate(ePoint3(1, 0, 0)).normalized();
    const ePoint3 y = tilt.rotate(ePoint3(0, 1, 0)).normalized();
    const ePoint3 z = tilt.rotate(ePoint3(0, 0, 1)).normalized();
    const float pitch = std::atan2(dot(n, x), dot(n, z));
    const float roll = std::atan2(dot(n, y), std::fabs(dot(n, z)));
    const eQuat pitchRotation = rotationAbout(ePoint3(0, 1, 0), pitch * -kRadiansToBinary);
    const eQuat rollRotation = rotationAbout(ePoint3(1, 0, 0), roll * kRadiansToBinary);
    newTilt.setProduct(tilt, pitchRotation);
    newTilt.setProduct(newTilt, rollRotation);
  }
  _orientation.setProduct(_heading, newTilt);
  return _orientation;
}

void eSnowboardOrientation::setBodyLean(const eQuat& tilt, const eQuat& yaw) {
  if (_leanCtrl) {
    _leanCtrl->setRotation(yaw);
    _leanCtrl->rotateBy(tilt);
  } else if (_exactCtrl) {
    _exactCtrl->_rotation.setProduct(tilt, yaw);
  }
  // The lean is stored even without a controller, so updateMarks still sees the yaw.
  _lean = yaw;
}

// Without a collision box the hit type and node are cleared instead of probed, so _groundType
// reads -1.
void eSnowboardOrientation::traceGround(const ePoint3& p, const eQuat& rotation, float above, float below) {
  const ePoint3 up = rotation.rotate(ePoint3(0, 0, 1));
  _tracer._from = p + up * above;
  _tracer._to = p - up * below;
  _tracer.setSkipFlags(eIsectAction::NO_HERO);
  if (eALBox* box = _owner ? _owner->getALBox() : nullptr) {
    _tracer.iterateColliders(box);
  } else {
    _tracer._hitType = -1;
    _tracer._hitNode = nullptr;
  }
  _groundType = _tracer._hitType < 0 ? -1 : _tracer._hitType;
  _groundNormal = _tracer._hitNormal;
  _groundPoint = _tracer._hitPoint;
  _groundNode = _tracer._hitNode;
  // A normal facing against the probe's up is flipped: a hit normal of (0,0,-1) under an upright
  // board becomes (0,0,1).
  if ((_groundNormal.z < 0) != (up.z < 0)) _groundNormal = -_groundNormal;
}

// Crouch time as a share of maxJumpTime, never below minJumpScale. With the defaults, 10 frames
// gives 0.25, which is raised to 0.45, and 40 frames gives 1.
float eSnowboardOrientation::getJumpScale() const { return std::fmax(minJumpScale, _crouchTime / maxJumpTime); }

// Reads the parameter that trackSpline last set, so it reflects the hero's place as of that call.
ePoint3 eSnowboardOrientation::getSplineDirection() const {
  if (!_directionSpline) return ePoint3();
  return _directionSpline->getWorldTangent(_splineParam).normalized();
}

// Updates _splineParam in place; without a spline or owner it keeps its old value.
void eSnowboardOrientation::trackSpline() {
  if (_directionSpline && _owner)
    projectOntoSpline(_splineParam, *_directionSpline, _owner->getWorld().position, kSplineTolerance);
}

// b is the unit vector along the rider's body -Y, s is the travel direction turned a quarter turn
// in the horizontal, and d is b's angle from the travel direction folded into -180..180. A fixed
// offset angle, signed like d and negative when d is zero, sets theta. When riding, the two ends
// sit around b*k2 ± s*k1 and are turned by d. When braking, they sit symmetrically on the side d
// points to. Both ends are lifted 12 above the actor.
void eSnowboardOrientation::updateMarks(const ePoint3& direction, bool braking) {
  if (!_marks || !theEffectsHooks.setRibbonEnds) return;
  eQuat r;
  r.setProduct(_heading, _lean);
  const ePoint3 b = (r.rotate(ePoint3(0, -kTrailHalfLength, 0)) - r.rotate(ePoint3(0, kTrailHalfLength, 0))).normalized();
  const ePoint3 dir = direction.normalized();
  const ePoint3 s = ePoint3(dir.y, -dir.x, 0).normalized();
  float d = wrapDegrees(std::atan2(b.x, b.y) * kRadiansToDegrees) - wrapDegrees(std::atan2(dir.x, dir.y) * kRadiansToDegrees);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  float e = std::atan2(19.0f, 56.0f) * kRadiansToDegrees;
  if (d <= 0) e = -e;
  const float theta = (d + e) / kRadiansToDegrees;
  const float sine = std::fabs(std::sin(theta)), cosine = std::cos(theta);
  ePoint3 a, c;
  if (!braking) {
    const float k1 = 25 * (1 - sine), k2 = -54 * (1 - cosine);
    const eQuat turn = rotationAbout(ePoint3(0, 0, 1), d * kDegreesToBinary);
    a = turn.rotate(b * k2 - s * k1);
    c = turn.rotate(b * k2 + s * k1);
  } else {
    const float k1 = 54 * sine, k2 = 54 * (1 - cosine);
    if (d > 0) {
      a = -b * k2 - s * k1;
      c = b * k2 + s * k1;
    } else {
      a = b * k2 - s * k1;
      c = -b * k2 + s * k1;
    }
  }
  const ePoint3 base = _owner->getWorld().position + ePoint3(0, 0, kTrailLift);
  theEffectsHooks.setRibbonEnds(_marks, base + a, base + c);
}

// The ratio is clamped to 0..1. Each effects hook is optional and skipped when unset, so the spray
// is left untouched without one.
void eSnowboardOrientation::updateSpray(float ratio, bool braking) {
  if (!_spray) return;
  const float r = clamp(ratio, 0, 1);
  if (theEffectsHooks.setEmitterAlphaFactor) theEffectsHooks.setEmitterAlphaFactor(_spray, r);
  if (theEffectsHooks.setEmitterSizeFactor) theEffectsHooks.setEmitterSizeFactor(_spray, braking ? 1 : r);
}

// Called at begin and restart, so a stale point or rate never survives either.
void eSnowboardOrientation::clearNavi() {
  _naviAcquired = _naviStarted = false;
  _naviPoint = _naviDirection = ePoint3();
  _naviRate = 0;
}
