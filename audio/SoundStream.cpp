#include "audio/SoundStream.h"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include "audio/Mixer.h"
#include "audio/SoundDevice.h"
#include "core/error.h"
#include "core/math/Random.h"

eSoundStream::eSoundStream(int32_t length, eMixer* mixer, int32_t rate) : _length(length) {
  if (!eAudio::getDirectSound()) return;  // sound-off mode has no device
  _left = createBuffer(length, rate);
  _right = createBuffer(length, rate);
  _notifyPositions[0] = {uint32_t(length / 4), &_notification};
  _notifyPositions[1] = {uint32_t(length / 4 * 3), &_notification};
  // Normal priority: a refill is two copies every 145 ms.
  _thread = std::thread(streamThreadProc, this, mixer);
  _left->setNotificationPositions(2, _notifyPositions);  // ignored on failure: the buffers loop their silence
}

eSoundStream::~eSoundStream() {
  if (!_left || !_right) return;
  endThread();
  _left->release();
  _right->release();
}

eSoundBuffer* eSoundStream::createBuffer(int32_t length, int32_t rate) {
  const eWaveFormat format = makeWaveFormat(uint32_t(rate), 16, 1);
  eBufferDesc desc;
  desc.size = 36;
  desc.flags = DSBCAPS_GETCURRENTPOSITION2 | DSBCAPS_CTRLPOSITIONNOTIFY | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN |
               DSBCAPS_LOCSOFTWARE;
  desc.bufferBytes = uint32_t(length);
  desc.format = &format;
  eSoundBuffer* buffer = nullptr;
  E_SOUND_CALL(eAudio::getDirectSound()->createSoundBuffer(&desc, &buffer), "Cant create sound buffer !");
  void* region = nullptr;
  uint32_t bytes = 0;
  if (!failed(buffer->lock(0, 0, &region, &bytes, DSBLOCK_ENTIREBUFFER))) {
    std::memset(region, 0, bytes);
    buffer->unlock(region, bytes);
  }
  return buffer;
}

int32_t eSoundStream::threadEndLimitMs = 10000;

// A request to end is seen at the next wake: the one the request gives, or
// the end of a 2 ms wait.
void eSoundStream::streamThreadProc(eSoundStream* stream, eMixer* mixer) {
  for (;;) {
    const bool passed = stream->_notification.try_acquire_for(std::chrono::milliseconds(2));
    if (stream->threadQuit.load()) {
      stream->threadQuit = false;
      break;
    }
    if (passed) {
      // Set before refillsAllowed is read: a stop that clears refillsAllowed
      // and then finds this clear knows no refill runs or will start.
      stream->refilling = true;
      if (stream->refillsAllowed.load()) mixer->fillHalf();
      stream->refilling = false;
    }
    ++stream->waits;
  }
  stream->_threadEnded.release();
}

// Sleeps until the thread has ended (at once when it already has): no
// spinning, and a thread that never ends is an error, not a hang. The thread
// is woken rather than left to its wait's end. Only the device signals the
// notification, and a binary semaphore must not be released twice: with the
// left buffer stopped (under the device's lock) no signal of the device can
// meet this one.
void eSoundStream::endThread() {
  threadQuit = true;
  _left->stop();
  (void)_notification.try_acquire();
  _notification.release();
  if (!_threadEnded.try_acquire_for(std::chrono::milliseconds(threadEndLimitMs))) {
    errno = 0;
    E_FATAL("eSoundStream: the streaming thread did not end within %i ms", threadEndLimitMs);
  }
  _thread.join();
  threadQuit = false;  // a thread that had ended before left it set
}

void eSoundStream::play() {
  if (_playing || !_left || !_right) return;
  E_SOUND_CALL(_left->setPan(DSBPAN_LEFT), "LChannel Set Pan");
  E_SOUND_CALL(_right->setPan(DSBPAN_RIGHT), "rChannel Set Pan");
  E_SOUND_CALL(_right->play(DSBPLAY_LOOPING), "rChannel Play");
  E_SOUND_CALL(_left->play(DSBPLAY_LOOPING), "LChannel Play");
  // Byte 5 lies inside the third sample: the cursor goes to its start, and
  // the left channel leads by two samples (45 us).
  E_SOUND_CALL(_left->setCurrentPosition(5), " SetCurrentPosition ");
  E_SOUND_CALL(_right->setCurrentPosition(0), " SetCurrentPosition ");
  E_SOUND_CALL(_left->setVolume(DSBVOLUME_MIN), "Set Volume");
  E_SOUND_CALL(_right->setVolume(DSBVOLUME_MIN), "Set Volume");
  _playing = true;
}

void eSoundStream::stop() {
  if (!_playing || !_left || !_right) return;
  E_SOUND_CALL(_left->stop(), "Lchannel Stop");
  E_SOUND_CALL(_left->setCurrentPosition(0), "LChannel SetCuuPos");
  E_SOUND_CALL(_right->stop(), "Rchannel Stop");
  E_SOUND_CALL(_right->setCurrentPosition(0), "Rchannel SetCurrPos");
  _playing = false;
}

// The music's volume law ends at -9999, above the voices' silence at -10000;
// at silence (and for NaN) it draws from the shared generator. Gains above
// 22976 / 22170 would come out above 0, which the device refuses: 0, as the
// voices clamp.
void eSoundStream::setVolume(float gain) {
  if (!_left || !_right) return;
  float attenuation;
  if (gain > 0.0001f)
    attenuation = -std::log(gain * 22170.0f / 22976.0f) / 11.437f;
  else
    attenuation = 0.999f + 0.0009f * nextRandom();
  const float hundredths = -9999.0f * attenuation;
  const int32_t volume = hundredths >= 0 ? 0 : int32_t(hundredths);
  E_SOUND_CALL(_left->setVolume(volume), "Set Volume");
  E_SOUND_CALL(_right->setVolume(volume), "Set Volume");
}

void eSoundStream::write(const void* source, int32_t offset, int32_t size, int32_t channel) {
  if (!_left || !_right) return;
  if (size + offset > _length) {
    errno = 0;
    E_FATAL("(size + offset > length)");
  }
  eSoundBuffer* buffer = channel == 1 ? _left : _right;
  void* region = nullptr;
  uint32_t bytes = 0;
  HRESULT locked = buffer->lock(uint32_t(offset), uint32_t(size), &region, &bytes, DSBLOCK_ENTIREBUFFER);
  if (locked == DSERR_BUFFERLOST) {
    buffer->restore();
    locked = buffer->lock(uint32_t(offset), uint32_t(size), &region, &bytes, DSBLOCK_ENTIREBUFFER);
  }
  if (failed(locked)) return;
  std::memcpy(static_cast<uint8_t*>(region) + offset, source, size_t(size));
  buffer->unlock(region, bytes);
}

uint32_t eSoundStream::playPosition() {
  if (!_left || !_right) return 0;
  uint32_t play = 0;
  _left->getCurrentPosition(&play, nullptr);
  return play;
}
