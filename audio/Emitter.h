#pragma once
// Sounds in the world: emitters (eSndEmiter, abstract, heard from nowhere) are
// transforms that own the sounds playing at their position. Each update an
// emitter runs the transform update and fires its sound keys (the controller of
// the playing track's id; an id outside the list fires nothing), then its kind
// turns the listener's place into a pan and a volume for every sound, which
// multiplies in its own factors and hands them to its voice;
// listenerDirectionFrom(at) is the kinds' (and the sound gadget's) vector to
// the ear in the camera's frame. Sounds start only in an update while audible.
// One-shot sounds belong to their emitter and are dropped out of range or when
// they end; looped ones are handed back to the caller to be stopped, stop out
// of range and go on from their cursor on return. play, playWithCallback,
// playKey with the key rules and the jitter from nextRandom; every play
// operation passes its sample through the footstep table with the emitter's
// material (after the sound-off check). Copies share the controllers and start
// without sounds; record: the controllers and a legacy word that must be 0.
//
// The listener (eListener) is a node under the hero whose world transform is
// the ear: its update copies the world handed down into eListener::transform; a
// second live one warns on std::cout and std::clog.
//
// eSound (not registered): its voice, its sample held by count, its own volume,
// pitch and pan offset, a copy of the key that started it, its callback
// (eSoundCallback). eSound::inert() is the one sound handed out while sound is
// off (no device) or for a sample that cannot play (none, or read without
// data). Record: the emitter as an uncounted pointer, the sample's name
// (fetched again; one that cannot be read refused), the pan record, the own
// factors (non-finite ones refused), the callback, a key tag written as 1 (a
// stored key is read and dropped, taking a key entry of the table as an old
// controller's key does) and a reserved word; a loaded sound has a new voice,
// no key, is not started and moves into the list of the emitter it names.
#include <cstdint>
#include <memory>

#include "audio/SoundCtrl.h"
#include "core/lang/Ref.h"
#include "core/lang/TArray.h"
#include "core/math/SRP.h"
#include "scene/Transform.h"

class eAnimate;
class eSample;
class eSndEmiter;
class eSound;
class VirtualSound;

// What an emitter's kind computes for one sound.
struct eSoundPan {
  float pan = 0;
  float volume = 0;
  float third = 1;  // always 1, kept for the record's sake
};

// Told every update of its sound; false ends the sound.
class eSoundCallback : public eRefCounter {
  E_DECLARE_CLASS(eSoundCallback);

 public:
  virtual bool update(eSound* sound, eAnimate* ctx, float t1, float t2);
};

class eSound : public eRefCounter {
 public:
  // The inert sound the play operations hand out while sound is off: every
  // operation on it does nothing.
  static eSound* inert();

  eSound(eSample* sample, eSndEmiter* emitter, eSoundCallback* callback);
  // Started by a key (a copy of it is kept).
  eSound(eSample* sample, const eSoundKey& key, eSndEmiter* emitter);
  ~eSound() override;

  // The record: the emitter, the sample's name, the pan record, the own
  // factors, the callback, a key (always written as none; one read is
  // discarded) and a reserved word. A loaded sound has a new voice, is not
  // started, and lives in the list of the emitter the record names.
  void serialize(eArchive& ar) override;

  // One update; false when the emitter is to drop the sound.
  bool update(eAnimate* ctx, float t1, float t2);
  // The pan record at time 1 and the factors applied once, right after creation.
  void prime();
  void start();
  void stop();
  void kill() { _finished = true; }
  void pause();
  void resume();
  void setVolume(float volume) { _volume = volume; }
  void setPitch(float pitch) { _pitch = pitch; }
  void setPanOffset(float panOffset) { _panOffset = panOffset; }
  bool isLooped() const;

  eSample* getSample() const { return _sample; }
  eSndEmiter* getEmitter() const { return _emitter; }
  VirtualSound* getVoice() const { return _voice.get(); }
  const eSoundKey* getKey() const { return _key.get(); }
  eSoundCallback* getCallback() const { return _callback; }
  const eSoundPan& getPanRecord() const { return _emitterPan; }
  float getVolume() const { return _volume; }
  float getPitch() const { return _pitch; }
  float getPanOffset() const { return _panOffset; }
  bool isStarted() const { return _started; }
  bool isFinished() const { return _finished; }
  bool isPaused() const { return _paused; }

 private:
  friend class eSndEmiter;
  eSound() = default;
  void applyToVoice();
  // The loading half of serialize, once the fields are read.
  void loaded(eArchive& ar, eSndEmiter* emitter, const eString& sampleName);
  // Into the emitter's list (none for null), out of the old emitter's.
  void moveTo(eSndEmiter* emitter);

  std::unique_ptr<VirtualSound> _voice;
  eSndEmiter* _emitter = nullptr;  // the owner
  eRef<eSample> _sample;           // held: a level's samples may go before its sounds
  eSoundPan _emitterPan;
  float _volume = 1;
  float _pitch = 1;
  float _panOffset = 0;
  bool _started = false;
  bool _finished = false;
  bool _paused = false;
  eRef<eSoundCallback> _callback;
  std::unique_ptr<eSoundKey> _key;  // a copy: controllers may go before the sound
};

class eSndEmiter : public eTransform {
  E_DECLARE_CLASS(eSndEmiter);

 public:
  eSndEmiter() = default;
  eSndEmiter(const eSndEmiter& source, eCloner& cloner);
  ~eSndEmiter() override;

  void serialize(eArchive& ar) override;
  void update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) override;
  void resume() override;
  void pause() override;
  void reset(eAnimate* ctx) override;

  // Writes the record for the listener's place; true when audible. Heard from
  // nowhere here: the kinds override it.
  virtual bool computePanVolume(eSoundPan& record, float time);
  // Starts the (material's variant of the) sample; the looped sound is
  // returned to the caller, a one-shot gives null; the inert sound while
  // sound is off or without a sample that can play.
  virtual eSound* play(eSample* sample, float volume = 1, float pitch = 1, float panOffset = 0);
  virtual eSound* playWithCallback(eSample* sample, eSoundCallback* callback);
  // Updates that one sound of this emitter (sounds the scene update missed).
  virtual void updateSound(eSound* sound, float t1, float t2);
  virtual void setMaterial(int32_t material) { _material = material; }

  // A key's way to play: a second key of a looped sample already keyed ends
  // the loop, the same key again keeps it.
  eSound* playKey(eSample* sample, const eSoundKey& key);
  void addController(eSoundCtrl* controller);
  void removeControllers() { _controllers.clear(); }
  // Preloads every controller's samples (the level load's pass).
  void prepareControllers();

  int32_t soundCount() const { return _sounds.count; }
  eSound* soundAt(int32_t i) const { return _sounds[i]; }
  int32_t getMaterial() const { return _material; }

  TArray<eRef<eSoundCtrl>> _controllers;  // indexed by animation track id

 protected:
  // The vector from the emitter to the listener in the camera's frame, normalised.
  ePoint3 listenerDirection() const;

 private:
  friend class eSound;
  eSound* adopt(eSound* sound);
  void removeSoundAt(int32_t i);

  TArray<eRef<eSound>> _sounds;  // in the order they were started
  int32_t _material = 0;
};

// The vector from that place to the listener in the camera's frame, normalised.
ePoint3 listenerDirectionFrom(const ePoint3& at);

// The ear: a node under the hero. Each update copies the world transform
// handed down (the hero's) into the one listener transform.
class eListener : public eNode {
  E_DECLARE_CLASS(eListener);

 public:
  eListener();
  ~eListener() override;

  void update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) override;

  // All zero until a listener is updated.
  static eSRP transform;
  static int32_t liveCount;
};
