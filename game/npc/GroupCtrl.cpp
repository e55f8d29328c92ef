/*
 * Lets an actor's state put its actor into the NPC group of the map its path finder uses, and
 * answer script questions about that group. begin finds the path finder and the first update adds
 * the owner to the map's eGroupManager. end removes the owner only if it was registered. group()
 * looks up the manager through the path finder on every call, so nothing about the group is cached
 * here. status and the two semaphore messages read and write that manager.
 */
#include "game/npc/GroupCtrl.h"

#include "core/io/Archive.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/npc/GroupManager.h"
#include "game/npc/NPCMap.h"
#include "jix/Actor.h"

E_DEFINE_CLASS(eGroupCtrl, "eGroupCtrl", 0xFA013020, &Gadget::typeInfo, plain, eGroupCtrl::dispatcher)

namespace {

// The order matters because status works by index: 0 own state, 1 any member, 2 leader by state, 3
// semaphore, 4 own name, and 5 means no match.
const char* const kGroupStatuses[] = {"meGet", "anyGet", "setLeaderByState", "checkSemaphore", "getMyName"};

// Returns the argument's text when it is an eString2 and null otherwise; a null text makes status
// answer false and stops the semaphore messages from setting anything.
const char* argumentText(eObject* argument) {
  const eString2* text = eKindCast<eString2>(argument);
  return text ? text->_value.c_str() : nullptr;
}

}  // namespace

int32_t eGroupCtrl::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("group");
    for (const char* status : {"meGet", "anyGet", "setLeaderByState", "checkSemaphore"})
      e->enumStatus(status, &eString2::typeInfo);
    e->enumMessage("setSemaphoreT", &eString2::typeInfo);
    e->enumMessage("setSemaphoreF", &eString2::typeInfo);
    e->enumStatus("getMyName", &eString2::typeInfo);
    return noHandler(object, message);
  }
  eGroupCtrl* ctrl = static_cast<eGroupCtrl*>(object);
  eRefMsg* m = eKindCast<eRefMsg>(message);
  // on is true only for setSemaphoreT; setSemaphoreF takes the same branch and writes false.
  const bool on = m && m->is("setSemaphoreT");
  if (ctrl && m && (on || m->is("setSemaphoreF"))) {
    const char* name = argumentText(m->_arg.get());
    // Nothing is set without a text argument or a reachable map.
    eGroupManager* group = name ? ctrl->group() : nullptr;
    if (group) group->setSemaphore(eString(name), on);
  }
  // Also the semaphore messages: the state's other gadgets and whens see them too.
  return noHandler(object, message);
}

void eGroupCtrl::serialize(eArchive& ar) {
  Gadget::serialize(ar);
  ar.serialize(_registered);
  ar.serializeRef(_pathFinder);
}

void eGroupCtrl::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _pathFinder = static_cast<ePathFinder*>(findGadgetInState(state, &ePathFinder::typeInfo));
  _registered = false;
}

void eGroupCtrl::end(Actor* actor, State* state) {
  // Only a registered gadget that still has a path finder leaves; if the map cannot be reached
  // there is no manager to remove from.
  eGroupManager* joined = _registered && _pathFinder ? group() : nullptr;
  if (joined) joined->removeMember(_owner);
  Gadget::end(actor, state);
}

eGroupManager* eGroupCtrl::group() const {
  eNPCMap* map = _pathFinder ? _pathFinder->getMap() : nullptr;
  return map ? &map->getGroupManager() : nullptr;
}

bool eGroupCtrl::status(const eString& name, eObject* argument) {
  int32_t which = 0;
  while (which < 5 && !name.equalsText(kGroupStatuses[which])) ++which;
  if (which == 5) return Gadget::status(name, argument);
  const char* text = argumentText(argument);
  // Every group status answers false without a path finder, a text or an owner, even meGet and
  // getMyName, which need no map.
  if (!_pathFinder || !text || !_owner) return false;
  switch (which) {
    case 0:
      return eGroupManager::isMemberInState(_owner, text);
    case 4:
      return _owner->getName().equalsText(text);
    default:
      break;
  }
  eGroupManager* members = group();
  if (!members) return false;
  if (which == 1) return members->isAnyMemberInState(text);
  if (which == 3) return members->getSemaphore(eString(text));
  // How often a condition is evaluated decides how often this is sent.
  if (Actor* leader = members->findMemberInState(text)) {
    const eRef<eMsg> m = new eRefMsg(eString("setLeader"), leader);
    send(_owner, m);
  }
  return false;
}

void eGroupCtrl::update(eAnimate&) {
  if (_registered) return;
  if (!_pathFinder) error("no path finder for the group of actor %s", _owner ? _owner->getName().c_str() : "");
  if (eGroupManager* members = group()) members->addMember(_owner);
  // Once only, joined or not: a missing map is logged by the path finder.
  _registered = true;
}
