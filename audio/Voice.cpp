/*
 * Keeps one device buffer per sound and a shared list of the playing voices. play claims the
 * lowest free id within the per-sample and overall limits, then starts the buffer silent. apply
 * then sends volume, pan and frequency only when they change, and stop and the destructor take the
 * voice off the list. Each frame, beginSoundFrame marks every playing voice, apply clears the
 * mark, and updateUnappliedSounds updates the sounds still marked through their emitters.
 */
#include "audio/Voice.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "audio/Emitter.h"
#include "audio/Sample.h"
#include "audio/SoundDevice.h"
#include "core/math/Helpers.h"

float sfxMasterVolume = 1;
uint8_t forceMonoOutput = 0;

namespace {

constexpr int32_t kMaxVoices = 128;
constexpr int32_t kMaxVoicesPerSample = 5;
constexpr float kBaseFrequency = 22050;

// Unordered: a removal moves the last voice into the hole.
std::vector<VirtualSound*> playingVoices;

// A voice that is not in the list is left alone.
void removePlaying(VirtualSound* voice) {
  for (size_t i = 0; i < playingVoices.size(); ++i)
    if (playingVoices[i] == voice) {
      playingVoices[i] = playingVoices.back();
      playingVoices.pop_back();
      return;
    }
}

}  // namespace

VirtualSound::VirtualSound(eSound* sound) : _sample(sound->getSample()), _sound(sound) {
  _sample->duplicateBuffer(&_buffer);
}

// The voice leaves the list first, so no later walk meets a deleted voice.
VirtualSound::~VirtualSound() {
  removePlaying(this);
  _buffer->stop();
  _buffer->release();
}

void VirtualSound::play() {
  // A second play keeps the current id and position.
  if (_playing) return;
  int32_t sameSample = 0;
  for (VirtualSound* v : playingVoices)
    if (v->_sample == _sample) ++sameSample;
  if (sameSample >= kMaxVoicesPerSample) return;
  // The lowest id no playing voice holds.
  bool held[kMaxVoices] = {};
  // For example, ids 0, 1 and 3 held give id 2.
  for (VirtualSound* v : playingVoices) held[v->_id] = true;
  int32_t id = 0;
  while (id < kMaxVoices && held[id]) ++id;
  if (id == kMaxVoices) return;

  _playing = true;
  _id = id;
  _paused = false;
  playingVoices.push_back(this);
  // Silent until the first apply sets the real volume.
  E_SOUND_CALL(_buffer->setVolume(DSBVOLUME_MIN), "Set Volume in Virtual sound play");
  if (_sample->isLooped())
    E_SOUND_CALL(_buffer->play(DSBPLAY_LOOPING), "Play looped");
  else
    E_SOUND_CALL(_buffer->play(0), "Play");
  // The next apply sets all three.
  _lastVolume = -1;
  _lastPan = -256;
  _lastPitch = -1;
  _notApplied = false;
}

void VirtualSound::stop() {
  if (!_playing) return;
  _playing = false;
  E_SOUND_CALL(_buffer->stop(), "Stop");
  // Leaving the list frees the id and the voice's share of its sample's limit.
  removePlaying(this);
}

bool VirtualSound::isPlaying() {
  if (!_playing) return false;
  if (_paused) return true;
  uint32_t status = 0;
  E_SOUND_CALL(_buffer->getStatus(&status), "Get status !");
  return status == DSBSTATUS_PLAYING;
}

int32_t VirtualSound::deviceVolume(float volume) {
  if (!(volume > 0.0001f)) return DSBVOLUME_MIN;  // NaN too
  // For example, volume 0.5 gives product 0.4825, attenuation 0.0637 and -637; volume 1 gives -31.
  const float product = volume * 22170.0f / 22976.0f;
  const float attenuation = -std::log(product) / 11.437f;
  const float hundredths = -10000.0f * attenuation;
  // Volumes above 22976 / 22170 would come out above 0, which the device refuses.
  return hundredths >= 0 ? 0 : int32_t(hundredths);
}

void VirtualSound::apply(float volume, float pan, float pitch) {
  _notApplied = false;
  if (!_playing) return;
  const float v = volume * sfxMasterVolume;
  // Negated so that a volume that was no number is never "unchanged": the
  // next real one is sent instead of being compared with NaN for good.
  if (!(std::fabs(v - _lastVolume) <= 0.001f)) {
    E_SOUND_CALL(_buffer->setVolume(deviceVolume(v)), "Set Volume");
    _lastVolume = v;
  }
  if (pan != _lastPan) {
    // Pan 0.5 is sent as -5000.
    E_SOUND_CALL(_buffer->setPan(truncateToInt(-10000.0 * pan)), "Set pan");
    _lastPan = pan;
  }
  if (pitch != _lastPitch) {
    // Pitch 1.5 asks for 33075 Hz; a negative product is sent as 0.
    E_SOUND_CALL(_buffer->setFrequency(uint32_t(std::max(0, truncateToInt(double(kBaseFrequency) * pitch)))), "Set Pitch");
    _lastPitch = pitch;
  }
}

// _playing stays set, so the voice keeps its id and its place in the list while paused.
void VirtualSound::pause() {
  E_SOUND_CALL(_buffer->stop(), "Stop");
  _paused = true;
}

void VirtualSound::resume() {
  if (_sample->isLooped())
    E_SOUND_CALL(_buffer->play(DSBPLAY_LOOPING), "Play looped");
  else
    E_SOUND_CALL(_buffer->play(0), "Play");
  _paused = false;
}

void VirtualSound::pauseAll() {
  std::cout << "Num played sounds " << playingVoices.size() << std::endl;
  for (VirtualSound* v : playingVoices) v->pause();
}

void VirtualSound::resumeAll() {
  std::cout << "resumeAll Num played sounds " << playingVoices.size() << std::endl;
  for (VirtualSound* v : playingVoices) v->resume();
}

void VirtualSound::beginSoundFrame() {
  for (VirtualSound* v : playingVoices) v->_notApplied = true;
}

void VirtualSound::updateUnappliedSounds(float t1, float t2) {
  // Held while the walk runs: an update may delete its sound, or a callback
  // another emitter's.
  struct Pending {
    eRef<eSndEmiter> emitter;
    eRef<eSound> sound;
  };
  std::vector<Pending> pending;
  // The sounds are collected first because an update that deletes a voice reorders the list, which
  // this walk would otherwise still be iterating.
  for (VirtualSound* v : playingVoices)
    if (v->_notApplied && v->_sound->getEmitter()) pending.push_back({v->_sound->getEmitter(), v->_sound});
  for (Pending& p : pending) p.emitter->updateSound(p.sound, t1, t2);
}

int32_t VirtualSound::playingCount() { return int32_t(playingVoices.size()); }
