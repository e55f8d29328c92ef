#pragma once
// The snowboard in the air (eSnowboardJumpPhysics, an eJumpPhysics): the hero's
// jump with a height scaled by how long the rider crouched (the jump scale,
// with the gravity off), a straight flight onto the "+navi" point a trigger
// zone set (the orientation's navi point), the camera-relative pull, the
// direction spline's one-way clamp, and its own landing. Any contact but only
// SWAMP_RAMP in the air throws the board back: it prints four console lines,
// halves and reverses the velocity and ends the frame's sub-steps. Falling,
// ramps are found by a box under the board (eSwampBoxIsectAction, SWAMP_RAMP
// meshes only, 20 below the board), else by the board's probe, and snow counts
// as landed only when it lies within 20 of the board's bottom along its up
// axis. The board state is the actor's eSnowboardOrientation. Main thread only.
#include <cstdint>

#include "collision/VolumeQueries.h"
#include "core/lang/Ref.h"
#include "core/math/Point.h"
#include "game/hero/Jump.h"
#include "game/hero/SnowboardOrientation.h"

// The ramp box: an oriented box query that sees only SWAMP_RAMP meshes and
// keeps the hit nearest to its centre.
class eSwampBoxIsectAction : public eBoxIsectAction {
 public:
  static constexpr float kNoHit = -999;

  // Corners in the box's own frame, its world centre and rotation.
  eSwampBoxIsectAction(const ePoint3& lo, const ePoint3& hi, const ePoint3& centre, const eQuat& rotation);

  int32_t skipMesh(eTriMesh* mesh) override;
  // point: in the box's frame, from its centre.
  int32_t onTriHit(const ePoint3& point, eNode* node, int32_t tri, const float* normal) override;

  eNode* _hitNode = nullptr;
  ePoint3 _hitPoint;  // world
  float _hitDistance = kNoHit;
};

class eSnowboardJumpPhysics : public eJumpPhysics {
  E_DECLARE_CLASS(eSnowboardJumpPhysics);

 public:
  // Landed when the snow lies no further below than this along the board's up axis.
  static constexpr float kLandingReach = 20;
  // The ramp box under the board: its half extents and its drop.
  static inline const ePoint3 kRampBoxLo{-80, -30, -5};
  static inline const ePoint3 kRampBoxHi{80, 30, 5};
  static constexpr float kRampBoxDrop = 20;

  // "rotate90" and "useZinDir"; the rest is the jump's.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The jump's begin, then the orientation gadget (fatal without one).
  void begin(Actor* actor, State* state) override;
  void update(eAnimate& player) override;
  void restart() override;
  void updateHull(float, bool) override {}
  // The vertical probe and landing type, the precipice test, up to six hull
  // sub-steps that throw the board back from anything but a ramp, then the
  // ground: a ramp box while falling, else the board's snow probe.
  void collisionResponse() override;
  ePoint3 computeMotion() override;

  eRef<eSnowboardOrientation> _orientation;
  ePoint3 _landingNormal{0, 0, 1};
  bool rotate90 = false;
  bool useZinDir = false;

 private:
  // The straight flight to the navi point; gives the displacement.
  ePoint3 naviFlight();
  // The ground under a falling board; pos becomes the landing point.
  void findGround(ePoint3& pos, int32_t landingType);
};
