#pragma once
// What the hero collision query reads of the hero's own gadgets: its hull
// settings (hero movement) and its attack state (gameplay). Those gadgets
// implement these interfaces; the query finds them in the hero actor through
// theHeroQueryHooks, which their subsystems install. Until then a hero has
// neither: nothing is skipped and nothing attacks.
#include <cstdint>

class Actor;

class eHullSettings {
 public:
  virtual bool skipWater() = 0;
  virtual bool skipHurtObject() = 0;
  // The band in which water surfaces are reported (heights relative to the
  // hero's position); the physics modes pass it to setWaterBand.
  virtual float detectWaterStart() = 0;
  virtual float detectWaterEnd() = 0;

 protected:
  ~eHullSettings() = default;
};

class eAttackState {
 public:
  // The list of actors the hero query touched during the current attack.
  virtual void addTouchedObject(Actor* actor) = 0;
  // Frees and empties the list (pointer, count and capacity).
  virtual void clearTouchedObjects() = 0;
  virtual bool isAnyAttack() = 0;
  virtual bool isJumpAttacking() = 0;
  virtual bool isRollAttacking() = 0;
  virtual bool isHeroImmortal() = 0;

 protected:
  ~eAttackState() = default;
};

struct eHeroQueryHooks {
  // The hero's hull settings gadget (Actor::findGadget), null when it has none.
  eHullSettings* (*findHullSettings)(Actor* hero) = nullptr;
  // The hero's attack gadget, null when it has none.
  eAttackState* (*findAttackState)(Actor* hero) = nullptr;
};
extern eHeroQueryHooks theHeroQueryHooks;
