#pragma once
// The sound card behind calls in the shape of the Windows sound interface the
// game was written against: a device that is created, given a cooperative
// level and asked for its capabilities; a primary buffer that takes the output
// format; secondary buffers of mono 8- or 16-bit PCM at any rate that are
// locked whole, filled, duplicated (sharing the data), played once or
// looping, stopped, and given volume, pan, frequency and notification
// offsets. Every call answers a result code of platform/dxerr.h.
//
// Our own mixer adds the playing buffers into 44100 Hz 16-bit stereo frames.
// Buffers may be used from more than one thread: the settings are guarded by
// the mixer's lock, and a lock of a buffer's data waits while the mixer reads
// that data (and the mixer waits for an unlock), so a thread may write a
// playing buffer.
// The back-end is chosen from ZIB2_SOUND when the device is created: "sdl"
// (the default; SDL2's audio device pulls the frames from its own thread),
// "manual" (no thread: the caller pulls frames with soundRender) or "none"
// (no device at all). After pullSoundByFrame every device created is
// "manual" unless ZIB2_SOUND says "none": the program's scripted runs pull
// each frame's share, so that sounds end after their length in game time,
// not in the card's.
//
// The mixer (linear interpolation at the cursor in 32.32 fixed point; gain
// 10^(mB/2000); a positive pan lowers the left by 10^(-pan/2000), a negative
// one the right; saturation to 16 bits) takes one short lock per mix to copy
// the parameters, advance the cursors and signal the notifications passed; the
// data is held by shared_ptr, so a buffer released meanwhile is freed after the
// mix. A mix allocates nothing: its job list is grown by play (a spare list
// under the lock that the mix takes when larger) and frames go in runs of at
// most 8192 through a fixed accumulator. A buffer's lock holds the data's mutex
// until the unlock (same thread), which the mix of that data and every
// duplicate's lock wait for; a second lock of the same buffer is
// DSERR_INVALIDCALL. eSoundBuffer stops without rewinding; a position set is
// rounded down to a sample; volume and pan are in hundredths of dB;
// notifications signal an eSoundSemaphore, a binary semaphore set like an
// auto-reset event (passes not yet taken count once). SDL's periods are 512
// frames; under "manual" setSoundFormatCheck makes the primary buffer refuse
// formats; "none" lists no device. soundCallCount counts the calls.
#include <atomic>
#include <cstdint>
#include <memory>
#include <semaphore>

#include "platform/dxerr.h"

constexpr int32_t kMixRate = 44100;
constexpr int32_t kMixChannels = 2;

// The PCM wave format record: tag 1, channels, rate, bytes per second =
// block align x rate, block align = bits / 8 x channels, bits, extra size 0.
struct eWaveFormat {
  uint16_t formatTag = 0;
  uint16_t channels = 0;
  uint32_t samplesPerSec = 0;
  uint32_t avgBytesPerSec = 0;
  uint16_t blockAlign = 0;
  uint16_t bitsPerSample = 0;
  uint16_t extraSize = 0;
};
constexpr uint16_t WAVE_FORMAT_PCM = 1;

// Capability flags.
enum : uint32_t {
  DSCAPS_PRIMARYMONO = 0x1,
  DSCAPS_PRIMARYSTEREO = 0x2,
  DSCAPS_PRIMARY8BIT = 0x4,
  DSCAPS_PRIMARY16BIT = 0x8,
};
struct eSoundCaps {
  uint32_t size = 0;  // 96, as the caller sets it
  uint32_t flags = 0;
};

constexpr uint32_t DSSCL_PRIORITY = 2;

// Buffer description flags.
enum : uint32_t {
  DSBCAPS_PRIMARYBUFFER = 0x1,
  DSBCAPS_LOCSOFTWARE = 0x8,
  DSBCAPS_CTRLFREQUENCY = 0x20,
  DSBCAPS_CTRLPAN = 0x40,
  DSBCAPS_CTRLVOLUME = 0x80,
  DSBCAPS_CTRLPOSITIONNOTIFY = 0x100,
  DSBCAPS_GLOBALFOCUS = 0x8000,
  DSBCAPS_GETCURRENTPOSITION2 = 0x10000,
};
struct eBufferDesc {
  uint32_t size = 0;  // 36, as the caller sets it
  uint32_t flags = 0;
  uint32_t bufferBytes = 0;
  const eWaveFormat* format = nullptr;
};

enum : uint32_t { DSBPLAY_LOOPING = 0x1 };
enum : uint32_t { DSBSTATUS_PLAYING = 0x1, DSBSTATUS_LOOPING = 0x4 };
enum : uint32_t { DSBLOCK_ENTIREBUFFER = 0x2 };

constexpr int32_t DSBVOLUME_MIN = -10000;
constexpr int32_t DSBVOLUME_MAX = 0;
constexpr int32_t DSBPAN_LEFT = -10000;
constexpr int32_t DSBPAN_RIGHT = 10000;
constexpr uint32_t DSBFREQUENCY_ORIGINAL = 0;
constexpr uint32_t DSBFREQUENCY_MIN = 100;
constexpr uint32_t DSBFREQUENCY_MAX = 200000;

// Signalled like an auto-reset event: passes the waiter has not yet seen
// count as one.
using eSoundSemaphore = std::binary_semaphore;
struct eNotifyPosition {
  uint32_t offset;             // byte offset the play cursor passes
  eSoundSemaphore* semaphore;  // signalled when the cursor passes
};

class eSoundBuffer;
class eSoundDevice;

// Devices as the system lists them: one ("default", primary, so no guid)
// unless the back-end is "none". The callback answers whether to go on.
using eSoundEnumCallback = bool (*)(const uint8_t* guid, const char* description, const char* module,
                                    void* context);
HRESULT soundEnumerate(eSoundEnumCallback callback, void* context);

// Opens the device of that guid (null: the default one). On the "sdl"
// back-end this opens SDL2's audio device: 44100 Hz, signed 16 bit, stereo,
// 512 frames a period; when it cannot open, DSERR_NODRIVER.
HRESULT soundCreate(const uint8_t* guid, eSoundDevice** device);

class eSoundDevice {
 public:
  // The window is the application's; the level is kept and not used.
  HRESULT setCooperativeLevel(uintptr_t window, uint32_t level);
  // Mono, stereo, 8 and 16 bit.
  HRESULT getCaps(eSoundCaps* caps);
  // A primary buffer (DSBCAPS_PRIMARYBUFFER, no size, no format) or a
  // secondary one of that size and mono 8- or 16-bit PCM format, silent
  // (zeroed) and stopped, at volume 0, pan 0 and the format's rate.
  HRESULT createSoundBuffer(const eBufferDesc* desc, eSoundBuffer** buffer);
  // A new buffer sharing the data, with its own cursor and settings (those
  // of the source, stopped at 0).
  HRESULT duplicateSoundBuffer(eSoundBuffer* source, eSoundBuffer** duplicate);
  // The last release closes the device; every buffer must be released first.
  uint32_t release();

 private:
  friend HRESULT soundCreate(const uint8_t*, eSoundDevice**);
  eSoundDevice() = default;
  ~eSoundDevice() = default;
  uint32_t _refs = 1;
};

class eSoundBuffer {
 public:
  // Primary buffers: the output format. Accepted when the manual back-end's
  // format check (if any) accepts it.
  HRESULT setFormat(const eWaveFormat* format);

  // Secondary buffers. Lock gives the whole data as one region; until the
  // unlock, which must come from the same thread, the mixer and every other
  // lock of the data (a duplicate's) wait. A second lock of this buffer is
  // DSERR_INVALIDCALL.
  HRESULT lock(uint32_t offset, uint32_t bytes, void** region, uint32_t* regionBytes, uint32_t flags);
  HRESULT unlock(void* region, uint32_t regionBytes);
  HRESULT restore();
  // Plays from the cursor; looping wraps at the end, else the buffer stops there.
  HRESULT play(uint32_t flags);
  // Stops where the cursor is; playing again goes on from there.
  HRESULT stop();
  HRESULT getStatus(uint32_t* status);
  // Byte offsets of the play and the write cursor (the same here).
  HRESULT getCurrentPosition(uint32_t* play, uint32_t* write);
  // Moves the play cursor to that byte, rounded down to a whole sample.
  HRESULT setCurrentPosition(uint32_t offset);
  // Hundredths of a decibel, DSBVOLUME_MIN (silence) to 0.
  HRESULT setVolume(int32_t volume);
  HRESULT getVolume(int32_t* volume);
  // Hundredths of a decibel: a positive pan lowers the left channel by that
  // much, a negative one the right; at either end the far side is silent.
  HRESULT setPan(int32_t pan);
  HRESULT getPan(int32_t* pan);
  // Hz, DSBFREQUENCY_MIN to DSBFREQUENCY_MAX; DSBFREQUENCY_ORIGINAL is the format's rate.
  HRESULT setFrequency(uint32_t frequency);
  HRESULT getFrequency(uint32_t* frequency);
  // Replaces the notifications; only while stopped.
  HRESULT setNotificationPositions(int32_t count, const eNotifyPosition* positions);
  uint32_t release();

  struct Shared;  // the mixer's

 private:
  friend class eSoundDevice;
  friend struct eDeviceMixer;
  eSoundBuffer() = default;
  ~eSoundBuffer() = default;
  std::shared_ptr<Shared> _shared;  // the data, shared by duplicates (and a mix in progress)
  bool _primary = false;
  uint32_t _refs = 1;
  bool _playing = false;
  int32_t _volume = 0;
  int32_t _pan = 0;
  uint32_t _frequency = 0;
  uint64_t _cursor = 0;  // in source frames, 32.32 fixed point
  bool _looping = false;
  std::atomic<bool> _locked{false};  // lock and unlock may come from any thread
  eNotifyPosition _notify[16] = {};
  int32_t _notifyCount = 0;
};

// Back-end "manual": mixes the next frames into out (interleaved stereo).
void soundRender(int32_t frames, int16_t* out);

// The devices created from now on are "manual" unless ZIB2_SOUND says "none".
void pullSoundByFrame();

// Calls made into this layer so far (to show that sound-off mode makes none).
int64_t soundCallCount();

// Back-end "manual": formats the primary buffer accepts; null accepts all.
void setSoundFormatCheck(bool (*accept)(const eWaveFormat& format));
