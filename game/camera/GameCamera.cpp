/*
 * Blends a ring of camera sources into one eye and look-at point each frame: follow controllers
 * (eCameraCtrl2 with their eCameraTarget) and slave cameras with their controllers. Messages and
 * hooks append blend entries, replace the ring with a cut, push or pop camera-zone hints handed to
 * the follow controller, or start a shake. masterCamera activates a pending follow controller,
 * smooths pad input, fades the steering icon, then runs one to three sub-steps of blendSources and
 * shakeStep. A process-wide list of live master cameras lets a dying camera, controller, target or
 * deflector withdraw itself from every master. Each public step runs between beginCameraDebug and
 * endCameraDebug, so with the debug camera on the cameras compute from the game pose while the
 * debug pose stays shown.
 */
#include "game/camera/GameCamera.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "anim/ComponentCtrl.h"
#include "app/Pad.h"
#include "core/error.h"
#include "core/io/Archive.h"
#include "core/lang/Exception.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Msg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/Helpers.h"
#include "core/math/MathText.h"
#include "game/camera/CameraTarget.h"
#include "game/camera/PathCamCtrl.h"
#include "render/Bitmap.h"
#include "render/Environment.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "scene/Cache.h"
#include "scene/DebugKeys.h"
#include "scene/MsgArgs.h"
#include "scene/ProcGeo.h"
#include "scene/Scene.h"
#include "scene/actions.h"
#include "scene/proxies.h"
#include "zib2/game/CameraHooks.h"
#include "zib2/game/Zib2Gamelet.h"

E_DEFINE_CLASS(eGameCamera, "eGameCamera", 0x0CA4E7A2, &eCamera::typeInfo, plain, eGameCamera::dispatcher)

int32_t eGameCamera::IC = 0;

namespace {

// Passed to deadZone for every stick axis sampleInput reads.
constexpr float kDeadZone = 0.4f;
// The icon's alpha follows a quarter sine over the first 15 units of _iconTime and stays 1 beyond
// that.
constexpr float kIconFadeTime = 15;
// Written to _iconState to show the icon: _iconTime climbs to 30, the state turns to -30, and the
// time falls back to 0.
constexpr float kIconShown = 30;
constexpr float kHalfPi = 1.5707964f;
// Pad buttons that steer; holding either one counts.
constexpr int32_t kSteerButtons[2] = {14, 15};
constexpr int32_t kDebugCameraKey = '*';

// The master cameras alive, which a dying source tells.
std::vector<eGameCamera*>& liveCameras() {
  // A function-local static, so the list exists before the first constructor pushes into it.
  static std::vector<eGameCamera*> cameras;
  return cameras;
}

// The program-wide debug camera: the game pose is what the cameras compute,
// the shown pose what the debug controls make of it.
struct DebugPose {
  ePoint3 position, world, forward, up, right;
};
// depth counts nested begin/endCameraDebug pairs. inverted flips the meaning of the debug key.
// active and previous detect the frame on which debug turns on.
struct DebugCamera {
  int32_t depth = 0;
  bool inverted = false;
  bool active = false;
  bool previous = false;
  DebugPose game, shown;
};
DebugCamera theDebugCamera;

DebugPose poseOf(const eObserver& o) {
  return {o.getLocal().position, o.getWorld().position, o._forward, o._up, o._right};
}

// Writes the local position, world position and axes directly, then re-aims through lookAt only
// when forward is nonzero, so a zero forward keeps the written axes.
void setPose(eObserver& o, const DebugPose& p) {
  eSRP local = o.getLocal();
  local.position = p.position;
  o.setLocal(local);
  o._world.position = p.world;
  o._forward = p.forward;
  o._up = p.up;
  o._right = p.right;
  if (p.forward.lengthSquared() > 0) o.lookAt(p.forward);
}

// The nearest eTransform among node and its ancestors; null when there is none or node is null.
eTransform* enclosingTransform(eNode* node) {
  for (; node; node = node->getParent())
    if (eTransform* t = eKindCast<eTransform>(node)) return t;
  return nullptr;
}

// The array index is the search value handed to blendToCamera or cutToCamera and from there to
// ePathCamCtrl::startSearch.
const char* const kBlendMessages[] = {"blend_to_camera", "blend_to_camera_bidir_search", "blend_to_camera_fwd_search",
                                      "blend_to_camera_bkw_search"};
const char* const kCutMessages[] = {"cut_to_camera", "cut_to_camera_bidir_search", "cut_to_camera_fwd_search",
                                    "cut_to_camera_bkw_search"};

// Drops history[0] and puts the new sample last, so history[3] is always the newest.
void shiftIn(float (&history)[4], float sample) {
  for (int32_t i = 0; i < 3; ++i) history[i] = history[i + 1];
  history[3] = sample;
}

// The weights sum to 1 and favour the newest sample. A stick jumping from 0 to 1 reads 0.4, 0.7,
// 0.9, then 1.0 over four samples.
float weighted(const float (&history)[4]) {
  return 0.1f * history[0] + 0.2f * history[1] + 0.3f * history[2] + 0.4f * history[3];
}

}  // namespace

// A dying controller leaves every master's ring, _followCtrl and _pendingCtrl, so none keeps a
// dangling pointer to it.
eCameraCtrl2::~eCameraCtrl2() { eGameCamera::withdrawEverywhere(this); }

void resetDebugCamera() { theDebugCamera = DebugCamera(); }

// The debug view is on when the key state differs from inverted.
bool isCameraDebugOn() { return isDebugKeyOn(kDebugCameraKey) != theDebugCamera.inverted; }

int32_t eGameCamera::dispatcher(eObject* object, eMsg* message) {
  // Lists the messages this class accepts with their argument types, then chains to eCamera for
  // its own.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("shake", nullptr);
    e->enumMessage("shake", &eFloat::typeInfo);
    e->enumMessage("enterCameraZone", &eCameraZonePacket::typeInfo);
    e->enumMessage("leaveCameraZone", nullptr);
    e->enumMessage("disableHintZone", nullptr);
    e->enumMessage("setDefaultNear", nullptr);
    e->enumMessage("setNear", &eFloat::typeInfo);
    return eCamera::dispatcher(object, message);
  }
  eGameCamera* c = static_cast<eGameCamera*>(object);
  if (!c) return eCamera::dispatcher(object, message);
  // Each search index checks both its blend and its cut name. A message whose object is not an
  // eCamera is still consumed.
  for (int32_t search = 0; search < 4; ++search) {
    if (message->is(kBlendMessages[search])) {
      if (eCamera* camera = eKindCast<eCamera>(refMsgObject(message))) c->blendToCamera(camera, search);
      return 1;
    }
    if (message->is(kCutMessages[search])) {
      if (eCamera* camera = eKindCast<eCamera>(refMsgObject(message))) c->cutToCamera(camera, search);
      return 1;
    }
  }
  if (message->is("cut_to_game_camera")) {
    // Acts only when a slave camera is newest or more than one entry is blending; otherwise the
    // follow controller already shows alone.
    if (c->currentSlaveCamera() || c->_count > 1) c->cutToCamera(nullptr, 0);
    return 1;
  }
  if (message->is("blend_to_game_camera")) {
    if (c->currentSlaveCamera()) c->blendToCamera(nullptr, 0);
    return 1;
  }
  if (message->is("look_at") || message->is("look_at_nothing") || message->is("look_at_zib")) {
    std::cout << "eGameCamera::setLookAtTarget(): deprecated." << std::endl;
    return 1;
  }
  if (message->is("enterCameraZone")) {
    if (eCameraZonePacket* packet = eKindCast<eCameraZonePacket>(refMsgObject(message)))
      c->enterHint(packet, eKindCast<eNode>(message->_sender));
    return 1;
  }
  if (message->is("leaveCameraZone")) {
    c->leaveHint(eKindCast<eNode>(message->_sender));
    return 1;
  }
  if (message->is("shake")) {
    const float* amplitude = refMsgFloat(message);
    c->startShake(amplitude ? *amplitude : 1);
    return 1;
  }
  if (message->is("disableHintZone")) {
    c->disableHintZone();
    return 1;
  }
  if (message->is("set2ndTarget")) {
    if (eObject* target = refMsgObject(message)) c->_secondTargets.append(target);
    return 1;
  }
  // setNear takes its float or keeps the current near plane; setDefaultNear uses kDefaultNear. The
  // far plane is kept either way.
  if (message->is("setDefaultNear") || message->is("setNear")) {
    const float* value = refMsgFloat(message);
    const float nearPlane = message->is("setNear") ? (value ? *value : c->_near) : kDefaultNear;
    c->setNearFar(nearPlane, c->_far);
    std::cout << "me->depthNear = " << c->_near << std::endl;
    return 1;
  }
  // With an active follow controller and target, every other message goes to the target instead of
  // eCamera.
  if (c->_followCtrl && c->_followTarget) return c->_followTarget->handleMessage(message);
  return eCamera::dispatcher(object, message);
}

eGameCamera::eGameCamera() : eGameCamera(eString("Observer")) {}

// A missing shake file is caught here and then ends in the "dummy not found" fatal error. The
// shake curve is the position controller of the dummy transform's combine controller.
eGameCamera::eGameCamera(const eString& name) {
  setName(name);
  eRef<eRefCounter> loaded;
  try {
    loaded = Cache::getPrivate(eString(kShakeFile), loadSceneArchive);
  } catch (const eFileNotFoundException&) {
  }
  eNode* root = eKindCast<eNode>(loaded.get());
  eNode* dummy = root ? findNode(root, eString(kShakeDummy)) : nullptr;
  if (!dummy) E_FATAL("%s: dummy '%s' not found.", kShakeFile, kShakeDummy);
  eTransform* xform = eKindCast<eTransform>(dummy);
  if (!xform) E_FATAL("%s: dummy '%s' must be eTransform.", kShakeFile, kShakeDummy);
  eSRPCombineCtrl* combine = eKindCast<eSRPCombineCtrl>(xform->getSRPCtrl());
  if (!combine) E_FATAL("%s: xform of dummy '%s' hasn't eSRPCombineCtrl.", kShakeFile, kShakeDummy);
  _shakeCtrl = combine->getPosCtrl();
  ++IC;
  liveCameras().push_back(this);
}

eGameCamera::~eGameCamera() {
  std::vector<eGameCamera*>& live = liveCameras();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  --IC;
}

// A master is never asked to withdraw itself.
void eGameCamera::withdrawEverywhere(eCamera* camera) {
  for (eGameCamera* master : liveCameras())
    if (master != camera) master->withdraw(camera);
}

void eGameCamera::withdrawEverywhere(eCameraCtrl2* controller) {
  for (eGameCamera* master : liveCameras()) master->withdraw(controller);
}

void eGameCamera::withdrawEverywhere(eCameraTarget* target) {
  for (eGameCamera* master : liveCameras()) master->withdraw(target);
}

void eGameCamera::withdrawSecondTargetEverywhere(eObject* target) {
  for (eGameCamera* master : liveCameras()) master->withdrawSecondTarget(target);
}

void eGameCamera::withdrawSecondTarget(eObject* target) {
  for (int32_t i = _secondTargets.count - 1; i >= 0; --i)
    if (_secondTargets[i] == target) _secondTargets.remove(i);
}

// Copies the kept entries in order to the front of the ring and restarts it at slot 0; the count
// may drop to 0.
void eGameCamera::removeEntries(bool (*gone)(const Source&, const void*), const void* what) {
  Source kept[kRingSize];
  int32_t n = 0;
  for (int32_t i = 0; i < _count; ++i)
    if (!gone(entry(i), what)) kept[n++] = entry(i);
  for (int32_t i = 0; i < n; ++i) _ring[i] = kept[i];
  _start = 0;
  _count = n;
}

void eGameCamera::withdraw(eCamera* camera) {
  removeEntries([](const Source& s, const void* c) { return s.camera == c; }, camera);
}

void eGameCamera::withdraw(eCameraCtrl2* controller) {
  removeEntries([](const Source& s, const void* c) { return s.isFollow() && s.follow == c; }, controller);
  if (_followCtrl == controller) _followCtrl = nullptr;
  if (_pendingCtrl == controller) _pendingCtrl = nullptr;
}

// Only clears the target pointers, walking all kRingSize slots including unused ones; the entries
// stay in the ring.
void eGameCamera::withdraw(eCameraTarget* target) {
  for (Source& s : _ring)
    if (s.target == target) s.target = nullptr;
  if (_followTarget == target) _followTarget = nullptr;
}

void eGameCamera::withdraw(eCameraDeflector* deflector) {
  for (int32_t i = _deflectors.count - 1; i >= 0; --i)
    if (_deflectors[i] == deflector) _deflectors.remove(i);
}

void eGameCamera::withdrawEverywhere(eCameraDeflector* deflector) {
  for (eGameCamera* master : liveCameras()) master->withdraw(deflector);
}

// Because it runs between begin/endCameraDebug, the pose written is the game pose. With the debug
// key on, only the eObserver part is written.
void eGameCamera::serialize(eArchive& ar) {
  beginCameraDebug();
  if (isDebugKeyOn(kDebugCameraKey))
    eObserver::serialize(ar);
  else
    eCamera::serialize(ar);
  endCameraDebug();
}

// The second argument is ignored and the result is always false.
bool eGameCamera::updateCamera(float step, float) {
  masterCamera(step);
  return false;
}

void eGameCamera::begin() {
  eCamera::begin();
  createSteeringIcon();
}

void eGameCamera::end() {
  removeSteeringIcon();
  eCamera::end();
}

// Both only toggle the debug camera's inversion; the controller argument is unused. The
// debugCameraOn hook calls clearController.
void eGameCamera::setController(eCameraCtrl*) { theDebugCamera.inverted = false; }

void eGameCamera::clearController() { theDebugCamera.inverted = true; }

// ceil(dt × 5), clamped to 1..3. For example dt 0.3 gives ceil(1.5) = 2, dt 1 gives 5 and then 3,
// and dt 0 gives 1.
int32_t eGameCamera::subStepCount(float dt) {
  const float steps = std::ceil(dt * 150.f / 30.f);
  // Clamped as a float: a NaN or infinite frame time has no int, and gets one.
  if (!std::isfinite(steps)) return 1;
  return static_cast<int32_t>(std::clamp(steps, 1.f, 3.f));
}

void eGameCamera::masterCamera(float dt) {
  beginCameraDebug();
  activateFollowCtrl();
  // Fatal unless a cut, blend or follow controller has put an entry into the ring.
  if (_count == 0)
    E_FATAL(
        "Close your eyes.\nNo active SlaveCamera nor FollowCtrl in masterCamera.\nUse eCamera::cut_to_camera or "
        "FollowCtrl::makeCurrent() to attach something.");
  sampleInput();
  stepIcon(dt);
  // Sub-steps are used only when the follow target asks for them. Sub-step i of n passes fraction
  // i/n to the target's update.
  const int32_t n = _followTarget && _followTarget->wantsSubSteps() ? subStepCount(dt) : 1;
  const float step = dt / static_cast<float>(n);
  beginFrames();
  for (int32_t i = 1; i <= n; ++i) {
    blendSources(step, static_cast<float>(i) / static_cast<float>(n));
    shakeStep(step);
    // Cleared after the first sub-step, so only a hint handover right after resetCamera resets the
    // follow controller.
    _justReset = false;
  }
  endFrames();
  endCameraDebug();
}

void eGameCamera::beginFrames() {
  for (int32_t i = 0; i < _count; ++i)
    if (eCameraTarget* t = entry(i).target) t->beginFrame();
}

void eGameCamera::endFrames() {
  for (int32_t i = 0; i < _count; ++i)
    if (eCameraTarget* t = entry(i).target) t->endFrame();
}

// The zone hint is handed over before the target is queried and the controller is reset, so the
// reset sees the zone. A path camera already shown is retargeted to the new follow target.
void eGameCamera::activateFollowCtrl() {
  if (!_pendingCtrl) return;
  _followCtrl = _pendingCtrl;
  _pendingCtrl = nullptr;
  handOverHint();
  _followTarget = _followCtrl->queryTarget(&eCameraTarget::typeInfo);
  _followCtrl->reset(this);
  if (eCamera* slave = currentSlaveCamera())
    if (ePathCamCtrl* path = eKindCast<ePathCamCtrl>(slave->_controller.get())) path->setTarget(_followTarget);
  // A cut request replaces the ring with one finished follow entry.
  if (_cutOnActivate) resetRing(followEntry(0));
}

void eGameCamera::requestFollowCtrl(eCameraCtrl2* controller, bool cut) {
  // Compares with the pending controller if there is one, so a repeated request changes nothing
  // and a later request overwrites an earlier pending one.
  eCameraCtrl2* effective = _pendingCtrl ? _pendingCtrl : _followCtrl;
  if (controller == effective) return;
  _pendingCtrl = controller;
  _cutOnActivate = cut;
}

// Progress is elapsed clock over duration, capped at 1. Entries without a duration keep the
// progress they were given.
void eGameCamera::blendSources(float step, float fraction) {
  // Retire: the newest finished entry becomes the base.
  if (_count > 1) {
    int32_t finished = 0;
    for (int32_t i = 1; i < _count; ++i) {
      Source& s = entry(i);
      if (s.duration > 0) {
        const float elapsed = _clock - s.start;
        s.progress = elapsed > s.duration ? 1 : elapsed / s.duration;
      }
      if (s.progress == 1) finished = i;
    }
    // Everything older than the newest finished entry is dropped. For example, with three entries
    // and entry 2 finished, _start moves by 2 and one entry remains.
    _start += finished;
    _count -= finished;
  }

  ePoint3 lookAt, eye;
  // A snapshot, because blendToCamera inside the loop can append an entry.
  const int32_t count = _count;
  for (int32_t k = 0; k < count; ++k) {
    Source& s = entry(k);
    // Entries of one source share its eye; of one view, its look-at point.
    const Source* sameSource = nullptr;
    const Source* sameView = nullptr;
    // An earlier entry of the same source lends its eye. For a targeted entry, an earlier
    // targetless entry of the same source lends its look-at; for a targetless camera, an earlier
    // targetless camera with the same _lookAtNode does.
    for (int32_t j = 0; j < k && !(sameSource && sameView); ++j) {
      const Source& o = entry(j);
      if (!sameSource && o.source() == s.source()) sameSource = &o;
      if (!sameView) {
        const bool view = s.target ? o.source() == s.source() && !o.target
                                   : !o.target && s.camera && s.camera->_lookAtNode && o.camera &&
                                         o.camera->_lookAtNode == s.camera->_lookAtNode;
        if (view) sameView = &o;
      }
    }
    if (sameView) {
      s.lookAt = sameView->lookAt;
    } else if (s.target) {
      // A target is updated at most once per view per sub-step.
      s.target->update(step, fraction);
      s.lookAt = s.target->getLookAtPoint();
    }
    if (sameSource)
      s.eye = sameSource->eye;
    else if (stepEye(s, step) && k == count - 1)
      blendToCamera(nullptr, 0);  // the path has ended: back to the follow controller
    if (k == 0) {
      lookAt = s.lookAt;
      eye = s.eye;
    } else {
      // Each later entry pulls the running look-at and eye toward its own by a weight eased from
      // its progress.
      const float w = easeInOut(s.progress, 0.5f, 0.5f);
      lookAt = lookAt + (s.lookAt - lookAt) * w;
      eye = eye + (s.eye - eye) * w;
    }
  }

  eSRP local = getLocal();
  local.position = eye;
  setLocal(local);
  const Source& newest = entry(_count - 1);
  // The newest entry decides the orientation: its target orients the camera, otherwise the camera
  // looks from the eye to the blended look-at point.
  if (newest.target) {
    newest.target->orientCamera(this, lookAt);
  } else {
    ePoint3 d = lookAt - eye;
    d.normalize();
    eObserver::lookAt(d);
  }
  // The clock advances once per sub-step; entry start times and shake progress are measured on it.
  _clock += step;
}

bool eGameCamera::stepEye(Source& s, float step) {
  if (s.isFollow()) {
    s.follow->update(this, step, _clock);
    s.eye = s.follow->getEye();
    return false;
  }
  // The slave camera's controller moves this camera; without one its own place is shown.
  if (eCameraCtrl* control = s.camera->_controller) {
    control->updateObserver(this, step, _clock);
    s.eye = getLocal().position;
  } else {
    s.eye = s.camera->getWorld().position;
  }
  // Targeted entries take their look-at from the target in blendSources; here they only report
  // whether the path has ended.
  if (s.target) {
    ePathCamCtrl* path = eKindCast<ePathCamCtrl>(s.camera->_controller.get());
    return path && path->isAtEnd();
  }
  if (eNode* node = s.camera->_lookAtNode) {
    eTransform* t = eKindCast<eTransform>(node);
    // A look-at node that is not a transform makes the camera look at its own eye.
    s.lookAt = t ? t->getWorld().position : s.eye;
  } else {
    // Uses this master's forward after the controller has moved it.
    ePoint3 forward = _forward;
    forward.normalize();
    s.lookAt = s.eye + forward * s.camera->_lookDistance;
  }
  return false;
}

eGameCamera::Source eGameCamera::followEntry(float duration) {
  Source s;
  s.follow = _followCtrl;
  s.target = _followTarget;
  s.start = _clock;
  s.duration = duration;
  return s;
}

eGameCamera::Source eGameCamera::cameraEntry(eCamera* camera, float duration) {
  Source s;
  s.control = camera->_controller;
  s.target = camera->_lookAtTarget ? _followTarget : nullptr;
  s.camera = camera;
  s.start = _clock;
  s.duration = duration;
  return s;
}

void eGameCamera::append(const Source& s) {
  // A zero or negative duration is a cut: the ring is replaced.
  if (s.duration <= 0) {
    resetRing(s);
    return;
  }
  // Eight overlapping blends: the oldest goes first.
  if (_count == kRingSize) {
    ++_start;
    --_count;
  }
  Source& slot = _ring[(_start + _count) % kRingSize];
  slot = s;
  slot.progress = 0;
  ++_count;
}

// The single entry is marked finished, so the next retire pass keeps it as the base.
void eGameCamera::resetRing(const Source& s) {
  _start = 0;
  _count = 1;
  _ring[0] = s;
  _ring[0].progress = 1;
}

eCamera* eGameCamera::currentSlaveCamera() const {
  // The newest entry's camera, which is null for a follow entry.
  return _count > 0 ? _ring[(_start + _count - 1) % kRingSize].camera : nullptr;
}

void eGameCamera::prepareSearch(eCamera* camera, int32_t search) {
  ePathCamCtrl* path = eKindCast<ePathCamCtrl>(camera->_controller.get());
  if (!path) return;
  // Activates a pending follow controller first, so the path aims at the current follow target.
  activateFollowCtrl();
  path->setTarget(_followTarget);
  path->startSearch(this, search);
}

void eGameCamera::blendToCamera(eCamera* camera, int32_t search) {
  if (camera) {
    // Blending to the newest slave camera again is ignored.
    if (camera == currentSlaveCamera()) return;
    prepareSearch(camera, search);
    append(cameraEntry(camera, kBlendDuration));
    return;
  }
  if (!_followCtrl) return;
  bool targetShown = false, followShown = false;
  for (int32_t i = 0; i < _count; ++i) {
    const Source& s = entry(i);
    targetShown |= _followTarget && s.target == _followTarget;
    followShown |= s.isFollow() && s.follow == _followCtrl;
  }
  // hardReset runs when no entry still shows the follow target, and takeOver runs when no entry
  // shows the controller, before the follow blend starts.
  if (!targetShown) _followCtrl->hardReset();
  if (!followShown) _followCtrl->takeOver(this);
  append(followEntry(kBlendDuration));
}

void eGameCamera::cutToCamera(eCamera* camera, int32_t search) {
  // The target's filter is cleared on every cut.
  if (_followTarget) _followTarget->clearFilter();
  if (camera) {
    prepareSearch(camera, search);
    resetRing(cameraEntry(camera, 0));
    // Cutting away ends the first-person view.
    if (_followCtrl) _followCtrl->cancelSubjective(camera);
    return;
  }
  if (!_followCtrl) return;
  _followCtrl->reset(this);
  resetRing(followEntry(0));
}

void eGameCamera::cutToGameCamera() {
  if (_followCtrl) cutToCamera(nullptr, 0);
}

void eGameCamera::startShake(float amplitude) {
  _shakeTime = 0;
  _shakeAmplitude = amplitude;
}

void eGameCamera::shakeStep(float step) {
  // Idle once the shake time passes _shakeDuration.
  if (_shakeTime > _shakeDuration) return;
  const ePoint3 p = _shakeCtrl ? _shakeCtrl->evaluate(_shakeTime) : ePoint3();
  const float a = _shakeAmplitude;
  eSRP local = getLocal();
  // Each axis of the curve is scaled by the amplitude and the matching component of forward. With
  // forward (0, 1, 0), only the y offset moves the camera.
  local.position = local.position + ePoint3(p.x * a * _forward.x, p.y * a * _forward.y, p.z * a * _forward.z);
  setLocal(local);
  _shakeTime += step;
}

void eGameCamera::enterHint(eCameraZonePacket* packet, eNode* zone) {
  beginCameraDebug();
  std::cout << "[MC]." << "enterCameraZone" << ": " << (zone ? zone->getPath().c_str() : "") << " [h: " << packet->h
            << ", " << "r: " << packet->r;
  static const char* const kKinds[] = {nullptr, ", HP:  ", ", HMP: ", ", HV:  "};
  // Kinds 1 to 3 also print the packet's point.
  if (packet->kind >= 1 && packet->kind <= 3) std::cout << kKinds[packet->kind] << packet->point;
  std::cout << "]" << std::endl;
  _hints.push_back(Hint{packet, zone});
  handOverHint();
  endCameraDebug();
}

void eGameCamera::leaveHint(eNode* zone) {
  beginCameraDebug();
  std::cout << "[MC]." << "leaveCameraZone" << ": " << (zone ? zone->getPath().c_str() : "") << std::endl;
  if (!_hints.empty()) {
    // Only the top hint can be popped. Leaving any other zone clears the whole stack.
    if (_hints.back().zone.get() == zone) {
      _hints.pop_back();
    } else {
      std::cout << "[MC]::leaveHint(): Unable to pop. clearing everyting." << std::endl;
      _hints.clear();
    }
  }
  handOverHint();
  endCameraDebug();
}

void eGameCamera::disableHintZone() {
  if (_hints.empty()) return;
  // Holds its own reference so the zone outlives the pop, then sends it "disable" with this camera
  // as sender.
  const eRef<eNode> zone = _hints.back().zone.get();
  leaveHint(zone);
  if (zone) {
    const eRef<eMsg> disable = new eMsg(eString("disable"));
    disable->_sender = this;
    zone->handleMessage(disable);
  }
}

// The controller always gets the top hint, or null when the stack is empty.
void eGameCamera::handOverHint() {
  if (!_followCtrl) return;
  if (_hints.empty()) {
    _followCtrl->setCameraZone(nullptr, nullptr);
    return;
  }
  const Hint& top = _hints.back();
  _followCtrl->setCameraZone(top.packet, enclosingTransform(top.zone));
  if (_justReset) _followCtrl->reset(this);
}

void eGameCamera::sampleInput() {
  const bool newestFollows = _count > 0 && entry(_count - 1).isFollow();
  eCameraCtrl2* manual = newestFollows ? entry(_count - 1).follow : nullptr;
  const bool subjective = manual && manual->isSubjective();
  // In the first-person view the left stick drives X and Y (Y tripled) and the right stick's Y
  // drives Z. Otherwise the right stick drives X and Y negated, and Z reads 0.
  shiftIn(_historyX, subjective ? deadZone(getPadLeftX(), kDeadZone) : -deadZone(getPadRightX(), kDeadZone));
  shiftIn(_historyY, subjective ? deadZone(getPadLeftY(), kDeadZone) * 3 : -deadZone(getPadRightY(), kDeadZone));
  shiftIn(_historyZ, -deadZone(subjective ? getPadRightY() : 0, kDeadZone));
  _manualX = weighted(_historyX);
  _manualY = weighted(_historyY);
  _manualZ = weighted(_historyZ);

  const bool held = isPadButtonDown(kSteerButtons[0]) || isPadButtonDown(kSteerButtons[1]);
  // _steerPressed is true only on the sample where a steer button goes down; _noSteerButton
  // remembers that both were up before.
  if (!held) {
    _steerPressed = false;
    _noSteerButton = true;
  } else {
    _steerPressed = _noSteerButton;
    _noSteerButton = false;
  }

  if (menuWasActive) return;
  const bool movedX = std::fabs(_manualX) > 0.001f;
  const bool movedY = std::fabs(_manualY) > 0.001f;
  // After a menu or without input, the icon state is left as it is.
  if (!(movedX || movedY || _steerPressed)) return;
  if (!manual) {
    _iconState = kIconShown;
  } else if (manual->mayShowSteerIcon()) {
    const bool canX = manual->canSteerX(), canY = manual->canSteerY();
    // The icon shows when input moves an axis the controller cannot steer. Without a follow
    // controller newest, it shows on any input.
    if ((movedX && !canX) || (movedY && !canY) || (_steerPressed && (!canX || !canY))) _iconState = kIconShown;
  }
}

void eGameCamera::stepIcon(float dt) {
  // State 0 hides the icon. A positive state raises the time to it and then turns negative; the
  // time then decays to 0, where the sine gives alpha 0.
  if (_iconState == 0) {
    _iconAlpha = 0;
  } else {
    if (_iconState > 0) {
      _iconTime = std::min(_iconTime + dt, _iconState);
      if (_iconTime >= _iconState) _iconState = -_iconState;
    } else {
      _iconTime = std::max(_iconTime - dt, 0.f);
    }
    _iconAlpha = _iconTime < kIconFadeTime ? std::sin(_iconTime * kHalfPi / kIconFadeTime) : 1;
  }
  if (_icon) _icon->setAlpha(_iconAlpha);
}

void eGameCamera::createSteeringIcon() {
  if (_icon) return;
  eScene* scene = eScene::getCurrent();
  // Fatal unless the current scene has an "OrthoNode" group to hold the overlay.
  eGroup* overlay = scene ? eKindCast<eGroup>(scene->findChild(eString("OrthoNode"))) : nullptr;
  if (!overlay) E_FATAL("no ortho 2D");
  eRef<eEnvironment> icon = new eEnvironment(eString("UntitledEnvironment"));
  icon->setName(eString(kIconName));
  icon->_flags &= ~NF_UPDATED;
  icon->setAlpha(0);
  const eRef<eBitmap> bitmap = eKindCast<eBitmap>(Cache::getShared(eString(kIconBitmap), eBitmap::loadShared).get());
  eMaterial* material = new eMaterial(new eTexture(bitmap.get()));
  material->_flags = (material->_flags | 0x1 | 0x2) & ~0x4u;
  egeo::Plane* plane = new egeo::Plane(eString("Plane"), nullptr, material, 32, 32, true, 1, 2);
  plane->setALBox(nullptr);
  eGeoSet* set = plane->getGeoSet();
  eGeoArray<ePoint4>& positions = *set->_positions[0];
  for (int32_t i = 0; i < positions.count; ++i) {
    // Moves the 32 × 32 plane to (304, 50) in the overlay's coordinates.
    positions[i].x += 304;
    positions[i].y += 50;
  }
  if (set->_colors)
    for (int32_t i = 0; i < set->_colors->count; ++i) (*set->_colors)[i] = ePoint4(1, 1, 1, 1);
  icon->attachChild(plane, -1);
  overlay->attachChild(icon, -1);
  _icon = icon;
}

void eGameCamera::removeSteeringIcon() {
  if (!_icon) return;
  _icon->detachFromParent();
  _icon = nullptr;
}

void eGameCamera::reset(eAnimate* ctx) {
  beginCameraDebug();
  eCamera::reset(ctx);
  activateFollowCtrl();
  // Clears input history and the steer-button edge state, then runs one zero-length blend with
  // fraction 1 so the pose matches the sources at once.
  _manualX = _manualY = _manualZ = 0;
  std::fill(std::begin(_historyX), std::end(_historyX), 0.f);
  std::fill(std::begin(_historyY), std::end(_historyY), 0.f);
  std::fill(std::begin(_historyZ), std::end(_historyZ), 0.f);
  _steerPressed = false;
  _noSteerButton = true;
  if (_count > 0) {
    beginFrames();
    blendSources(0, 1);
    endFrames();
  }
  endCameraDebug();
}

// The swap releases the hint storage. With the ring empty, masterCamera stops with a fatal error
// until something is cut or made current again.
void eGameCamera::resetCamera() {
  beginCameraDebug();
  _clock = 0;
  _justReset = true;
  // The swap releases the hint storage.
  std::vector<Hint>().swap(_hints);
  _secondTargets.clear();
  _followCtrl = nullptr;
  _pendingCtrl = nullptr;
  _iconTime = 0;
  _iconState = 0;
  _count = 0;
  _start = 0;
  endCameraDebug();
}

// When debug turns on, the current pose becomes the game pose. Each call saves the shown pose and
// puts the game pose back, so the cameras compute from it; endCameraDebug saves the result and
// restores the shown pose.
void eGameCamera::beginCameraDebug() {
  DebugCamera& d = theDebugCamera;
  d.active = isCameraDebugOn();
  if (!d.active) return;
  // Nested calls only print a warning; the depth still rises.
  if (++d.depth > 1) std::cout << "WARNING: eGameCamera::beginCameraDebug(): ( _debugDepth > 1 )" << std::endl;
  if (d.active != d.previous) d.game = poseOf(*this);
  d.shown = poseOf(*this);
  setPose(*this, d.game);
}

void eGameCamera::endCameraDebug() {
  DebugCamera& d = theDebugCamera;
  if (!d.active) return;
  d.game = poseOf(*this);
  setPose(*this, d.shown);
  --d.depth;
  d.previous = d.active;
}

namespace {

eGameCamera* gameCameraOf(eObserver* observer) { return eKindCast<eGameCamera>(observer); }

}  // namespace

// Registers the hooks that create, cut, reset and switch the debug view of a master camera.
// Observers that are not eGameCamera are ignored.
void installGameCameraHooks() {
  theCameraHooks.createGameCamera = [](const char* name) -> eObserver* { return new eGameCamera(eString(name)); };
  theCameraHooks.cutToGameCamera = [](eObserver* camera) {
    if (eGameCamera* c = gameCameraOf(camera)) c->cutToGameCamera();
  };
  theCameraHooks.reset = [](eObserver* camera) {
    if (eGameCamera* c = gameCameraOf(camera)) c->resetCamera();
  };
  theCameraHooks.debugCameraOn = [](eObserver* camera) {
    if (eGameCamera* c = gameCameraOf(camera)) c->clearController();
  };
  theCameraHooks.debugCameraOff = [](eObserver* camera, int32_t) {
    if (eGameCamera* c = gameCameraOf(camera)) c->setController(nullptr);
  };
  theCameraHooks.isCameraDebugOn = isCameraDebugOn;
}
