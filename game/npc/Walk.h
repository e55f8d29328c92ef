#pragma once
// The walkers: NPC movement controllers that go from one navigation point to
// the next for ever, each point chosen by the actor's selector. eWalk follows
// arc-and-line paths found by time-sliced searches, searching the next leg
// while it walks the current one; eWalkWPF and eFlyWalkWPF go straight at the
// point. Their record is the base controller's (ePathCtrl's): nothing of a walk
// survives a save.
//
// eWalk searches (stepSearch budget (int)(25 x step)) from the selector's point
// to the actor, builds the leg and at once searches the next one from its end,
// walks by root motion times the path's ramped speed factor (the actor's
// animation rate follows it), "goalReached" in the arrival tick only; a failed
// search goes on to the next point ("Path not fuond " under '?'), an arrival
// before the next leg is ready drops that search and its point. eWalkWPF walks
// straight at the point ("speed", else root motion) with a turn held to
// maxTurnAngle; eFlyWalkWPF flies at it in 3-D by root motion, its speed factor
// falling while it turns hard. Fatal "Cant find navi point for WalkCtrl!!!!!
// %s" when the selector gives none.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "game/npc/PathCtrl.h"

class eNaviCtrl;
class eNPCPath;

class eWalk : public ePathCtrl {
  E_DECLARE_CLASS(eWalk);

 public:
  // The base controller's interface, nothing added; the flyer shares it.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eWalk();
  ~eWalk() override;

  // Finds the path finder and the selector in the declaring state chain.
  void begin(Actor* actor, State* state) override;
  // Starts idle: no paths, no search; the walker moves the actor node itself
  // (its own controller is not applied).
  void applyProperties(State* state) override;
  // The actor's animation rate back to 1 at once.
  void leaveState(State* state) override;
  // Searches with a budget of (int)(25 x time step) expansions, builds the
  // paths, walks the current one by root motion; "goalReached" holds in the
  // arrival tick only.
  void update(eAnimate& animate) override;

  // The selector's next point: its local position, and its world rotation in
  // rotation. Fatal when the selector gives none.
  virtual ePoint3 getNaviTarget(eQuat& rotation);

  eNaviCtrl* getSelector() const { return _selector.get(); }
  eNPCPath* getCurrentPath() const { return _currentPath.get(); }
  eNPCPath* getNextPath() const { return _nextPath.get(); }
  float getDistance() const { return _distance; }
  bool isSearching() const { return _searching; }
  bool isFollowing() const { return _following; }
  float getFlightSpeedFactor() const { return _flightSpeedFactor; }

 protected:
  // A search from the selector's next point (its rotation into rotation) to from.
  void searchToward(const ePoint3& from, eQuat& rotation);
  // The length of this tick's root motion.
  float rootMotion() const;
  // Turns the actor node about z toward atan2(d.x, d.y) by at most limit
  // binary units, leaving the turn state alone; the turn made.
  int32_t turnLimited(const ePoint3& d, int32_t limit);
  // No path finder, or one without a map: the tick does nothing.
  bool hasMap() const;

  float _distance = 0;
  bool _searching = false;
  bool _following = false;
  float _flightSpeedFactor = 1;
  eRef<eNaviCtrl> _selector;
  eRef<eNPCPath> _currentLinePath;
  eRef<eNPCPath> _nextLinePath;
  eQuat _targetRotation = eQuat::identity();
  eQuat _nextTargetRotation = eQuat::identity();
};

// Straight at the point: "speed" units a tick (not scaled by the time step),
// or the root motion while "speed" is not positive.
class eWalkWPF : public eWalk {
  E_DECLARE_CLASS(eWalkWPF);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  void update(eAnimate& animate) override;

  void setSpeed(float speed) { _speed = speed; }
  const ePoint3& getTarget() const { return _target; }

 private:
  float _speed = -1;
  ePoint3 _target;
};

// Straight at the point in three dimensions by root motion, slower while it
// turns hard and turning harder the slower it flies; no ground.
class eFlyWalkWPF : public eWalk {
  E_DECLARE_CLASS(eFlyWalkWPF);

 public:
  void update(eAnimate& animate) override;

  const ePoint3& getTarget() const { return _target; }

 private:
  ePoint3 _target;
};
