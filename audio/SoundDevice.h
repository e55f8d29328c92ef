#pragma once
// The one sound device of the process and the registry of loaded samples
// (namespace eAudio; its calls share their names with the application's seam).
// At start-up initSoundDevice probes the listed devices (trial formats
// 11025/22050/44100 Hz at 8 and then 16 bits) and opens the first usable one
// with the first of 44100/16 ... 11025/8 that both widths and the rate allow,
// printing "Primary buffer format set. ..."; when no device is usable the audio
// layer runs in sound-off mode: samples are still read and registered, and
// nothing touches the device. The registry (getSample: '/' read as \, any case,
// linear, loaded from "sound/<name>" on a miss; createIndirectSample;
// registerSample; releaseAllSamples) is null while not initialised and after
// shutdownSoundDevice. makeWaveFormat; E_SOUND_CALL/soundFailure, the fatal
// report of a failed device call. Main thread only.
#include <cstdint>

#include "platform/dxerr.h"
#include "platform/sound.h"

class eSample;

// One listed device.
struct eSoundDeviceInfo {
  char* description = nullptr;  // a private copy
  const char* module = nullptr;  // as the listing passed it, not used
  uint8_t* guid = nullptr;  // a private copy, null for the default device
  uint32_t flags = 0;       // the capability flags below
  int32_t usable = 0;
};
// Capability flags: the device's own (mono, stereo, 8 and 16 bit) and the
// rates the primary buffer accepted at 8 and at 16 bits.
enum : uint32_t { kRate11025 = 0x10, kRate22050 = 0x20, kRate44100 = 0x40 };

eWaveFormat makeWaveFormat(uint32_t rate, uint16_t bits, uint16_t channels);
eWaveFormat makeWaveFormat(const eWaveFormat& from);

// In a namespace of their own: the application's audio seam has calls of the
// same names (app/AudioServices.h), which reach these through its hooks.
namespace eAudio {

// Probes the devices and opens the first usable one with the best format both
// widths and the rate allow, printing it; sound-off when none is usable. The
// rate, bits and channels the application passes are not consulted.
void initSoundDevice(uintptr_t window);
// Not initialised afterwards; releases the device (sound-off stays).
void shutdownSoundDevice();
// The open device's priority level again, for this window; nothing while
// sound is off or no device is open. A refusal is fatal.
void resetCooperativeLevel(uintptr_t window);
eSoundDevice* getDirectSound();
bool isSoundOff();
// The devices the last probe listed.
const eSoundDeviceInfo* getSoundDevices(int32_t* count);

// The registered sample of that name ('/' read as '\', any case), loaded
// from "sound/<name>" and registered on a miss; null while not initialised.
eSample* getSample(const char* name, bool withEnvelope = false, bool skipData = false);
// A sample of raw mono PCM, registered as "createIndirectSample"; null while
// not initialised.
eSample* createIndirectSample(const void* data, const eWaveFormat& format, uint32_t byteCount);
// Takes one reference.
void registerSample(eSample* sample);
// Drops every registered reference, in order, and empties the registry.
void releaseAllSamples();
int32_t registeredSampleCount();

}  // namespace eAudio

// A failed device call is fatal: "%s(%i): 0x%X: %s  Error: %s".
[[noreturn]] void soundFailure(const char* file, int line, HRESULT result, const char* label);
#define E_SOUND_CALL(call, label)                                      \
  do {                                                                  \
    const HRESULT soundResult_ = (call);                                \
    if (failed(soundResult_)) soundFailure(__FILE__, __LINE__, soundResult_, label); \
  } while (0)
