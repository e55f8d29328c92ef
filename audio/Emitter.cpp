/*
 * Keeps the sounds playing in the world. Each emitter holds a counted list of eSound objects; its
 * update fires the sound controller of the newest animation state's track, then updates every
 * sound and drops those whose update answers false. A sound's update asks the emitter's
 * computePanVolume for a pan and a volume, starts its voice when first audible, stops looped ones
 * out of range, and hands the combined factors to its voice. The play operations check for a
 * device and a playable sample and otherwise return the shared inert sound; of the sounds they
 * start, only looped ones reach the caller. The eListener update copies its world transform into a
 * static that the emitter kinds read as the ear's position.
 */
#include "audio/Emitter.h"

#include <cmath>
#include <iostream>

#include "anim/AnimState.h"
#include "anim/Animate.h"
#include "audio/Sample.h"
#include "audio/SoundDevice.h"
#include "audio/Translation.h"
#include "audio/Voice.h"
#include "core/io/Archive.h"
#include "core/lang/Exception.h"
#include "core/math/Random.h"
#include "render/Observer.h"

E_DEFINE_CLASS(eSoundCallback, "eSoundCallback", 0x09994556, &eRefCounter::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eSndEmiter, "eSndEmiter", 0x12345567, &eTransform::typeInfo, abstract, eGroup::dispatcher)
E_DEFINE_CLASS(eListener, "eListener", 0x12345566, &eNode::typeInfo, plain, eNode::dispatcher)

namespace {

// No device: before it starts, after it shuts down, or none usable.
bool soundIsOff() { return eAudio::isSoundOff() || !eAudio::getDirectSound(); }

// A sample that a voice can play: one with a buffer of the device.
bool playable(const eSample* sample) { return sample && sample->getBuffer(); }

// NaN gives the lower bound.
float clampTo(float x, float low, float high) { return x > low ? (x < high ? x : high) : low; }

}  // namespace

// ---- eSoundCallback

bool eSoundCallback::update(eSound*, eAnimate*, float, float) { return true; }

// ---- eSound

eSound* eSound::inert() {
  // Never released: callers may stop or kill it at any time.
  static eSound* const sound = [] {
    eSound* s = new eSound;
    // The count taken here is never given back, so releases by callers cannot bring it to zero.
    s->addRef();
    return s;
  }();
  return sound;
}

eSound::eSound(eSample* sample, eSndEmiter* emitter, eSoundCallback* callback)
    : _emitter(emitter), _sample(sample), _callback(callback) {
  // Every sound built by these constructors gets a voice; a loaded one gets a new voice only for a
  // playable sample.
  _voice = std::make_unique<VirtualSound>(this);
}

eSound::eSound(eSample* sample, const eSoundKey& key, eSndEmiter* emitter)
    : _emitter(emitter), _sample(sample), _key(std::make_unique<eSoundKey>(key)) {
  _voice = std::make_unique<VirtualSound>(this);
}

eSound::~eSound() = default;

bool eSound::isLooped() const { return _sample && _sample->isLooped(); }

bool eSound::update(eAnimate* ctx, float t1, float t2) {
  // A killed sound, or a one-shot that was stopped, is finished and dropped on its next update.
  if (_finished) return false;
  const bool looped = isLooped();
  if (!looped && _started && !_voice->isPlaying()) return false;  // a one-shot that ended
  const bool audible = _emitter->computePanVolume(_emitterPan, t1);
  // A sound starts only here, on an update that finds it audible. A one-shot played out of range
  // is therefore dropped at its first update without ever sounding, while a looped one coming back
  // into range starts again through this branch.
  if (audible && !_started)
    start();
  else if (!audible && looped && _started)
    stop();  // the loop waits, at its cursor, for the listener to come back
  if (!audible && !looped) return false;
  // A callback answering false ends the sound before its factors reach the voice.
  if (_callback && !_callback->update(this, ctx, t1, t2)) return false;
  applyToVoice();
  return true;
}

void eSound::applyToVoice() {
  if (!_voice) return;
  // Pitch is held to 0.5 to 2.5 and the summed pan to -1 to 1: a pan offset of 0.8 with an emitter
  // pan of 0.5 gives 1.
  const float pitch = clampTo(_pitch, 0.5f, 2.5f);
  const float pan = clampTo(_panOffset + _emitterPan.pan, -1, 1);
  _voice->apply(_emitterPan.volume * _volume, pan, pitch);
}

void eSound::prime() {
  // Gives the voice its factors before the first update; it does not start the sound.
  _emitter->computePanVolume(_emitterPan, 1.0f);
  applyToVoice();
}

void eSound::start() {
  // While sound is off the flags stay as they are, so a later update can still start the sound.
  if (soundIsOff() || _started || !_voice) return;
  _started = true;
  _voice->play();
}

void eSound::stop() {
  if (soundIsOff() || !_voice) return;
  _started = false;
  // Marking a one-shot finished makes its next update return false; a looped sound only loses
  // _started and can start again.
  if (!isLooped()) _finished = true;
  _voice->stop();
}

void eSound::serialize(eArchive& ar) {
  eSndEmiter* emitter = _emitter;
  // The emitter goes as a plain pointer and the sample by name, so loading fetches the sample
  // again.
  ar.serializePointer(emitter);
  eString sampleName = _sample ? _sample->getName() : eString();
  ar.serializeString(sampleName);
  ar.serialize(_emitterPan.pan);
  ar.serialize(_emitterPan.volume);
  ar.serialize(_emitterPan.third);
  ar.serialize(_volume);
  ar.serialize(_pitch);
  ar.serialize(_panOffset);
  ar.serializeRef(_callback);
  int32_t keyTag = 1;  // the key is never written: it belongs to a controller
  ar.serialize(keyTag);
  // Only when loading is the tag read back checked: skipSoundKeyReference must accept it, or the
  // load stops.
  if (ar.isLoading() && !skipSoundKeyReference(ar, keyTag))
    E_ARCHIVE_FATAL("%s: a sound of emitter \"%s\" has key tag %i, which names no sound key.", ar.displayName(),
                    emitter ? emitter->getName().c_str() : "", keyTag);
  int32_t reserved = 0;
  ar.serialize(reserved);
  if (ar.isLoading()) loaded(ar, emitter, sampleName);
}

void eSound::loaded(eArchive& ar, eSndEmiter* emitter, const eString& sampleName) {
  const char* emitterName = emitter ? emitter->getName().c_str() : "";
  const struct {
    const char* name;
    float value;
  } factors[] = {{"emitter pan", _emitterPan.pan}, {"emitter volume", _emitterPan.volume},
                 {"third pan value", _emitterPan.third}, {"volume", _volume},
                 {"pitch", _pitch}, {"pan offset", _panOffset}};
  // Each factor read is checked before use; a NaN or infinite one stops the load and names the
  // field, as in "has pitch inf".
  for (const auto& f : factors)
    if (!std::isfinite(f.value))
      E_ARCHIVE_FATAL("%s: a sound of emitter \"%s\" has %s %g.", ar.displayName(), emitterName, f.name,
                      double(f.value));
  // The loaded state starts over: no voice, no key, and not started, finished or paused.
  _voice.reset();
  _key.reset();  // a loaded sound has none
  _started = _finished = _paused = false;
  // Null while sound is off; an empty name is the record of no sample.
  eSample* sample = nullptr;
  try {
    if (!sampleName.isEmpty()) sample = eAudio::getSample(sampleName.c_str(), false, false);
  } catch (const eFileNotFoundException&) {
    // Only a missing file becomes an archive error; other exceptions from getSample pass on.
    E_ARCHIVE_FATAL("%s: a sound of emitter \"%s\" plays sample \"%s\", which cannot be read.", ar.displayName(),
                    emitterName, sampleName.c_str());
  }
  _sample = sample;
  // Without a playable sample the sound has no voice, so start, stop, pause and resume leave it
  // silent.
  if (playable(sample)) _voice = std::make_unique<VirtualSound>(this);
  // The record's emitter is only a pointer, so the sound must enter that emitter's list to be
  // owned and updated. Nothing moves when _emitter already equals it.
  if (emitter != _emitter) moveTo(emitter);
}

void eSound::moveTo(eSndEmiter* emitter) {
  // The old list may hold the only count.
  addRef();
  // Only the first entry for this sound is removed, and removeSoundAt clears _emitter before the
  // new one is set.
  if (_emitter)
    for (int32_t i = 0; i < _emitter->_sounds.count; ++i)
      if (_emitter->_sounds[i] == this) {
        _emitter->removeSoundAt(i);
        break;
      }
  _emitter = emitter;
  if (emitter) emitter->adopt(this);
  // The matching release of the count taken above, now that the new list holds its own; with a
  // null emitter the sound is left to its other holders.
  releaseKeep();
}

void eSound::pause() {
  if (_paused) return;
  // Only a started sound's voice is paused, and the flag makes repeated calls do nothing.
  if (_started && _voice) _voice->pause();
  _paused = true;
}

void eSound::resume() {
  if (!_paused) return;
  if (_started && _voice) _voice->resume();
  _paused = false;
}

// ---- eSndEmiter

eSndEmiter::eSndEmiter(const eSndEmiter& source, eCloner& cloner)
    : eTransform(source, cloner), _controllers(source._controllers), _material(source._material) {}

eSndEmiter::~eSndEmiter() {
  // A sound held elsewhere past its emitter is no longer updated through it.
  for (eRef<eSound>& s : _sounds) s->_emitter = nullptr;
}

void eSndEmiter::serialize(eArchive& ar) {
  eTransform::serialize(ar);
  ar.serializeRefArray(_controllers);
  int32_t legacy = 0;
  ar.serialize(legacy);
  // When loading, only a legacy word of 0 is accepted; any other value stops the load.
  if (ar.isLoading() && legacy != 0)
    E_ARCHIVE_FATAL("%s: ar.version() no longer supported. THIS SHOULD NEVER HAPPEN.", getTypeInfo()->name);
}

void eSndEmiter::update(eAnimate* ctx, float dt, float time, const eSRP* pw, bool parentChanged) {
  if (ctx && pw) eTransform::update(ctx, dt, time, pw, parentChanged);
  // Controllers fire only while the context runs unpaused, indexed by the newest state's aID.
  if (ctx && !ctx->_paused && _controllers.count > 0)
    if (const eAnimState* state = ctx->newestState())
      // A track without a controller of its own fires nothing.
      if (state->aID >= 0 && state->aID < _controllers.count && _controllers[state->aID])
        _controllers[state->aID]->fire(state->pitt, state->citt, this);
  for (int32_t i = 0; i < _sounds.count;) {
    // The copy holds a count, so stopping or removing the sound cannot free it during this pass; i
    // advances only past a sound that stays.
    const eRef<eSound> sound = _sounds[i];
    if (sound->update(ctx, dt, time)) {
      ++i;
      continue;
    }
    sound->stop();
    // A callback may have changed the list meanwhile.
    if (i < _sounds.count && _sounds[i] == sound) {
      removeSoundAt(i);
      continue;
    }
    // Otherwise the sound is searched for at its new position. If it is no longer listed, nothing
    // is removed and the loop goes on at the same index.
    for (int32_t j = 0; j < _sounds.count; ++j)
      if (_sounds[j] == sound) {
        removeSoundAt(j);
        break;
      }
  }
}

void eSndEmiter::resume() {
  eTransform::resume();
  for (eRef<eSound>& s : _sounds) s->resume();
}

void eSndEmiter::pause() {
  eTransform::pause();
  for (eRef<eSound>& s : _sounds) s->pause();
}

void eSndEmiter::reset(eAnimate* ctx) {
  eTransform::reset(ctx);
  // Removing from the end keeps the remaining indices valid.
  while (_sounds.count > 0) {
    _sounds[_sounds.count - 1]->stop();
    removeSoundAt(_sounds.count - 1);
  }
}

bool eSndEmiter::computePanVolume(eSoundPan& record, float) {
  // The base record is zero apart from third, and the base emitter is never audible: a looped
  // sound on it never starts, and a one-shot is dropped at its first update.
  record = eSoundPan{};
  return false;
}

eSound* eSndEmiter::adopt(eSound* sound) {
  // The slot's eRef takes the list's count on the sound.
  new (_sounds.addSlot()) eRef<eSound>(sound);
  return sound;
}

void eSndEmiter::removeSoundAt(int32_t i) {
  // The back-pointer is cleared before the list's count goes, since that count may be the last.
  _sounds[i]->_emitter = nullptr;
  _sounds.remove(i);
}

eSound* eSndEmiter::play(eSample* sample, float volume, float pitch, float panOffset) {
  if (soundIsOff()) return eSound::inert();
  sample = footstepTable().translate(sample, _material);
  // This also refuses a sample the footstep table maps to null or one without a device buffer.
  if (!playable(sample)) return eSound::inert();
  eSound* sound = adopt(new eSound(sample, this, nullptr));
  sound->setVolume(volume);
  sound->setPitch(pitch);
  sound->setPanOffset(panOffset);
  sound->prime();
  // A one-shot stays only in this list and gives null; a looped sound is returned so the caller
  // can stop it later.
  return sound->isLooped() ? sound : nullptr;
}

eSound* eSndEmiter::playWithCallback(eSample* sample, eSoundCallback* callback) {
  if (soundIsOff()) return eSound::inert();
  sample = footstepTable().translate(sample, _material);
  if (!playable(sample)) return eSound::inert();
  eSound* sound = adopt(new eSound(sample, this, callback));
  sound->prime();
  return sound->isLooped() ? sound : nullptr;
}

eSound* eSndEmiter::playKey(eSample* sample, const eSoundKey& key) {
  if (soundIsOff()) return eSound::inert();
  sample = footstepTable().translate(sample, _material);
  if (!playable(sample)) return eSound::inert();
  // Only a looped sample is matched against keyed sounds already playing; a one-shot key always
  // starts a new sound.
  if (sample->isLooped())
    for (int32_t i = 0; i < _sounds.count; ++i) {
      const eSoundKey* started = _sounds[i]->getKey();
      if (!started || started->sampleName != key.sampleName) continue;
      // Sounds match by sample name, and the first keyed match decides. A key with the same time
      // keeps the loop; a key with another time stops it and starts nothing, so successive keys of
      // one looped sample switch it off and on.
      if (started->time == key.time) return nullptr;  // the same key again: the loop plays on
      _sounds[i]->stop();
      removeSoundAt(i);  // another key of the sample ends the loop
      return nullptr;
    }
  eSound* sound = adopt(new eSound(sample, key, this));
  if (key.random) {
    // Separate statements fix the order of the draws, with volume always taking the first. For
    // draws from 0 to 1, the volume ranges over half to all of key.volume and the pitch over 0.8
    // to 1.2; for example, r1 of 0.5 gives 0.75 of key.volume.
    const float r1 = nextRandom();
    const float r2 = nextRandom();
    sound->setVolume((0.5f * r1 + 0.5f) * key.volume);
    sound->setPitch(0.4f * r2 + 0.8f);
  } else {
    sound->setVolume(key.volume);
    sound->setPitch(1);
  }
  sound->prime();
  return sound->isLooped() ? sound : nullptr;
}

void eSndEmiter::updateSound(eSound* sound, float t1, float t2) {
  // A sound not in this list is ignored.
  for (int32_t i = 0; i < _sounds.count; ++i) {
    if (_sounds[i] != sound) continue;
    // Held so the sound survives its own removal below.
    const eRef<eSound> held = sound;
    // Updated with no animation context, which reaches the callback as a null ctx.
    if (sound->update(nullptr, t1, t2)) return;
    for (int32_t j = 0; j < _sounds.count; ++j)
      if (_sounds[j] == sound) {
        removeSoundAt(j);
        break;
      }
    return;
  }
}

void eSndEmiter::addController(eSoundCtrl* controller) { new (_controllers.addSlot()) eRef<eSoundCtrl>(controller); }

void eSndEmiter::prepareControllers() {
  // Null controller slots are skipped, as in update.
  for (eRef<eSoundCtrl>& c : _controllers)
    if (c) c->prepare();
}

ePoint3 eSndEmiter::listenerDirection() const { return listenerDirectionFrom(_world.position); }

ePoint3 listenerDirectionFrom(const ePoint3& at) {
  ePoint3 v = eListener::transform.position - at;
  // getApplicationObserver is a hook that may be unset; without a camera the vector stays in world
  // axes.
  eObserver* camera = getApplicationObserver ? getApplicationObserver() : nullptr;
  // Rotating by the conjugate expresses the world vector in the camera's frame, so the x component
  // the kinds use for pan is measured along the camera's own axis.
  if (camera) v = camera->getWorld().rotation.conjugate().rotate(v);
  return v.normalize();
}

// ---- eListener

eSRP eListener::transform = {{0, 0, 0, 0}, {0, 0, 0}, 0};
// Counts live listeners only to warn about a second one.
int32_t eListener::liveCount = 0;

eListener::eListener() {
  // A second listener is still built, and each one updated overwrites transform, so the last
  // updated wins.
  if (++liveCount > 1) {
    std::cout << " Warning ! More than one listener attached !" << std::endl;
    std::clog << " Warning ! More than one listener attached !" << std::endl;
  }
}

eListener::~eListener() { --liveCount; }

void eListener::update(eAnimate* ctx, float dt, float time, const eSRP* pw, bool parentChanged) {
  eNode::update(ctx, dt, time, pw, parentChanged);
  // Without a world handed down, the ear keeps its last position.
  if (pw) transform = *pw;
}
