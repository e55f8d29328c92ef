/*
 * SoundEnv saves each variable's earlier value, or its absence, before setting it, and restores
 * them all on destruction in reverse order, so a variable set twice ends at the value it had
 * first. monoFormat and makeSoundBuffer build a 16-bit mono PCM buffer through the device's
 * create, whole-buffer lock, copy and unlock calls. ManualMixerTest sets ZIB2_SOUND before
 * creating its device, keeps every buffer it hands out and releases them all before the device.
 */
#pragma once
// The sound device on a chosen back-end for one test, and buffers filled
// with given samples. Puts ZIB2_SOUND back and releases what it made.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/sound.h"

class SoundEnv {
 public:
  void set(const char* name, const char* value) {
    const char* old = getenv(name);
    // The had flag tells an unset variable from one set to the empty string, so each is restored
    // as it was.
    _saved.push_back({name, old ? old : "", old != nullptr});
    setenv(name, value, 1);
  }
  ~SoundEnv() {
    // Walking backwards puts the oldest saved value last, which undoes repeated sets of one name
    // correctly.
    for (auto it = _saved.rbegin(); it != _saved.rend(); ++it)
      if (it->had)
        setenv(it->name.c_str(), it->value.c_str(), 1);
      else
        unsetenv(it->name.c_str());
  }

 private:
  struct Saved {
    std::string name, value;
    bool had;
  };
  std::vector<Saved> _saved;
};

inline eWaveFormat monoFormat(uint32_t rate, uint16_t bits) {
  eWaveFormat f;
  f.formatTag = WAVE_FORMAT_PCM;
  f.channels = 1;
  f.samplesPerSec = rate;
  // Bytes per frame for one channel, for example 16 bits gives 2 and at 44100 a second 88200 bytes
  // a second.
  f.blockAlign = uint16_t(bits / 8);
  f.avgBytesPerSec = f.blockAlign * rate;
  f.bitsPerSample = bits;
  return f;
}

// A 16-bit buffer holding the samples.
inline eSoundBuffer* makeSoundBuffer(eSoundDevice* device, uint32_t rate, const std::vector<int16_t>& samples) {
  const eWaveFormat format = monoFormat(rate, 16);
  eBufferDesc desc;
  desc.size = 36;
  desc.flags = DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY;
  // Two bytes for each 16-bit sample.
  desc.bufferBytes = uint32_t(samples.size() * 2);
  desc.format = &format;
  eSoundBuffer* buffer = nullptr;
  EXPECT_EQ(DS_OK, device->createSoundBuffer(&desc, &buffer));
  void* region = nullptr;
  uint32_t bytes = 0;
  // With DSBLOCK_ENTIREBUFFER the offset and size are ignored, so the lock must report every byte
  // of the buffer.
  EXPECT_EQ(DS_OK, buffer->lock(0, 0, &region, &bytes, DSBLOCK_ENTIREBUFFER));
  EXPECT_EQ(desc.bufferBytes, bytes);
  std::memcpy(region, samples.data(), bytes);
  EXPECT_EQ(DS_OK, buffer->unlock(region, bytes));
  return buffer;
}

// The manual back-end's device.
class ManualMixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The back-end is chosen when soundCreate runs, so the variable has to be set first.
    _env.set("ZIB2_SOUND", "manual");
    ASSERT_EQ(DS_OK, soundCreate(nullptr, &device));
  }
  void TearDown() override {
    // Buffers go before the device that made them.
    for (eSoundBuffer* b : buffers) b->release();
    device->release();
  }
  eSoundBuffer* buffer(uint32_t rate, const std::vector<int16_t>& samples) {
    buffers.push_back(makeSoundBuffer(device, rate, samples));
    return buffers.back();
  }
  // The mix is interleaved stereo, two samples for each frame, left first.
  std::vector<int16_t> render(int32_t frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    soundRender(frames, out.data());
    return out;
  }

  SoundEnv _env;
  eSoundDevice* device = nullptr;
  std::vector<eSoundBuffer*> buffers;
};
