#include "game/levelactors/Spider.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>

#include "anim/ExtraCtrl.h"
#include "app/GameServices.h"
#include "collision/FreeDirTrace.h"
#include "collision/IsectAction.h"
#include "core/lang/EnumMsg.h"
#include "core/math/AxisAngle.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "scene/Geometry.h"
#include "scene/MsgArgs.h"

E_DEFINE_CLASS(eSpider, "eSpider", 0x3B9365F6, &Gadget::typeInfo, plain, eSpider::dispatcher)

namespace {

// Decay per tick of the two swings: "attack" rests after 100 ticks, "hitMe" after 50.
constexpr float kAttackDecay = 0.5f;
constexpr float kHitDecay = 1;
// Degrees of wobble phase per tick.
constexpr float kWobbleRate = 15;
// The thread mesh, and how far down its box reaches per unit of stretch.
constexpr const char* kThreadMesh = "Pajak-Nic / siec";
constexpr float kThreadReach = 500;

// A turn about +z that faces along v's heading.
eQuat headingOf(const ePoint3& v) {
  return eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfRadians(std::atan2(v.x, v.y))}.toQuat();
}

}  // namespace

int32_t eSpider::dispatcher(eObject* object, eMsg* message) {
  using T = eSpider;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumBoolField("enableRotation", eField<&T::_enableRotation>(), false);
    e->enumFloatField("minHeight", eField<&T::_minHeight>(), kDefaultMinHeight);
    e->enumFloatField("heightOverFloor", eField<&T::_heightOverFloor>(), 150);
    e->enumStringProp("boneName", "Dummy01");
    e->enumMessage("attack", nullptr);
    e->enumMessage("hitMe", nullptr);
    e->enumMessage("dropDown", &eTransform::typeInfo);
    return noHandler(object, message);
  }
  eSpider* self = static_cast<eSpider*>(object);
  if (!self) return noHandler(object, message);
  Actor* actor = self->_owner;
  if (message->is("attack")) {
    self->swing(kAttackDecay, actor ? actor->getWorld().rotation : eQuat::identity());
    return 1;
  }
  if (message->is("hitMe")) {
    eNode* hero = theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr;
    eTransform* heroNode = eKindCast<eTransform>(hero);
    eQuat frame = actor ? actor->getWorld().rotation : eQuat::identity();
    if (heroNode && actor) frame = headingOf(actor->getWorld().position - heroNode->getWorld().position);
    self->swing(kHitDecay, frame);
    return 1;
  }
  if (message->is("dropDown")) {
    eTransform* node = eKindCast<eTransform>(refMsgObject(message));
    if (!node || !actor) return noHandler(object, message);
    if (self->_bone) self->_bone->_local.position = ePoint3();
    actor->_local.position = node->getWorld().position;
    if (self->_ctrl) self->_ctrl->setScale(0, 0, 0);
    return 1;
  }
  return noHandler(object, message);
}

void eSpider::swing(float decay, const eQuat& frame) {
  if (_amplitude == 0) _phase = 0;
  _amplitude = kSwingAmplitude;
  _decay = decay;
  _swingFrame = frame;
}

void eSpider::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _amplitude = 0;
  _swingFrame = eQuat::identity();
  const std::string key = std::string(_name.c_str()) + ".boneName";
  const char* boneName = state ? state->getString(key.c_str(), "Dummy01") : "Dummy01";
  _bone = eKindCast<eTransform>(actor->findNodeByName(eString(boneName)));
  if (!_bone) error("no bone named : '%s' in actor : '%s'", boneName, actor->getName().c_str());
  // Any other controller kind is wrapped too: the stretch and "dropDown"
  // always have a controller to act on.
  _ctrl = attachExtraPosCtrl(_bone);
  const float w = fitToFloor(actor);
  if (eGeometry* thread = eKindCast<eGeometry>(actor->findNodeByName(eString(kThreadMesh)))) {
    // The stretched thread must not be culled by its unstretched box.
    eBox3 box = thread->getBox();
    box.min.z = std::min(box.min.z, -kThreadReach * std::max(w, 1.0f));
    thread->setBox(box);
  }
}

void eSpider::applyProperties(State*) {
  if (_minHeight > 0) return;
  warning("minHeight %g is not positive: %g used", double(_minHeight), double(kDefaultMinHeight));
  _minHeight = kDefaultMinHeight;
}

float eSpider::fitToFloor(Actor* actor) {
  const ePoint3& at = actor->getWorld().position;
  eVerticalTrace trace;
  trace._from = at;
  trace._to = at - ePoint3(0, 0, kFloorReach);
  // Every crossing lies below the limits: the highest is the floor.
  trace._ceilingLimit = trace._groundLimit = at.z;
  trace.setSkipFlags(eIsectAction::NO_COLLIDE);
  if (eALBox* box = actor->getALBox()) trace.iterateColliders(box);
  _fittedRate = 0;
  if (!trace.hasGround()) {
    std::clog << "No floor " << actor->getName().c_str() << "\n";
    return 1;
  }
  // The state entry that refuses a bad minHeight may come after begin.
  const float unit = _minHeight > 0 ? _minHeight : kDefaultMinHeight;
  const float w = (at.z - trace._groundPoint.z - _heightOverFloor) / unit;
  // Discontinuous at w = 1 (2 - w below, 0.9 at it), as the animations were tuned.
  const float rate = w < 1 ? 2 - w : w < 10 ? 1 - 0.1f * w : 0.1f;
  actor->setRate(rate, 0);
  _fittedRate = rate;
  _ctrl->setScale(1, 1, w);
  return w;
}

void eSpider::update(eAnimate& player) {
  Actor* actor = _owner;
  eTransform* hero = eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
  if (!_enableRotation || !hero || !actor) return;
  const float dt = player._lastStep;
  const eSRP& world = actor->getWorld();
  const float wobble = std::sin((_phase * kWobbleRate + 180) * float(M_PI) / 180) * _amplitude;
  const ePoint3 axis = _swingFrame.rotate(ePoint3(1, 0, 0));
  eQuat target;
  target.setProduct(headingOf(world.position - hero->getWorld().position),
                    eAxisAngle{axis, binaryAngleOfDegrees(wobble)}.toQuat());
  actor->_local.rotation = eQuat::slerp(world.rotation, target, 0.5f);
  _amplitude = std::max(0.0f, _amplitude - dt * _decay);
  _phase += dt;
}

void eSpider::restart() {
  if (_owner && _fittedRate > 0) _owner->setRate(_fittedRate, 0);
  _amplitude = 0;
  _swingFrame = eQuat::identity();
  _decay = 0;
}
