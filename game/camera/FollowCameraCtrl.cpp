/*
 * Drives the master camera as a follow camera around its actor. The camera's state is a horizontal
 * distance _currentR and a height _currentH of the eye over the target point. Each frame, update
 * runs followUpdate, and followUpdate does several things in turn: it moves R and H toward the
 * optimal values (an override, else the zone packet, else the defaults); it applies stick pitch
 * and yaw, recentring, timed and automatic side turns, and direction hints from zones or second
 * targets; and it pushes the eye out of geometry through deflectors and the collision response.
 * The resulting eye is smoothed by _approach before it becomes the camera's position, and
 * orientCamera aims the camera afterwards. A held pad button blends into a subjective (binocular)
 * view through _svTime and _distanceFactor, which also hides the hero. cut, reset and takeOver
 * reinitialise this state from the optimal eye, from collision passes, or from where the camera
 * already is.
 */
#include "game/camera/FollowCameraCtrl.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/Pad.h"
#include "app/Profiler.h"
#include "collision/ALBox.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "core/lang/Values.h"
#include "core/math/AxisAngle.h"
#include "core/math/Helpers.h"
#include "game/camera/ActorSight.h"
#include "game/camera/Binoculars.h"
#include "game/camera/CameraDeflector.h"
#include "game/camera/CameraZonePacket.h"
#include "game/camera/GameCamera.h"
#include "game/camera/SecondCameraTarget.h"
#include "scene/Transform.h"
#include "jix/Actor.h"
#include "render/Observer.h"
#include "scene/DebugKeys.h"
#include "scene/MsgArgs.h"
#include "scene/Scene.h"

E_DEFINE_CLASS(eFollowCameraCtrl, "eFollowCameraCtrl", 0x12455672, &eCameraTarget::typeInfo, plain,
               eFollowCameraCtrl::dispatcher)

namespace {

// The sphere bound shrinks with the camera's distance below this.
constexpr float kSphBoundDistance = 150;
// optimalEye never places the eye closer than this to the target.
constexpr float kMinOptimalDistance = 28;
// With useTargetPitch, the eye distance in optimalEye is capped at this value.
constexpr float kMaxTargetPitchDistance = 400;
// The pad button that must be held for the subjective view.
constexpr int32_t kSubjectiveButton = 5;
// The binoculars retract below this svTime, the hero comes back below the next.
constexpr float kRetractTime = 20;
constexpr float kShowHeroTime = 3;
// Collision passes of a reset.
constexpr int32_t kResetPasses = 3;
// While inside a zone whose transform name contains this text, followUpdate and reset skip
// collision.
constexpr const char* kNoCollideZone = "CH-no_collide";
// Where the debug key ')' writes the controller's line.
constexpr int32_t kFollowCameraCtrlDebugX = 10;
constexpr int32_t kDebugRow = 300;
constexpr float kPi = 3.14159265f;
constexpr float kDegreesToRadians = 0.0174533f;
// The follow step's constants (angles in radians, times in units of 1/30 s).
constexpr float kHeldHeight = 800;        // eye above the actor beyond which it may be held
constexpr float kWallNormalZ = 0.342f;    // ground steeper than 70 degrees is a wall
constexpr float kNearRadius = 60;         // carrier lift and near-camera radius
constexpr float kTurnLimit = 0.08726646f; // the view turns at most 5 degrees a unit
constexpr float kRecentreMin = 0.001f;
// Recentring lasts (angle + kRecentreExtra) * kRecentreScale units. For example, a half-pi angle
// gives (1.5708 + 0.1963) * 6.366 ≈ 11.25 units.
constexpr float kRecentreExtra = 0.19634955f;
constexpr float kRecentreScale = 20 / kPi;
// The automatic side turn takes the big angle over its time when allowAutoYR holds and the eye is
// higher above the look height than it is far. Otherwise, the small pair answers an
// _autoTurnRequest.
constexpr float kBigTurn = 1.5707964f, kBigTurnTime = 15;
constexpr float kSmallTurn = 0.78539819f, kSmallTurnTime = 5;
// The distance passed to the collision response for the two side probes of the automatic turn.
constexpr float kProbeDistance = 1000;
// Radians per unit that a zone hint turns the view at full zone weight.
constexpr float kHintYawRate = 0.06981317f;
// Stick speed in the subjective view is scaled by sin(half the subjective fov) / sin(this), so a
// narrower fov steers more slowly.
constexpr float kHalfReferenceFov = 0.6544985f;
// The most that the near-camera rule lifts the eye above the look point.
constexpr float kNearLiftCap = 42.426407f;
// An automatic side turn is asked for when the response has shortened the eye more than
// kShortenCount updates in a row and the distance is below this fraction of the optimal distance.
constexpr float kShortenFraction = 0.40677965f;
constexpr int32_t kShortenCount = 5;
// Limits in degrees for zooming the subjective field of view.
constexpr float kMinSubjectiveFov = 5, kMaxSubjectiveFov = 75;
constexpr float kZonePitchMode = 20;      // rsYMaxPitch exactly this: the zone sets the pitch limits
// los is reshaped to R and H only when either differs by at least this much.
constexpr float kShapeTolerance = 0.0001f;

// kNoOverride marks _overrideR or _overrideH as unset, so the zone or the default applies.
bool hasOverride(float v) { return v != eFollowCameraCtrl::kNoOverride; }

// The debug graph's channels from the first on, while the backslash key's
// count modulo 13 is the page.
void graphChannels(int32_t page, const float* values, const char* const* names, int32_t count) {
  // Writes only while the debug page (the '\' key count modulo 13) equals page. Channel i gets
  // values[i] under names[i].
  if (getDebugKeyCount('\\') % 13 != page) return;
  for (int32_t i = 0; i < count; ++i) {
    profilerProbes[i] = values[i];
    profilerSeries[i].name = names[i];
  }
}

void debugLine(int32_t row, const char* text) { overlayText(kFollowCameraCtrlDebugX, row, text); }

// A turn about (0, 0, 1) by a binary angle.
eQuat yawTurn(int32_t angle) { return eAxisAngle{ePoint3(0, 0, 1), angle}.toQuat(); }

// Only the turn about (0, 0, 1): the yaw of the rotated x axis.
eQuat yawOnly(const eQuat& q) {
  // The rotated x axis gives the heading, and its tilt is dropped, so the result turns only about
  // z.
  const ePoint3 x = q.rotate(ePoint3(1, 0, 0));
  return yawTurn(binaryAngleOfRadians(std::atan2(-x.y, x.x)));
}

// Whether node is outer or lies below it.
bool isWithin(const eNode* node, const eNode* outer) {
  // Walks the parent chain from node, so node itself counts as within.
  for (const eNode* n = node; n; n = n->getParent())
    if (n == outer) return true;
  return false;
}

}  // namespace

int32_t eFollowCameraCtrl::dispatcher(eObject* object, eMsg* message) {
  // Each blendable float is tried in turn. -1 means the message was not about it, and any other
  // value is the answer.
  int32_t handled =
      FloatValue::dispatch<&eFollowCameraCtrl::secondTargetInfluence>(object, "secondTargetInfluence", message, 1);
  if (handled != -1) return handled;
  handled = FloatValue::dispatch<&eFollowCameraCtrl::rStep>(object, "rStep", message, 6);
  if (handled != -1) return handled;
  handled = FloatValue::dispatch<&eFollowCameraCtrl::hStep>(object, "hStep", message, 6);
  if (handled != -1) return handled;
  using F = eFollowCameraCtrl;
  // Enumeration lists every field with its default, plus the events and messages. The base
  // dispatcher then adds its own.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumBoolField("useCollision", eField<&F::useCollision>(), true);
    e->enumBoolField("skipWater", eField<&F::skipWater>(), true);
    e->enumBoolField("isFrozen", eField<&F::isFrozen>(), false);
    e->enumBoolField("useTargetPitch", eField<&F::useTargetPitch>(), false);
    e->enumFloatField("forceViewYaw", eField<&F::forceViewYaw>(), -1);
    e->enumFloatField("svInterpTotal", eField<&F::svInterpTotal>(), 30);
    e->enumFloatField("svToggleTime", eField<&F::svToggleTime>(), 15);
    e->enumFloatField("svEaseFrom", eField<&F::svEaseFrom>(), 25);
    e->enumFloatField("svEaseTo", eField<&F::svEaseTo>(), 25);
    e->enumFloatField("svPitchLerpBgn", eField<&F::svPitchLerpBgn>(), 2);
    e->enumFloatField("svPitchSpeed", eField<&F::svPitchSpeed>(), 4);
    e->enumFloatField("svYawSpeed", eField<&F::svYawSpeed>(), 5);
    e->enumGadgetField("svBinoculars", eField<&F::svBinoculars>(), &eBinoculars::typeInfo);
    e->enumFloatField("defaultOptimalR", eField<&F::defaultOptimalR>(), kDefaultR);
    e->enumFloatField("defaultOptimalH", eField<&F::defaultOptimalH>(), kDefaultH);
    e->enumBoolField("keepDirection", eField<&F::keepDirection>(), false);
    e->enumFloatField("rsXDegsPerFrame", eField<&F::rsXDegsPerFrame>(), 7);
    e->enumFloatField("rsYDegsPerFrame", eField<&F::rsYDegsPerFrame>(), 1);
    e->enumFloatField("rsYMaxPitch", eField<&F::rsYMaxPitch>(), 60);
    e->enumFloatField("rsYMinPitch", eField<&F::rsYMinPitch>(), -15);
    e->enumBoolField("rsActive", eField<&F::rsActive>(), true);
    e->enumBoolField("rsXActive", eField<&F::rsXActive>(), true);
    e->enumBoolField("rsYActive", eField<&F::rsYActive>(), true);
    e->enumBoolField("rsCanShowIcon", eField<&F::rsCanShowIcon>(), true);
    e->enumFloatField("yawStep", eField<&F::yawStep>(), 0);
    e->enumFloatField("cdrOffset", eField<&F::cdrOffset>(), 120);
    e->enumBoolField("backPropagation", eField<&F::backPropagation>(), true);
    e->enumBoolField("allowAutoYR", eField<&F::allowAutoYR>(), false);
    e->enumBoolField("useDummyTargetForResponse", eField<&F::useDummyTargetForResponse>(), true);
    e->enumEvent("beginSubjectiveView", nullptr);
    e->enumEvent("endSubjectiveView", nullptr);
    e->enumMessage("enableSubjectiveView", nullptr);
    e->enumMessage("disableSubjectiveView", nullptr);
    e->enumMessage("cut", nullptr);
    e->enumMessage("enterCameraZone", &eCameraZonePacket::typeInfo);
    e->enumMessage("leaveCameraZone", nullptr);
    e->enumMessage("makeCurrent", nullptr);
    e->enumMessage("scheduleCurrent", nullptr);
    e->enumMessage("setOptimalRH", &eFloatPair::typeInfo);
    e->enumMessage("setDefaultRH", nullptr);
    e->enumMessage("enableCollisions", nullptr);
    e->enumMessage("disableCollisions", nullptr);
    e->enumMessage("disableZBlendOnce", nullptr);
    e->enumMessage("freezeCamera", nullptr);
    e->enumMessage("unfreezeCamera", nullptr);
    return eCameraTarget::dispatcher(object, message);
  }
  F* f = static_cast<F*>(object);
  // A null object cannot take a command, so only the base dispatcher sees the message.
  if (!f) return eCameraTarget::dispatcher(object, message);
  if (message->is("enableSubjectiveView") || message->is("disableSubjectiveView")) {
    f->_subjectiveEnabled = message->is("enableSubjectiveView");
    return 1;
  }
  if (message->is("cut")) {
    f->cut();
    return 1;
  }
  if (message->is("makeCurrent") || message->is("scheduleCurrent")) {
    // "makeCurrent" asks the camera for a cut, while "scheduleCurrent" asks without one.
    f->becomeCurrent(message->is("makeCurrent"));
    return 1;
  }
  if (message->is("setOptimalRH")) {
    // The pair's first value becomes R and its second H, and _allowInterp lets followUpdate step
    // toward them. A payload that is not a pair is ignored but still counts as handled.
    if (const eFloatPair* pair = eKindCast<eFloatPair>(refMsgObject(message))) {
      f->_allowInterp = true;
      f->_overrideR = pair->_first;
      f->_overrideH = pair->_second;
    }
    return 1;
  }
  if (message->is("setDefaultRH")) {
    // Nothing happens unless an override is set, so a redundant message does not restart
    // interpolation.
    if (hasOverride(f->_overrideR) || hasOverride(f->_overrideH)) {
      f->_overrideR = f->_overrideH = kNoOverride;
      f->_allowInterp = true;
    }
    return 1;
  }
  if (message->is("enableCollisions") || message->is("disableCollisions")) {
    f->_collisionsEnabled = message->is("enableCollisions");
    return 1;
  }
  if (message->is("disableZBlendOnce")) {
    f->_disableZBlendOnce = true;
    return 1;
  }
  if (message->is("freezeCamera") || message->is("unfreezeCamera")) {
    f->_frozen = message->is("freezeCamera");
    return 1;
  }
  return eCameraTarget::dispatcher(object, message);
}

eFollowCameraCtrl::eFollowCameraCtrl() {
  rStep.set(6);
  hStep.set(6);
  secondTargetInfluence.set(1);
}

// The observer's fov at start is kept, so that leaving the subjective view can restore it.
void eFollowCameraCtrl::begin(Actor* actor, State* state) {
  eCameraTarget::begin(actor, state);
  eObserver* observer = getApplicationObserver ? getApplicationObserver() : nullptr;
  _savedFov = observer ? observer->_fov : 0;
}

void eFollowCameraCtrl::clearState() {
  _baseRotation = eQuat::identity();
  _recentreElapsed = 0;
  _recentreDuration = -1;
  _zonePacket = _prevZonePacket = nullptr;
  _zoneTransform = _prevZoneTransform = nullptr;
  _subjectiveEnabled = false;
  _autoTurnRequest = false;
  _responseCounter = 0;
  _sightElevation = actorsight::kNone;
}

// The base restart runs before clearState, and _turnElapsed starts far past any duration.
// cancelSubjectiveView(false) clears the subjective view without sending events or touching the
// fov.
void eFollowCameraCtrl::restart() {
  _allowInterp = false;
  _currentH = defaultOptimalH;
  _currentR = defaultOptimalR;
  _overrideR = _overrideH = kNoOverride;
  eScene* scene = eScene::getCurrent();
  secondTargetInfluence.setClock(scene);
  rStep.setClock(scene);
  hStep.setClock(scene);
  eCameraTarget::restart();
  clearState();
  _turnElapsed = 9999;
  _turnAngle = 0;
  _collisionsEnabled = true;
  _secondTargetActive = _noCollideZone = _disableZBlendOnce = _followUpdate = _frozen = false;
  cancelSubjectiveView(false);
}

// Priority order is the script override, then the current zone packet, then defaultOptimalR.
// optimalH follows the same order.
float eFollowCameraCtrl::optimalR() const {
  if (hasOverride(_overrideR)) return _overrideR;
  return _zonePacket ? _zonePacket->r : defaultOptimalR;
}

float eFollowCameraCtrl::optimalH() const {
  if (hasOverride(_overrideH)) return _overrideH;
  return _zonePacket ? _zonePacket->h : defaultOptimalH;
}

// Distance from the look point, whose height is _lookAtH. For example, R 300 and H = _lookAtH +
// 400 give 500.
float eFollowCameraCtrl::optimalDistance() const {
  const float r = optimalR(), h = optimalH() - _lookAtH;
  return std::sqrt(r * r + h * h);
}

float eFollowCameraCtrl::optimalPitch() const { return std::atan2(optimalH() - _lookAtH, optimalR()); }

// The same measure as optimalDistance, taken from the present R and H.
float eFollowCameraCtrl::currentSphereDistance() const {
  const float h = _currentH - _lookAtH;
  return std::sqrt(_currentR * _currentR + h * h);
}

// Below a distance factor of 0.9 (deep in the subjective view) the answer is -1. Otherwise, the
// radius shrinks with distance: at 75 from the look point it is half of sphBoundRadius.
float eFollowCameraCtrl::getSphBoundRadius() {
  if (_distanceFactor < 0.9f) return -1;
  return sphBoundRadius * std::min(currentSphereDistance() / kSphBoundDistance, 1.0f);
}

// The bound's height moves linearly from _lookAtH at distance 0 to sphBoundOffset at
// kSphBoundDistance and beyond.
float eFollowCameraCtrl::getSphBoundOffset() {
  return _lookAtH + (sphBoundOffset - _lookAtH) * std::min(currentSphereDistance() / kSphBoundDistance, 1.0f);
}

ePoint3 eFollowCameraCtrl::getLookAtPoint() { return eCameraTarget::getLookAtPoint(); }

// Answers only for the eCameraTarget type itself, with this object.
eCameraTarget* eFollowCameraCtrl::queryTarget(const eTypeInfo* type) {
  return type == &eCameraTarget::typeInfo ? this : nullptr;
}

// A zone with a direction hint takes horizontal steering away, since step 16 then sets the yaw.
bool eFollowCameraCtrl::canSteerX() {
  return rsActive && rsXDegsPerFrame != 0 && !(_zonePacket && _zonePacket->kind != eCameraZonePacket::K_NONE);
}

bool eFollowCameraCtrl::canSteerY() { return rsActive && rsYDegsPerFrame != 0; }

void eFollowCameraCtrl::sendEvent(const char* name) {
  if (!_owner) return;
  const eRef<eMsg> m = new eMsg(eString(name));
  send(_owner, m);
}

void eFollowCameraCtrl::showHero(bool shown) {
  _heroShown = shown;
  if (!_owner) return;
  if (shown)
    _owner->setFlag(NF_VISIBLE);
  else
    _owner->clearFlag(NF_VISIBLE);
}

// The master camera must be an eGameCamera. It is remembered for the later per-frame calls.
void eFollowCameraCtrl::becomeCurrent(bool cut) {
  eObserver* observer = getApplicationObserver ? getApplicationObserver() : nullptr;
  eGameCamera* camera = eKindCast<eGameCamera>(observer);
  // The run goes on until the warning check.
  if (!camera) {
    warning("eGameCamera not found.");
    return;
  }
  _gameCamera = camera;
  camera->requestFollowCtrl(this, cut);
}

// Entering a zone: zone R and H become the overrides, and the weight blends in over kZoneBlend.
// Leaving (null packet): the duration turns negative, so the weight counts down from kZoneBlend.
// Switching zones restarts the blend-in.
void eFollowCameraCtrl::setCameraZone(eCameraZonePacket* packet, eNode* zoneTransform) {
  _prevZonePacket = nullptr;
  _prevZoneTransform = nullptr;
  // Leaving while no zone is set changes nothing.
  if (!packet && !_zonePacket) return;
  _noCollideZone = zoneTransform && zoneTransform->getName().find(eString(kNoCollideZone)) >= 0;
  _allowInterp = true;
  _overrideH = packet ? packet->h : kNoOverride;
  _overrideR = packet ? packet->r : kNoOverride;
  if (!_zonePacket) {
    _zonePacket = packet;
    _zoneTransform = zoneTransform;
    _zoneDuration = kZoneBlend;
    _zoneTime = 0;
    return;
  }
  if (!packet) {
    _zoneDuration = -kZoneBlend;
    _zoneTime = kZoneBlend;
    return;
  }
  // An old zone with a direction hint whose blend had finished is kept as the previous zone. Step
  // 16 then steers by it with weight 1 - _zoneWeight while the new zone blends in.
  if (_zonePacket->kind != eCameraZonePacket::K_NONE && _zoneDuration == 0) {
    _prevZonePacket = _zonePacket;
    _prevZoneTransform = _zoneTransform;
  }
  if (packet == _zonePacket && zoneTransform == _zoneTransform) {
    _zoneDuration = kZoneBlend;
    _zoneTime = -_zoneTime;
  } else {
    _zonePacket = packet;
    _zoneTransform = zoneTransform;
    _zoneDuration = kZoneBlend;
    _zoneTime = 0;
  }
}

// The weight is the elapsed fraction of the blend, 0 to 1 going in and 1 to 0 going out, passed
// through easeInOut. When a blend-out ends, the packets are dropped.
void eFollowCameraCtrl::zoneBlendStep(float dt) {
  if (_zoneDuration == 0) return;
  float w;
  if (_zoneDuration > 0) {
    _zoneTime += dt;
    if (_zoneTime <= _zoneDuration) {
      w = _zoneTime / _zoneDuration;
    } else {
      w = 1;
      _zoneDuration = 0;
    }
  } else {
    _zoneTime -= dt;
    if (_zoneTime >= 0) {
      w = _zoneTime / -_zoneDuration;
    } else {
      w = 0;
      _zoneDuration = 0;
      _zonePacket = _prevZonePacket = nullptr;
    }
  }
  _zoneWeight = easeInOut(w, 0.5f, 0.5f);
}

// Builds the eye offset along +y at _optimalPitch, scaled by _distanceFactor and raised by
// _lookAtH. For example, pitch 0 and distance 300 give (0, 300, _lookAtH). The offset is rotated
// by the base rotation and added to the target position.
ePoint3 eFollowCameraCtrl::optimalEye() {
  const eQuat world = _owner ? _owner->getWorld().rotation : eQuat::identity();
  // A non-negative forceViewYaw replaces the base rotation with the actor's rotation turned by
  // that many degrees.
  if (forceViewYaw >= 0) _baseRotation = eQuat().setProduct(world, yawTurn(binaryAngleOfDegrees(forceViewYaw)));
  float d = std::max(optimalDistance(), kMinOptimalDistance);
  // Outside the subjective view the distance is capped by _savedDistance, so callers must set
  // _savedDistance first, as placeAtOptimalEye does.
  if (useTargetPitch)
    d = std::min(d, kMaxTargetPitchDistance);
  else if (_svTime == 0)
    d = std::min(d, _savedDistance);
  _currentDistance = _distanceFactor * d;
  const ePoint3 offset(0, std::cos(_optimalPitch) * _currentDistance,
                       std::sin(_optimalPitch) * _currentDistance + _lookAtH);
  // During the subjective view the rotation slerps from the base rotation toward the actor's own
  // as _svTime grows. Without useTargetPitch only its yaw is kept.
  eQuat rotation = _svTime > 0 ? eQuat::slerp(_baseRotation, world, _svTime / svInterpTotal) : _baseRotation;
  if (!useTargetPitch) rotation = yawOnly(rotation);
  return getTargetPos() + rotation.rotate(offset);
}

void eFollowCameraCtrl::placeAtOptimalEye() {
  _optimalPitch = optimalPitch();
  _currentDistance = _savedDistance = optimalDistance();
  _dt = 1;
  _baseRotation = _owner ? _owner->getWorld().rotation : eQuat::identity();
  _eye = optimalEye();
}

// Snaps everything: the base target is reset, the zone blend is finished at its current state, R
// and H jump to the zone's or default values, and the subjective view is cancelled with events.
// The eye is then placed at the optimal eye.
void eFollowCameraCtrl::cut() {
  _dt = 1;
  eCameraTarget::reset(nullptr);
  eCameraTarget::hardReset();
  _zoneTime = _zoneDuration = 0;
  _zoneWeight = _zonePacket ? 1 : 0;
  _baseRotation = _owner ? _owner->getWorld().rotation : eQuat::identity();
  _prevTargetPos = getTargetPos();
  if (_zonePacket) {
    _currentH = _overrideH = _zonePacket->h;
    _currentR = _overrideR = _zonePacket->r;
  } else {
    _currentH = defaultOptimalH;
    _currentR = defaultOptimalR;
    _overrideR = _overrideH = kNoOverride;
  }
  _allowInterp = false;
  cancelSubjectiveView(true);
  placeAtOptimalEye();
}

void eFollowCameraCtrl::hardReset() { eCameraTarget::hardReset(); }

// When frozen, the eye is not moved, but the smoothing, near-camera time, held state and sight
// lift are still reset below.
void eFollowCameraCtrl::reset(eObserver*) {
  if (_owner) _owner->computeWorld();
  if (!isFrozen && !_frozen) {
    // A zone blend-out in progress is finished at once, so cut falls back to the default R and H.
    if (_zoneDuration < 0) {
      _zoneTime = _zoneDuration = 0;
      _zonePacket = nullptr;
    }
    cut();
    const ePoint3 t = getTargetPos();
    ePoint3 target;
    responseTarget(&target, t);
    _response.reset();
    if (useCollision && _collisionsEnabled && !_noCollideZone) {
      eALBox* box = _gameCamera ? _gameCamera->getALBox() : nullptr;
      // Three collision passes push the eye out of geometry, each pass starting from the last
      // result. Only the first passes true for the flag that computeResponse receives in that
      // position.
      for (int32_t pass = 0; pass < kResetPasses; ++pass) {
        ePoint3 out;
        ecameraCDR::computeResponse(out, &_response, _eye, _eye, target, target, box, cdrOffset, pass == 0, skipWater,
                                    -1, false, 0);
        _eye = out;
      }
      // R and H are then taken from the eye after collision, so the next follow step starts from
      // there.
      _currentH = _eye.z - t.z;
      _currentR = length2D(_eye - t);
    }
    _prevResponseTarget = target;
  }
  _outputEye = _eye;
  _approach.reset();
  // The approach filter is primed with dt 0 so the smoothed eye starts at the eye itself.
  _approach.approach(_eye, getTargetPos() + ePoint3(0, 0, _lookAtH), 0);
  _nearCameraTime = 0;
  _heldHigh = false;
  _sightElevation = actorsight::kNone;
  _lastActorPos = _owner ? _owner->getWorld().position : ePoint3();
}

// Keeps the camera where it is rather than cutting. The pitch and distance come from its position
// and forward vector, with (0, 1, 0) without a camera, and the subjective view is cancelled.
void eFollowCameraCtrl::takeOver(eObserver* camera) {
  _dt = 1;
  if (isFrozen || _frozen) return;
  if (_owner) _owner->computeWorld();
  _zoneTime = _zoneDuration = 0;
  _zoneWeight = _zonePacket ? 1 : 0;
  _baseRotation = _owner ? _owner->getWorld().rotation : eQuat::identity();
  cancelSubjectiveView(true);
  eCameraTarget::reset(camera);
  const ePoint3 t = getTargetPos();
  _prevTargetPos = t;
  responseTarget(&_prevResponseTarget, t);
  ePoint3 position = camera ? camera->getLocal().position : _eye;
  const ePoint3 view = camera ? camera->_forward : ePoint3(0, 1, 0);
  _optimalPitch = -elevationAngle(view);
  _currentDistance = _savedDistance = (position - t).length();
  // A one-shot request: the eye height is set to the zone's or default h above the target, and the
  // flag is cleared.
  if (_disableZBlendOnce) {
    const float h = _zonePacket ? _zonePacket->h : defaultOptimalH;
    std::printf(_zonePacket ? "_disableZBlendOnce/CHP.h = %f\n" : "_disableZBlendOnce/DO.h = %f\n", double(h));
    _disableZBlendOnce = false;
    position.z = t.z + h;
  }
  ePoint3 m = position - t;
  const float oh = optimalH(), orr = optimalR();
  // The eye offset is shortened to the optimal length measured from the target itself. For
  // example, an offset of 800 with a limit of 500 is scaled by 0.625.
  const float limit = std::sqrt(oh * oh + orr * orr);
  const float len = m.length();
  if (len > limit) m = m * (limit / len);
  _currentH = m.z;
  _currentR = length2D(m);
  _eye = position;
}

// The collision target starts at the interpolated actor position, can be raised to the look point
// and pinned to a fixed trace point. Under a ceiling it stays cdrOffset + 5 below the ceiling, but
// never below the actor. For example, with a ceiling at 300, cdrOffset 120, actor z 0 and look z
// 250, the result is min(250, 175) = 175.
void eFollowCameraCtrl::responseTarget(ePoint3* out, const ePoint3& lookAt) {
  *out = _actorPos;
  if (useDummyTargetForResponse && lookAt.z > out->z) out->z = lookAt.z;
  if (_fixedPoint) out->z = tracePoint.z;
  if (_ceilingFound) {
    out->z = std::min(out->z, _ceilingPoint.z - cdrOffset - 5);
    out->z = std::max(out->z, _actorPos.z);
  }
}

// Yaw here is measured from +y toward +x. The difference takes the short way round and is clamped
// to maxStep, and the applied angle is returned for the yaw sum. For example, from 170° to -170°
// the turn is +20°, not -340°.
float eFollowCameraCtrl::rotateTowards(ePoint3* v, float yaw, float maxStep) {
  const float cur = std::atan2(v->x, v->y);
  if (yaw > kPi) yaw -= 2 * kPi;
  float d = yaw - cur;
  if (std::fabs(d) > kPi) d += d > 0 ? -2 * kPi : 2 * kPi;
  if (d == 0) return 0;
  d = std::clamp(d, -maxStep, maxStep);
  *v = rotateZ(*v, d);
  return d;
}

// When v is more than dt * kTurnLimit away from reference, it is moved along the straight line
// toward reference by the ratio most / angle and renormalised.
void eFollowCameraCtrl::limitTurn(ePoint3* v, const ePoint3& reference, float dt) {
  const float angle = angle2D(*v, reference);
  const float most = dt * kTurnLimit;
  if (angle <= most) return;
  ePoint3 blended = reference + (*v - reference) * (most / angle);
  blended.normalize();
  *v = blended;
}

void eFollowCameraCtrl::startYawTurn(float angle, float duration) {
  _turnAngle = angle;
  _turnDuration = duration;
  _turnElapsed = 0;
}

bool eFollowCameraCtrl::zoneHasHint() const { return _zonePacket && _zonePacket->kind != eCameraZonePacket::K_NONE; }

// The collision box becomes a cube centred on the actor, with half-size equal to the eye's
// distance. Debug key 'J' lists its overlaps.
void eFollowCameraCtrl::updateCollisionBox() {
  eALBox* box = _gameCamera ? _gameCamera->getALBox() : nullptr;
  if (!box || !_owner) return;
  const ePoint3 actor = _owner->getWorld().position;
  const float h = (_eye - actor).length();
  box->setBox(actor - ePoint3(h, h, h), actor + ePoint3(h, h, h));
  if (!isDebugKeyOn('J')) return;
  int32_t row = kDebugRow - 80;
  for (const eNode* node : box->_overlaps) {
    debugLine(row, node->getName().c_str());
    row -= 20;
  }
  char text[64];
  std::snprintf(text, sizeof text, "total: %i colliders.", box->_overlaps.count);
  debugLine(row, text);
}

// Each deflector in turn adjusts the same point, so a later deflector sees the earlier ones'
// result.
void eFollowCameraCtrl::applyDeflectors(ePoint3* out, const ePoint3& target, float lookHeight, const ePoint3& eye,
                                        float dt) {
  *out = eye;
  if (!_gameCamera) return;
  const ePoint3 lookAt = target + ePoint3(0, 0, lookHeight);
  const bool show = isDebugKeyOn('w');
  for (eCameraDeflector* deflector : _gameCamera->getDeflectors()) {
    if (!deflector) continue;
    deflector->applyZone(*out, lookAt, dt);
    if (show) deflector->showZone();
  }
}

void eFollowCameraCtrl::followUpdate(float dt) {
  // 1. Held high: no ground to drop to far below the eye.
  _response.clearYawSum();
  _followUpdate = true;
  const ePoint3 actorWorld = _owner ? _owner->getWorld().position : ePoint3();
  // Held high: the eye is more than kHeldHeight above the actor and there is no ground, or only a
  // wall. The whole step is skipped, leaving the eye, R, H and _dt unchanged. The first held frame
  // freezes the target's x and y, which orientCamera then uses.
  if (_eye.z > _actorPos.z + kHeldHeight && (_groundType < 0 || std::fabs(_groundNormal.z) < kWallNormalZ)) {
    if (!_heldHigh) _heldTargetPos = getTargetPos();
    _heldHigh = true;
    return;
  }
  // 2. Frame set-up.
  _dt = dt;
  _heldHigh = false;
  // The zone weight, collision box and distance factor are refreshed first, because later steps
  // read them.
  zoneBlendStep(dt);
  updateCollisionBox();
  subjectiveStep(true);
  // 3. R and H approach.
  if (_allowInterp || _turnAngle != 0) {
    const float oR = optimalR(), oH = optimalH();
    const float r = rStep.value() * dt, h = hStep.value() * dt;
    _currentR = _currentR < oR ? std::min(_currentR + r, oR) : std::max(_currentR - r, oR);
    _currentH = _currentH < oH ? std::min(_currentH + h, oH) : std::max(_currentH - h, oH);
    if (_currentR == oR && _currentH == oH) _allowInterp = false;
  }
  // 4. A second target with yawStep 1 may switch the collision off.
  bool collision = useCollision && _collisionsEnabled && !_noCollideZone;
  bool secondOverride = false, secondFound = false;
  float secondYaw = 0;
  static const TArray<eObject*> kNone;
  const TArray<eObject*>& seconds = _gameCamera ? _gameCamera->getSecondTargets() : kNone;
  // Only the first active second target with yawStep 1 strictly inside its range counts. It gives
  // the yaw from itself to the actor, and it can switch collision off.
  for (eObject* object : seconds) {
    eSecondCameraTarget* second = eKindCast<eSecondCameraTarget>(object);
    if (!second || !second->_active || second->yawStep.value() != 1) continue;
    const ePoint3 p = second->getSecondTargetPos(_actorPos);
    const float d = (_actorPos - p).length();
    if (!(second->deadZone < d && d < second->maxRange)) continue;
    secondFound = true;
    const ePoint3 away = _actorPos - p;
    secondYaw = std::atan2(away.x, away.y);
    if (!second->useCollision) {
      secondOverride = true;
      collision = false;
    }
    break;
  }
  // 5. Stick scale and pitch limits.
  bool moved = false;
  const float x = _gameCamera ? _gameCamera->getManualX() : 0;
  const float y = _gameCamera ? _gameCamera->getManualY() : 0;
  float scale = 1;
  // The subjective view always counts as moved, which the collision response is told.
  if (isSubjective()) {
    scale = std::sin(_subjectiveFov * 0.5f * kDegreesToRadians) / std::sin(kHalfReferenceFov);
    moved = true;
  }
  const float xSpeed = rsXDegsPerFrame * x * scale;
  const float ySpeed = rsYDegsPerFrame * y * scale;
  float minPitch = rsYMinPitch * kDegreesToRadians, maxPitch = rsYMaxPitch * kDegreesToRadians;
  // In zone pitch mode, the upward limit drops to 0 unless the zone's hint pitch is positive, and
  // the downward limit reaches at least to that pitch.
  const bool zonePitch = rsYMaxPitch == kZonePitchMode;
  if (zonePitch) {
    maxPitch = 0;
    if (zoneHasHint()) {
      const float z = std::atan2(_zonePacket->h - _lookAtH, _zonePacket->r);
      minPitch = std::min(minPitch, z);
      if (z > 0) maxPitch = z;
    }
  }
  // 6. Manual pitch at a constant distance from the look-at point.
  if (rsActive && rsYActive && !secondOverride && ySpeed != 0 && !_allowInterp && !isSubjective()) {
    float pitch = std::atan2(_currentH - _lookAtH, _currentR);
    const float step = ySpeed * dt * kDegreesToRadians;
    bool turned = false;
    // A pitch already beyond a limit is not pushed further. For example, with rsYDegsPerFrame 1
    // and the stick at -1, each unit lowers the pitch by 1° down to minPitch.
    if (ySpeed < 0 && pitch > minPitch) {
      pitch = std::max(pitch + step, minPitch);
      turned = true;
    } else if (ySpeed > 0 && pitch < maxPitch) {
      pitch = std::min(pitch + step, maxPitch);
      turned = true;
    }
    if (turned) {
      const float dh = _currentH - _lookAtH;
      const float d = std::sqrt(dh * dh + _currentR * _currentR);
      const float before = _currentH;
      _currentR = std::cos(pitch) * d;
      _currentH = std::sin(pitch) * d + _lookAtH;
      if (_currentH != before) moved = true;
    }
    if (isDebugKeyOn(')')) {
      char text[128];
      std::snprintf(text, sizeof text, "cPitch = %.2f, cDist = %.2f, _cH = %.2f, _cR = %.2f",
                    double(pitch / kDegreesToRadians), double(std::sqrt(_currentR * _currentR + (_currentH - _lookAtH) * (_currentH - _lookAtH))), double(_currentH),
                    double(_currentR));
      overlayText(kFollowCameraCtrlDebugX, kDebugRow + 20, text);
    }
  }
  // 7.
  _manualPitchSum += ySpeed * dt;
  const ePoint3 t = getTargetPos();
  // 8. Carrier lift: the eye rises with a carrier that lifts the hero close to it.
  {
    // When the eye is within kNearRadius of the look point and the actor rose since the last step,
    // the eye and H rise by the same amount. The last position is stored every step.
    const ePoint3 q = actorWorld + ePoint3(0, 0, _lookAtH);
    const float flat = length2D(q - _eye);
    const float dz = actorWorld.z - _lastActorPos.z;
    if (flat > 0 && flat < kNearRadius && (q - _eye).length() < kNearRadius && dz > 0) {
      _eye.z += dz;
      _currentH += dz;
    }
    _lastActorPos = actorWorld;
  }
  // 9. View offset: the eye's heading, its elevation seen from the last target, turned at most 5 degrees a unit.
  ePoint3 los;
  const float reach = (_eye - t).length();
  // Without keepDirection (or with a second target active), the direction takes its heading from
  // the new target and its elevation from the previous target. It is limited in turn toward the
  // previous-target direction and scaled to the current reach. With keepDirection, the old offset
  // is kept and only lengthened to the reach.
  if (!keepDirection || _secondTargetActive) {
    ePoint3 u = _eye - _prevTargetPos;
    u.normalize();
    ePoint3 h = _eye - t;
    h.z = 0;
    h.normalize();
    // c is the horizontal part left by the elevation, so los stays a unit vector before scaling.
    const float c = std::sqrt(std::max(1 - u.z * u.z, 0.0f));
    los = ePoint3(h.x * c, h.y * c, u.z);
    limitTurn(&los, u, dt);
    los = los * reach;
  } else {
    los = _eye - _prevTargetPos;
    const float l = los.length();
    if (l < reach && l > 0) los = los * (reach / l);
  }
  // 10. Back-propagation: a target moving away pulls the camera out to its optimal distance.
  if (backPropagation && !_allowInterp && (ySpeed == 0 || !rsActive) && !(t == _prevTargetPos)) {
    const float a = length2D(_eye - _prevTargetPos), b = length2D(los);
    const float g = b - a;
    const float oR = optimalR();
    if (g > 0) {
      if (_currentR < oR) _currentR = std::min(_currentR + g, oR);
      const float oH = optimalH();
      if (b > 0) _currentH = oH + (_currentH - oH) * a / b;
    } else if (g < 0 && _currentR > oR) {
      _currentR = std::max(_currentR + g, oR);
    }
  }
  {
    const float values[] = {(_currentH - 250.f) * 3.f + 80.f, (_currentR - 500.f) * 3.f + 70.f};
    const char* const names[] = {"(_currentH - 250.f) * 3.f + 80.f", "(_currentR - 500.f) * 3.f + 70.f"};
    graphChannels(5, values, names, 2);
  }
  // 11. Shape.
  if (std::fabs(los.z - _currentH) >= kShapeTolerance || std::fabs(length2D(los) - _currentR) >= kShapeTolerance) {
    ePoint3 flat(los.x, los.y, 0);
    const float l = flat.length();
    if (l > 0) flat = flat * (_currentR / l);
    los = ePoint3(flat.x, flat.y, _currentH);
  }
  // 12. Recentring behind the hero.
  if (_gameCamera && _gameCamera->isSteerPressed() && !_allowInterp && !(_recentreDuration > 0) && rsActive &&
      rsXActive) {
    moved = true;
    const ePoint3 back = getTargetRotation().rotate(ePoint3(0, 1, 0));
    const float angle = angle2D(los, back);
    if (angle > kRecentreMin) {
      const float cross = back.x * los.y - back.y * los.x;
      _recentreSign = std::fabs(cross) < kRecentreMin ? 0.0f : (cross > 0 ? 1.0f : -1.0f);
      _recentreElapsed = 0;
      _recentreDuration = (angle + kRecentreExtra) * kRecentreScale;
      _recentreApplied = 0;
      _recentreTotal = angle;
    }
    _overrideR = _overrideH = kNoOverride;
    _allowInterp = true;
  }
  // Each unit applies only the increase of the eased total, and that increase is added to the yaw
  // sum. A zone hint skips the rotation, but the clock still runs.
  if (_recentreDuration > 0) {
    moved = true;
    _recentreElapsed += dt;
    float f;
    if (_recentreElapsed >= _recentreDuration) {
      f = 1;
      _recentreDuration = -1;
    } else {
      f = _recentreElapsed / _recentreDuration;
    }
    const float current = _recentreTotal * easeInOut(f, 0.5f, 0.5f);
    const float step = (current - _recentreApplied) * _recentreSign;
    _recentreApplied = current;
    if (!zoneHasHint()) {
      los = rotateZ(los, step);
      _response._yawSum += step;
    }
  }
  // 13. Manual yaw (not part of the yaw sum).
  if (xSpeed != 0 && rsActive && rsXActive && !zoneHasHint()) {
    los = rotateZ(los, xSpeed * dt * kDegreesToRadians);
    moved = true;
  }
  // 14. Automatic side turn toward the freer of two probes.
  if (_turnAngle == 0) {
    float a = 0, duration = 0;
    if (_currentR < _currentH - _lookAtH && allowAutoYR) {
      a = kBigTurn;
      duration = kBigTurnTime;
    } else if (_autoTurnRequest) {
      a = kSmallTurn;
      duration = kSmallTurnTime;
    }
    if (a != 0) {
      eALBox* box = _gameCamera ? _gameCamera->getALBox() : nullptr;
      const float oR = optimalR(), oH = optimalH();
      float free[2];
      for (int32_t side = 0; side < 2; ++side) {
        ePoint3 d = rotateZ(los, side == 0 ? -a : a);
        d.z = 0;
        d.normalize();
        d = d * oR;
        d.z = oH;
        const ePoint3 p = t + d;
        ecameraCDR::CameraResponse probe;
        probe.reset();
        ePoint3 out;
        ecameraCDR::computeResponse(out, &probe, p, p, t, t, box, cdrOffset, true, skipWater, kProbeDistance, false,
                                    0);
        free[side] = (t + ePoint3(0, 0, cdrOffset) - out).length();
      }
      startYawTurn(free[1] < free[0] ? -a : a, duration);
      _overrideR = _overrideH = kNoOverride;
    }
  }
  // 15. Timed turn.
  if (_turnAngle != 0) {
    // The turn spreads evenly over its duration. For example, kBigTurn over 15 units turns a
    // fifteenth of it each unit.
    const float step = dt * _turnAngle / _turnDuration;
    _turnElapsed += dt;
    if (_turnElapsed >= _turnDuration) _turnAngle = 0;
    los = rotateZ(los, step);
    _response._yawSum += step;
  }
  // 16. Direction hints: the zone's, else the second targets', else behind the hero.
  {
    // While the previous zone's hint is still held, it steers with the inverted weight instead of
    // the new zone.
    eCameraZonePacket* packet = _prevZonePacket ? _prevZonePacket : _zonePacket;
    eNode* transform = _prevZonePacket ? _prevZoneTransform : _zoneTransform;
    const float w = _prevZonePacket ? 1 - _zoneWeight : _zoneWeight;
    if (packet && packet->kind != eCameraZonePacket::K_NONE) {
      const eTransform* frame = eKindCast<eTransform>(transform);
      const eSRP world = frame ? frame->getWorld() : eSRP::identity();
      const ePoint3 hint = world.transformPoint(packet->point);
      const ePoint3 origin = world.position;
      ePoint3 d;
      // K_HV gives the direction from the zone origin to the point. K_HP puts the eye toward the
      // point from the target. Any other kind puts the eye on the far side of the target from the
      // point.
      if (packet->kind == eCameraZonePacket::K_HV)
        d = hint - origin;
      else if (packet->kind == eCameraZonePacket::K_HP)
        d = hint - t;
      else
        d = t - hint;
      const float yaw = std::atan2(d.x, d.y);
      // With a yawStep-1 second target, the yaw is set at once to a blend from that target's yaw
      // toward the hint, by weight w.
      if (secondFound)
        _response._yawSum +=
            rotateTowards(&los, secondYaw + wrapAngle(yaw - secondYaw) * w, 2 * kPi);
      else
        _response._yawSum += rotateTowards(&los, yaw, dt * kHintYawRate * w);
    } else {
      _secondTargetActive = false;
      // Without a zone hint, every active second target in range turns the view away from itself
      // at yawStep * dt * π, scaled by secondTargetInfluence.
      for (eObject* object : seconds) {
        eSecondCameraTarget* second = eKindCast<eSecondCameraTarget>(object);
        if (!second || !second->_active) continue;
        const ePoint3 p = second->getSecondTargetPos(_actorPos);
        const float dist = (_actorPos - p).length();
        if (!(second->deadZone < dist && dist < second->maxRange)) continue;
        _secondTargetActive = true;
        const ePoint3 away = _actorPos - p;
        _response._yawSum += rotateTowards(&los, std::atan2(away.x, away.y),
                                           second->yawStep.value() * dt * kPi * secondTargetInfluence.value());
      }
      if (!_secondTargetActive && yawStep > 0) {
        const ePoint3 back = getTargetRotation().rotate(ePoint3(0, 1, 0));
        // forceViewYaw is taken as it is, also at its default -1.
        _response._yawSum += rotateTowards(&los, std::atan2(back.x, back.y) + forceViewYaw * kDegreesToRadians,
                                           yawStep * dt * kDegreesToRadians);
      }
    }
  }
  // 17.
  postFollowUpdate(&los);
  // The request is consumed here, and step 18.4 may set it again for the next step.
  _autoTurnRequest = false;
  {
    const float values[] = {_currentH / 10.f + 30.f, _currentR / 10.f + 30.f, float(_allowInterp) * 5.f + 25.f,
                            t.z / 10.f, los.z / 10.f + 20.f};
    const char* const names[] = {"_currentH / 10.f + 30.f", "_currentR / 10.f + 30.f", "_allowInterp * 5.f + 25.f",
                                 "targetPos.z / 10.f + 0.f", "los.z / 10.f + 20.f"};
    graphChannels(4, values, names, 5);
  }
  ePoint3 eye = t + los;
  ePoint3 target;
  responseTarget(&target, t);
  // 18. Collision.
  ePoint3 out = eye;
  if (collision) {
    // 18.1 Near camera: the eye keeps 60 away from the look point and lifts over it with time.
    const ePoint3 view = _gameCamera ? _gameCamera->_forward : ePoint3(0, 1, 0);
    ePoint3 la = getLookAtPoint();
    la.z = std::max(la.z, actorWorld.z + _lookAtH);
    ePoint3 f = la - eye;
    const float flat = length2D(f);
    // The near-camera rule applies only while the target is not moving along the view direction
    // and the eye is not straight above the look point.
    if (!(dot(view, t - _prevTargetPos) > 0) && flat != 0) {
      if (flat >= kNearRadius) {
        _nearCameraTime = 0;
      } else {
        // The lift grows with time spent near, up to kNearLiftCap, and is 0 in zone pitch mode. An
        // eye below the look point is put that far above it. The eye is then pushed out to
        // kNearRadius along the same line. For example, at 30 away it moves to 60.
        const float e = zonePitch ? 0 : std::min(_nearCameraTime, kNearLiftCap);
        if (f.z > 0) {
          eye.z = la.z + e;
          f.z = -e;
        }
        const float l = f.length();
        if (l < kNearRadius) eye = la - f * (kNearRadius / l);
        los = eye - t;
        _currentH = los.z;
        _currentR = length2D(los);
        _nearCameraTime += dt;
      }
    }
    // 18.2 Deflectors, 18.3 the response.
    applyDeflectors(&out, t, cdrOffset, eye, dt);
    eALBox* box = _gameCamera ? _gameCamera->getALBox() : nullptr;
    // The response receives this step's and the last step's eye and target, and answers whether it
    // shortened the eye.
    const bool shortened =
        ecameraCDR::computeResponse(out, &_response, out, _eye, target, _prevResponseTarget, box, cdrOffset, moved,
                                    skipWater, optimalDistance(), isSubjective(), dt);
    // 18.4 Take the answer as the new R and H, never farther out than before.
    if (_distanceFactor == 1) {
      const float d0 = currentSphereDistance();
      los = out - t;
      _currentH = los.z;
      _currentR = length2D(los);
      const float d1 = currentSphereDistance();
      if (d1 > d0) {
        const float k = d0 / d1;
        _currentH = k * (_currentH - _lookAtH) + _lookAtH;
        _currentR = k * _currentR;
      }
      _responseCounter = shortened ? _responseCounter + 1 : 0;
      const float after = currentSphereDistance();
      // Asks for a side turn after more than kShortenCount shortened steps in a row, when the eye
      // came closer, nothing was steered, and the distance is under kShortenFraction of the
      // optimum.
      if (_responseCounter > kShortenCount && d0 > after && !moved && after < kShortenFraction * optimalDistance())
        _autoTurnRequest = true;
      keepHeroInSight(&out, dt);
    }
  } else {
    // Without collision, the shortening count and the sight lift start again from nothing.
    _responseCounter = 0;
    _sightElevation = actorsight::kNone;
  }
  // 19. Finish.
  _prevResponseTarget = target;
  _prevTargetPos = t;
  setEye(out);
  if (isSubjective()) {
    // The fov can be zoomed only at the full subjective view: manual Z changes it by half a degree
    // per unit of input, within 5 to 75. The camera's fov blends to the saved fov by the distance
    // factor.
    if (_distanceFactor == 0) {
      const float z = _gameCamera ? _gameCamera->getManualZ() : 0;
      _subjectiveFov = std::clamp(_subjectiveFov - z * 0.5f, kMinSubjectiveFov, kMaxSubjectiveFov);
    }
    if (_gameCamera) _gameCamera->setFov(_subjectiveFov + (_savedFov - _subjectiveFov) * _distanceFactor);
  }
  if (isDebugKeyOn(')')) {
    char text[128];
    std::snprintf(text, sizeof text, "cR: %.2f, cH: %.2f, targetDist: %.2f", double(_currentR), double(_currentH),
                  double((out - t).length()));
    debugLine(kDebugRow - 20, text);
    std::snprintf(text, sizeof text, "oR: %.2f, oH: %.2f", double(optimalR()), double(optimalH()));
    debugLine(kDebugRow - 40, text);
    std::snprintf(text, sizeof text, "eye at (%7.2f, %7.2f, %7.2f)", double(out.x), double(out.y), double(out.z));
    debugLine(kDebugRow - 60, text);
  }
}

// Other actors in the collision box, leaving out the owner's own subtree and its ancestors, each
// name an elevation that clears the line of sight, and the largest is used. The held elevation
// sinks by kReturnRate per unit, but never below what is needed now.
void eFollowCameraCtrl::keepHeroInSight(ePoint3* eye, float dt) {
  const ePoint3 look = _actorPos + ePoint3(0, 0, _lookAtH);
  float needed = actorsight::kNone;
  if (eALBox* box = _gameCamera ? _gameCamera->getALBox() : nullptr) {
    for (eNode* node : box->_overlaps) {
      Actor* actor = eKindCast<Actor>(node);
      if (!actor || !_owner || isWithin(actor, _owner) || isWithin(_owner, actor)) continue;
      needed = std::max(needed, actorsight::clearingElevation(look, *eye, actor));
    }
  }
  _sightElevation = std::max(needed, _sightElevation - actorsight::kReturnRate * dt);
  if (_sightElevation > actorsight::kNone) *eye = actorsight::liftTo(look, *eye, _sightElevation);
}

// Nothing moves while frozen. Otherwise the follow step runs, its eye is smoothed toward the look
// point, and the smoothed eye becomes the camera's local position.
void eFollowCameraCtrl::update(eGameCamera* camera, float dt, float) {
  if (isFrozen || _frozen) return;
  _gameCamera = camera;
  followUpdate(dt);
  _outputEye = _approach.approach(_eye, getTargetPos() + ePoint3(0, 0, _lookAtH), dt);
  if (camera) {
    eSRP local = camera->getLocal();
    local.position = _outputEye;
    camera->setLocal(local);
  }
  if (isDebugKeyOn(')')) {
    char text[256];
    std::snprintf(text, sizeof text, "[%s] %s [%s]", getTypeInfo()->name, _owner ? _owner->getName().c_str() : "",
                  _zoneTransform ? _zoneTransform->getName().c_str() : "");
    overlayText(kFollowCameraCtrlDebugX, kDebugRow, text);
  }
}

// _dt stays 0 until the first follow step, so nothing runs before then. Holding the button counts
// _svTime up to svInterpTotal. The first held step saves the distance and fov and sends the begin
// event, and past svToggleTime the hero hides and the binoculars show. Releasing counts back down:
// below kRetractTime the binoculars retract, below kShowHeroTime the hero reappears, and at 0 the
// end event is sent.
void eFollowCameraCtrl::subjectiveStep(bool allowed) {
  if (_dt == 0) return;
  const bool active = allowed && isPadButtonDown(kSubjectiveButton) && _subjectiveEnabled && !_secondTargetActive &&
                      !(_gameCamera && _gameCamera->currentSlaveCamera());
  if (active) {
    if (_svTime == 0) {
      _manualPitchSum = 0;
      _savedDistance = currentSphereDistance();
      _subjectiveFov = _savedFov;
      sendEvent("beginSubjectiveView");
    }
    _svTime = std::min(_svTime + _dt, svInterpTotal);
    if (_svTime > svToggleTime) {
      if (_heroShown) showHero(false);
      if (!_binocularsOn) {
        _binocularsOn = true;
        if (eBinoculars* b = eKindCast<eBinoculars>(svBinoculars)) b->show();
      }
    }
  } else if (_svTime > 0) {
    _svTime = std::max(_svTime - _dt, 0.0f);
    if (_svTime == 0) {
      sendEvent("endSubjectiveView");
      if (_gameCamera) _gameCamera->setFov(_savedFov);
      if (eBinoculars* b = eKindCast<eBinoculars>(svBinoculars)) b->hide();
    }
    if (_svTime < kRetractTime && _binocularsOn) {
      _binocularsOn = false;
      if (eBinoculars* b = eKindCast<eBinoculars>(svBinoculars)) b->retract();
    }
    if (_svTime < kShowHeroTime && !_heroShown) {
      showHero(true);
      const ePoint3 view = _gameCamera ? _gameCamera->_forward : ePoint3(0, 1, 0);
      // A near-vertical view has no usable heading, so the hero is then not turned to it.
      if (_owner && std::fabs(std::fabs(view.z) - 1) > 0.001f) {
        const eQuat turn = yawTurn(binaryAngleOfRadians(std::atan2(-view.x, -view.y)));
        _owner->_local.rotation = turn;
        _owner->computeWorld();
      }
    }
  }
  // Default svEaseFrom and svEaseTo of 25 give ease parameters of 5. The factor is 1 when _svTime
  // is 0 and falls as _svTime grows.
  _distanceFactor = 1 - easeInOut(_svTime / svInterpTotal, svEaseFrom * 0.2f, svEaseTo * 0.2f);
}

void eFollowCameraCtrl::cancelSubjective(eCamera*) { cancelSubjectiveView(true); }

// With events, a running view sends its end event, the binoculars hide and the fov is restored.
// The hero is shown and the subjective state cleared in every case.
void eFollowCameraCtrl::cancelSubjectiveView(bool events) {
  if (events) {
    if (_svTime != 0) sendEvent("endSubjectiveView");
    if (!_heroShown) showHero(true);
    if (_binocularsOn)
      if (eBinoculars* b = eKindCast<eBinoculars>(svBinoculars)) b->hide();
    if (_gameCamera) _gameCamera->setFov(_savedFov);
  }
  showHero(true);
  _svTime = 0;
  _binocularsOn = false;
  _distanceFactor = 1;
}

// While held high, the look point keeps the frozen x and y. Without a follow step this frame, the
// subjective view can only count down.
void eFollowCameraCtrl::orientCamera(eObserver* camera, const ePoint3& lookAt) {
  ePoint3 l = lookAt;
  if (_heldHigh) {
    l.x = _heldTargetPos.x;
    l.y = _heldTargetPos.y;
  }
  if (!_followUpdate) subjectiveStep(false);
  eCameraTarget::orientCamera(camera, l);
  if (_svTime > 0) {
    // Kept as the camera has always done: the lerp starts at once.
    svPitchLerpBgn = 0;
    // During the subjective view the pitch eases from the current one toward
    // atan2(_manualPitchSum, 200), so a sum of 200 aims 45° up. The eye is pulled toward the look
    // point by _distanceFactor.
    const float t = std::min((_svTime - svPitchLerpBgn) / (svInterpTotal - svPitchLerpBgn), 1.0f);
    const float dist = (l - _eye).length();
    ePoint3 dir = camera->_forward;
    dir.normalize();
    const float target = std::atan2(_manualPitchSum, 200.0f);
    const float from = std::asin(std::clamp(dir.z, -1.0f, 1.0f));
    const float pitch = from + (target - from) * easeInOut(t, 0.5f, 0.5f);
    ePoint3 flat(dir.x, dir.y, 0);
    flat.normalize();
    dir = ePoint3(flat.x * std::cos(pitch), flat.y * std::cos(pitch), std::sin(pitch));
    camera->setDirection(dir);
    eSRP local = camera->getLocal();
    local.position = l - dir * (dist * _distanceFactor);
    camera->setLocal(local);
  }
  // Cleared so that the next orient without a follow step steps the subjective view itself.
  _followUpdate = false;
}
