#pragma once
// The movement modes of the hero. Every mode is a gadget on the hero actor
// derived from eBasePhysics and ePhysics (both abstract; ePhysics holds the
// dispatcher); the mode of the active state runs the frame. All modes of a hero
// share its eHistory, its ePadGadget and one hull node, the eHShape attach
// builds; what carries over between modes lives there and in the actor. Main
// thread only.
//
// Attach finds the history and the pad gadget in the state chain (fatal
// "Need ALBox in actor...", "Need eHistory...", "Need ePadGadget..."; the
// eGiraffeNeck is optional), clears NF_CTRL_APPLIED (the frame applies the root
// motion, read as the change the pivot would have applied), builds that eHShape
// and binds the mode's eTovikIA. The frame (update, in every scene sub-step,
// with the player's _lastStep as _deltaTime): teleport ('1'), root motion,
// position display ('X'), trackStandOn (carrier position and yaw only,
// "tovik_stepped_out"/"tovik_stepped_onto" one frame late, 'L' log), the
// animation rate, computeMotion (70 % of the turn to the stick heading a frame,
// then the root motion; a step of 0 or less moves nothing and keeps the
// velocity), rememberGround, collisionResponse, page 6 of the profiler probes
// ('\' count modulo 13: profilerProbes 0 to 3, named), the transform written
// back, postUpdate, notifyEvents. The teleport reads the console only when
// standard input is a terminal (readTeleportPosition; the end of input cancels
// it). Restart seats the hero on ground less than 200 below. "resetYaw" turns
// the hero away from theApplication's observer.
//
// game/hero/CollisionResponse: ePhysics::collisionResponse (up to five
// sub-steps of at most 10, the hull query, hazards 0x800 over 0x400 over 0x200
// per sub-step, blocks, held landings, wedges, snap, too-steep slopes with the
// slope timer and the down-slope probe eHeroTracer, whose undefined direction
// under a horizontal normal is straight down, low ceilings that cancel the
// frame, and after a push-out a ray down the hero's axis, since the snap was
// measured before the push: feet put onto a surface up to 30 above them, a
// sub-step refused under a higher one). The carrier step tells the history's
// camera target the carrier's share of the move (eCameraTarget::addLift).
#include <cstdint>
#include <cstdio>

#include "collision/Tracer.h"
#include "collision/TovikIA.h"
#include "core/lang/Ref.h"
#include "core/math/Point.h"
#include "core/math/SRP.h"
#include "jix/Gadget.h"

class eGiraffeNeck;
class eHistory;
class ePadGadget;

class eBasePhysics : public Gadget {
  E_DECLARE_CLASS(eBasePhysics);

 public:
  // The status "moveOnTheWall" and the messages "resetYaw",
  // "discardRollPitch", "setAnimRate" and "put_me_on_trace_point" (the
  // last is handled but not declared); every mode's messages end here.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Finds the history and the pad gadget (both required) in the state chain,
  // takes the hero's root motion over from its pivot, builds the shared hull
  // and binds the hull query to the hero.
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // The frame, inside each scene sub-step; the order of its steps is fixed
  // for every mode.
  void update(eAnimate& player) override;
  // Re-seats the hero on the ground below it when that is near.
  void restart() override;

  // The hull every mode of the hero shares: made once, by the first mode
  // that attaches.
  virtual void buildHull();
  virtual void collisionResponse() = 0;
  // The hull's middle section grows by the giraffe neck's stretch.
  virtual void updateHull(float waterTopZ, bool underGiraffeWater);
  virtual void postUpdate() {}
  virtual void notifyEvents();
  // The frame's displacement; fills _newSRP from _oldSRP.
  virtual ePoint3 computeMotion() = 0;
  // Moves _newSRP with the ground stood on (its position and its yaw); with
  // notify, tells stand-on actors the hero stepped onto or off them.
  virtual void trackStandOn(bool notify);

  // "resetYaw": the hero faces along the horizontal line from the camera.
  void resetYaw();
  // "discardRollPitch": only the hero's heading stays.
  void discardRollPitch();

  eTovikIA _tia;
  float _deltaTime = 0;  // frames of 1/30 s
  eSRP _oldSRP = eSRP::identity();
  eSRP _newSRP = eSRP::identity();
  eRef<eHistory> _history;
  eRef<ePadGadget> _padGadget;
  eGiraffeNeck* _giraffeNeck = nullptr;  // optional
  eSRP _ctrlSRP = eSRP::identity();
  ePoint3 _motion;
  bool _moveOnTheWall = false;
  float _animRate = 1;

 private:
  // The hull's three sections from the history's shape, the middle one
  // middleHeight high.
  void editHull(eHShape* hull, float middleHeight) const;
  void debugTeleport();
  void debugPositionDisplay() const;
  void debugGraphs() const;
};

class ePhysics : public eBasePhysics {
  E_DECLARE_CLASS(ePhysics);

 public:
  void collisionResponse() override;
  // Turns 70 % of the way to the stick's heading each frame (whatever the
  // step), then applies the root motion in the hero's own frame.
  ePoint3 computeMotion() override;

 protected:
  // From a rotation 70 % of the way to the stick's heading.
  eQuat turnTowardStick(const eQuat& from) const;
};

// The down-slope probe of the collision response: keeps the highest hit,
// skipping the flat faces of the ground the hero stands on.
class eHeroTracer : public eTracer {
 public:
  int32_t onTriHit(const ePoint3& point, eNode* node, int32_t tri, const float* normal) override;

  int32_t _hitType = -1;  // the surface's physics property, -1: no hit
  ePoint3 _hitPoint;      // world
  ePoint3 _hitNormal;     // world
  eNode* _ignored = nullptr;
};

// The axis probe of the collision responses: how far above the feet at p the
// highest surface that holds the hull off (neither water nor hurting) crosses
// the hero's axis, from where the hull query's ceilings begin down to the
// feet; 0 without one. After a push-out it tells the feet the snap did not
// measure: up to heroAxisClimb they go onto it, higher the hull would stand
// inside it.
float heroAxisRise(const ePoint3& p, eALBox* box);
inline constexpr float kHeroAxisClimb = eTovikIA::kGroundTop;
// Surfaces less than this above the feet are the ground they stand on.
inline constexpr float kHeroAxisAboveFeet = 0.01f;

// The debug teleport's console entry: on a terminal, reads lines from in
// until one is not empty and parses it as "x,y,z" into p (true), or prints
// that the format is invalid; end of input, or an input that is no terminal,
// reads nothing more and gives false.
bool readTeleportPosition(FILE* in, bool terminal, ePoint3& p);
