/*
 * Moves an ePathCtrl's actor node after the base update each tick. begin links the path finder
 * found in the actor's state, and applyProperties reads the four ctrl properties and sets or
 * clears NF_CTRL_APPLIED. update either walks the node along its facing or tries one root-motion
 * step from getOwnerCtrlSRP against the map. The outcome of that test is kept in _collision for
 * the isCollision status.
 */
#include "game/npc/EmptyCtrl.h"

#include "core/io/Archive.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "game/npc/NPCMap.h"
#include "game/npc/PathFinder.h"
#include "jix/Actor.h"
#include "jix/State.h"

E_DEFINE_CLASS(eEmptyCtrl, "eEmptyCtrl", 0xF0010029, &ePathCtrl::typeInfo, plain, eEmptyCtrl::dispatcher)

namespace {

// A cell of this class under a refused step reads as no ground.
constexpr int32_t kNoGroundClass = 4;

}  // namespace

int32_t eEmptyCtrl::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("ctrl");
    e->enumStringProperty("ctrl.useCollisions", &eString2::typeInfo, false);
    e->enumStringProperty("ctrl.onlyAnimation", &eString2::typeInfo, false);
    e->enumStringProperty("ctrl.ignoreDummy", &eString2::typeInfo, false);
    e->enumStringProperty("ctrl.collisionOffset", &eFloat::typeInfo, false);
    e->enumFloatField("speed", eField<&eEmptyCtrl::speed>(), 0);
    e->enumStatus("isCollision", nullptr);
  }
  return ePathCtrl::dispatcher(object, message);
}

void eEmptyCtrl::serialize(eArchive& ar) {
  ePathCtrl::serialize(ar);
  // Only these two are stored; ignoreDummy and collisionOffset come from the state on each
  // applyProperties.
  ar.serialize(_useCollisions);
  ar.serialize(_onlyAnimation);
}

void eEmptyCtrl::begin(Actor* actor, State* state) {
  ePathCtrl::begin(actor, state);
  setPathFinder(static_cast<ePathFinder*>(findGadgetInState(state, &ePathFinder::typeInfo)));
}

bool eEmptyCtrl::status(const eString& name, eObject* argument) {
  if (name.equalsText("isCollision")) return _collision;
  return ePathCtrl::status(name, argument);
}

void eEmptyCtrl::applyProperties(State* state) {
  ePathCtrl::applyProperties(state);
  _useCollisions = state->getBool("ctrl.useCollisions", true);
  _onlyAnimation = state->getBool("ctrl.onlyAnimation", false);
  _ignoreDummy = state->getBool("ctrl.ignoreDummy", false);
  _collisionOffset = state->getFloat("ctrl.collisionOffset", 0);
  if (eNode* node = _actorNode) {
    // Set or cleared on every entry, so a flag left by an earlier state does not remain.
    if (_onlyAnimation)
      node->setFlag(NF_CTRL_APPLIED);
    else
      node->clearFlag(NF_CTRL_APPLIED);
  }
}

void eEmptyCtrl::update(eAnimate& animate) {
  ePathCtrl::update(animate);
  eTransform* node = getActorNode();
  if (!node) return;
  if (speed > 0) {
    // Along the world rotation's -Y by _timeStep·speed, e.g. 2 units for speed 2 and step 1; no
    // map test runs, and _collision keeps its last value.
    node->_local.position += node->getWorld().rotation.rotate(ePoint3(0, -1, 0)) * (_timeStep * speed);
    node->markBoundDirty();
    return;
  }
  const eNPCMap* grid = map();
  if (_onlyAnimation || !grid) return;
  const eSRP motion = getOwnerCtrlSRP();
  const eSRP& world = node->getWorld();
  const ePoint3 from = node->getLocal().position;
  // Without the dummy's motion the actor keeps both its place and its
  // rotation; the step is still probed from where it stands.
  ePoint3 to = from;
  eQuat rotation = node->getLocal().rotation;
  if (!_ignoreDummy) {
    // The root motion is turned by the world rotation and added to the local position; its
    // rotation is applied before the node's own.
    to = from + world.rotation.rotate(motion.position);
    rotation.setProduct(motion.rotation, node->getLocal().rotation);
  }
  _goalState = kOk;
  // The probe lies _collisionOffset further along the node's rotated +Y, e.g. 20 units with offset
  // 20.
  const ePoint3 probe = to + world.rotation.rotate(ePoint3(0, _collisionOffset, 0));
  // The ray is tested even with collisions off, so isCollision still reports it.
  _collision = !isRayWalkable(from, probe - from);
  if (_useCollisions && !_collision) _collision = grid->isInsideSphereObstacle(probe);
  if (_collision && _useCollisions) {
    const eMapCell* cell = grid->getCellAt(to);
    // A refused step moves nothing; a class-4 cell under the target gives kNoGround.
    _goalState = cell && cell->cellClass() == kNoGroundClass ? kNoGround : kGoalUnreachable;
    return;
  }
  node->_local.position = to;
  node->markBoundDirty();
  node->_local.rotation = rotation;
  node->markBoundDirty();
  // The ground height is looked up at the new x and y only when the base's _useGravity is on.
  if (_useGravity) placeOnGround(to.x, to.y, to.z, to.z, _zOffset);
}
