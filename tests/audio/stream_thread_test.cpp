#include <gtest/gtest.h>

#include <memory>

#include "core/platform/mem.h"

#include "tests/audio/stream_fixture.h"
#include "tests/support/death_output.h"

namespace {

// Plays the sound card's part: renders half a buffer every half
// millisecond, so the left buffer passes a notification far more often than
// the thread's 2 ms wait, until stopped.
class StreamRenderLoop {
 public:
  StreamRenderLoop()
      : _thread([this] {
          std::vector<int16_t> out(6400 * 2);
          while (!_stop) {
            soundRender(6400, out.data());
            ++rounds;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
          }
        }) {}
  // Whether the card has rendered that many more times.
  bool turns(int32_t count) {
    const int32_t until = rounds + count;
    return waitUntil([&] { return rounds >= until; }, std::chrono::milliseconds(1));
  }
  ~StreamRenderLoop() {
    _stop = true;
    _thread.join();
  }
  std::atomic<int32_t> rounds{0};

 private:
  std::atomic<bool> _stop{false};
  std::thread _thread;
};

}  // namespace

// The thread sees the request to end at its next wake, not only when a wait
// times out (which never happens here: a thread that looked only then would
// never end, and the destruction is fatal after threadEndLimitMs). How soon
// it ends is the machine's business, not the verdict's.
TEST_F(StreamTest, DestroyingTheMixerEndsTheThreadWhileNotificationsKeepComing) {
  for (int32_t attempt = 0; attempt < 3; ++attempt) {
    auto mixer = std::make_unique<eMixer>();
    StreamTestPlayer player;
    mixer->addPlayer(&player);
    mixer->start(44100, 0);
    StreamRenderLoop card;
    mixer->mix();
    ASSERT_TRUE(card.turns(3));
    mixer.reset();
  }
}

// Each stream has its own end handshake: releasing one of two live streams
// wakes and ends its own thread, not the other's, whose release then ends its
// own. With one flag for all, the other thread could take the request: the
// first release would wait out threadEndLimitMs and end the program, and the
// other stream's flag would be left taken.
TEST_F(StreamTest, TwoStreamsEndApart) {
  for (int32_t round = 0; round < 20; ++round) {
    std::unique_ptr<eMixer> mixers[2] = {std::make_unique<eMixer>(), std::make_unique<eMixer>()};
    for (auto& mixer : mixers) mixer->start(44100, 0);
    ASSERT_TRUE(mixers[0]->stream()->playing() && mixers[1]->stream()->playing()) << round;
    mixers[0].reset();
    EXPECT_FALSE(mixers[1]->stream()->threadQuit) << round;
    mixers[1].reset();
  }
}

// Nothing to wait for: destroyed without waiting for a thread, which no
// thread would end (the wait would be fatal after threadEndLimitMs).
TEST_F(StreamTest, AStreamWhoseThreadEndedOrNeverStartedIsDestroyedAtOnce) {
  auto mixer = std::make_unique<eMixer>();
  mixer->start(44100, 0);
  std::atomic<bool>& quit = mixer->stream()->threadQuit;
  quit = true;
  ASSERT_TRUE(waitUntil([&] { return !quit; }, std::chrono::milliseconds(1)));  // the thread has ended
  mixer.reset();
  mixer = std::make_unique<eMixer>();  // never started: no stream, no thread
  mixer.reset();
}

// A refill that cannot finish (its buffer held locked through a duplicate)
// keeps the thread from ending: fatal at the limit instead of a hang (10 s
// in the game, 100 ms here).
TEST_F(StreamTest, AThreadThatDoesNotEndIsFatal) {
  EXPECT_EQ(eSoundStream::threadEndLimitMs, 10000);
  EXPECT_DEATH(
      {
        prepareToDie();
        eSoundStream::threadEndLimitMs = 100;
        eMixer* mixer = new eMixer;
        mixer->start(44100, 0);
        eSoundBuffer* held = nullptr;
        eAudio::getDirectSound()->duplicateSoundBuffer(mixer->stream()->left(), &held);
        void* region = nullptr;
        uint32_t bytes = 0;
        held->lock(0, 0, &region, &bytes, DSBLOCK_ENTIREBUFFER);
        // The card passes the notification and then waits for the data too.
        std::thread([] { StreamTest::render(3200); }).detach();
        // Ends only once the refill has begun (a fixed pause lost the race on
        // a loaded machine: the thread then ended in time).
        waitUntil([&] { return mixer->stream()->refilling.load(); }, std::chrono::milliseconds(1));
        delete mixer;
      },
      escaped("eSoundStream: the streaming thread did not end within 100 ms"));
}

// Stopping while refills run: once stopStream returns no refill writes again,
// so the silence it wrote stays.
TEST_F(StreamTest, StopWaitsForARefillInProgress) {
  eMixer mixer;
  StreamTestPlayer player;
  mixer.addPlayer(&player);
  mixer.start(44100, 0);
  mixer.setVolume(1.0f);
  StreamRenderLoop card;
  for (int32_t round = 0; round < 10; ++round) {
    for (int32_t n = 0; n < 10; ++n) {
      mixer.mix();
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    mixer.stopStream();
    ASSERT_TRUE(threadCaughtUp(mixer)) << round;
    ASSERT_TRUE(silentBetween(samplesOf(mixer.stream()->left()), 0, 12800)) << round;
    ASSERT_TRUE(silentBetween(samplesOf(mixer.stream()->right()), 0, 12800)) << round;
    mixer.restartStream();
  }
  EXPECT_GT(player.rendered.load() - mixer.packets()->filled(), 0);  // refills did run
}

// A real device's thread pulls the frames (SDL's dummy driver, in periods of
// 512 frames) while the main thread mixes every 10 ms, as a frame would,
// until seven refills have been taken: the first at a quarter of the
// buffer (73 ms), then one every 145 ms, so not sooner than 943 ms less a
// driver period of 12 (a loaded machine only makes them later).
TEST_F(StreamTest, SdlDeviceRefillsEvery145Ms) {
  _env.set("SDL_AUDIODRIVER", "dummy");
  openDevice("sdl");
  ASSERT_FALSE(eAudio::isSoundOff());
  {
    eMixer mixer;
    StreamTestPlayer player;
    mixer.addPlayer(&player);
    mixer.start(44100, 0);
    mixer.setVolume(1.0f);
    const auto start = std::chrono::steady_clock::now();
    auto taken = [&] { return player.rendered.load() - mixer.packets()->filled(); };
    ASSERT_TRUE(waitUntil([&] {
      mixer.mix();
      return taken() >= 7 * 8;
    }));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
    // Both halves hold music: the last two refills were not silent.
    eSoundBuffer* copy = nullptr;
    ASSERT_EQ(DS_OK, eAudio::getDirectSound()->duplicateSoundBuffer(mixer.stream()->left(), &copy));
    const std::vector<int16_t> left = samplesOf(copy);
    copy->release();
    ASSERT_EQ(12800u, left.size());
    EXPECT_NE(0, left[100]);
    EXPECT_NE(0, left[6400 + 100]);
    mixer.stopStream();  // no refill runs from here on
    EXPECT_EQ(0, taken() % 8);
  }
}

// The device's mix allocates nothing, however many buffers play and however
// many frames are asked for (more than one run of the fixed accumulator):
// it runs on the sound thread beside the engine's allocations.
TEST_F(StreamTest, TheDevicesMixAllocatesNothing) {
  std::vector<eSoundBuffer*> buffers;
  for (int32_t i = 0; i < 9; ++i) {
    buffers.push_back(makeSoundBuffer(eAudio::getDirectSound(), 22050, std::vector<int16_t>(300, int16_t(100 + i))));
    ASSERT_EQ(DS_OK, buffers.back()->play(i % 2 ? uint32_t(DSBPLAY_LOOPING) : 0u));
  }
  std::vector<int16_t> out(20000 * 2);
  const int32_t before = g_allocCount;
  soundRender(20000, out.data());
  EXPECT_EQ(before, g_allocCount);
  EXPECT_NE(0, out[2 * 19999]) << "the looping buffers still sound";
  for (eSoundBuffer* b : buffers) b->release();
}

// Core's allocation counter is shared by every thread: no count is lost
// (and the ThreadSanitizer stage sees no race), while the device's own
// thread (SDL's dummy driver) mixes a playing buffer.
TEST_F(StreamTest, EveryThreadAllocatesThroughOneCounter) {
  _env.set("SDL_AUDIODRIVER", "dummy");
  openDevice("sdl");
  ASSERT_FALSE(eAudio::isSoundOff());
  eSoundBuffer* tone = makeSoundBuffer(eAudio::getDirectSound(), 22050, std::vector<int16_t>(2205, 1000));
  ASSERT_EQ(DS_OK, tone->play(DSBPLAY_LOOPING));
  constexpr int32_t kEach = 20000;
  // Each pointer goes through a volatile slot: the optimiser may remove a
  // new-expression whose storage never escapes, and count nothing.
  auto churn = [] {
    for (int32_t i = 0; i < kEach; ++i) {
      int32_t* volatile kept = new int32_t(i);
      delete kept;
    }
  };
  const int32_t before = g_allocCount;
  std::thread other(churn);
  churn();
  other.join();
  const int32_t counted = g_allocCount - before;
  EXPECT_GE(counted, 2 * kEach);
  EXPECT_LE(counted, 2 * kEach + 4) << "the thread's own state";
  tone->release();
}
