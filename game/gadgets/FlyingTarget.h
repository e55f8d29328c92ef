#pragma once
// Something the hero can throw at: on its script's command it registers with
// the hero's eObjectThrower ("aimToMe") or withdraws ("setDisabled", and at its
// end), reaching the hero through theGameFlowHooks.getHero. The thrower asks it
// for its aim point and tells it whether it is the current target; the thrower
// counts its targets, so one that ended unheard stays listed without an owner
// and is skipped. Main thread only.
//
// Eggs and bullets of a flying thrower: game/gadgets/EggsFactory: eEggsFactory
// (one pool shared by every clone; eEggsNotStatic is copied) loads ".meshName"
// through Cache::getPrivate with loadEggActor (scripts through Actor::load,
// archives below the build path; missing: fatal "eEggsFactory::begin : cannot
// load actor : %s"), refuses ".maxEggs" above 256 with the gadget error before
// any copy, and makes that many deep copies named "%s%2d", begun; an egg made
// invisible while attached comes back at the factory's update.
// MultiTargetThrower: eMultiTargetThrower (a post-update callback only with a
// sight) shows an egg in the group "MultiTargetThrower group" below the
// ".linkBoneName" bone, aims with the application's camera (-Z) or the
// direction bone or owner (-Y), yaw atan2(y, x) and pitch, strict cones, and
// throws "waitToThrowTime" after "throw"; targets register and withdraw
// themselves (also when they end), the list counts them and skips ended ones,
// and a removed locked target runs a new search with "newTargetAcquired".
// EggTarget: eEggTarget (eWaterTarget, eGloveTarget) finds the thrower on the
// actor "$hero" through a weak link (none: a log line only). FlyingEgg:
// eFlyingEgg and its world test SphereIA (radius 200, "touch" to actors it
// meets). WaterBullet: eWaterBullet (eGloveBullet) sweeps each move with
// eBulletSphereIsectAction in bulletSubSteps (ceil of the move over 1.8 radii,
// 1..3; a radius of 0 or less: 1) plus one samples, passing through ear-walk
// meshes (PP 3) and telling destroyable geometry "destroy". Egg and bullet
// frames of step 0 or less move nothing. Sequences and lights:
// game/gadgets/WhaleRingManager: eWhaleRingManager (a post-update callback of
// the scene it began in) gathers coreName + "01" .. "09", "10" .. of the
// current scene up to the first missing number (weakly held; none: fatal),
// disables all but the first (enabled at the next update), and hangs the first
// transform named "+strzalka..." of the arName file (below the build path,
// loaded under eKeepCurrentScene, controller dropped; none: the file dumped to
// std::clog, fatal) in the scene; after each scene update the arrow stands at
// the observer of getApplicationObserver + yOffset x _up - zOffset x _forward,
// tilted -3640 about x and turned by the heading from the current ring (past
// the list: from its own position). "showNext" deactivates and activates rings,
// "sequenceComplete" after the last (again at every further one). PadSequence:
// ePadSeqeunce ("eq" with an eFloat button 1..5, truncated, against the
// string's character at the position; other numbers: the gadget default,
// fatal). LightBlinker: eLightBlinker gathers at begin one eLightRecord (six
// FloatValue channels, the initial colours, a counted light) per light of every
// eEnvironment below the owner (eEnviromentTraverse), blends them on the
// scene's clock from restart on, and writes every light's ambient and diffuse
// colours each update with alpha 1 and the red parts times the blink factor
// (the scene's own step and time). Combat: game/gadgets/EnemyKiller:
// eEnemyKiller, the hero's attack state and its eAttackState (installed as
// theHeroQueryHooks.findAttackState, findHeroAttackState). The properties
// "attackType" (constants NONE..BLOCK; an attack is neither NONE nor BLOCK),
// "startFrame", "endFrame" (negative: the whole state is the hit window, else
// both ends included) come with the states; entering one restarts _attackTime
// and an attack arms the start report, which the next update sends
// ("hero_starts_attack", the type) to every touched actor that has collision
// and kActiveKillerFlag (0x01000000 in the node flags). The touched list holds
// the hero query's actors weakly (one destroyed before the update is skipped)
// and is freed at each query's start. Begin: the hero's ePowerUpManager (fatal
// "No ePowerUpManager in actor '%s'. Referenced from eEnemyKiller."), its
// eParentListener and ePadGadget (may be missing). "break_attack" comes back to
// the hero as the event "breakAttack". The hero's eHistory keeps the attack
// state (_enemyKiller, through the hook at begin) and its vertical traces carry
// isAnyAttack in eHeroVerticalTrace::_attacking.
#include <cstdint>

#include "core/math/Point.h"
#include "jix/Gadget.h"

class eFlyingTarget : public Gadget {
  E_DECLARE_CLASS(eFlyingTarget);

 public:
  // The state properties, "aimToMe", "setDisabled", "heroInside" and
  // "isCurrentTarget".
  static int32_t dispatcher(eObject* object, eMsg* message);

  void end(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // The offset and useRotation of the entered state.
  void applyProperties(State* state) override;
  void restart() override { _isCurrentTarget = false; }

  // The owner's world position plus the offset, turned with the owner under
  // useRotation.
  ePoint3 getPoint() const;
  // "aim_to_me" or "disable_target" with this gadget to the hero, when there is one.
  void tellHero(const char* name);

  ePoint3 _offset;
  bool _useRotation = false;
  bool _isCurrentTarget = false;
};
