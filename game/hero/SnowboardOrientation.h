#pragma once
// The board state that outlives the snowboard modes' switches: one gadget of
// the hero actor, eSnowboardOrientation, keeps the board's heading and its tilt
// to the ground, the rider's lean (a rotation controller on the hero's "+zib"
// node), a downward ground probe, the crouch timer that scales jumps, the
// navigation point of a scripted jump, the camera-relative steering switch, an
// optional direction spline, and drives the snow trail and the spray through
// the effects seam. The modes find it at begin and call its operations every
// frame. Main thread only.
//
// It is a plain Gadget and eCommitable, registered under eBasePhysics as the
// class table says (nothing searches gadgets by that class). Its parts: the
// heading (at most 5 degrees a call, the short way; a horizontal speed up to
// 0.001 keeps it) times the tilt refined toward the ground normal; the rider's
// lean on "+zib" (attachExtraRotCtrl when the node has a controller, else an
// eSRPCombineCtrl holding an eExactRotCtrl); the downward probe (eSwampTracer:
// the hit nearest the start, HURT_OBJECT and KILL_WATER meshes skipped); crouch
// time and jump scale; the "+navi" point beside the sending zone (missing: a
// Gadget::warning, the status stays false); the direction spline (a weak link;
// projectOntoSpline, the parameter committed at checkpoints); the trail and
// spray (the actor's eMarks gadget and first eParticleEmiter, found only once
// those classes exist). Restart re-seats the board on the ground below the
// hero's start transform.
#include <cstdint>

#include "collision/Tracer.h"
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "jix/Gadget.h"
#include "scene/Scene.h"

class eBezierSplineNode;
class eExactRotCtrl;
class eExtraRotMultiCtrl;
class eGroup;

// The ground probe: the hit nearest to the segment's start, skipping
// HURT_OBJECT and KILL_WATER meshes.
class eSwampTracer : public eTracer {
 public:
  eSwampTracer() { _findAll = 1; }

  // Forgets the last hit, then walks the box's overlap list.
  int32_t iterateColliders(eALBox* box) override;
  int32_t skipMesh(eTriMesh* mesh) override;
  int32_t onTriHit(const ePoint3& point, eNode* node, int32_t tri, const float* normal) override;

  ePoint3 _hitNormal;  // world
  ePoint3 _hitPoint;   // world
  int32_t _hitType = -1;  // the node's physics property, 0 without one, -1 before any hit
  float _hitDistance = 1000000;
  eNode* _hitNode = nullptr;
};

class eSnowboardOrientation : public Gadget, public eCommitable {
  E_DECLARE_CLASS(eSnowboardOrientation);

 public:
  static constexpr float kYawStep = 5;          // degrees per computeOrientation call, whatever the step
  static constexpr float kRampCheckPause = 25;  // frames after "disbaleExtraRampCheck"
  static constexpr float kStanding = 0.001f;    // horizontal speed that keeps the heading

  // The properties, the messages and "isNaviAcquired"; "disbaleExtraRampCheck"
  // acts and still answers -1, so the other gadgets of the state hear it.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Registers with the current scene's commitables, seats the heading on
  // the actor's yaw and installs the lean controller on "+zib".
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // Runs down the ramp-check pause and, while crouching, the crouch time.
  void update(eAnimate& player) override;
  // Re-seats the actor on the ground below the hero's start transform.
  void restart() override;
  // The spline parameter a level restart goes back to.
  void commit() override;

  // The board's rotation for the velocity and the ground normal: the
  // heading turned toward the horizontal velocity by at most kYawStep, times
  // the tilt to the ground (none in the air).
  eQuat computeOrientation(const ePoint3& velocity, const ePoint3& normal, bool onGround);
  // The rider's lean: tilt then yaw on the lean controller, or their product
  // on the exact one; yaw is kept as the lean.
  void setBodyLean(const eQuat& tilt, const eQuat& yaw);
  // Probes from above units over p to below units under it, along the
  // rotation's up axis (nodes flagged NO_HERO skipped); fills the ground
  // record, its normal turned to the probe's up side.
  void traceGround(const ePoint3& p, const eQuat& rotation, float above, float below);
  float getJumpScale() const;
  // The unit world tangent of the direction spline where the hero is; zero
  // without a spline.
  ePoint3 getSplineDirection() const;
  // Moves the spline parameter to the hero's place on the direction spline.
  void trackSpline();
  // The trail's two end points beside the board, riding or braking.
  void updateMarks(const ePoint3& direction, bool braking);
  // The spray dimmed by the speed ratio; shrunk too unless braking.
  void updateSpray(float ratio, bool braking);
  void clearNavi();

  int32_t _groundType = -1;
  ePoint3 _groundNormal;
  ePoint3 _groundPoint;
  eNode* _groundNode = nullptr;  // not counted
  eSwampTracer _tracer;
  eQuat _heading = eQuat::identity();
  eQuat _orientation = eQuat::identity();
  float _yaw = 0;  // degrees, 0..360
  float _yawStep = kYawStep;
  eQuat _lean = eQuat::identity();
  eExtraRotMultiCtrl* _leanCtrl = nullptr;  // held by "+zib"
  eExactRotCtrl* _exactCtrl = nullptr;      // held by "+zib"'s combined controller
  float _crouchTime = 0;
  float maxJumpTime = 40;
  bool _crouching = false;
  float minJumpScale = 0.45f;
  Gadget* _marks = nullptr;  // the actor's trail gadget; not counted
  bool _relativeSteering = false;
  float _rampCheckPause = 0;
  ePoint3 _naviPoint;
  bool _naviAcquired = false;
  float _naviRate = 0;
  bool _naviStarted = false;
  float naviFlyTime = 50;
  ePoint3 _naviDirection;
  eWeakLink<eGroup> _spray;  // in the actor's subtree while it stays there
  eWeakLink<eBezierSplineNode> _directionSpline;  // a level node: forgotten when it goes
  float _splineParam = 0;
  float _committedParam = 0;

 private:
  // Yaw, heading and orientation from a rotation about the vertical.
  void seatHeading(const eQuat& rotation);
  void installLeanCtrl();
  void acquireNaviPoint(eObject* sender);
};
