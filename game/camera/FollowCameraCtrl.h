#pragma once
// The hero's third-person camera (eFollowCameraCtrl): an eCameraTarget on the
// hero's actor that implements eCameraCtrl2, the one follow controller the
// master camera drives. "makeCurrent"/"scheduleCurrent" hand it to the
// application's master camera ("eGameCamera not found." through Gadget::warning
// without one). The eye sits around the target position T at a horizontal
// distance _currentR and a height _currentH; both approach their optimal values
// (the script override, -19770210 meaning none; else the camera-zone packet's
// hint; else the defaults 280 and 180) at rStep and hStep a unit; zone hints
// fade over 30. Holding pad button 5 blends into the subjective (first-person)
// view, with eBinoculars once it has lasted svToggleTime. It also handles cuts,
// resets (three computeResponse passes), take-overs and the orientation step.
// Times are frames of 1/30 s, z is up. Main thread only.
//
// followUpdate is the whole frame step: held high (eye 800 above the actor over
// missing or wall-steep ground), the R/H approach, stick pitch/yaw from the
// master camera's manual input, recentring on the steer button, automatic side
// turns from two computeResponse probes (a request of the previous call's
// shortening count), zone and second-target direction hints, the near-camera
// lift, the deflectors and the collision response, whose eye gives R and H back
// (never farther than before), then the lift over another actor between the
// eye and the hero (ActorSight.h), which leaves R and H alone;
// rotateTowards/limitTurn/startYawTurn serve derived follow cameras.
//
// ecameraCDR::CameraIsectAction counts its calls and the triangles they visit
// (responseCount, trianglesVisited) for bench/camera_bench: the follow camera
// with a walking hero over the benchmarks' level (the walking path of
// bench/bench_path.h, shared with bench/hero_bench), and the target's ground
// trace with one response (for the wanted eye, and for it sunk into the ground)
// beside Bullet's ray keeping ground and ceiling and its sphere sweep on the
// walk's frames, and the camera frame beside the peer doing its queries (a ray
// and a sweep for each response): the frame timed by the benchmark's clock
// around the master camera's update (the observer's own timer left out), the
// peer's queries asked live right after each scene update, once a frame between
// the hero's updates as the camera's are (the figure back to back, the peer's
// tree in the cache, printed beside it). Where the heights differ, the peer's
// ray is asked again without the crossings Bullet's triangle test takes past a
// triangle's edges; a hash of the camera's place and eye over the walk, and one
// of each replay row's response eyes and types, show that speed work kept the
// answers.
#include <cstdint>

#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "game/camera/ActorSight.h"
#include "game/camera/CameraCDR.h"
#include "game/camera/CameraCtrl2.h"
#include "game/camera/CameraTarget.h"
#include "jix/FloatValue.h"

class eCamera;
class eGameCamera;
class eNode;
class eObserver;

class eFollowCameraCtrl : public eCameraTarget, public eCameraCtrl2 {
  E_DECLARE_CLASS(eFollowCameraCtrl);

 public:
  // "No override" of the optimal R and H.
  static constexpr float kNoOverride = -19770210;
  static constexpr float kZoneBlend = 30;
  static constexpr float kDefaultR = 280;
  static constexpr float kDefaultH = 180;

  static int32_t dispatcher(eObject* object, eMsg* message);

  eFollowCameraCtrl();

  void begin(Actor* actor, State* state) override;
  void restart() override;

  // eCameraTarget's operations, which eCameraCtrl2's reset, hardReset and
  // getLookAtPoint share.
  void reset(eObserver* camera) override;
  void hardReset() override;
  float getSphBoundRadius() override;
  float getSphBoundOffset() override;
  void orientCamera(eObserver* camera, const ePoint3& lookAt) override;
  ePoint3 getLookAtPoint() override;
  bool filterEnabled() override { return _followUpdate; }
  float shapeOffset(float offset) override { return offset; }

  // One blend sub-step: works out the eye (R/H approach, stick pitch and
  // yaw, recentring, automatic side turns, hints, second targets, collision
  // response and deflectors). Held still while high above wall-like or no
  // ground.
  virtual void followUpdate(float dt);
  // After the eye offset is final (derived follow cameras).
  virtual void postFollowUpdate(ePoint3*) {}
  // The point the collision response keeps visible.
  virtual void responseTarget(ePoint3* out, const ePoint3& lookAt);

  // eCameraCtrl2.
  void setCameraZone(eCameraZonePacket* packet, eNode* zoneTransform) override;
  void takeOver(eObserver* camera) override;
  using eCameraTarget::update;
  void update(eGameCamera* camera, float dt, float clock) override;
  bool canSteerX() override;
  bool canSteerY() override;
  bool isSubjective() override { return _distanceFactor != 1; }
  bool mayShowSteerIcon() override { return rsCanShowIcon; }
  ePoint3 getEye() override { return _outputEye; }
  void cancelSubjective(eCamera* camera) override;
  eCameraTarget* queryTarget(const eTypeInfo* type) override;

  // "makeCurrent" (cut) and "scheduleCurrent": asks the application's master
  // camera to take this controller; a warning without one.
  void becomeCurrent(bool cut);
  // The "cut" message.
  void cut();
  // Once a frame: the zone weight fades in or out.
  void zoneBlendStep(float dt);
  // The first-person view's step; allowed is false when it only winds down.
  void subjectiveStep(bool allowed);
  // Leaves the first-person view, with the events when it was on.
  void cancelSubjectiveView(bool events);

  // Turns v about the vertical toward yaw (atan2(x, y)) by at most maxStep;
  // the angle turned.
  static float rotateTowards(ePoint3* v, float yaw, float maxStep);
  // Unit v turned toward unit reference so that their horizontal angle is
  // at most 5 degrees a time unit.
  static void limitTurn(ePoint3* v, const ePoint3& reference, float dt);
  void startYawTurn(float angle, float duration);
  void setEye(const ePoint3& eye) { _eye = eye; }
  bool zoneHasHint() const;
  // The master camera's collision box: the cube around the actor reaching the eye.
  void updateCollisionBox();
  void applyDeflectors(ePoint3* out, const ePoint3& target, float lookHeight, const ePoint3& eye, float dt);
  // Lifts the eye over another actor between it and the hero (ActorSight.h),
  // and eases the lift back once none is.
  void keepHeroInSight(ePoint3* eye, float dt);

  float optimalR() const;
  float optimalH() const;
  float optimalDistance() const;
  float optimalPitch() const;
  // sqrt(_currentR² + (_currentH - _lookAtH)²).
  float currentSphereDistance() const;
  ePoint3 optimalEye();
  void placeAtOptimalEye();

  // State (see the class comment); public for the follow step's variants.
  eGameCamera* _gameCamera = nullptr;  // not counted
  float _dt = 0;
  eQuat _baseRotation = eQuat::identity();
  eCameraZonePacket* _zonePacket = nullptr;  // the master camera's hint stack holds it
  eNode* _zoneTransform = nullptr;
  float _zoneTime = 0;
  float _zoneDuration = 0;  // 30 fading in, -30 fading out, 0 idle
  float _zoneWeight = 0;
  eCameraZonePacket* _prevZonePacket = nullptr;
  eNode* _prevZoneTransform = nullptr;
  bool isFrozen = false;
  bool _frozen = false;
  ePoint3 _eye;
  float forceViewYaw = -1;
  bool useTargetPitch = false;
  float _currentDistance = 0;
  float _optimalPitch = 0;
  float _svTime = 0;
  float svInterpTotal = 30;
  float svToggleTime = 15;
  bool _heroShown = true;
  bool _binocularsOn = false;
  float _distanceFactor = 1;
  float svEaseFrom = 25;
  float svEaseTo = 25;
  float svPitchLerpBgn = 2;
  float svPitchSpeed = 4;
  float svYawSpeed = 5;
  eObject* svBinoculars = nullptr;  // an eBinoculars of the script
  float _savedDistance = 0;
  float _savedFov = 0;
  float _subjectiveFov = 0;
  float _manualPitchSum = 0;
  bool _subjectiveEnabled = false;
  float _recentreElapsed = 0, _recentreDuration = -1, _recentreSign = 0, _recentreTotal = 0, _recentreApplied = 0;
  ePoint3 _prevTargetPos;
  float _currentR = kDefaultR;
  float _currentH = kDefaultH;
  float defaultOptimalR = kDefaultR;
  float defaultOptimalH = kDefaultH;
  bool keepDirection = false;
  float rsXDegsPerFrame = 7;
  float rsYDegsPerFrame = 1;
  float rsYMinPitch = -15;
  float rsYMaxPitch = 60;
  bool rsActive = true;
  bool rsXActive = true;
  bool rsYActive = true;
  float yawStep = 0;
  float _overrideR = kNoOverride;
  float _overrideH = kNoOverride;
  bool _allowInterp = false;
  FloatValue rStep;
  FloatValue hStep;
  float cdrOffset = 120;
  bool useCollision = true;
  bool _collisionsEnabled = true;
  bool backPropagation = true;
  bool skipWater = true;
  bool _noCollideZone = false;
  FloatValue secondTargetInfluence;
  ecameraCDR::SphericalApproach _approach;
  ePoint3 _outputEye;
  bool rsCanShowIcon = true;
  bool _disableZBlendOnce = false;
  float _turnAngle = 0, _turnElapsed = 9999, _turnDuration = 0;
  bool allowAutoYR = false;
  bool _autoTurnRequest = false;
  int32_t _responseCounter = 0;
  ePoint3 _prevResponseTarget;
  bool _secondTargetActive = false;
  bool _heldHigh = false;
  ePoint3 _heldTargetPos;
  bool useDummyTargetForResponse = true;
  bool _followUpdate = false;
  float _nearCameraTime = 0;
  ePoint3 _lastActorPos;  // the actor's world position at the last reset
  ecameraCDR::CameraResponse _response;
  float _sightElevation = actorsight::kNone;  // the lowest elevation the eye keeps for the hero's sight

 private:
  void sendEvent(const char* name);
  void showHero(bool shown);
  // The construction state that restart brings back.
  void clearState();
};
