/*
 * A pickup gadget. begin reads its type name into an index of kTypeNames, makes the owner
 * collidable only for the hero's query and looks up the hero's ePowerUpManager. A touch by the
 * hero or "forceEat" asks that manager to collect the type. When it agrees, eat notes the lower
 * types with the game, tells the owner "eaten" and, for a checkpoint, sets the game's checkpoint.
 * restart shows the owner again with its restart collision flags.
 */
#include "game/gadgets/PowerUp.h"

#include <cstring>

#include "app/GameServices.h"
#include "collision/IsectAction.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/gadgets/PowerUpManager.h"
#include "jix/Actor.h"
#include "jix/ScriptError.h"
#include "jix/State.h"
#include "scene/MsgArgs.h"
#include "zib2/game/GameApplication.h"
#include "zib2/game/LevelList.h"

E_DEFINE_CLASS(ePowerUp, "ePowerUp", 0x0002F550, &Gadget::typeInfo, plain, ePowerUp::dispatcher)

namespace {

constexpr const char* kTypeNames[] = {"silver_medal", "bonus_cristal",    "power_star", nullptr,
                                      "speed_up",     "power_glove",      "boomerang",  "small_heart",
                                      "big_heart",    "eagle_flying_egg", "checkpoint", "flying_helmet"};

// Only the hero's query sees a pickup while it waits to be collected.
constexpr uint16_t kWaitingNoCollide =
    eIsectAction::NO_CAMERA | eIsectAction::NO_COLLIDE | eIsectAction::NO_OTHERS;          // 208
constexpr uint16_t kRestartNoCollide = eIsectAction::NO_CAMERA | eIsectAction::NO_OTHERS;  // 144

}  // namespace

int32_t ePowerUp::typeOfName(const char* name) {
  // Empty entries are skipped, so their index is never returned; an unknown name gives -1.
  for (int32_t type = 0; type < int32_t(sizeof kTypeNames / sizeof kTypeNames[0]); ++type)
    if (kTypeNames[type] && std::strcmp(kTypeNames[type], name) == 0) return type;
  return -1;
}

int32_t ePowerUp::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumEvent("eaten", nullptr);
    e->enumMessage("setInvisible", nullptr);
    e->enumMessage("forceEat", nullptr);
    e->enumName("powerUp");
    e->enumStringProperty("powerUp.type", &eString2::typeInfo, false);
    return noHandler(object, message);
  }
  ePowerUp* pickup = static_cast<ePowerUp*>(object);
  if (!pickup) return noHandler(object, message);
  if (message->is("touch")) {
    // Answered only when collected: an untaken pickup's script hears the touch.
    eNode* hero = theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr;
    Actor* toucher = eKindCast<Actor>(refMsgObject(message));
    ePowerUpManager* manager = pickup->manager();
    // The manager decides: a refused collection leaves the pickup in place, as does a missing hero
    // or manager.
    if (!toucher || toucher != hero || !manager || !manager->collectPowerUp(pickup->_type))
      return noHandler(object, message);
    pickup->eat();
    return 1;
  }
  if (message->is("forceEat")) {
    ePowerUpManager* manager = pickup->manager();
    // Not limited to the hero's touch. It is still answered when the manager refuses, and the
    // pickup stays in place.
    if (manager && manager->collectPowerUp(pickup->_type)) pickup->eat();
    return 1;
  }
  if (message->is("setInvisible")) {
    if (Actor* actor = pickup->_owner) {
      // Hidden and out of every collision query until restart shows it again.
      actor->setNoCollideFlags(eIsectAction::NO_COLLISION);
      actor->_flags &= ~NF_VISIBLE;
    }
    return 1;
  }
  if (message->is("getItemToCollectTypeTo")) {
    eIntMsg* query = eKindCast<eIntMsg>(message);
    // Only types up to PU_POWER_STAR answer; the type goes back in the query's argument.
    if (!query || pickup->_type > PU_POWER_STAR) return noHandler(object, message);
    query->_arg = pickup->_type;
    return 1;
  }
  return noHandler(object, message);
}

void ePowerUp::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  const char* name = state ? state->getString("powerUp.type", "bronze_medal") : "bronze_medal";
  _type = typeOfName(name);
  if (_type < 0) scriptFatal("PowerUp", 56, "%s: unknown powerUp type : %s", actor->getName().c_str(), name);
  // The waiting flags; restart uses a set without NO_COLLIDE.
  actor->setNoCollideFlags(kWaitingNoCollide);
  _powerUpManager.clear();
  Actor* hero = eKindCast<Actor>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
  // Without a hero the manager link stays clear.
  if (!hero) return;
  Gadget* manager = hero->findGadget(&ePowerUpManager::typeInfo);
  // Without a manager every collection fails, so the pickup cannot be taken.
  if (!manager) warning("no ePowerUpManager in hero");
  _powerUpManager.set(manager);
}

void ePowerUp::end(Actor* actor, State* state) {
  _powerUpManager.clear();
  Gadget::end(actor, state);
}

void ePowerUp::restart() {
  if (!_owner) return;
  _owner->_flags |= NF_VISIBLE;
  _owner->setNoCollideFlags(kRestartNoCollide);
}

ePowerUpManager* ePowerUp::manager() const { return _powerUpManager.getAs<ePowerUpManager>(); }

void ePowerUp::eat() {
  if (!_owner) return;
  // Held while it is handled: the script may remove the pickup.
  const eRef<Actor> actor = _owner;
  // Its count stays only if the level keeps it (settled at the level's end).
  if (_type <= PU_POWER_STAR) theGame.notePickup(actor.get(), _type);
  const eRef<eMsg> eaten = new eMsg(eString("eaten"));
  send(actor, eaten);
  // A checkpoint pickup becomes the game's checkpoint and asks for a snapshot, but only when a
  // game application exists.
  if (_type == PU_CHECKPOINT && theGameApplication) {
    theGameApplication->setCheckpoint(actor);
    theGameApplication->requestCheckpointSnapshot();
  }
}
