#pragma once
// An egg dropped by a flying thrower (eFlyingEgg): carried (idle, riding the
// thrower's group), released (it falls away with a downward push that decays
// over the release time), then flying forward with acceleration and,
// optionally, homing on its target. A sphere test against the world (SphereIA,
// radius 200) ends the homing and tells every actor it meets "touch". Speeds
// are units per frame of 1/30 s; a frame of step 0 or less moves nothing. Main
// thread only.
#include <cstdint>

#include "collision/VolumeQueries.h"
#include "core/lang/Ref.h"
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "jix/Actor.h"
#include "jix/Gadget.h"

class eALBox;
class eEggTarget;

// The egg's world test: every actor it meets hears "touch" from the sender.
class SphereIA : public eSphereIsectAction {
 public:
  SphereIA(float radius, const ePoint3& centre, Actor* sender);
  int32_t visitActor(ePivot* actor) override;

  Actor* _sender;
};

class eFlyingEgg : public Gadget {
  E_DECLARE_CLASS(eFlyingEgg);

 public:
  enum EggState : int32_t { IDLE = 0, RELEASED = 1, FLYING = 2, HOMING = 3 };

  // The state properties, the commands, "released", "anyWorldCollision" and
  // the thrower's undeclared "aim_to", "orientation", "eagle", "albox".
  static int32_t dispatcher(eObject* object, eMsg* message);

  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  void applyProperties(State* state) override;
  void update(eAnimate& player) override;
  void restart() override;

  // Idle and still: a stop, a show or a restart begins a new ride, whose
  // speed is measured from its own carried frames only.
  void ride();
  void setTarget(eEggTarget* target);
  // The world test at the egg's new position.
  void worldTest(const ePoint3& at);
  // From the direction of _velocity (16-bit angles, as the data holds them).
  void orientAlongVelocity();

  int32_t _state = IDLE;
  eRef<eEggTarget> _target;
  eQuat _orientation;
  float _speed = 0;
  float _maxVelocity = 400;
  float _acceleration = 10;
  float _zVelocity = 0;
  float _startZVelocity = 400;
  float _endZVelocity = 400;
  float _extraVelocity = 400;
  float _releaseTimer = 0;
  float _releaseTime = 100;
  float _dt = 0;
  ePoint3 _previousPosition;
  bool _previousKnown = false;  // measured on a carried frame of this ride
  ePoint3 _velocity;
  bool _autoTargeting = false;
  float _maxDistance = 10000;
  bool _worldCollision = false;
  eWeakLink<Actor> _eagle;
  eRef<eALBox> _box;
  static constexpr float kWorldRadius = 200;
};
