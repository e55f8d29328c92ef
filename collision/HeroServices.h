#pragma once
// What the hero collision query reads of the hero's own gadgets: its hull
// settings (eHullSettings, hero movement) and its attack state (eAttackState,
// gameplay). Those gadgets implement these interfaces; the query finds them in
// the hero actor through theHeroQueryHooks, which their subsystems install.
// Until then a hero has neither: nothing is skipped and nothing attacks.
//
// HeroSolver.cpp: the contact solver (solve: passes over the gathered contacts
// pushing the hull off edge lines and edge ends, two opposed walls giving the
// unit direction along them, a push against that direction blocking or, in the
// first pass, starting over from that contact; the direction table has one
// entry per table record, 112), computeGroundSnap (mode -1 falling: flat ground
// within the snap distance, a slide on steep ground; 1 rising: flat ground is
// no ground, so a rising hull is never pulled down, and steep ground counts
// only over the position; 0 otherwise), computeCeilingPush,
// averageContactNormal. HeroPrimitives.cpp: the primitive visits: collision
// cylinders and spheres against the straight section (walls only when they
// answer the hero, probe points when they can be stood on too), cylinder nodes
// (the hull swept towards the cylinder with eTraceCylinderAndGetClosest, the
// probe through it with eTIACyilinderTrace, "destroy" for a destroyable one
// under attack) and sphere nodes (the two cones and the straight section; the
// destroyable warning once per process). Primitive contacts are 100-long wall
// edges across their push direction.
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
