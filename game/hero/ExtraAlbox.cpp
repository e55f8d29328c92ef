/*
 * Keeps a tall collision box on a child actor of the hero, centred on the hero. The box is made in
 * begin, detached in end, and moved to the hero on every update, restart and quick load.
 * checkPrecipice runs a downward cylinder over that box's colliders, narrowing the longer the fall
 * lasts, and reports a void when nothing is hit.
 */
#include "game/hero/ExtraAlbox.h"

#include <algorithm>
#include <cmath>

#include "collision/ALBox.h"
#include "collision/VolumeQueries.h"
#include "core/lang/EnumMsg.h"
#include "jix/Actor.h"

E_DEFINE_CLASS(eExtraAlbox, "eExtraAlbox", 0x00021343, &Gadget::typeInfo, plain, eExtraAlbox::dispatcher)

namespace {

const char kNodeName[] = "+zib extra actor";
// The cylinder's radius shrinks to this share of the box's half width.
constexpr float kMinShare = 1.0f / 70;
constexpr float kFallFrames = 60;  // at gravity 1; fewer under a stronger pull

}  // namespace

int32_t eExtraAlbox::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumBoolField("enabled", eField<&eExtraAlbox::enabled>(), true);
    return noHandler(object, message);
  }
  eExtraAlbox* extra = static_cast<eExtraAlbox*>(object);
  if (extra && message->is("quickLoadNotification")) extra->placeBox();
  return noHandler(object, message);
}

void eExtraAlbox::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (_node) return;
  // A node of this name already under the hero can only be another eExtraAlbox's box, and that is
  // fatal.
  if (actor->findNodeByName(eString(kNodeName))) error("more than one extraAlbox...");
  _node = new Actor(eString(kNodeName), actor);
  // All eight no-collide bits are set, so nothing collides with the box itself.
  _node->setNoCollideFlags(255);
  const ePoint3 p = actor->getWorld().position;
  new eALBox(_node, eBox3{{p.x - kHalfWidth, p.y - kHalfWidth, p.z - kHalfHeight},
                          {p.x + kHalfWidth, p.y + kHalfWidth, p.z + kHalfHeight}});
}

void eExtraAlbox::end(Actor* actor, State* state) {
  if (_node) {
    // Once the node is detached and dropped, the next begin builds a fresh one.
    if (eGroup* parent = _node->getParent()) parent->detachChild(_node);
    _node = nullptr;
  }
  Gadget::end(actor, state);
}

void eExtraAlbox::placeBox() {
  if (!_node || !_owner) return;
  if (eALBox* box = _node->getALBox()) {
    const ePoint3 p = _owner->getWorld().position;
    box->setBounds(p.x - kHalfWidth, p.y - kHalfWidth, p.z - kHalfHeight, p.x + kHalfWidth, p.y + kHalfWidth,
                   p.z + kHalfHeight);
  }
}

void eExtraAlbox::update(eAnimate&) { placeBox(); }

void eExtraAlbox::restart() { placeBox(); }

bool eExtraAlbox::checkPrecipice(float time, float g) {
  eALBox* box = _node ? _node->getALBox() : nullptr;
  if (!box) return false;
  // With g = 2 the narrowing lasts 30 frames, and at time 15 the share is (30 - 15) / 30 = 0.5, a
  // radius of 175. Zero gravity counts as 60 frames.
  const float fall = g != 0 ? kFallFrames / std::fabs(g) : kFallFrames;
  // After the fall time the share stays at 1/70, a radius of 5.
  const float share = std::clamp((fall - time) / fall, kMinShare, 1.0f);
  const ePoint3 p = _owner->getWorld().position;
  // From the hero down to the box's foot.
  eCylinderIsectAction query(kHalfWidth * share, kHalfHeight, p.x, p.y, p.z - kHalfHeight / 2);
  query.iterateColliders(box);
  // Any hit means something lies below the hero, so no void.
  return !query._hit;
}
