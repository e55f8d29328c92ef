/*
 * Forwards each sound call to its hook in theAudioHooks once that hook is installed; until then
 * the device calls do nothing. The master volumes fall back to two file-local values instead, so a
 * volume set early is still read back. registerAudioHooks records every slot with its owner's
 * name.
 */
#include "app/AudioServices.h"

#include "core/lang/Hooks.h"

eAudioHooks theAudioHooks;

namespace {
// Both kept volumes start at 1 and hold the last value set while the matching hook is null.
float keptMusicVolume = 1;
float keptSFXVolume = 1;

// A master volume goes to the music manager once it is there, else is kept.
void setVolume(void (*hook)(float), float& kept, float volume) {
  // With no hook, setMasterMusicVolume(0.5) stores 0.5 in keptMusicVolume, and
  // getMasterMusicVolume then returns 0.5. Once installed, the hooks alone are used.
  if (hook)
    hook(volume);
  else
    kept = volume;
}
float getVolume(float (*hook)(), float kept) { return hook ? hook() : kept; }
}  // namespace

void initSoundDevice(eWindowHandle window, int32_t rate, int32_t bits, int32_t channels) {
  if (theAudioHooks.initSoundDevice) theAudioHooks.initSoundDevice(window, rate, bits, channels);
}

void markVoicesForUpdate() {
  if (theAudioHooks.markVoicesForUpdate) theAudioHooks.markVoicesForUpdate();
}

void updateVoices(float lastStep, float time) {
  if (theAudioHooks.updateVoices) theAudioHooks.updateVoices(lastStep, time);
}

void releaseAllSamples() {
  if (theAudioHooks.releaseAllSamples) theAudioHooks.releaseAllSamples();
}

void shutdownSoundDevice() {
  if (theAudioHooks.shutdownSoundDevice) theAudioHooks.shutdownSoundDevice();
}

void setMasterMusicVolume(float volume) { setVolume(theAudioHooks.setMasterMusicVolume, keptMusicVolume, volume); }
float getMasterMusicVolume() { return getVolume(theAudioHooks.getMasterMusicVolume, keptMusicVolume); }
void setMasterSFXVolume(float volume) { setVolume(theAudioHooks.setMasterSFXVolume, keptSFXVolume, volume); }
float getMasterSFXVolume() { return getVolume(theAudioHooks.getMasterSFXVolume, keptSFXVolume); }

void registerAudioHooks() {
  // Static, so the table is built once. Each entry pairs a hook slot with an owner name: the five
  // device hooks go to "eSndEmiter", the four volume hooks to "eMusicManager".
  static const eHookInfo hooks[] = {
      E_HOOK(theAudioHooks.initSoundDevice, "eSndEmiter"),
      E_HOOK(theAudioHooks.markVoicesForUpdate, "eSndEmiter"),
      E_HOOK(theAudioHooks.updateVoices, "eSndEmiter"),
      E_HOOK(theAudioHooks.releaseAllSamples, "eSndEmiter"),
      E_HOOK(theAudioHooks.shutdownSoundDevice, "eSndEmiter"),
      E_HOOK(theAudioHooks.setMasterMusicVolume, "eMusicManager"),
      E_HOOK(theAudioHooks.getMasterMusicVolume, "eMusicManager"),
      E_HOOK(theAudioHooks.setMasterSFXVolume, "eMusicManager"),
      E_HOOK(theAudioHooks.getMasterSFXVolume, "eMusicManager"),
  };
  registerHooks(hooks);
}
