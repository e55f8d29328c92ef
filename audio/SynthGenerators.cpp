/*
 * Implements the zone generator holders. setGenerator takes a generator number, clamps its amount
 * to that field's limit and marks the field set. merge fills the fields still unset from the
 * global zone. combined adds the preset zone's set values to the instrument zone's under per-field
 * limits. The evaluators then turn the combined timecents into seconds (2^(tc/1200)) and cents
 * into frequency ratios for a given time and key.
 */
#include "audio/SynthGenerators.h"

#include <algorithm>
#include <cmath>

#include "audio/SynthTables.h"
#include "audio/Voice.h"

namespace {

// Clamping happens in 32 bits before the value is narrowed to 16, so an amount out of range is
// held at the limit. For example, a sustain of 1500 is stored as 1000.
void store(eGenValue& v, int32_t amount, int32_t low, int32_t high) {
  v.value = int16_t(std::clamp(amount, low, high));
  v.set = true;
}
// The amount already fits in 16 bits, so this overload only marks the value set.
void store(eGenValue& v, int32_t amount) { store(v, amount, INT16_MIN, INT16_MAX); }

void take(eGenValue& v, const eGenValue& global) {
  // Value and flag are copied together: an unset global value leaves v unset.
  if (!v.set) v = global;
}

// The instrument zone's value, plus the preset zone's limited to the range
// when the preset zone sets it.
eGenValue sum(const eGenValue& i, const eGenValue& p, int32_t low, int32_t high) {
  // With no preset value, the instrument value is returned as stored, without this sum's limits.
  if (!p.set) return i;
  // The addition is done in 32 bits, so two 16-bit values cannot wrap before the clamp. For
  // example, an attack of -3000 plus 2000 gives -1000.
  return {int16_t(std::clamp(int32_t(i.value) + p.value, low, high)), true};
}

// 0 timecents is 1 s, 1200 is 2 s, and -12000 is 2^-10 s, about 0.98 ms.
float seconds(int32_t timecents) { return std::exp2(float(timecents) / 1200.0f); }
// The clamp bounds the ratio between 1/1024 and 1024. 1200 cents gives 2.
float ratioOfCents(int32_t cents) { return std::exp2(float(std::clamp(cents, -12000, 12000)) / 1200.0f); }

}  // namespace

// The base holder takes nothing, so each holder answers true only for the numbers its own switch
// lists.
bool eGenerator::setGenerator(int32_t, int16_t) { return false; }

bool eEnvelope::setGenerator(int32_t number, int16_t amount) {
  // Each case has its own store limit. An unknown number answers false, so the caller can offer it
  // to another holder.
  switch (number) {
    case 33: store(delay, amount, -12000, 12000); return true;
    case 34: store(attack, amount, -12000, 12000); return true;
    case 35: store(hold, amount, -12000, 12000); return true;
    case 36: store(decay, amount, -12000, 12000); return true;
    case 37: store(sustain, amount, -1000, 1000); return true;
    case 38: store(release, amount, -12000, 12000); return true;
    case 39: store(keynumToHold, amount, -1200, 1200); return true;
    case 40: store(keynumToDecay, amount, -1200, 1200); return true;
    case 48: store(attenuation, amount, 0, 1440); return true;
    default: return false;
  }
}

void eEnvelope::merge(const eEnvelope& g) {
  take(delay, g.delay);
  take(attack, g.attack);
  take(hold, g.hold);
  take(decay, g.decay);
  take(release, g.release);
  take(sustain, g.sustain);
  take(attenuation, g.attenuation);
  take(keynumToHold, g.keynumToHold);
  take(keynumToDecay, g.keynumToDecay);
}

// The upper limits are tighter than the store limits. A delay of 6000 is about 32 s, a hold of
// 5000 about 18 s, and an attack, decay or release of 8000 about 102 s. Sustain is limited to
// 0..1000 here, although a store allows down to -1000.
void eEnvelope::combineTimes(eEnvelope& out, const eEnvelope& i, const eEnvelope& p) {
  out.sustain = sum(i.sustain, p.sustain, 0, 1000);
  out.delay = sum(i.delay, p.delay, -12000, 6000);
  out.attack = sum(i.attack, p.attack, -12000, 8000);
  out.hold = sum(i.hold, p.hold, -12000, 5000);
  out.decay = sum(i.decay, p.decay, -12000, 8000);
  out.release = sum(i.release, p.release, -12000, 8000);
  out.keynumToHold = sum(i.keynumToHold, p.keynumToHold, -1200, 1200);
  out.keynumToDecay = sum(i.keynumToDecay, p.keynumToDecay, -1200, 1200);
}

eEnvelope eEnvelope::combined(const eEnvelope& i, const eEnvelope& p) {
  eEnvelope out;
  combineTimes(out, i, p);
  out.attenuation = sum(i.attenuation, p.attenuation, 0, 1440);
  return out;
}

eEnvelope::Phases eEnvelope::phases(int32_t key) const {
  // Key 60 has no key scaling. At key 72 with keynumToHold 100, k is -12, so the hold loses 1200
  // timecents and is halved.
  const int32_t k = 60 - key;
  Phases ph;
  ph.delayEnd = seconds(delay.value);
  ph.attackTime = seconds(attack.value);
  ph.attackEnd = ph.delayEnd + ph.attackTime;
  ph.holdEnd = ph.attackEnd + seconds(std::clamp(hold.value + k * keynumToHold.value, -12000, 5000));
  ph.decayTime = seconds(std::clamp(decay.value + k * keynumToDecay.value, -12000, 8000));
  ph.decayEnd = ph.holdEnd + ph.decayTime;
  return ph;
}

float eEnvelope::level(float t, int32_t key) const {
  const eSynthTables& tables = eSynthTables::get();
  const float top = tables.softAttenuation(float(1440 - attenuation.value));
  const float floor = tables.decibel(float(1000 - std::clamp<int32_t>(sustain.value, 0, 1000)));
  const Phases ph = phases(key);
  // With the default delay and attack of -12000 each, attackEnd is about 2 ms, which is at most 10
  // ms, so the level starts at top.
  if (!ph.skipsAttack()) {
    if (t < ph.delayEnd) return 0;
    if (t < ph.attackEnd) return top * (t - ph.delayEnd) / ph.attackTime;
  }
  if (t < ph.holdEnd) return top;
  // Over the decay the decibel table is read from index 1000 down to 0; halfway through, it reads
  // index 500. max holds the result at the sustain floor.
  if (t < ph.decayEnd) return top * std::max(floor, tables.decibel((1 - (t - ph.holdEnd) / ph.decayTime) * 1000));
  return top * floor;
}

float eEnvelope::releaseLevel(float r, float from) const {
  const float time = seconds(release.value);
  // At r = 0 the level is from times the table's value at index 1000. Past the release time it is
  // 0.
  if (r > time) return 0;
  return from * eSynthTables::get().decibel((1 - r / time) * 1000);
}

bool eModEnvelope::setGenerator(int32_t number, int16_t amount) {
  switch (number) {
    case 7: store(toPitch, amount, -1200, 1200); return true;
    // Answering true keeps the generator from being offered elsewhere, though nothing is stored.
    case 11: return true;  // modEnvToFilterFc: no filter is played
    // Unlike the volume envelope's fields, these times are limited only to 16 bits when stored.
    case 25: store(delay, amount); return true;
    case 26: store(attack, amount); return true;
    case 27: store(hold, amount); return true;
    case 28: store(decay, amount); return true;
    case 29: store(sustain, amount, 0, 1000); return true;
    case 30: store(release, amount); return true;
    case 31: store(keynumToHold, amount); return true;
    case 32: store(keynumToDecay, amount); return true;
    default: return false;
  }
}

void eModEnvelope::merge(const eModEnvelope& g) {
  eEnvelope::merge(g);
  take(toPitch, g.toPitch);
}

eModEnvelope eModEnvelope::combined(const eModEnvelope& i, const eModEnvelope& p) {
  eModEnvelope out;
  combineTimes(out, i, p);
  // Stored depth is limited to ±1200, but the combined depth may reach ±12000.
  out.toPitch = sum(i.toPitch, p.toPitch, -12000, 12000);
  return out;
}

float eModEnvelope::pitchRatio(float t, int32_t key, int32_t cents) const {
  const int32_t depth = toPitch.value;
  const float base = ratioOfCents(cents);
  if (depth == 0) return base;
  // A sustain of 250 holds 0.75 of the depth after the decay; 1000 holds none.
  const float sustainDepth = 1 - float(sustain.value) / 1000;
  const Phases ph = phases(key);
  if (!ph.skipsAttack()) {
    if (t < ph.delayEnd) return base;
    if (t < ph.attackEnd) {
      // The soft attenuation curve makes the rise fast at first.
      const float y = eSynthTables::get().softAttenuation(1440 - (t - ph.delayEnd) / ph.attackTime * 1440);
      return y * base + (1 - y) * ratioOfCents(cents + depth);
    }
  }
  if (t < ph.holdEnd) return ratioOfCents(cents + depth);
  if (t < ph.decayEnd) {
    const float fraction = std::max(sustainDepth, 1 - (t - ph.holdEnd) / ph.decayTime);
    // The bend is truncated to whole cents. A depth of 1200 at fraction 0.5 gives 600 cents, a
    // ratio of about 1.414.
    return ratioOfCents(cents + int32_t(float(depth) * fraction));
  }
  return ratioOfCents(cents + int32_t(float(depth) * sustainDepth));
}

float eModEnvelope::releasePitchRatio(float r, int32_t cents, float from) const {
  const float time = seconds(release.value);
  if (r > time) return from;
  // f falls linearly from 1 to 0 across the release, moving the ratio from from towards the unbent
  // base ratio.
  const float f = 1 - r / time;
  return f * from + (1 - f) * ratioOfCents(cents);
}

bool ePitchMod::setGenerator(int32_t number, int16_t amount) {
  switch (number) {
    case 51: store(coarse, amount); return true;
    case 52: store(fine, amount); return true;
    case 56: store(scale, amount, 0, 1200); return true;
    default: return false;
  }
}

void ePitchMod::merge(const ePitchMod& g) {
  take(fine, g.fine);
  take(coarse, g.coarse);
  take(scale, g.scale);
}

int32_t ePitchMod::totalCents(const ePitchMod& i, const ePitchMod& p) {
  // Coarse 2 and fine -30 give 170 cents, and a preset coarse of 1 makes it 270. Coarse is limited
  // to ±120 semitones, fine to ±100 cents.
  return sum(i.coarse, p.coarse, -120, 120).value * 100 + sum(i.fine, p.fine, -100, 100).value;
}

float lfoTriangle(float s, int32_t frequency) {
  // A frequency of 0 gives 8.176 Hz. A frequency of 1200 would give 16.35 Hz and is capped at 12
  // Hz.
  const float rate = std::min(8.176f * std::exp2(float(frequency) / 1200.0f), 12.0f);
  const float x = s * rate;
  // floor keeps the phase within 0..1 even for a negative x.
  const float phase = x - std::floor(x);
  float v;
  // The wave rises from 0 to 1 over the first quarter, falls to -1 by phase 0.75, and climbs back
  // to 0 at phase 1. Phase 0.5 gives 0.
  if (phase < 0.25f)
    v = 4 * phase;
  else if (phase <= 0.75f)
    v = 1 - 4 * (phase - 0.25f);
  else
    v = -(1 - 4 * (phase - 0.75f));
  return v * 0.993f;
}

float eLFO::delaySeconds() const { return seconds(delay.value); }

bool eVibrato::setGenerator(int32_t number, int16_t amount) {
  switch (number) {
    case 6: store(toPitch, amount); return true;
    case 23: store(delay, amount); return true;
    case 24: store(frequency, amount); return true;
    default: return false;
  }
}

void eVibrato::merge(const eVibrato& g) {
  take(delay, g.delay);
  take(frequency, g.frequency);
  take(toPitch, g.toPitch);
}

eVibrato eVibrato::combined(const eVibrato& i, const eVibrato& p) {
  eVibrato out;
  out.delay = sum(i.delay, p.delay, -12000, 5000);
  out.frequency = sum(i.frequency, p.frequency, -16000, 4500);
  // The depth is limited whether or not the preset zone sets it.
  out.toPitch = sum(i.toPitch, p.toPitch, -12000, 12000);
  out.toPitch.value = int16_t(std::clamp<int32_t>(out.toPitch.value, -12000, 12000));
  return out;
}

float eVibrato::pitchRatio(float t) const {
  const int32_t depth = toPitch.value;  // limited by combined()
  if (depth == 0) return 1;
  const float start = delaySeconds();
  if (t < start) return 1;
  // The bend is truncated to whole cents. A depth of 50 peaks at 0.993 × 50 = 49.65, which becomes
  // 49 cents.
  return ratioOfCents(int32_t(lfoTriangle(t - start, frequency.value) * float(depth)));
}

bool eModulation::setGenerator(int32_t number, int16_t amount) {
  switch (number) {
    case 5: store(toPitch, amount); return true;
    case 10: store(toFilterFc, amount); return true;
    case 13: store(toVolume, amount, -12, 12); return true;
    case 21: store(delay, amount); return true;
    case 22: store(frequency, amount); return true;
    default: return false;
  }
}

void eModulation::merge(const eModulation& g) {
  eVibrato::merge(g);
  take(toFilterFc, g.toFilterFc);
  take(toVolume, g.toVolume);
}

eModulation eModulation::combined(const eModulation& i, const eModulation& p) {
  eModulation out;
  static_cast<eVibrato&>(out) = eVibrato::combined(i, p);
  out.toVolume = sum(i.toVolume, p.toVolume, -12, 12);
  return out;
}

float eModulation::volumeGain(float t) const {
  const eSynthTables& tables = eSynthTables::get();
  const int32_t depth = toVolume.value;
  const float start = delaySeconds();
  // 988 is also the index the LFO swings around, and the triangle starts at 0, so the gain does
  // not jump when the delay ends.
  if (depth == 0 || t < start) return tables.decibel(988);
  // A depth of 12 swings the index from 988 - 11.9 to 988 + 11.9. Truncation gives 976 and 999.
  return tables.decibel(float(int32_t(lfoTriangle(t - start, frequency.value) * float(depth) + 988)));
}

bool eEffectMod::setGenerator(int32_t number, int16_t amount) {
  switch (number) {
    case 8: store(filterFc, amount); return true;
    case 9: store(filterQ, amount, 0, 960); return true;
    case 15: store(chorusSend, amount); return true;
    case 16: store(reverbSend, amount); return true;
    case 17: store(pan, amount); return true;
    default: return false;
  }
}

void eEffectMod::merge(const eEffectMod& g) {
  take(filterQ, g.filterQ);
  take(filterFc, g.filterFc);
  take(reverbSend, g.reverbSend);
  take(chorusSend, g.chorusSend);
  take(pan, g.pan);
}

float eEffectMod::panPosition(float notePan, const eEffectMod& i, const eEffectMod& p) {
  // notePan 0..1 maps to -500..500. The instrument pan always adds; the preset pan adds only when
  // set. notePan 0.5 with an instrument pan of 100 gives 100, so a position of 0.6.
  float v = notePan * 1000 - 500 + float(i.pan.value);
  if (p.pan.set) v += float(p.pan.value);
  return (std::clamp(v, -500.0f, 500.0f) + 500) / 1000;
}

void panGains(float position, float& left, float& right) {
  if (forceMonoOutput) {
    left = right = 0.5f;
    return;
  }
  // The law is linear and the gains sum to 1: position 0.6 gives left 0.4 and right 0.6.
  right = position;
  left = 1 - position;
}

bool eLoopInfo::setGenerator(int32_t number, int16_t amount) {
  switch (number) {
    // Offsets accumulate, and a coarse unit counts 32768 samples, multiplied in 64 bits. Coarse 2
    // with fine -5 gives 65531.
    case 0: start += amount; return true;
    case 1: end += amount; return true;
    case 2: loopStart += amount; return true;
    case 3: loopEnd += amount; return true;
    case 4: start += 32768 * int64_t(amount); return true;
    case 12: end += 32768 * int64_t(amount); return true;
    case 45: loopStart += 32768 * int64_t(amount); return true;
    case 50: loopEnd += 32768 * int64_t(amount); return true;
    // Only the low two bits are kept, so mode is always 0..3.
    case 54: mode = amount & 3; return true;
    default: return false;
  }
}
