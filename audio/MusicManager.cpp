/*
 * Runs the level's music from the scene update. begin loads the sound bank and one MIDI file per
 * slot named in misc.ini, then builds a mixer and one stopped player per file. end tears them
 * down, players first. Script messages reach dispatcher and only set requests: _requiredSlot
 * (kNoSwitch means nothing pending, kStop means stop, 0 or more names a slot), the fade target and
 * the tempo target. Each postUpdate mixes, counts _fadeLevel down while a switch is pending, swaps
 * slots when it drops below zero, then fades the new slot up and glides the tempo. commit
 * snapshots this switching state, and restart restores it.
 */
#include "audio/MusicManager.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/Application.h"
#include "app/AudioServices.h"
#include "audio/MidiFile.h"
#include "audio/MidiPlayer.h"
#include "audio/Mixer.h"
#include "audio/SoundDevice.h"
#include "audio/SoundFont.h"
#include "audio/Voice.h"
#include "core/MiscIni.h"
#include "core/error.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/math/Helpers.h"
#include "jix/OptionText.h"
#include "jix/StaticPool.h"

E_DEFINE_CLASS(eMusicManager, "eMusicManager", 0xff8a7791, &Gadget::typeInfo, plain, eMusicManager::dispatcher)

bool noMusic = false;
bool musicMuted = false;
// Set by turnOn and restart and consumed by postUpdate, so the stream restarts right after a mix.
bool streamRestartRequested = false;

namespace {
constexpr int32_t kOutputRate = 44100;
constexpr float kFadeInPerUnit = 0.02f;   // the whole music back in over 50 frame units
constexpr float kTempoPerUnit = 0.0025f;  // 0.075 a second
constexpr float kSecondMixStep = 0.75f;   // a longer step renders a second packet

// Fatal errors name the manager, not this file; the message is the whole
// reason (an errno left by earlier calls is not).
#define MUSIC_FATAL(...) (errno = 0, errorAt("musicManager", __LINE__)(__VA_ARGS__))

// Builds one ini key, for example ("midi%iVol", 3) gives "midi3Vol"; snprintf truncates anything
// past 31 characters.
eString key(const char* format, int32_t i) {
  char name[32];
  std::snprintf(name, sizeof name, format, i);
  return eString(name);
}

}  // namespace

eMusicManager::eMusicManager() {
  _name = "musicManager";
  // Making the manager turns music back on; option messages may turn it off again later.
  noMusic = false;
}

eMusicManager::~eMusicManager() {
  // Stops the shell from keeping a focus listener that is being destroyed.
  if (glutShell.focusListener == this) setFocusListener(nullptr);
}

int32_t eMusicManager::dispatcher(eObject* object, eMsg* message) {
  eMusicManager* m = static_cast<eMusicManager*>(object);
  // Command-line options only change the global flag; the message still goes to noHandler.
  if (const eString* option = optionText(message)) {
    if (*option == "-nomusic" || *option == "-nosound")
      noMusic = true;
    else if (*option == "-music")
      noMusic = false;
    return noHandler(object, message);
  }
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    // The first five message names take no argument; the next five take a float message.
    for (const char* name : {"mute", "forceStop", "turnOn", "stop", "playLast"}) e->enumMessage(name, nullptr);
    for (const char* name : {"incTempo", "decTempo", "setTempo", "play", "setVolume"})
      e->enumMessage(name, &eFloatMsg::typeInfo);
    return noHandler(object, message);
  }
  if (!m) return noHandler(object, message);
  // Messages that need an argument also check f, so a "play" without a float falls through to
  // noHandler.
  const eFloatMsg* f = eKindCast<eFloatMsg>(message);
  if (message->is("mute")) {
    m->mute();
  } else if (message->is("forceStop")) {
    m->forceStop();
  } else if (message->is("turnOn")) {
    m->turnOn();
  } else if (f && message->is("incTempo")) {
    // The tempo messages only move the target; postUpdate moves _tempo toward it.
    m->_tempoTarget += f->_arg;
  } else if (f && message->is("decTempo")) {
    m->_tempoTarget -= f->_arg;
  } else if (f && message->is("setTempo")) {
    m->_tempoTarget = f->_arg;
  } else if (f && message->is("play")) {
    std::clog << " play =\t" << f->_arg << std::endl;
    // NaN and numbers beyond the int range are wrong numbers like any other.
    m->playSlot(std::isfinite(f->_arg) ? truncateToInt(f->_arg) : -1);
  } else if (message->is("stop")) {
    m->stopMusic();
  } else if (message->is("playLast")) {
    std::clog << " playLast" << std::endl;
    m->playLast();
  } else if (f && message->is("setVolume")) {
    // This caps the playing slot's fade level rather than setting it; postUpdate clamps to it.
    m->_fadeTarget = f->_arg;
  } else {
    return noHandler(object, message);
  }
  return 1;
}

eMidiPlayer* eMusicManager::playing() const {
  // Null for -1, which is both "nothing started" and kStop once a stop has been swapped in.
  return _currentSlot >= 0 && _currentSlot < int32_t(_players.size()) ? _players[size_t(_currentSlot)].get() : nullptr;
}

void eMusicManager::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  const eString bankName = theMiscIni.get("soundFont", "levels");
  // With the sound device off, music is forced off for this level.
  if (eAudio::isSoundOff()) noMusic = true;
  std::clog << "theMusicManager::begin(): useNoMusic = " << noMusic << std::endl;
  if (noMusic) {
    // The same keys as with music, so the level's file has no unread keys.
    for (int32_t i = 1; i <= kMaxSlots; ++i) {
      // A missing slot 6 ends the loop before its volume keys are read, exactly as on the music
      // path.
      if (theMiscIni.get(key("midi%i", i), "-") == "-" && i == kMaxSlots) break;
      theMiscIni.get(key("midi%iGCVol", i), "-1.0");
      theMiscIni.get(key("midi%iVol", i), "1.0");
      theMiscIni.get(key("midi%iRestartable", i), "0.0");
    }
    return;
  }
  // A second begin loads nothing new, but it still re-registers the manager, resets the saved
  // state and reapplies the volumes.
  if (_begun) {
    std::clog << "WARNING: eMusicManger begin\tcalled more\tthan once !!! " << std::endl;
  } else {
    _soundFont = std::make_unique<eSoundFont>();
    const eString bankPath = eString("music\\") + bankName + ".sf2";
    _soundFont->load(bankPath.c_str(), kOutputRate);
    if (!_soundFont->isLoaded()) MUSIC_FATAL("Cannot load\tsound font %s: %s \n", bankName.c_str(), _soundFont->failure());
    std::clog << ", volumes =";
    for (int32_t i = 1; i <= kMaxSlots; ++i) {
      eString name = theMiscIni.get(key("midi%i", i), "-");
      // A missing slot 1 to 5 loads "empty", so slot indices stay in place. If only midi1 and
      // midi3 are given, slots 1 to 5 get files and slot 6 does not, leaving five players.
      if (name == "-") {
        if (i == kMaxSlots) break;
        name = "empty";
      }
      auto file = std::make_unique<eMidiFile>();
      const eString path = eString("music\\") + name + ".mid";
      file->setReleaseTail(_soundFont->longestRelease());
      if (file->load(path.c_str()) != 0) MUSIC_FATAL("Cannot\tload midi ! %s", file->failure().c_str());
      _midiFiles.push_back(std::move(file));
      theMiscIni.get(key("midi%iGCVol", i), "-1.0");
      // Ini slots 1 to 6 become indices 0 to 5.
      _slotVolume[i - 1] = theMiscIni.getFloat(key("midi%iVol", i), "1.0");
      std::clog << ' ' << _slotVolume[i - 1];
      // Any value above 0, such as "1.0", makes the slot restartable.
      _slotRestartable[i - 1] = theMiscIni.getFloat(key("midi%iRestartable", i), "0.0") > 0;
    }
    std::clog << std::endl;
    _mixer = std::make_unique<eMixer>();
    _mixer->start(kOutputRate, 0);
    _mixer->setVolume(_musicVolume);
    for (const auto& file : _midiFiles) {
      _players.push_back(std::make_unique<eMidiPlayer>(_mixer.get(), _soundFont.get(), file.get()));
      // Each player starts silent and stopped; only playSlot or a swap in postUpdate resumes one.
      _players.back()->setVolume(0);
      _players.back()->stop();
    }
    _begun = true;
    // Registered for post-update only on the first begin, which end undoes.
    if (eScene* scene = eScene::getCurrent()) scene->addPostUpdateCallback(this);
  }
  if (eScene* scene = eScene::getCurrent()) {
    // Removing first keeps a repeated begin from adding the manager a second time.
    scene->removeCommitable(this);
    scene->addCommitable(this);
  }
  setFocusListener(this);
  _savedState = SavedState{};
  // _currentSlot still refers to slot 0 at this point, so a restartable slot 0 is rewound here.
  if (_slotRestartable[0] && !_players.empty()) _players[0]->restart();
  applyVolumes(_sfxVolume, _musicVolume);
}

void eMusicManager::end(Actor* actor, State* state) {
  if (_begun) {
    // The players go before the mixer they were given, and the bank and files outlive both.
    for (auto& player : _players) player.reset();  // each leaves the mixer
    _mixer.reset();                                 // ends the streaming thread
    _players.clear();
    _midiFiles.clear();
    _soundFont.reset();
    _begun = false;
    if (eScene* scene = registeredIn()) scene->removePostUpdateCallback(this);
    if (eScene* scene = eScene::getCurrent()) scene->removeCommitable(this);
    if (glutShell.focusListener == this) setFocusListener(nullptr);
  }
  Gadget::end(actor, state);
}

void eMusicManager::playSlot(int32_t slot) {
  if (noMusic) return;
  // The slot is a 0-based index into the loaded players; with five players, 0 to 4 are valid.
  if (slot < 0 || slot >= int32_t(_players.size())) MUSIC_FATAL("Wrong midi\tnumber !!!");
  std::clog << "midiFile" << _midiFiles[size_t(slot)]->name() << "\tVol\t" << _slotVolume[slot] << std::endl;
  // Nothing is playing, so the slot starts at once from level 0. The level rises by 2 / _fadeTime
  // per unit, so it reaches 1 after 15 units when restartable (30) or 60 units otherwise (120).
  if (_currentSlot == -1) {
    _requiredSlot = kNoSwitch;
    if (restartable(slot)) _players[size_t(slot)]->restart();
    _players[size_t(slot)]->resume();
    _fadeTime = restartable(slot) ? 30 : 120;
    _fadeTarget = 1;
    _fadeLevel = 0;
    _previousSlot = -1;
    _currentSlot = slot;
    _tempoTarget = 1;
  } else if (_currentSlot != _requiredSlot && slot != _currentSlot && slot != _requiredSlot) {
    _requiredSlot = slot;
    _fadeTarget = 1;
    // Here _fadeLevel becomes a countdown from 1. With a _fadeTime of 80 it drops by 0.025 per
    // unit, so the swap comes after about 40 units; when restartable (20) it comes after about 10.
    _fadeLevel = 1;
    _fadeTime = restartable(slot) ? 20 : 80;
    _tempoTarget = 1;
  }
  std::clog << "currPlayer\t" << _currentSlot << " requiredPlayer" << _requiredSlot << std::endl;
}

void eMusicManager::playLast() {
  // With no previous slot (-1), this requests kStop and the music ends through the countdown.
  if (noMusic || _currentSlot == _previousSlot) return;
  _requiredSlot = _previousSlot;
  _fadeTarget = 1;
  _fadeLevel = 1;
  _fadeTime = restartable(_previousSlot) ? 30 : 90;
}

void eMusicManager::stopMusic() {
  // A stop runs through the same countdown; the swap then makes _currentSlot kStop, so nothing
  // resumes.
  if (!noMusic) _requiredSlot = kStop;
}

void eMusicManager::forceStop() {
  if (noMusic || _currentSlot == -1) return;
  if (eMidiPlayer* player = playing()) player->stop();
  _currentSlot = -1;
  _requiredSlot = kStop;
}

void eMusicManager::postUpdate() {
  if (noMusic) return;
  eScene* scene = registeredIn();
  // With no scene, dt is 0 and no fade or tempo moves.
  const float dt = scene ? scene->_lastStep : 0;
  if (!musicMuted && _fadeIn < 1) {
    _fadeIn += kFadeInPerUnit * dt;
    if (_fadeIn > 1) _fadeIn = 1;
    if (_mixer) _mixer->setVolume(_musicVolume * _fadeIn);
  }
  if (_mixer) {
    _mixer->mix();
    // A long step such as 1.0 mixes a second time, so the ring keeps up.
    if (dt > kSecondMixStep) _mixer->mix();
    // The stream restarts after the mix, so fresh packets already wait in the ring.
    if (streamRestartRequested) {
      _mixer->restartStream();
      streamRestartRequested = false;
    }
  }
  // While a switch is pending, the outgoing slot stays silent and _fadeLevel serves only as a
  // timer.
  if (_requiredSlot >= kStop) {
    _fadeLevel -= 2 / _fadeTime * dt;
    // With nothing playing, the swap happens on this same step.
    if (_currentSlot == -1) _fadeLevel = -1;
    if (_fadeLevel < 0) {
      if (eMidiPlayer* outgoing = playing()) {
        outgoing->setVolume(0);
        outgoing->stop();
      }
      _previousSlot = _currentSlot;
      _currentSlot = _requiredSlot;
      if (eMidiPlayer* incoming = playing()) {
        incoming->setVolume(0);
        if (restartable(_currentSlot)) incoming->restart();
        incoming->resume();
      }
      // Every incoming slot fades in over _fadeTime 30, whatever playSlot chose for the countdown.
      _fadeTime = 30;
      _fadeTarget = 1;
      _fadeLevel = 0;
      _requiredSlot = kNoSwitch;
    }
    if (eMidiPlayer* player = playing()) player->setVolume(0);
  }
  // After a swap this block runs in the same call, so the new slot starts rising at once.
  if (_requiredSlot == kNoSwitch) {
    _fadeLevel += 2 / _fadeTime * dt;
    // A target below the current level drops it at once.
    if (_fadeLevel > _fadeTarget) _fadeLevel = _fadeTarget;
    // The heard gain is the fade level times the slot's ini volume, for example 0.5 * 0.8 = 0.4.
    if (eMidiPlayer* player = playing()) player->setVolume(_fadeLevel * _slotVolume[_currentSlot]);
  }
  _tempo += kTempoPerUnit * dt;
  // The tempo rises 0.0025 per unit but falls at once: going from 1 to 1.5 takes 200 units, and a
  // lower target is applied immediately.
  if (_tempo > _tempoTarget) _tempo = _tempoTarget;
  if (eMidiPlayer* player = playing()) player->setTempo(_tempo);
}

void eMusicManager::mute() {
  if (musicMuted) return;
  // _fadeIn is cleared even under noMusic, so music fades back in over 50 units after turnOn.
  _fadeIn = 0;
  musicMuted = true;
  if (noMusic) return;
  std::clog << "eMusicManager::mute" << std::endl;
  VirtualSound::pauseAll();
  // The stream stops now, once any running refill has ended; turnOn defers the restart to
  // postUpdate.
  if (_mixer) _mixer->stopStream();
}

void eMusicManager::turnOn() {
  if (!musicMuted) return;
  musicMuted = false;
  if (noMusic) return;
  std::clog << "eMusicManager::turnOn" << std::endl;
  VirtualSound::resumeAll();
  std::clog << "Stream\tplay" << std::endl;
  streamRestartRequested = true;
}

void eMusicManager::focusLost() { mute(); }

void eMusicManager::focusRegained() {
  // Regaining focus leaves the music muted while the application is frozen.
  if (!theApplication || !theApplication->_frozen) turnOn();
}

void eMusicManager::restart() {
  std::clog << "eMusicManager::restart" << std::endl;
  if (!_mixer) return;
  _fadeIn = 0;
  // The stream stops whenever a mixer exists, even when the manager then returns early.
  _mixer->stopStream();
  if (noMusic || !_begun) return;
  for (auto& player : _players) player->stop();
  // The slot was saved as a float; it is converted back to an int here.
  _currentSlot = int32_t(_savedState.currentSlot);
  _previousSlot = _savedState.previousSlot;
  _requiredSlot = _savedState.requiredSlot;
  _tempoTarget = _savedState.tempoTarget;
  _fadeTarget = _savedState.fadeTarget;
  _fadeTime = _savedState.fadeTime;
  _tempo = _savedState.tempo;
  // The fade always restarts from silence rather than from the saved level.
  _fadeLevel = 0;
  streamRestartRequested = true;
  if (eMidiPlayer* player = playing()) {
    if (restartable(_currentSlot)) player->restart();
    player->resume();
  }
}

void eMusicManager::commit() {
  std::clog << "eMusicManager::commit" << std::endl;
  // The snapshot that restart returns to; the current slot is stored as a float.
  _savedState = SavedState{float(_currentSlot), _previousSlot, _requiredSlot, _tempoTarget,
                           _fadeTarget,         _fadeTime,     _fadeLevel,    _tempo};
}

void eMusicManager::setMasterMusicVolume(float v) {
  std::clog << "eMusicManager::setMasterMusicVolume " << v << std::endl;
  _musicVolume = v;
  applyVolumes(_sfxVolume, v);
}

void eMusicManager::setMasterSFXVolume(float v) {
  std::clog << "eMusicManager::setMasterSFXVolume " << v << std::endl;
  _sfxVolume = v;
  applyVolumes(v, _musicVolume);
}

void eMusicManager::applyVolumes(float sfx, float music) {
  if (noMusic) return;
  sfxMasterVolume = sfx;
  if (_mixer) _mixer->setVolume(music);
}

void eMusicManager::setStereo(bool stereo) { forceMonoOutput = !stereo; }
bool eMusicManager::isStereo() const { return !forceMonoOutput; }

eMusicManager* theMusicManager() { return staticInstance<eMusicManager>(); }

void linkMusicManager() {
  eMusicManager* manager = theMusicManager();
  // Already pooled means the hooks are installed as well, so this runs only once.
  if (StaticPool::indexOf(manager) >= 0) return;
  // The volumes kept until now (the "[music]" section of "key.ini") become the manager's.
  manager->_musicVolume = getMasterMusicVolume();
  manager->_sfxVolume = getMasterSFXVolume();
  StaticPool::add(manager);
  // From here on, the application's volume calls reach the manager.
  theAudioHooks.setMasterMusicVolume = [](float v) { theMusicManager()->setMasterMusicVolume(v); };
  theAudioHooks.getMasterMusicVolume = [] { return theMusicManager()->getMasterMusicVolume(); };
  theAudioHooks.setMasterSFXVolume = [](float v) { theMusicManager()->setMasterSFXVolume(v); };
  theAudioHooks.getMasterSFXVolume = [] { return theMusicManager()->getMasterSFXVolume(); };
}
