/*
 * Tests the software mixer, first through the manual back-end, where soundRender mixes on the
 * calling thread, then through SDL's dummy and disk drivers, where a thread of the audio device
 * pulls the mix. The manual cases pin down the millibel law for volume and pan, saturation of
 * sums, rate conversion by interpolation, cursors kept in bytes, notifications as auto-reset
 * events, locks that hold back the mix and duplicates sharing one block of data, refused formats
 * and calls, and the centring of 8-bit samples. Two helpers read /proc to count the process's
 * threads and to see whether one is asleep.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <unistd.h>

#include "platform/sound.h"
#include "tests/platform/sound_fixture.h"
#include "tests/support/hang_limit.h"
#include "tests/support/test_folder.h"

namespace {

// The process's threads, as the kernel counts them.
int32_t threadCount() {
  // The Threads line is read from the kernel's status file; substr(8) drops the label and stoi
  // skips the tab after it, and -1 means the line was not found.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

// Whether the thread sleeps in the kernel (a lock's wait, where nothing
// else in its way can sleep); false once it has ended.
bool threadSleeps(pid_t thread) {
  std::ifstream stat("/proc/self/task/" + std::to_string(thread) + "/stat");
  std::string line;
  std::getline(stat, line);
  // The name field of stat is in parentheses and may itself hold a ')', so the last one is taken;
  // the state letter follows it after one space.
  const size_t name = line.rfind(')');
  // An ended thread leaves no stat file, so the line is empty and the answer false.
  return name != std::string::npos && line.size() > name + 2 && line[name + 2] == 'S';
}

}  // namespace

TEST_F(ManualMixerTest, VolumeAndPanFollowTheDecibelLaw) {
  // Gain is 10^(millibels/2000), so -637 mB gives 16384 times 0.4803, 7869; pan attenuates the
  // opposite side alone, so pan -2000 cuts the right to a tenth, 1638, and 10000 silences a side.
  struct Case {
    int32_t volume, pan;
    int left, right;
  } cases[] = {
      {0, 0, 16384, 16384},         {-31, 0, 15810, 15810},     {-637, 0, 7869, 7869},
      {-2044, 0, 1557, 1557},       {-10000, 0, 0, 0},          {0, -2000, 16384, 1638},
      {0, 2000, 1638, 16384},       {0, 10000, 0, 16384},       {0, -10000, 16384, 0},
      {-637, -2000, 7869, 787},
  };
  // A constant level makes every mixed sample the gain times 16384, and looping keeps the buffer
  // playing through all the cases.
  eSoundBuffer* dc = buffer(44100, std::vector<int16_t>(100, 16384));
  ASSERT_EQ(DS_OK, dc->play(DSBPLAY_LOOPING));
  for (const Case& c : cases) {
    ASSERT_EQ(DS_OK, dc->setVolume(c.volume));
    ASSERT_EQ(DS_OK, dc->setPan(c.pan));
    const std::vector<int16_t> out = render(64);
    for (int f = 0; f < 64; ++f) {
      EXPECT_NEAR(c.left, out[f * 2], 1) << c.volume << " mB, pan " << c.pan;
      EXPECT_NEAR(c.right, out[f * 2 + 1], 1) << c.volume << " mB, pan " << c.pan;
    }
  }
  // Volume is taken from 0 down to -10000 and pan up to 10000; each out-of-range call is refused.
  EXPECT_EQ(DSERR_INVALIDPARAM, dc->setVolume(1));
  EXPECT_EQ(DSERR_INVALIDPARAM, dc->setVolume(-10001));
  EXPECT_EQ(DSERR_INVALIDPARAM, dc->setPan(10001));
}

TEST_F(ManualMixerTest, SumsSaturateTo16Bits) {
  buffer(44100, std::vector<int16_t>(10, 30000))->play(DSBPLAY_LOOPING);
  buffer(44100, std::vector<int16_t>(10, 30000))->play(DSBPLAY_LOOPING);
  buffer(44100, std::vector<int16_t>(10, -30000))->play(DSBPLAY_LOOPING);
  buffer(44100, std::vector<int16_t>(10, -30000))->play(DSBPLAY_LOOPING);
  buffer(44100, std::vector<int16_t>(10, -30000))->play(DSBPLAY_LOOPING);
  // Two at 30000 and three at -30000 sum to -30000, inside 16 bits.
  EXPECT_EQ(-30000, render(1)[0]);
  buffers[2]->stop();
  buffers[3]->stop();
  buffers[4]->stop();
  // 60000 clips to the largest sample, checked on the right channel.
  EXPECT_EQ(32767, render(1)[1]);
  buffers[0]->stop();
  buffers[1]->stop();
  buffers[2]->play(DSBPLAY_LOOPING);
  buffers[3]->play(DSBPLAY_LOOPING);
  // -60000 clips to the smallest sample.
  EXPECT_EQ(-32768, render(1)[0]);
}

TEST_F(ManualMixerTest, HalfRateInterpolatesTheMidpoint) {
  std::vector<int16_t> ramp;
  for (int i = 0; i < 50; ++i) ramp.push_back(int16_t(i * 1000));
  // At half the mix rate each frame advances half a source sample, so frame 3 lies midway between
  // 1000 and 2000 and mixes as 1500.
  eSoundBuffer* b = buffer(22050, ramp);
  ASSERT_EQ(DS_OK, b->play(DSBPLAY_LOOPING));
  const std::vector<int16_t> out = render(20);
  for (int f = 0; f < 20; ++f) {
    EXPECT_EQ(f * 500, out[f * 2]) << f;
    EXPECT_EQ(f * 500, out[f * 2 + 1]) << f;
  }
}

TEST_F(ManualMixerTest, FrequencyScalesThePitch) {
  std::vector<int16_t> sine;
  // One cycle each 100 samples; the small phase offset keeps sample 0 off exact zero, so sign
  // changes are counted cleanly.
  for (int i = 0; i < 100; ++i) sine.push_back(int16_t(std::lrint(10000 * std::sin(2 * M_PI * i / 100.0 + 0.01))));
  eSoundBuffer* b = buffer(44100, sine);
  ASSERT_EQ(DS_OK, b->setFrequency(88200));
  uint32_t frequency = 0;
  b->getFrequency(&frequency);
  EXPECT_EQ(88200u, frequency);
  ASSERT_EQ(DS_OK, b->play(DSBPLAY_LOOPING));
  const std::vector<int16_t> out = render(kMixRate);
  int crossings = 0;
  for (int f = 1; f < kMixRate; ++f) crossings += (out[f * 2] < 0) != (out[f * 2 - 2] < 0);
  // At 88200 samples a second through a 100-sample cycle the sine makes 882 cycles in kMixRate
  // frames, two crossings each, 1764; a tolerance of 2 allows for the first and last half-cycles.
  EXPECT_NEAR(1764, crossings, 2);
  EXPECT_EQ(DS_OK, b->setFrequency(DSBFREQUENCY_ORIGINAL));
  b->getFrequency(&frequency);
  EXPECT_EQ(44100u, frequency);
  // Frequencies below 100 or above 200000 are refused.
  EXPECT_EQ(DSERR_INVALIDPARAM, b->setFrequency(99));
  EXPECT_EQ(DSERR_INVALIDPARAM, b->setFrequency(200001));
}

TEST_F(ManualMixerTest, OneShotEndsLoopWrapsStopKeepsTheCursor) {
  eSoundBuffer* once = buffer(44100, std::vector<int16_t>(100, 1000));
  eSoundBuffer* loop = buffer(44100, std::vector<int16_t>(100, 2000));
  once->play(0);
  loop->play(DSBPLAY_LOOPING);
  uint32_t status = 0, play = 0, write = 0;
  render(99);
  once->getStatus(&status);
  EXPECT_EQ(uint32_t(DSBSTATUS_PLAYING), status);
  once->getCurrentPosition(&play, &write);
  // Cursors are in bytes: 99 frames of 16-bit samples put the one-shot at 198.
  EXPECT_EQ(198u, play);
  std::vector<int16_t> out = render(2);
  // The 100th sample of the one-shot, 1000, mixes with the loop's 2000.
  EXPECT_EQ(3000, out[0]);  // the one-shot's last sample
  EXPECT_EQ(2000, out[2]);  // then the loop alone
  once->getStatus(&status);
  EXPECT_EQ(0u, status);
  loop->getStatus(&status);
  EXPECT_EQ(uint32_t(DSBSTATUS_PLAYING | DSBSTATUS_LOOPING), status);
  loop->getCurrentPosition(&play, &write);
  // 101 frames wrap the 100-sample loop to frame 1, byte 2.
  EXPECT_EQ(2u, play);  // 101 frames into 100
  loop->stop();
  render(10);
  loop->getStatus(&status);
  EXPECT_EQ(0u, status);
  loop->getCurrentPosition(&play, &write);
  // Stop leaves the cursor where it was, and the write cursor reports the same byte.
  EXPECT_EQ(2u, play);
  EXPECT_EQ(2u, write);
}

TEST_F(ManualMixerTest, NotificationsFollowThePlayCursor) {
  // 12800 samples make 25600 bytes; the positions at bytes 6400 and 19200 are frames 3200 and
  // 9600.
  eSoundBuffer* b = buffer(44100, std::vector<int16_t>(12800, 0));
  eSoundSemaphore first(0), second(0);
  const eNotifyPosition positions[] = {{6400, &first}, {19200, &second}};
  ASSERT_EQ(DS_OK, b->setNotificationPositions(2, positions));
  ASSERT_EQ(DS_OK, b->play(DSBPLAY_LOOPING));
  // Positions cannot change while the buffer plays.
  EXPECT_EQ(DSERR_INVALIDCALL, b->setNotificationPositions(2, positions));
  render(3199);
  EXPECT_FALSE(first.try_acquire());
  render(1);
  // The frame that reaches byte 6400 signals it, not the one before.
  EXPECT_TRUE(first.try_acquire());
  render(9599 - 3200);
  EXPECT_FALSE(second.try_acquire());
  render(1);
  EXPECT_TRUE(second.try_acquire());
  EXPECT_FALSE(first.try_acquire());
  // A full lap of 12800 frames passes each position exactly once more.
  render(12800);  // once round: each passed once more
  EXPECT_TRUE(first.try_acquire());
  EXPECT_TRUE(second.try_acquire());
  EXPECT_FALSE(first.try_acquire());
  EXPECT_FALSE(second.try_acquire());
}

// A notification is an auto-reset event: passes not yet taken count once.
TEST_F(ManualMixerTest, PassesNotTakenYetSignalOnce) {
  eSoundBuffer* b = buffer(44100, std::vector<int16_t>(100, 0));
  eSoundSemaphore passed(0);
  const eNotifyPosition at = {0, &passed};
  ASSERT_EQ(DS_OK, b->setNotificationPositions(1, &at));
  ASSERT_EQ(DS_OK, b->play(DSBPLAY_LOOPING));
  render(250);  // passes sample 0 twice
  render(100);  // and once more
  EXPECT_TRUE(passed.try_acquire());
  // Two or more passes before anyone waits leave a single signal to take.
  EXPECT_FALSE(passed.try_acquire());
}

TEST_F(ManualMixerTest, SetCurrentPositionRoundsDownToASample) {
  eSoundBuffer* b = buffer(44100, std::vector<int16_t>(100, 0));
  uint32_t play = 0, write = 0;
  const struct {
    uint32_t offset, at;
  } cases[] = {{5, 4}, {4, 4}, {199, 198}, {0, 0}};
  for (const auto& c : cases) {
    ASSERT_EQ(DS_OK, b->setCurrentPosition(c.offset));
    b->getCurrentPosition(&play, &write);
    EXPECT_EQ(c.at, play) << c.offset;
  }
  // Byte 200 is the end of a 100-sample buffer, so it is refused and the cursor stays at 0 from
  // the last case.
  EXPECT_EQ(DSERR_INVALIDPARAM, b->setCurrentPosition(200));
  b->getCurrentPosition(&play, &write);
  EXPECT_EQ(0u, play);
}

// A buffer written on one thread while another mixes it: the mix waits for
// the unlock and reads the whole write, as does a duplicate's lock.
TEST_F(ManualMixerTest, ALockHoldsTheMixAndOtherLocksOfTheDataBack) {
  eSoundBuffer* original = buffer(44100, std::vector<int16_t>(64, 1000));
  eSoundBuffer* copy = nullptr;
  ASSERT_EQ(DS_OK, device->duplicateSoundBuffer(original, &copy));
  buffers.push_back(copy);
  original->play(DSBPLAY_LOOPING);
  void* region = nullptr;
  uint32_t bytes = 0;
  ASSERT_EQ(DS_OK, original->lock(0, 0, &region, &bytes, DSBLOCK_ENTIREBUFFER));
  void* again = nullptr;
  // A buffer already locked refuses a second lock until it is unlocked.
  EXPECT_EQ(DSERR_INVALIDCALL, original->lock(0, 0, &again, &bytes, DSBLOCK_ENTIREBUFFER));
  std::atomic<bool> mixed{false}, copyLocked{false};
  std::atomic<pid_t> cardThread{0}, writerThread{0};
  std::vector<int16_t> out;
  std::thread card([&] {
    // gettid gives the kernel's id for the thread, the one /proc/self/task lists.
    cardThread = gettid();
    out = render(48);
    mixed = true;
  });
  std::thread writer([&] {
    void* shared = nullptr;
    uint32_t n = 0;
    writerThread = gettid();  // next: the lock
    EXPECT_EQ(DS_OK, copy->lock(0, 0, &shared, &n, DSBLOCK_ENTIREBUFFER));
    copyLocked = true;
    copy->unlock(shared, n);
  });
  // Each thread waits on the data or is done: the card's mix has moved the
  // cursor on (it reads the data next), and the kernel has it asleep.
  uint32_t at = 0;
  EXPECT_TRUE(waitUntil(
      [&] {
        original->getCurrentPosition(&at, nullptr);
        // 48 frames of 16-bit samples move the cursor 96 bytes before the mix reads the data, so a
        // cursor at 96 and a sleeping card thread mean it waits on the lock.
        return mixed || (at == 96 && threadSleeps(cardThread));
      },
      std::chrono::milliseconds(1)));
  // The copy shares the original's data, so its lock waits too.
  EXPECT_TRUE(waitUntil([&] { return copyLocked || (writerThread && threadSleeps(writerThread)); },
                        std::chrono::milliseconds(1)));
  EXPECT_FALSE(mixed);
  EXPECT_FALSE(copyLocked);
  // Written while locked; the mix must see only these values, not the old 1000.
  for (int i = 0; i < 64; ++i) static_cast<int16_t*>(region)[i] = 2000;
  ASSERT_EQ(DS_OK, original->unlock(region, bytes));
  card.join();
  writer.join();
  EXPECT_TRUE(copyLocked);
  // Every frame mixed reads the whole write, none the value from before the lock.
  for (int f = 0; f < 48; ++f) ASSERT_EQ(2000, out[size_t(f) * 2]) << f;
}

TEST_F(ManualMixerTest, DuplicatesShareDataAndKeepTheirOwnCursors) {
  eSoundBuffer* original = buffer(44100, {100, 200, 300, 400});
  original->setVolume(-637);
  eSoundBuffer* copy = nullptr;
  ASSERT_EQ(DS_OK, device->duplicateSoundBuffer(original, &copy));
  buffers.push_back(copy);
  int32_t volume = 0;
  copy->getVolume(&volume);
  // The duplicate starts with the original's volume.
  EXPECT_EQ(-637, volume);
  copy->setVolume(0);
  void* region = nullptr;
  uint32_t bytes = 0;
  ASSERT_EQ(DS_OK, original->lock(0, 0, &region, &bytes, DSBLOCK_ENTIREBUFFER));
  static_cast<int16_t*>(region)[2] = 3000;
  original->unlock(region, bytes);
  copy->play(0);
  // The copy alone plays its first sample at full volume.
  EXPECT_EQ(100, render(1)[0]);
  original->play(0);
  std::vector<int16_t> out = render(2);
  // The original at -637 mB scales 100 by 0.4803, giving 48, added to the copy's 200.
  EXPECT_EQ(200 + 48, out[0]);   // copy at 1, original at 0 (-637 mB)
  // 200 times 0.4803 gives 96; the copy's sample 2 is the value written through the original's
  // lock.
  EXPECT_EQ(3000 + 96, out[2]);  // copy reads the shared change
  // Releasing the original leaves the copy its data.
  original->release();
  buffers.erase(buffers.begin());
  // The copy still plays its own last sample from the shared data once the original is released.
  EXPECT_EQ(400, render(1)[0]);
}

TEST_F(ManualMixerTest, PrimaryBufferAndCallsRefused) {
  eBufferDesc desc;
  desc.size = 36;
  desc.flags = DSBCAPS_PRIMARYBUFFER;
  eSoundBuffer* primary = nullptr;
  ASSERT_EQ(DS_OK, device->createSoundBuffer(&desc, &primary));
  const eWaveFormat stereo = {WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
  EXPECT_EQ(DS_OK, primary->setFormat(&stereo));
  // Installs a predicate that decides which primary formats are accepted; resetting it to nullptr
  // keeps it from reaching later tests.
  setSoundFormatCheck([](const eWaveFormat& f) { return f.samplesPerSec == 22050; });
  EXPECT_EQ(DSERR_BADFORMAT, primary->setFormat(&stereo));
  setSoundFormatCheck(nullptr);
  primary->release();

  desc.flags = 0;
  desc.bufferBytes = 100;
  desc.format = &stereo;
  eSoundBuffer* refused = nullptr;
  // A stereo format is refused for a secondary buffer.
  EXPECT_EQ(DSERR_BADFORMAT, device->createSoundBuffer(&desc, &refused));
  const eWaveFormat mono8 = monoFormat(8000, 8);
  desc.format = &mono8;
  desc.bufferBytes = 0;
  // A buffer of zero bytes is refused and the out pointer is left null.
  EXPECT_EQ(DSERR_INVALIDPARAM, device->createSoundBuffer(&desc, &refused));
  EXPECT_EQ(nullptr, refused);
  eSoundCaps caps;
  caps.size = 96;
  ASSERT_EQ(DS_OK, device->getCaps(&caps));
  EXPECT_EQ(0xFu, caps.flags);
  eSoundDevice* second = nullptr;
  // A second device is refused while the fixture's device lives.
  EXPECT_EQ(DSERR_ALLOCATED, soundCreate(nullptr, &second));
}

TEST_F(ManualMixerTest, EightBitSamplesAreCentred) {
  const eWaveFormat format = monoFormat(44100, 8);
  eBufferDesc desc;
  desc.size = 36;
  desc.bufferBytes = 3;
  desc.format = &format;
  eSoundBuffer* b = nullptr;
  ASSERT_EQ(DS_OK, device->createSoundBuffer(&desc, &b));
  buffers.push_back(b);
  void* region = nullptr;
  uint32_t bytes = 0;
  b->lock(0, 0, &region, &bytes, DSBLOCK_ENTIREBUFFER);
  const uint8_t values[] = {0, 128, 255};
  std::memcpy(region, values, 3);
  b->unlock(region, bytes);
  b->play(0);
  const std::vector<int16_t> out = render(4);
  // 8-bit samples are unsigned and centred on 128, then shifted up 8 bits: 0 gives -32768, 128
  // gives 0, 255 gives 127 times 256, 32512.
  EXPECT_EQ(-32768, out[0]);
  EXPECT_EQ(0, out[2]);
  EXPECT_EQ(32512, out[4]);
  // The one-shot has ended after three frames, so the fourth is silence.
  EXPECT_EQ(0, out[6]);
}

// SDL's audio device, headless through its dummy and disk drivers.
TEST(SdlSoundDevice, DummyDriverPullsFramesAndNotifies) {
  SoundEnv env;
  env.set("ZIB2_SOUND", "sdl");
  env.set("SDL_AUDIODRIVER", "dummy");
  eSoundDevice* device = nullptr;
  const int32_t threads = threadCount();
  ASSERT_EQ(DS_OK, soundCreate(nullptr, &device));
  // Opening SDL's device starts exactly one more thread, the one that pulls the mix.
  EXPECT_EQ(threads + 1, threadCount()) << "the card's thread";
  eSoundBuffer* b = makeSoundBuffer(device, 22050, std::vector<int16_t>(2205, 0));
  eSoundSemaphore passed(0);
  const eNotifyPosition at = {2000, &passed};
  ASSERT_EQ(DS_OK, b->setNotificationPositions(1, &at));
  ASSERT_EQ(DS_OK, b->play(DSBPLAY_LOOPING));
  // The card's thread reaches byte 2000 without any render call from the test; kHangLimit bounds
  // the wait.
  EXPECT_TRUE(passed.try_acquire_for(kHangLimit));
  b->release();
  device->release();
}

TEST(SdlSoundDevice, DiskDriverWritesTheMix) {
  const std::string folder = makeTestFolder("sound");
  ASSERT_FALSE(folder.empty());
  SoundEnv env;
  env.set("ZIB2_SOUND", "sdl");
  env.set("SDL_AUDIODRIVER", "disk");
  env.set("SDL_DISKAUDIOFILE", (folder + "out.raw").c_str());
  env.set("SDL_DISKAUDIODELAY", "0");
  eSoundDevice* device = nullptr;
  ASSERT_EQ(DS_OK, soundCreate(nullptr, &device));
  eSoundBuffer* b = makeSoundBuffer(device, 44100, std::vector<int16_t>(441, 16384));
  // 16384 at -637 mB mixes as 7869 on both channels.
  b->setVolume(-637);
  eSoundSemaphore wrapped(0);
  const eNotifyPosition at = {0, &wrapped};
  b->setNotificationPositions(1, &at);
  b->play(DSBPLAY_LOOPING);
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(wrapped.try_acquire_for(kHangLimit));
  b->release();
  device->release();
  const std::string raw = readTestFile(folder + "out.raw");
  // Silence until the buffer started, then its level for the three wraps
  // surely written before the fourth notification.
  std::vector<int16_t> frames(raw.size() / 2);
  std::memcpy(frames.data(), raw.data(), frames.size() * 2);
  size_t start = 0;
  while (start < frames.size() && frames[start] == 0) ++start;
  // Three laps of 441 frames, two samples each, must follow the leading silence.
  ASSERT_GE(frames.size(), start + 2 * 3 * 441);
  for (size_t i = start; i < start + 2 * 3 * 441; ++i) ASSERT_NEAR(7869, frames[i], 1) << i;
  removeTestFolders();
}

TEST(SdlSoundDevice, UnavailableDriverOpensNothing) {
  SoundEnv env;
  env.set("ZIB2_SOUND", "sdl");
  env.set("SDL_AUDIODRIVER", "nosuchdriver");
  eSoundDevice* device = nullptr;
  EXPECT_EQ(DSERR_NODRIVER, soundCreate(nullptr, &device));
  EXPECT_EQ(nullptr, device);
  env.set("ZIB2_SOUND", "none");
  // A back-end named none refuses a device too.
  EXPECT_EQ(DSERR_NODRIVER, soundCreate(nullptr, &device));
}

// A program that pulls its sound by frame (the scripted runs) gets the
// "manual" device whatever ZIB2_SOUND names but "none": no card's thread
// plays the sound (SDL's device starts one, as SdlSoundDevice sees), and a
// sound lasts the frames pulled. In a child: the choice stays with the process.
void playPulledByFrame(const char* backend) {
  // The child process exits, so the variables are set directly with nothing to restore.
  setenv("ZIB2_SOUND", backend, 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  // Must come before soundCreate, where the back-end is chosen.
  pullSoundByFrame();
  const int32_t threads = threadCount();
  eSoundDevice* device = nullptr;
  if (soundCreate(nullptr, &device) != DS_OK) {
    std::fprintf(stderr, "no device\n");
    std::exit(0);
  }
  // A tenth of a second: 4410 frames of the mix.
  eSoundBuffer* b = makeSoundBuffer(device, 22050, std::vector<int16_t>(2205, 1000));
  b->play(0);
  // The expected +0 shows no card thread was started, whatever back-end was named.
  std::fprintf(stderr, "%+i threads\n", threadCount() - threads);
  std::vector<int16_t> out(2 * 4410);
  // 4408 frames leave the tenth of a second playing; two more end it exactly.
  for (int32_t frames : {4408, 2}) {
    soundRender(frames, out.data());
    uint32_t status = 0;
    b->getStatus(&status);
    std::fprintf(stderr, "%i frames: %s\n", frames, status == DSBSTATUS_PLAYING ? "playing" : "ended");
  }
  b->release();
  device->release();
  // Exiting with 0 lets the death test compare the lines written to stderr.
  std::exit(0);
}

TEST(SoundPulledByFrame, ASoundLastsTheFramesPulled) {
  // An empty name, sdl and manual must all get the manual device when sound is pulled by frame.
  for (const char* backend : {"", "sdl", "manual"}) {
    SCOPED_TRACE(backend);
    EXPECT_EXIT(playPulledByFrame(backend), testing::ExitedWithCode(0),
                "^\\+0 threads\n4408 frames: playing\n2 frames: ended\n");
  }
  EXPECT_EXIT(playPulledByFrame("none"), testing::ExitedWithCode(0), "^no device\n");
}
