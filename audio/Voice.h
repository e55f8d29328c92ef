#pragma once
// One voice (VirtualSound): the device buffer through which one sound is heard.
// Each voice plays its own duplicate of the sample's buffer, so one sample can
// sound from several positions at once: at most five playing per sample and 128
// in all (a refused start is silent and leaves the voice idle), started silent.
// It turns the engine's volume, pan and pitch into the device's units: apply
// sends volume (deviceVolume: -10000 at or below 0.0001, else -10000 x -ln(v x
// 22170 / 22976) / 11.437 in single precision, truncated, never above 0), pan
// (-10000 x engine pan: a positive engine pan is the left) and frequency (22050
// Hz x pitch, whatever the sample's rate), the volume only on changes above
// 0.001. stop does not rewind; isPlaying is true while paused, else only for
// device status exactly 1 (so looped voices answer false). The playing list
// (unordered), pauseAll/resumeAll ("Num played sounds N" on std::cout),
// beginSoundFrame and updateUnappliedSounds (sounds whose voice the scene
// update did not apply this frame, updated through their emitter, emitter and
// sound held for the walk). Also the sound layer's shared switches: the master
// gain of the effects (sfxMasterVolume, 1) and the mono flag (forceMonoOutput,
// 0). Main thread only.
#include <cstdint>

class eSample;
class eSound;
class eSoundBuffer;

// Master gain of the sound effects, multiplied into every voice volume (1 at start).
extern float sfxMasterVolume;
// When set, emitters give every sound pan 0 (0 at start).
extern uint8_t forceMonoOutput;

class VirtualSound {
 public:
  // A voice of the sound's sample, which must hold a buffer.
  explicit VirtualSound(eSound* sound);
  ~VirtualSound();
  VirtualSound(const VirtualSound&) = delete;
  VirtualSound& operator=(const VirtualSound&) = delete;

  // Starts silent, at the buffer's cursor; refused (silently, staying idle)
  // while five voices of the sample or 128 voices in all play.
  void play();
  // Stops without rewinding.
  void stop();
  // True while paused; otherwise only when the device reports exactly
  // "playing" (a looping buffer reports more, so looped voices answer false).
  bool isPlaying();
  // Volume 0..1 (times sfxMasterVolume), pan -1..1 (positive is the left),
  // pitch as a factor of 22050 Hz; each sent only when it changed (the volume
  // by more than 0.001), since sounds apply every frame.
  void apply(float volume, float pan, float pitch);
  void pause();
  void resume();

  bool isPaused() const { return _paused; }
  bool isStarted() const { return _playing; }
  int32_t getId() const { return _id; }
  eSound* getSound() const { return _sound; }
  eSoundBuffer* getBuffer() const { return _buffer; }

  // Every playing voice, held or not; the counts print on the console stream.
  static void pauseAll();
  static void resumeAll();
  // Marks every playing voice as not applied for this frame.
  static void beginSoundFrame();
  // Updates, through their emitters, the sounds whose voices play but were
  // not applied since beginSoundFrame (emitters the scene did not visit).
  static void updateUnappliedSounds(float t1, float t2);
  static int32_t playingCount();

  // The device volume (hundredths of a decibel) of an engine volume: -10000 at
  // or below 0.0001, never above 0.
  static int32_t deviceVolume(float volume);

 private:
  bool _paused = false;
  eSoundBuffer* _buffer = nullptr;
  eSample* _sample = nullptr;
  eSound* _sound = nullptr;
  bool _playing = false;
  int32_t _id = 0;
  float _lastVolume = -1;
  float _lastPan = -256;
  float _lastPitch = -1;
  bool _notApplied = false;
};
