#pragma once
// An actor (a turret, a head) that turns about the vertical axis toward
// whichever of several registered points lies closest in direction to the hero,
// at a limited rate, and reports "targetReached" when it faces it. Each point
// is an eMultiLookAtTarget on another actor: its owner's position plus the
// offset turned with it. Its "register"/"unregister" send
// "register_target"/"unregister_target" with itself to the turning actor named
// masterName (found at begin, fatal when missing, held weakly), whose
// eMultiLookAt keeps the list; its end unregisters. Directions are yaws in
// degrees around the turning actor: atan2(dx, -dy) plus yawOffset, +360 when
// negative, so in [0, 360) for offsets that keep the sum above -360; a target's
// yaw is taken once at registration.
//
// Each update the eMultiLookAt picks the target nearest the hero's yaw (the
// first of equal ones), turns by the wrapped difference clamped to maxYawStep
// times dt (exactly 180 is not wrapped) and writes the owner's local rotation
// about +z by -yaw. "targetReached" (with the console line) comes once per
// chosen target, when the yaw held as a 16-bit angle is within 10; registering,
// unregistering and a change of target clear that note. Page 2 of the profiler
// probes, channel 4: the yaw. The hero is "$hero" of the current scene at
// begin, held weakly: without it nothing turns. Targets are counted references,
// so one whose unregister never arrived (the master's gadget not in its active
// state) is a valid gadget without an owner, dropped at the next update;
// "notifyCurrentTarget" checks the position against the list. Times are in
// frames of 1/30 s. Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "jix/Gadget.h"

class eTransform;

class eMultiLookAtTarget : public Gadget {
  E_DECLARE_CLASS(eMultiLookAtTarget);

 public:
  // The properties, "register" and "unregister".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Finds the turning actor by name (fatal: none).
  void begin(Actor* actor, State* state) override;
  // Unregisters from the turning actor when it is still there.
  void end(Actor* actor, State* state) override;

  // The owner's world position plus the offset turned with the owner.
  ePoint3 targetPoint() const;
  // "register_target" or "unregister_target" with this gadget to the master.
  void tellMaster(const char* message);

  eString masterName;
  eWeakLink<Actor> _master;  // held weakly: the turning actor may go first
  float offsetX = 0;
  float offsetY = 0;
  float offsetZ = 0;
  float _yaw = 0;  // as seen from the master, taken when it registered
};

class eMultiLookAt : public Gadget {
  E_DECLARE_CLASS(eMultiLookAt);

 public:
  // The properties, "enableRotation", "disableRotation",
  // "notifyCurrentTarget", and the targets' "register_target" and
  // "unregister_target".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Finds the hero ("$hero" in the current scene), takes the owner's yaw
  // from its world rotation and enables turning.
  void begin(Actor* actor, State* state) override;
  // The owner's yaw again, turning enabled.
  void restart() override;
  // Chooses the target nearest the hero's direction and turns toward it.
  void update(eAnimate& player) override;

  // Both clear the reached note, also when the list does not change.
  void addTarget(eMultiLookAtTarget* target);
  void removeTarget(eMultiLookAtTarget* target);
  // "targetWasReached" to the current target's actor, when there is one.
  void notifyCurrentTarget();

  // Yaw of a world point around the owner.
  float yawOf(const ePoint3& point) const;
  // |a - b| brought to at most 180 across the wrap.
  static float angularDistance(float a, float b);

  // Counted: a target that ended without its unregister reaching this gadget
  // is still a valid object (without an owner) and is dropped at the next
  // update.
  TArray<eRef<eMultiLookAtTarget>> _targets;
  eWeakLink<eTransform> _hero;  // null: the actor does not turn
  float _yaw = 0;               // degrees, within a turn of 0
  float maxYawStep = 1;
  float time = 10;  // read by no one
  float yawOffset = 90;
  int32_t _previous = -1;  // list positions; -1 none
  int32_t _current = -1;
  bool _reachedNotified = false;
  bool _enabled = true;

 private:
  float ownerYaw() const;
  void dropEndedTargets();
};
