#pragma once
// The ledge-hanging mode (eEdgePhysics, built on eJumpPhysics, registered below
// ePhysics; it is the jump's eEdgeHang). The jump finds a ledge and leaves its
// record in the history (the edge node, the grab point in the space of the
// node's parent transform, the direction toward the hero); it reaches the mode
// through eEdgeHang to test the pose before it flags the ledge. The path test
// probes the hull at ceil(len2D / 10) points (1..10, never the start): a
// push-out over 0.005, a contact or a refusal blocks. Hang placement (mode 0
// the camera target's fixed point at the grab point, so the camera looks at it;
// 1 the pose; 2 both) puts the hero at a fixed offset, d out and H below, from
// the grab point as the edge node's parent transform now places it, facing the
// ledge (its back toward the record's direction); a ledge that died places
// nothing. While "hanging" is set, each frame places the pose, runs the
// ePhysics response with no motion for the history and throws its push-out away
// (collision pushes never move it), and takes the ledge as the ground stood on.
// Without "hanging" the hero moves as a simplified jump (root motion, turning
// with "allowRotation", drift) and the ledge is forgotten. Leaving the state it
// began in clears the fixed point. Main thread only.
#include <cstdint>

#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "game/hero/Jump.h"

class eCameraTarget;

class eEdgePhysics : public eJumpPhysics, public eEdgeHang {
  E_DECLARE_CLASS(eEdgePhysics);

 public:
  // "hanging", "d", "H" and the event "breakEdge" (declared, never sent);
  // the rest is the jump mode's.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The jump mode's begin, then the actor's camera target (may be none).
  void begin(Actor* actor, State* state) override;
  // The jump mode's, then the camera looks at the grab point.
  void applyProperties(State* state) override;
  // Leaving the state the mode began in lets the camera target go.
  void leaveState(State* state) override;
  ePoint3 computeMotion() override;
  // Hanging: the pose, whatever the response would push; otherwise the
  // jump's response, and the ledge is forgotten.
  void collisionResponse() override;

  // Mode 0: the camera's fixed point only; 1: the pose only; 2: both. The
  // pose: facing the ledge, d out from the grab point and H below it. A
  // ledge that died leaves the pose as it came and the camera alone.
  void hangPlacement(int32_t mode, eQuat& rotation, ePoint3& position) override;
  // The hero's hull at 1..10 points evenly from start to target (never the
  // start itself): blocked by the first that is pushed out, touches a wall
  // or is refused.
  bool edgePathBlocked(const ePoint3& start, const ePoint3& target) override;

  // Script properties.
  bool hanging = false;
  float d = 0;  // out from the grab point, horizontally
  float H = 0;  // the grab point above the hero's position

  eCameraTarget* _cameraTarget = nullptr;  // a gadget of the same actor, may be null
  State* _beginState = nullptr;
};
