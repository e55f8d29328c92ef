#pragma once
// The hero's memory across movement modes (eHistory): what it stands on and
// what is above it, its water and hazard flags, its velocity, the slope timer,
// the trace point and the hull's dimensions (script properties). Every movement
// mode of the hero shares the actor's one eHistory. Once per frame the mode
// that ran ends by calling notifyEvents, which turns changes of that memory
// into events for the hero's script (ground_, ceil_ and flag events in a fixed
// order) and plays the landing sound; a hero below the level's fall limit
// (fallLimit) has its precipice flag set there, so that a fall into the void
// ends in "intoPrecipiceFall" in every mode; between frames the history answers the
// script's statuses. It also gives the hero query its hull settings. Main
// thread only.
//
// It keeps the ground and ceiling types (a physics property, -1 none, -5 too
// steep) of this and the last notified frame, the flags gathered in a frame
// (HF_*) and those of the last completed one (what statuses read), the ground
// node and the actor stood on (weak links: a node that dies is forgotten) and
// its motion per frame. Its update re-arms the wall hazards (bits 0xF00), makes
// hurting ground raise its event every frame and counts killing water as normal
// ground while water is skipped. setPosition is the modes' way to hand the
// history the hero's new place: it becomes the trace point. traceVertical is an
// eHeroVerticalTrace from 2500 below to 600 above a point, split at
// ceilingHeight, over the hero's box, which tells the trace whether the hero
// is attacking (the attack state's isAnyAttack; without one, never);
// putMeOnTracePoint puts the hero on the ground it finds. At begin the history
// asks the collision manager for the hero's ENTRY box (AxisListEntryRequest)
// and the hero query hooks for its attack state (findAttackState).
#include <cstdint>

#include "collision/FreeDirTrace.h"
#include "collision/HeroServices.h"
#include "core/lang/String.h"
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "jix/Gadget.h"

class Actor;
class eCameraTarget;
class eNode;
class eScene;
class eSndEmiter;
class eTransform;
struct eSurfaceInfo;

// Flag bits of the history: the collision response, the hull update and the
// jump family set them during a frame.
enum : uint32_t {
  HF_UNDER_KILL_WATER = 0x1,
  HF_UNDER_GIRAFFE_WATER = 0x2,
  HF_IN_WATER = 0x4,
  HF_PRECIPICE_FALL = 0x8,
  HF_EDGE = 0x20,
  HF_CLIMB_WALL = 0x40,
  HF_HURT_TOUCHED = 0x200,  // HURT_GROUND or HURT_OBJECT
  HF_LAVA_TOUCHED = 0x400,
  HF_KILL_OBJECT_TOUCHED = 0x800,
  HF_WALL_HAZARDS = 0xF00,  // re-armed every update
};

// Ground and ceiling types besides the physics properties.
enum : int32_t { kNoGround = -1, kTooSteep = -5 };

class eHistory : public Gadget, public eHullSettings {
  E_DECLARE_CLASS(eHistory);

 public:
  // "disablePuttingOnTracePoint", "setPos", the collision manager's answer
  // "axis_list_entry_created", and the declarations.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eHistory();

  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  void update(eAnimate& player) override;
  void restart() override;

  // eHullSettings, read by the hero query when it attaches.
  bool skipWater() override { return _skipWater; }
  bool skipHurtObject() override { return _skipHurtObject; }
  float detectWaterStart() override { return _detectWaterStart; }
  float detectWaterEnd() override { return _detectWaterEnd; }

  eNode* getGeoParent() const { return _geoParent; }
  // Also the actor stood on: null with a null node; a node below no actor
  // keeps the one there was.
  void setGeoParent(eNode* node);
  void rememberGround(eNode* node);
  Actor* getStandOnActor() const { return _standOnActor; }
  Actor* getPrevStandOnActor() const { return _prevStandOnActor; }
  eNode* getPrevGeoParent() const { return _prevGeoParent; }
  const ePoint3& getParentMotion() const { return _parentMotion; }
  // The surface record of the ground under the hero, null when none; the
  // record belongs to the ground's material.
  const eSurfaceInfo* getGroundSurface() const { return _groundSurface; }
  void setGroundSurface(const eSurfaceInfo* surface) { _groundSurface = surface; }
  // DESTROYABLE ground counts as NORMAL.
  void setGroundType(int32_t type);
  int32_t getGroundType() const { return _groundType; }
  void setCeilingType(int32_t type) { _ceilType = type; }
  int32_t getCeilingType() const { return _ceilType; }
  void setFlags(uint32_t bits) { _flags |= bits; }
  void clearFlags(uint32_t bits) { _flags &= ~bits; }
  bool isFlagRising(uint32_t bit) const { return (_flags & bit) && !(_prevFlags & bit); }
  bool isFlagFalling(uint32_t bit) const { return !(_flags & bit) && (_prevFlags & bit); }
  // The ledge a jump found, for the hanging mode: the edge direction
  // (world, horizontal, toward the hero), the grab point and the grabbed
  // segment's ends in the space of the edge node's parent transform.
  void setEdge(const ePoint3& direction, const ePoint3& grab, const ePoint3& start, const ePoint3& end,
               eNode* node);
  void setTracePoint(const ePoint3& p);
  const ePoint3& getTracePoint() const { return _tracePoint; }
  // A mode that places the hero hands the history the new position: it
  // becomes the trace point, which putMeOnTracePoint and the modes read as
  // the last known place of the hero's feet.
  void setPosition(const ePoint3& p) { setTracePoint(p); }
  void setVelocity(const ePoint3& v) { _velocity = v; }
  const ePoint3& getVelocity() const { return _velocity; }
  void startSlopeTimer() { _slopeTimer = maxSlopeTime; }
  void idleSlopeTimer() { _slopeTimer = 2 * maxSlopeTime; }
  float getSlopeTimeRatio() const { return _slopeTimer / maxSlopeTime; }

  // The hero's vertical probe through p, from 2500 below to 600 above, split
  // between ceiling and ground at ceilingHeight above p, over the colliders
  // of the hero's box; trace holds what it found (types -1 when nothing).
  void traceVertical(const ePoint3& p, eNode* ignored, eHeroVerticalTrace& trace);
  // Puts the hero on the ground under its position (while allowed).
  void putMeOnTracePoint();
  // The water point node at p (world offset from the hero), shown.
  void placeWaterPoint(const ePoint3& p);
  // The transition events of the frame, then the current values become the
  // previous ones.
  void notifyEvents();
  // The hero put down to stand (a walk entered): the next notified frame
  // that finds no ground under it tells "ground_noGround" even when the
  // frame before had none too (a boat over the void, a jump), so that a
  // hero set down on air falls instead of standing on it.
  void setDown() { _setDown = true; }
  // The fall or landing sound name at a volume and pitch from the vertical
  // speed; nothing without an emitter or while hardly moving vertically.
  void playFallSound(const eString& name);
  // The height below which nothing can catch the hero: kFallMargin under the
  // lowest ground of the current scene (levelGroundBounds), found once a
  // scene and again after a restart; minus infinity in a scene without ground.
  float fallLimit();

  // About 45 frames of fall from rest at gravity 1: past the 35 frames
  // after which the jump's own sensor reports a void, so that the limit
  // only catches what that sensor misses.
  static constexpr float kFallMargin = 2000;

  uint32_t _prevFlags = 0;
  uint32_t _flags = 0;
  int32_t _groundType = kNoGround;
  int32_t _prevGroundType = kNoGround;
  bool _setDown = false;  // until the next notified frame
  ePoint3 _groundPoint;
  int32_t _ceilType = kNoGround;
  int32_t _prevCeilType = kNoGround;
  float _slopeTimer = 0;
  float maxSlopeTime = 30;
  bool _pushingIntoSlope = false;
  eTransform* _waterPoint = nullptr;  // inside the hero's subtree
  eString waterPointName;
  float _detectWaterStart = 0;
  float _detectWaterEnd = 110;
  bool _skipWater = true;
  bool _skipHurtObject = false;
  float ceilingHeight = 70;
  float heroHeight = 115;
  float lowerConeH = 25;
  float upperConeH = 20;
  float cyliderH = 55;
  float traceH = 15;
  float shapeR = 30;
  bool _jumpBlocked = false;
  bool _wallBlocked = false;
  eWeakLink<eNode> _geoParent;
  eWeakLink<eNode> _prevGeoParent;
  eWeakLink<Actor> _standOnActor;
  eWeakLink<Actor> _prevStandOnActor;
  ePoint3 _parentMotion;
  ePoint3 _tracePoint;
  ePoint3 _abovePoint;
  eSndEmiter* _soundEmitter = nullptr;  // inside the hero's subtree
  eCameraTarget* _cameraTarget = nullptr;  // the hero's, told of carrier moves; not counted
  eAttackState* _enemyKiller = nullptr;    // the hero's attack state, asked by the vertical traces
  const eSurfaceInfo* _groundSurface = nullptr;
  // The two landing sounds and the sound of falling into water.
  eString _landingSounds[2];
  eString _intoWaterFallingSound;
  int32_t landingSoundID = -1;
  eScene* _fallLimitScene = nullptr;  // where _fallLimit was found; compared, never followed
  float _fallLimit = 0;
  bool putOnTracePointEnabled = true;
  ePoint3 _velocity;  // per frame
  ePoint3 _edgeDirection;
  ePoint3 _edgePoints[3];  // grab point, segment start and end
  eWeakLink<eNode> _edgeNode;  // a ledge that dies is forgotten
  // The climbable wall a jump found: where, and the facing into it.
  ePoint3 _climbWallPoint;
  eQuat _climbWallFacing = eQuat::identity();
};

// The hero query's hook: the actor's eHistory.
eHullSettings* findHeroHullSettings(Actor* hero);
