// Registration of the audio library. Its classes come with the emitters; so
// far it installs the application's sound-device calls (the per-frame voice
// calls wait for the voices).
#include "app/AudioServices.h"
#include "audio/SoundDevice.h"

void registerAudioClasses() {
  theAudioHooks.initSoundDevice = [](eWindowHandle window, int32_t, int32_t, int32_t) {
    eAudio::initSoundDevice(uintptr_t(window));
  };
  theAudioHooks.releaseAllSamples = eAudio::releaseAllSamples;
  theAudioHooks.shutdownSoundDevice = eAudio::shutdownSoundDevice;
}
