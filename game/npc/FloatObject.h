#pragma once
// An object floating on water under the hero (eFloatObject, stepped by the
// eFloatMsgs of the hero's movement). A landing sinks it with a damped wave
// whose depth grows with how hard the hero landed, it leans toward where the
// hero stands and wobbles while the hero moves on it; some time after the hero
// has left it rises to its rest height with a second damped wave and turns back
// to its rest rotation. It writes its actor's local transform itself (the
// actor's transform controller is released) and never moves it in x or y. Main
// thread only.
//
// eFloatObject writes the local transform through the nearest transform
// ancestor (no hero or no such ancestor: no motion; numCycles, totalTime,
// objectLength or emergeTime <= 0 refused at state entry with a warning and the
// default; reads the hero through theGameFlowHooks.getHero, so npc links app).
// eFloatCtrlObject is the raft (an eCommitable on the current scene's commit
// list from begin to end; a weak link to the first spline node under the
// actor's parent or grandparent; its obstacle query eFloatIASph counts a
// hero-answering collision primitive as hit without a shape test and skips
// water meshes; spline points in the node's own coordinates are compared with
// world positions as they are, so rafts' splines sit under identity
// transforms). Both records are Gadget's alone.
#include <cstdint>

#include "anim/BezierSplineNode.h"
#include "collision/VolumeQueries.h"
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "core/math/SRP.h"
#include "jix/Gadget.h"
#include "scene/Scene.h"

class eTransform;

class eFloatObject : public Gadget {
  E_DECLARE_CLASS(eFloatObject);

 public:
  // "tovik_stepped_onto"/"tovik_stepped_out" (with a float value only),
  // "play"; the static properties and the events "fallDown", "fallUp",
  // "startFloat".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Clears the waves and takes the actor's local place as its rest place.
  void begin(Actor* actor, State* state) override;
  // Reads the static properties (a divisor of 0 or less is refused with a
  // warning for its default) and releases the actor's transform controller.
  void applyProperties(State* state) override;
  void update(eAnimate& player) override;
  // Back at the rest position at once, no wave; the rotation, settled and
  // the release timer stay.
  void restart() override;
  virtual float updateRate() const { return 30; }
  virtual const char* familyName() const { return "eFloatObject"; }

  // The impact factor of a landing with the value v (0.5 to 1.5).
  void setImpact(float v);
  void stepOnto(float v);
  void stepOut();

  // Update steps shared with the raft. The actor's nearest transform
  // ancestor, and the hero (null when none) in hero.
  eTransform* frameAndHero(const eTransform*& hero) const;
  // Advances the wobble clock and weight; answers the wobble height.
  float wobbleStep(float dt, const ePoint3& heroAt);
  void startSink(float z, float amplitude, float duration);
  // The hero is off: after fallDownInertiaTime a sunk object emerges from z.
  void releaseStep(float dt, float z, float restZ);
  // The height of the running wave (z when none runs).
  float waveStep(float dt, float z);
  // The rest rotation leaned toward the hero at toHero; r: its distance in
  // object lengths, axis: the lean's axis (unit unless nearly zero).
  eQuat leanTarget(const eQuat& upright, const ePoint3& toHero, float& r, ePoint3& axis) const;

  float _waveTime = 0;
  float _wobbleClock = 0;  // the time steps of the ticks the update ran in
  ePoint3 _initialPosition;
  bool _sinking = false;  // stays set while the object rests sunk
  bool _emerging = false;
  float _amplitude = 0;   // height change of the wave, positive downward
  float _baseHeight = 0;  // world height the wave started at
  float _waveDuration = 0;
  float _releaseTimer = 0;  // since the hero left
  float _sinkSpeedUp = 1;   // on the sinking wave's time step
  float _wobbleWeight = 0;  // 0 to 1
  eQuat _initialRotation = eQuat::identity();
  bool _heroOn = false;
  bool _settled = false;  // the sink ended while the hero stays on
  float _fallDownInertiaTime = 10;
  float _totalTime = 120;
  float _numCycles = 3;
  float _dumpWave = 0.003f;
  float _objectLength = 150;
  float _downAngleInterpolation = 0.05f;
  float _upAngleInterpolation = 0.05f;
  float _deep = 18;
  float _emergeTime = 120;
  float _impactFactor = 1;
  ePoint3 _lastHeroPosition;
};

// A floating object that drifts down the first spline node beside its actor
// (a raft the hero rides): pushed sideways by the hero's lean, steered along
// the spline with smoothing, speeding up to a cap, bouncing off obstacles
// with a spin, pulled onto the spline's line while aligning, slowed,
// stopped and started by script. Its drifting state is saved whenever the
// scene commits its restart state and put back by a restart. With floating
// disabled it is exactly a floating object.
class eFloatCtrlObject : public eFloatObject, public eCommitable {
  E_DECLARE_CLASS(eFloatCtrlObject);

 public:
  // The statuses "isAtNavi", "floatIsEnable", "isOnRaft"; the messages
  // "startAlign", "endAlign", "slow", "stop", "start", "enableFloat",
  // "disableFloat", "forceFloat" and "explode"; the events "collision" and
  // "endOfSpline"; then the floating object's.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Binds the spline (fatal when none lies under the actor's parent or
  // grandparent), sets the restart copies to a raft moving from the
  // spline's start, hides the actor from the camera's collision and joins
  // the current scene's commits.
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  void update(eAnimate& player) override;
  // The floating object's restart, then the saved drifting state and
  // transform; the rotation and the speed stay.
  void restart() override;
  void commit() override;

  void enableFloat(eMsg* message);
  void stop();
  void start();

  eWeakLink<eBezierSplineNode> _spline;
  eQuat _rotation = eQuat::identity();  // before the spin
  ePoint3 _velocity;                    // unit in normal mode, decaying when slow
  ePoint3 _drift;                       // smoothed steering, z 0
  ePoint3 _flow;                        // unit tangent of the spline at the parameter
  ePoint3 _lean;                        // sideways push
  float _parameter = 0;
  float _previousParameter = 0;
  bool _aligning = false;
  bool _moving = false;
  bool _slow = false;
  float _spinAngle = 0;  // degrees about the raft's up axis
  float _spinSpeed = 0;  // degrees a tick
  float _spinDamping = 0;
  ePoint3 _savedVelocity, _savedDrift, _savedFlow, _savedLean;
  float _savedParameter = 0;
  float _savedPreviousParameter = 0;
  bool _savedAligning = false;
  bool _savedMoving = true;
  bool _savedSlow = false;
  float _savedSpinAngle = 0;
  float _savedSpinSpeed = 0;
  float _savedSpinDamping = 0.995f;
  bool _savedFloatEnabled = true;
  bool _floatEnabled = true;
  bool _forced = false;  // the update runs while the hero is off
  bool _savedForced = false;
  eSRP _savedTransform = eSRP::identity();
  float _speed = 0;  // 0 to 20

 private:
  // Walks the parameter along the spline while the raft at p lies ahead of
  // the plane through the spline point across the spline.
  void walkSpline(const ePoint3& p, float dt);
};

// The raft's obstacle query: a collision primitive that answers the hero
// counts as hit without a shape test and the query goes on; water meshes
// are skipped.
class eFloatIASph : public eSphereIsectAction {
 public:
  eFloatIASph(float radius, const ePoint3& centre);
  int32_t visitCollisionCylinder(eQueryGadget* gadget) override;
  int32_t visitCollisionSphere(eQueryGadget* gadget) override;
  int32_t skipMesh(eTriMesh* mesh) override;
};
