/*
 * Hangs an object that asks for it under a bone of the owner and gives it back later, in two
 * steps. The message handlers only note the object or the request, and update attaches or detaches
 * on the next frame. attachAndHide saves the object's world scale, collision flags and parent.
 * attach hides "env" and hangs the object, and detach restores the saved values. restart lets go
 * of a hanging object without moving it.
 */
#include "game/gadgets/ObjectLinker.h"

#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "jix/mbr.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eObjectLinker, "eObjectLinker", 0x00002ABF, &Gadget::typeInfo, plain, eObjectLinker::dispatcher)

int32_t eObjectLinker::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringProperty("boneName", &eString2::typeInfo, true);
    e->enumMessage("unlinkObject", nullptr);
    return noHandler(object, message);
  }
  eObjectLinker* linker = static_cast<eObjectLinker*>(object);
  if (!linker) return noHandler(object, message);
  if (message->is("attachAndHide")) {
    // A sender that is not an eTransform casts to null, which attachAndHide ignores.
    linker->attachAndHide(eKindCast<eTransform>(message->_sender));
    return 1;
  }
  if (message->is("unlinkObject")) {
    linker->unlinkObject();
    return 1;
  }
  return noHandler(object, message);
}

void eObjectLinker::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _linked = _detachRequested = false;
  _object = nullptr;
  const eString boneName(state ? state->getString((_name + ".boneName").c_str(), "") : "");
  // An empty boneName hangs objects on the actor itself; a named node that is not an eGroup counts
  // as missing.
  _bone = boneName.isEmpty() ? actor : eKindCast<eGroup>(findNodeByNameAndType(actor, boneName, &eGroup::typeInfo));
  _envNode = findNode(actor, eString("env"));
  if (!_bone) warning("eObjectLinker: no bone '%s': nothing is linked", boneName.c_str());
  if (!_envNode) warning("eObjectLinker: no node 'env': nothing is linked");
}

void eObjectLinker::attachAndHide(eTransform* object) {
  if (!object || !_bone || !_envNode) return;
  // Hung on its own bone the tree would hang on itself.
  if (mbr::isSelfOrAncestor(_bone.get(), object)) {
    warning("'%s' holds the bone it should hang on: nothing is linked.", object->getName().c_str());
    return;
  }
  // Cleared so that the next update attaches; the values saved below are what detach restores.
  _linked = false;
  _object = object;
  _savedScale = object->getWorld().scale;
  _savedNoCollide = object->_noCollide;
  _formerParent = object->getParent();
}

void eObjectLinker::unlinkObject() {
  // Set even without an object. attach clears it, so a request made before the object hangs is
  // dropped.
  _detachRequested = true;
  if (!_object) return;
  const eRef<eMsg> m = new eMsg(eString("detachFromActor"));
  send(_object, m);
}

void eObjectLinker::update(eAnimate&) {
  if (!_linked && _object)
    attach();
  else if (_detachRequested && _linked && _object)
    detach(true);
}

void eObjectLinker::restart() {
  if (_linked && _object) detach(false);
}

void eObjectLinker::attach() {
  _envNode->clearFlag(NF_VISIBLE);
  _object->setNoCollideFlags(255);
  // Its own size under a scaled actor; a flat actor leaves it at 1.
  const float actorScale = _owner->getWorld().scale;
  // Example: under an actor of world scale 2 the object gets local scale 0.5, which keeps its
  // world size at 1.
  _object->_local.scale = actorScale != 0 ? 1 / actorScale : 1;
  _object->_local.position = ePoint3();
  _object->_local.rotation = eQuat::identity();
  _object->attachTo(_bone, -1);
  _linked = true;
  _detachRequested = false;
}

void eObjectLinker::detach(bool keepPlace) {
  _envNode->setFlag(NF_VISIBLE);
  _linked = false;
  _object->setNoCollideFlags(_savedNoCollide);
  if (_formerParent)
    _object->attachTo(_formerParent, -1);
  else
    _object->detachFromParent();
  if (keepPlace) {
    // The wanted world frame is the object's own rotation at the owner's position, scale 1;
    // mulInverse with the new parent's world turns it into a local one.
    const eSRP wanted{_object->getWorld().rotation, _owner->getWorld().position, 1};
    eTransform* frame = eKindCast<eTransform>(_formerParent.get());
    if (!frame) frame = _object->getParentTransform();
    _object->_local = frame ? eSRP::mulInverse(wanted, frame->getWorld()) : wanted;
    _object->markBoundDirty();
  }
  // The world scale saved at attachAndHide becomes the local scale again.
  _object->_local.scale = _savedScale;
  _object->markBoundDirty();
  _object = nullptr;
  _detachRequested = false;
}
