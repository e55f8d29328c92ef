#include <gtest/gtest.h>

#include <memory>

#include "core/math/Random.h"
#include "tests/audio/stream_fixture.h"

TEST_F(StreamTest, SoundOffMakesNothingAndEveryCallReturns) {
  openDevice("none");
  ASSERT_TRUE(eAudio::isSoundOff());
  const int64_t calls = soundCallCount();
  auto mixer = std::make_unique<eMixer>();
  StreamTestPlayer player;
  mixer->addPlayer(&player);
  mixer->start(44100, 0);
  eSoundStream* stream = mixer->stream();
  ASSERT_NE(nullptr, stream);
  EXPECT_FALSE(stream->hasThread());
  EXPECT_EQ(nullptr, stream->left());
  EXPECT_EQ(nullptr, stream->right());
  stream->play();
  EXPECT_FALSE(stream->playing());
  mixer->setVolume(0.5f);
  mixer->mix();  // the ring still fills: nothing takes from it
  EXPECT_EQ(9, mixer->packets()->filled());
  const int16_t bytes[4] = {};
  stream->write(bytes, 25599, 4, 1);  // past the end, yet no fatal error
  EXPECT_EQ(0u, stream->playPosition());
  mixer->stopStream();
  mixer->restartStream();
  mixer.reset();
  EXPECT_EQ(calls, soundCallCount());
}

// A stream of an unstarted mixer: the thread runs but never refills.
TEST_F(StreamTest, PlayOnceStopOnceAndTheChannelsSetUp) {
  eMixer mixer;
  eSoundStream* stream = new eSoundStream(25600, &mixer, 44100);
  stream->addRef();
  EXPECT_TRUE(stream->hasThread());
  uint32_t leftAt = 0, rightAt = 0, status = 0;
  int32_t volume = 0;

  int64_t calls = soundCallCount();
  stream->stop();  // never played
  EXPECT_EQ(calls, soundCallCount());

  stream->play();
  EXPECT_TRUE(stream->playing());
  stream->left()->getCurrentPosition(&leftAt, nullptr);
  stream->right()->getCurrentPosition(&rightAt, nullptr);
  EXPECT_EQ(4u, leftAt);  // byte 5 rounded down to its sample
  EXPECT_EQ(0u, rightAt);
  for (eSoundBuffer* b : {stream->left(), stream->right()}) {
    b->getVolume(&volume);
    EXPECT_EQ(-10000, volume);
    b->getStatus(&status);
    EXPECT_EQ(uint32_t(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING), status);
  }
  render(100);
  stream->setVolume(0.5f);
  calls = soundCallCount();
  stream->play();  // already playing: not even the device is asked
  EXPECT_EQ(calls, soundCallCount());
  EXPECT_EQ(204u, stream->playPosition());
  stream->left()->getVolume(&volume);
  EXPECT_EQ(-637, volume);

  stream->stop();
  EXPECT_FALSE(stream->playing());
  for (eSoundBuffer* b : {stream->left(), stream->right()}) {
    b->getStatus(&status);
    EXPECT_EQ(0u, status);
    b->getCurrentPosition(&leftAt, nullptr);
    EXPECT_EQ(0u, leftAt);
  }
  stream->play();
  EXPECT_EQ(4u, stream->playPosition());
  stream->release();
}

TEST_F(StreamTest, VolumeLawEndsAbove10000AndDrawsAtSilence) {
  eMixer mixer;
  eSoundStream* stream = new eSoundStream(25600, &mixer, 44100);
  stream->addRef();
  const uint32_t seed = g_randomSeed;
  struct Case {
    float gain;
    uint32_t seed;  // the generator's state before the call, for gains at silence
    int32_t volume;
  } cases[] = {
      {1.0f, 0, -31},         {0.5f, 0, -637},          {0.1f, 0, -2044},
      {0.01f, 0, -4057},      {0.0002f, 0, -7477},      {0.00010001f, 0, -8083},
      {0.0001f, 18, -9989},   // 0.999 + 0.0009 x 0.0014862
      {0.0f, 18, -9989},      {0.0f, 802737, -9998},  // r = 0.9999983
      // Above 22976 / 22170 (1.03636) the law would pass 0, which the device
      // refuses: 0, as the voices clamp; NaN is silence.
      {1.03f, 0, -5},         {1.0363f, 0, 0},          {1.04f, 0, 0},
      {1e30f, 0, 0},          {INFINITY, 0, 0},         {NAN, 18, -9989},
  };
  for (const Case& c : cases) {
    g_randomSeed = c.seed;
    stream->setVolume(c.gain);
    for (eSoundBuffer* b : {stream->left(), stream->right()}) {
      int32_t volume = 0;
      b->getVolume(&volume);
      EXPECT_EQ(c.volume, volume) << c.gain;
    }
    EXPECT_EQ(c.gain > 0.0001f ? c.seed : c.seed * 214013u + 2531011u, g_randomSeed) << c.gain;
  }
  g_randomSeed = seed;
  stream->release();
}

// The whole refill path: the left buffer's notifications at a quarter and
// three quarters (two samples early, as the left channel leads), the idle
// half of both buffers refilled from the ring, each packet's left samples on
// the left channel and its right samples on the right at the stream's gain.
TEST_F(StreamTest, RefillsFollowTheLeftCursor) {
  eMixer mixer;
  StreamTestPlayer player;
  mixer.addPlayer(&player);
  mixer.start(44100, 0);
  mixer.setVolume(1.0f);  // -31
  ePacketsBox* packets = mixer.packets();
  mixer.mix();
  ASSERT_EQ(9, packets->filled());

  render(3197);  // left cursor at sample 3199
  ASSERT_TRUE(threadCaughtUp(mixer));
  EXPECT_EQ(9, packets->filled());
  render(1);
  ASSERT_TRUE(refilledTo(mixer, 1));
  EXPECT_EQ(8, packets->readPos());
  std::vector<int16_t> left = samplesOf(mixer.stream()->left());
  std::vector<int16_t> right = samplesOf(mixer.stream()->right());
  EXPECT_TRUE(silentBetween(left, 0, 6400));
  EXPECT_TRUE(silentBetween(right, 0, 6400));
  expectPackets(left, right, 6400, 6400, 0);

  render(3200);  // to left sample 6400, right 6398
  const std::vector<int16_t> out = render(4);
  const double gain = std::pow(10.0, -31 / 2000.0);
  for (int32_t f = 0; f < 4; ++f) {
    EXPECT_NEAR(streamTestValue(0, f) * gain, out[size_t(f) * 2], 1) << f;
    const double r = f < 2 ? 0.0 : -streamTestValue(0, f - 2) * gain;
    EXPECT_NEAR(r, out[size_t(f) * 2 + 1], 1) << f;
  }

  mixer.mix();
  ASSERT_EQ(9, packets->filled());
  render(9599 - 6404);
  ASSERT_TRUE(threadCaughtUp(mixer));
  EXPECT_EQ(9, packets->filled());
  render(1);
  ASSERT_TRUE(refilledTo(mixer, 1));
  left = samplesOf(mixer.stream()->left());
  right = samplesOf(mixer.stream()->right());
  expectPackets(left, right, 0, 6400, 8);
  expectPackets(left, right, 6400, 6400, 0);
}

// Half chosen from the cursor read at the refill: up to 12800 the second half.
TEST_F(StreamTest, FillHalfChoosesTheHalfFromTheCursor) {
  eMixer mixer;
  StreamTestPlayer player;
  mixer.addPlayer(&player);
  mixer.start(44100, 0);
  eSoundStream* stream = mixer.stream();
  const struct {
    uint32_t cursor;
    int32_t half;  // first sample written
  } cases[] = {{12800, 6400}, {12802, 0}, {0, 6400}, {12798, 6400}, {25598, 0}};
  const std::vector<uint8_t> zeros(25600);
  int32_t taken = 0;
  for (const auto& c : cases) {
    mixer.mix();
    stream->write(zeros.data(), 0, 25600, 1);
    stream->write(zeros.data(), 0, 25600, 0);
    ASSERT_EQ(DS_OK, stream->left()->setCurrentPosition(c.cursor));
    mixer.fillHalf();
    const std::vector<int16_t> left = samplesOf(stream->left());
    const std::vector<int16_t> right = samplesOf(stream->right());
    expectPackets(left, right, c.half, 6400, taken);
    EXPECT_TRUE(silentBetween(left, 6400 - c.half, 12800 - c.half)) << c.cursor;
    taken += 8;
  }

  // Seven or fewer waiting: the half is silenced and the ring left alone.
  mixer.mix();
  mixer.fillHalf();
  ASSERT_EQ(1, mixer.packets()->filled());
  const int32_t readPos = mixer.packets()->readPos();
  mixer.fillHalf();  // the cursor still selects the same half
  EXPECT_TRUE(silentBetween(samplesOf(stream->left()), 0, 12800));
  EXPECT_TRUE(silentBetween(samplesOf(stream->right()), 0, 12800));
  EXPECT_EQ(1, mixer.packets()->filled());
  EXPECT_EQ(readPos, mixer.packets()->readPos());
}
