#pragma once
// The positional-sound tests' setting: the manual back-end over sample files
// in a private media folder, with the listener, the camera hook, the sound
// switches and the shared random seed put back afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/EmitterKinds.h"
#include "audio/Sample.h"
#include "audio/SoundDevice.h"
#include "audio/Voice.h"
#include "core/math/Random.h"
#include "platform/sound.h"
#include "render/Observer.h"
#include "tests/support/search_folders.h"
#include "tools/WavForms.h"

class EmitterSoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = getenv("ZIB2_SOUND");
    _hadBackend = old != nullptr;
    if (old) _oldBackend = old;
    _oldListener = eListener::transform;
    _oldObserverHook = getApplicationObserver;
    _oldSeed = g_randomSeed;
    ASSERT_TRUE(_folders.enter("audio"));
    setenv("ZIB2_SOUND", "manual", 1);
    eAudio::initSoundDevice(0);
    ASSERT_NE(nullptr, eAudio::getDirectSound());
    eListener::transform = eSRP::identity();
    getApplicationObserver = nullptr;
  }
  void TearDown() override {
    // Sounds go with their emitters, before the samples and the device.
    _kept.clear();
    eAudio::releaseAllSamples();
    eAudio::shutdownSoundDevice();
    if (_hadBackend)
      setenv("ZIB2_SOUND", _oldBackend.c_str(), 1);
    else
      unsetenv("ZIB2_SOUND");
    sfxMasterVolume = 1;
    forceMonoOutput = 0;
    eListener::transform = _oldListener;
    getApplicationObserver = _oldObserverHook;
    g_randomSeed = _oldSeed;
    _folders.leave();
  }

  // "sound/<name>": count samples of one value at 22050 Hz, looping over
  // all of them when asked.
  eSample* sample(const std::string& name, bool looped = false, int16_t value = 16384, uint32_t count = 2205) {
    writeLevelWav(_folders.root() + "sound/" + name, value, count, looped);
    return eAudio::getSample(name.c_str());
  }

  // An emitter kept alive until the test ends (before the samples go).
  template <class T>
  T* keep(T* emitter) {
    _kept.push_back(emitter);
    return emitter;
  }

  // The next frames of the mix, interleaved left and right.
  static std::vector<int16_t> render(int32_t frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    soundRender(frames, out.data());
    return out;
  }

  static int32_t volumeOf(VirtualSound* voice) {
    int32_t v = 0;
    voice->getBuffer()->getVolume(&v);
    return v;
  }
  static int32_t panOf(VirtualSound* voice) {
    int32_t v = 0;
    voice->getBuffer()->getPan(&v);
    return v;
  }
  static uint32_t frequencyOf(VirtualSound* voice) {
    uint32_t v = 0;
    voice->getBuffer()->getFrequency(&v);
    return v;
  }

  SearchFolders _folders;
  std::vector<eRef<eSndEmiter>> _kept;

 private:
  std::string _oldBackend;
  bool _hadBackend = false;
  eSRP _oldListener;
  eObserver* (*_oldObserverHook)() = nullptr;
  uint32_t _oldSeed = 0;
};
