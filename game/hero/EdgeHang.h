#pragma once
// The ledge-hanging mode. The jump finds a ledge and leaves its record in
// the history (the edge node, the grab point in the space of the node's
// parent transform, the direction toward the hero); while "hanging" is set
// the hero is put each frame at a fixed offset (d out, H down) from the grab
// point as that transform now places it, facing the ledge, and collision
// pushes never move it; the camera target looks at the grab point. Without
// "hanging" the hero moves as a simplified jump. The jump reaches the mode
// through eEdgeHang to test the pose before it flags the ledge. Main thread
// only.
//
// eEdgePhysics, hanging on a ledge: built on eJumpPhysics, registered below
// ePhysics; the jump's eEdgeHang. Hang placement (mode 0 the camera target's
// fixed point at the grab point, 1 the pose, 2 both): the grab point through
// the edge node's parent transform as it is now, the hero's back toward the
// record's direction, d out and H below; a ledge that died places nothing. The
// path test probes the hull at ceil(len2D / 10) points (1..10, never the
// start): a push-out over 0.005, a contact or a refusal blocks. Hanging
// ("hanging"), each frame the pose, the ePhysics response run with no motion
// for the history and its push-out thrown away, the ledge as the ground stood
// on; otherwise a simplified jump (root motion, turning with "allowRotation",
// drift) and the ledge forgotten. Leaving the state it began in clears the
// fixed point.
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
