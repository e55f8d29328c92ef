/*
 * Shows a pooled projectile from the actor's eEggsFactory at a link bone, picks a target among the
 * registered eEggTargets by aim direction, view cone and distance, and throws the projectile at it
 * after a delay. The dispatcher turns commands into flags or calls: "throw" starts the delay
 * counted in update, which then calls throwNow. "getNextTarget" locks a target, and postUpdate
 * keeps the sight on it. begin sets up the bones, group, sight and factory, and asks the collision
 * manager for an axis-list entry; its "axis_list_entry_created" reply gives the eggs their bullet
 * boxes. _locked and _lockedIndex tie the lock to a place in _targets, which removeTarget keeps in
 * step.
 */
#include "game/gadgets/MultiTargetThrower.h"

#include <cmath>

#include "anim/Animate.h"
#include "anim/Track.h"
#include "app/Application.h"
#include "collision/ALBox.h"
#include "collision/CollisionMgr.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/gadgets/EggTarget.h"
#include "game/gadgets/EggsFactory.h"
#include "game/gadgets/FlyingObject.h"
#include "jix/ScriptError.h"
#include "jix/State.h"
#include "render/Observer.h"
#include "scene/Cache.h"
#include "scene/MsgArgs.h"
#include "scene/Pivot.h"
#include "scene/actions.h"
#include "scene/proxies.h"

E_DEFINE_CLASS(eMultiTargetThrower, "eMultiTargetThrower", 0x3BF54DDF, &Gadget::typeInfo, plain,
               eMultiTargetThrower::dispatcher)

namespace {

constexpr float kDegrees = 57.2957763671875f;  // per radian
constexpr float kNoTargetNearer = 1000000;
const char* const kGroupName = "MultiTargetThrower group";
const char* const kSightName = "#water_target_sight";

// The bone of that name below the actor; fatal when there is none.
eNode* requiredBone(Actor* actor, const char* name, int line) {
  eNode* bone = findNode(actor, eString(name));
  if (!bone) scriptFatal("eggFactory", line, "no bone named '%s' in actor '%s'", name, actor->getName().c_str());
  return bone;
}

// The last child of the group with that name.
eNode* lastChildNamed(eGroup* group, const char* name) {
  // Scans from the end, so with several children of that name the last one is returned.
  for (int32_t i = group->childCount() - 1; i >= 0; --i)
    if (group->childAt(i)->getName().equalsText(name)) return group->childAt(i);
  return nullptr;
}

}  // namespace

int32_t eMultiTargetThrower::dispatcher(eObject* object, eMsg* message) {
  using T = eMultiTargetThrower;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    for (const char* key : {"linkBoneName", "directionBoneName", "sendALBox", "createALBox"})
      e->enumStringProperty(key, &eString2::typeInfo, true);
    e->enumBoolField("autoTargetSearching", eField<&T::_autoTargetSearching>(), true);
    e->enumFloatField("coneH", eField<&T::_coneH>(), 32);
    e->enumFloatField("coneV", eField<&T::_coneV>(), 40);
    e->enumFloatField("waitToShowTime", eField<&T::_waitToShowTime>(), 40);
    e->enumFloatField("waitToThrowTime", eField<&T::_waitToThrowTime>(), 40);
    e->enumFloatField("minAutoTargetDistance", eField<&T::_minAutoTargetDistance>(), 1000);
    e->enumFloatField("minStrafeTargetDistance", eField<&T::_minStrafeTargetDistance>(), 2000);
    e->enumBoolField("multiFactory", eField<&T::_multiFactory>(), false);
    e->enumBoolField("attachToSceneRoot", eField<&T::_attachToSceneRoot>(), false);
    e->enumBoolField("sightEnabled", eField<&T::_sightEnabled>(), true);
    e->enumStringField("sightArName", eField<&T::_sightArName>(), "");
    for (const char* name : {"throw", "showAtBone", "getNextTarget", "discardTarget"}) e->enumMessage(name, nullptr);
    e->enumMessage("setDirectionBone", &eTransform::typeInfo);
    for (const char* name : {"forward", "forwardToAll", "forwardToThrown"}) e->enumMessage(name, &eString2::typeInfo);
    for (const char* name : {"isCarryingEgg", "canShow", "canThrow"}) e->enumStatus(name, nullptr);
    e->enumEvent("newTargetAcquired", nullptr);
    return noHandler(object, message);
  }
  T* self = static_cast<T*>(object);
  if (!self) return noHandler(object, message);
  // Resets the delay, so a repeated "throw" before the throw happens starts the wait over.
  if (message->is("throw")) {
    self->_requestTime = 0;
    self->_throwRequested = true;
  } else if (message->is("showAtBone")) {
    self->showAtBone();
  } else if (message->is("getNextTarget")) {
    self->getNextTarget();
  } else if (message->is("discardTarget")) {
    self->discardTarget();
  } else if (message->is("setDirectionBone")) {
    self->_directionBone = eKindCast<eTransform>(refMsgObject(message));
  } else if (message->is("forward") || message->is("forwardToAll") || message->is("forwardToThrown")) {
    const eString* name = refMsgString(message);
    if (!name) return noHandler(object, message);
    // "forwardToAll" goes to every egg of the factory, "forward" to the carried egg and
    // "forwardToThrown" to the last thrown one. The last two only warn when there is no such egg.
    if (message->is("forwardToAll")) {
      if (!self->_factory) return noHandler(object, message);
      self->_factory->sendToAll(new eMsg(*name));
    } else if (message->is("forward")) {
      if (self->_egg)
        sendHeld(self, self->_egg, new eMsg(*name));
      else
        self->warning("no object attached.");
    } else if (self->_lastThrown) {
      sendHeld(self, self->_lastThrown, new eMsg(*name));
    } else {
      self->warning("no object was released.");
    }
  } else if (message->is("axis_list_entry_created")) {
    eScene* scene = eScene::getCurrent();
    if (!scene || !self->_factory || !self->_linkBone) return 1;
    // The eggs' boxes take over the relations of the bone that carries them.
    scene->getCollisionMgr().setBulletOwner(self->_linkBone->getALBox());
    self->_factory->requestBulletBoxes();
    scene->getCollisionMgr().setBulletOwner(nullptr);
  } else {
    return noHandler(object, message);
  }
  return 1;
}

void eMultiTargetThrower::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  const char* name = _name.c_str();
  eScene* scene = eScene::getCurrent();
  // The bones, group and sight are looked up only while unset, so a repeated begin keeps the ones
  // it already found.
  if (!_linkBone) {
    const char* boneName = state ? state->findString(name, "linkBoneName", nullptr) : nullptr;
    if (!boneName || !*boneName)
      scriptFatal("eggFactory", 70, "eMultiTargetThrower in actor : '%s' property '%s.linkBoneName' should be specified",
                  actor->getName().c_str(), name);
    _linkBone = requiredBone(actor, boneName, 63);
  }
  if (!_group) {
    eGroup* parent = nullptr;
    eNode* found = nullptr;
    // With attachToSceneRoot the group hangs directly in the scene, reusing its last child of that
    // name. Otherwise it is searched for below the link bone and created there. The link bone must
    // be a group for that creation to happen.
    if (_attachToSceneRoot) {
      parent = scene;
      found = scene ? lastChildNamed(scene, kGroupName) : nullptr;
    } else {
      parent = eKindCast<eGroup>(_linkBone.get());
      found = findNode(_linkBone, eString(kGroupName));
    }
    _group = eKindCast<eGroup>(found);
    if (!_group && parent) {
      _group = new eGroup(eString(kGroupName), nullptr);
      parent->attachChild(_group, -1);
    }
  }
  if (!_directionBone) {
    const char* boneName = state ? state->findString(name, "directionBoneName", nullptr) : nullptr;
    if (boneName && *boneName) _directionBone = requiredBone(actor, boneName, 117);
  }
  // A sight exists only when sightArName is given, and only then is the thrower a post-update
  // callback.
  if (!_sight && !_sightArName.isEmpty() && scene) {
    _sight = new ePivot(eString(kSightName), nullptr);
    _sight->addTrack(new eTrack(eString("default"), 0, 0, LT_QUARTZ));
    eRef<eRefCounter> loaded = Cache::getPrivate(_sightArName, loadSceneArchive);
    if (eNode* look = eKindCast<eNode>(loaded.get())) _sight->attachChild(look, -1);
    // The sight loses its collision boxes and starts hidden; postUpdate shows it on a locked
    // target.
    removeALBoxes(_sight, false);
    _sight->_flags &= ~NF_VISIBLE;
    scene->attachChild(_sight, -1);
    scene->addPostUpdateCallback(this);
  }
  _carryingEgg = false;
  _factory = static_cast<eEggsFactory*>(findGadgetInState(state, &eEggsFactory::typeInfo));
  _locked = false;
  _lockedIndex = -1;
  _throwRequested = false;
  if (!_factory)
    scriptFatal("eggFactory", 150, "gadget eMultiTargetThrower needs eEggsFactory in actor %s",
                actor->getName().c_str());
  // The first pooled egg's box gives the bounds of the entry that is requested for the link bone;
  // without eggs or a scene no request is sent.
  const eALBox* eggBox = _factory->_eggs.count > 0 ? _factory->_eggs[0]->getALBox() : nullptr;
  if (eggBox && scene) {
    eRef<AxisListEntryRequest> request = new AxisListEntryRequest;
    request->_gadget = this;
    request->_node = _linkBone;
    const ePoint3 min = eggBox->getMin(), max = eggBox->getMax();
    const float bounds[6] = {min.x, min.y, min.z, max.x, max.y, max.z};
    for (int32_t i = 0; i < 6; ++i) request->_bounds[i] = bounds[i];
    sendHeld(this, &scene->getCollisionMgr(), new eRefMsg(eString("create_axis_list_entry"), request));
  }
  _lastThrown = nullptr;
}

void eMultiTargetThrower::end(Actor* actor, State* state) {
  // The sight is detached before Gadget::end, and the callback is removed from the scene the
  // gadget is registered in.
  if (_sight) {
    _sight->detachFromParent();
    _sight = nullptr;
  }
  if (eScene* scene = registeredIn()) scene->removePostUpdateCallback(this);
  Gadget::end(actor, state);
  _egg = nullptr;
  _lastThrown = nullptr;
}

bool eMultiTargetThrower::status(const eString& name, eObject* argument) {
  if (name.equalsText("isCarryingEgg")) return _carryingEgg;
  // _sinceThrow restarts at 0 on each throw, so with the default 40 a new egg can be shown 40
  // frames after the last throw.
  if (name.equalsText("canShow")) return _sinceThrow >= _waitToShowTime;
  if (name.equalsText("canThrow")) return !_throwRequested;
  return Gadget::status(name, argument);
}

void eMultiTargetThrower::update(eAnimate& player) {
  // Both timers add the animation step. After "throw" set _requestTime to 0, the throw happens on
  // the first update where it reaches waitToThrowTime, which is 40 frames with steps of 1 and the
  // default.
  _sinceThrow += player._lastStep;
  _requestTime += player._lastStep;
  if (_requestTime >= _waitToThrowTime && _throwRequested) {
    _throwRequested = false;
    throwNow();
  }
}

void eMultiTargetThrower::restart() {
  _carryingEgg = false;
  // The locked target's current mark is cleared before the lock is dropped, so a later search can
  // pick it again.
  if (eEggTarget* locked = lockedTarget()) locked->setCurrentTarget(false);
  _locked = false;
  _lockedIndex = -1;
  if (_egg) _egg->detachFromParent();
  _egg = nullptr;
  _throwRequested = false;
  _requestTime = _sinceThrow = 0;
  _lastThrown = nullptr;
  hideSight();
}

void eMultiTargetThrower::showAtBone() {
  if (!_group || !_factory) return;
  _group->_flags |= NF_UPDATED;
  _egg = _factory->takeEgg();
  Actor* egg = _egg;
  if (!egg) return;
  // An egg with a collision box is moved to the group's world position before it is attached, so
  // its box is not left at its old place.
  if (egg->getALBox()) {
    egg->_local.position = egg->_world.position = nodeWorld(_group).position;
    egg->markBoundDirty();
  }
  eScene* scene = eScene::getCurrent();
  if (scene && _linkBone) scene->getCollisionMgr().setBulletOwner(_linkBone->getALBox());
  _group->attachChild(egg, -1);
  if (scene) scene->getCollisionMgr().setBulletOwner(nullptr);
  // Shown: an egg its last flight hid would go back to the pool at its next
  // update while still held here, and be handed out twice.
  egg->_flags |= NF_SRP_INHERITANCE | NF_VISIBLE;
  // Attached to the scene root, the egg takes the owner's world transform. Below the link bone it
  // sits at the group's origin with the identity.
  egg->_local = _attachToSceneRoot && _owner ? _owner->getWorld() : eSRP::identity();
  egg->markBoundDirty();
  sendHeld(this, egg, new eMsg(eString("beLinked")));
  // Showing restarts the throw delay as well.
  _requestTime = 0;
  _carryingEgg = true;
}

void eMultiTargetThrower::throwNow() {
  // The counted copy keeps the egg alive while _egg is cleared and the messages go out.
  const eRef<Actor> egg = _egg;
  if (!egg) return;
  _carryingEgg = false;
  eEggTarget* target = nullptr;
  // A locked target is checked against a fresh aim; when it has left the cone, the egg flies with
  // a bare "aim_to" and no target. Without a lock, autoTarget searches with the auto distance and
  // the bone's aim.
  if (_locked) {
    target = lockedTarget();
    aimReference();
    if (target && !isInCone(target->getPoint() - _origin)) target = nullptr;
  } else if (_autoTargetSearching) {
    const int32_t found = autoTarget();
    if (found >= 0) target = _targets[found];
  }
  const eRef<eEggTarget> aimed = target;
  // With inheritance cleared, the egg stops following the group and flies on its own.
  egg->_flags &= ~NF_SRP_INHERITANCE;
  sendHeld(this, egg, new eRefMsg(eString("eagle"), _owner));
  if (_directionBone) sendHeld(this, egg, new eRefMsg(eString("orientation"), _directionBone));
  if (target) {
    target->setAimedBy(egg);
    sendHeld(this, egg, new eRefMsg(eString("aim_to"), target));
  } else {
    sendHeld(this, egg, new eMsg(eString("aim_to")));
  }
  sendHeld(this, egg, new eMsg(eString("startFly")));
  _lastThrown = egg;
  _egg = nullptr;
  _sinceThrow = 0;
}

void eMultiTargetThrower::aimReference() {
  _origin = _owner ? _owner->getWorld().position : ePoint3();
  ePoint3 dir;
  // The camera is used only while _cameraAim is set, which getNextTarget does for its first
  // search.
  eObserver* camera = _cameraAim && theApplication ? theApplication->getObserver() : nullptr;
  if (camera) {
    dir = camera->getWorld().rotation.rotate(ePoint3(0, 0, -1));
  } else {
    eNode* from = _directionBone ? _directionBone.get() : _owner;
    // For the bone direction (0, -1, 0), the yaw is -90. The pitch is measured from +z, so this
    // horizontal direction has a pitch of 90.
    dir = (from ? nodeWorld(from).rotation : eQuat()).rotate(ePoint3(0, -1, 0));
  }
  _yaw = std::atan2(dir.y, dir.x) * kDegrees;
  _pitch = std::atan2(std::hypot(dir.x, dir.y), dir.z) * kDegrees;
}

bool eMultiTargetThrower::isInCone(const ePoint3& d) const {
  // The yaw difference is taken without wrapping, so values near 360 also count. For example, with
  // an aim yaw of 170, a target at -175 gives 345, which is above 360 - 32 = 328 and so inside the
  // cone.
  const float dy = std::fabs(std::atan2(d.y, d.x) * kDegrees - _yaw);
  const float dp = std::fabs(std::atan2(std::hypot(d.x, d.y), d.z) * kDegrees - _pitch);
  return (dy < _coneH || dy > 360 - _coneH) && (dp < _coneV || dp > 360 - _coneV);
}

int32_t eMultiTargetThrower::findTarget() {
  aimReference();
  // A target has to be nearer than both _searchDistance and this bound. The negated test also
  // rejects a distance that is NaN.
  float best = kNoTargetNearer;
  int32_t found = -1;
  for (int32_t i = 0; i < _targets.count; ++i) {
    eEggTarget* target = _targets[i];
    // Only live (enabled, 0x8) targets count; a current one was just chosen.
    if (!target->_owner || !(target->_owner->_flags & NF_ENABLED) || target->_isCurrentTarget) continue;
    target->setCurrentTarget(false);
    const ePoint3 d = target->getPoint() - _origin;
    const float distance = d.length();
    if (!(distance < _searchDistance)) continue;
    if (isInCone(d) && distance < best) {
      best = distance;
      found = i;
    }
  }
  return found;
}

void eMultiTargetThrower::getNextTarget() {
  // The first search aims with the camera. Only when it finds nothing is the direction bone or the
  // owner tried, and both searches use the strafe distance.
  _searchDistance = _minStrafeTargetDistance;
  _cameraAim = true;
  int32_t found = findTarget();
  if (found < 0) {
    _cameraAim = false;
    found = findTarget();
  }
  // With no target found, the lock is dropped and the owner is told there is no strafe centre.
  if (found < 0) {
    hideSight();
    _locked = false;
    tellStrafeCenter(nullptr);
    return;
  }
  eEggTarget* target = _targets[found];
  tellStrafeCenter(target);
  target->setCurrentTarget(true);
  _locked = true;
  _lockedIndex = found;
}

int32_t eMultiTargetThrower::autoTarget() {
  _searchDistance = _minAutoTargetDistance;
  _cameraAim = false;
  return findTarget();
}

void eMultiTargetThrower::discardTarget() {
  // Does nothing without a lock, so the owner gets no "strafe_center" then.
  if (!_locked) return;
  if (eEggTarget* locked = lockedTarget()) locked->setCurrentTarget(false);
  _locked = false;
  _lockedIndex = -1;
  tellStrafeCenter(nullptr);
  hideSight();
}

void eMultiTargetThrower::addTarget(eEggTarget* target) {
  if (target && _targets.indexOf(eRef<eEggTarget>(target)) < 0) _targets.append(target);
}

void eMultiTargetThrower::removeTarget(eEggTarget* target) {
  // The list's reference may be the last one a withdrawing target has.
  const eRef<eEggTarget> hold = target;
  // removeSwap moves the last entry into the freed place. A lock on that last entry follows it:
  // with four targets, removing place 1 while locked on 3 moves the lock to 1.
  const int32_t at = _targets.indexOf(hold);
  if (at < 0) return;
  // A removed locked target is discarded first, so its index is -1 before the swap. The search
  // then runs on the shortened list, and the owner hears "newTargetAcquired".
  const bool wasLocked = _locked && at == _lockedIndex;
  if (wasLocked) discardTarget();
  const int32_t last = _targets.count - 1;
  _targets.removeSwap(at);
  if (_lockedIndex == last) _lockedIndex = at;
  if (!wasLocked) return;
  getNextTarget();
  if (_owner) sendHeld(this, _owner, new eMsg(eString("newTargetAcquired")));
}

void eMultiTargetThrower::postUpdate() {
  eEggTarget* locked = lockedTarget();
  // Only a locked target with a live owner is followed; the sight stays in whatever state it had
  // otherwise.
  if (!_locked || !_sightEnabled || !_sight || !locked) return;
  _sight->_flags |= NF_VISIBLE;
  // The sight hangs directly in the scene, so its local position is the target's world point.
  _sight->_local.position = locked->getPoint();
  _sight->markBoundDirty();
}

void eMultiTargetThrower::hideSight() {
  if (_sight && _sightEnabled) _sight->_flags &= ~NF_VISIBLE;
}

void eMultiTargetThrower::tellStrafeCenter(eEggTarget* target) {
  if (_owner) sendHeld(this, _owner, new eRefMsg(eString("strafe_center"), target));
}

eEggTarget* eMultiTargetThrower::lockedTarget() const {
  // Returns null when there is no lock or the index lies outside the list.
  if (!_locked || _lockedIndex < 0 || _lockedIndex >= _targets.count) return nullptr;
  // One whose gadget ended unheard has no place to aim at.
  eEggTarget* target = _targets[_lockedIndex];
  return target->_owner ? target : nullptr;
}
