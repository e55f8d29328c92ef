// mix_bench: 128 looping 22050 Hz buffers mixed into 10 s of 44100 Hz stereo
// in 1024-frame periods, by our mixer (the manual back-end) beside OpenAL
// Soft's loopback device rendering the same sources (linked into this
// benchmark only), measured in the same run, as seconds of sound per second.
// The answer compared: the two left channels of half a second correlate
// above 0.99 at the best lag (the two mixers scale and pan differently, so
// the samples themselves differ).
// Arguments: sources (default 128), seconds (default 10).
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench_report.h"
#include "bench_signal.h"
#include "bench_timing.h"
#include "platform/sound.h"

namespace {

constexpr int kPeriod = 1024;

// Source i: one second of a tone of its own pitch, quiet enough that the sum never clips.
std::vector<int16_t> toneOf(int i) {
  std::vector<int16_t> out(22050);
  const double step = 2 * M_PI * (110.0 + 37.0 * i) / 22050;
  for (size_t k = 0; k < out.size(); ++k) out[k] = int16_t(std::lrint(200 * std::sin(step * double(k))));
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  const int sources = sizeArgument(argc, argv, 1, 128, "[sources] [seconds]");
  const int seconds = sizeArgument(argc, argv, 2, 10, "[sources] [seconds]");
  const int periods = seconds * kMixRate / kPeriod;
  std::vector<std::vector<int16_t>> tones;
  for (int i = 0; i < sources; ++i) tones.push_back(toneOf(i));

  // Ours.
  setenv("ZIB2_SOUND", "manual", 1);
  eSoundDevice* device = nullptr;
  if (failed(soundCreate(nullptr, &device))) return 1;
  std::vector<eSoundBuffer*> buffers;
  eWaveFormat format{WAVE_FORMAT_PCM, 1, 22050, 44100, 2, 16, 0};
  for (const auto& t : tones) {
    eBufferDesc desc{36, DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPAN | DSBCAPS_CTRLFREQUENCY, uint32_t(t.size() * 2), &format};
    eSoundBuffer* b = nullptr;
    device->createSoundBuffer(&desc, &b);
    void* region;
    uint32_t bytes;
    b->lock(0, 0, &region, &bytes, DSBLOCK_ENTIREBUFFER);
    std::memcpy(region, t.data(), bytes);
    b->unlock(region, bytes);
    buffers.push_back(b);
  }
  std::vector<int16_t> ours(size_t(periods) * kPeriod * 2);
  // Each run plays fresh duplicates, which start at the beginning.
  const double oursTime = bestOf(3, [&] {
    std::vector<eSoundBuffer*> voices;
    for (eSoundBuffer* b : buffers) {
      eSoundBuffer* voice = nullptr;
      device->duplicateSoundBuffer(b, &voice);
      voice->play(DSBPLAY_LOOPING);
      voices.push_back(voice);
    }
    for (int p = 0; p < periods; ++p) soundRender(kPeriod, &ours[size_t(p) * kPeriod * 2]);
    for (eSoundBuffer* voice : voices) voice->release();
  });
  for (eSoundBuffer* b : buffers) b->release();
  device->release();

  // OpenAL Soft's loopback device.
  auto openLoopback = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!openLoopback || !renderSamples) {
    std::fprintf(stderr, "OpenAL Soft has no loopback device\n");
    return 1;
  }
  ALCdevice* al = openLoopback(nullptr);
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                               ALC_FREQUENCY, kMixRate, ALC_MONO_SOURCES, sources, 0};
  ALCcontext* context = alcCreateContext(al, attributes);
  alcMakeContextCurrent(context);
  std::vector<ALuint> alBuffers(static_cast<size_t>(sources)), alSources(static_cast<size_t>(sources));
  alGenBuffers(sources, alBuffers.data());
  alGenSources(sources, alSources.data());
  for (int i = 0; i < sources; ++i) {
    alBufferData(alBuffers[i], AL_FORMAT_MONO16, tones[i].data(), ALsizei(tones[i].size() * 2), 22050);
    alSourcei(alSources[i], AL_BUFFER, ALint(alBuffers[i]));
    alSourcei(alSources[i], AL_LOOPING, AL_TRUE);
    alSourcei(alSources[i], AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(alSources[i], AL_POSITION, 0, 0, 0);
  }
  std::vector<int16_t> theirs(ours.size());
  const double theirsTime = bestOf(3, [&] {
    alSourceRewindv(sources, alSources.data());
    alSourcePlayv(sources, alSources.data());
    for (int p = 0; p < periods; ++p) renderSamples(al, &theirs[size_t(p) * kPeriod * 2], kPeriod);
  });
  const bool alOk = alGetError() == AL_NO_ERROR;
  alDeleteSources(sources, alSources.data());
  alDeleteBuffers(sources, alBuffers.data());
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(al);

  const double sound = double(periods) * kPeriod / kMixRate;
  // OpenAL Soft's output starts a fixed number of frames late (its
  // resampler's history): the lag of the best match is taken.
  double r = -1;
  int lag = 0;
  for (int l = 0; l < 256; ++l) {
    // The left channels, the peer `l` frames later.
    const double c = correlationAtLag(ours, theirs, 0, size_t(kMixRate / 2), size_t(l), 2);
    if (c > r) {
      r = c;
      lag = l;
    }
  }
  BenchReport report(BenchReport::kPeer, "OpenAL Soft's loopback device, the same sources");
  std::printf("%d looping 22050 Hz sources, %.1f s of 44100 Hz stereo; left channels correlate %.5f, the peer %d frames late\n",
              sources, sound, r, lag);
  report.rate("mix", "s of sound/s", sound / oursTime, sound / theirsTime, alOk && r > 0.99);
  return report.exitCode();
}
