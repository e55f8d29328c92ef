/*
 * Slides the actor sideways along an axis derived from a reference rotation, which comes from the
 * initial pose, the world rotation at state entry, or a "setRotation" transform. On each state
 * entry, applyProperties measures on the NPC map how many quarters of _maxDistant are walkable
 * past a 64-unit margin and keeps that share in _available. update scales every move by this
 * share. The move is taken from the root motion's length, or spread over the frame window of the
 * newest track. The "canStrifeL/R" queries test one map line of the given length instead.
 */
#include "game/npc/StrafeCtrl.h"

#include <cmath>

#include "anim/AnimState.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/npc/NPCMap.h"
#include "game/npc/PathFinder.h"
#include "jix/Actor.h"

E_DEFINE_CLASS(eStrafeCtrl, "eStrafeCtrl", 0x3A8C5FC6, &ePathCtrl::typeInfo, plain, eStrafeCtrl::dispatcher)

namespace {

// The map lines the strafe tests: cost below 15, half a cell wide.
constexpr int32_t kStrafeCostLimit = 15;
constexpr float kStrafeWidth = 0.5f;
// Room kept free beyond the strafe's end.
constexpr float kStrafeMargin = 64;

}  // namespace

int32_t eStrafeCtrl::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumFloatField("maxDistant", eField<&eStrafeCtrl::_maxDistant>(), 0);
    e->enumFloatField("startFrame", eField<&eStrafeCtrl::_startFrame>(), 0);
    e->enumFloatField("endFrame", eField<&eStrafeCtrl::_endFrame>(), 0);
    e->enumBoolField("useDummy", eField<&eStrafeCtrl::_useDummy>(), false);
    e->enumBoolField("useRotAtEnter", eField<&eStrafeCtrl::_useRotAtEnter>(), false);
    e->enumMessage("setRotation", &eTransform::typeInfo);
    e->enumStatus("canStrifeL", &eFloat::typeInfo);
    e->enumStatus("canStrifeR", &eFloat::typeInfo);
    return ePathCtrl::dispatcher(object, message);
  }
  eStrafeCtrl* strafe = static_cast<eStrafeCtrl*>(object);
  const eRefMsg* m = eKindCast<eRefMsg>(message);
  if (strafe && m && m->is("setRotation"))
    if (const eTransform* node = eKindCast<eTransform>(m->_arg.get()))
      strafe->_referenceRotation = node->getWorld().rotation;
  return ePathCtrl::dispatcher(object, message);
}

eStrafeCtrl::eStrafeCtrl() = default;

eStrafeCtrl::~eStrafeCtrl() = default;

ePoint3 eStrafeCtrl::getStrafeAxis() const {
  const ePoint3 up = _referenceRotation.rotate(ePoint3(0, 1, 0));
  return cross(up, ePoint3(0, 0, 1));
}

void eStrafeCtrl::begin(Actor* actor, State* state) {
  ePathCtrl::begin(actor, state);
  const eSRP initial = actor->getInitialSRP();
  _referenceRotation = initial.rotation;
  _initialPosition = initial.position;
  setPathFinder(static_cast<ePathFinder*>(findGadgetInState(state, &ePathFinder::typeInfo)));
  applyDummyMode(actor);
}

// The node's own animation moves it unless root motion does.
void eStrafeCtrl::applyDummyMode(eNode* actor) const {
  if (_useDummy)
    actor->clearFlag(NF_CTRL_APPLIED);
  else
    actor->setFlag(NF_CTRL_APPLIED);
}

bool eStrafeCtrl::status(const eString& name, eObject* argument) {
  const bool left = name.equalsText("canStrifeL");
  if (!left && !name.equalsText("canStrifeR")) return ePathCtrl::status(name, argument);
  const eTransform* node = getActorNode();
  const eNPCMap* grid = map();
  if (!node || !grid) return false;
  const eFloat* distance = eKindCast<eFloat>(argument);
  // A missing distance argument tests a zero-length line; left runs along the axis and right
  // against it, so "canStrifeR" with 100 tests from the actor to 100 units along the negative
  // axis.
  const ePoint3 side = getStrafeAxis() * ((distance ? distance->_value : 0.0f) * (left ? 1.0f : -1.0f));
  const ePoint3 from = node->getWorld().position;
  return grid->isLineWalkable(from, from + side, kStrafeCostLimit, kStrafeWidth);
}

void eStrafeCtrl::applyProperties(State* state) {
  ePathCtrl::applyProperties(state);
  eTransform* node = getActorNode();
  if (!node) return;
  // A state's "useDummy" is written only now, after begin.
  applyDummyMode(node);
  if (_useRotAtEnter) _referenceRotation = node->getWorld().rotation;
  // Cleared before any early return, so with no map or a zero _maxDistant every move in update is
  // scaled to nothing until the next entry.
  _available = 0;
  const eNPCMap* grid = map();
  // No side to strafe to: nothing is free.
  if (!grid || _maxDistant == 0) return;
  // With a unit axis the margin is 64 units toward the sign of _maxDistant and each quarter a
  // fourth of it: for -200 the lines end at -114, -164, -214 and -264, and the first blocked one
  // stops the count, so a block on the third leaves _available at 0.5.
  ePoint3 quarter = getStrafeAxis() * _maxDistant;
  const ePoint3 margin = quarter * (kStrafeMargin / std::fabs(_maxDistant));
  quarter = quarter * 0.25f;
  const ePoint3 from = node->getWorld().position;
  for (int32_t i = 1; i <= 4; ++i) {
    if (!grid->isLineWalkable(from, from + margin + quarter * float(i), kStrafeCostLimit, kStrafeWidth)) break;
    _available += 0.25f;
  }
}

void eStrafeCtrl::update(eAnimate& animate) {
  ePathCtrl::update(animate);
  eTransform* node = getActorNode();
  if (!node) return;
  if (_useDummy) {
    // Root motion supplies only a length; its direction is dropped and the sign of _maxDistant
    // picks the side, so at 0 the actor stays put.
    const float side = _maxDistant > 0 ? 1.0f : _maxDistant < 0 ? -1.0f : 0.0f;
    node->_local.position =
        node->getLocal().position + getStrafeAxis() * (getOwnerCtrlSRP().position.length() * _available * side);
    node->markBoundDirty();
    return;
  }
  if (!(_startFrame < _endFrame)) return;
  ePivot* pivot = eKindCast<ePivot>(_actorNode);
  const eAnimState* playing = pivot ? pivot->player()->newestState() : nullptr;
  if (!playing) return;
  const float length = playing->_interval[1] - playing->_interval[0];
  // A track of no length has no frame to be in.
  if (!(length > 0)) return;
  // The time wraps by the track length: a 40-frame track at time 95 is at frame 15, inside a
  // window of 10 to 30.
  const float frame = std::fmod(playing->time, length);
  if (!(_startFrame < frame && frame <= _endFrame)) return;
  node->_local.position = node->getLocal().position +
                          getStrafeAxis() * (_timeStep * _maxDistant / (_endFrame - _startFrame) * _available);
  node->markBoundDirty();
}
