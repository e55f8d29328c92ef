/*
 * Flies the firefly each tick. update scales the glow sprite by its distance to the camera, then
 * runs either follow or runAway, depending on runAwayAfterFreeing. follow moves straight to its
 * target until it is within reach and tells "attached", then blends a centre point toward the
 * target and places the actor on a bobbing circle around that centre. runAway spirals up from the
 * release point or, with a ceiling found over the thrower, steers toward the camera at a growing
 * speed. The working flight is copied into _committed by the scene's commit and copied back by
 * restart, which begin and "orientation" both call.
 */
#include "game/levelactors/SwitelikZib.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "anim/Animate.h"
#include "app/GameServices.h"
#include "collision/FreeDirTrace.h"
#include "collision/VolumeQueries.h"
#include "core/lang/EnumMsg.h"
#include "core/math/AxisAngle.h"
#include "game/gadgets/FlyingObject.h"
#include "game/levelactors/ActorCalls.h"
#include "jix/Actor.h"
#include "render/Material.h"
#include "render/Observer.h"
#include "render/SurfaceInfo.h"
#include "scene/Geometry.h"
#include "scene/MsgArgs.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eSwitelikZib, "eSwitelikZib", 0x3D50E749, &Gadget::typeInfo, plain, eSwitelikZib::dispatcher)

namespace {

// Degrees to radians: the circle and spiral phases are degrees per tick times time.
constexpr float kDegrees = 3.14159265f / 180;
// The glow's full size is reached this far from the camera, its least is
// kGlowLeast of it.
constexpr float kGlowRange = 512, kGlowLeast = 0.1f;
// The hero's node without a head bone is followed this far above his origin.
constexpr float kHeadLift = 60;
// The circle: shrinking under a ceiling, drawing in and widening by step.
constexpr float kCeilingShrink = 0.95f, kCeilingLift = 64;
// Circle sizes and the per-tick rates at which the radius draws in or widens.
constexpr float kNearCircle = 20, kDrawIn = 1.5f, kWiden = 3;
// Per-tick bob change; under a ceiling the bob sinks only while it is above 0.4.
constexpr float kBobStep = 0.02f, kCeilingBob = 0.4f;
constexpr float kMovingStep = 0.1f;
// The blend toward the target: far below or above, and beyond the catch-up
// distance, where up to kCatchUpRange more lowers it by 1/kCatchUpDivisor.
constexpr float kBlend = 0.93f, kFarBlend = 0.9f, kFarHeight = 200;
constexpr float kCatchUp = 256, kCatchUpRange = 1000, kCatchUpDivisor = 9000;
// Steps of 8 or less leave the heading alone; the turn shares are per tick, not scaled by dt.
constexpr float kTurnAt = 8, kFollowTurn = 0.15f, kRunAwayTurn = 0.2f;
// The run-away spiral and escape.
constexpr float kFreedRadius = 64, kSpiralTightening = 0.5f, kRise = 0.2f;
// kEscapeAim is the share of the camera direction mixed into the flight each tick. kLostTicks is
// the freed time after which an unseen firefly keeps telling "finishFly".
constexpr float kEscapeAim = 0.05f, kCameraReach = 128, kLostTicks = 40;
// The ceiling tests.
constexpr float kCeilingFrom = 21, kCeilingTo = 850;
constexpr float kHeadRadius = 80, kHeadHeight = 50;

// The cylinder of the hero's ceiling test, which leaves water out: meshes
// whose surface carries the water bit (a pond over the hero is no ceiling).
class NoWaterCylinderIsectAction : public eCylinderIsectAction {
 public:
  using eCylinderIsectAction::eCylinderIsectAction;
  // Returns 1 to skip a mesh whose material carries the water bit; otherwise the cylinder's own
  // rule decides.
  int32_t skipMesh(eTriMesh* mesh) override {
    const eMaterial* material = mesh->getMaterial();
    if (material && (material->_surface.pp & PP_WATER)) return 1;
    return eCylinderIsectAction::skipMesh(mesh);
  }
};

}  // namespace

int32_t eSwitelikZib::dispatcher(eObject* object, eMsg* message) {
  using T = eSwitelikZib;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumBoolField("runAwayUp", eField<&T::_runAwayUp>(), false);
    e->enumFloatField("offset.x", eField<&T::_offsetX>(), 0);
    e->enumFloatField("offset.y", eField<&T::_offsetY>(), 0);
    e->enumFloatField("offset.z", eField<&T::_offsetZ>(), 0);
    e->enumBoolField("runAwayAfterFreeing", eField<&T::_runAwayAfterFreeing>(), false);
    e->enumStringField("heroHeadName", eField<&T::_heroHeadName>(), "szyja_rot");
    e->enumMessage("detachTo", &eTransform::typeInfo);
    e->enumMessage("enableMe", nullptr);
    e->enumMessage("disableMe", nullptr);
    e->enumMessage("setGlowTransform", &eTransform::typeInfo);
    e->enumStatus("isAttached", nullptr);
    e->enumEvent("attached", nullptr);
    e->enumEvent("finishFly", nullptr);
    return noHandler(object, message);
  }
  T* self = static_cast<T*>(object);
  if (!self || !self->_owner) return noHandler(object, message);
  Actor* actor = self->_owner;
  // A missing or non-transform argument casts to null and clears the target, so the firefly goes
  // back to the hero's head; either way it approaches again before circling.
  if (message->is("detachTo")) {
    eNode* node = eKindCast<eTransform>(refMsgObject(message));
    // Its own actor: approach the present target again.
    if (node != actor) self->_detachTarget = node;
    self->_attached = false;
  } else if (message->is("enableMe")) {
    self->_enabled = true;
    self->_detachTarget = nullptr;
    self->_attached = false;
  } else if (message->is("disableMe")) {
    // update then returns at once and the firefly stays where it is.
    self->_enabled = false;
  } else if (message->is("setGlowTransform")) {
    self->_glow = eKindCast<eTransform>(refMsgObject(message));
    // The actor's other gadgets and its whens hear it too.
    return noHandler(object, message);
  } else if (message->is("eagle")) {
    self->_thrower = eKindCast<eNode>(refMsgObject(message));
  } else if (message->is("orientation")) {
    eNode* node = eKindCast<eNode>(refMsgObject(message));
    if (!node) return noHandler(object, message);
    // Rolls back to the committed flight first; the firefly is enabled and placed at the node only
    // after the thrower check below.
    self->restart();
    if (self->_runAwayAfterFreeing && !self->_thrower) {
      // The ceiling test has nothing to stand on: a script mistake.
      self->warning("no \"eagle\" given: the freed firefly does not fly");
      return 1;
    }
    self->_enabled = true;
    self->_position = nodeWorld(node).position;
    self->place(self->_position);
    // A freed flight starts its spiral 64 wide. The ceiling over the thrower is tested only here,
    // which decides whether runAway later switches to the escape.
    if (self->_runAwayAfterFreeing) {
      self->_radius = kFreedRadius;
      self->_ceilingAbove = self->ceilingAboveThrower();
    }
  } else {
    return noHandler(object, message);
  }
  return 1;
}

// The committed snapshot set here is unattached and disabled, 80 wide, at the actor's initial
// position. The closing restart copies it into the working state, so the firefly waits for
// "enableMe" or "orientation".
void eSwitelikZib::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (eScene* scene = eScene::getCurrent()) scene->addCommitable(this);
  actor->clearFlag(NF_CTRL_APPLIED);
  _committed.position = actor->getInitialSRP().position;
  _committed.attached = false;
  _committed.radius = kMaxRadius;
  _committed.bob = 0;
  _committed.detachTarget = nullptr;
  _committed.enabled = false;
  _committed.freedTime = 0;
  _committed.escaping = false;
  _glow = eKindCast<eTransform>(findNode(actor, eString("fullbillboard")));
  // The glow's world scale at begin is the full size that update multiplies.
  if (_glow) _glowScale = _glow->getWorld().scale;
  eTransform* hero = levelHero();
  _followTarget = hero;
  _headOffset = ePoint3(0, 0, kHeadLift);
  // An empty heroHeadName skips the search and the warning; the hero node 60 up is followed.
  if (hero && !_heroHeadName.isEmpty()) {
    if (eTransform* head = eKindCast<eTransform>(findNode(hero, _heroHeadName))) {
      _followTarget = head;
      _headOffset = ePoint3();
    } else {
      warning("'%s' is not eTransform", _heroHeadName.c_str());
    }
  }
  restart();
}

void eSwitelikZib::end(Actor* actor, State* state) {
  if (eScene* scene = eScene::getCurrent()) scene->removeCommitable(this);
  Gadget::end(actor, state);
}

bool eSwitelikZib::status(const eString& name, eObject* argument) {
  if (name.equalsText("isAttached")) return _attached;
  return Gadget::status(name, argument);
}

// Escape speed and directions, _ceilingAbove, the glow and the follow target are not stored; a
// restart keeps their current values.
void eSwitelikZib::commit() {
  _committed.position = _position;
  _committed.attached = _attached;
  _committed.radius = _radius;
  _committed.bob = _bob;
  _committed.detachTarget = _detachTarget;
  _committed.enabled = _enabled;
  _committed.freedTime = _freedTime;
  _committed.escaping = _escaping;
}

void eSwitelikZib::restart() {
  _position = _committed.position;
  _attached = _committed.attached;
  _radius = _committed.radius;
  _bob = _committed.bob;
  _detachTarget = _committed.detachTarget;
  _enabled = _committed.enabled;
  _freedTime = _committed.freedTime;
  _escaping = _committed.escaping;
  // Clears the same flag begin clears.
  if (_owner) _owner->clearFlag(NF_CTRL_APPLIED);
}

void eSwitelikZib::place(const ePoint3& p) {
  _owner->_local.position = p;
  _owner->markBoundDirty();
}

void eSwitelikZib::face(const ePoint3& v, float share) {
  // A zero step, as on the tick it attaches, keeps the old heading. The added pi makes -y face v,
  // and the slerp from the current world rotation covers share of the gap each tick.
  if (v.length() <= kTurnAt) return;
  const eQuat heading = eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfRadians(std::atan2(v.x, v.y) + 3.14159f)}.toQuat();
  _owner->_local.rotation = eQuat::slerp(_owner->getWorld().rotation, heading, share);
}

void eSwitelikZib::update(eAnimate& player) {
  Actor* actor = _owner;
  if (!_enabled || !actor) return;
  // The actor's handlers of "attached" and "finishFly" may let it go.
  const eRef<Actor> hold = actor;
  const eObserver* eye = levelCamera();
  if (eTransform* glow = _glow; glow && eye) {
    const float away = (actor->getWorld().position - eye->_local.position).length();
    // Worked example: 256 from the camera gives half the full scale. 51.2 or nearer gives 0.1, and
    // 512 or farther gives the full scale.
    glow->_local.scale = _glowScale * std::clamp(away / kGlowRange, kGlowLeast, 1.0f);
    glow->markBoundDirty();
  }
  const float dt = player._lastStep;
  // No time passed: no step (the escape speed is a step per time).
  if (!(dt > 0)) return;
  if (_runAwayAfterFreeing)
    runAway(dt);
  else
    follow(dt, player._time);
}

void eSwitelikZib::follow(float dt, float time) {
  eTransform* head = _followTarget;
  eNode* detached = _detachTarget;
  ePoint3 target;
  // With neither a detach node nor a head there is no target, and the firefly does not move.
  if (detached)
    target = nodeWorld(detached).position + ePoint3(_offsetX, _offsetY, _offsetZ);
  else if (head)
    target = head->getWorld().position + _headOffset;
  else
    return;
  // Approaching: each tick moves 24 x dt straight toward the target. Within 80 it attaches with
  // radius 0, so the circle grows from the centre, and "attached" is told once, until detachTo,
  // enableMe or a restart clears _attached.
  if (!_attached) {
    const ePoint3 d = _position - target;
    ePoint3 step;
    if (d.length() <= kAttachReach) {
      _radius = 0;
      _attached = true;
      tellNamed(this, _owner, "attached");
    } else {
      step = d.normalized() * (-kApproachSpeed * dt);
      _position += step;
    }
    place(_position);
    face(step, kFollowTurn);
    return;
  }
  // Measured before the ceiling lift raises the target.
  const ePoint3 out = _position - target;
  float w = kBlend;
  if (heroUnderCeiling()) {
    // Shrinks 5% a tick, whatever dt is.
    _radius = std::max(0.0f, _radius * kCeilingShrink);
    target.z += kCeilingLift;
    if (_bob > kCeilingBob) _bob -= kBobStep * dt;
  } else {
    const bool moving =
        head && (head->getWorld().position - head->getPrevWorld().position).length() > kMovingStep;
    // Example: from radius 80, far off and with the hero moving, it loses 1.5 a tick. Below 20 it
    // gains 1 a tick, it gains 3 more when the centre is within 20 of the target, and it is capped
    // at 80.
    if (out.length() > kNearCircle && _radius > kNearCircle && moving) _radius -= kDrawIn * dt;
    if (_radius < kNearCircle) _radius += dt;
    if (out.length() < kNearCircle) _radius += kWiden * dt;
    _radius = std::min(_radius, kMaxRadius);
    if (_bob < 1) _bob += kBobStep * dt;
  }
  // One turn every 60 time units. The height term swings between -16 and 80, scaled by _bob.
  const ePoint3 circle(std::sin(6 * kDegrees * time) * _radius, std::cos(6 * kDegrees * time) * _radius,
                       (std::sin(5.4f * kDegrees * time) * 48 * std::cos(3 * kDegrees * time) + 32) * _bob);
  if (std::fabs(_position.z - target.z) > kFarHeight) w = kFarBlend;
  // The catch-up rule overrides the far-height blend. Example: 756 away gives w = 0.93 - 500/9000
  // ≈ 0.874; beyond 1256 w bottoms at about 0.819.
  if (out.length() > kCatchUp) w = kBlend - std::min(out.length() - kCatchUp, kCatchUpRange) / kCatchUpDivisor;
  // The centre moves 1 - w of the way to the target each tick (7% normally), not scaled by dt.
  _position = target * (1 - w) + _position * w;
  const ePoint3 placed = _position + circle;
  place(placed);
  face(target - placed, kFollowTurn);
}

void eSwitelikZib::runAway(float dt) {
  Actor* actor = _owner;
  const float u = _freedTime;
  const ePoint3 was = actor->getWorld().position;
  ePoint3 offset;
  // Spirals while freed for under 20 ticks, or with no ceiling, or with runAwayUp. x and y use
  // different rates (16 and 12 degrees), and the rise is 0.2 u², so 80 up at u = 20. From 64 the
  // radius reaches its 10 floor after 108 ticks, after which "finishFly" is told every tick.
  if (u < kSpiralTicks || !_ceilingAbove || _runAwayUp) {
    offset = ePoint3(std::sin(16 * kDegrees * u) * _radius, std::cos(12 * kDegrees * u) * _radius, kRise * u * u);
    _radius -= kSpiralTightening * dt;
    if (_radius <= kTightestSpiral) {
      _radius = kTightestSpiral;
      tellNamed(this, actor, "finishFly");
    }
  } else {
    const eObserver* eye = levelCamera();
    const ePoint3 at = actor->getWorld().position;
    // Seen: in front of the camera's plane. Without a camera it is lost.
    const bool seen = eye && dot(at - eye->_local.position, eye->_forward) > 0;
    if (!_escaping) {
      // Unseen at the switch: it tells "finishFly" and returns before _freedTime advances, so this
      // repeats every tick without moving.
      if (!seen) {
        tellNamed(this, actor, "finishFly");
        return;
      }
      const ePoint3 spiral(std::sin(16 * kDegrees * u) * _radius, std::cos(12 * kDegrees * u) * _radius, kRise * u * u);
      _escapeDirection = (eye->_local.position - at).normalized();
      _flightDirection = (_position + spiral - at).normalized();
      // Folds the last spiral offset into _position, so the escape starts where the spiral left
      // the actor; offset stays zero in this branch.
      _position += spiral;
      _escaping = true;
    }
    // Re-aims at the camera only while seen and more than 128 away.
    if (eye && seen && (eye->_local.position - at).length() > kCameraReach)
      _escapeDirection = (eye->_local.position - at).normalized();
    _flightDirection = _escapeDirection * kEscapeAim + _flightDirection * (1 - kEscapeAim);
    _position += _flightDirection * (dt * _escapeSpeed);
    _escapeSpeed += dt;
    // Once freed 40 ticks and unseen, "finishFly" is told every tick while the flight goes on.
    if (u >= kLostTicks && !seen) tellNamed(this, actor, "finishFly");
  }
  place(_position + offset);
  const ePoint3 step = _position + offset - was;
  if (!_escaping) _escapeSpeed = step.length() / dt;
  face(step, kRunAwayTurn);
  _freedTime += dt;
}

bool eSwitelikZib::heroUnderCeiling() {
  eTransform* head = _followTarget;
  eTransform* hero = levelHero();
  eALBox* box = hero ? hero->getALBox() : nullptr;
  if (!head || !box) return false;
  const ePoint3 c = head->getWorld().position + _headOffset;
  // Any hit counts as a ceiling. The hero is ignored, and NO_OTHERS is skipped.
  NoWaterCylinderIsectAction query(kHeadRadius, kHeadHeight, c.x, c.y, c.z);
  query.setSkipFlags(eIsectAction::NO_OTHERS);
  query._ignored = hero;
  return query.iterateColliders(box) != 0;
}

bool eSwitelikZib::ceilingAboveThrower() {
  eNode* thrower = _thrower;
  eALBox* box = thrower ? thrower->getALBox() : nullptr;
  // Without the thrower or its box there is no ceiling.
  if (!box) return false;
  const ePoint3 at = nodeWorld(thrower).position;
  eVerticalTrace trace;
  trace._from = at + ePoint3(0, 0, kCeilingFrom);
  trace._to = at + ePoint3(0, 0, kCeilingTo);
  // Every crossing lies above the limits: any counts.
  trace._ceilingLimit = trace._groundLimit = at.z;
  trace.iterateColliders(box);
  if (!trace.hasCeiling()) return false;
  std::clog << "Is celling\n";
  return true;
}
