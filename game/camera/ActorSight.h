#pragma once
// Keeps the follow camera's hero in sight past other actors: an actor whose
// drawn geometry stands between the hero and the eye would hide it, and
// neither the collision response (which leaves actors' meshes marked
// NO_CAMERA to the camera's near zone) nor its look point (cdrOffset above
// the hero's feet, above a short hero) sees it. The sight line runs from the
// hero's middle (the actor's position plus the look-at height) to the eye;
// the box of an actor's mesh (in the mesh's own frame) that it meets lifts the
// eye about the hero, keeping heading and distance, to the lowest elevation
// whose line passes over the box, at most kMaxElevation. The lift then eases back at kReturnRate a unit once no
// actor is in the way. Without an actor in the way the eye is left alone.
#include "core/math/Box3.h"
#include "core/math/Point.h"
#include "core/math/SRP.h"

class eNode;

namespace actorsight {

constexpr float kMaxElevation = 1.0471976f;  // 60 degrees
constexpr float kReturnRate = 0.034906585f;  // 2 degrees a time unit
// How far above an actor's box the lifted line passes.
constexpr float kClearance = 10;
// No lift: below every elevation.
constexpr float kNone = -10;

// The elevation (radians above the horizontal) at which a line from look
// toward the eye's heading passes kClearance over the box's top, or kNone
// when the segment from look to eye does not meet the box, or the box holds
// look (an actor around the hero's middle no camera move clears). The box
// is given in the frame of world (a mesh's box in its own space).
float clearingElevation(const ePoint3& look, const ePoint3& eye, const eBox3& box,
                        const eSRP& world = eSRP::identity());

// The highest clearing elevation over the enabled geometry under node (node
// itself included), each mesh's box in its own frame; kNone when the line
// meets none.
float clearingElevation(const ePoint3& look, const ePoint3& eye, eNode* node);

// The eye turned about look in its own vertical plane up to elevation when
// it lies lower (at most kMaxElevation); its distance from look and its
// heading kept.
ePoint3 liftTo(const ePoint3& look, const ePoint3& eye, float elevation);

}  // namespace actorsight
