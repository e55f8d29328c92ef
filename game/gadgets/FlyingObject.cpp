#include "game/gadgets/FlyingObject.h"

#include <algorithm>
#include <cmath>

#include "anim/Animate.h"
#include "app/GameServices.h"
#include "collision/ALBox.h"
#include "collision/IsectAction.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Helpers.h"
#include "game/gadgets/ContactIsect.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "scene/MsgArgs.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eFlyingObjectCtrl, "eFlyingObjectCtrl", 0x0002F0F1, &Gadget::typeInfo, plain,
               eFlyingObjectCtrl::dispatcher)

namespace {

// A frame's step is tested every 30 units, in at most five samples.
constexpr float kSampleSpacing = 30;
constexpr int32_t kMaxSamples = 5;
// The thrower's hand starts the aimed path this high above its feet.
constexpr float kLaunchHeight = 60;
// Below a horizontal distance this short the aimed path is vertical.
constexpr float kVerticalThrow = 0.001f;
constexpr float kFallLimit = 5000;      // below the initial height
constexpr float kReincarnateRise = 500;  // above the initial place
// Heroes this near the place the fall ended get the object offered.
constexpr float kCatchDistance = 60;
// The tumble of a flying object, degrees per frame about x and about y.
constexpr float kSpinX = 20, kSpinY = 10;

// The actor's initial transform in world space.
eSRP initialWorld(Actor* actor) {
  eTransform* parent = actor->getParentTransform();
  return parent ? actor->getInitialSRP() * parent->getWorld() : actor->getInitialSRP();
}

}  // namespace

eSRP nodeWorld(eNode* node) {
  eTransform* transform = eKindCast<eTransform>(node);
  if (!transform) transform = node->getParentTransform();
  return transform ? transform->getWorld() : eSRP::identity();
}

int32_t eFlyingObjectCtrl::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    for (const char* key : {"gravity", "velocity", "velocityDump", "bounceDump", "respawnTime"})
      e->enumStringProperty(key, &eFloat::typeInfo, true);
    e->enumStringProperty("bouncing", &eString2::typeInfo, true);
    for (const char* event : {"thrown", "caught", "reincarnate", "intoWaterFall", "ground", "worldContact"})
      e->enumEvent(event, nullptr);
    for (const char* name : {"beginFallingDown", "endFallingDown", "forceDie"}) e->enumMessage(name, nullptr);
    return noHandler(object, message);
  }
  eFlyingObjectCtrl* self = static_cast<eFlyingObjectCtrl*>(object);
  // Only a begun gadget has an object to move.
  if (!self || !self->_owner) return noHandler(object, message);
  if (message->is("forceDie")) {
    self->reincarnate();
  } else if (message->is("beginFallingDown") || message->is("endFallingDown")) {
    self->_fallingDown = message->is("beginFallingDown");
  } else if (message->is("hero_pos_rot")) {
    self->_throwerActor = eKindCast<Actor>(refMsgObject(message));
    self->_hasTarget = false;
  } else if (message->is("power")) {
    const eFloatMsg* power = eKindCast<eFloatMsg>(message);
    if (!power) return noHandler(object, message);
    self->_maxSpeed = self->_speed * power->_arg;
  } else if (message->is("target_pos")) {
    const ePoint3Msg* target = eKindCast<ePoint3Msg>(message);
    if (!target) return noHandler(object, message);
    self->_targetPoint = target->_arg;
    self->_hasTarget = true;
  } else if (message->is("start_fly")) {
    self->_owner->setNoCollideFlags(0);
    self->_flying = true;
    self->launch();
    sendHeld(self, self->_owner, new eMsg(eString("thrown")));
  } else if (message->is("start_carrying")) {
    Actor* actor = self->_owner;
    actor->_flags &= ~NF_SRP_INHERITANCE;
    actor->markBoundDirty();
    if (eNode* hand = eKindCast<eNode>(refMsgObject(message))) {
      actor->_local.position = nodeWorld(hand).position;
      actor->computeWorld();
    }
    self->_flying = false;
    sendHeld(self, actor, new eMsg(eString("caught")));
  } else if (message->is("touch")) {
    Actor* toucher = eKindCast<Actor>(refMsgObject(message));
    if (toucher && toucher->isScript("Hero")) self->offerToHero(toucher);
    return noHandler(object, message);
  } else {
    return noHandler(object, message);
  }
  return 1;
}

void eFlyingObjectCtrl::begin(Actor* actor, State* state) {
  _inWater = false;
  Gadget::begin(actor, state);
  actor->_flags &= ~NF_CTRL_APPLIED;
  actor->_flags |= NF_SRP_INHERITANCE;
  actor->markBoundDirty();
  _startPosition = actor->getWorld().position;
  _contactRadius = kContactRadius;
  _fallingDown = false;
}

void eFlyingObjectCtrl::applyProperties(State* state) {
  _time = 0;
  _newContact = _hadContact = false;
  const char* name = _name.c_str();
  if (state) {
    _gravity = state->findFloat(name, "gravity", 1);
    _bouncing = state->findBool(name, "bouncing", false);
    _speed = state->findFloat(name, "velocity", 100);
    _velocityDump = state->findFloat(name, "velocityDump", 0.999f);
    _bounceDump = state->findFloat(name, "bounceDump", 0.7f);
    _respawnTime = state->findFloat(name, "respawnTime", 150);
  }
  if (_owner) _owner->setNoCollideFlags(0);
}

void eFlyingObjectCtrl::restart() {
  _flying = _inWater = _fallingDown = false;
  if (!_owner) return;
  _owner->_flags |= NF_SRP_INHERITANCE;
  _owner->markBoundDirty();
}

void eFlyingObjectCtrl::launch() {
  if (_maxSpeed <= 0) {
    // No power: the object is let go and falls.
    _velocity = ePoint3();
    return;
  }
  Actor* thrower = _throwerActor;
  // Without its thrower the object throws itself from where it is.
  const eSRP& from = thrower ? thrower->getWorld() : _owner->getWorld();
  if (!_hasTarget) {
    // Forward and half as much upward; the direction is not normalised.
    _velocity = from.rotation.rotate(ePoint3(0, -1, 0.5f)) * _maxSpeed;
    return;
  }
  const ePoint3 d = _targetPoint - (from.position + ePoint3(0, 0, kLaunchHeight));
  const float h = length2D(d);
  if (h < kVerticalThrow) {
    // Straight up or down, as fast as a rise to the target's height needs.
    const float speed = std::sqrt(std::max(0.0f, 2 * _gravity * std::fabs(d.z)));
    _velocity = ePoint3(0, 0, std::copysign(speed, d.z));
    return;
  }
  const float t = h / _maxSpeed;
  const float vz = (_gravity / 2 * t * t + d.z) / t;
  const ePoint3 u = d.normalized();
  _velocity = ePoint3(u.x * _maxSpeed, u.y * _maxSpeed, vz);
}

ePoint3 eFlyingObjectCtrl::velocityStep() {
  if (_flying) {
    _velocity += ePoint3(0, 0, -_gravity) * _dt;
    // A cap of 0 or less is a dropped object: it falls freely.
    if (_maxSpeed > 0) {
      const float length = _velocity.normalizeLen();
      _velocity *= std::min(length, _maxSpeed);
    }
    // Once a frame, whatever the frame's length.
    _velocity *= _velocityDump;
  }
  return _velocity * _dt;
}

void eFlyingObjectCtrl::update(eAnimate& player) {
  _dt = player._lastStep;
  _time += _dt;
  Actor* actor = _owner;
  if (!actor) return;
  // Events of the step go to the actor's script, which may let it go.
  const eRef<Actor> hold = actor;
  if (_fallingDown) {
    fallStep();
    return;
  }
  if (!_flying) {
    _time = 0;
    return;
  }
  ePoint3 at = actor->getWorld().position;
  const ePoint3 move = velocityStep();
  const int32_t samples = std::clamp(truncateToInt(move.length() / kSampleSpacing), 1, kMaxSamples);
  const ePoint3 step = move / float(samples);
  for (int32_t k = 0; k < samples && _owner; ++k) {
    at += step;
    contactTest(at);
    if (_owner && contactResponse(at)) break;
  }
  // Also after a stop that reincarnated it: a flight that ends on contact
  // leaves the object where it struck.
  actor->_local.position = at;
  actor->markBoundDirty();
  const eQuat aboutX = eAxisAngle{ePoint3(1, 0, 0), binaryAngleOfDegrees(_dt * kSpinX)}.toQuat();
  const eQuat aboutY = eAxisAngle{ePoint3(0, 1, 0), binaryAngleOfDegrees(_dt * kSpinY)}.toQuat();
  eQuat spin;
  spin.setProduct(aboutX, aboutY);
  actor->_local.rotation.setProduct(actor->getWorld().rotation, spin);
  actor->markBoundDirty();
  if (actor->getWorld().position.z < _startPosition.z - kFallLimit) reincarnate();
  if (_time > _respawnTime) reincarnate();
}

void eFlyingObjectCtrl::contactTest(const ePoint3& at) {
  const bool wasInWater = _inWater;
  eContactIsectAction query(_contactRadius, at);
  query.setOwner(_owner);
  query.setSkipFlags(eIsectAction::NO_OTHERS);
  _newContact = false;
  _inWater = false;
  bool contact = false;
  if (eALBox* box = _owner->getALBox()) {
    // Touch and "destroy" handlers may change the list: it is read by index.
    for (int32_t i = 0; i < box->_overlaps.count && !contact; ++i) {
      query.clearHits();
      box->_overlaps[i]->accept(&query);
      _inWater |= query._water;
      if (!query._contact) continue;
      _newContact = !_hadContact;
      _contactNormal = query._contactNormal;
      _contactPoint = query._contactPoint;
      _hadContact = contact = true;
    }
  }
  if (!contact) _hadContact = false;
  if (!wasInWater && _inWater) sendHeld(this, _owner, new eMsg(eString("intoWaterFall")));
}

bool eFlyingObjectCtrl::contactResponse(ePoint3& at) {
  if (!_newContact) return false;
  if (!_bouncing) {
    reincarnate();
    return true;
  }
  const float speed = _velocity.length();
  const ePoint3& n = _contactNormal;
  const ePoint3 reflected = _velocity - n * (2 * dot(_velocity, n));
  sendHeld(this, _owner, new eMsg(eString("worldContact")));
  _velocity = reflected.normalized() * (speed * _bounceDump);
  at += n * (_contactRadius - (_contactPoint - at).length());
  // Too little sideways speed left to go on (per frame of this step's length).
  if (length2D(reflected) < 0.5f * _dt) reincarnate();
  return true;
}

void eFlyingObjectCtrl::reincarnate() {
  Actor* actor = _owner;
  if (!actor) return;
  actor->_flags &= ~NF_SRP_INHERITANCE;
  actor->markBoundDirty();
  _flying = false;
  actor->setNoCollideFlags(0);
  actor->_flags |= NF_VISIBLE;
  eSRP place = initialWorld(actor);
  place.position.z += kReincarnateRise;
  actor->_local = place;
  actor->markBoundDirty();
  _throwerActor = nullptr;
  _hasTarget = false;
  sendHeld(this, actor, new eMsg(eString("reincarnate")));
}

void eFlyingObjectCtrl::fallStep() {
  Actor* actor = _owner;
  const ePoint3 at = actor->getWorld().position;
  // Over the whole fall the drop grows with the square of the time.
  const float z = at.z - (2 * _time * _dt + _dt * _dt);
  const eSRP place = initialWorld(actor);
  if (z >= place.position.z) {
    actor->_local.position = ePoint3(at.x, at.y, z);
    actor->markBoundDirty();
    return;
  }
  sendHeld(this, actor, new eMsg(eString("ground")));
  actor->_flags |= NF_SRP_INHERITANCE;
  actor->_local = actor->getInitialSRP();
  actor->markBoundDirty();
  Actor* hero = eKindCast<Actor>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
  if (hero && length2D(hero->getWorld().position - at) < kCatchDistance) offerToHero(hero);
}

void eFlyingObjectCtrl::offerToHero(Actor* hero) {
  if (!_owner) return;
  // Held while the hero handles it: its script may take or end either.
  const eRef<Actor> object = _owner;
  const eRef<Actor> held = hero;
  sendHeld(this, hero, new eRefMsg(eString("catch_me"), object));
  sendHeld(this, hero, new eMsg(eString("forceTakeObjectNow")));
}
