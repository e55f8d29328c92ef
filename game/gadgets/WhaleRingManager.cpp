/*
 * Keeps a list of numbered ring nodes, one of them current, and moves a loaded arrow model in
 * front of the camera every frame. begin gathers the rings and loads the arrow. showNext and
 * restart move the current index and tell the rings "deactivate" and "activate". postUpdate,
 * called by the scene after its update, reads the same index to turn the arrow. update only
 * enables the first ring, deferred from begin and restart through _firstRingPending.
 */
#include "game/gadgets/WhaleRingManager.h"

#include <cmath>
#include <cstdio>
#include <iostream>

#include "core/io/Paths.h"
#include "core/lang/EnumMsg.h"
#include "core/math/AxisAngle.h"
#include "game/gadgets/FlyingObject.h"
#include "jix/Actor.h"
#include "render/Observer.h"
#include "scene/Cache.h"
#include "scene/Transform.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eWhaleRingManager, "eWhaleRingManager", 0x3C1A9115, &Gadget::typeInfo, plain,
               eWhaleRingManager::dispatcher)

namespace {

const char* const kArrowBone = "+strzalka";

// A ring that died, or an index past the list, is skipped.
void tellRing(Gadget* from, eNode* ring, const char* name) {
  if (!ring) return;
  const eRef<eMsg> message = new eMsg(eString(name));
  from->send(ring, message);
}

// The ring numbered n: two digits up to 99, as many as it takes beyond.
eString ringName(const eString& prefix, int32_t n) {
  char digits[16];
  // Example: prefix "ring" with n 7 gives "ring07", n 12 gives "ring12" and n 123 gives "ring123".
  std::snprintf(digits, sizeof digits, n < 10 ? "0%1d" : "%2d", int(n));
  return prefix + digits;
}

}  // namespace

int32_t eWhaleRingManager::dispatcher(eObject* object, eMsg* message) {
  using T = eWhaleRingManager;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringField("coreName", eField<&T::_coreName>(), "ring");
    e->enumStringField("arName", eField<&T::_arName>(), "orka_strzalka.ar");
    e->enumFloatField("yOffset", eField<&T::_yOffset>(), 415);
    e->enumFloatField("xOffset", eField<&T::_xOffset>(), 0);
    e->enumFloatField("zOffset", eField<&T::_zOffset>(), -1110);
    e->enumMessage("showNext", nullptr);
    e->enumEvent("sequenceComplete", nullptr);
    return noHandler(object, message);
  }
  T* self = static_cast<T*>(object);
  if (self && message->is("showNext")) {
    self->showNext();
    return 1;
  }
  return noHandler(object, message);
}

void eWhaleRingManager::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eScene* scene = eScene::getCurrent();
  // Registered only when not already in this scene, so a second begin does not add the callback
  // twice.
  if (scene && registeredIn() != scene) scene->addPostUpdateCallback(this);
  _firstRingPending = true;
  _current = 0;

  _rings.clear();
  // Stops at the first missing number: with ring01, ring02 and ring04 in the scene, only two rings
  // are gathered.
  for (int32_t n = 1; scene; ++n) {
    eNode* ring = scene->findNodeByName(ringName(_coreName, n));
    if (!ring) break;
    _rings.emplace_back(ring);
  }
  if (_rings.empty()) error(" no rings named : '%sXX' on scene.", _coreName.c_str());
  // Ring 0 is left as it is here; update enables it at the next frame.
  for (size_t i = 1; i < _rings.size(); ++i) _rings[i]->_flags &= ~NF_ENABLED;

  // An arrow from an earlier begin leaves the scene before the new one replaces it.
  if (_arrow) _arrow->detachFromParent();
  {
    // The file's own top node dies here, while it is current.
    eKeepCurrentScene keep;
    eRef<eRefCounter> loaded = loadSceneFile((getBuildPath() + _arName).c_str());
    eNode* top = eKindCast<eNode>(loaded.get());
    _arrow = eKindCast<eTransform>(top ? findNodeByNameStartsWith(top, eString(kArrowBone), &eTransform::typeInfo)
                                       : nullptr);
    if (!_arrow) {
      if (top) top->dump(std::clog, 0);
      error("could not find bone '%s'", kArrowBone);
    }
    // Without its controller the arrow keeps the position that postUpdate writes; detaching it
    // lets the loaded top node go at the end of the block while _arrow still holds the arrow.
    _arrow->setSRPCtrl(nullptr);
    _arrow->detachFromParent();
  }
  scene->attachChild(_arrow, -1);
}

void eWhaleRingManager::end(Actor* actor, State* state) {
  // Removed from the scene it registered in, which need not be the current one.
  if (eScene* scene = registeredIn()) scene->removePostUpdateCallback(this);
  if (_arrow) _arrow->detachFromParent();
  Gadget::end(actor, state);
}

void eWhaleRingManager::update(eAnimate&) {
  if (!_firstRingPending) return;
  if (!_rings.empty() && _rings[0]) _rings[0]->_flags |= NF_ENABLED;
  _firstRingPending = false;
}

void eWhaleRingManager::restart() {
  // A ring's answer may end the owner and so this gadget's last holder.
  const eRef<eWhaleRingManager> self = this;
  _firstRingPending = true;
  // Rings past the first are not disabled again; only ring 0 is re-enabled at the next update.
  tellRing(this, currentRing(), "deactivate");
  _current = 0;
  tellRing(this, currentRing(), "activate");
}

eNode* eWhaleRingManager::currentRing() const {
  return _current >= 0 && size_t(_current) < _rings.size() ? _rings[size_t(_current)].get() : nullptr;
}

void eWhaleRingManager::showNext() {
  const eRef<eWhaleRingManager> self = this;
  tellRing(this, currentRing(), "deactivate");
  ++_current;
  // Example: with three rings and _current 2, ring 2 is deactivated, _current becomes 3 and the
  // owner gets "sequenceComplete".
  if (size_t(_current) < _rings.size()) {
    tellRing(this, currentRing(), "activate");
  } else if (_owner) {
    const eRef<eMsg> complete = new eMsg(eString("sequenceComplete"));
    send(_owner, complete);
  }
}

void eWhaleRingManager::postUpdate() {
  eObserver* camera = getApplicationObserver ? getApplicationObserver() : nullptr;
  if (!camera || !_arrow) return;
  // The default zOffset of -1110 puts the arrow 1110 units ahead of the camera, and the default
  // yOffset puts it 415 above.
  const ePoint3 position = camera->getWorld().position + _yOffset * camera->_up - _zOffset * camera->_forward;
  _arrow->_local.position = position;
  _arrow->markBoundDirty();

  // Only x and y are differenced, so the yaw ignores height.
  ePoint3 heading = position;
  if (eNode* ring = currentRing()) {
    const ePoint3 at = nodeWorld(ring).position;
    heading.x -= at.x;
    heading.y -= at.y;
  }
  const int32_t yaw = binaryAngleOfRadians(std::atan2(heading.x, heading.y));
  const eQuat tilt = eAxisAngle{ePoint3(1, 0, 0), kArrowTilt}.toQuat();
  // Tilt times yaw, both rebuilt each frame from the fixed tilt and the new heading.
  _arrow->_local.rotation.setProduct(tilt, eAxisAngle{ePoint3(0, 0, 1), yaw}.toQuat());
  _arrow->markBoundDirty();
}
