#pragma once
// A loose object (a barrel, a crate, a ball) that whoever touches it pushes
// around ("touch", answered -1; the toucher is a weak link). Each frame it
// takes the push of the actor that touched it since the last frame: the
// toucher's last step / mass / the previous frame's dt (no push while that dt
// is 0 or less: the first frame). It integrates a damped velocity (damping by
// velocityDump x dt) with gravity along the ground's slope (5 x mass falling,
// the slope's pull on ground) only above 0.5, and on ground drops a step under
// maxVelocity / 10 (in the air a light body's fall never reaches it). Pushed
// off-centre it spins about the vertical and scatters sideways (neither
// straight along the line). It follows the ground found by
// one vertical trace, tilts onto the ground's normal, tumbles across its motion
// when it leaves the ground and stops dead when its box query meets anything;
// the result is written into the actor's local transform. With no ground known
// the body is upright, so from rest on a steep slope its first box query meets
// the slope. Mass, tension or maxVelocity of 0 or less: the gadget error at
// begin and state entry. Speeds are units per frame of 1/30 s, angles degrees.
//
// Cost per moving frame: one eVerticalTrace (reach 400 up and down, both limits
// 70 above the new place, water and hurting ground skipped; normal z below 0.5
// is no ground) and, on ground, one eCRBoxIsectAction over the actor's
// collision box's overlap list (the box query's size 190 x 230 x 140 centred
// 100 above the ground point in the body's rotation: its min/max are only a
// size to eBoxIsectAction); an object at rest runs neither.
#include <cstdint>

#include "collision/VolumeQueries.h"
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "core/math/SRP.h"
#include "jix/Gadget.h"

// The obstacle test of a pushable body: a box given in the body's own
// frame, placed by a rotation and a position (scale 1).
class eCRBoxIsectAction : public eBoxIsectAction {
 public:
  eCRBoxIsectAction(const ePoint3& min, const ePoint3& max)
      : eBoxIsectAction(min.x, min.y, min.z, max.x, max.y, max.z, 0, 0, 0, 0, 0, 0, 1) {}
  void place(const eQuat& rotation, const ePoint3& position) {
    _rotation = rotation;
    _position = position;
  }
};

class eSimpleCR : public Gadget {
  E_DECLARE_CLASS(eSimpleCR);

 public:
  // The obstacle box: the box query takes its size (190 x 230 x 140),
  // centred kBoxLift above the ground point in the body's rotation, so what
  // rises less than 30 over the ground does not stop the body.
  static constexpr ePoint3 kBoxMin{-95, -115, 0};
  static constexpr ePoint3 kBoxMax{95, 115, 140};
  static constexpr float kBoxLift = 100;
  // The ground trace reaches this far above and below the new place; ground
  // higher than kClimb over it is a wall to the trace, not ground.
  static constexpr float kTraceReach = 400;
  static constexpr float kClimb = 70;
  // A free fall accelerates by this times the mass a frame.
  static constexpr float kFallForce = 5;
  // Gravity acts only above this speed, so a body at rest on a slope stays.
  static constexpr float kRestSpeed = 0.5f;
  // Ground steeper than this normal's z is no ground.
  static constexpr float kMinGroundNormalZ = 0.5f;

  // The seven float properties, "touch" (answered -1 so that the actor's
  // other gadgets hear it too).
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The box query's owner and find-all (off); mass, tension and
  // maxVelocity of 0 or less are fatal (they divide the push).
  void begin(Actor* actor, State* state) override;
  // The same refusal for the values the entered state wrote.
  void applyProperties(State* state) override;
  void update(eAnimate& player) override;
  // At rest, no ground known; the actor's transform is left as it is.
  void restart() override;

  // Adds the push of the toucher's last step: speed along it and, for an
  // off-centre push, spin and a sideways part.
  void push(Actor* toucher);
  // The gravity of this frame: a free fall without ground, else its pull
  // along the ground's slope.
  void computeForce();
  // The trace and the box query at P = start + step; sets the new position.
  void followGround(const ePoint3& step);
  // The new rotation: the tilt onto the ground with the spin and the tumble.
  void orient();

  eCRBoxIsectAction _boxQuery{kBoxMin, kBoxMax};
  ePoint3 _velocity;
  ePoint3 _angularVelocity;  // y the tumble rate, z the spin rate
  ePoint3 _groundNormal;
  int32_t _groundType = -1;  // -1 no usable ground
  int32_t _prevGroundType = -1;
  ePoint3 _groundPoint;
  ePoint3 _force;
  float _spin = 0;
  eQuat _spinRotation = eQuat::identity();
  float _tumble = 0;
  eQuat _tumbleRotation = eQuat::identity();
  ePoint3 _tumbleAxis;
  float _dt = 0;
  float _prevDt = 0;
  eSRP _startSRP = eSRP::identity();
  eSRP _workSRP = eSRP::identity();
  // Who touched since the last update; weak, it may go before then.
  eWeakLink<Actor> _toucher;

  float _mass = 1;
  float _tension = 1;
  float _maxVelocity = 120;
  float _maxAngularVelocity = 5;
  float _velocityDump = 0.2f;
  float _rotationDump = 0.2f;
  float _scattering = 0;

 private:
  void refuseBadProperties();
};
