#pragma once
// The script gadget that plays one sample (eSnd): a state declares it with the
// sample's name and options ("<gadget>.wave"/".emiterName") and sends it "play"
// and "stop" ("stop", "setPitch", "setVolume", "fadeOutSnd" answer -1). It
// plays on the emitter it finds or makes at begin: an omni emitter made last
// under the actor, "OmniEmiterCreatedByGadget" when unnamed, a named emitter
// found in the actor's subtree (missing or not an emitter is the gadget's fatal
// error), or the scene's ambient emitter. "play" jitters volume, pitch and pan
// from the shared random generator (r1, r2, r3 from nextRandom) and can
// attenuate and pan a sound on the scene's ambient emitter by distance itself
// (once, when the sound starts); the update fades a looped sound out and glides
// its pitch. A speech line (isSpeech) plays its language's recording with a
// fading callback and is not remembered; its sample is loaded by the level load
// from the level's pack (audio/Speech.h), and it plays nothing before that
// load. Record: the gadget's. eStaticSnd: no update, clone returns itself.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "jix/Gadget.h"

class eSample;
class eSndEmiter;
class eSound;
class eSpeechSoundCallback;

class eSnd : public Gadget {
  E_DECLARE_CLASS(eSnd);

 public:
  // "play" answers handled; "stop", "setPitch", "setVolume" and "fadeOutSnd"
  // act and answer -1, so the actor's other receivers see them too.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eSnd();
  ~eSnd() override;

  // Reads the wave, lists a speech line for the level load (else loads the
  // wave now) and finds or makes the emitter; fatal when a named emitter is
  // missing or no emitter.
  void begin(Actor* actor, State* state) override;
  // Leaves the pending speech list: an actor made during play may go before
  // the next level load reads the list.
  void end(Actor* actor, State* state) override;
  // The pitch glide and the fade of the looped sound.
  void update(eAnimate& player) override;
  void restart() override;
  // The gadget family's ticks per second and name.
  virtual float getUpdateRate() const { return 30.0f; }
  virtual const char* getFamilyName() const { return "eSnd"; }

  void play();
  // The looped sound, if any: stopped and forgotten.
  void stop();
  // A speech line's fade to silence, after which its sound ends.
  void stopSound();
  eSample* getSpeechSample() const { return _speechSample; }
  eSndEmiter* getEmitter() const { return _emitter; }
  eSound* getLoopedSound() const { return _loopedSound; }

  // The speech samples of the lines begun since the last call, loaded in the
  // order they began; the list is empty afterwards. The level load calls it
  // while the level's pack is still open.
  static void loadPendingSpeech();
  // Forgets the listed lines without loading them (leaving a level).
  static void clearPendingSpeech();
  static int32_t pendingSpeechCount();

  eRef<eSpeechSoundCallback> _speechCallback;
  eString _wave;
  eString _emitterName;
  eRef<eSndEmiter> _emitter;
  eRef<eSound> _loopedSound;  // the last looped (or inert) sound a play handed back
  float _pitchFactor = 1;
  float _targetPitchFactor = 1;
  // Script properties, at their declared defaults.
  float _volume = 1;
  float _randomVolRange = 0;
  float _randomPitchRange = 0;
  bool _calculateVolumeForAmbients = false;
  float _ambientMinDistant = 256;
  float _ambientMaxDistant = 1024;
  float _ambientMaxAttenuation = 0.2f;
  bool _isSpeech = false;
  eRef<eSample> _speechSample;
  float _randomPanRange = 0;
  float _pan = 0;
  bool _createOmniEmiter = false;
  float _omniR1 = 512;
  float _omniR2 = 2048;
  float _persistantFloatID = -100;  // negative: the line is always loaded
  float _persistantFloatValue = -1;
  bool _fading = false;
  float _fadeLevel = 0;
  float _fadeTime = 0;

 private:
  // Renames the wave to the language's recording and loads it (Speech.cpp).
  void loadSpeech();
  void findEmitter(Actor* actor);
};

// The same without per-frame work; cloned actors share the one instance.
class eStaticSnd : public eSnd {
  E_DECLARE_CLASS(eStaticSnd);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  void update(eAnimate&) override {}
  eObject* clone(eCloner&) override { return this; }
};
