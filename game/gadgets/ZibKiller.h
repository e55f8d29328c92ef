#pragma once
// The enemy's side of combat: touching the hero hurts it unless the hero
// attacks or blocks; the hero's attacks become events of the enemy's actor
// (a punch, leg or roll only from the hero's front); the enemy's script asks
// the hero's state through it and can break the hero's attack. Its actor
// carries kActiveKillerFlag from begin to end. Main thread only.
//
// eZibKiller, the enemy's side (names under "hero"): begin takes the hero's
// killer (theGameFlowHooks.getHero; fatal "no eEnemyKiller in hero. Referenced
// from eZibKiller in actor '%s'"; without a hero none, and every forwarded
// status answers false) and sets the flag on its actor, end clears it. A
// "touch" by an actor of script "Hero" hurts it ("death_type" 1,
// "decrease_energy_position", "decrease_energy" truncated, then "hit") unless
// it attacks or blocks or "canHurt" is off; "touch" is never answered.
// "attacked_by_tovik" counts from the hero's front (d.f > 0 strictly) and for
// TAIL, JUMP or "skipSideCheck" from any side: "anyAttack", the typed event,
// the hero's _attackLanded. "hero_starts_attack": "startingAnyAttack" and the
// typed starting event. "breakZibAttack" sends "break_attack" to the hero.
#include <cstdint>

#include "core/lang/Ref.h"
#include "game/gadgets/EnemyKiller.h"
#include "jix/Gadget.h"

class eNode;

class eZibKiller : public Gadget {
  E_DECLARE_CLASS(eZibKiller);

 public:
  // The script interface under "hero"; "touch", "attacked_by_tovik" and
  // "hero_starts_attack" from the hero's side, "breakZibAttack" from the
  // script. "touch" is never answered: other gadgets hear it too.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The hero's eEnemyKiller (fatal when the hero has none; nothing without
  // a hero), then the flag on the actor.
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  // The hero's state; false for every query when there was no hero at begin.
  bool status(const eString& name, eObject* argument) override;

  // The three energy messages to the touching hero and "hit", unless the
  // hero attacks or blocks or this enemy cannot hurt.
  virtual void hurtHero(eNode* hero);
  // "anyAttack" and the typed event when the attack counts from this side.
  virtual void receiveAttack(int32_t type);

  float _energyDecrease = 20;
  bool _canHurt = true;
  bool _skipSideCheck = false;
  int32_t _hurtType = eEnemyKiller::HURT_FALLBACK;
  eRef<eEnemyKiller> _heroKiller;

 private:
  void raise(const char* event);
};
