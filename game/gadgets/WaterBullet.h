#pragma once
// A shot of the multi-target thrower (eWaterBullet): it flies for a fixed life
// time at a speed that changes linearly from initialVelocity to endVelocity,
// straight along its orientation, homing on its target, or along a named
// spline, and sweeps each frame's move with a sphere
// (eBulletSphereIsectAction): a contact ends the flight ("anyContact", then
// "actorContact" or "finished"). The sweep runs in bulletSubSteps (the ceiling
// of the move over 1.8 radii, 1..3; a radius of 0 or less: 1) plus one samples,
// so a frame costs up to four sphere queries over the actor's overlap list; it
// passes through ear-walk meshes (PP 3) and tells destroyable geometry
// "destroy". eGloveBullet is the same under its own class id. Speeds are units
// per frame of 1/30 s; a frame of step 0 or less moves nothing. Main thread
// only.
#include <cstdint>

#include "anim/BezierSplineNode.h"
#include "collision/VolumeQueries.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "jix/Actor.h"
#include "jix/Gadget.h"

class eEggTarget;

// The bullet's sweep: tests every collision primitive, passes through
// ear-walk meshes, tells destroyable geometry it meets to "destroy" itself
// and notes whether it met an actor.
class eBulletSphereIsectAction : public eSphereIsectAction {
 public:
  eBulletSphereIsectAction(float radius, const ePoint3& centre)
      : eSphereIsectAction(radius, centre.x, centre.y, centre.z) {
    _allGadgets = true;
  }

  int32_t visitTriMesh(eTriMesh* mesh) override;
  int32_t visitCylNode(eCylNode* node) override;
  int32_t visitActor(ePivot* actor) override;
  int32_t skipMesh(eTriMesh* mesh) override;

  bool _actorHit = false;
};

// The sub-steps of a sweep of that length: one for each 1.8 radii begun,
// 1 to 3; a radius of 0 or less sweeps in one.
int32_t bulletSubSteps(float distance, float radius);

class eWaterBullet : public Gadget {
  E_DECLARE_CLASS(eWaterBullet);

 public:
  // The properties, "start", "die", the events and the thrower's undeclared
  // "orientation", "eagle" and "aim_to"; also the handler of eGloveBullet.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Collides with nothing but the world's others; finds its spline (fatal
  // when spline mode has none).
  void begin(Actor* actor, State* state) override;
  void update(eAnimate& player) override;
  void restart() override { _flying = false; }

  // The part of the displacement from p that the sweep let through: all of
  // it, or nothing after a contact (which ends the flight).
  virtual ePoint3 moveStep(const ePoint3& p, const ePoint3& d);

  // The event to the owner; the flight is over.
  void finish(const char* event);
  // Looking along the direction (16-bit angles).
  static eQuat orientationFromDirection(const ePoint3& d);
  // The spline parameter whose world point is nearest the position.
  float nearestSplineParam(const ePoint3& p) const;

  eRef<eEggTarget> _target;
  eQuat _orientation;
  float _speed = 0;
  float _initialVelocity = 100;
  float _endVelocity = 0;
  float _liveTime = 50;
  float _elapsed = 0;
  bool _flying = false;
  bool _enableRotation = false;
  eWeakLink<Actor> _eagle;
  float _radius = 40;
  float _zOffset = 0;
  bool _autoTargeting = false;
  bool _autoTargetingAtStart = false;
  bool _aimedAtStart = false;
  bool _align = true;
  eRef<eBezierSplineNode> _spline;
  eString _splineName = eString("Circle01");
  bool _splineMode = false;
  float _splineParam = 0;
};

class eGloveBullet : public eWaterBullet {
  E_DECLARE_CLASS(eGloveBullet);
};
