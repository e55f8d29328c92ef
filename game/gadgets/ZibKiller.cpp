/*
 * Connects an enemy actor's gadget to the hero's eEnemyKiller, which begin looks up. A touch from
 * the hero makes it hurt the hero with energy and position messages. Attack messages from the hero
 * are turned into events on the owner through two tables indexed by attack type, and a landed
 * attack is noted back on the hero's killer. Statuses are answered by asking that killer, using
 * the kForwards table, which also names them in the enumeration. The owner carries
 * kActiveKillerFlag from begin to end.
 */
#include "game/gadgets/ZibKiller.h"

#include "app/GameServices.h"
#include "core/error.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/hero/ParentListener.h"
#include "jix/Actor.h"
#include "scene/MsgArgs.h"

E_DEFINE_CLASS(eZibKiller, "eZibKiller", 0x0002F552, &Gadget::typeInfo, plain, eZibKiller::dispatcher)

namespace {

// By attack type 0 to 7: the event of an attack that reached the enemy and
// of one that started while the hero touched it; none for NONE and BLOCK.
constexpr const char* kAttackEvents[] = {nullptr,      "punchAttack", "tailAttack",         "legAttack",
                                         "jumpAttack", "rollAttack",  "infinityRollAttack", nullptr};
constexpr const char* kStartingEvents[] = {nullptr,
                                           "startingPunchAttack",
                                           "startingTailAttack",
                                           "startingLegAttack",
                                           "startingJumpAttack",
                                           "startingRollAttack",
                                           "startingInfinityRollAttack",
                                           nullptr};

// Any type outside 0 to 7 gives no event, and raise ignores a null event.
const char* eventOf(const char* const (&table)[8], int32_t type) { return type >= 0 && type < 8 ? table[type] : nullptr; }

// The statuses that forward to the hero's killer.
struct Forward {
  const char* name;
  bool (*ask)(eEnemyKiller&);
};
// Shared by the enumeration and status, so a name added here is both declared and answered.
constexpr Forward kForwards[] = {
    {"isPunching", [](eEnemyKiller& k) { return k.isAttack(eEnemyKiller::PUNCH); }},
    {"isTailAttacking", [](eEnemyKiller& k) { return k.isAttack(eEnemyKiller::TAIL); }},
    {"isLegAttacking", [](eEnemyKiller& k) { return k.isAttack(eEnemyKiller::LEG); }},
    {"isJumpAttacking", [](eEnemyKiller& k) { return k.isAttack(eEnemyKiller::JUMP); }},
    {"isRollAttacking", [](eEnemyKiller& k) { return k.isAttack(eEnemyKiller::ROLL); }},
    {"isInfinityRollAttacking", [](eEnemyKiller& k) { return k.isAttack(eEnemyKiller::INFINITY_ROLL); }},
    {"isAnyAttack", [](eEnemyKiller& k) { return k.isAnyAttack(); }},
    {"isSteeringEnabled", [](eEnemyKiller& k) { return k.isSteeringEnabled(); }},
    {"isImmortal", [](eEnemyKiller& k) { return k.isHeroImmortal(); }},
    {"isDead", [](eEnemyKiller& k) { return k.isHeroDead(); }},
    {"isInvisibleForEnemies", [](eEnemyKiller& k) { return k.isHeroInvisibleForEnemies(); }},
    {"isLinked", [](eEnemyKiller& k) { return k._parentListener && k._parentListener->_parent.get(); }},
};

// Null when the game has no getHero hook installed.
eNode* heroNode() { return theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr; }

}  // namespace

int32_t eZibKiller::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("hero");
    e->enumIntConst("Hurt_FALLBACK", eEnemyKiller::HURT_FALLBACK);
    e->enumIntConst("Hurt_SPLASH", eEnemyKiller::HURT_SPLASH);
    e->enumIntField("hurtType", eField<&eZibKiller::_hurtType>(), eEnemyKiller::HURT_FALLBACK);
    e->enumFloatField("energyDecrease", eField<&eZibKiller::_energyDecrease>(), 1);
    e->enumBoolField("canHurt", eField<&eZibKiller::_canHurt>(), true);
    e->enumBoolField("skipSideCheck", eField<&eZibKiller::_skipSideCheck>(), false);
    e->enumEvent("hit", nullptr);
    for (const char* const* table : {kAttackEvents, kStartingEvents})
      for (int32_t type = eEnemyKiller::PUNCH; type <= eEnemyKiller::INFINITY_ROLL; ++type)
        e->enumEvent(table[type], nullptr);
    e->enumEvent("anyAttack", nullptr);
    e->enumEvent("startingAnyAttack", nullptr);
    e->enumMessage("breakZibAttack", nullptr);
    for (const Forward& f : kForwards) e->enumStatus(f.name, nullptr);
    e->enumStatus("isLinkedTo", &eString2::typeInfo);
    return noHandler(object, message);
  }
  eZibKiller* self = static_cast<eZibKiller*>(object);
  if (!self) return noHandler(object, message);
  if (message->is("touch")) {
    Actor* other = eKindCast<Actor>(refMsgObject(message));
    // Only actors with the "Hero" script are hurt; the touch still goes on to noHandler
    // afterwards.
    if (other && other->isScript("Hero")) self->hurtHero(other);
    return noHandler(object, message);
  }
  if (message->is("breakZibAttack")) {
    eNode* hero = heroNode();
    if (hero && self->_owner) {
      const eRef<eMsg> request = new eMsg(eString("break_attack"));
      // Sent to the hero node with the owner as sender, not to the hero's killer gadget.
      self->_owner->send(hero, request);
    }
    return 1;
  }
  if (message->is("attacked_by_tovik") || message->is("hero_starts_attack")) {
    // Both messages carry the attack type as an int argument; a message of any other kind is not
    // handled.
    eIntMsg* m = eKindCast<eIntMsg>(message);
    if (!m) return noHandler(object, message);
    if (message->is("attacked_by_tovik")) {
      self->receiveAttack(m->_arg);
    } else {
      // The general event goes first, then the typed one, which eventOf may turn into no event.
      self->raise("startingAnyAttack");
      self->raise(eventOf(kStartingEvents, m->_arg));
    }
    return 1;
  }
  return noHandler(object, message);
}

void eZibKiller::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  if (Actor* hero = eKindCast<Actor>(heroNode())) {
    eEnemyKiller* killer = static_cast<eEnemyKiller*>(hero->findGadget(&eEnemyKiller::typeInfo));
    // A hero without an eEnemyKiller is fatal; with no hero at all the killer is not looked up.
    if (!killer)
      E_FATAL("no eEnemyKiller in hero. Referenced from eZibKiller in actor '%s'", actor->getName().c_str());
    _heroKiller = killer;
  }
  actor->setFlag(kActiveKillerFlag);
}

void eZibKiller::end(Actor* actor, State* state) {
  actor->clearFlag(kActiveKillerFlag);
  Gadget::end(actor, state);
}

bool eZibKiller::status(const eString& name, eObject* argument) {
  for (const Forward& f : kForwards)
    if (name.equalsText(f.name)) return _heroKiller && f.ask(*_heroKiller);
  if (name.equalsText("isLinkedTo")) {
    const eString2* script = eKindCast<eString2>(argument);
    eParentListener* listener = _heroKiller ? _heroKiller->_parentListener.get() : nullptr;
    Actor* parent = listener ? listener->_parent.get() : nullptr;
    // True only when the hero's killer has a parent listener whose parent actor runs the named
    // script.
    return script && parent && parent->isScript(script->_value.c_str());
  }
  return Gadget::status(name, argument);
}

void eZibKiller::hurtHero(eNode* hero) {
  // No hurt while the hero is in any attack (an attack type other than NONE), when canHurt is off,
  // or without a killer or owner.
  if (!_heroKiller || !_canHurt || _heroKiller->_attackType != eEnemyKiller::NONE || !_owner) return;
  _heroKiller->_lastHurtType = _hurtType;
  const ePoint3 at = _owner->getWorld().position;
  // Sent in this order, all from the owner to the hero. The energy value is truncated: 2.7 sends 2
  // and -1.5 sends -1, while a NaN fails both comparisons and sends 0.
  const eRef<eMsg> messages[] = {
      new eIntMsg(eString("death_type"), 1),
      new eRefMsg(eString("decrease_energy_position"), new eFloatTriple(at.x, at.y, at.z)),
      // Truncated toward zero; a value no int holds takes nothing.
      new eIntMsg(eString("decrease_energy"),
                  _energyDecrease > -2147483648.0f && _energyDecrease < 2147483648.0f ? int32_t(_energyDecrease) : 0)};
  for (const eRef<eMsg>& m : messages) _owner->send(hero, m);
  raise("hit");
}

void eZibKiller::receiveAttack(int32_t type) {
  const eTransform* hero = eKindCast<eTransform>(heroNode());
  if (!hero || !_owner) return;
  // d runs from the hero to the enemy, and the hero faces its local -Y. Example: with the hero
  // unturned at the origin, an enemy at (0, -100, 0) gives a dot of 100 and is in front; at (0,
  // 100, 0) the dot is -100 and a punch is ignored.
  const ePoint3 d = _owner->getWorld().position - hero->getWorld().position;
  const ePoint3 forward = hero->getWorld().rotation.rotate(ePoint3(0, -1, 0));
  const bool inFront = dot(d, forward) > 0;
  // Tail and jump attacks count from any side, as does every type when skipSideCheck is set.
  if (!inFront && type != eEnemyKiller::TAIL && type != eEnemyKiller::JUMP && !_skipSideCheck) return;
  raise("anyAttack");
  raise(eventOf(kAttackEvents, type));
  // Tells the hero's killer that the attack landed.
  if (_heroKiller) _heroKiller->_attackLanded = true;
}

void eZibKiller::raise(const char* event) {
  if (!event || !_owner) return;
  // Sent by the gadget to its own owner.
  const eRef<eMsg> message = new eMsg(eString(event));
  send(_owner, message);
}
