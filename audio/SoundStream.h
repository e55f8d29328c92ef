#pragma once
// The music's way to the sound card (eSoundStream, an eRefCounter): two looping
// mono 16-bit buffers of 25600 bytes, the left panned fully left and starting
// at byte 4 (two samples ahead), the right fully right, and a thread of its own
// (normal priority, 2 ms waits) that waits for the left buffer to pass a
// quarter or three quarters of its length (notifications at 6400 and 19200,
// which signal the stream's own semaphore) and then has the mixer refill the
// half not playing (eMixer::fillHalf) while its refillsAllowed is set. play,
// stop, setVolume (the -9999 law; at a gain of 0.0001 or less a draw from the
// shared generator, -9998..-9989), write (channel 1 left, 0 right),
// playPosition.
//
// The two threads share the two buffers (guarded inside platform/sound), the
// stream's flags and the mixer's packet ring; the thread touches nothing else.
// Each stream has its own flags and end handshake, so two streams play, stop
// and end apart: playing (main thread), the std::atomic<bool> refillsAllowed,
// threadQuit and refilling (held around each refill), and the count of the
// thread's waits. The thread sees the quit request at every wake; ending it
// stops the left buffer, so the device signals no more, wakes the thread
// through the notification, sleeps on a semaphore the thread signals as its
// last step (at once when it has already ended) and joins, fatal after
// threadEndLimitMs (10 s: only a refill that never finishes reaches it, not a
// loaded machine's late scheduling). While the sound device is off nothing is
// made and every call returns at once.
#include <atomic>
#include <cstdint>
#include <thread>

#include "core/lang/Object.h"
#include "platform/sound.h"

class eMixer;

class eSoundStream : public eRefCounter {
 public:
  // Makes both buffers of that many bytes at the rate and starts the thread,
  // which refills through the mixer.
  eSoundStream(int32_t length, eMixer* mixer, int32_t rate);
  // Ends the thread (fatal when it has not ended within threadEndLimitMs)
  // and releases the buffers.
  ~eSoundStream() override;

  // How long ending waits for a refill in progress. A refill takes a few
  // milliseconds, but a loaded machine may not schedule the thread for far
  // longer; only a refill that never finishes should reach the limit.
  static int32_t threadEndLimitMs;

  // Pans and plays both buffers, silent; nothing while already playing.
  void play();
  // Stops and rewinds both; nothing unless playing.
  void stop();
  // Gain 0 to 1 on both buffers, in hundredths of a decibel.
  void setVolume(float gain);
  // Copies size bytes to that offset of the left buffer (channel 1) or the
  // right one (channel 0); fatal when they run past the end.
  void write(const void* source, int32_t offset, int32_t size, int32_t channel);
  // The left buffer's play cursor in bytes.
  uint32_t playPosition();

  eSoundBuffer* left() const { return _left; }
  eSoundBuffer* right() const { return _right; }
  int32_t length() const { return _length; }
  bool hasThread() const { return _thread.joinable(); }
  // Both buffers are playing. Main thread only.
  bool playing() const { return _playing; }

  // Refills are allowed: set by the mixer's start and restart, cleared by its
  // stop.
  std::atomic<bool> refillsAllowed{false};
  // Set to ask the thread to end; the thread clears it as it ends.
  std::atomic<bool> threadQuit{false};
  // Held by the thread around each refill: stopping waits for it to clear.
  std::atomic<bool> refilling{false};
  // The thread's waits ended so far, each counted once what it woke for is
  // done: a notification given before a wait began has been taken, and its
  // refill finished, once two more are counted.
  std::atomic<int32_t> waits{0};

 private:
  static eSoundBuffer* createBuffer(int32_t length, int32_t rate);
  static void streamThreadProc(eSoundStream* stream, eMixer* mixer);
  void endThread();

  eSoundBuffer* _left = nullptr;
  eSoundBuffer* _right = nullptr;
  eSoundSemaphore _notification{0};  // signalled by the left buffer
  eNotifyPosition _notifyPositions[2] = {};
  int32_t _length;
  bool _playing = false;
  std::thread _thread;
  eSoundSemaphore _threadEnded{0};  // signalled by the thread as its last step
};
