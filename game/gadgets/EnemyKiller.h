#pragma once
// The hero's side of combat (eEnemyKiller and its eAttackState, installed as
// theHeroQueryHooks.findAttackState, findHeroAttackState): its current attack
// (type and hit window, set by the states of its script), the actors its
// collision query touched, and the answers that query, the attack spheres and
// the enemies' killers ask of it. The properties "attackType" (constants
// NONE..BLOCK; an attack is neither NONE nor BLOCK), "startFrame", "endFrame"
// (negative: the whole state is the hit window, else both ends included) come
// with the states; entering one restarts _attackTime, and entering an attack
// state arms a start report, which the next update sends ("hero_starts_attack",
// the type) to every touched enemy: an actor that has collision and
// kActiveKillerFlag (0x01000000 in the node flags). The touched list holds the
// hero query's actors weakly (one destroyed before the update is skipped) and
// is freed at each query's start. Begin: the hero's ePowerUpManager (fatal "No
// ePowerUpManager in actor '%s'. Referenced from eEnemyKiller."), its
// eParentListener and ePadGadget (may be missing). "break_attack" comes back to
// the hero as the event "breakAttack". The hero's eHistory keeps the attack
// state (_enemyKiller, through the hook at begin) and its vertical traces carry
// isAnyAttack in eHeroVerticalTrace::_attacking. Main thread only.
#include <cstdint>
#include <vector>

#include "app/PadGadget.h"
#include "collision/HeroServices.h"
#include "core/lang/Ref.h"
#include "core/lang/WeakLink.h"
#include "game/gadgets/PowerUpManager.h"
#include "game/hero/ParentListener.h"
#include "jix/Gadget.h"

// Marks an actor that holds an active eZibKiller: only such actors hear of
// the hero's attacks.
constexpr uint32_t kActiveKillerFlag = 0x01000000;

class eEnemyKiller : public Gadget, public eAttackState {
  E_DECLARE_CLASS(eEnemyKiller);

 public:
  // The attack types, script constants and values of "attackType".
  enum AttackType : int32_t { NONE = 0, PUNCH = 1, TAIL = 2, LEG = 3, JUMP = 4, ROLL = 5, INFINITY_ROLL = 6, BLOCK = 7 };
  // The hurt types an enemy writes.
  enum HurtType : int32_t { HURT_FALLBACK = 1, HURT_SPLASH = 2 };

  // The attack properties, "breakAttack", the hurt statuses; "break_attack"
  // comes back to the hero as the event "breakAttack".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The hero's power-up manager (fatal without), its carrier listener and
  // pad gadget (either may be missing).
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // Entering a state restarts the attack clock; an attack state arms the
  // start report.
  void applyProperties(State* state) override;
  // The armed start report to the touched enemies, then the clock.
  void update(eAnimate& player) override;

  // The hero query's view. A touched actor destroyed before the next update
  // drops out of the list.
  void addTouchedObject(Actor* actor) override;
  void clearTouchedObjects() override;
  bool isAnyAttack() override { return _attackType != NONE && _attackType != BLOCK; }
  bool isJumpAttacking() override { return _attackType == JUMP; }
  bool isRollAttacking() override { return _attackType == ROLL; }
  bool isHeroImmortal() override;

  bool isAttack(AttackType type) const { return _attackType == type; }
  // Both ends included; a negative end frame makes the whole state a window.
  bool isInAttackWindow() const;
  bool isSteeringEnabled() const;
  bool isHeroDead() const;
  bool isHeroInvisibleForEnemies() const;

  int32_t _attackType = NONE;
  int32_t _lastHurtType = 0;  // of the last enemy that hurt the hero
  float _startFrame = 0;
  float _endFrame = 0;
  float _attackTime = 0;  // frames since the state was entered
  std::vector<eWeakLink<Actor>> _touched;
  bool _attackStarting = false;
  bool _attackLanded = false;
  eRef<ePowerUpManager> _powerUpManager;
  // Gadgets of the same actor, either may be null. Counted: an enemy's
  // killer keeps this one, and so these, past the hero's end.
  eRef<eParentListener> _parentListener;
  eRef<ePadGadget> _padGadget;
};

// theHeroQueryHooks.findAttackState: the hero's eEnemyKiller, null without.
eAttackState* findHeroAttackState(Actor* hero);
