/*
 * Lists the sound devices, probes each one for the primary formats it accepts, opens the first
 * usable device and gives its primary buffer the best format found. It also keeps a registry of
 * samples by name and loads a sample the first time it is asked for. State shared by these
 * functions: the open device, the device list, the sound-off flag, the initialised flag and the
 * registry. initSoundDevice must run before getSample or createIndirectSample, which return null
 * otherwise. shutdownSoundDevice clears that flag again.
 */
#include "audio/SoundDevice.h"

#include <strings.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "audio/Sample.h"
#include "audio/Translation.h"
#include "core/error.h"

namespace {

eSoundDevice* device = nullptr;
// Each entry owns its description and guid arrays. clearDevices frees them.
std::vector<eSoundDeviceInfo> devices;
bool soundOff = false;
bool initialised = false;
// The registry holds one reference on each sample, taken by registerSample and dropped by
// releaseAllSamples.
std::vector<eSample*> registry;

void clearDevices() {
  for (eSoundDeviceInfo& d : devices) {
    delete[] d.description;
    delete[] d.guid;
  }
  devices.clear();
}

// The description and guid are copied. The module pointer is stored as given. A null guid stays
// null. Probing resets usable.
bool listDevice(const uint8_t* guid, const char* description, const char* module, void*) {
  eSoundDeviceInfo info;
  info.description = new char[std::strlen(description) + 1];
  std::strcpy(info.description, description);
  info.module = module;
  if (guid) {
    info.guid = new uint8_t[16];
    std::memcpy(info.guid, guid, 16);
  }
  info.usable = 1;
  devices.push_back(info);
  return true;
}

void releaseDevice(eSoundDevice* d) {
  // A release answers the references left; a failure cannot happen here, so
  // "dSound->Release()" is never reported.
  d->release();
}

// A temporary primary buffer is created only to test or set the format, and is released
// afterwards. The result is false if either the creation or setFormat fails.
bool setPrimaryFormat(eSoundDevice* d, uint32_t rate, uint16_t bits, uint16_t channels) {
  eBufferDesc desc;
  desc.size = 36;
  desc.flags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_LOCSOFTWARE | DSBCAPS_CTRLVOLUME;
  eSoundBuffer* primary = nullptr;
  if (failed(d->createSoundBuffer(&desc, &primary))) return false;
  const eWaveFormat format = makeWaveFormat(rate, bits, channels);
  const bool done = !failed(primary->setFormat(&format));
  primary->release();
  return done;
}

// A device counts as usable once it can be created, given the cooperative level and queried for
// its caps. Rate bits are added only for rates accepted at both 8 and 16 bits. For example, a
// device that takes 44100 Hz only at 16 bits gets no 44100 bit.
void probe(uintptr_t window) {
  clearDevices();
  soundEnumerate(listDevice, nullptr);
  bool any = false;
  for (eSoundDeviceInfo& info : devices) {
    info.usable = 0;
    eSoundDevice* d = nullptr;
    if (failed(soundCreate(info.guid, &d))) continue;
    eSoundCaps caps;
    caps.size = 96;
    if (failed(d->setCooperativeLevel(window, DSSCL_PRIORITY)) || failed(d->getCaps(&caps))) {
      releaseDevice(d);
      continue;
    }
    info.flags = caps.flags & (DSCAPS_PRIMARYMONO | DSCAPS_PRIMARYSTEREO | DSCAPS_PRIMARY8BIT | DSCAPS_PRIMARY16BIT);
    const uint16_t channels = info.flags & DSCAPS_PRIMARYSTEREO ? 2 : 1;
    const uint32_t rates[3] = {11025, 22050, 44100};
    bool at8[3], at16[3];
    for (int i = 0; i < 3; ++i) at8[i] = setPrimaryFormat(d, rates[i], 8, channels);
    for (int i = 0; i < 3; ++i) at16[i] = setPrimaryFormat(d, rates[i], 16, channels);
    for (int i = 0; i < 3; ++i)
      if (at8[i] && at16[i]) info.flags |= kRate11025 << i;
    releaseDevice(d);
    info.usable = 1;
    any = true;
  }
  // Sound is off only when no device passes the probe.
  soundOff = !any;
}

}  // namespace

void soundFailure(const char* file, int line, HRESULT result, const char* label) {
  char text[512];
  formatDxFailure(text, sizeof text, file, line, result, label);
  errno = 0;
  errorAt(file, line)("%s", text);
}

// For example, 44100 Hz with 16 bits and 2 channels gives blockAlign 4 and avgBytesPerSec 176400.
eWaveFormat makeWaveFormat(uint32_t rate, uint16_t bits, uint16_t channels) {
  eWaveFormat f;
  f.formatTag = WAVE_FORMAT_PCM;
  f.channels = channels;
  f.samplesPerSec = rate;
  f.blockAlign = uint16_t(bits / 8 * channels);
  f.avgBytesPerSec = f.blockAlign * rate;
  f.bitsPerSample = bits;
  f.extraSize = 0;
  return f;
}

eWaveFormat makeWaveFormat(const eWaveFormat& from) {
  return makeWaveFormat(from.samplesPerSec, from.bitsPerSample, from.channels);
}

namespace eAudio {

void initSoundDevice(uintptr_t window) {
  // The back end opens one device at a time: a device still open would make
  // every probe fail, leaving sound off and the device held for good.
  if (device) {
    releaseDevice(device);
    device = nullptr;
  }
  initialised = true;
  probe(window);
  if (soundOff) return;
  // When sound is on, the probe has marked at least one device usable, so chosen is not null.
  const eSoundDeviceInfo* chosen = nullptr;
  for (const eSoundDeviceInfo& info : devices)
    if (info.usable) {
      chosen = &info;
      break;
    }
  E_SOUND_CALL(soundCreate(chosen->guid, &device), "DirectSoundCreate8");
  E_SOUND_CALL(device->setCooperativeLevel(window, DSSCL_PRIORITY), "SetCooperativeLevel");
  static const struct {
    uint32_t rate, rateFlag;
    uint16_t bits;
    uint32_t widthFlag;
  } choices[] = {
      {44100, kRate44100, 16, DSCAPS_PRIMARY16BIT}, {22050, kRate22050, 16, DSCAPS_PRIMARY16BIT},
      {11025, kRate11025, 16, DSCAPS_PRIMARY16BIT}, {44100, kRate44100, 8, DSCAPS_PRIMARY8BIT},
      {22050, kRate22050, 8, DSCAPS_PRIMARY8BIT},   {11025, kRate11025, 8, DSCAPS_PRIMARY8BIT},
  };
  // Choices are tried 16-bit first and the highest rate first. The first one whose rate and width
  // bits are both in the caps is used. If none matches, the run ends.
  for (const auto& c : choices) {
    if ((chosen->flags & c.rateFlag) && (chosen->flags & c.widthFlag)) {
      setPrimaryFormat(device, c.rate, c.bits, 2);
      std::printf("Primary buffer format set. Freq %u  Num bits: %u Mode: %i\n", c.rate, unsigned(c.bits), 2);
      return;
    }
  }
  errno = 0;
  E_FATAL("Cannot set any matched primary buffer format !");
}

void shutdownSoundDevice() {
  // After this, getSample and createIndirectSample return null.
  initialised = false;
  clearDevices();  // nothing reads the list after the device is gone
  if (!device) return;
  releaseDevice(device);
  device = nullptr;
}

void resetCooperativeLevel(uintptr_t window) {
  if (soundOff || !device) return;
  E_SOUND_CALL(device->setCooperativeLevel(window, DSSCL_PRIORITY), "SetCooperativeLevel");
}

eSoundDevice* getDirectSound() { return device; }

bool isSoundOff() { return soundOff; }

// The pointer stays valid only until the next probe or shutdown, because both clear the list.
const eSoundDeviceInfo* getSoundDevices(int32_t* count) {
  *count = int32_t(devices.size());
  return devices.data();
}

// Names are matched without regard to case, with slashes turned into backslashes. withEnvelope and
// skipData matter only on the first load; later calls return the cached sample unchanged. A
// missing file throws from loadWave.
eSample* getSample(const char* name, bool withEnvelope, bool skipData) {
  if (!initialised) return nullptr;
  std::vector<char> text(name, name + std::strlen(name) + 1);
  for (char& c : text)
    if (c == '/') c = '\\';
  for (eSample* s : registry)
    if (strcasecmp(s->getName().c_str(), text.data()) == 0) return s;
  eWave wave;
  loadWave(wave, text.data(), false);
  eSample* sample = new eSample(wave, withEnvelope, skipData);
  registerSample(sample);
  // Every footstep variant in memory before a step needs it. Registered
  // first, so a variant that names this sample finds it and stops there.
  for (int32_t material : {0x1000, 0x2000, 0x4000, 0x8000, 1}) footstepTable().translate(sample, material);
  return sample;
}

// This is never looked up and always makes a new sample. Every such sample is named
// "createIndirectSample", so getSample with that name finds the first one registered.
eSample* createIndirectSample(const void* data, const eWaveFormat& format, uint32_t byteCount) {
  if (!initialised) return nullptr;
  eWave wave;
  wave.fromMemory(data, format, byteCount, 0, 0);
  eSample* sample = new eSample(wave, false, false);
  registerSample(sample);
  return sample;
}

void registerSample(eSample* sample) {
  sample->addRef();
  registry.push_back(sample);
}

// The registry's references are dropped one by one. A sample stays alive only if something else
// still holds it.
void releaseAllSamples() {
  for (eSample* s : registry) s->release();
  registry.clear();
}

int32_t registeredSampleCount() { return int32_t(registry.size()); }

}  // namespace eAudio
