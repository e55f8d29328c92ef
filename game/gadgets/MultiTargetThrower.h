#pragma once
// A flying thrower (the hero on a bird, a turret; eMultiTargetThrower): shows a
// pooled projectile of its eEggsFactory in the group "MultiTargetThrower group"
// below the ".linkBoneName" bone, aims with the application's camera (-Z) or
// the direction bone or owner (-Y) (yaw atan2(y, x) and pitch), picks a target
// among the registered eEggTargets strictly inside its view cones, locks a
// "strafe" target on request and shows a sight on it (the thrower is a
// post-update callback of the scene only when it has a sight), and,
// "waitToThrowTime" after "throw", hands the projectile its thrower,
// orientation and target and starts it. Targets register and withdraw
// themselves (also when they end); the list counts them, and one whose gadget
// has ended without withdrawing is skipped; a removed locked target runs a new
// search with "newTargetAcquired". Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "core/math/Point.h"
#include "jix/Actor.h"
#include "jix/Gadget.h"
#include "scene/Scene.h"

class eEggTarget;
class eEggsFactory;
class eGroup;
class eNode;
class ePivot;

class eMultiTargetThrower : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(eMultiTargetThrower);

 public:
  // The properties, commands, statuses, "newTargetAcquired" and the
  // collision manager's "axis_list_entry_created".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Bones (fatal when missing), the egg's group, the sight, the factory
  // (fatal without one) and the eggs' BULLET boxes.
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  void update(eAnimate& player) override;
  void restart() override;
  // The sight follows the locked target.
  void postUpdate() override;

  virtual void throwNow();

  void showAtBone();
  void getNextTarget();
  void discardTarget();
  // Calls from the targets: each at most once in the list.
  void addTarget(eEggTarget* target);
  void removeTarget(eEggTarget* target);

  // The aim origin and direction angles (degrees): yaw atan2(y, x), pitch
  // atan2(horizontal length, z) of the camera's -Z or the direction bone's -Y.
  void aimReference();
  bool isInCone(const ePoint3& d) const;
  // The nearest registered target in the cone within _searchDistance that is
  // not current; its place in the list or -1.
  int32_t findTarget();
  int32_t autoTarget();
  void hideSight();
  // "strafe_center" to the owner with the target, or with none.
  void tellStrafeCenter(eEggTarget* target);
  eEggTarget* lockedTarget() const;

  TArray<eRef<eEggTarget>> _targets;
  eRef<eNode> _directionBone;
  eRef<eNode> _linkBone;
  bool _throwRequested = false;
  float _requestTime = 0;
  float _sinceThrow = 0;
  float _waitToThrowTime = 40;
  float _waitToShowTime = 40;
  bool _carryingEgg = false;
  bool _autoTargetSearching = true;
  int32_t _lockedIndex = -1;
  bool _locked = false;
  bool _cameraAim = true;
  float _coneH = 32, _coneV = 40;
  float _searchDistance = 0;
  float _minStrafeTargetDistance = 2000;
  float _minAutoTargetDistance = 1000;
  bool _multiFactory = false;  // stored only
  eEggsFactory* _factory = nullptr;  // a gadget of the owner's script
  eRef<Actor> _egg;
  eRef<eGroup> _group;
  eRef<Actor> _lastThrown;
  bool _attachToSceneRoot = false;
  eString _sightArName;
  eRef<ePivot> _sight;
  bool _sightEnabled = true;
  // Of the last aimReference.
  ePoint3 _origin;
  float _yaw = 0, _pitch = 0;
};
