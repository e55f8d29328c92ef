#pragma once
// What the application needs of the sound subsystem, which comes later
// (theAudioHooks): the sound device and the per-frame voice update
// (initSoundDevice, markVoicesForUpdate, updateVoices, releaseAllSamples,
// shutdownSoundDevice) and the two master volumes, music and effects, that
// "key.ini" keeps. Each call goes to the hook the sound subsystem installs when
// it registers; until then the device calls do nothing (there is no sound to
// play) and the master volumes are kept here (1 at start, until the music
// manager installs its own). Main thread only.
#include <cstdint>

#include "app/WindowServices.h"

struct eAudioHooks {
  // Opens the sound device for the window with that primary format. Owner eSndEmiter.
  void (*initSoundDevice)(eWindowHandle window, int32_t rate, int32_t bits, int32_t channels) = nullptr;
  // Flags every voice for this frame's update. Owner eSndEmiter.
  void (*markVoicesForUpdate)() = nullptr;
  // Updates the flagged voices with the scene's clock (1/30 s). Owner eSndEmiter.
  void (*updateVoices)(float lastStep, float time) = nullptr;
  void (*releaseAllSamples)() = nullptr;    // Owner eSndEmiter.
  void (*shutdownSoundDevice)() = nullptr;  // Owner eSndEmiter.
  // The music manager's master volumes, 0 to 1. Owner eMusicManager: when it
  // installs these it takes over the values kept so far
  // (getMasterMusicVolume and getMasterSFXVolume before installing).
  void (*setMasterMusicVolume)(float volume) = nullptr;
  float (*getMasterMusicVolume)() = nullptr;
  void (*setMasterSFXVolume)(float volume) = nullptr;
  float (*getMasterSFXVolume)() = nullptr;
};
extern eAudioHooks theAudioHooks;

void initSoundDevice(eWindowHandle window, int32_t rate, int32_t bits, int32_t channels);
void markVoicesForUpdate();
void updateVoices(float lastStep, float time);
void releaseAllSamples();
void shutdownSoundDevice();

// Kept here (1 at start) until the music manager installs its own.
void setMasterMusicVolume(float volume);
float getMasterMusicVolume();
void setMasterSFXVolume(float volume);
float getMasterSFXVolume();

// Records the hooks above with their owners (the application library's registration).
void registerAudioHooks();
