#pragma once
// The music stream on the sound device's manual back-end: the test renders
// the frames and so decides when the left buffer passes a notification.
// Puts back the back-end, the device and the stream's flags.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

#include "audio/Mixer.h"
#include "audio/PacketsBox.h"
#include "audio/SoundDevice.h"
#include "audio/SoundStream.h"
#include "tests/platform/sound_fixture.h"
#include "tests/support/hang_limit.h"

// The sample a stream test player writes at index i of its packet p: unique
// over the first 37 packets, never 0; the right channel is its negative.
inline int16_t streamTestValue(int32_t packet, int32_t index) {
  return int16_t(1000 + (packet * eMixer::kPacketSamples + index) % 30000);
}

// Adds the known values into the accumulators, counting the packets.
class StreamTestPlayer : public eMixerPlayer {
 public:
  void render(eMixBlock& block) override {
    const int32_t p = rendered.load();
    for (int32_t i = 0; i < block.count; ++i) {
      block.left[i] += streamTestValue(p, i);
      block.right[i] -= streamTestValue(p, i);
    }
    rendered = p + 1;
  }
  std::atomic<int32_t> rendered{0};
};

class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override { openDevice("manual"); }
  void TearDown() override {
    eAudio::shutdownSoundDevice();
  }
  void openDevice(const char* backend) {
    _env.set("ZIB2_SOUND", backend);
    eAudio::shutdownSoundDevice();
    eAudio::initSoundDevice(0);
  }
  static std::vector<int16_t> render(int32_t frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    soundRender(frames, out.data());
    return out;
  }
  // The buffer's samples, read under its lock.
  static std::vector<int16_t> samplesOf(eSoundBuffer* buffer) {
    void* region = nullptr;
    uint32_t bytes = 0;
    EXPECT_EQ(DS_OK, buffer->lock(0, 0, &region, &bytes, DSBLOCK_ENTIREBUFFER));
    std::vector<int16_t> samples(bytes / 2);
    std::memcpy(samples.data(), region, bytes);
    EXPECT_EQ(DS_OK, buffer->unlock(region, bytes));
    return samples;
  }
  // Whether a refill brought the ring's fill count to the value and ended.
  // (The thread marks a refill before it takes packets.)
  static bool refilledTo(const eMixer& mixer, int32_t filled) {
    const ePacketsBox* packets = mixer.packets();
    return waitUntil([&] { return packets->filled() == filled && !mixer.stream()->refilling; },
                     std::chrono::microseconds(200));
  }
  // Whether the stream's thread has ended two more waits: a notification
  // the device gave before has been taken and its refill done.
  static bool threadCaughtUp(const eMixer& mixer) {
    const int32_t from = mixer.stream()->waits;
    return waitUntil([&] { return mixer.stream()->waits >= from + 2; }, std::chrono::microseconds(200));
  }
  // The samples [from, from + count) hold packets first.. in order, left
  // values on the left and negated on the right.
  static void expectPackets(const std::vector<int16_t>& left, const std::vector<int16_t>& right, int32_t from,
                            int32_t count, int32_t first) {
    ASSERT_LE(size_t(from + count), std::min(left.size(), right.size()));
    for (int32_t k = 0; k < count; ++k) {
      const int16_t v = streamTestValue(first + k / eMixer::kPacketSamples, k % eMixer::kPacketSamples);
      ASSERT_EQ(v, left[size_t(from + k)]) << "sample " << from + k;
      ASSERT_EQ(-v, right[size_t(from + k)]) << "sample " << from + k;
    }
  }
  static bool silentBetween(const std::vector<int16_t>& samples, int32_t from, int32_t to) {
    if (samples.size() < size_t(to)) return false;
    for (int32_t k = from; k < to; ++k)
      if (samples[size_t(k)] != 0) return false;
    return true;
  }

  SoundEnv _env;
};
