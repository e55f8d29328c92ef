/*
 * Keeps the hero on a carrier's bone while a link is active, and tells the hero's own actor of
 * each change by a named message. The carrier side sets _linkBoneNode and _parent and then calls
 * link. From then on, update places the hero on the bone every frame, feeds the hero's history the
 * resulting position and velocity, and runs pickup queries along the way travelled. setPendingAnim
 * queues a track that update plays on the next linked frame. unlink, "detach" and restart all
 * clear the link; only unlink tells the script.
 */
#include "game/hero/ParentListener.h"

#include <cmath>
#include <iostream>

#include "anim/Animate.h"
#include "collision/ALBox.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "core/lang/Ref.h"
#include "core/math/Helpers.h"
#include "game/hero/History.h"
#include "jix/Actor.h"
#include "jix/Anim.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eParentListener, "eParentListener", 0x00002CDF, &Gadget::typeInfo, plain, eParentListener::dispatcher)

bool eParentListener::attachWarned = false;

int32_t eParentListener::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    using L = eParentListener;
    e->enumBoolField("pressOtoUseEnabled", eField<&L::_pressOtoUseEnabled>(), false);
    e->enumMessage("attach", nullptr);
    e->enumMessage("detach", nullptr);
    e->enumMessage("playParentAnim", nullptr);
    e->enumStatus("jumpToNavi", nullptr);
    for (const char* event :
         {"linkToParent", "unlink", "getKilled", "jumpToParentNavi", "throwBoomerang", "acquireTarget", "unacquireTarget"})
      e->enumEvent(event, nullptr);
    return noHandler(object, message);
  }
  eParentListener* l = static_cast<eParentListener*>(object);
  if (!l) return noHandler(object, message);
  if (message->is("attach")) {
    // Only the first "attach" prints; the flag then stays set, so later ones are silent but still
    // reported as handled.
    if (!attachWarned) std::cout << "attach is deprecated." << std::endl;
    attachWarned = true;
    return 1;
  }
  if (message->is("detach")) {
    // Drops the link without raising "unlink", unlike unlink(), so the hero's script hears nothing
    // of it.
    l->_parent = nullptr;
    l->_linkBoneNode = nullptr;
    l->_linked = false;
    return 1;
  }
  if (message->is("playParentAnim")) {
    // Replays only what setPendingAnim stored while linked; _savedTrack stays -1 until then, so an
    // early "playParentAnim" does nothing.
    if (l->_linked && l->_savedTrack >= 0) {
      l->_pendingTrack = l->_savedTrack;
      for (int i = 0; i < 4; ++i) l->_pendingPlay[i] = l->_savedPlay[i];
    }
    return 1;
  }
  // Noted, then passed on: the pad gadget steers by the same messages.
  if (message->is("enableSteering") || message->is("disableSteering")) {
    l->_steeringEnabled = message->is("enableSteering");
    return noHandler(object, message);
  }
  return noHandler(object, message);
}

void eParentListener::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _parent = nullptr;
  _linkBoneNode = nullptr;
  _anim = static_cast<Anim*>(actor->findGadget(&Anim::typeInfo));
  if (!_anim) error("confused : no anim gadget found in actor.");
  _linked = false;
  _history = static_cast<eHistory*>(findGadgetInState(state, &eHistory::typeInfo));
  // Set so that the first linked update binds the pickup query to the hero.
  _attachQuery = true;
  _jumpToNavi = false;
  _naviNode = nullptr;
  _steeringEnabled = true;
}

bool eParentListener::status(const eString& name, eObject* argument) {
  if (name.equalsText("jumpToNavi")) return _jumpToNavi;
  return Gadget::status(name, argument);
}

void eParentListener::restart() {
  _parent = nullptr;
  _linkBoneNode = nullptr;
  _linked = false;
  _pendingTrack = -1;
  _steeringEnabled = true;
}

void eParentListener::raise(const char* event) {
  const eRef<eMsg> m = new eMsg(eString(event));
  send(_owner, m);
}

void eParentListener::link() {
  _linked = true;
  raise("linkToParent");
  // The query ignores the current carrier, so the ride itself never registers as a pickup; it is
  // reset on each link because the carrier can differ.
  _query._ignored = _parent.get();
  eTransform* bone = _linkBoneNode.get();
  if (!bone) return;
  // The blend starts one frame ahead, where the hero's own motion would
  // have taken it, so that a fast hero does not visibly stop first.
  const ePoint3 velocity = _history ? _history->getVelocity() : ePoint3();
  // Example: the hero is at (0,0,0) with velocity (3,0,0), _lastStep is 1 and the bone is at
  // (10,0,0). The offset is then (3,0,0) - (10,0,0) = (-7,0,0), which the blend shrinks toward the
  // bone.
  _linkOffset = _owner->getWorld().position + velocity * _owner->_lastStep - bone->getWorld().position;
  _linkRotation = _owner->getWorld().rotation;
  // The blend clock restarts, so h below runs from near 0 up to 1 over kLinkFrames of step time.
  _linkTime = 0;
  _linkDuration = kLinkFrames;
}

void eParentListener::unlink() {
  _linked = false;
  _parent = nullptr;
  _linkBoneNode = nullptr;
  raise("unlink");
}

void eParentListener::jumpToParentNavi(const ePoint3& point, Actor* node) {
  _naviPoint = point;
  _naviNode = node;
  _jumpToNavi = true;
  raise("jumpToParentNavi");
}

void eParentListener::setPendingAnim(int32_t track, const float play[4]) {
  // While unlinked the track is dropped entirely, and the saved copy for "playParentAnim" is not
  // updated either.
  if (!_linked) return;
  _pendingTrack = _savedTrack = track;
  for (int i = 0; i < 4; ++i) _pendingPlay[i] = _savedPlay[i] = play[i];
}

void eParentListener::update(eAnimate& player) {
  if (!_linked) return;
  eTransform* bone = _linkBoneNode.get();
  if (!bone) return;
  Actor* hero = _owner;
  if (_attachQuery) {
    // Level geometry is skipped; meshes, cylinders and spheres count only
    // inside actors, which is where the pickups are.
    _query._findAll = 1;
    _query._actorsOnly = true;
    _query.attach(hero);
    _attachQuery = false;
  }
  const float dt = player._lastStep;
  hero->setRate(1, 0);
  if (_pendingTrack >= 0) {
    _anim->play(_pendingTrack, _pendingPlay[0], _pendingPlay[1], _pendingPlay[2], _pendingPlay[3]);
    // Played once, then cleared, so each setPendingAnim starts the track a single time.
    _pendingTrack = -1;
  }
  _linkTime += dt;
  // Time is added before h is taken, so the first frame already has h = dt/15 (1/15 with a step of
  // 1).
  const float h = _linkTime / _linkDuration;
  const ePoint3 previous = hero->getWorld().position;
  const eSRP& target = bone->getWorld();
  eSRP local = hero->getLocal();
  // Without _linkInterp, or once h reaches 1, the hero snaps exactly to the bone. Otherwise l
  // weights the remaining offset; it is computed from 1-h, so it shrinks as the blend goes on. The
  // rotation moves by the complement 1-l.
  if (_linkInterp && h < 1) {
    const float l = easeInOut(1 - h, 0.5f, 0.5f);
    local.position = target.position + _linkOffset * l;
    local.rotation = eQuat::slerp(_linkRotation, target.rotation, 1 - l);
  } else {
    local.position = target.position;
    local.rotation = target.rotation;
  }
  hero->setLocal(local);
  // The world transform is recomputed here so that getWorld below reads the new position.
  hero->markBoundDirty();
  hero->computeWorld();
  if (_history) {
    _history->setPosition(hero->getWorld().position);
    // The velocity comes from the bone's move, not the hero's blended move. It is skipped when dt
    // is 0 so that nothing divides by zero.
    if (dt > 0) _history->setVelocity((target.position - previous) / dt);
  }
  if (!_checkPowerUps) return;
  const ePoint3 way = target.position - previous;
  const int32_t n = pickupQueries(std::sqrt(way.x * way.x + way.y * way.y + way.z * way.z));
  eALBox* box = hero->getALBox();
  // Samples k = 1..n, the last at the target. Example: a way 25 long gives n = 2, with queries at
  // the midpoint and at the target.
  for (int32_t k = 1; k <= n; ++k) {
    const ePoint3 p = previous + way * (float(k) / float(n));
    _query.setPosition(p.x, p.y, p.z);
    _query.beginQuery();
    if (box) _query.iterateColliders(box);
    _query.endQuery();
  }
}

int32_t eParentListener::pickupQueries(float distance) {
  const float n = distance / 10;
  // This also catches NaN. Example: 7 gives 0.7, so 1 query; 35 gives 3; 80 gives 8, capped at 5.
  if (!(n >= 1)) return 1;
  return n >= 5 ? 5 : int32_t(n);
}
