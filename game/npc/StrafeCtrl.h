#pragma once
// Sideways steps (eStrafeCtrl): moves the actor along its strafe axis,
// (reference rotation x (0, 1, 0)) x (0, 0, 1), that is the reference
// rotation's +Y crossed with +Z: +X for the identity, the left of an actor
// facing -Y. It moves by the animation's root motion or spread evenly over a
// frame window of the current track ("startFrame" < frame <= "endFrame", the
// state's time modulo its track), as far as the NPC map allows: the quarters of
// "maxDistant" that are free beyond 64 (map lines, cost 15, width 0.5) are
// measured once per state entry ("canStrifeL/R"). Its record is the base
// controller's.
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "game/npc/PathCtrl.h"

class eStrafeCtrl : public ePathCtrl {
  E_DECLARE_CLASS(eStrafeCtrl);

 public:
  // The properties, "setRotation" (answered unhandled, like "rotate"),
  // "canStrifeL" and "canStrifeR", then the base controller's interface.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eStrafeCtrl();
  ~eStrafeCtrl() override;

  // The base's, the reference rotation from the actor's initial pose, the
  // path finder; the actor's own animation moves it unless root motion does.
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // The base's, the animation's or the root motion's move as "useDummy" now
  // says, then the free quarters of "maxDistant" beyond a margin of 64.
  void applyProperties(State* state) override;
  void update(eAnimate& animate) override;
  const char* getCtrlName() const override { return "eStrafeCtrl"; }

  // The strafe axis of the reference rotation (unit while it turns about z
  // only).
  ePoint3 getStrafeAxis() const;
  void setReferenceRotation(const eQuat& rotation) { _referenceRotation = rotation; }
  const eQuat& getReferenceRotation() const { return _referenceRotation; }
  float getAvailablePart() const { return _available; }

 private:
  void applyDummyMode(eNode* actor) const;

  eQuat _referenceRotation = eQuat::identity();
  ePoint3 _initialPosition;
  float _maxDistant = 0;
  float _startFrame = 0;
  float _endFrame = 0;
  float _available = 0;
  bool _useRotAtEnter = false;
  bool _useDummy = false;
};
