/*
 * Rain built on the snow flake machinery. The constructor retunes the flake settings and
 * initFlakes greys the streaks. begin runs once per instance and starts the ambient sound with its
 * easing callback, builds the ring and splash pools, and builds the gathering box. Each update
 * recentres the box, traces one random column, and hands any hit to dropLanded, which moves an
 * index from a free list to an active list; ageDrops moves it back once its timer passes the life.
 * Pool indexes start free and only ever move between the two lists.
 */
#include "particle/Rain.h"

#include <cmath>
#include <iostream>

#include "app/GameServices.h"
#include "audio/SoundDevice.h"
#include "collision/ALBox.h"
#include "collision/FreeDirTrace.h"
#include "core/lang/Cloner.h"
#include "core/math/AxisAngle.h"
#include "core/math/Random.h"
#include "particle/ParticleEmiter.h"
#include "render/Environment.h"
#include "render/Observer.h"
#include "scene/Cache.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"
#include "scene/prepare.h"
#include "scene/proxies.h"

E_DEFINE_CLASS(eRainSoundCallback, "eRainSoundCallback", 0x09923456, &eSoundCallback::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eRain, "eRain", 0x0323A7F8, &eSnow::typeInfo, plain, eRain::dispatcher)

namespace {

constexpr const char* kRainSample = "ambients//rain.wav";
constexpr const char* kRingFile = "rainDrop.ar";
constexpr const char* kSplashFile = "particle/deszcz_krople.ar";
// The box that gathers what drops may hit, around the point between the
// hero and the observer.
constexpr eBox3 kDropBox{{-612, -512, -400}, {512, 512, 150}};
// A drop column runs from this far above the box's top to this far below it.
constexpr float kTraceAbove = 144;
constexpr float kTraceBelow = 1024;
// Rings and splashes sit this far above the hit.
constexpr float kDropLift = 10;
// New rings only while the rain is nearly fully visible.
constexpr float kRingAlpha = 0.95f;

}  // namespace

bool eRainSoundCallback::update(eSound* sound, eAnimate*, float, float time) {
  if (_currentVolume == _targetVolume) return true;
  // Eases a tenth of the gap per update. From 0 toward 1 it gives 0.1, 0.19, 0.271, and so on,
  // reaching about 0.9 after 22 updates.
  _currentVolume = 0.9f * _currentVolume + 0.1f * _targetVolume;
  // Two degrees a tick: the wobble repeats every 180 ticks.
  sound->setVolume((0.79f + 0.2f * flakeSin(2 * time)) * _currentVolume);
  return true;
}

int32_t eRain::dispatcher(eObject* object, eMsg* message) { return eSnow::dispatcher(object, message); }

// eSnow's constructor has already run, so these seven assignments replace its defaults; every
// other flake setting keeps the snow value.
eRain::eRain() {
  _flakeCount = 500;
  _groupSize = 200;
  _cycleLength = 60;
  _fallAcceleration = 0.00072f;
  _boxSize = 1300;
  _verticalOffset = 0.1f;
  _speedSpread = 0.0045f;
}

eRain::~eRain() = default;

// Only the eSnow part is copied. The sound callback stays null, so begin on the clone passes its
// guard and builds its own pools, box, group and sound.
eRain::eRain(const eRain& source, eCloner& cloner) : eSnow(source, cloner) {}

eObject* eRain::clone(eCloner& cloner) { return cloneFlakes(*this, cloner); }

ePoint3 eRain::groupDrift(float, int32_t) { return ePoint3(16, 8, 0); }

void eRain::initFlakes(bool flag) {
  eSnow::initFlakes(flag);
  const int32_t p = capacity();
  for (int32_t i = 0; i < p; ++i) {
    const float c = 0.8f + 0.2f * nextRandom();
    _particleColors[i] = ePoint4(c, c, c, 1);
    // w rises linearly from 12 for the first streak to just under 14 for the last; with p = 500,
    // index 250 gets 13.
    _particleCenters[i].w = 12 + 2 * float(i) / float(p);
    _particleRotations[i] = ePoint4(0, 0, 0, 1);
  }
}

void eRain::createMaterial() { installMaterial("misc/rainDrop.tga", eMaterial::TM_BLEND); }

void eRain::begin() {
  eSnow::begin();
  // Once: a scene's later begins keep the pools.
  if (_soundCallback) return;
  // Without a current scene there is no ambient emitter and no group attachment, but the pools and
  // the box are still built.
  eScene* scene = eScene::getCurrent();
  if (scene) _soundEmiter = eKindCast<eSndEmiter>(getSceneAmbientSoundEmitter(scene));
  eAudio::getSample(kRainSample);
  // Created even when no emitter was found, so the guard above still marks begin as done.
  _soundCallback = new eRainSoundCallback;
  if (_soundEmiter) _rainSound = _soundEmiter->playWithCallback(eAudio::getSample(kRainSample), _soundCallback);
  buildRings();
  buildSplashes();
  // The box collides with nothing: it only gathers the nodes it overlaps.
  new eALBox(this, kDropBox);
  setNoCollideFlags(255);
  setBox(kDropBox);
  // Made even without a scene. In that case it is never attached, but rings and splashes are still
  // placed under it.
  _rainGroup = new eEnvironment;
  _rainGroup->setName(eString("Rain group"));
  if (scene) scene->attachChild(_rainGroup, -1);
}

void eRain::buildRings() {
  eRef<eNode> loaded = eKindCast<eNode>(Cache::getPrivate(eString(kRingFile), loadSceneArchive).get());
  // Works on a clone of the cached node, so reparenting its mesh and clearing its box leave the
  // cached node as it was.
  eCloner cloner(1);
  eRef<eNode> copy = loaded ? cloner.cloneAs(loaded.get()) : nullptr;
  eRef<eTransform> ring = new eTransform(eString("rainDrop"), nullptr);
  ring->clearFlag(NF_UPDATED);
  // When the copy holds no eTriMesh, the ring is an empty transform that still cycles through the
  // pool.
  if (eTriMesh* mesh = eKindCast<eTriMesh>(copy ? findNode(copy, &eTriMesh::typeInfo) : nullptr)) {
    mesh->setALBox(nullptr);
    ring->attachChild(mesh, -1);
  }
  // The template is cloned 60 times and appended last as index 60. Each clone starts at the origin
  // with scale 0, so it stays invisible until a drop lands.
  for (int32_t i = 0; i < kRingCount - 1; ++i) {
    eCloner ringCloner(1);
    eRef<eTransform> clone = ringCloner.cloneAs(ring.get());
    clone->_local.position = ePoint3();
    clone->_local.scale = 0;
    prepareForDrawing(clone);
    _rings.append(clone);
    // The free list holds 0 to 60 in order. dropLanded takes from its end, so the first landing
    // uses ring 60, the template.
    _freeRings.append(i);
    _ringTimers.append(0);
  }
  prepareForDrawing(ring);
  _rings.append(ring);
  _freeRings.append(kRingCount - 1);
  _ringTimers.append(0);
}

void eRain::buildSplashes() {
  eRef<eNode> loaded = eKindCast<eNode>(Cache::getPrivate(eString(kSplashFile), loadSceneArchive).get());
  eCloner cloner(1);
  eRef<eNode> copy = loaded ? cloner.cloneAs(loaded.get()) : nullptr;
  eRef<eTransform> splash = new eTransform(eString("rainDropParticles"), nullptr);
  splash->setFlag(NF_UPDATED);
  // dropLanded looks for the emitter as child 0 of a splash, so the archive's root node itself
  // must be the eParticleEmiter.
  if (copy) splash->attachChild(copy, -1);
  for (int32_t i = 0; i < kSplashCount - 1; ++i) {
    eCloner splashCloner(1);
    eRef<eTransform> clone = splashCloner.cloneAs(splash.get());
    clone->_local.position = ePoint3();
    clone->_local.scale = 0;
    prepareForDrawing(clone);
    _splashes.append(clone);
    _freeSplashes.append(i);
    _splashTimers.append(0);
  }
  _splashes.append(splash);
  _freeSplashes.append(kSplashCount - 1);
  _splashTimers.append(0);
}

void eRain::reset(eAnimate* ctx) {
  eGeometry::reset(ctx);
  _soundStarted = false;
  setFlag(NF_UPDATED);
}

void eRain::startSound() {
  if (_soundEmiter) _rainSound = _soundEmiter->playWithCallback(eAudio::getSample(kRainSample), _soundCallback);
  // Set even without an emitter, so a missing emitter is tried once per reset, not every tick.
  _soundStarted = true;
}

void eRain::update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) {
  // The base update runs first, so the streaks move even when the early returns below skip the
  // drops.
  eParticleGeometry::update(ctx, dt, time, parentWorld, parentChanged);
  eObserver* observer = getApplicationObserver ? getApplicationObserver() : nullptr;
  if (!observer) return;
  eTransform* hero = eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
  if (!hero) return;
  if (!_soundStarted) startSound();
  // The callback eases toward this target on each of its own updates, so the sound follows the
  // rain's visibility.
  if (_soundCallback) _soundCallback->_targetVolume = _systemAlpha;
  // Without begin there is no box to trace in; the drops already falling
  // still age.
  if (_albox) {
    const ePoint3 h = hero->getWorld().position;
    const ePoint3 o = observer->getLocal().position;
    // The centre is halfway between hero and observer in x and y, at the observer's height. A hero
    // at (0, 0) and an observer at (100, 200, 50) give (50, 100, 50).
    _albox->setCentre(ePoint3((h.x + o.x) / 2, (h.y + o.y) / 2, o.z));
    const ePoint3 lo = _albox->getMin();
    const ePoint3 hi = _albox->getMax();
    // Two draws are taken per tick while the box exists: u2 picks x and u1 picks y.
    const float u1 = nextRandom();
    const float u2 = nextRandom();
    const float x = lo.x + (hi.x - lo.x) * u2;
    const float y = lo.y + (hi.y - lo.y) * u1;
    eVerticalTrace trace;
    // If hi.z is 150, the column runs from 294 down to -874.
    trace._from = ePoint3(x, y, hi.z + kTraceAbove);
    trace._to = ePoint3(x, y, hi.z - kTraceBelow);
    // Every crossing lies below the limits: the highest is the ground.
    trace._ceilingLimit = trace._groundLimit = trace._from.z + 1;
    trace.iterateColliders(_albox);
    // No ground under the column means no drop this tick.
    if (trace.hasGround()) dropLanded(trace._groundPoint, trace._groundNormal);
  }
  ageDrops(dt);
}

eQuat rainRingRotation(const ePoint3& normal) {
  // Flipping a downward normal makes (0, 0, -1) and (0, 0, 1) give the same ring.
  const ePoint3 n = normal.z < 0 ? -normal : normal;
  // A turn about Y by minus the lean in x, then about X by the lean in y. Normal (0, 0, 1) gives
  // two zero angles; (1, 0, 1) gives -45 degrees about Y and none about X.
  const eQuat q1 = eAxisAngle{ePoint3(0, 1, 0), binaryAngleOfRadians(-std::atan2(n.x, n.z))}.toQuat();
  const eQuat q2 = eAxisAngle{ePoint3(1, 0, 0), binaryAngleOfRadians(std::atan2(n.y, std::fabs(n.z)))}.toQuat();
  eQuat q;
  q.setProduct(q1, q2);
  return q;
}

void eRain::attachToGroup(eTransform* drop) {
  if (!_rainGroup) return;
  // Detaching first puts a reused drop back at the end of the group's children instead of leaving
  // it where it was.
  if (drop->getParent() == _rainGroup.get()) _rainGroup->detachChild(drop);
  _rainGroup->attachChild(drop, -1);
}

void eRain::dropLanded(const ePoint3& point, const ePoint3& normal) {
  // The negated comparison also refuses a not-a-number alpha. A splash comes only after a ring was
  // placed.
  if (_freeRings.count == 0 || !(_systemAlpha > kRingAlpha)) return;
  const ePoint3 at = point + ePoint3(0, 0, kDropLift);
  // Takes the last free index, so the most recently freed ring is reused first.
  const int32_t r = _freeRings[_freeRings.count - 1];
  _freeRings.remove(_freeRings.count - 1);
  _activeRings.append(r);
  eTransform* ring = _rings[r];
  ring->_local.position = at;
  ring->_local.rotation = rainRingRotation(normal);
  ring->_local.scale = 1;
  _ringTimers[r] = 0;
  attachToGroup(ring);

  if (_freeSplashes.count == 0) return;
  const int32_t s = _freeSplashes[_freeSplashes.count - 1];
  eTransform* splash = _splashes[s];
  eParticleEmiter* emitter = splash->childCount() > 0 ? eKindCast<eParticleEmiter>(splash->childAt(0)) : nullptr;
  if (!emitter) {
    // Warns only once, but it returns on every landing and the splash index stays free.
    if (!_warnedSplash)
      std::clog << "eRain \"" << _name.c_str() << "\": " << kSplashFile
                << " holds no particle emitter first; no splashes" << std::endl;
    _warnedSplash = true;
    return;
  }
  _freeSplashes.remove(_freeSplashes.count - 1);
  _activeSplashes.append(s);
  splash->_local.position = at;
  splash->_local.rotation = eQuat::identity();
  // Each splash gets a random size between 0.8 and 1.1.
  splash->_local.scale = 0.8f + 0.3f * nextRandom();
  attachToGroup(splash);
  _splashTimers[s] = 0;
  emitter->restartThenPlay();
}

void eRain::ageDrops(float dt) {
  for (int32_t k = 0; k < _activeRings.count;) {
    const int32_t r = _activeRings[k];
    const float timer = _ringTimers[r] += dt;
    eTransform* ring = _rings[r];
    // The timer is compared after adding dt, so a ring at exactly 16 still lives.
    if (timer > kRingLife) {
      _freeRings.append(r);
      // The last active entry is moved into slot k and k is not advanced, so the moved entry is
      // checked in this same pass.
      _activeRings[k] = _activeRings[_activeRings.count - 1];
      _activeRings.remove(_activeRings.count - 1);
      ring->_local.scale = 0;
      continue;
    }
    // k is the entry's position in the active list, not the ring's index. k = 0 with timer 8 gives
    // scale 0.783 and alpha 0.467 times the system alpha.
    ring->_local.scale = 0.01f * float(k) + timer / 15 + 0.25f;
    ring->setAlpha((1 - timer / 15) * _systemAlpha);
    ++k;
  }
  for (int32_t k = 0; k < _activeSplashes.count;) {
    const int32_t s = _activeSplashes[k];
    if ((_splashTimers[s] += dt) > kSplashLife) {
      _freeSplashes.append(s);
      _activeSplashes[k] = _activeSplashes[_activeSplashes.count - 1];
      _activeSplashes.remove(_activeSplashes.count - 1);
      continue;
    }
    ++k;
  }
}
