#pragma once
// Strafing: the hero keeps one facing (or turns toward a centre object at a
// limited rate) while the stick moves it forward, back and sideways relative to
// that facing. eStrafeTarget, a gadget of the hero actor, holds the facing and
// the centre that the egg thrower names with "strafe_center": the initial
// facing while "constrain", else turned toward the "strafe_center" target by
// "actorYawStep" x dt at most. eStrafePhysics is the walking-like mode (flags
// and drift from the stick, root motion or "velocity" capped on diagonals) and
// eStrafeJumpPhysics the jump that keeps the strafe facing; without a target, a
// Gadget::warning and the saved rotation. Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/math/Quat.h"
#include "game/hero/Jump.h"
#include "game/hero/Physics.h"
#include "jix/Gadget.h"

class eEggTarget;

class eStrafeTarget : public Gadget {
  E_DECLARE_CLASS(eStrafeTarget);

 public:
  // "acquireRotation" and the properties; "strafe_center" is stored and
  // still answers -1, so the other gadgets hear it too.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The facing for this frame: the actor's initial one while constrained,
  // else turned toward the centre by at most actorYawStep x dt degrees the
  // shorter way, else the stored one.
  eQuat getStrafeRotation(float dt);

  eRef<eEggTarget> _centre;  // of another actor; its owner is checked
  eQuat _facing = eQuat::identity();
  bool constrain = true;
  float actorYawStep = 90;  // degrees per frame
};

class eStrafePhysics : public ePhysics {
  E_DECLARE_CLASS(eStrafePhysics);

 public:
  // The stick's direction flags of a frame.
  enum : int32_t { SD_FORWARD = 1, SD_BACKWARD = 2, SD_LEFT = 4, SD_RIGHT = 8 };

  // The properties and the four direction statuses.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The frame's attach, then the actor's eStrafeTarget (a warning without one).
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // Root motion or a fixed speed by the stick's signs in the facing's
  // frame, plus a drift while the stick is diagonal.
  ePoint3 computeMotion() override;

  bool useDummy = true;
  int32_t _directions = 0;
  float velocity = 15;
  float floatVelocity = 2;
  eStrafeTarget* _target = nullptr;  // a gadget of the same actor
};

class eStrafeJumpPhysics : public eJumpPhysics {
  E_DECLARE_CLASS(eStrafeJumpPhysics);

 public:
  // The jump's begin, then the actor's eStrafeTarget (a warning without one).
  void begin(Actor* actor, State* state) override;
  // The jump's motion facing the strafe rotation at once.
  ePoint3 computeMotion() override;

  eStrafeTarget* _target = nullptr;  // a gadget of the same actor
};
