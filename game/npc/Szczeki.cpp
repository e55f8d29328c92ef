/*
 * Lets a state catch prey: "startAttack" asks the NPC map for an actor of the configured class in
 * range, keeps it as a weak-linked target and aims the neck controller at it. "teleportTarget"
 * moves that target to the "start" navigation point recorded by applyProperties, and
 * "setZibTarget" clears the neck's aim. begin must find the neck and applyProperties the map
 * first.
 */
#include "game/npc/Szczeki.h"

#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "game/npc/NPCMap.h"
#include "game/npc/NaviPoint.h"
#include "game/npc/NeckCtrl.h"
#include "jix/Actor.h"
#include "jix/State.h"

E_DEFINE_CLASS(eSzczeki, "eSzczeki", 0x3AC96859, &Gadget::typeInfo, plain, eSzczeki::dispatcher)

namespace {

// How far above or below the jaws a creature may be caught.
constexpr float kReachHeight = 300;

}  // namespace

int32_t eSzczeki::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringProperty("classToEatName", &eString2::typeInfo, true);
    e->enumStringProperty("eatRange", &eFloat::typeInfo, true);
    e->enumStatus("startAttack", nullptr);
    e->enumMessage("setZibTarget", nullptr);
    e->enumMessage("teleportTarget", nullptr);
    return noHandler(object, message);
  }
  eSzczeki* jaws = static_cast<eSzczeki*>(object);
  if (!jaws) return noHandler(object, message);
  if (message->is("teleportTarget")) {
    // A caught creature that has died since is gone from the link.
    if (Actor* target = jaws->_target.get()) {
      target->_local.position = jaws->_startPosition;
      target->markBoundDirty();
    }
  } else if (message->is("setZibTarget")) {
    if (jaws->_neck) jaws->_neck->setTarget(nullptr);
  }
  // Both messages reach noHandler too, so they are reported unhandled even after acting.
  return noHandler(object, message);
}

void eSzczeki::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _neck = static_cast<eNeckCtrl*>(findGadgetInState(state, &eNeckCtrl::typeInfo));
  if (!_neck) error("eSzczeki. Cannot find eNeckCtrl !!! Add NeckCtrl gadget !");
}

bool eSzczeki::status(const eString& name, eObject* argument) {
  if (!name.equalsText("startAttack")) return Gadget::status(name, argument);
  const eNPCMap* map = _map.get();
  if (!map || !_owner) return false;
  // Searches around the owner for the class name within _eatRange and 300 vertically; a miss
  // leaves any earlier target and the neck's aim as they were.
  Actor* prey = map->findActor(_owner, _classToEat.c_str(), _eatRange, kReachHeight, true);
  if (!prey) return false;
  _target = prey;
  if (_neck) _neck->setTarget(prey);
  return true;
}

void eSzczeki::applyProperties(State* state) {
  if (!_owner) return;
  // Resolved once from the owner's parent and kept for later entries; a parent that is no NPC map
  // is fatal.
  if (!_map.get()) {
    _map = eKindCast<eNPCMap>(_owner->getParent());
    if (!_map.get()) error("no npc map uin butterfly !!! [%s]", _owner->_name.c_str());
  }
  // Both keys are prefixed with this gadget's _name, such as "jaws.eatRange" for a gadget named
  // "jaws", and are reread on every state entry.
  _classToEat = eString(state->getString((_name + ".classToEatName").c_str(), "butterfly"));
  _eatRange = state->getFloat((_name + ".eatRange").c_str(), 400);
  const eNaviPoint* start = _map.get()->findNaviPoint(eString("start"));
  if (!start) error("Brak navi point start !!!. Szczeki");
  _startPosition = start->getWorld().position;
}
