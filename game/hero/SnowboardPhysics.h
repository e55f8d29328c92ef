#pragma once
// The hero riding the snowboard down snow slopes (eSnowboardPhysics, an
// ePhysics mode registered under eBasePhysics). Gravity acts only along the
// slope of the snow under the board, the stick pushes the board sideways
// (carving, built up while held to one side), pulled back it brakes and pushed
// forward it raises the speed limit, speed strips (SWAMP_WALL) boost the limit,
// walls deflect the board along them, and the board's orientation and the
// rider's lean come from the actor's eSnowboardOrientation, whose downward
// probe is the only ground: the hull never touches snow. Main thread only.
//
// It is fatal without the orientation gadget. The side push builds up over
// "leftStickMaxTime"; the limit is pulled toward the stick, or boosted by 20 a
// frame on SWAMP_WALL, and falls back over "maxSpeedTime"; there is drag r
// squared (none below 5 % of the limit; carving adds 2 |push| / limit on either
// side) and camera-relative steering toward the observer; a wall deflection
// raises "wallHitLeft" / "wallHitRight" (a standing board deflects nothing);
// the hero query leaves snow out, and the ground is the probe's hit within 40
// below (any depth for SWAMP_RAMP). The rider's lean is process-wide
// (eSnowboardPhysics::lean, resetLean for fixtures).
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/math/Point.h"
#include "game/hero/Physics.h"
#include "game/hero/SnowboardOrientation.h"

class eSnowboardPhysics : public ePhysics {
  E_DECLARE_CLASS(eSnowboardPhysics);

 public:
  static constexpr uint32_t kSwampFloor = 0x40000004;
  static constexpr uint32_t kSwampWall = 0x40000005;  // the speed strip
  static constexpr uint32_t kSwampRamp = 0x40000008;
  static constexpr float kBoostGrowth = 20;  // limit per frame on a speed strip
  static constexpr float kSnowBelow = 40;    // the deepest ground under the board but a ramp

  // The rider's lean, shared by every board as the rider is one: lean yaw
  // and pitch and their smoothed values, in degrees.
  struct Lean {
    float yaw = 0, pitch = 0, smoothedYaw = 0, smoothedPitch = 0;
  };
  static Lean lean;
  // Back to no lean (a fresh program's values).
  static void resetLean() { lean = Lean(); }

  // The properties, statuses, events and "go" and "setVelocityIfHigher";
  // the rest is the base mode's.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The base begin, then the orientation gadget (fatal without one) and the
  // hero query kept off snow.
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  void leaveState(State*) override {}
  void update(eAnimate& player) override;
  void restart() override;
  // The board's own hull, wider and lower than the walking one.
  void buildHull() override;
  void updateHull(float, bool) override {}
  // Up to six hull sub-steps with wall deflection, then the ground from the
  // orientation's probe.
  void collisionResponse() override;
  void notifyEvents() override;
  ePoint3 computeMotion() override;

  eRef<eSnowboardOrientation> _orientation;
  float minVelocity = 80;
  float maxVelocity = 120;
  float _maxVelocity = 0;  // the current speed limit
  float minAfterCollisionVelocity = 30;
  float _stickX = 0, _stickY = 0;  // this frame's; y > 0 pulled back
  float _prevStickX = 0;
  float _padForceScale = 0;  // this frame's side push
  float maxPadForceScale = 15;
  float _holdTime = 0;  // frames the stick has been held to one side
  float leftStickMaxTime = 30;
  float leftStickIdleMaxTime = 10;  // stored only
  ePoint3 _groundNormal{0, 0, 1};
  float maxGroundForceScale = 15;
  bool _onSpeedGround = false;
  float _speedTime = 0;  // frames of boost left
  float maxSpeedTime = 40;
  float maxOnSpeedVelocity = 200;
  float maxSpeedPadForceScale = 16;
  float speedLeftStickMaxTime = 15;
  bool _wallHitLeft = false, _wallHitRight = false;

 private:
  // Writes the history velocity; gives the new position.
  ePoint3 speedAndForceStep(float dt);
  void leanStep(float dt);
  void debugGraphs() const;
  float _padScaleLimit = 15;  // this frame's side-push limit, for the graph
};
