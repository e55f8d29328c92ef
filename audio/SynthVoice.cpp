/*
 * Renders one synthesiser voice packet by packet: start merges the two zones once, and render
 * evaluates envelopes, LFOs and pitch at the packet's two ends. SfSample::mix then adds the
 * interpolated sample into the block's accumulators, with the gain ramped linearly between those
 * ends. Held packets record the level, time and pitch that later released packets decay from.
 */
#include "audio/SynthVoice.h"

#include <algorithm>
#include <cmath>

#include "audio/Mixer.h"
#include "audio/SoundFont.h"
#include "audio/SynthTables.h"

namespace {

// Below this both ends of a released packet count as silence.
constexpr float kSilent = 0.007f;
// Gains stay below 1 so that a sample times a gain (1/65536) fits 32 bits.
constexpr float kTopGain = 65535.0f / 65536.0f;

float limitedGain(float g) { return g > 0 ? std::min(g, kTopGain) : 0; }

// Truncated towards zero; the caller's operands are bounded.
int32_t fixed(float v) { return int32_t(v); }

}  // namespace

void eChannelCtrl::start(int32_t key, int32_t velocity, const eSfZone* instZone, const eSfZone* presetZone) {
  _instZone = instZone;
  _presetZone = presetZone;
  _sample = instZone->sample();
  _key = key;
  _velocity = velocity;
  _position = 0;
  _releaseLevel = 0;
  _releaseTime = 0;
  _releasePitch = 1;
  _gain = 1;
  _volEnv = eEnvelope::combined(instZone->_volEnv, presetZone->_volEnv);
  _modEnv = eModEnvelope::combined(instZone->_modEnv, presetZone->_modEnv);
  _vibLfo = eVibrato::combined(instZone->_vibLfo, presetZone->_vibLfo);
  _modLfo = eModulation::combined(instZone->_modLfo, presetZone->_modLfo);
  const int32_t recorded = _sample ? _sample->_recordedKey : 60;
  const int32_t root = instZone->_rootKey >= 0 ? instZone->_rootKey : recorded;
  // With a scale of 100, key 62 on root 60 gives 200 cents before the correction and the zone
  // offsets.
  _pitchCents = (key - root) * instZone->_pitch.scale.value + (_sample ? _sample->_pitchCorrection : 0) +
                ePitchMod::totalCents(instZone->_pitch, presetZone->_pitch);
}

bool eChannelCtrl::render(const eMixBlock& block, bool held, float volume, float pan, float playerVolume, float bend,
                          float pitchFactor) {
  if (!_sample || _position == -1) return false;
  const eSynthTables& tables = eSynthTables::get();
  const int32_t t0 = block.noteTimeMs;
  // Whole milliseconds: 1024 frames at 44100 Hz give 1024000 / 44100 = 23 ms, with the fraction
  // dropped.
  const int32_t t1 = t0 + block.count * 1000 / block.rate;
  const float s0 = float(t0) / 1000, s1 = float(t1) / 1000;
  float left, right;
  panGains(eEffectMod::panPosition(pan, _instZone->_effects, _presetZone->_effects), left, right);
  // Volume 0.5 gives entry 63.5, read as 63.
  const float volumeEntry = std::clamp(volume * 127, 0.0f, 127.0f);
  _gain = tables.velocity(_velocity) * tables.volume(int32_t(volumeEntry)) * playerVolume * 0.6666f;
  // The bend is whole cents, at most 200 either way: bend 0.5 gives 100 cents, a ratio of about
  // 1.0595.
  const float bendRatio = std::exp2(float(fixed(std::clamp(bend, -1.0f, 1.0f) * 200)) / 1200) * pitchFactor;

  float a0, a1, ratio;
  int32_t mode = _instZone->_loop.mode;
  if (held) {
    a0 = _volEnv.level(s0, _key) * _modLfo.volumeGain(s0) * _gain;
    const float e1 = _volEnv.level(s1, _key);
    // The release branch starts from these three values, so each held packet overwrites them.
    _releaseLevel = e1;
    a1 = e1 * _gain * _modLfo.volumeGain(s1);
    ratio = _modEnv.pitchRatio(s0, _key, _pitchCents) * _modLfo.pitchRatio(s0) * _vibLfo.pitchRatio(s0) * bendRatio;
    _releaseTime = t1;
    _releasePitch = ratio;
  } else {
    // Seconds since the end of the last held packet.
    const float r0 = float(t0 - _releaseTime) / 1000, r1 = float(t1 - _releaseTime) / 1000;
    a0 = _volEnv.releaseLevel(r0, _releaseLevel) * _gain * _modLfo.volumeGain(s0);
    a1 = _volEnv.releaseLevel(r1, _releaseLevel) * _modLfo.volumeGain(s1) * _gain;
    // When both ends are near silence, the packet ramps down to 0 instead of holding a faint
    // level.
    if (a0 < kSilent && a1 < kSilent) a1 = 0;
    ratio = _modEnv.releasePitchRatio(r0, _pitchCents, _releasePitch) * _modLfo.pitchRatio(s0) *
            _vibLfo.pitchRatio(s0) * bendRatio;
    // mix loops only modes 1 and 3, so after release the sample plays on to its end.
    if (mode == 3) mode = 0;  // loop until release
  }
  const float g0 = limitedGain(a0), g1 = limitedGain(a1);
  // This is the gain step per pair of output samples, in 1/65536. With 1024 frames it is 128, so a
  // fall from 0.5 to 0.25 gives -32 per pair, and 512 pairs reach -16384.
  const float perPair = 131072.0f / float(block.count);
  _position = _sample->mix(block, _position, _instZone->_loop, mode, ratio, left * g0, right * g0,
                           fixed(left * (g1 - g0) * perPair), fixed(right * (g1 - g0) * perPair));
  // A released voice that started this packet below silence ends here, though this packet was
  // still mixed.
  if (!held && a0 < kSilent) _position = -1;
  return true;
}

int64_t SfSample::mix(const eMixBlock& block, int64_t position, const eLoopInfo& loop, int32_t mode, float ratio,
                      float leftGain, float rightGain, int32_t leftStep, int32_t rightStep) const {
  const int32_t count = block.count;
  // Source samples per output sample, in 1/4096: ratio 1 from 22050 Hz to 44100 Hz gives 2048,
  // half a sample.
  const double exact = double(ratio) * 4096 * _sampleRate / _outputRate;
  const int32_t step = exact >= kMaxStep ? kMaxStep : exact > 0 ? int32_t(exact) : 0;
  const int64_t length = _length;
  const int64_t end = length << 12;
  // Loop points moved by the zone's offsets stay inside the sample, and a
  // loop shorter than two samples plays as none.
  const int64_t loopStart = std::clamp<int64_t>(int64_t(_loopStart) + loop.loopStart, 0, length) << 12;
  const int64_t loopEnd = std::clamp<int64_t>(int64_t(_loopEnd) + loop.loopEnd, 0, length) << 12;
  // 2 << 12 is two samples in 1/4096 units.
  const bool looping = (mode == 1 || mode == 3) && loopEnd - loopStart >= 2 << 12;
  int32_t gL = fixed(leftGain * 65536), gR = fixed(rightGain * 65536);
  const int16_t* s = _data.data();
  int32_t* accLeft = block.left;
  int32_t* accRight = block.right;
  // p >> 12 picks the sample and the low 12 bits weight the next one, so p = 10 x 4096 + 2048
  // gives the midpoint of samples 10 and 11.
  auto at = [s](int64_t p) {
    const int16_t* q = s + (p >> 12);
    return q[0] + (((q[1] - q[0]) * int32_t(p & 4095)) >> 12);
  };

  // Only a non-looping sample whose end falls inside this packet takes this branch.
  if (!looping && position + int64_t(count) * step >= end) {
    // The sample ends in this packet: one output sample at a time, gains by half steps.
    const int32_t halfL = leftStep >> 1, halfR = rightStep >> 1;
    for (int32_t k = 0; k < count && position < end; ++k) {
      const int32_t v = at(position);
      accLeft[k] += (v * gL) >> 16;
      accRight[k] += (v * gR) >> 16;
      position += step;
      gL += halfL;
      gR += halfR;
    }
    return -1;
  }
  const int64_t loopLength = loopEnd - loopStart;
  for (int32_t k = 0; k < count; k += 2) {
    int32_t v = at(position);
    accLeft[k] += (v * gL) >> 16;
    accRight[k] += (v * gR) >> 16;
    if (k + 1 < count) {
      v = at(position + step);
      accLeft[k + 1] += (v * gL) >> 16;
      accRight[k + 1] += (v * gR) >> 16;
    }
    position += 2 * step;
    gL += leftStep;
    gR += rightStep;
    // One loop length back, or more when a pair steps over a short loop.
    if (looping && position >= loopEnd) position = loopStart + (position - loopStart) % loopLength;
  }
  return position;
}
