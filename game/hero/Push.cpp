/*
 * Lets the hero push an object. ePushableObject sits on the object and remembers the touching
 * hero. Each frame, when the space ahead of the object is free and two shoulder rays meet it
 * squarely, it hands itself to the hero's ePushPhysics and sends "push_me". ePushPhysics is a
 * walking mode. On "link" it starts the push. Its computeMotion moves the hero by root motion
 * along the granted facing and places the object at a growing offset ahead. Its collisionResponse
 * moves the hero in sub-steps, blind to the object. notifyEvents ends the push once a detach is
 * requested, telling the object "unlink" and the hero "pushableObjectDetached".
 */
#include "game/hero/Push.h"

#include <algorithm>
#include <cmath>

#include "app/GameServices.h"
#include "app/PadGadget.h"
#include "collision/ALBox.h"
#include "collision/CollisionMgr.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "game/hero/History.h"
#include "game/hero/SubSteps.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "scene/MsgArgs.h"
#include "scene/Scene.h"

E_DEFINE_CLASS(ePushableObject, "ePushableObject", 0x00020831, &Gadget::typeInfo, plain, ePushableObject::dispatcher)
E_DEFINE_CLASS(ePushPhysics, "ePushPhysics", 0x00020832, &eWalkingPhysics::typeInfo, plain, ePushPhysics::dispatcher)

namespace {

// The hero's shoulders as the face rays start from them, and the rays' reach.
constexpr float kShoulder = 30;
constexpr float kShoulderHeight = 60;
constexpr float kFaceReach = 150;
// The free-space cylinder stands this far above the place tested.
constexpr float kCylinderLift = 25;
// How far ahead of the object the grant looks, along the hero's forward.
constexpr float kGrantLook = 10;
// The offset grows by this share of its target a frame.
constexpr float kOffsetGrowth = 0.1f;
// A stick shorter than this ends the push.
constexpr float kStickRelease = 0.1f;
// An object stuck in geometry is pushed on while this many steps ahead are free.
constexpr float kUnstickReach = 10;
constexpr float kPushSubStepLength = 10;
constexpr int32_t kPushMaxSubSteps = 5;
constexpr float kSnapDistance = 0.1f;
// Only ground of this type becomes the hero's geo parent during a push.
constexpr int32_t kNormalGround = 0;

void tell(eObject* from, eObject* to, const char* name) {
  const eRef<eMsg> m = new eMsg(eString(name));
  from->send(to, m);
}

// The pusher: an actor named "Hero", or the game's own hero, whatever its name.
bool isPushingHero(Actor* actor) {
  if (!actor) return false;
  if (actor->getName().equalsText("Hero")) return true;
  // Without a getHero hook, only an actor named "Hero" can push.
  return theGameFlowHooks.getHero && theGameFlowHooks.getHero() == actor;
}

}  // namespace

int32_t ePushableIsectAction::skipActor(Actor* actor) {
  // Skipping the hero and the object itself leaves only other obstacles to block the object.
  if (actor == _hero || actor == _object) return 1;
  return eCylinderIsectAction::skipActor(actor);
}

int32_t ePushObjectChecker::onTriHit(const ePoint3& point, eNode*, int32_t, const float* normal) {
  const ePoint3 world = toWorld(point);
  // Keeps only the hit nearest the ray's start; farther hits change nothing.
  if (_hit && !((world - _from).length() < (_nearest - _from).length())) return 0;
  _nearest = world;
  ePoint3 n = normalToWorld(normal);
  // The normal is turned to face back toward the ray's start.
  if (dot(n, _to - _from) > 0) n = -n;
  ePoint3 across(n.x, n.y, 0);
  // A near-vertical normal has no usable horizontal part and leaves _facing as it was. Example:
  // the normal (0,1,0) gives 0 degrees, the identity, whose forward (0,-1,0) looks into that face.
  if (across.normalizeLen() > 0.001f) {
    const float degrees = float(std::atan2(across.x, across.y) * 180 / M_PI);
    _facing = eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfDegrees(degrees)}.toQuat();
  }
  _hit = true;
  return 0;
}

int32_t ePushableObject::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("push");
    e->enumStringProperty("cylinder.r", &eFloat::typeInfo, false);
    e->enumStringProperty("cylinder.h", &eFloat::typeInfo, false);
    e->enumEvent("startPush", nullptr);
    e->enumEvent("endPush", nullptr);
    return noHandler(object, message);
  }
  ePushableObject* self = static_cast<ePushableObject*>(object);
  if (!self) return noHandler(object, message);
  if (message->is("touch")) {
    Actor* other = eKindCast<Actor>(refMsgObject(message));
    if (isPushingHero(other)) {
      // A different hero drops the cached ePushPhysics so that heroPush looks it up again.
      if (other != self->_hero.get()) self->_heroPush.clear();
      self->_hero = other;
      self->_pushing = false;
    }
    return -1;
  }
  if (message->is("untouch")) {
    eObject* other = refMsgObject(message);
    if (other && other == self->_hero.get()) {
      self->_hero = nullptr;
      self->_pushing = false;
    }
    return -1;
  }
  if (message->is("unlink")) {
    self->_pushing = false;
    // "endPush" goes to the object's actor even when no push was running.
    if (self->_owner) tell(self, self->_owner, "endPush");
    return 1;
  }
  return noHandler(object, message);
}

void ePushableObject::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // The object moves: it needs a box of its own, made once the level has loaded.
  eRef<AxisListEntryRequest> request = new AxisListEntryRequest;
  request->_gadget = this;
  request->_node = actor;
  if (const eALBox* box = actor->getALBox()) {
    const ePoint3 low = box->getMin(), high = box->getMax();
    const float bounds[6] = {low.x, low.y, low.z, high.x, high.y, high.z};
    // Without an ALBox the request's bounds are left as the request has them.
    std::copy(bounds, bounds + 6, request->_bounds);
  }
  if (eScene* scene = eScene::getCurrent()) {
    // Without a current scene no entry is requested.
    const eRef<eRefMsg> m = new eRefMsg(eString("create_axis_list_entry"), request);
    send(&scene->_collisionMgr, m);
  }
}

void ePushableObject::applyProperties(State* state) {
  if (!state) return;
  // Both default to 100 when the state does not set them.
  _radius = state->getFloat("cylinder.r", 100);
  _height = state->getFloat("cylinder.h", 100);
}

void ePushableObject::restart() {
  _hero = nullptr;
  _heroPush.clear();
  _pushing = false;
}

void ePushableObject::setPushing(bool pushing) {
  // "startPush" is sent only when pushing goes from false to true.
  if (pushing && !_pushing && _owner) tell(this, _owner, "startPush");
  _pushing = pushing;
}

ePushPhysics* ePushableObject::heroPush() {
  // The cached gadget is used while it lives; otherwise it is found on the current hero and
  // cached.
  if (ePushPhysics* push = _heroPush.getAs<ePushPhysics>()) return push;
  Actor* hero = _hero.get();
  if (!hero) return nullptr;
  ePushPhysics* push = static_cast<ePushPhysics*>(hero->findGadget(&ePushPhysics::typeInfo));
  _heroPush.set(push);
  return push;
}

bool ePushableObject::isBlockedAt(const ePoint3& p) {
  eALBox* box = _owner ? _owner->getALBox() : nullptr;
  if (!box) return false;
  // Example: with the default height of 100 the cylinder is placed at p.z + 50 + 25 = p.z + 75.
  ePushableIsectAction query(_radius, _height, p + ePoint3(0, 0, _height * 0.5f + kCylinderLift), _hero.get(), _owner);
  query._findAll = 1;
  query.iterateColliders(box);
  return query.hasHit();
}

bool ePushableObject::checkFaceAlignment() {
  Actor* hero = _hero.get();
  ePushPhysics* push = heroPush();
  if (!hero || !push || !_owner) return false;
  const ePoint3 at = hero->getWorld().position;
  // Two rays from the shoulders along the facing r, against the object only.
  const auto trace = [&](const eQuat& r, ePushObjectChecker& left, ePushObjectChecker& right) {
    // Each ray reaches 150 along the facing's forward (-y) from a shoulder 30 to the side and 60
    // up.
    const ePoint3 reach = r.rotate(ePoint3(0, -kFaceReach, 0));
    const ePoint3 l = at + r.rotate(ePoint3(kShoulder, 0, kShoulderHeight));
    const ePoint3 rt = at + r.rotate(ePoint3(-kShoulder, 0, kShoulderHeight));
    left.traceScene(_owner, l, l + reach);
    right.traceScene(_owner, rt, rt + reach);
    return left._hit && right._hit;
  };
  ePushObjectChecker left, right;
  // Both rays must hit the object; once a push is running, no new grant is made.
  if (!trace(hero->getWorld().rotation, left, right) || _pushing) return false;
  // Again, squarely facing the face the right ray met.
  ePushObjectChecker left2, right2;
  // The second pair follows the facing of the face the right ray met, so the hero squares up to
  // it; both must hit again.
  if (!trace(right._facing, left2, right2)) return false;
  // The offset is taken in world space at grant time; computeMotion keeps the object at it.
  push->_pushRotation = right2._facing;
  push->_pushOffset = _owner->getWorld().position - at;
  return true;
}

void ePushableObject::update(eAnimate&) {
  Actor* hero = _hero.get();
  if (!hero || !_owner) return;
  ePushPhysics* push = heroPush();
  if (!push) return;
  // Tests the place 10 ahead of the object along the hero's forward.
  const ePoint3 ahead = _owner->getWorld().position + hero->getWorld().rotation.rotate(ePoint3(0, -kGrantLook, 0));
  // The free-space test runs first; checkFaceAlignment writes the push fields only when it grants.
  if (isBlockedAt(ahead) || !checkFaceAlignment()) return;
  // The hero's mode holds the object before "push_me" arrives.
  push->setPushable(this);
  const eRef<eRefMsg> m = new eRefMsg(eString("push_me"), _owner);
  send(hero, m);
}

int32_t ePushPhysics::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringProperty("ctrl.offset", &eFloat::typeInfo, false);
    e->enumName("object");
    e->enumEvent("pushableObjectDetached", nullptr);
    e->enumName("ctrl");
    e->enumMessage("link", nullptr);
    e->enumMessage("detachFromObject", nullptr);
    return eWalkingPhysics::dispatcher(object, message);
  }
  ePushPhysics* self = static_cast<ePushPhysics*>(object);
  if (!self) return eWalkingPhysics::dispatcher(object, message);
  if (message->is("link")) {
    if (ePushableObject* pushable = self->pushable()) {
      // The offset starts again from zero and grows back toward its target.
      self->_currentOffset = ePoint3();
      pushable->setPushing(true);
    }
    return 1;
  }
  if (message->is("detachFromObject")) {
    self->_detachRequested = true;
    // Called at once, so the detach happens on the message rather than at the end of the next
    // frame.
    self->notifyEvents();
    return 1;
  }
  return eWalkingPhysics::dispatcher(object, message);
}

void ePushPhysics::applyProperties(State* state) {
  eWalkingPhysics::applyProperties(state);
  // Forward is -y; the default 20 gives (0,-20,0).
  _offsetTarget = ePoint3(0, -(state ? state->getFloat("ctrl.offset", 20) : 20), 0);
  _detachRequested = false;
}

void ePushPhysics::restart() {
  eWalkingPhysics::restart();
  setPushable(nullptr);
}

void ePushPhysics::setPushable(ePushableObject* object) {
  _pushable.set(object);
  // _holding is true only while the pushable resolves to a live gadget.
  _holding = pushable() != nullptr;
}

bool ePushPhysics::isStickForward(float threshold) {
  if (!_owner || !_padGadget) return false;
  const ePoint3 forward = _owner->getWorld().rotation.rotate(ePoint3(0, -1, 0));
  const ePoint3 stick = _padGadget->getStickHeading(_padGadget->getStick()).rotate(ePoint3(0, -1, 0));
  // A threshold of 0 accepts a stick up to 90 degrees off the hero's forward.
  return dot(forward, stick) > threshold;
}

ePoint3 ePushPhysics::computeMotion() {
  const float dt = _deltaTime;
  // A frame without time moves nothing, the object included.
  if (!(dt > 0)) {
    _newSRP = _oldSRP;
    return ePoint3();
  }
  // Grows by 10 % of the target per unit of step. Example: a target of 20 with dt 1 grows by 2 a
  // frame and is capped after 10 frames.
  _currentOffset += _offsetTarget * (kOffsetGrowth * dt);
  if (_currentOffset.length() > _offsetTarget.length()) _currentOffset = _offsetTarget;

  ePushableObject* object = pushable();
  const bool pushing = object && object->_owner;
  // Without an object the hero keeps its own facing.
  const eQuat rotation = pushing ? _pushRotation : _oldSRP.rotation;
  const float stick = _padGadget->getStickLength();
  // With useAnalog, the stick's length scales the root motion; otherwise the full motion is
  // applied.
  const float share = useAnalog ? stick : 1;
  const ePoint3 m = rotation.rotate(_ctrlSRP.position * (_ctrlSRP.scale * _newSRP.scale * share));
  _newSRP = eSRP{rotation, _oldSRP.position + m, _oldSRP.scale};
  if (!pushing) {
    // The hero only follows its animation; an object that went during the
    // push still ends it.
    _history->setVelocity(ePoint3());
    // An object lost during a held push still requests the detach.
    if (_holding) _detachRequested = true;
    return m;
  }
  Actor* body = object->_owner;
  // Where the object should stand: the hero's old position, plus the grant-time offset, plus the
  // growing offset turned into the push facing.
  const ePoint3 wanted = _oldSRP.position + _pushOffset + rotation.rotate(_currentOffset);
  const eTransform* parent = body->getParentTransform();
  // Converted into the parent's space because it is written to the object's local position.
  const ePoint3 local = parent ? parent->getWorld().inverse().transformPoint(wanted) : wanted;

  // With the stick released or pointed away, the push ends, but the hero still moves by m this
  // frame.
  if (stick < kStickRelease || !isStickForward(0)) {
    // The hero still follows its animation; the object stays.
    _history->setVelocity(ePoint3());
    _detachRequested = true;
    return m;
  }
  if (object->isBlockedAt(wanted)) {
    if (!object->isBlockedAt(body->getWorld().position)) {
      // Blocked ahead while free where it stands: the push ends, and the
      // hero is not pushed back.
      _history->setVelocity(ePoint3());
      _detachRequested = true;
      _newSRP.position = _oldSRP.position;
      return ePoint3();
    }
    // Stuck in geometry already: pushed on only toward free space.
    if (object->isBlockedAt(wanted + m * kUnstickReach)) {
      _newSRP.position = _oldSRP.position;
      return ePoint3();
    }
  }
  // The object moves only on this path; the hero's own position is settled afterwards by
  // collisionResponse.
  _history->setVelocity(m / dt);
  body->_local.position = local;
  body->markBoundDirty();
  return m;
}

void ePushPhysics::collisionResponse() {
  eHistory& h = *_history;
  eALBox* box = _owner->getALBox();
  _motion = finiteMotion(_motion);
  // The count is taken from the motion's length over 10, with 5 as the cap.
  const int32_t n = subStepCount(_motion.length() / kPushSubStepLength, kPushMaxSubSteps);
  const ePoint3 step = _motion / float(n);
  ePushableObject* object = pushable();
  // The pushed object moves with the hero: it must not push the hero back.
  _tia._ignored = object ? object->_owner : nullptr;
  ePoint3 pos = _oldSRP.position;
  for (int32_t i = 0; i < n; ++i) {
    pos += step;
    _tia.queryAt(pos, box);
    if (_tia.isHurtTouched()) h.setFlags(HF_HURT_TOUCHED);
    _tia.solve(pos, 0, 0, 0);
    pos += _tia.getCorrection();
    // The snap reaches at most 0.1, so the hero stays close to the ground it was pushed out onto.
    _tia.computeGroundSnap(pos, 0, 0, kSnapDistance);
    h.setGroundType(_tia.getGroundType());
    pos += _tia.getGroundSnap();
    h.setGeoParent(h.getGroundType() == kNormalGround ? _tia.getGroundNode() : nullptr);
    // A blocked sub-step reports normal ground, but only after the geo parent has been chosen.
    if (_tia.isBlocked()) h.setGroundType(kNormalGround);
  }
  _newSRP.position = pos;
  h.setPosition(pos);
}

void ePushPhysics::notifyEvents() {
  // The walking events are sent only when a history exists.
  if (_history) eWalkingPhysics::notifyEvents();
  // Nothing happens until a detach was requested while an object was held.
  if (!_detachRequested || !_holding) return;
  // The hull query sees the object again from now on.
  _tia._ignored = nullptr;
  ePushableObject* object = pushable();
  // Forgotten before anyone hears of it: a handler may end either actor.
  _pushable.clear();
  _holding = false;
  _detachRequested = false;
  // The object hears "unlink" before the hero hears "pushableObjectDetached".
  if (object && object->_owner) tell(this, object->_owner, "unlink");
  if (_owner) tell(this, _owner, "pushableObjectDetached");
}
