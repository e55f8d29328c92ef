#pragma once
// The shared base of the NPC movement controllers (ePathCtrl, "ctrl"): keeps
// the path finder, the paths, goal and turn states, the speed factor and the
// fall, and gives subclasses ground placement, clamped turning and the speed
// ramp. Scripts ask it about the hero, the NPC map and the actor's heading.
// Abstract: only subclasses are created.
//
// Its helpers: placeOnGround (ground probe, else the map's heights smoothed
// 0.9/0.1; no move off the map or without a map; falls by the fall velocity,
// which grows by gravityFactor per tick), turnToward (16-bit heading clamped to
// maxTurnAngle per tick), rampSpeedFactor, getOwnerCtrlSRP (root motion),
// "rotate"/"restartPosition" and the hero, map and turn statuses (every hero
// status false without a hero; the hero comes from theGameFlowHooks.getHero, so
// npc links app; under the debug key '<' "heroInside" draws white spheres of
// its radius and of 32 around the actor into theDrawContext). Level authoring:
// "heroInsight"/"meInsight" and eDirectionCtrl's local mode compare the hero's
// local position with the actor's, right only while maps, splines and the hero
// sit under identity transforms. On the map alone (no ground probe) placing on
// the ground smooths from the reference height, or from the actor's own height
// when that is lower (the walker passes its probe's start, 32 above it, which
// would lift it 288 over the map's ground).
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/math/Point.h"
#include "core/math/SRP.h"
#include "jix/Gadget.h"

class eNPCMap;
class eNPCPath;
class eNode;
class ePathFinder;
class eTransform;

// The watched lies within angle degrees of the watcher's facing (-Y), seen
// from above. Local positions of both: right while they share one parent
// transform (maps, splines and the hero under identity transforms).
bool isNodeInsight(const eTransform* watcher, const eTransform* watched, float angle);

class ePathCtrl : public Gadget {
  E_DECLARE_CLASS(ePathCtrl);

 public:
  enum GoalState : int32_t { kOk = 0, kGoalReached = 1, kGoalOutOfRange = 2, kGoalUnreachable = 3, kNoGround = 4 };
  enum TurnState : int32_t { kStraight = 0, kTurningRight = 1, kTurningLeft = 2 };

  // Acts on "rotate" and "restartPosition", then still answers unhandled so
  // the state's other gadgets see the message too.
  static int32_t dispatcher(eObject* object, eMsg* message);

  ePathCtrl();
  ~ePathCtrl() override;

  // The useGravity byte only from archive version 67 on.
  void serialize(eArchive& ar) override;
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // Reads the "ctrl" properties and starts the state afresh: full speed, no
  // paths, no goal, straight, no fall.
  void applyProperties(State* state) override;
  void leaveState(State*) override {}
  // Copies the tick's time step; subclasses call it first.
  void update(eAnimate& animate) override;

  virtual float getUpdateRate() const { return 30.0f; }
  virtual const char* getFamilyName() const { return "ePathCtrl"; }
  virtual const char* getCtrlName() const { return "ePathCtrl"; }
  // Puts the actor at (x, y) on the ground under it (probe, else the map's
  // smoothed heights), falling with growing speed while above it.
  virtual void placeOnGround(float x, float y, float z, float referenceHeight, float offset);
  // Turns the heading toward atan2(a, b) (pass actor minus goal), at most
  // maxTurnAngle degrees per tick; c is unused.
  virtual void turnToward(float a, float b, float c);
  // One tick of the speed factor toward target, held to [turningSlowdown, 1].
  virtual float rampSpeedFactor(float target);

  // The world facing: the actor looks along its local -Y.
  ePoint3 getForward() const;
  // The distance the animation moves the actor this tick (root motion): its
  // transform controller's change over its own player when the controller
  // counts as change (NF_CTRL_AS_CHANGE), else none.
  eSRP getOwnerCtrlSRP() const;
  // The map cell under the point has cost 14 or less and no mark.
  bool isWalkableAt(const ePoint3& point) const;
  // Samples every 24 units along the vector, stopping at the first failing
  // point, then the end point; the answer is the last point tested.
  bool isRayWalkable(const ePoint3& point, const ePoint3& vector) const;

  ePathFinder* getPathFinder() const { return _pathFinder.get(); }
  void setPathFinder(ePathFinder* finder);
  int32_t getGoalState() const { return _goalState; }
  void setGoalState(int32_t state) { _goalState = state; }
  int32_t getTurnState() const { return _turnState; }
  float getSpeedFactor() const { return _speedFactor; }
  float getTimeStep() const { return _timeStep; }
  float getFallVelocity() const { return _fallVelocity; }
  bool isOnTheFloor() const { return _onTheFloor; }
  bool usesGravity() const { return _useGravity; }
  eTransform* getActorNode() const;

 protected:
  eNPCMap* map() const;

  eRef<ePathFinder> _pathFinder;
  int32_t _goalState = kOk;
  int32_t _turnState = kStraight;
  float _speedFactor = 1;
  eRef<eNPCPath> _currentPath;
  eRef<eNPCPath> _nextPath;
  State* _state = nullptr;
  eNode* _actorNode = nullptr;
  float _maxTurnAngle = 32;
  float _turningSlowdown = 0.9f;
  float _timeStep = 1;
  float _zOffset = 0;
  bool _useGravity = false;
  float _fallVelocity = 0;
  float _gravityFactor = 100;
  bool _onTheFloor = true;
};
