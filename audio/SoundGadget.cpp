/*
 * Sound gadgets that play a named wave through a sound emitter attached to an actor. begin reads
 * the wave and emitter names from the state under "<gadget name>.wave" and "<gadget
 * name>.emiterName", preloads ordinary samples or lists speech as pending, and finds or creates
 * the emitter. The dispatcher turns play, stop, setPitch, setVolume and fadeOutSnd messages into
 * calls. update then eases the pitch towards its target and applies the fade to the playing sound
 * once per step. restart forgets the playing sound after the emitters' reset, and end withdraws
 * the pending speech.
 */
#include "audio/SoundGadget.h"

#include <algorithm>

#include "anim/Animate.h"
#include "audio/EmitterKinds.h"
#include "audio/Sample.h"
#include "audio/SoundDevice.h"
#include "audio/Speech.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/Random.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "scene/Scene.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eSnd, "eSnd", 0x39D5A028, &Gadget::typeInfo, plain, eSnd::dispatcher)
E_DEFINE_CLASS(eStaticSnd, "eStaticSnd", 0x39D5A029, &eSnd::typeInfo, plain, eStaticSnd::dispatcher)

namespace {

const char kOmniName[] = "OmniEmiterCreatedByGadget";

// The value of a message's eFloat argument; false for any other argument.
bool floatArgument(eMsg* message, float& value) {
  // The argument is reachable only through an eRefMsg carrier; a message of any other kind gives
  // false.
  eRefMsg* carrier = eKindCast<eRefMsg>(message);
  const eFloat* x = carrier ? eKindCast<eFloat>(carrier->_arg.get()) : nullptr;
  if (x) value = x->_value;
  return x != nullptr;
}

// NaN gives the lower bound.
float clampGain(float x, float low, float high) { return x > low ? (x < high ? x : high) : low; }

}  // namespace

int32_t eSnd::dispatcher(eObject* object, eMsg* message) {
  // Enumeration declares the properties with their defaults and then passes the message on.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringProperty("wave", &eString2::typeInfo, true);
    e->enumStringProperty("emiterName", &eString2::typeInfo, true);
    e->enumFloatField("randomVolRange", eField<&eSnd::_randomVolRange>(), 0);
    e->enumFloatField("randomPitchRange", eField<&eSnd::_randomPitchRange>(), 0);
    e->enumFloatField("randomPanRange", eField<&eSnd::_randomPanRange>(), 0);
    e->enumFloatField("pan", eField<&eSnd::_pan>(), 0);
    e->enumMessage("play", nullptr);
    e->enumMessage("stop", nullptr);
    e->enumMessage("setPitch", &eFloat::typeInfo);
    e->enumMessage("setVolume", &eFloat::typeInfo);
    e->enumMessage("fadeOutSnd", &eFloat::typeInfo);
    e->enumFloatField("volume", eField<&eSnd::_volume>(), 1);
    e->enumBoolField("calculateVolumeForAmbients", eField<&eSnd::_calculateVolumeForAmbients>(), false);
    e->enumFloatField("ambientMinDistant", eField<&eSnd::_ambientMinDistant>(), 256);
    e->enumFloatField("ambientMaxDistant", eField<&eSnd::_ambientMaxDistant>(), 1024);
    e->enumFloatField("ambientMaxAttenuation", eField<&eSnd::_ambientMaxAttenuation>(), 0.2f);
    e->enumBoolField("isSpeech", eField<&eSnd::_isSpeech>(), false);
    e->enumBoolField("createOmniEmiter", eField<&eSnd::_createOmniEmiter>(), false);
    e->enumFloatField("omniR1", eField<&eSnd::_omniR1>(), 512);
    e->enumFloatField("omniR2", eField<&eSnd::_omniR2>(), 2048);
    e->enumFloatField("persistantFloatID", eField<&eSnd::_persistantFloatID>(), -100);
    e->enumFloatField("persistantFloatValue", eField<&eSnd::_persistantFloatValue>(), -1);
    return noHandler(object, message);
  }
  eSnd* snd = static_cast<eSnd*>(object);
  if (!snd) return noHandler(object, message);
  float value = 0;
  // Only "play" is consumed here; every other message, handled or not, still reaches noHandler.
  if (message->is("play")) {
    snd->play();
    return 1;
  }
  if (message->is("stop")) {
    snd->stop();
  } else if (message->is("setPitch")) {
    if (floatArgument(message, value)) snd->_targetPitchFactor = value;
  } else if (message->is("setVolume")) {
    // A volume sent while nothing is playing is dropped.
    if (floatArgument(message, value) && snd->_loopedSound) snd->_loopedSound->setVolume(value);
  } else if (message->is("fadeOutSnd")) {
    if (floatArgument(message, value)) {
      snd->_fading = true;
      snd->_fadeLevel = 1;
      // _fadeTime is divided by each step's length in update, so a value of 0 makes the first step
      // jump to silence.
      snd->_fadeTime = value;
    }
  }
  return noHandler(object, message);
}

int32_t eStaticSnd::dispatcher(eObject* object, eMsg* message) { return eSnd::dispatcher(object, message); }

eSnd::eSnd() = default;
eSnd::~eSnd() = default;

void eSnd::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // The wave name comes from the state, keyed by this gadget's name.
  _wave = eString(state->getString((_name + ".wave").c_str(), ""));
  if (_isSpeech) {
    listPendingSpeech(this);
  } else {
    _speechSample = nullptr;
    if (!_wave.isEmpty()) eAudio::getSample(_wave.c_str(), false, false);  // in memory before the first play
  }
  _emitterName = eString(state->getString((_name + ".emiterName").c_str(), ""));
  findEmitter(actor);
  // Any sound held from an earlier run is forgotten, not stopped.
  _loopedSound = nullptr;
}

void eSnd::findEmitter(Actor* actor) {
  if (_createOmniEmiter) {
    eSndEmiterOmni* omni = new eSndEmiterOmni(_omniR1, _omniR2);
    // An omni emitter is always new and is attached to the actor; it takes the fixed name when no
    // emitter name is set.
    omni->setName(_emitterName.isEmpty() ? eString(kOmniName) : _emitterName);
    actor->attachChild(omni, -1);
    _emitter = omni;
  } else if (!_emitterName.isEmpty()) {
    eNode* node = findNode(actor, _emitterName);
    if (!node) error("Cannot find sound emiter %s.", _emitterName.c_str());
    eSndEmiter* emitter = eKindCast<eSndEmiter>(node);
    if (!emitter) error("'%s' is not a sound emiter.", _emitterName.c_str());
    _emitter = emitter;
  } else if (!_emitter) {
    _emitter = eKindCast<eSndEmiter>(getSceneAmbientSoundEmitter(eScene::getCurrent()));
  }
}

void eSnd::end(Actor* actor, State* state) {
  unlistPendingSpeech(this);
  _speechCallback = nullptr;
  Gadget::end(actor, state);
}

void eSnd::play() {
  // Any play cancels a fade, even when nothing new starts.
  _fading = false;
  if (!_emitter || _wave.isEmpty()) return;
  if (_isSpeech) {
    // A line begun after the level load has no recording loaded: silent.
    if (!_speechCallback) return;
    _speechCallback->_targetVolume = 0.9f;
    _speechCallback->_currentVolume = 0.81f;
    _emitter->playWithCallback(eAudio::getSample(_wave.c_str(), false, false), _speechCallback);
    return;
  }
  // A sound already playing is not restarted, but the pitch is still reset below.
  if (!_loopedSound) {
    const float r1 = nextRandom();
    const float r2 = nextRandom();
    // With a range of 0.2 and r1 of 0.5, the volume is 0.9 times _volume; the pitch is centred on
    // 1, so a range of 0.2 spans 0.9 to 1.1 of r2's spread.
    float volume = (1 - _randomVolRange * r1) * _volume;
    const float pitch = 1 + _randomPitchRange / 2 - _randomPitchRange * r2;
    float ambientPan = 0;
    if (_calculateVolumeForAmbients && _owner) {
      // Once, at the start: the sound does not follow the actor or the ear.
      const ePoint3 at = _owner->getWorld().position;
      const float d = (eListener::transform.position - at).length();
      float factor = 1;
      if (d > _ambientMinDistant)
        factor = clampGain(1 - (d - _ambientMinDistant) / (_ambientMaxDistant - _ambientMinDistant), 0, 1);
      volume *= clampGain(factor, _ambientMaxAttenuation, 1);
      const ePoint3 v = listenerDirectionFrom(at);
      // Cubing keeps the sign of the sideways direction and softens small offsets. With x of 1 at
      // a distance of 256, the pan is 0.3 × 256/512 = 0.15.
      ambientPan = 0.3f * v.x * v.x * v.x;
      if (d < 512) ambientPan = ambientPan * d / 512;
    }
    const float r3 = nextRandom();
    const float pan = clampGain(_randomPanRange * r3 - _randomPanRange / 2 + _pan + ambientPan, -1, 1);
    _loopedSound = _emitter->play(eAudio::getSample(_wave.c_str(), false, false), volume, pitch, pan);
  }
  _pitchFactor = 1;
  _targetPitchFactor = 1;
}

void eSnd::stop() {
  if (!_loopedSound) return;
  _loopedSound->stop();
  _loopedSound->kill();
  _loopedSound = nullptr;
}

void eSnd::stopSound() {
  // Only speech is faded by this call; a playing non-speech sound is left alone.
  if (_speechCallback) _speechCallback->_targetVolume = 0;
}

void eSnd::update(eAnimate& player) {
  if (!_loopedSound) return;
  if (_pitchFactor != _targetPitchFactor) {
    // Each update moves halfway to the target (1, 1.5, 1.75 towards 2) and stops only when the two
    // floats become equal.
    _pitchFactor = 0.5f * _pitchFactor + 0.5f * _targetPitchFactor;
    _loopedSound->setPitch(_pitchFactor);
  }
  if (_fading && _fadeLevel > 0) {
    // The fade lasts _fadeTime in the units of _lastStep; for example, steps of 0.5 over a time of
    // 2 reach zero in four updates.
    _fadeLevel -= player._lastStep / _fadeTime;
    if (_fadeLevel < 0) {
      _fadeLevel = 0;
      _fading = false;
    }
    // Silent at the end, but still playing.
    _loopedSound->setVolume(_fadeLevel * _volume);
  }
}

void eSnd::restart() {
  _loopedSound = nullptr;  // the emitters' reset deletes their sounds
  _pitchFactor = 1;
  _targetPitchFactor = 1;
  if (_speechCallback) {
    // Speech volumes are restored after a stopSound that set the target volume to 0.
    _speechCallback->_targetVolume = 1;
    _speechCallback->_currentVolume = 0.9f;
  }
}
