#pragma once
// What several level actors ask of the game and of their owners the same
// way: the hero's and the camera's nodes (none before the game has them), a
// turn about an axis, and a named message sent once.
#include "app/GameServices.h"
#include "core/lang/Msg.h"
#include "core/math/AxisAngle.h"
#include "jix/Actor.h"
#include "jix/Gadget.h"
#include "render/Observer.h"
#include "scene/Transform.h"

inline eTransform* levelHero() {
  return eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
}

inline eObserver* levelCamera() { return getApplicationObserver ? getApplicationObserver() : nullptr; }

inline eQuat turnAbout(const ePoint3& axis, float radians) {
  eQuat q = eAxisAngle{axis, binaryAngleOfRadians(radians)}.toQuat();
  return q.normalize();
}

// The named message from one object to another, made for this send.
inline void tellNamed(eObject* from, eObject* to, const char* name) { sendHeld(from, to, new eMsg(eString(name))); }

// The named event to the gadget's own actor.
inline void sendEvent(Gadget* gadget, const char* name) { tellNamed(gadget, gadget->_owner, name); }
