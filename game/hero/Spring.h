#pragma once
// Spring trunks: a launch pad (eSpringTrunk2, a gadget of the pad's actor)
// tells the hero it was stepped on; the hero's power-up manager keeps the
// pad and the script enters the spring state, whose mode (eSpringPhysics2)
// flies the hero on "startFlyUp" from where it stands to the pad's
// destination, through the level, along a curve that bends toward the pad's
// own line, with a speed falling linearly from the pad's initial to its end
// velocity; one bone is turned along the flight. From the arrival the jump
// mode moves the hero; "startFlyDown" gives it the pad's gravity. Main
// thread only.
//
// The pad takes its parameters from the state's "<gadget name>.<parameter>"
// values; "touch" and "tovik_stepped_onto" send "on_spring_trunk_2" to the
// other node and "tovikOnMe" to the pad's actor when that node is the hero
// (never answered). The spring mode is a jump mode: "startFlyUp" without a kept
// pad is a warning and no launch, and initial + end velocity <= 0 is the gadget
// error; the point advances along the start-destination line over 2L / (vi +
// ve) and the hero follows two eased lines (start and pad to the destination)
// blended by the same ease; past the length (or L < 0.001) it stands on the
// destination with the end speed along the pad's direction, "reachedEnd" each
// frame until "startFlyDown" starts the jump gravity from the pad. During the
// flight the hull query only reports touches. The align bone
// ("ctrl.alignBoneName", default "root-move"; its eSRPCombineCtrl under the
// bone's eMultiCtrl, also inside an eExtraRotMultiCtrl) gets an eExactRotCtrl
// rotation along the flight until "endAligning" or restart. The flight's pad is
// an ePowerUpLink: a pad whose actor goes ends the flight into the jump.
#include <cstdint>

#include "anim/Ctrl.h"
#include "core/lang/Ref.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "game/gadgets/PowerUpLink.h"
#include "game/hero/ExactRotCtrl.h"
#include "game/hero/Jump.h"
#include "jix/Gadget.h"

class eNode;
class ePowerUpManager;

class eSpringTrunk2 : public Gadget {
  E_DECLARE_CLASS(eSpringTrunk2);

 public:
  // The parameter names, the switch messages and "tovikOnMe"; "touch" and
  // "tovik_stepped_onto" announce the pad and are never answered.
  static int32_t dispatcher(eObject* object, eMsg* message);

  void begin(Actor* actor, State* state) override;
  // The parameters from the entered state's "<name>.<parameter>" values.
  void applyProperties(State* state) override;
  void restart() override { _enabled = true; }

  const ePoint3& destination() const { return _destination; }
  float initialVelocity() const { return _initialVelocity; }
  float endVelocity() const { return _endVelocity; }
  float gravity() const { return _gravity; }

  ePoint3 _destination;  // world
  float _initialVelocity = 100;
  float _endVelocity = 0.9f;
  float _gravity = 1;
  bool _enabled = false;

 private:
  // Sends the pad to the node; the hero also makes the pad's actor hear
  // "tovikOnMe".
  void announce(eObject* other);
};

class eSpringPhysics2 : public eJumpPhysics {
  E_DECLARE_CLASS(eSpringPhysics2);

 public:
  static constexpr float kArrivedLength = 0.001f;

  // "endAligning", "startFlyUp", "startFlyDown", "reachedEnd", the align
  // bone and "hasVerticalSpringTrajectory"; the rest is the jump's.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The jump's, then the align bone and the power-up manager (both fatal
  // when missing).
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // The jump's, then the align bone's rotation taken over; gravity off.
  void applyProperties(State* state) override;
  void restart() override;
  // During a flight the hull only reports touches: nothing stops it.
  void collisionResponse() override;
  // The jump's events, then "reachedEnd" every frame after the arrival.
  void notifyEvents() override;
  ePoint3 computeMotion() override;

  // Launches from the hero's place with the pad; a pad whose speeds sum to
  // 0 or less is a gadget error.
  void launch(eSpringTrunk2* pad);
  void endAligning();
  void startFlyDown();

  // The pad of the flight in progress; null once its actor is gone.
  eSpringTrunk2* trunk() const { return _trunk.getAs<eSpringTrunk2>(); }

  ePowerUpLink _trunk;
  bool _arrived = false;
  ePoint3 _startPosition;
  float _arrivalVerticalSpeed = 0;
  float _launchSpeed = -1;
  eNode* _alignBone = nullptr;
  eRef<eExactRotCtrl> _exactRot;
  bool _aligning = false;
  eRef<eCtrl<eQuat>> _savedRot;
  eCtrl<eSRP>* _boneCtrl = nullptr;
  ePoint3 _padDirection;
  ePoint3 _flightDirection;
  float _flightLength = -1;
  ePoint3 _pathPoint;
  float _elapsed = 0;
  float _flightTime = 0;
  eRef<ePowerUpManager> _powerUps;

 private:
  void giveBoneItsRotation();
};
