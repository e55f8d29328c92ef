#pragma once
// The ear-walking mode (eEarWalkPhysics): the hero hangs "hangHeight" below a
// ceiling of the EARWALK (3) surface, turned slowly by the stick (a tenth of
// the turn to the stick) and moved by the animation's root motion. A frame runs
// ceil(|m| / 5) sub-steps (1..10) of the hull query, EARWALK probed but not in
// the hull pass; a ceiling within hangHeight + 30 sets the height hangHeight
// below it (the place after the push-out) and the anchor, the last EARWALK
// contact. It never leaves the surface: with no ceiling found the hero slides
// by the frame's motion along the nearest edge of the anchor's ceiling triangle
// when EARWALK goes on beyond that edge, and otherwise stays under the anchor;
// a push-out more than 120 degrees against the motion puts it under the anchor
// too and ends the frame. The anchor starts at the hero's place on entering the
// begin state. hitTriangleCorners reads a hit triangle's corners, false past
// the set's entries or vertices. While the state the mode began in is active
// the camera target's fixed point follows the hero; outside it each frame
// prints "update outside .enter/.leave pair.". Cost: up to ten hull queries a
// frame, and two vertical traces where the surface ends. Main thread only.
#include <cstdint>

#include "core/math/Point.h"
#include "game/hero/Physics.h"

class eCameraTarget;
class eNode;

class eEarWalkPhysics : public ePhysics {
  E_DECLARE_CLASS(eEarWalkPhysics);

 public:
  // "hangHeight"; every message goes on to the frame's dispatcher.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The frame's begin, then the actor's camera target (may be none).
  void begin(Actor* actor, State* state) override;
  // Entering the state the mode began in opens the pair and anchors the
  // hero where it is.
  void applyProperties(State* state) override;
  // Leaving it closes the pair and lets the camera target go.
  void leaveState(State* state) override;
  // Outside the pair each frame says so on the console, and runs as usual.
  void update(eAnimate& player) override;
  // Closes the pair; the frame's restart (re-seating on the ground) does not run.
  void restart() override;
  // Turns a tenth of the way to the stick, then the root motion.
  ePoint3 computeMotion() override;
  void collisionResponse() override;

  // Where the hero would go under EARWALK past the nearest edge of the
  // ceiling triangle above start, moved by the frame's motion along that
  // edge; false (and start) when there is none.
  bool edgeSlide(const ePoint3& start, ePoint3& out);

  float hangHeight = 110;
  ePoint3 _ceilingPoint;  // the query's, this sub-step
  ePoint3 _anchor;        // the last EARWALK contact
  eCameraTarget* _cameraTarget = nullptr;  // a gadget of the same actor, may be null
  State* _beginState = nullptr;
  bool _insidePair = false;
};

// The world corners of triangle reference tri (eABB's layout) of a mesh
// node, through its set's index list when it has one; false when the node
// has no such triangle (a reference or an index past the set's data).
bool hitTriangleCorners(eNode* node, int32_t tri, ePoint3 out[3]);
