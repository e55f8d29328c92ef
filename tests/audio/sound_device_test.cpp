/*
 * Checks the sample registry and the sound device behind eAudio for each back end picked by the
 * ZIB2_SOUND variable. With sound off, samples are still read and registered but no device is
 * touched. With a failed SDL open, sound falls back to off. With the "manual" back end, the device
 * picks a format, reports itself and plays looped buffers. The fixture keeps and restores the
 * variable and works in a scratch "audio" folder, where writeSound puts WAV files under sound/. On
 * tear-down it releases every sample, shuts the device and clears the format check.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>

#include "app/AudioServices.h"
#include "audio/Sample.h"
#include "audio/SoundDevice.h"
#include "core/lang/Exception.h"
#include "tools/WavForms.h"
#include "tests/support/death_output.h"
#include "tests/support/search_folders.h"

// The media folder with sound files, the back-end chosen, and everything put
// back afterwards.
class SoundRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The variable's old value is kept, or its absence noted, so TearDown can put back either one.
    const char* old = getenv("ZIB2_SOUND");
    _hadBackend = old != nullptr;
    if (old) _oldBackend = old;
    ASSERT_TRUE(_folders.enter("audio"));
  }
  void TearDown() override {
    eAudio::releaseAllSamples();
    eAudio::shutdownSoundDevice();
    setSoundFormatCheck(nullptr);
    if (_hadBackend)
      setenv("ZIB2_SOUND", _oldBackend.c_str(), 1);
    else
      unsetenv("ZIB2_SOUND");
    _folders.leave();
  }
  void writeSound(const std::string& name, const WavSpec& spec) {
    const std::string path = _folders.root() + "sound/" + name;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    const std::vector<uint8_t> bytes = wavBytes(spec);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  void init(const char* backend) {
    setenv("ZIB2_SOUND", backend, 1);
    // The back end is read from ZIB2_SOUND at this call, so the variable must be set first.
    eAudio::initSoundDevice(0);
  }
  WavSpec steps() {
    WavSpec spec;
    spec.rate = 44100;
    // Two hundred 16-bit frames of the constant 1000 at 44100 Hz; the registry tests read them
    // back as 100 samples at 22050 Hz.
    spec.data = pcm16(std::vector<int16_t>(200, 1000));
    return spec;
  }

  SearchFolders _folders;
  std::string _oldBackend;
  bool _hadBackend = false;
};

TEST_F(SoundRegistryTest, SoundOffStillRegistersAndTouchesNoDevice) {
  writeSound("zib/jump1.wav", steps());
  init("none");
  EXPECT_TRUE(eAudio::isSoundOff());
  EXPECT_EQ(nullptr, eAudio::getDirectSound());
  const int32_t live = eSample::liveCount();
  const int64_t calls = soundCallCount();
  eSample* sample = eAudio::getSample("zib/jump1.wav");
  ASSERT_NE(nullptr, sample);
  // With sound off, taking the window makes no device call, as the unchanged call count shows.
  eAudio::resetCooperativeLevel(7);
  EXPECT_EQ(calls, soundCallCount());
  // The name is stored with a backslash, and lookups ignore case and slash direction, so both
  // spellings below find the same sample.
  EXPECT_STREQ("zib\\jump1.wav", sample->getName().c_str());
  EXPECT_EQ(nullptr, sample->getBuffer());
  EXPECT_EQ(200u, sample->getDataSize());  // 100 samples at 22050 Hz
  EXPECT_EQ(22050u, sample->getFormat().samplesPerSec);
  EXPECT_EQ(1, sample->refCount());
  EXPECT_EQ(sample, eAudio::getSample("ZIB/JUMP1.WAV"));
  EXPECT_EQ(sample, eAudio::getSample("zib\\jump1.wav"));
  EXPECT_EQ(1, eAudio::registeredSampleCount());
  EXPECT_EQ(live + 1, eSample::liveCount());

  eAudio::shutdownSoundDevice();
  // After shutdown the registry answers null instead of loading, and no indirect sample can be
  // made, yet the sample stays registered and alive until releaseAllSamples.
  EXPECT_EQ(nullptr, eAudio::getSample("zib/jump1.wav"));
  EXPECT_EQ(nullptr, eAudio::createIndirectSample("", {}, 0));
  EXPECT_TRUE(eAudio::isSoundOff());  // shutting down leaves it
  eAudio::releaseAllSamples();
  EXPECT_EQ(live, eSample::liveCount());
  EXPECT_EQ(0, eAudio::registeredSampleCount());
}

TEST_F(SoundRegistryTest, NoDeviceOpeningIsSoundOff) {
  const char* old = getenv("SDL_AUDIODRIVER");
  const std::string kept = old ? old : "";
  setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
  init("sdl");
  // The driver variable is restored straight after init, before any assertion could end the test
  // with it still set.
  if (old)
    setenv("SDL_AUDIODRIVER", kept.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  EXPECT_TRUE(eAudio::isSoundOff());
  EXPECT_EQ(nullptr, eAudio::getDirectSound());
  int32_t count = 0;
  const eSoundDeviceInfo* devices = eAudio::getSoundDevices(&count);
  // Even with no device opened, the list holds one entry, marked unusable and with no flags.
  ASSERT_EQ(1, count);
  EXPECT_EQ(0, devices[0].usable);
  EXPECT_EQ(0u, devices[0].flags);
}

TEST_F(SoundRegistryTest, LookupIsLinearAndCaseBlind) {
  init("none");
  eWave wave;
  wave.name = "zib\\stepsoft1.wav";
  eSample* registered = new eSample(wave, false, true);
  eAudio::registerSample(registered);
  EXPECT_EQ(registered, eAudio::getSample("ZIB/STEPSOFT1.WAV"));
  EXPECT_TRUE(registered->isDataSkipped());
  // A name that is neither registered nor on disk throws, and the failed lookup adds nothing to
  // the registry.
  EXPECT_THROW(eAudio::getSample("zib/missing.wav"), eFileNotFoundException);
  EXPECT_EQ(1, eAudio::registeredSampleCount());
}

TEST_F(SoundRegistryTest, DeviceOpensWithTheBestFormatAndHoldsTheSound) {
  WavSpec looped = steps();
  looped.sampler = true;
  looped.loopStart = 20;
  looped.loopEnd = 100;
  writeSound("loop.wav", looped);
  writeSound("once.wav", steps());
  testing::internal::CaptureStdout();
  init("manual");
  EXPECT_EQ("Primary buffer format set. Freq 44100  Num bits: 16 Mode: 2\n", testing::internal::GetCapturedStdout());
  EXPECT_FALSE(eAudio::isSoundOff());
  int32_t count = 0;
  const eSoundDeviceInfo* devices = eAudio::getSoundDevices(&count);
  ASSERT_EQ(1, count);
  EXPECT_STREQ("default", devices[0].description);
  EXPECT_EQ(nullptr, devices[0].guid);
  EXPECT_EQ(0x7Fu, devices[0].flags);
  EXPECT_EQ(1, devices[0].usable);

  eSample* loop = eAudio::getSample("loop.wav");
  EXPECT_TRUE(loop->isLooped());
  // The loop points were written as 20 and 100 and come back halved, as 10 and 50.
  EXPECT_EQ(10u, loop->getLoopStart());
  EXPECT_EQ(50u, loop->getLoopEnd());
  EXPECT_FALSE(eAudio::getSample("once.wav")->isLooped());
  ASSERT_NE(nullptr, loop->getBuffer());
  eSoundBuffer* voice = nullptr;
  loop->duplicateBuffer(&voice);
  ASSERT_NE(nullptr, voice);
  // The duplicate is played looping and two frames are rendered into four values; the first and
  // the last carry the sample's constant 1000.
  voice->play(DSBPLAY_LOOPING);
  int16_t frames[4];
  soundRender(2, frames);
  EXPECT_EQ(1000, frames[0]);
  EXPECT_EQ(1000, frames[3]);
  voice->release();

  const int16_t pcm[] = {5, 6, 7};
  eSample* indirect = eAudio::createIndirectSample(pcm, makeWaveFormat(8000, 16, 1), sizeof pcm);
  EXPECT_STREQ("createIndirectSample", indirect->getName().c_str());
  EXPECT_EQ(8000u, indirect->getFormat().samplesPerSec);
  EXPECT_EQ(indirect, eAudio::getSample("createIndirectSample"));
  // Three: the looped file, the one-shot file and the indirect sample, which is found again under
  // its fixed name.
  EXPECT_EQ(3, eAudio::registeredSampleCount());
}

// The back end opens one device at a time: opening again starts over with
// the device that was open, and every shutdown lets it go, so a second start
// (a second application) never leaves sound off or the device held.
TEST_F(SoundRegistryTest, OpeningAgainStartsOverAndShutdownAlwaysLetsGo) {
  testing::internal::CaptureStdout();
  init("manual");
  eSoundDevice* first = eAudio::getDirectSound();
  ASSERT_NE(nullptr, first);
  // A second init while the device is open starts over; the output it prints is discarded.
  init("manual");
  testing::internal::GetCapturedStdout();
  EXPECT_FALSE(eAudio::isSoundOff());
  EXPECT_NE(nullptr, eAudio::getDirectSound());
  // The open device takes the window again; a closed one is not touched.
  const int64_t before = soundCallCount();
  eAudio::resetCooperativeLevel(7);
  // The open device takes exactly one call for the cooperative level; after shutdown the same
  // request makes none.
  EXPECT_EQ(soundCallCount(), before + 1);
  eAudio::shutdownSoundDevice();
  EXPECT_EQ(nullptr, eAudio::getDirectSound());
  const int64_t closed = soundCallCount();
  eAudio::resetCooperativeLevel(7);
  EXPECT_EQ(soundCallCount(), closed);
  // The back end is free again.
  eSoundDevice* device = nullptr;
  // soundCreate succeeding shows that the shutdown let the back end's single device go.
  ASSERT_EQ(DS_OK, soundCreate(nullptr, &device));
  device->release();
}

TEST_F(SoundRegistryTest, SpeechEnvelopePeaksPer367Samples) {
  // Ten groups of 367 samples: group g holds 100·g at offset 7 and −150·g at offset 9, so its peak
  // magnitude is 150·g, and group 0 is silent.
  std::vector<int16_t> speech(3670);
  for (size_t i = 0; i < speech.size(); ++i) {
    const int group = int(i / 367);
    speech[i] = int16_t(i % 367 == 7 ? 100 * group : i % 367 == 9 ? -150 * group : 0);
  }
  WavSpec spec;
  spec.data = pcm16(speech);
  writeSound("talk.wav", spec);
  init("none");
  eSample* talk = eAudio::getSample("talk.wav", true, false);
  ASSERT_EQ(10, talk->getEnvelopeCount());
  EXPECT_EQ(138, talk->getEnvelopeCapacity());
  for (int g = 0; g < 10; ++g) EXPECT_EQ(g == 0 ? 0 : 150 * g, talk->getEnvelope()[g]) << g;
}

TEST_F(SoundRegistryTest, DeviceRefusingEveryFormatIsFatal) {
  setenv("ZIB2_SOUND", "manual", 1);
  // The check refuses every format, so the manual back end has no format to fall back to.
  setSoundFormatCheck([](const eWaveFormat&) { return false; });
  EXPECT_DEATH(
      {
        prepareToDie();
        eAudio::initSoundDevice(0);
      },
      escaped("Cannot set any matched primary buffer format !"));
}

TEST(AudioRegistration, InstallsTheDeviceCalls) {
  // The registration table points at eAudio's own release and shutdown functions and installs an
  // init function.
  EXPECT_EQ(eAudio::releaseAllSamples, theAudioHooks.releaseAllSamples);
  EXPECT_EQ(eAudio::shutdownSoundDevice, theAudioHooks.shutdownSoundDevice);
  ASSERT_NE(nullptr, theAudioHooks.initSoundDevice);
}
