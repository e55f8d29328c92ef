#pragma once
// The hero swimming: a movement mode in three dimensions. How long the stick
// has been held turns the hero (yaw and pitch), a pressure that the script
// raises with strokes sets the speed, and the travel direction is a direction
// node inside the model, so the swim animation steers the motion. A body bone
// leans with the stick. One sphere keeps the hero out of the level; a contact
// turns it away from the wall. Optional limit surfaces above and below (found
// by material) damp upward motion and the pitch near them. Variants: spline
// mode (along a guide spline; the stick picks the direction of travel), strafe
// mode (the stick moves the hero in a plane without turning it) and continuous
// swimming, where a path spline draws the hero along. Main thread only.
//
// eWaterPhysics is an ePhysics mode (fatal "no bone : '%s'", "node : '%s' is
// not a transform.", "_splineMode is turned on. No spline named '%s' found in
// scene. ", "none or both of limit planes must be initialized."): signed
// stick-hold times (dead band 0.2) turn _actorYaw/_actorPitch (degrees; pitch
// clamped, then wrapped to 0..360, the contact turn added after), the rotation
// is pitch about x times yaw about z; the speed is the cruise speed times the
// pressure, along the direction node's forward (inertia long); the body bone is
// "yawName", leaning through attachExtraRotCtrl. Spline mode walks the guide
// spline with advanceByDistance and wraps its parameter at both ends; strafe
// mode moves in a plane from the hold times and drifts on after it; continuous
// swimming adds a pull along a path spline beside the sender. A step of 0 moves
// nothing. "get_Dynamics"/"set_prevParentDynamics" hand the orientation over to
// the next motion step of another swim gadget; serializeOrientation writes
// pitch, yaw as raw floats.
//
// Cost per frame (game/hero/WaterResponse): up to five sub-steps of an
// eSphereResponseIA over the hero box's overlap list ("radius", KILL_WATER and
// "skipMaterial" left out), contact bits 1/2 (push along the hero's -x or not),
// 4/8 (up or not), 16 (head-on), then one eVerticalTrace 1000 up and down (over
// the two named limit meshes only, else the box's colliders) for the limit
// surfaces of "waterLimitMtlType". The hull node is still built, as for the
// boat.
#include <cstdint>

#include "collision/SphereResponse.h"
#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/math/Quat.h"
#include "game/hero/Physics.h"

class eArchive;
class eBezierSplineNode;
class eEggTarget;
class eExtraRotMultiCtrl;
class eTransform;
class eTriMesh;

class eWaterPhysics : public ePhysics {
  E_DECLARE_CLASS(eWaterPhysics);

 public:
  // The properties, constants, statuses and messages; "disableSteering" and
  // "enableSteering" act and still answer -1, so every gadget of the state
  // hears them.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Bits of _contactFlags, from the last push-out direction against the
  // hero's own axes.
  enum ContactFlag : int32_t {
    CONTACT_MINUS_X = 1,  // the push leans toward the hero's -x, or not at all along x
    CONTACT_PLUS_X = 2,
    CONTACT_UP = 4,    // toward the hero's +z
    CONTACT_DOWN = 8,  // toward its -z, or level
    CONTACT_HEAD_ON = 16,  // nearly along its forward axis
  };

  eWaterPhysics();
  ~eWaterPhysics() override;

  // The frame's attach, then the leaning bone (fatal when named and missing
  // or not a transform), the direction node, the guide spline in spline
  // mode and the limit meshes (both or neither); the orientation is read
  // from the hero.
  void begin(Actor* actor, State* state) override;
  // Lets go of the other actors' gadgets it holds.
  void end(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  void leaveState(State*) override {}
  // A pending spline reset; while disabled or not steering only the bone
  // goes straight; else the frame, then the decays of pressure and up time.
  void update(eAnimate& player) override;
  void restart() override;
  // The sphere takes the hull's place; the frame's attach still builds the
  // shared hull, which the hero query it binds requires.
  void updateHull(float, bool) override {}
  ePoint3 computeMotion() override;
  // Sub-steps of the sphere, the contact flags and the limit surfaces.
  void collisionResponse() override;

  // The hero's pitch, then its yaw, as four raw bytes each.
  virtual void serializeOrientation(eArchive& ar);

  // _actorYaw and _actorPitch from the hero's rotation: along its +y, or
  // along its forward axis scaled by the inertia.
  void captureOrientation();
  void captureForwardOrientation();

  float radius = 60;
  float _initialPitch = 0, _initialYaw = 0;
  bool _enabled = true;
  bool _steering = true;
  bool _splineResetPending = false;
  bool _splineMode = false;
  eString splineName = eString("Circle01");
  float _splineStart = 0;  // the guide spline's parameter at the hero's place at begin
  float _directionSign = 1;
  bool useLeftXForSign = true;
  int32_t waterLimitMtlType = 0x30000009;
  int32_t skipMaterial = -1;
  bool scaleAnimRate = true;
  bool useDummy = false;
  float _bonePitch = 0, maxPitch = 45, maxPitchStep = 1;
  eQuat _bonePitchRotation = eQuat::identity();
  float _boneYaw = 0, maxYaw = 45, maxYawStep = 1;
  eQuat _boneYawRotation = eQuat::identity();
  float _boneRoll = 0, maxRoll = 45, maxRollStep = 1;
  eQuat _boneRollRotation = eQuat::identity();
  bool _pitchSteering = true;
  eRef<eExtraRotMultiCtrl> _boneCtrl;
  eString yawName = eString("rot_root");
  eTransform* _bone = nullptr;  // in the owner's subtree
  float actorYawStep = 1, actorPitchStep = 1;
  float _actorYaw = 0, _actorPitch = 0;  // degrees
  bool applyPitchConstrains = true;
  float maxActorPitch = 80;
  bool dumpPitchWhileYawing = false;
  float dumpPitchInterval = 0, dumpPitchStep = 0;
  float inertia = 2;  // the length of the forward vector
  float _speed = 0;
  float _cruiseSpeed = 0;
  float maxSpeed = 30, dSpeed = 2;
  eString directionName = eString("rot-move");
  eTransform* _directionNode = nullptr;  // in the owner's subtree, or the owner
  bool _continuousSwim = false;
  eBezierSplineNode* _pathSpline = nullptr;  // a node of the level
  float _pathParam = 0, _prevPathParam = 0;
  float pathVelocityIncrease = 5, pathForce = 20;
  float _pathInfluenceTime = 0, maxPathInfluenceTime = 30;  // frames
  ePoint3 _pathDirection;
  bool _strafeMode = false;
  bool alignToStrafeCenter = false;
  float _strafeInfluence = 0, maxStrafeInfluence = 5;  // frames of drift left
  int32_t _strafePlane = 0;  // 0 vertical, 1 horizontal
  float _upTime = 0, maxUpTime = 15, upTimeDecrease = 0.5f;
  ePoint3 _strafeVelocity;
  eRef<eEggTarget> _strafeCentre;  // of another actor; its owner is checked
  float _stickX = 0, _stickY = 0, _prevStickX = 0, _prevStickY = 0;
  float _leftXTime = 0, _leftYTime = 0;  // signed frames the stick was held
  float maxLeftXTime = 30, _maxLeftYTime = 30;
  float _pressure = 0;
  float pressureDecrease = 0.1f, minPressureValue = 0;
  eSphereResponseIA _sphere;
  float maxCollisionPitchResponse = 3, maxCollisionYawResponse = 3;
  int32_t _contactFlags = 0;
  float prependicularCos = 0.1f;
  ePoint3 _contactNormal;
  float _contactDepth = 0;
  bool _topLimit = false;
  float maxWaterTopDistance = 500;
  bool _bottomLimit = false;
  float maxWaterBtmDistance = 500;
  float _limitFactor = 0;  // 0 at the limit, 1 from the distance on
  eString btmPlaneName, topPlaneName;
  eTriMesh* _bottomPlane = nullptr;  // level meshes
  eTriMesh* _topPlane = nullptr;
  eRef<eWaterPhysics> _prevDynamics;  // taken over at the next motion
  bool zeroYTimeIfOpposite = false;

 private:
  void updateStickTimes();
  // The displacement m limited to speed per frame of the step.
  ePoint3 capSpeed(const ePoint3& m, float speed) const;
  // The facing f turns the hero in spline mode; zero elsewhere.
  void orientActor(const ePoint3& f);
  void orientForStrafe();
  void leanBone();
  void freeMotion();
  // The facing of the hero on the spline.
  ePoint3 splineMotion();
  void traceLimits();
  void debugGraphs() const;
};
