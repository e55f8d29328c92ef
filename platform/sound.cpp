/*
 * Implements a software sound device behind a DirectSound-shaped interface. soundCreate makes the
 * single eSoundDevice and, for the SDL backend, opens an SDL audio device whose callback pulls
 * mixed frames; with the manual backend the program calls soundRender itself. Buffers hold mono 8-
 * or 16-bit PCM in a Shared block that duplicates share, and every buffer setting the mix reads is
 * changed under mixer().lock. Each render run copies one job per playing buffer under that lock,
 * advances the cursors and signals notifications, then mixes outside the lock, holding each
 * buffer's dataLock while it reads the samples. Cursors are 32.32 fixed-point frame positions, and
 * each device and buffer method bumps a call counter.
 */
#include "platform/sound.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

struct eSoundBuffer::Shared {
  std::vector<uint8_t> data;
  std::mutex dataLock;  // held by a lock of the buffer and while a mix reads the data
  eWaveFormat format;
  uint32_t frames = 0;  // samples held (mono)
};

namespace {

enum class Backend { sdl, manual, none };

bool pulledByFrame = false;

// Read when devices are listed and created; the open device keeps its own.
Backend chosenBackend() {
  // "none" wins even over pulling by frame; pulling by frame or "manual" gives manual; anything
  // else gives SDL.
  const char* name = std::getenv("ZIB2_SOUND");
  if (name && std::strcmp(name, "none") == 0) return Backend::none;
  if (pulledByFrame || (name && std::strcmp(name, "manual") == 0)) return Backend::manual;
  return Backend::sdl;
}
// The backend of the open device, set by soundCreate; setFormat consults it.
Backend deviceBackend = Backend::none;

// Relaxed ordering is enough, as the counter orders nothing.
std::atomic<int64_t> calls{0};
void counted() { calls.fetch_add(1, std::memory_order_relaxed); }

// Consulted only by setFormat with the manual backend; null accepts every format.
bool (*formatCheck)(const eWaveFormat&) = nullptr;

eSoundDevice* theDevice = nullptr;
SDL_AudioDeviceID sdlDevice = 0;

// Millibels to a linear factor, 10^(mB/2000): e.g. -600 gives about 0.501, and DSBVOLUME_MIN or
// lower gives silence.
float gainOf(int32_t mB) { return mB <= DSBVOLUME_MIN ? 0.0f : std::pow(10.0f, float(mB) / 2000.0f); }

// Rounds toward negative infinity, e.g. floorDiv(-1, 4) is -1, where -1 / 4 would give 0.
int64_t floorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Sets the notification as an auto-reset event is set: a binary semaphore
// must not be released while it is already signalled, so a signal the
// waiter has not taken yet is taken back first.
void signal(eSoundSemaphore& semaphore) {
  (void)semaphore.try_acquire();
  semaphore.release();
}

}  // namespace

// What one playing buffer needs for one mix, copied under the lock. Outside
// the anonymous namespace: the mixer, which holds lists of them, is the
// device's class.
struct eMixJob {
  // Keeps the sample data alive until jobs.clear, even if the buffer is released during the mix.
  std::shared_ptr<eSoundBuffer::Shared> shared;
  uint64_t cursor;
  // Source frames per output frame in 32.32 fixed point.
  uint64_t step;
  bool looping;
  float left, right;
};

// The playing buffers; the lock guards them and every buffer's settings.
// A mix allocates nothing (it runs on the device's thread): the job list
// grows on the engine's side, in `play`, as `spareJobs` under the lock, and
// a mix takes that larger list when it has one; frames are mixed in runs
// of at most kRun into a fixed accumulator.
struct eDeviceMixer {
  static constexpr int32_t kRun = 8192;  // 186 ms: SDL asks for 512 frames a call

  std::mutex lock;
  std::vector<eSoundBuffer*> playing;
  std::vector<eMixJob> jobs;       // the mixing thread's, empty between mixes
  std::vector<eMixJob> spareJobs;  // room for every playing buffer; under the lock
  // Interleaved floats for one run, summed over all jobs before clamping.
  float accum[kRun * kMixChannels];

  // Under the lock, after a buffer joined `playing`.
  void makeRoom() {
    // Capacity is doubled past the playing count, so a run seldom needs a new swap.
    if (spareJobs.capacity() < playing.size()) spareJobs.reserve(playing.size() * 2);
  }

  void remove(eSoundBuffer* b) {
    auto it = std::find(playing.begin(), playing.end(), b);
    if (it != playing.end()) playing.erase(it);
    // The flag is cleared even if the buffer was not found.
    b->_playing = false;
  }

  // One buffer added into the frames: the hot loop, per output frame one
  // interpolation and two multiply-adds.
  template <bool wide>
  void mixJob(const eMixJob& job, int32_t frames) {
    eSoundBuffer::Shared& s = *job.shared;
    std::lock_guard<std::mutex> reading(s.dataLock);
    // The buffer length in the cursor's 32.32 units.
    const uint64_t length = uint64_t(s.frames) << 32;
    const uint8_t* bytes = s.data.data();
    auto sample = [bytes](uint32_t k) -> float {
      if constexpr (wide) {
        int16_t v;
        std::memcpy(&v, bytes + size_t(k) * 2, 2);
        return float(v);
      } else {
        // Unsigned 8-bit samples are centred on 128 and scaled to the 16-bit range, e.g. byte 0
        // gives -32768.
        return float((int32_t(bytes[k]) - 128) * 256);
      }
    };
    float* out = accum;
    uint64_t pos = job.cursor;
    // Runs of frames whose two samples both lie inside the buffer go without
    // a test; only the frames at the last sample wrap or end.
    const uint64_t inside = uint64_t(s.frames - 1) << 32;
    int32_t f = 0;
    while (f < frames) {
      if (pos < inside) {
        // The frames left before pos reaches inside, rounded up and capped by the frames still to
        // mix, e.g. 5 frames away at a step of half a frame gives 10.
        const int32_t run = int32_t(std::min<uint64_t>(uint64_t(frames - f), (inside - pos + job.step - 1) / job.step));
        for (const int32_t end = f + run; f < end; ++f) {
          const uint32_t k = uint32_t(pos >> 32);
          const float a = sample(k);
          // Linear interpolation, with the cursor's low 32 bits scaled by 2^-32 as the weight.
          const float v = a + (sample(k + 1) - a) * float(uint32_t(pos)) * 0x1p-32f;
          out[f * 2] += v * job.left;
          out[f * 2 + 1] += v * job.right;
          pos += job.step;
        }
        continue;
      }
      if (pos >= length) {
        // The rest of a one-shot buffer's frames stay silent; a looping buffer wraps, repeatedly
        // if one step spans the whole buffer.
        if (!job.looping) break;  // a one-shot buffer's end
        while (pos >= length) pos -= length;
        continue;
      }
      const uint32_t k = uint32_t(pos >> 32);
      const float a = sample(k);
      // At the last sample a looping buffer blends toward its first sample, and a one-shot buffer
      // holds its last.
      const float b = job.looping ? sample(0) : a;
      const float v = a + (b - a) * float(uint32_t(pos)) * 0x1p-32f;
      out[f * 2] += v * job.left;
      out[f * 2 + 1] += v * job.right;
      pos += job.step;
      ++f;
    }
  }

  void render(int32_t frames, int16_t* out) {
    // Runs of at most kRun fit accum, e.g. 20000 frames mix as 8192, 8192 and 3616.
    for (int32_t done = 0; done < frames; done += kRun)
      renderRun(std::min(kRun, frames - done), out + size_t(done) * kMixChannels);
  }

  // Advances every playing buffer by the frames under one lock, releasing the
  // notifications the play cursor passes, then mixes from the copies.
  void renderRun(int32_t frames, int16_t* out) {
    {
      std::lock_guard<std::mutex> guard(lock);
      // Takes the larger list that play reserved; the old list becomes the spare, so the mixing
      // thread never allocates.
      if (spareJobs.capacity() > jobs.capacity()) jobs.swap(spareJobs);
      for (size_t i = 0; i < playing.size();) {
        eSoundBuffer* b = playing[i];
        const eSoundBuffer::Shared& s = *b->_shared;
        // Example: a frequency equal to kMixRate gives 1 << 32, one source frame per output frame,
        // and half of it gives 1 << 31.
        const uint64_t step = (uint64_t(b->_frequency) << 32) / kMixRate;
        const float gain = gainOf(b->_volume);
        float left = gain, right = gain;
        // A positive pan cuts the left side by pan millibels and a negative pan cuts the right,
        // e.g. pan 600 scales left by about 0.501.
        if (b->_pan > 0) left *= gainOf(-b->_pan);
        if (b->_pan < 0) right *= gainOf(b->_pan);
        // The job keeps the cursor from before this run's advance, which is the position the mix
        // starts from.
        jobs.push_back(eMixJob{b->_shared, b->_cursor, step, b->_looping, left, right});

        const uint64_t length = uint64_t(s.frames) << 32;
        const uint64_t end = b->_cursor + uint64_t(frames) * step;
        const bool ended = !b->_looping && end >= length;
        const int64_t from = int64_t(b->_cursor >> 32);
        // to is taken before the cursor wraps, so it can pass the buffer length.
        const int64_t to = ended ? int64_t(s.frames) : int64_t(end >> 32);
        for (int32_t n = 0; n < b->_notifyCount; ++n) {
          const int64_t at = b->_notify[n].offset / s.format.blockAlign;
          // Counts the positions at + kF, for any integer k, with from < at + kF <= to, e.g. F =
          // 100, at = 50, from = 40, to = 60 gives 0 - (-1) = 1; several passes still signal once.
          const int64_t passes = floorDiv(to - at, s.frames) - floorDiv(from - at, s.frames);
          if (passes > 0) signal(*b->_notify[n].semaphore);
        }
        // A finished one-shot leaves the list with its cursor at 0, and i is not advanced.
        if (ended) {
          b->_cursor = 0;
          b->_playing = false;
          playing.erase(playing.begin() + int64_t(i));
          continue;
        }
        b->_cursor = end % length;
        ++i;
      }
    }

    // Mixing happens after the lock is released, so the engine's calls do not wait for it.
    std::fill_n(accum, frames * kMixChannels, 0.0f);
    for (const eMixJob& job : jobs) {
      if (job.shared->format.bitsPerSample == 16)
        mixJob<true>(job, frames);
      else
        mixJob<false>(job, frames);
    }
    jobs.clear();  // may free the data of a buffer released meanwhile
    // Rounded and clamped to the int16 range, so loud mixes clip.
    for (int32_t i = 0; i < frames * kMixChannels; ++i)
      out[i] = int16_t(std::clamp(std::lrint(accum[i]), long(INT16_MIN), long(INT16_MAX)));
  }
};

namespace {

eDeviceMixer& mixer() {
  static eDeviceMixer* m = new eDeviceMixer;  // outlives any audio thread at exit
  return *m;
}

void sdlCallback(void*, Uint8* stream, int bytes) {
  // The byte count becomes frames by dividing by the size of one interleaved frame.
  mixer().render(bytes / int(sizeof(int16_t) * kMixChannels), reinterpret_cast<int16_t*>(stream));
}

bool openSdl() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
  SDL_AudioSpec want{};
  want.freq = kMixRate;
  want.format = AUDIO_S16SYS;
  want.channels = kMixChannels;
  want.samples = 512;
  want.callback = sdlCallback;
  sdlDevice = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (sdlDevice == 0) {
    // Undoes the subsystem start when no device opens.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  // SDL devices open paused; unpausing starts the callbacks.
  SDL_PauseAudioDevice(sdlDevice, 0);
  return true;
}

void closeSdl() {
  SDL_CloseAudioDevice(sdlDevice);
  sdlDevice = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

HRESULT soundEnumerate(eSoundEnumCallback callback, void* context) {
  counted();
  // Offers a single device, the default one, with a null GUID.
  if (chosenBackend() != Backend::none) callback(nullptr, "default", "", context);
  return DS_OK;
}

HRESULT soundCreate(const uint8_t* guid, eSoundDevice** device) {
  counted();
  *device = nullptr;
  const Backend backend = chosenBackend();
  // Only the default device exists, and only one device at a time.
  if (guid || backend == Backend::none) return DSERR_NODRIVER;
  if (theDevice) return DSERR_ALLOCATED;
  // The manual backend opens no SDL device.
  if (backend == Backend::sdl && !openSdl()) return DSERR_NODRIVER;
  deviceBackend = backend;
  theDevice = new eSoundDevice;
  *device = theDevice;
  return DS_OK;
}

HRESULT eSoundDevice::setCooperativeLevel(uintptr_t, uint32_t) {
  counted();
  return DS_OK;
}

HRESULT eSoundDevice::getCaps(eSoundCaps* caps) {
  counted();
  if (!caps || caps->size != 96) return DSERR_INVALIDPARAM;
  caps->flags = DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT;
  return DS_OK;
}

HRESULT eSoundDevice::createSoundBuffer(const eBufferDesc* desc, eSoundBuffer** buffer) {
  counted();
  *buffer = nullptr;
  if (!desc || desc->size != 36) return DSERR_INVALIDPARAM;
  if (desc->flags & DSBCAPS_PRIMARYBUFFER) {
    // A primary buffer holds no data and takes no format at creation; setFormat is its only use.
    if (desc->bufferBytes != 0 || desc->format) return DSERR_INVALIDPARAM;
    *buffer = new eSoundBuffer;
    (*buffer)->_primary = true;
    return DS_OK;
  }
  const eWaveFormat* f = desc->format;
  // Only mono PCM of 8 or 16 bits, with blockAlign equal to the bytes per sample and a rate within
  // the frequency limits.
  if (!f || f->formatTag != WAVE_FORMAT_PCM || f->channels != 1 || (f->bitsPerSample != 8 && f->bitsPerSample != 16) ||
      f->blockAlign != f->bitsPerSample / 8 || f->samplesPerSec < DSBFREQUENCY_MIN ||
      f->samplesPerSec > DSBFREQUENCY_MAX)
    return DSERR_BADFORMAT;
  // At least one whole frame, and whole frames only.
  if (desc->bufferBytes < f->blockAlign || desc->bufferBytes % f->blockAlign != 0) return DSERR_INVALIDPARAM;
  auto shared = std::make_shared<eSoundBuffer::Shared>();
  shared->format = *f;
  shared->frames = desc->bufferBytes / f->blockAlign;
  // Filled with silence: 128 for 8-bit data, 0 for 16-bit.
  shared->data.assign(desc->bufferBytes, f->bitsPerSample == 8 ? 128 : 0);
  *buffer = new eSoundBuffer;
  (*buffer)->_shared = std::move(shared);
  (*buffer)->_frequency = f->samplesPerSec;
  return DS_OK;
}

HRESULT eSoundDevice::duplicateSoundBuffer(eSoundBuffer* source, eSoundBuffer** duplicate) {
  counted();
  *duplicate = nullptr;
  if (!source || source->_primary) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> guard(mixer().lock);
  eSoundBuffer* d = new eSoundBuffer;
  // Shares the sample data; the duplicate has its own cursor, is not playing and has no
  // notifications.
  d->_shared = source->_shared;
  d->_volume = source->_volume;
  d->_pan = source->_pan;
  d->_frequency = source->_frequency;
  *duplicate = d;
  return DS_OK;
}

uint32_t eSoundDevice::release() {
  counted();
  if (--_refs > 0) return _refs;
  // The last release closes SDL, so a later soundCreate can open it again.
  if (sdlDevice) closeSdl();
  theDevice = nullptr;
  delete this;
  return 0;
}

HRESULT eSoundBuffer::setFormat(const eWaveFormat* format) {
  counted();
  if (!_primary || !format) return DSERR_INVALIDCALL;
  // With the manual backend, the test hook can refuse a primary format.
  if (deviceBackend == Backend::manual && formatCheck && !formatCheck(*format)) return DSERR_BADFORMAT;
  return DS_OK;
}

HRESULT eSoundBuffer::lock(uint32_t offset, uint32_t bytes, void** region, uint32_t* regionBytes, uint32_t flags) {
  counted();
  if (_primary) return DSERR_INVALIDCALL;
  // Only whole-buffer locks are allowed.
  if (!(flags & DSBLOCK_ENTIREBUFFER) && (offset != 0 || bytes != _shared->data.size())) return DSERR_INVALIDPARAM;
  // The data lock is held until unlock, so a mix of this buffer waits for the writer.
  if (_locked.exchange(true)) return DSERR_INVALIDCALL;
  _shared->dataLock.lock();
  *region = _shared->data.data();
  *regionBytes = uint32_t(_shared->data.size());
  return DS_OK;
}

HRESULT eSoundBuffer::unlock(void* region, uint32_t) {
  counted();
  // The region must be the pointer that lock returned.
  if (!_locked || region != _shared->data.data()) return DSERR_INVALIDPARAM;
  _shared->dataLock.unlock();
  _locked = false;
  return DS_OK;
}

HRESULT eSoundBuffer::restore() {
  counted();
  return DS_OK;
}

HRESULT eSoundBuffer::play(uint32_t flags) {
  counted();
  if (_primary) return DSERR_INVALIDCALL;
  std::lock_guard<std::mutex> guard(mixer().lock);
  _looping = (flags & DSBPLAY_LOOPING) != 0;
  // Playing a buffer that is already playing only updates its looping flag and keeps its cursor.
  if (!_playing) mixer().playing.push_back(this);
  mixer().makeRoom();
  _playing = true;
  return DS_OK;
}

HRESULT eSoundBuffer::stop() {
  counted();
  std::lock_guard<std::mutex> guard(mixer().lock);
  // The cursor is kept, so a later play resumes where the buffer stopped.
  if (_playing) mixer().remove(this);
  return DS_OK;
}

HRESULT eSoundBuffer::getStatus(uint32_t* status) {
  counted();
  std::lock_guard<std::mutex> guard(mixer().lock);
  *status = _playing ? uint32_t(DSBSTATUS_PLAYING | (_looping ? DSBSTATUS_LOOPING : 0u)) : 0u;
  return DS_OK;
}

HRESULT eSoundBuffer::getCurrentPosition(uint32_t* play, uint32_t* write) {
  counted();
  if (_primary) return DSERR_INVALIDCALL;
  std::lock_guard<std::mutex> guard(mixer().lock);
  // Both positions are the byte offset of the current frame, without its fraction.
  const uint32_t at = uint32_t(_cursor >> 32) * _shared->format.blockAlign;
  if (play) *play = at;
  if (write) *write = at;
  return DS_OK;
}

HRESULT eSoundBuffer::setCurrentPosition(uint32_t offset) {
  counted();
  if (_primary) return DSERR_INVALIDCALL;
  if (offset >= _shared->data.size()) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> guard(mixer().lock);
  // The offset is rounded down to a whole frame.
  _cursor = uint64_t(offset / _shared->format.blockAlign) << 32;
  return DS_OK;
}

HRESULT eSoundBuffer::setVolume(int32_t volume) {
  counted();
  if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> guard(mixer().lock);
  _volume = volume;
  return DS_OK;
}

HRESULT eSoundBuffer::getVolume(int32_t* volume) {
  counted();
  std::lock_guard<std::mutex> guard(mixer().lock);
  *volume = _volume;
  return DS_OK;
}

HRESULT eSoundBuffer::setPan(int32_t pan) {
  counted();
  if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> guard(mixer().lock);
  _pan = pan;
  return DS_OK;
}

HRESULT eSoundBuffer::getPan(int32_t* pan) {
  counted();
  std::lock_guard<std::mutex> guard(mixer().lock);
  *pan = _pan;
  return DS_OK;
}

HRESULT eSoundBuffer::setFrequency(uint32_t frequency) {
  counted();
  if (_primary) return DSERR_INVALIDCALL;
  // DSBFREQUENCY_ORIGINAL restores the format's own rate.
  if (frequency == DSBFREQUENCY_ORIGINAL) frequency = _shared->format.samplesPerSec;
  if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> guard(mixer().lock);
  _frequency = frequency;
  return DS_OK;
}

HRESULT eSoundBuffer::getFrequency(uint32_t* frequency) {
  counted();
  std::lock_guard<std::mutex> guard(mixer().lock);
  *frequency = _frequency;
  return DS_OK;
}

HRESULT eSoundBuffer::setNotificationPositions(int32_t count, const eNotifyPosition* positions) {
  counted();
  if (_primary || count < 0 || count > int32_t(std::size(_notify))) return DSERR_INVALIDPARAM;
  for (int32_t i = 0; i < count; ++i)
    if (positions[i].offset >= _shared->data.size() || !positions[i].semaphore) return DSERR_INVALIDPARAM;
  std::lock_guard<std::mutex> guard(mixer().lock);
  // Positions can change only while the buffer is stopped.
  if (_playing) return DSERR_INVALIDCALL;
  std::copy(positions, positions + count, _notify);
  _notifyCount = count;
  return DS_OK;
}

uint32_t eSoundBuffer::release() {
  counted();
  if (--_refs > 0) return _refs;
  {
    std::lock_guard<std::mutex> guard(mixer().lock);
    if (_playing) mixer().remove(this);
  }
  // A buffer released while locked frees its data lock, so mixes of shared data are not blocked.
  if (_locked) _shared->dataLock.unlock();
  delete this;
  return 0;
}

// Mixes on the caller's thread; with the manual backend this is how frames are produced.
void soundRender(int32_t frames, int16_t* out) { mixer().render(frames, out); }

// Takes effect for later enumerations and device creations, not for a device already open.
void pullSoundByFrame() { pulledByFrame = true; }

int64_t soundCallCount() { return calls.load(std::memory_order_relaxed); }

void setSoundFormatCheck(bool (*accept)(const eWaveFormat& format)) { formatCheck = accept; }
