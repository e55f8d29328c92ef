#pragma once
// The enemy's side of combat (names under "hero"). Begin takes the hero's
// eEnemyKiller (theGameFlowHooks.getHero; fatal "no eEnemyKiller in hero.
// Referenced from eZibKiller in actor '%s'"; without a hero none, and every
// forwarded status answers false) and sets kActiveKillerFlag on its actor; end
// clears it. A "touch" by an actor of script "Hero" hurts the hero
// ("death_type" 1, "decrease_energy_position", "decrease_energy" truncated,
// then "hit") unless the hero attacks or blocks or "canHurt" is off; "touch" is
// never answered. The hero's attacks become events of the enemy's actor:
// "attacked_by_tovik" counts from the hero's front (d.f > 0 strictly; a punch,
// leg or roll) and for TAIL, JUMP or "skipSideCheck" from any side:
// "anyAttack", the typed event, the hero's _attackLanded. "hero_starts_attack":
// "startingAnyAttack" and the typed starting event. The enemy's script asks the
// hero's state through it (the forwarded statuses), and "breakZibAttack" breaks
// the hero's attack by sending "break_attack" to the hero. Main thread only.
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
