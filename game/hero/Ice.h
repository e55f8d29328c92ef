#pragma once
// The hero sliding (eIcePhysics, an ePhysics mode) on slippery ground (ice
// sheets and slopes, or a water surface given as the base ground): pushed along
// its heading with an inertia, downhill by the slope, optionally along a guide
// spline and off walls; its horizontal speed is held below a limit that grows
// downhill and shrinks uphill (and grows on ICE_JUMP ground up to its own cap).
// The frame, hull and touched-surface flags are the base mode's. Main thread
// only.
//
// Its query has the slope limit 70 and ICE_JUMP out of its second pass, set at
// begin for this mode's query only. The push along the heading (the pad's
// target rotation, or with wall bouncing the stick's heading) is inertia x
// (stick + 1); on the base ground ("iceBaseGround") the slope's horizontal
// normal pushes by "slopeForce" (replaced by the actor's ePhysicsParamBlock
// no-up-going value each frame) and the speed limit drifts to "mediumVelocity"
// and is held to "minVelocity" .. "maxVelocity"; the ICE_JUMP (11) cap is
// "maxSpeedIceJump". The optional guide spline is the first eBezierSplineNode
// under the nearest ancestor below the scene; none is a Gadget::warning and the
// slide goes on. "bounceNow": the next response takes the average contact
// normal (turned along the velocity) and 15 frames, "bounce" follows in the
// same frame. The step is held to 0..3; a step of 0 or less moves nothing. Its
// response: trunc(|motion| / 10) sub-steps, 1..5, push-out arming the wall
// push, ground snap, then the axis probe of a sub-step that moved (heroAxisRise:
// feet onto what is low enough, the sub-step refused under what is not); on
// KILL_WATER as the base ground it starts on the water.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/math/Point.h"
#include "game/hero/Physics.h"

class eBezierSplineNode;
class ePhysicsParamBlock;

class eIcePhysics : public ePhysics {
  E_DECLARE_CLASS(eIcePhysics);

 public:
  static constexpr int32_t kIceJump = 11;
  static constexpr float kBounceFrames = 15;

  // The properties, constants and "bounce"; "bounceNow" requests a bounce.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Slope limit 70 and ICE_JUMP out of the query's second pass, the actor's
  // parameter block, and the guide spline when asked for.
  void begin(Actor* actor, State* state) override;
  void applyProperties(State* state) override;
  void update(eAnimate& player) override;
  void restart() override;
  // One to five hull sub-steps with push-out, wall arming and ground snap.
  void collisionResponse() override;
  // The history's events, then "bounce" when one was requested.
  void notifyEvents() override;
  ePoint3 computeMotion() override;

  float minVelocity = 20;
  float maxVelocity = 30;
  float velocityIncrease = 0.5f;
  float mediumVelocity = 10;
  float maxSpeedIceJump = 60;
  float velocityIncreaseIceJump = 1.5f;
  float slopeForce = 0.5f;
  float inertia = 1.1f;
  bool _bounceRequested = false;
  ePoint3 _bounceVector;
  float _bounceTime = 0;
  float maxBounceTime = 15;  // stored only: a bounce always lasts kBounceFrames
  float _maxVelocity = 0;    // the current limit of the horizontal speed
  eRef<ePhysicsParamBlock> _paramBlock;
  int32_t iceBaseGround = 1;
  bool useSpline = false;
  eBezierSplineNode* _spline = nullptr;  // not owned
  float splineCoeff = 15;
  bool wallBouncingEnabled = false;
  ePoint3 _wallVector;
  float wallCoef = 5;
  float bounceCoef = 0;
  float _wallTime = 0;
  float maxWallTime = 60;

 private:
  // The slope force from the parameter block while it holds no-up-going.
  void applyParamBlock();
  void debugGraphs(const ePoint3& force) const;
};
