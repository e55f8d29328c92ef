#pragma once
// The hero's hand for thrown objects, a post-update callback of the scene it
// began in. The hand node "thrower.handName" (default "reka") is found below
// the owner, or fatal "%s: no hand node named: '%s'". An object
// (eFlyingObjectCtrl) offers itself with "catch_me"; the thrower holds one
// offered object (counted; forgotten 150 away unless carried), and
// "takeObjectNow" and "startAim" do nothing without one. On the script's
// commands it puts the object in the hand, and after every scene update the
// post-update puts a carried object at the hand. The aim time counts from the
// entry of the current state: while aiming the power bar (weak) gets aim time /
// setMaxTime x 100, and "timeOut" goes out every frame once the aim time
// reaches setMaxTime. Once a throw is requested and the aim time has reached
// startFrame, it throws: "hero_pos_rot", "power" (throw time / setMaxTime +
// 0.5, 1.5 for a setMaxTime of 0 or less), "target_pos" of pickTarget (the
// nearest registered eFlyingTarget within 15 degrees of the hero's heading,
// both atan2(y, x), height ignored; without one, straight ahead), "start_fly".
// Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "game/gadgets/PowerUpLink.h"
#include "jix/Gadget.h"
#include "scene/Scene.h"

class eFlyingTarget;
class eNode;

class eObjectThrower : public Gadget, public ePostUpdateCallback {
  E_DECLARE_CLASS(eObjectThrower);

 public:
  // Kinds of thrower the scripts name.
  enum Kind : int32_t { NONE = 0, GLOVE = 1, BOOMERANG = 2, OTHER = 3 };

  // Under the name "thrower": the properties, "thrower.handName", the
  // statuses, the commands, "timeOut", and the undeclared "aim_to_me",
  // "disable_target" and "catch_me".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Registers the post-update and finds the hand below the owner (fatal
  // when there is none).
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // The aim time counts from the entry of each state.
  void applyProperties(State*) override { _aimTime = 0; }
  void update(eAnimate& player) override;
  // Empty-handed; the registered targets stay.
  void restart() override;
  // After every scene update: the carried object to the hand, and a
  // requested throw once its time has come.
  void postUpdate() override;

  // The offered object is held, lies in the hand or not, within 150 of the hero.
  bool objectInRange() const;
  // The power of a throw now: 1.5, a full aim, for a setMaxTime of 0 or less.
  float power() const;
  // The nearest registered target in the aim cone becomes the current one
  // (the first of equally near ones); null when none is in it.
  eFlyingTarget* pickTarget();
  // Whether a direction from the hero lies within 15 degrees of its heading,
  // both taken as atan2(y, x) (height is ignored).
  bool isInAimCone(const ePoint3& direction) const;
  // Forgets the object; nothing is in the hand and nothing is asked for.
  void release();

  eRef<Actor> _carried;  // offered by "catch_me"; null when none
  bool _carrying = false;  // in the hand
  bool _aiming = false;
  float _maxTime = 2;    // "setMaxTime", frames
  float _aimTime = 0;    // frames since the state's entry
  float _throwTime = 0;  // the aim time, held while aiming
  float _startFrame = 0;  // the earliest aim time of a throw
  bool _throwRequested = false;
  eRef<eNode> _hand;
  eString _handName;
  // Registered targets, each once. Counted: one that ended without its
  // withdrawal reaching the hero stays a gadget without an owner, skipped.
  TArray<eRef<eFlyingTarget>> _targets;
  ePowerUpLink _powerBar;  // the bar that shows the aim, weak
};
