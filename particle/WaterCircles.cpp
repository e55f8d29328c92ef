/*
 * Water ring effects for an actor. Each gadget borrows a slot from one pools node that all such
 * gadgets in the scene share, found or created by name. A slot holds three ring sets (trail,
 * splash rings, waves), a splash emitter, and a splash mesh on a paused pivot. begin finds or
 * builds the pools and counts the user, and splash borrows a slot and starts everything. update
 * advances the sets and returns the slot once no ring is alive, and end tears the pools down for
 * the last user.
 */
#include "particle/WaterCircles.h"

#include <algorithm>
#include <cmath>

#include "anim/BinaryAngle.h"
#include "anim/Track.h"
#include "app/GameServices.h"
#include "audio/Emitter.h"
#include "audio/SoundDevice.h"
#include "core/error.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/math/AxisAngle.h"
#include "core/math/Random.h"
#include "jix/Actor.h"
#include "particle/ParticleEmiter.h"
#include "scene/Cache.h"
#include "scene/MsgArgs.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"
#include "scene/prepare.h"
#include "scene/proxies.h"

E_DEFINE_CLASS(eWaterCircles, "eWaterCircles", 0x3DC2F58A, &Gadget::typeInfo, plain, eWaterCircles::dispatcher)

namespace {

constexpr const char* kGroupName = "waterCirclesGroup";
constexpr const char* kWaterCirclesRingFile = "rainDrop.ar";
constexpr const char* kSplashEmitterFile = "particle/waterSplash.ar";
constexpr const char* kSplashMeshFile = "water_splash.ar";
constexpr const char* kSplashSample = "zib/splash.wav";

// A private cache load, cloned once more so each caller owns its nodes; the result is null when
// the file's root is not a node.
eRef<eNode> privateCopy(const char* file) {
  eRef<eRefCounter> loaded = Cache::getPrivate(eString(file), loadSceneArchive);
  eNode* node = eKindCast<eNode>(loaded.get());
  if (!node) return nullptr;
  eCloner cloner(1);
  return eRef<eNode>(cloner.cloneAs(node));
}

void hideCircles(eNode* node) { node->_flags &= ~(NF_ENABLED | NF_INIT_ENABLED); }

float sceneTime() {
  eScene* scene = eScene::getCurrent();
  return scene ? scene->_time : 0;
}

// The splash transform's first child, when the splash file's root is an emitter.
eParticleEmiter* splashEmitterOf(eTransform* splash) {
  return splash->childCount() > 0 ? eKindCast<eParticleEmiter>(splash->childAt(0)) : nullptr;
}

}  // namespace

// Takes the first tri mesh out of the file's tree, wraps it in a pattern transform and clones that
// count times at scale 0. The pattern itself ends at index count of _rings, with a timer but no
// free index. Returns false only when no mesh is found.
bool eWaterCircle::init(const char* file, int32_t count, eGroup* group) {
  eRef<eNode> copy = privateCopy(file);
  eTriMesh* mesh = copy ? eKindCast<eTriMesh>(findNode(copy, &eTriMesh::typeInfo)) : nullptr;
  if (!mesh) return false;
  eRef<eTriMesh> keep = mesh;
  if (mesh->_parent) mesh->_parent->detachChild(mesh);
  mesh->_alphaCtrl = nullptr;
  mesh->setALBox(nullptr);
  eRef<eTransform> pattern = new eTransform(eString("waterCircle"), nullptr);
  pattern->_flags |= NF_UPDATED | NF_NO_COMMIT | NF_VISIBLE;
  pattern->_alphaCtrl = nullptr;
  pattern->attachChild(mesh, -1);
  for (int32_t k = 0; k < count; ++k) {
    eCloner cloner(1);
    eTransform* ring = cloner.cloneAs(pattern.get());
    ring->_local.position = ePoint3(0, 0, 0);
    ring->_local.scale = 0;
    ring->markBoundDirty();
    prepareForDrawing(ring);
    _rings.append(eRef<eTransform>(ring));
    _timers.append(0);
    _freeRings.append(k);
  }
  _rings.append(pattern);
  _timers.append(0);
  _group = group;
  for (const eRef<eTransform>& ring : _rings) group->attachChild(ring, -1);
  return true;
}

void eWaterCircle::update(float time, float dt, const ePoint3& point, const eQuat& rotation, bool spawn) {
  // The spawn clock moves on even when no ring is free, so a full set skips that spawn. The last
  // ring freed is the first reused.
  if (std::fabs(time - _lastSpawn) > _spawnInterval && spawn) {
    _lastSpawn = time;
    if (_freeRings.count > 0) {
      const int32_t k = _freeRings[_freeRings.count - 1];
      _freeRings.remove(_freeRings.count - 1);
      _activeRings.append(k);
      eTransform* ring = _rings[k];
      ring->_local.position = point;
      ring->_local.rotation = rotation;
      ring->_local.scale = 0;
      ring->_flags |= NF_ENABLED;
      ring->markBoundDirty();
      _timers[k] = 0;
    }
  }
  for (int32_t i = 0; i < _activeRings.count;) {
    const int32_t k = _activeRings[i];
    eTransform* ring = _rings[k];
    _timers[k] += dt;
    const float age = _timers[k];
    if (age > _lifetime) {
      _freeRings.append(k);
      // Swap-remove: the moved entry is visited next, so i does not advance.
      _activeRings[i] = _activeRings[_activeRings.count - 1];
      _activeRings.remove(_activeRings.count - 1);
      ring->_local.scale = 0;
      ring->_flags &= ~NF_ENABLED;
      ring->markBoundDirty();
      continue;
    }
    // Example (trail: base 0.5, growth 2.5, lifetime 30): at age 15 the scale is 1.75.
    ring->_local.scale = _growth * age / _lifetime + _baseScale;
    ring->_local.rotation =
        eAxisAngle{ePoint3(0, 0, 1), truncateAngle(double(20 * k + age) * kDegreesToBinary)}.toQuat();
    ring->markBoundDirty();
    const float h = age / _lifetime;
    // Full alpha for the first half of the life, then linear down to 0: at h = 0.75 alpha is 0.5.
    if (ring->childCount() > 0) ring->childAt(0)->_alpha = h < 0.5f ? 1 : 1 - 2 * (h - 0.5f);
    ++i;
  }
}

void eWaterCircle::reset(float time) {
  _activeRings.clear();
  _freeRings.clear();
  for (int32_t k = 0; k < _rings.count; ++k) {
    _freeRings.append(k);
    _rings[k]->_local.scale = 0;
    _rings[k]->_flags &= ~NF_ENABLED;
    _rings[k]->markBoundDirty();
  }
  // The next spawn waits a whole interval from this time.
  _lastSpawn = time;
}

void eWaterCircle::clear() {
  for (const eRef<eTransform>& ring : _rings) ring->detachFromParent();
  _rings.clear();
  _timers.clear();
  _freeRings.clear();
  _activeRings.clear();
  _group = nullptr;
}

// Hides the slot's nodes, stops the splash mesh's animation and frees every ring of its three
// sets.
void eWaterCirclesPools::resetSlot(int32_t i, float time) {
  Slot& slot = _slots[i];
  hideCircles(slot.group);
  slot.pivot->pauseAnimation();
  hideCircles(slot.splash);
  for (eWaterCircle* set : {slot.trail.get(), slot.splashRings.get(), slot.waves.get()}) set->reset(time);
}

int32_t eWaterCircles::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumBoolField("splashAtBoneOnly", eField<&eWaterCircles::_splashAtBoneOnly>(), false);
    e->enumStringField("boneName", eField<&eWaterCircles::_boneName>(), "Undefined bone i eWaterCircles habdler");
    e->enumIntField("numCircles", eField<&eWaterCircles::_numCircles>(), 32);
    e->enumBoolField("playSound", eField<&eWaterCircles::_playSound>(), false);
    e->enumFloatField("zOffset", eField<&eWaterCircles::_zOffset>(), 0);
    e->enumMessage("on", nullptr);
    e->enumMessage("off", nullptr);
    e->enumMessage("splash", nullptr);
    e->enumMessage("splashAtBone", &eTransform::typeInfo);
    return noHandler(object, message);
  }
  eWaterCircles* self = static_cast<eWaterCircles*>(object);
  if (!self) return noHandler(object, message);
  if (message->is("on")) {
    self->_trailOn = true;
  } else if (message->is("off")) {
    self->_trailOn = false;
  } else if (message->is("splash")) {
    self->splash(nullptr);
  } else if (message->is("splashAtBone")) {
    // Only a transform argument splashes; any other argument is accepted and ignored.
    eNode* at = eKindCast<eTransform>(refMsgObject(message));
    if (at) self->splash(at);
  } else {
    return noHandler(object, message);
  }
  return 1;
}

void eWaterCircles::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _slot = -1;
  eScene* scene = eScene::getCurrent();
  // Pools of a scene left without an end are not this scene's.
  if (_poolsBuilt && _circlesGroup && _circlesGroup->_parent == scene) {
    actor->_alphaCtrl = nullptr;
    return;
  }
  // Any earlier pools lose this gadget as a user before it looks for pools again.
  if (_circlesGroup) --_circlesGroup->_users;
  _circlesGroup = nullptr;
  _poolsBuilt = true;
  if (!_splashAtBoneOnly) {
    eNode* bone = actor->findNodeByName(_boneName);
    // Without splashAtBoneOnly, the trail needs the named bone from the start.
    if (!bone) error("Cannot find bone %s in actor %s", _boneName.c_str(), actor->getName().c_str());
    _bone = bone;
  } else {
    _bone = nullptr;
  }
  // Pools another gadget already built in this scene are shared and counted in _users.
  if (eWaterCirclesPools* pools = dynamic_cast<eWaterCirclesPools*>(scene->findChild(eString(kGroupName)))) {
    _circlesGroup = pools;
    ++pools->_users;
    return;
  }
  if (_numCircles < 0 || _numCircles > kMaxCircles)
    error("numCircles %d is outside 0 to %d.", _numCircles, kMaxCircles);
  buildPools(scene);
  _trailOn = _splashRingsOn = false;
  _slot = -1;
  actor->_alphaCtrl = nullptr;
}

void eWaterCircles::buildPools(eScene* scene) {
  eWaterCirclesPools* pools = new eWaterCirclesPools;
  _circlesGroup = pools;
  pools->setName(eString(kGroupName));
  scene->attachChild(pools, -1);
  for (int32_t i = 0; i < eWaterCirclesPools::kSlots; ++i) {
    eWaterCirclesPools::Slot& slot = pools->_slots[i];
    slot.group = new eGroup(eString::format("wc%i", i), nullptr);
    pools->attachChild(slot.group, -1);
    struct SetShape {
      eRef<eWaterCircle>* set;
      int32_t count;
      float base, growth, lifetime, interval;
    };
    // Per slot, trail rings number numCircles, spawn every tick and live 30 ticks. The 16 splash
    // rings spawn every half tick and live 40 ticks. The 10 waves spawn every 8 ticks, live 80 and
    // grow from scale 1 to 9.
    for (const SetShape& shape : {SetShape{&slot.trail, _numCircles, 0.5f, 2.5f, 30, 1},
                                  SetShape{&slot.splashRings, 16, 0.1f, 1.3f, 40, 0.5f},
                                  SetShape{&slot.waves, 10, 1, 8, 80, 8}}) {
      eWaterCircle* set = new eWaterCircle;
      *shape.set = set;
      set->_baseScale = shape.base;
      set->_growth = shape.growth;
      set->_lifetime = shape.lifetime;
      set->_spawnInterval = shape.interval;
      if (!set->init(kWaterCirclesRingFile, shape.count, slot.group)) error("%s not found.", kWaterCirclesRingFile);
    }
    slot.splash = new eTransform(eString(), nullptr);
    hideCircles(slot.splash);
    slot.group->attachChild(slot.splash, -1);
    eRef<eNode> emitter = privateCopy(kSplashEmitterFile);
    if (!emitter) error("%s not found.", kSplashEmitterFile);
    slot.splash->attachChild(emitter, -1);
    slot.splashMesh = privateCopy(kSplashMeshFile);
    if (!slot.splashMesh) error("%s not found.", kSplashMeshFile);
    slot.pivot = new ePivot(eString(), nullptr);
    slot.pivot->attachChild(slot.splashMesh, -1);
    // The splash mesh gets a single-play track from 0 to 16, paused until splash resumes it.
    slot.pivot->addTrack(new eTrack(eString("default"), 0, 16, LT_SINGLE));
    slot.pivot->setInitialSRP(eSRP::identity());
    slot.pivot->pauseAnimation();
    slot.splash->attachChild(slot.pivot, -1);
  }
  pools->_ambientEmitter = getSceneAmbientSoundEmitter(scene);
  pools->_sample = eAudio::getSample(kSplashSample);
  // The first restart after building frees every slot.
  pools->_needsReset = true;
  pools->_users = 1;
}

void eWaterCircles::returnSlot() {
  eWaterCirclesPools* pools = _circlesGroup;
  // The slot is reset before its index goes back, so the next borrower gets a clean slot.
  pools->resetSlot(_slot, sceneTime());
  pools->_freeSlots.append(_slot);
  _slot = -1;
}

void eWaterCircles::restart() {
  if (eWaterCirclesPools* pools = _circlesGroup) {
    if (pools->_needsReset) {
      pools->_needsReset = false;
      pools->_freeSlots.clear();
      for (int32_t i = 0; i < eWaterCirclesPools::kSlots; ++i) {
        pools->resetSlot(i, sceneTime());
        pools->_freeSlots.append(i);
      }
    }
    // A restart always gives back this gadget's slot, ending its effects.
    if (_slot >= 0) returnSlot();
  }
  _trailOn = false;
}

void eWaterCircles::splash(eNode* at) {
  eWaterCirclesPools* pools = _circlesGroup;
  if (!pools || !_owner) return;
  _splashTimer = 0;
  if (_slot < 0) {
    // With every slot in use, the splash is dropped.
    if (pools->_freeSlots.count == 0) return;
    _slot = pools->_freeSlots[pools->_freeSlots.count - 1];
    pools->_freeSlots.remove(pools->_freeSlots.count - 1);
  }
  eWaterCirclesPools::Slot& slot = pools->_slots[_slot];
  eTransform* place = eKindCast<eTransform>(at);
  // A transform argument splashes at its world position; otherwise the splash goes zOffset + 8
  // units above the owner.
  _splashPosition = place ? place->_world.position : _owner->_world.position + ePoint3(0, 0, _zOffset + 8);
  slot.splash->_flags |= NF_ENABLED;
  slot.splash->_local.position = _splashPosition;
  slot.splash->markBoundDirty();
  if (eParticleEmiter* emitter = splashEmitterOf(slot.splash)) emitter->restartThenPlay();
  _splashRingsOn = true;
  // Splash rings keep spawning for 14 ticks and waves for 10; update counts both down.
  _splashRingTime = 14;
  _waveRingsOn = true;
  _waveRingTime = 10;
  slot.pivot->_flags |= NF_ENABLED;
  slot.group->_flags |= NF_ENABLED;
  slot.pivot->play(0, 0, 0);
  slot.pivot->resumeAnimation();
  playSplashSound();
  // The splash point becomes the trail's bone from now on.
  if (at) _bone = at;
}

void eWaterCircles::playSplashSound() {
  eWaterCirclesPools* pools = _circlesGroup;
  eSndEmiter* ambient = pools ? eKindCast<eSndEmiter>(pools->_ambientEmitter.get()) : nullptr;
  if (!_playSound || !ambient || !pools->_sample || !_owner) return;
  const float d = (_owner->_world.position - eListener::transform.position).length();
  // Full volume within 1000 units, then linearly less down to a floor of 0.2. Example: at 5500
  // units the factor is 0.5, so the volume is 0.36 x 0.5 = 0.18.
  float factor = d <= 1000 ? 1 : std::clamp(1 - (d - 1000) / 9000, 0.0f, 1.0f);
  factor = std::max(factor, 0.2f);
  ambient->play(pools->_sample, 0.6f * 0.6f * factor, 1, 0);
}

void eWaterCircles::update(eAnimate& ctx) {
  eWaterCirclesPools* pools = _circlesGroup;
  eNode* hero = theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr;
  if (_slot < 0 || !pools || !hero) return;
  eWaterCirclesPools::Slot& slot = pools->_slots[_slot];
  const float dt = ctx._lastStep, time = ctx._time;

  // Without a bone (only "splashAtBone" names one) no trail ring spawns.
  eTransform* bone = eKindCast<eTransform>(_bone.get());
  ePoint3 bonePosition = bone ? bone->_world.position : _previousBonePosition;
  eWaterCircle& trail = *slot.trail;
  // A bone that moved under 2 units since the last update spawns trail rings every 4 ticks instead
  // of every tick. A missing bone keeps its last position.
  trail._spawnInterval = (bonePosition - _previousBonePosition).length() < 2 ? 4 : 1;
  trail._baseScale = 0.5f;
  trail._growth = 2.5f;
  trail._lifetime = 30;
  _previousBonePosition = bonePosition;

  const float u1 = nextRandom(), u2 = nextRandom();
  eTransform* heroTransform = eKindCast<eTransform>(hero);
  const eQuat heroRotation = heroTransform ? heroTransform->_world.rotation : eQuat();
  trail.update(time, dt, bonePosition + ePoint3(32 * u2 - 16, 32 * u1 - 16, _zOffset), heroRotation,
               _trailOn && bone);
  const float u3 = nextRandom(), u4 = nextRandom();
  slot.splashRings->update(time, dt, _splashPosition + 1.5f * ePoint3(128 * u4 - 64, 128 * u3 - 64, 0), eQuat(),
                           _splashRingsOn);
  slot.waves->update(time, dt, _splashPosition, eQuat(), _waveRingsOn);

  _splashRingTime -= dt;
  if (_splashRingTime < 0) _splashRingsOn = false;
  _waveRingTime -= dt;
  if (_waveRingTime < 0) _waveRingsOn = false;
  _splashTimer += dt;
  // Hides the splash mesh once, 15 ticks after a splash. The value 200 stops this from repeating
  // until the next splash resets the timer.
  if (_splashTimer > 15 && _splashTimer < 100) {
    hideCircles(slot.pivot);
    _splashTimer = 200;
  }

  // The slot stays borrowed while any of its rings is alive.
  if (slot.trail->hasActiveRings() || slot.splashRings->hasActiveRings() || slot.waves->hasActiveRings()) {
    slot.group->_flags |= NF_ENABLED;
    return;
  }
  slot.group->_flags &= ~NF_ENABLED;
  pools->_freeSlots.append(_slot);
  if (pools->_freeSlots.count > eWaterCirclesPools::kSlots) E_FATAL("Water splash free groups number exceed !!");
  _slot = -1;
}

void eWaterCircles::end(Actor* actor, State* state) {
  Gadget::end(actor, state);
  eWaterCirclesPools* pools = _circlesGroup;
  if (!pools) return;
  // Cleared so the next begin looks for pools again.
  _poolsBuilt = false;
  if (_slot >= 0) returnSlot();
  // Only the last user tears the pools down, and only while they are still attached.
  if (--pools->_users <= 0 && pools->_parent) tearDownPools();
  _circlesGroup = nullptr;
}

void eWaterCircles::tearDownPools() {
  eWaterCirclesPools* pools = _circlesGroup;
  for (eWaterCirclesPools::Slot& slot : pools->_slots) {
    for (eWaterCircle* set : {slot.trail.get(), slot.splashRings.get(), slot.waves.get()}) set->clear();
    // The splash mesh must still hang under its pivot; otherwise this stops with a fatal error.
    if (!slot.pivot->isChild(slot.splashMesh)) E_FATAL("%s not found.", kSplashMeshFile);
    slot.pivot->detachChild(slot.splashMesh);
    slot.pivot->detachFromParent();
    slot.splash->detachFromParent();
    slot.group->detachFromParent();
    // Replaces the slot with an empty one, dropping its references.
    slot = eWaterCirclesPools::Slot();
  }
  pools->_freeSlots.clear();
  pools->detachFromParent();
}
