#pragma once
// Flock members ("ctrl"; their records are ePathCtrl's plus the leader): each
// moves one NPC by steering forces read from its map (toward a leader or a
// navigation point, away from the other NPCs of the map, from costly cells and
// from the map box's faces), blended into a heading and stepped by the length
// of the actor's root motion. There is no flock object: the group comes from
// every member following the same rules. Main thread only.
//
// eFlock blends target, separation (getSeparationForce over every visible actor
// of the map), flow (3 cells) and box forces into a unit heading and steps it
// by 0.8 of the root motion's length (the world scale with
// "disableDummyScaling"); it writes its node itself (begin clears
// NF_CTRL_APPLIED); the leader (a weak link) becomes the hero at every state
// entry; with "useNaviPoints" the selector's points, snapped to within 20,
// "goalReached" and the last chosen point's rotation until the next entry (a
// script without a selector is fatal at begin). eFlockEx always follows the
// leader (flow 4 cells, a weave, a forced point's pull, an inverse-distance
// flight for negative "targetForce", a slowdown factor, "forceSpeed",
// "isNearNavi" which moves the actor when it answers true); eFlockAway flees
// (flow 2 cells, end point tested only, turned at once, three arrows under
// "?"). flockYaw is the shared 16-bit yaw (a zero heading gives 32767).
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "game/npc/PathCtrl.h"
#include "scene/Transform.h"

class eNaviCtrl;
class eNaviPoint;

// The yaw of a horizontal heading as a rotation about +Z: (atan2(x, y) + half
// turn) in binary units, truncated and kept to 16 bits. A zero heading gives
// 32767. halfTurn is the constant the class uses for pi.
int32_t flockYaw(const ePoint3& heading, float halfTurn);

class eFlock : public ePathCtrl {
  E_DECLARE_CLASS(eFlock);

 public:
  static constexpr float kHalfTurn = 3.14159f;
  // A point counts as reached within this horizontal distance.
  static constexpr float kArrival = 20;

  // "setLeader" (handled), the ten weight and switch properties, then the
  // base's vocabulary.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eFlock();
  ~eFlock() override;

  // The base record, then the leader as an object reference.
  void serialize(eArchive& ar) override;
  // The base's; the path finder (and with useNaviPoints the selector) of
  // the state chain. The actor's own controller no longer writes its
  // transform: the member does, reading the controller's change as its step.
  void begin(Actor* actor, State* state) override;
  // The base's; the hero becomes the leader (undoing an earlier
  // "setLeader"), the heading the actor's facing, no point chosen.
  void applyProperties(State* state) override;
  void update(eAnimate& animate) override;

  // The selector's next point: its local position and world rotation. Fatal
  // when the selector has none.
  virtual void getNaviTarget(ePoint3& position, eQuat& rotation);
  void setLeader(eTransform* leader) { _leader = leader; }

  eTransform* getLeader() const { return _leader.get(); }
  const ePoint3& getHeading() const { return _heading; }
  void setHeading(const ePoint3& heading) { _heading = heading; }
  bool isTargetChosen() const { return _targetChosen; }
  const ePoint3& getTarget() const { return _target; }

  float _neighbourhood = 256;
  float _separation = 4;
  float _forceField = 512;
  float _boundForceField = 128;
  float _targetForce = 4;
  float _forcesInterpolation = 0.05f;
  bool _useNaviPoints = false;
  float _rotationInterpolation = 0.5f;
  bool _disableSlowdown = false;
  bool _disableDummyScaling = false;

 protected:
  // The four forces at p, horizontal and unweighted: the target force is
  // `toward` itself; the flow is taken over radius cells.
  struct Forces {
    ePoint3 target, separation, flow, bound;
  };
  Forces forcesAt(const ePoint3& p, const ePoint3& toward, int32_t radius) const;
  ePoint3 weighted(const Forces& f) const;
  // heading = normalise(heading (1 - share) + w share).
  void blendHeading(const ePoint3& w);
  // The actor's local rotation toward the heading's yaw by the interpolation.
  void turnToHeading(eTransform* node);

  // Not counted: a leader that dies reads null and the member waits for the
  // next state entry, which makes the hero its leader again.
  eWeakLink<eTransform> _leader;
  ePoint3 _heading;
  eRef<eNaviCtrl> _navi;
  eQuat _naviRotation = eQuat::identity();
  bool _targetChosen = false;
  ePoint3 _target;
};

class eFlockEx : public eFlock {
  E_DECLARE_CLASS(eFlockEx);

 public:
  // "isNearNavi", "naviNeigbourhood", "setForceNaviPoint" and four
  // properties, then eFlock's vocabulary.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // eFlock's; the radius of "isNearNavi" 64, full speed, no forced point.
  void begin(Actor* actor, State* state) override;
  // "isNearNavi" (string): the named point lies closer than the radius; the
  // answer true moves the actor onto it unless switched off.
  bool status(const eString& name, eObject* argument) override;
  // eFlock's; no forced point.
  void applyProperties(State* state) override;
  void update(eAnimate& animate) override;

  // The map's navigation point of that name; fatal when none has it.
  void setForceNaviPoint(const eString& name);
  eTransform* getForcedPoint() const { return _forcedPoint.get(); }
  float getNaviRadius() const { return _naviRadius; }
  void setNaviRadius(float radius) { _naviRadius = radius; }
  float getSlowdown() const { return _slowdown; }

  float _sinPathModyfierForce = 0;
  float _forceSpeed = -1;
  float _naviPointForce = 0;
  bool _enableSetPosDuringNaviCheck = true;

 private:
  eNaviPoint* findPoint(const eString& name) const;

  float _naviRadius = 64;
  // Lowered by the flow force (costly cells near), held to [0.5, 1].
  float _slowdown = 1;
  // Not counted, as the leader.
  eWeakLink<eTransform> _forcedPoint;
};

class eFlockAway : public eFlock {
  E_DECLARE_CLASS(eFlockAway);

 public:
  static constexpr float kHalfTurn = 3.1415927f;

  // Every message goes to eFlock's dispatcher.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Flees the leader; tests only the end of the step and turns at once.
  // With the debug key '?' it draws the weighted flow, separation and sum.
  void update(eAnimate& animate) override;
  const char* getCtrlName() const override { return "eFlockAway"; }
};
