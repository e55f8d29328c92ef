#pragma once
// The motor boat: the hero's movement mode in the boat levels. The stick turns
// the boat model at once while the direction of travel follows at a limited
// rate, so the boat slides through turns; a throttle (the script's pressure, or
// full) sets a cruise speed between minSpeed and maxSpeed, so the boat never
// stops. The actor's gravity drops it after ramps. A sphere ahead of the prow
// (around the hull when not moving forward) keeps it off walls, side contacts
// become script events, and ramps marked in the level switch their own
// collision off while jumped. An engine sound follows the speed and a splash
// plays on landing. The companion eWhaleManager on the same actor holds the
// radius, the emitters and the ramp being jumped. Main thread only.
//
// eWhalePhysics is an ePhysics mode (it needs the wake node "+killwasser", the
// actor's eWhaleManager and its eGravity, fatal "no +killwasser",
// "no eWhaleManager.", "no gravity."): it sets NF_CTRL_APPLIED again, so the
// boat's own controller moves it and computeMotion takes that move as a delta
// and undoes it. The model's heading (_steeringYaw, kept in 0..360) turns with
// the stick at a yaw velocity, the travel heading following it by at most a
// speed-dependent step, or 45 at once when 45 or more apart; a step of 0 or
// less changes nothing. Gravity is stepped by the mode; "on the ground" of a
// jumped ramp is ICE_JUMP or SWAMP_FLOOR ground. Page 2 of the profiler probes,
// channels 0 to 2. eMotorBoatVerticalTrace notes ramp markers (EARWALK
// triangles) under the boat.
//
// game/hero/WhaleResponse: the boat's response (the history's probe for
// vertical limits, up to five sub-steps of an eSphereResponseIA 300 ahead of
// the prow or around the hull, side contacts from the push's side, the ground
// trace with the ramp markers: "deactivateCollision" to the ramp's box owner
// when one is crossed, fatal "PP_ICE_JUMP without albox" without one,
// "activateCollision" after it; take-off keeps the climb; the wake's alpha).
// The contact events go out at the next update. Both sounds play on the scene's
// ambient emitter (the engine looped; "objects//motorowka//engine.wav",
// "...splash.wav"). The hull node is still built: the hero query that attach
// binds needs it.
#include <cstdint>

#include "collision/FreeDirTrace.h"
#include "collision/SphereResponse.h"
#include "core/lang/Ref.h"
#include "core/lang/WeakLink.h"
#include "core/math/Quat.h"
#include "game/hero/Physics.h"

class eGravity;
class eSample;
class eSndEmiter;
class eSound;
class eWhaleManager;

// The boat's ground probe: besides the ground, it notices a crossing of a
// ramp marker (a triangle of physics property 3) and keeps its node.
class eMotorBoatVerticalTrace : public eVerticalTrace {
 public:
  int32_t onTriHit(const ePoint3& point, eNode* node, int32_t tri, const float* normal) override;

  bool _markerHit = false;
  eNode* _markerNode = nullptr;
};

class eWhalePhysics : public ePhysics {
  E_DECLARE_CLASS(eWhalePhysics);

 public:
  // The properties, "clearJumper", "decreaseVelocity", "increasePressure",
  // "stopEngine", the undeclared "otherMotorBoatCollision" and the contact
  // statuses and events; the rest goes to the frame's dispatcher.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The surfaces the boat tells apart: ramps are SWAMP_FLOOR or ICE_JUMP
  // ground, and their markers are triangles of EARWALK.
  static constexpr int32_t kRampMarker = 3;
  static constexpr int32_t kIceJump = 0xB;
  static constexpr int32_t kSwampFloor = 0x40000004;

  eWhalePhysics();
  ~eWhalePhysics() override;

  // The frame's attach, then the companions (the wake node "+killwasser",
  // the eWhaleManager and the eGravity, all required), the scene's ambient
  // emitter and the two samples.
  void begin(Actor* actor, State* state) override;
  // While the boat's state is active its own controller is left to act.
  void applyProperties(State*) override;
  void leaveState(State*) override;
  bool status(const eString& name, eObject* argument) override;
  // Gravity, the contact events of the last response, the pressure's
  // decay, the frame, then the engine and splash sounds.
  void update(eAnimate& player) override;
  void restart() override;
  // The spheres take the hull's place; the frame's attach still builds the
  // shared hull, which the hero query it binds requires.
  void updateHull(float, bool) override {}
  ePoint3 computeMotion() override;
  // Vertical limits, the sphere sub-steps with their contacts, the ground
  // and ramp markers, take-off and the wake.
  void collisionResponse() override;

  // The boat's cruise speed changes only through the throttle and
  // "decreaseVelocity".
  void decreaseVelocity(float v);
  void stopEngine();

  eRef<eGravity> _gravity;
  eWhaleManager* _manager = nullptr;  // a gadget of the same actor
  eSphereResponseIA _sphere;
  bool setOnGround = false;
  float _maxSpeed = 80;
  float _currMaxSpeed = 40;
  float dspeed = 1;
  float mdspeed = 0.1f;
  float minSpeed = 40;
  float dirInterpolation = 0.03f;  // declared for the scripts, read by no rule
  float _stickX = 0, _stickY = 0;
  float _prevStickX = 0, _prevStickY = 0;
  float inertia = 20;   // declared for the scripts, read by no rule
  float _holdTime = 0;  // signed: how long the stick has been held to a side
  float maxLeftXTime = 15;
  float actorYawStep = 3;
  float _steeringYaw = 0;       // the model's heading, degrees in 0..360
  float _actorRotationYaw = 0;  // the travel direction's heading, degrees
  float actorRotationYawStep = 0.3f;
  bool useAnalog = true;
  float _pressure = 0;
  float pressureDecrease = 0.05f;
  bool useDummy = false;
  bool _leftNow = false, _leftBefore = false;
  bool _rightNow = false, _rightBefore = false;
  bool _frontCollision = false;
  bool prowUpMode = false;  // declared for the scripts, read by no rule
  eNode* _wake = nullptr;   // "+killwasser", in the owner's subtree
  bool forceFrontCollision = false;
  float _impulseTime = -1;
  float maxImpulseTime = 60;
  ePoint3 _impulseDirection;
  eWeakLink<eSndEmiter> _ambient;
  eRef<eSound> _engineSound;
  eRef<eSample> _engineSample;
  eRef<eSample> _splashSample;
  float _engineVolumeFactor = 1;
  float _pitchTarget = 0.8f, _pitch = 0.8f;
  float _volumeTarget = 0.2f, _volume = 0.2f;
  bool _airborne = false;
  bool _landingPending = false;
  int32_t _prevGroundType = -1;
  eQuat _travelRotation = eQuat::identity();
  bool _rampMarkerBefore = false, _rampMarkerNow = false;
  eWeakLink<eNode> _jumper;
  bool skipJumperCollisionCheck = false;
  float maxYawVelocity = 4;
  float _yawVelocity = 0;
  float yawVelocityInc = 1;
  float yawVelocityDec = 1;
  float _turnDirection = 0;  // -1, 0 or +1: the side the stick last pushed

 private:
  // The sphere of radius r at centre pushed out of the level (horizontally
  // and vertically), with the hazards it touched given to the history.
  ePoint3 spherePush(float r, const ePoint3& centre);
  void steer();
  void engineSound();
  void debugGraphs() const;
};
