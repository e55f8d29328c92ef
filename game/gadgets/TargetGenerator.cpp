/*
 * Answers "generateTarget" by finding a landing point for the owner. generate measures the hero's
 * last world step, looks kNearAhead or kFarAhead along it, and falls back to the hero's own spot.
 * walkableGround checks each candidate against the NPC map. The dispatcher reports success or
 * failure to the owner as an event. "setPosFromTarget" later moves the owner onto the stored
 * _targetPoint.
 */
#include "game/gadgets/TargetGenerator.h"

#include "app/GameServices.h"
#include "core/lang/EnumMsg.h"
#include "jix/Actor.h"
#include "scene/MsgArgs.h"
#include "scene/NpcMapHooks.h"

E_DEFINE_CLASS(eTargetGenerator, "eTargetGenerator", 0x3BE0ACF2, &Gadget::typeInfo, plain,
               eTargetGenerator::dispatcher)

namespace {

// The ground of p's cell when p lies on the map over a cell one can walk.
bool walkableGround(eNode* map, const ePoint3& p, float& groundZ) {
  int32_t column = 0, row = 0;
  // A point off the map fails here.
  if (!npcMapWorldToCell(map, p, column, row)) return false;
  const eMapCell* cell = npcMapCell(map, column, row);
  if (!cell || cell->isMarked() || cell->cost() > eTargetGenerator::kMaxWalkableCost) return false;
  // The height comes from the cell's world z, not from p.
  groundZ = npcMapCellToWorld(map, column, row).z;
  return true;
}

}  // namespace

int32_t eTargetGenerator::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("generateTarget", &eNode::typeInfo);
    e->enumMessage("setPosFromTarget", nullptr);
    e->enumEvent("generated", nullptr);
    e->enumEvent("cantGenerate", nullptr);
    return noHandler(object, message);
  }
  eTargetGenerator* self = static_cast<eTargetGenerator*>(object);
  if (!self || !self->_owner) return noHandler(object, message);
  if (message->is("generateTarget")) {
    const bool found = self->generate(eKindCast<eNode>(refMsgObject(message)));
    const eRef<eMsg> event = new eMsg(eString(found ? "generated" : "cantGenerate"));
    self->send(self->_owner, event);
    return 1;
  }
  if (message->is("setPosFromTarget")) {
    self->setPosFromTarget();
    return 1;
  }
  return noHandler(object, message);
}

bool eTargetGenerator::generate(eNode* map) {
  eTransform* hero = theGameFlowHooks.getHero ? eKindCast<eTransform>(theGameFlowHooks.getHero()) : nullptr;
  if (!hero) return false;
  const ePoint3 at = hero->getWorld().position;
  ePoint3 motion = at - hero->getPrevWorld().position;
  const float speed = motion.length();
  // A standing hero has no motion, so ahead equals at and both tries test the same cell.
  if (speed > 0) motion = motion / speed;
  // Example: a step of 3 puts the target 32 ahead; a step of 8 puts it 300 ahead.
  const ePoint3 ahead = at + motion * (speed < kRunningSpeed ? kNearAhead : kFarAhead);
  float groundZ = 0;
  if (walkableGround(map, ahead, groundZ)) {
    // The x and y come from the ahead point, and the z from the cell's ground.
    _targetPoint = ePoint3(ahead.x, ahead.y, groundZ);
    return true;
  }
  if (walkableGround(map, at, groundZ)) {
    _targetPoint = ePoint3(at.x, at.y, groundZ);
    return true;
  }
  return false;
}

void eTargetGenerator::setPosFromTarget() {
  _owner->_local.position = _targetPoint;
  // The world frame is refreshed at once, so later reads in the same frame see the new place.
  _owner->computeWorld();
  _owner->markBoundDirty();
}
