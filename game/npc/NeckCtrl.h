#pragma once
// Turns one bone of the actor (a neck or head; eNeckCtrl, an eLookAtCtrl)
// toward the hero or a chosen node through the look controller's extra
// rotation, a horizontal and a vertical angle each within its own limits,
// measured from a reference bone or the actor, with an optional wobble. The
// script keeps its names: the "pitch..." keys and properties govern the
// horizontal angle and the "yaw..." ones the vertical angle.
//
// The hero's point is offset by "localTargetOffset.*" in the hero's axes; a
// "setTarget" node is a weak link. The angles: a horizontal angle (the
// "pitch..." names, setRotationAngle) and a vertical one (the "yaw..." names,
// composed onto the extra rotation each tick), each times its multiplier
// truncated to a whole number and held to its limits (±45 degrees, 8192 units),
// measured from "referenceBone" (else the actor) 100 above the target, an
// optional wobble; "activate"/"deactivate"/"enablePitch"/"disablePitch";
// "heroInsight" (the hero's local position against the bone's world one); the
// "boneName" key is required.
#include <cstdint>

#include "anim/LookAtCtrl.h"
#include "core/lang/String.h"
#include "core/lang/WeakLink.h"

class eNeckCtrl : public eLookAtCtrl {
  E_DECLARE_CLASS(eNeckCtrl);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The look controller's begin, then the axes, post-rotation flags and
  // multipliers of the begin state; fatal without the neck bone (the
  // "boneName" key is required) or a named reference bone that is missing.
  void begin(Actor* actor, State* state) override;
  // "heroInsight": whether the hero lies within the angle (eFloat, degrees)
  // either side of the neck bone's facing.
  bool status(const eString& name, eObject* argument) override;
  void applyProperties(State* state) override;
  void update(eAnimate& animate) override;
  void restart() override;

  // The node to look at; null turns back to the hero.
  void setTarget(eTransform* target) { _target = target; }
  eTransform* getTarget() const { return _target.get(); }
  bool isActive() const { return _active; }
  // The last angles worked out (binary units), whether applied or not.
  int32_t getHorizontalAngle() const { return _horizontalAngle; }
  int32_t getVerticalAngle() const { return _verticalAngle; }

  // Script properties, at their declared defaults.
  float pitchMaxAngle = 45;  // horizontal limits, degrees
  float pitchMinAngle = -45;
  float yawMaxAngle = 45;  // vertical limits, degrees
  float yawMinAngle = -45;
  eString referenceBone;
  float refOffsetX = 0, refOffsetY = 0, refOffsetZ = 0;
  // In the hero's own axes.
  float localTargetOffsetX = 0, localTargetOffsetY = 0, localTargetOffsetZ = 0;
  bool targetOffsetApliedOnTargetMove = false;
  bool useProceduralAnimation = false;
  float proceduralAnimationScale = 0.3f;
  float proceduralAnimationTempo = 1;

 private:
  int32_t _verticalAxis = 1;  // 0 x, 1 y, 2 z
  bool _horizontalEnabled = false;
  bool _verticalEnabled = false;
  bool _verticalPostRotated = false;
  eWeakLink<eTransform> _target;
  float _verticalMult = 1;
  float _horizontalMult = 1;
  eBoneLink _neckBone;
  eBoneLink _referenceBone;
  bool _active = false;
  bool _horizontalOn = true;
  float _wobbleClock = 0;
  int32_t _horizontalAngle = 0;
  int32_t _verticalAngle = 0;
};
