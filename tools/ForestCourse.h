#pragma once
// The forest's course: hedges across the floor that turn the hero's way
// from side to side through the creatures and gadgets, and the floor's
// stretch beyond them where the finish lies. The first hedge, in front of
// the start, has the lock's gate in it (tools/ForestGadgets); the next
// leaves a gap at its left end, past the herd and the pylon, the last one
// a gap about the middle, beyond the pond and the dens.

class eGroup;

namespace demo {

// The hedges' near faces (y), each 30 thick: the lock's hedge, the one
// open at the left (x under kLeftGap), and the last one before the finish
// with its gap between kEndGap[0] and kEndGap[1].
inline constexpr float kLockHedgeY = 340;
inline constexpr float kLeftHedgeY = 850;
inline constexpr float kEndHedgeY = 1320;
inline constexpr float kHedgeThickness = 30;
inline constexpr float kLeftGap = -340;
inline constexpr float kEndGap[2] = {-100, 140};
// The half width of the lock's gate in its hedge, about x 0, and the height
// the lock's hedge and gate are drawn (walled higher unseen).
inline constexpr float kLockGateHalf = 60;
inline constexpr float kLowHedge = 50;
// The finish beyond the last hedge, on the floor's stretch up to kStretchEnd.
inline constexpr float kForestFinishY = 1420;
inline constexpr float kStretchEnd = 1800;

// The hedges and the floor's stretch under parent, whose world is the
// identity.
void addCourse(eGroup* parent);

}  // namespace demo
