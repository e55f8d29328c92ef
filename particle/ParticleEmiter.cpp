/*
 * Implements the emitter base: script commands, construction and cloning, the per-frame advance,
 * the kill and emit controls, and the archive record. Control reaches advance from update for
 * one-shot clocks and from innerDraw for looping ones. advance copies the parent transform's
 * place, sets the distance fade through updateLOD, moves _ctrl and asks each eParticleSet child to
 * spawn. _paused gates both advancing and drawing. setPaused, kill and update switch the node, and
 * a parent it is the sole child of, on and off through enableWithParent.
 */
#include "particle/ParticleEmiter.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "app/Application.h"
#include "audio/EmitterKinds.h"
#include "audio/SoundDevice.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/math/Random.h"
#include "particle/ParticleLibrary.h"
#include "particle/ParticleSet.h"
#include "render/DrawContext.h"
#include "render/Observer.h"
#include "scene/DebugKeys.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eParticleEmiter, "eParticleEmiter", 0x0001E000, &eGroup::typeInfo, abstract,
               eParticleEmiter::dispatcher)

namespace {

// Announced in this order to an enumeration message, and each one is handled by name in
// dispatcher.
constexpr const char* kCommands[] = {"play", "restartThenPlay", "finishEmit", "startEmit", "kill", "stopEmit"};

// Angles beyond 0..360 degrees would index past the sine table.
float clampedAngle(float degrees) {
  // The negated test also maps NaN to 0. For example, -5 gives 0 and 400 gives 360.
  if (!(degrees > 0)) return 0;
  return std::min(degrees, 360.0f);
}

// The archive versions that added the paused byte and the linked sound.
constexpr int32_t kPausedVersion = 71;
constexpr int32_t kSoundVersion = 105;

}  // namespace

int32_t eParticleEmiter::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    for (const char* command : kCommands) e->enumMessage(command, nullptr);
    // After listing its own commands, the emitter forwards the enumeration to the group so the
    // group's messages are listed too.
    return eGroup::dispatcher(object, message);
  }
  eParticleEmiter* self = static_cast<eParticleEmiter*>(object);
  if (!self) return eGroup::dispatcher(object, message);
  if (message->is("play")) {
    self->setPaused(false);
  } else if (message->is("restartThenPlay")) {
    self->restartThenPlay();
  } else if (message->is("finishEmit")) {
    self->finishEmit();
  } else if (message->is("startEmit")) {
    self->setPaused(false);
    self->startEmit();
  } else if (message->is("kill")) {
    self->kill(false);
  } else if (message->is("stopEmit")) {
    // kill sets paused to _stopped, so the explicit pause afterwards leaves the emitter paused
    // either way.
    self->kill(false);
    self->setPaused(true);
  } else {
    return eGroup::dispatcher(object, message);
  }
  // Every command handled here answers 1; anything else gets the group's answer.
  return 1;
}

// Each emitter starts its frame counter at a random value from 0 to 1023.
eParticleEmiter::eParticleEmiter() : _frameCounter(int32_t(nextRandom() * 1024)) {
  setBoundSphere(eSphere{{0, 0, 0}, 128});
  setStaticBound(true);
}

eParticleEmiter::eParticleEmiter(const eParticleEmiter& source, eCloner& cloner)
    : eGroup(source, cloner),
      _coneAngle(source._coneAngle),
      _azimuthRange(source._azimuthRange),
      _worldRotation(source._worldRotation),
      _worldScale(source._worldScale),
      _stopped(source._stopped),
      _paused(source._paused),
      _lodLevel(source._lodLevel),
      _distanceFade(source._distanceFade),
      _nearDistance(source._nearDistance),
      _farDistance(source._farDistance),
      _frameCounter(int32_t(nextRandom() * 1024)),
      _soundName(source._soundName),
      _ownsSoundEmiter(source._ownsSoundEmiter) {
  // Members missing from the list keep their defaults, so the clone's _previousTime of -1 makes
  // its first advance take a step of 0.5.
  _ctrl = source._ctrl;
  // The clone of the linked child among the cloned children.
  _soundEmiter = cloner.cloneAs(source._soundEmiter.get());
}

eParticleEmiter::~eParticleEmiter() = default;

void eParticleEmiter::setConeAngle(float degrees) { _coneAngle = clampedAngle(degrees); }
void eParticleEmiter::setAzimuthRange(float degrees) { _azimuthRange = clampedAngle(degrees); }

void eParticleEmiter::enableWithParent(bool on, bool initially) {
  const uint32_t bits = initially ? NF_ENABLED | NF_INIT_ENABLED : NF_ENABLED;
  // The parent follows only when this node is its single child.
  const bool onlyChild = _parent && _parent->childCount() == 1;
  if (on) {
    setFlag(bits);
    if (onlyChild) _parent->setFlag(bits);
  } else {
    clearFlag(bits);
    if (onlyChild) _parent->clearFlag(bits);
  }
}

void eParticleEmiter::setPaused(bool paused) {
  _paused = paused;
  // Pausing does not disable the node here; update does that on its next run.
  if (!paused) enableWithParent(true, false);
}

void eParticleEmiter::setBoundFromBox(const eBox3& box) {
  if (box.isEmpty()) {
    setBoundSphere(eSphere{{0, 0, 0}, -1});
    return;
  }
  // The centre is the box's midpoint and the radius half the diagonal. For example, (0,0,0) to
  // (2,2,1) gives centre (1,1,0.5) and radius 1.5.
  setBoundSphere(eSphere{(box.min + box.max) * 0.5f, (box.max - box.min).length() * 0.5f});
}

void eParticleEmiter::update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) {
  eGroup::update(ctx, dt, time, parentWorld, parentChanged);
  if (!_ctrl._loop && !_paused) advance(time, getParentTransform());
  // A finished one-shot effect stays off until a kill or restart.
  if (_ctrl.isFinished() || _paused) enableWithParent(false, false);
}

void eParticleEmiter::innerDraw(eDrawContext& ctx) {
  // A paused looping emitter still calls advance, which then only updates its time bookkeeping,
  // and its children are not drawn.
  if (_ctrl._loop) advance(ctx._animTime, ctx.getTransform());
  if (!_paused) eGroup::innerDraw(ctx);
}

void eParticleEmiter::begin() {
  eGroup::begin();
  if (!getParentTransform())
    std::clog << "eParticleEmiter \"" << _name.c_str() << "\": no transform above it; it emits at the origin"
              << std::endl;
  // The sample is fetched here so it is loaded before the first restart plays it.
  if (!_soundName.isEmpty()) eAudio::getSample(_soundName.c_str());
}

void eParticleEmiter::reset(eAnimate*) { kill(true); }

void eParticleEmiter::copyTransform(eTransform* transform) {
  if (!transform) {
    _position = _previousPosition = ePoint3();
    _worldRotation = eQuat::identity();
    _worldScale = 1;
    return;
  }
  _position = transform->_world.position;
  _previousPosition = transform->_prevWorld.position;
  _worldRotation = transform->_world.rotation;
  _worldScale = transform->_world.scale;
}

void eParticleEmiter::advance(float time, eTransform* transform) {
  eApplication* application = theApplication;
  _otherScene = application && application->_scene.get() != eScene::getCurrent();
  // For example, with a previous time of 10, a time of 10.0004 gives a step of 0.001 and a time of
  // 13 gives a step of 1.
  if (_previousTime < 0) {
    _previousTime = time;
    _step = 0.5f;
  } else {
    _step = std::clamp(time - _previousTime, 0.001f, 1.0f);
    _previousTime = time;
  }
  // The time is recorded even while paused, so unpausing measures the step from the last call
  // rather than from before the pause.
  if (_paused) return;
  copyTransform(transform);
  updateLOD(_position, _worldScale);
  _ctrl.setScale(_worldScale);
  _ctrl.advance(_step);
  // Nothing in this file clears _advanced once it is set.
  _advanced = true;
  for (int32_t i = 0; i < _children.count; ++i)
    if (eParticleSet* set = eKindCast<eParticleSet>(_children[i].get())) set->spawn(*this, _ctrl.getOutputs());
  // Wraps round: a stored count may stand at any value.
  _frameCounter = int32_t(uint32_t(_frameCounter) + 1u);
}

void eParticleEmiter::updateLOD(const ePoint3& position, float scale) {
  _lodLevel = 0;
  // getApplicationObserver is tested before the call, so a null observer hook gives a fade of 0.
  eObserver* observer = getApplicationObserver ? getApplicationObserver() : nullptr;
  if (_otherScene || !observer) {
    _distanceFade = 0;
    return;
  }
  const float d = (position - observer->_local.position).length();
  const float s = std::abs(scale);
  // For example, with near 100, far 300 and scale 2 the ramp is 400, so a distance of 400 gives
  // (400-200)/400 = 0.5.
  const float ramp = s * (_farDistance - _nearDistance);
  if (d < _nearDistance * s)
    _distanceFade = 0;
  else if (d > _farDistance * s || !(ramp > 0))
    _distanceFade = 1;  // an empty ramp (far not beyond near) fades fully from the near distance on
  else
    _distanceFade = (d - _nearDistance * s) / ramp;
}

bool eParticleEmiter::beginPrewarm() {
  eTransform* transform = getParentTransform();
  // Prewarming needs a transform and an emitter that is not stopped; the clock is cleared and the
  // place copied before the sets prewarm.
  if (!transform || _stopped) return false;
  _ctrl.clear();
  copyTransform(transform);
  return true;
}

void eParticleEmiter::reanchor() {
  eTransform* transform = getParentTransform();
  if (!transform) return;
  eTransform* above = transform->getParentTransform();
  // The world place is rebuilt from the local one and the world place above it, or the local one
  // alone at the top.
  transform->_world = above ? transform->_local * above->_world : transform->_local;
  transform->_prevWorld = transform->_world;
}

void eParticleEmiter::finishEmit() {
  for (int32_t i = 0; i < _children.count; ++i)
    if (eParticleSet* set = eKindCast<eParticleSet>(_children[i].get())) set->finishEmit();
}

void eParticleEmiter::startEmit() {
  reanchor();
  for (int32_t i = 0; i < _children.count; ++i)
    if (eParticleSet* set = eKindCast<eParticleSet>(_children[i].get())) set->startEmit(_ctrl.getOutputs());
}

void eParticleEmiter::restartThenPlay() {
  reanchor();
  kill(false);
  setPaused(false);
  // The sound plays only when a sound emitter is linked and a name is set.
  if (_soundEmiter && !_soundName.isEmpty()) _soundEmiter->play(eAudio::getSample(_soundName.c_str()), 1, 1, 0);
}

void eParticleEmiter::kill(bool restart) {
  _ctrl.clear();
  setPaused(_stopped);
  _previousTime = -1;
  _step = 0.5f;
  // The qualified call skips this class's reset override, which would call kill again.
  eNode::reset(nullptr);
  for (int32_t i = 0; i < _children.count; ++i) {
    _children[i]->reset(nullptr);
    if (eParticleSet* set = eKindCast<eParticleSet>(_children[i].get())) set->resetParticles(restart);
  }
  // A paused emitter, which here means a stopped one, is also marked as initially disabled.
  if (_paused) enableWithParent(false, true);
}

void eParticleEmiter::copySettings(const eParticleEmiter& other) {
  _soundName = other._soundName;
  _coneAngle = other._coneAngle;
  _azimuthRange = other._azimuthRange;
  _position = other._position;
  _previousPosition = other._previousPosition;
  // The rotation, scale, stopped flag and sound link are not copied.
  _ctrl = other._ctrl;
  _paused = other._paused;
  _lodLevel = other._lodLevel;
  _distanceFade = other._distanceFade;
  _nearDistance = other._nearDistance;
  _farDistance = other._farDistance;
}

void eParticleEmiter::attachSoundEmiter() {
  removeSoundEmiter();
  _soundEmiter = new eSndEmiterOmni;
  attachChild(_soundEmiter, -1);
  _ownsSoundEmiter = true;
}

void eParticleEmiter::removeSoundEmiter() {
  // Detaches only a linked node that still has a parent; ownership is cleared either way.
  if (_soundEmiter && _soundEmiter->getParent()) _soundEmiter->detachFromParent();
  _soundEmiter = nullptr;
  _ownsSoundEmiter = false;
}

bool eParticleEmiter::showsShape() { return isDebugKeyOn('?'); }

ePoint3 eParticleEmiter::coneDirection() {
  // Both indices stay below 3600: the draws are below 1 and the angles at most 360.
  const int32_t ia = int32_t(nextRandom() * _azimuthRange * 10);
  const int32_t ic = int32_t(nextRandom() * _coneAngle * 10);
  const float* s = particleSineTable;
  // Entry i+900 is the sine 90 degrees further on, which is the cosine, so d is the unit vector
  // (cos a sin c, sin a sin c, cos c) around +z.
  const ePoint3 d(s[ia + 900] * s[ic], s[ia] * s[ic], s[ic + 900]);
  return _worldRotation.rotate(d);
}

void eParticleEmiter::serialize(eArchive& ar) {
  eGroup::serialize(ar);
  const bool loading = ar.isLoading();
  // The field order here is the record layout, so reading and writing must keep it in step.
  ar.serialize(_previousTime);
  ar.serialize(_step);
  ar.serialize(_coneAngle);
  ar.serialize(_azimuthRange);
  ar.serialize(_position);
  _ctrl.serialize(ar);
  // The clock's place in the cycle is its time modulo the duration.
  if (loading && !(std::isfinite(_ctrl._time) && _ctrl._duration > 0 && std::isfinite(_ctrl._duration)))
    E_ARCHIVE_FATAL("%s: particle emitter \"%s\" has a clock at %g ticks in a cycle of %g ticks.", ar.displayName(),
                    _name.c_str(), double(_ctrl._time), double(_ctrl._duration));
  ar.serialize(_worldRotation);
  if (ar.version() >= kPausedVersion)
    ar.serialize(_paused);
  else if (loading)
    _paused = false;
  ar.serialize(_stopped);
  // On load, the stopped flag overrides the paused byte just read.
  if (loading) _paused = _stopped;
  ar.serialize(_lodLevel);
  ar.serialize(_nearDistance);
  ar.serialize(_farDistance);
  ar.serialize(_frameCounter);
  // One-shot effects wait for a command.
  if (!_ctrl._loop) {
    _stopped = true;
    setPaused(true);
  }
  if (ar.version() >= kSoundVersion) {
    ar.serialize(_ownsSoundEmiter);
    ar.serializeString(_soundName);
    ar.serializeRef(_soundEmiter);
    if (loading && _soundEmiter && _soundEmiter->getParent() != this) {
      // Only a child is linked: a link up the tree would hold the emitter's
      // own ancestor, and neither would ever be freed.
      std::clog << "eParticleEmiter \"" << _name.c_str() << "\": the linked sound emitter is no child; dropped"
                << std::endl;
      _soundEmiter = nullptr;
    }
    // A sound node nobody links is stale.
    if (loading && !_ownsSoundEmiter && !_soundEmiter)
      if (eNode* stale = findNodeByType(&eSndEmiter::typeInfo)) stale->detachFromParent();
  } else if (loading) {
    // Records before version 105 carry no sound, so any sound state held before the load is
    // cleared.
    _soundName = eString();
    _ownsSoundEmiter = false;
    _soundEmiter = nullptr;
  }
  if (loading) {
    // Clamping on load keeps a stored angle from indexing past the sine table in coneDirection.
    _coneAngle = clampedAngle(_coneAngle);
    _azimuthRange = clampedAngle(_azimuthRange);
  }
}
