#pragma once
// The level's music: one static gadget (eMusicManager, "musicManager",
// theMusicManager(), pooled by linkMusicManager at the end of
// registerAudioClasses, which also installs the four master-volume hooks of
// theAudioHooks after taking over the values the seam kept) that builds a bank,
// up to six songs and one mixer with a player per song from the level's
// "misc.ini" when the level begins, and tears them down when it ends. begin
// reads "soundFont" and "midi%i"/"midi%iVol"/"midi%iRestartable"/ "midi%iGCVol"
// (i 1..6; a missing song is "music\empty.mid", slot 6 only when given), loads
// the bank and songs, makes the mixer and one stopped player per slot and
// registers as post-update callback, commitable and focus listener; under
// noMusic ("-nomusic", "-nosound"; "-music" clears it; the sound device off
// sets it) it only reads the same keys. Scripts pick the slot that plays.
// postUpdate: whole-music fade-in after mute/restart (0.02 a unit), one mix
// (two when dt > 0.75), the requested stream restart, the slot switch countdown
// (the outgoing song silent, then the new one fades in), the steady fade to the
// cap and the tempo glide (0.0025 a unit up, at once down). It also keeps the
// two master volumes of the options and the mono switch, and mutes the music
// while the game is frozen or the window has lost the focus: mute/turnOn
// pause/resume the voices and stop/restart the stream; the game application
// mutes on leaving a level and on the freeze code, turns on at the unfreeze
// code and at the end of a level load, then applies the master volumes. restart
// returns to the committed state. Main thread only: the streaming thread is
// reached solely through the mixer.
//
// Costs: each scene update mixes once (twice after a long step) and touches
// only the playing slot's player.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/GlutShell.h"
#include "jix/Gadget.h"
#include "scene/Scene.h"

class eMidiFile;
class eMidiPlayer;
class eMixer;
class eSoundFont;

// Music is off: nearly every operation of the manager returns at once.
// "-nomusic"/"-nosound" set it, "-music" clears it; begin sets it when the
// sound device is off.
extern bool noMusic;
extern bool musicMuted;              // set by mute, cleared by turnOn
extern bool streamRestartRequested;  // the next postUpdate restarts the stream

class eMusicManager : public Gadget, public ePostUpdateCallback, public eCommitable, public eFocusCallback {
  E_DECLARE_CLASS(eMusicManager);

 public:
  static constexpr int32_t kMaxSlots = 6;
  static constexpr int32_t kNoSwitch = -2;
  static constexpr int32_t kStop = -1;

  eMusicManager();
  ~eMusicManager() override;

  static int32_t dispatcher(eObject* object, eMsg* message);

  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  void restart() override;
  void postUpdate() override;
  void commit() override;
  void focusLost() override;
  void focusRegained() override;

  void playSlot(int32_t slot);
  void playLast();
  void stopMusic();
  void forceStop();
  void mute();
  void turnOn();

  void setMasterMusicVolume(float v);
  void setMasterSFXVolume(float v);
  float getMasterMusicVolume() const { return _musicVolume; }
  float getMasterSFXVolume() const { return _sfxVolume; }
  void applyMasterVolumes() { applyVolumes(_sfxVolume, _musicVolume); }
  // Nothing under noMusic, so that the effects' master gain keeps its value.
  void applyVolumes(float sfx, float music);
  void setStereo(bool stereo);
  bool isStereo() const;

  struct SavedState {
    float currentSlot = 0;
    int32_t previousSlot = -1;
    int32_t requiredSlot = kNoSwitch;
    float tempoTarget = 1, fadeTarget = 1, fadeTime = 30, fadeLevel = 0, tempo = 1;
  };

  bool _begun = false;
  int32_t _currentSlot = 0;
  int32_t _previousSlot = 0;
  int32_t _requiredSlot = 0;
  float _sfxVolume = 1;
  float _musicVolume = 1;
  float _tempoTarget = 1;
  float _fadeTarget = 1;
  float _fadeTime = 30;  // the level moves by 2 / _fadeTime per frame unit; never 0
  float _fadeLevel = 0;  // the playing slot's level; the countdown while a switch is pending
  float _tempo = 1;
  SavedState _savedState;
  float _fadeIn = 1;  // gain of the whole music after mute, restart or level start
  float _slotVolume[kMaxSlots] = {};
  bool _slotRestartable[kMaxSlots] = {};
  std::vector<std::unique_ptr<eMidiFile>> _midiFiles;
  std::unique_ptr<eSoundFont> _soundFont;
  std::unique_ptr<eMixer> _mixer;
  std::vector<std::unique_ptr<eMidiPlayer>> _players;

 private:
  eMidiPlayer* playing() const;
  bool restartable(int32_t slot) const { return slot >= 0 && slot < kMaxSlots && _slotRestartable[slot]; }
};

eMusicManager* theMusicManager();
// Pools the manager (once) and installs the application's master-volume
// hooks, taking over the volumes kept until then.
void linkMusicManager();
