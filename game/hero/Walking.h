#pragma once
// The hero's ground movement: standing, walking and running under the left
// stick, moved by the animation's root motion or at a fixed speed, with the
// animation rate matched to the chosen speed; the alternative stick response
// with its own speeds and the turn-around mode; walking or running to a
// navigation target; speed from button pressure. eSpeedUpPhysics is the
// speed-up power's variant. Both keep the frame and the collision response of
// ePhysics. Main thread only.
//
// eWalkingPhysics reads the "ctrl" properties (MOTION_SLOW/MOTION_FAST) and
// overrides computeMotion only. The standard response: pressure drain,
// navigation to the eGotoNavi target (slerp 0.4 a frame toward it; beyond 450
// or with "run" S = 1, else S = clamp(sqrt(d/450), 0.4, 1); within 10 dt
// notifyReached once and no motion), the speed ramp (from the dead zone to S by
// toFullSpeedTime dt / rate) or the pressure, the motion state (S <= 0.2 stand,
// <= 0.65 very slow, else fast: "motionSlow" is never produced) with the rate
// matching, the displacement from root motion, moveInStandby or the fixed
// velocity (useDummy false), scaled by the slope timer and |ground normal z|,
// along the pad's target rotation; _prevVelocity keeps its value in a scene
// frame of no time. The alternative response (trialResponse, no target): its
// own five-sample stick filter (a reversal clears the older samples, which
// would otherwise cancel the new direction a frame later and leave no heading),
// slow and fast speed ranges with hysteresis, and the turn-around mode (the
// model faces the stick at once, travel turns at up to 25 degrees a frame,
// speed eased); it counts the scene's frame time, since the ease it sets as the
// animation rate scales the actor's own step. Yaws are the angle of the
// rotation about +z, the heading of the back (0, 1, 0). A step of 0 or less
// moves nothing and keeps the velocity. A stick turned by the pad's
// staticDeltaAngle or more from the hero's heading turns the standard
// response's hero 70 % of the rest of the way a frame (as ePhysics) until
// within a degree, in place of the pad's target rotation, whose accelerating
// turn would walk it on the old way for some 40 frames. eSpeedUpPhysics faces
// the stick heading at once (not the pad's tracked rotation) and moves by the
// root motion, a fifth of it while pushed back by a wall.
#include <cstdint>

#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "game/hero/Physics.h"

class eHeroNavigator;

class eWalkingPhysics : public ePhysics {
  E_DECLARE_CLASS(eWalkingPhysics);

 public:
  // Properties and constants, the pad-rotation, pressure, walk-entry and
  // dispatch messages; "endSubjectiveView" and "quickLoadNotification"
  // re-enter the walk and answer -1 so that others hear them too.
  static int32_t dispatcher(eObject* object, eMsg* message);

  void begin(Actor* actor, State* state) override;
  // Entering the walk sets the hero down: with no ground under it, the
  // walk's first frame tells "ground_noGround" (eHistory::setDown).
  void applyProperties(State* state) override;
  bool status(const eString& name, eObject* argument) override;
  void restart() override;
  ePoint3 computeMotion() override;

  // A fresh walk from the hero's velocity and heading ("enterWalk").
  void enterWalk();
  // "increasePressure": the pressure grows by value a frame, up to 1.
  void increasePressure(float value);

  // Script properties.
  bool useDummy = true;
  bool useAnalog = true;
  bool doNotMove = false;
  bool usePadRotation = false;
  float toFullSpeedTime = 0.2f;
  bool scaleAnimation = false;
  float moveInStandbyWorkaround = -1;
  float velocity = 15;
  bool speedOnButton = false;
  float pressureDump = 0.1f;
  float minPressureValue = 0;
  float standV = 0;
  float verySlowV = 2.815f;
  float slowV = 6.95f;
  float fastV = 17;
  bool scaleDelta = false;
  float maxRateInterpTime = 15;
  bool enableAnimRateScaling = false;
  bool enableFloating = false;
  bool trialResponse = false;
  float slowModeStickRange = 0.95f;
  float minSlowVelocity = 0;
  float maxSlowVelocity = 50;
  float minFastVelocity = 50;
  float maxFastVelocity = 100;
  float dActorYawVelocity = 0.05f;
  float actorYawMaxVelocity = 0.5f;
  float dMaxVelocity = 0.2f;
  float targetModeNotifyAngle = 45;
  float easeMaxTime = 100;
  float easeFrom = 0.7f;
  float dActorYawVelocityTM = 3;
  float actorYawMaxVelocityTM = 25;

  enum : int32_t { kStand = 0, kVerySlow = 1, kSlow = 2, kFast = 3 };

  float _speed = 0;  // 0..1
  bool _padRotationEnabled = true;
  float _animScale = 1;  // the animation rate chosen for the speed
  float _rateTime = 0;   // frames the stick has been held
  ePoint3 _prevVelocity;  // the last displacement per scene frame
  float _pressure = 0;
  int32_t _motionState = kStand;
  eHeroNavigator* _gotoNavi = nullptr;  // the hero's, may be null
  bool _updateRotationPending = false;
  int32_t _velocityRange = 0;  // 0 stand, 1 slow, 2 fast ("currVelocityRange")
  float _currVelocity = 0;
  float _easeTime = 0;
  bool _easeDone = true;
  // Yaws in degrees: the angle of the rotation about +z that gives the
  // direction (the heading of the hero's back).
  float _stickYaw = 0;
  float _moveYaw = 0;   // the direction of travel
  float _actorYaw = 0;  // the direction the model faces
  float _yawVelocity = 0;
  bool _sharpTurn = false;
  bool _turnAroundMode = false;
  bool _needDispatch = false;
  bool _reversing = false;  // turning round to a stick pulled back
  ePoint3 _stickSamples[5];  // newest first

 protected:
  // The standard response: stick, navigation, pressure and root motion.
  ePoint3 standardMotion();
  // The alternative response: the filtered stick, speed ranges and the
  // turn-around mode.
  ePoint3 trialMotion();
  // Both yaws from the heading of the hero's local rotation.
  void initYaws();
  void clearTrialState();
  // The filtered stick's yaw, and whether the turn is sharp, without
  // storing the sample; against stands when the stick reversed.
  float filteredStickYaw(bool& sharp, bool& against);
  // The displacement's share kept on a slope: the slope timer's while the
  // hero pushes into too-steep ground.
  float slopeFactor() const;
  // The hero's rotation under the stick: the pad's tracker, or a reversal.
  eQuat padRotation(const eQuat& old, bool stickActive);
  // The animation rate the steps per animation frame divide by: at least
  // 1/100, and 1 for a stopped or reversed animation.
  float stepRate() const;
};

class eSpeedUpPhysics : public eWalkingPhysics {
  E_DECLARE_CLASS(eSpeedUpPhysics);

 public:
  // Declares rotInertia, then everything of the walking mode.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Faces the stick at once and moves by the root motion (a fifth of it
  // while pushed back by a wall).
  ePoint3 computeMotion() override;
};
