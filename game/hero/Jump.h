#pragma once
// The airborne movement mode (eJumpPhysics, "ctrl"): jumping, falling and
// landing. The height comes from the state's eGravity, stepped by the mode
// (fatal "no gravity. Referenced from eJumpPhysics in actor : '%s'" through
// E_FATAL), or, with the gravity off, from the root motion's z; the horizontal
// motion is an inertial velocity steered by the stick (inertia a frame at full
// stick, capped at setMaxVelocity) and damped when it is released (by
// exp(-velocityDumping h) below a 0.3 stick); a flight carries the hero along a
// parabola onto a navigation point (leaving upward at 400 per unit of its time,
// "naviReached" once a flight). The collision response snaps the landing,
// reports the height over the ground, finds ledges, climbable walls and
// precipices (the latter through the state's eExtraAlbox) and plays a landing
// effect. The other airborne modes derive from it. Main thread only.
//
// The rate is 2 - s while scaling, with the state time held between scaleTime/2
// and scaleTime (so it never reaches 0) and h = dt / rate; carrier momentum is
// added to the returned displacement; a ring of ten vertical speeds is kept
// (also through a scene frame of no time); a step of 0 or less moves nothing.
// "acquireNavi" only warns until the carriers' listener brings the point. An
// arc entered resumes a gravity a refused step paused. eEdgeHang is the seam to
// the ledge-hanging mode: its hang placement and edge path test, found among
// the hero's gadgets when the jump begins; without one a ledge is recorded in
// the history (eHistory::setEdge) and never flagged.
//
// game/hero/JumpResponse: the jump family's response: the vertical trace where
// the frame ends (a fall traced from its starting height, so a fall faster than
// ceilingHeight a frame still lands on the floor it passes), the height over
// the ground (1000 over nothing or water), the fall shortened onto the ground,
// the ceiling, the precipice (eExtraAlbox), sub-steps (by 10 horizontally, up
// to 3 by 30 rising) with computeGroundSnap in mode +1 rising (flat ground is
// left behind), -1 falling (reach groundSnap), 0 level; a wedge or block of a
// moving sub-step zeroes the velocity, pauses the gravity and ends the loop. A
// push-out or a refused step asks for the ledge check, and when that finds no
// edge for the climbable-wall check.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "game/hero/Physics.h"

class eAddFX;
class eExtraAlbox;
class eGravity;
class eParentListener;

// What the jump asks of the hero's ledge-hanging mode about a ledge it found
// (the record is in the history): the hanging pose in a placement mode (1:
// the pose only), and whether the hero's hull meets anything on the way from
// start to target. The mode that implements it is found among the hero's
// gadgets when the jump attaches.
class eEdgeHang {
 public:
  virtual void hangPlacement(int32_t mode, eQuat& rotation, ePoint3& position) = 0;
  virtual bool edgePathBlocked(const ePoint3& start, const ePoint3& target) = 0;

 protected:
  ~eEdgeHang() = default;
};

class eJumpPhysics : public ePhysics {
  E_DECLARE_CLASS(eJumpPhysics);

 public:
  // The properties, the delta scale, navigation, effect and rotation
  // messages and the three statuses; the rest goes to the frame's.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The frame's attach, then the state's eGravity (required, fatal without),
  // eExtraAlbox and effect state, and the hero's ledge-hanging mode.
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  void applyProperties(State* state) override;
  void leaveState(State*) override {}
  // The gravity's step, the frame, the vertical-speed samples, and a fresh
  // arc when a ledge was just found.
  void update(eAnimate& player) override;
  void restart() override;
  ePoint3 computeMotion() override;
  // Sub-steps of the hull query with the landing snap, the ceiling, the
  // height over the ground, the precipice test and the ledge check.
  void collisionResponse() override;

  // The ledge in front of the hero: true when an edge record was stored in
  // the history (the history's edge flag only when the hero can hang there).
  virtual bool checkEdge();
  // A climbable wall ahead: the history's flag 64 and the wall's facing.
  virtual bool checkClimbWall();
  virtual void updatePrecipice();
  // A falling frame asks about a precipice, any other forgets it; a hero
  // over one long enough is marked as falling into it.
  void followPrecipice(bool falling);

  // The clearance the hanging hero needs: a cylinder of the radius and
  // height centred lift above the hanging pose.
  struct EdgeClearance {
    float radius, height, lift;
  };
  EdgeClearance edgeClearance() const;

  // Script properties.
  bool scaling = false;
  bool timing = false;
  float scaleTime = 13;
  float edgeDetectorR = 0;
  float edgeDetectorY = 0;
  float edgeDetectorZ = 0;
  float maxNaviTime = 20;
  float setMaxVelocity = 15;
  float rotInertia = 0.1f;
  float inertia = 5;
  bool useXYDummy = false;
  bool allowRotation = false;
  float velocityDumping = 50;
  bool useCurrentVelocity = false;
  bool useAnalog = true;
  bool jumpToNavi = false;
  float maxPrecipiceFallingTime = 35;
  bool allowPrecipiceCheck = true;
  float groundSnap = 0.1f;

  eRef<eGravity> _gravityCtrl;
  float _deltaScale = 1;
  float _stateTime = 0;
  float _animScale = 1;
  eExtraAlbox* _extraAlbox = nullptr;  // a gadget of the same actor, may be null
  bool _precipice = false;
  float _precipiceTime = 0;
  float _precipiceFallTime = 0;
  float _overGroundHeight = 0;
  eParentListener* _parentListener = nullptr;  // the state's, may be null
  // The flight onto a navigation point: its time, the point, the way from
  // the start, the start, and who hears of its end.
  float _naviTime = 0;
  ePoint3 _naviPoint;
  ePoint3 _naviDelta;
  ePoint3 _naviStart;
  eWeakLink<Actor> _naviOwner;
  bool _naviReachedSent = false;  // "naviReached" goes once a flight
  eRef<eAddFX> _fx;
  bool _fxAtGroundPending = false;
  bool _rotationEnabled = true;
  bool _noGround = false;  // steep ground close below
  eEdgeHang* _edgePhysics = nullptr;  // a gadget of the same actor, may be null
  static constexpr int32_t kSamples = 10;
  float _zSamples[kSamples] = {};  // vertical speeds per scene frame
  int32_t _zSampleCount = 0;

 protected:
  // The heading about +z that faces along d (horizontal part).
  static eQuat facingAlong(const ePoint3& d);
  // The flight's position and rotation for this frame.
  void naviFlight(eQuat& rotation, ePoint3& position);
};
