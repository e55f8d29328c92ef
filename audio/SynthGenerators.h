#pragma once
// The generator holders of a bank's zones (eEnvelope, eModEnvelope, ePitchMod,
// eLFO, eVibrato, eModulation, eEffectMod, eLoopInfo) and their evaluation by a
// voice. Each value is 16 bits with an "unset" flag, true until a generator of
// the zone stores it: a global zone fills only what a zone left unset, and a
// preset zone's set values are added to the instrument zone's. A voice combines
// its two zones once when it starts (combined(), with its limits) and evaluates
// the result per packet, at the packet's two ends (envelope levels, pitch
// ratios, lfoTriangle, volumeGain, panPosition, panGains — 0.5 each under
// forceMonoOutput): a few powers a packet, none per sample. Loop offsets add up
// in 64 bits.
#include <cstdint>

struct eGenValue {
  int16_t value;
  bool set = false;
};

// What a zone's holder takes: answers whether it took the generator.
class eGenerator {
 public:
  virtual ~eGenerator() = default;
  virtual bool setGenerator(int32_t number, int16_t amount);
};

// The volume envelope (timecents, centibels): delay, linear attack, hold,
// decay by 100 dB per decay time down to the sustain level, release.
class eEnvelope : public eGenerator {
 public:
  bool setGenerator(int32_t number, int16_t amount) override;
  void merge(const eEnvelope& global);
  // Instrument zone i with preset zone p.
  static eEnvelope combined(const eEnvelope& i, const eEnvelope& p);

  // Level t seconds after the note on. A delay and attack of 10 ms or less
  // together are skipped: the level starts at its hold value.
  float level(float t, int32_t key) const;
  // Level r seconds after the release, which began at level from.
  float releaseLevel(float r, float from) const;

  eGenValue delay{-12000}, attack{-12000}, hold{-12000}, decay{-12000}, release{-12000};
  eGenValue sustain{0}, attenuation{0}, keynumToHold{0}, keynumToDecay{0};

 protected:
  // The phase ends in seconds for a key (hold and decay scaled by the key).
  struct Phases {
    float delayEnd, attackTime, attackEnd, holdEnd, decayTime, decayEnd;
    bool skipsAttack() const { return attackEnd <= 0.01f; }
  };
  Phases phases(int32_t key) const;
  static void combineTimes(eEnvelope& out, const eEnvelope& i, const eEnvelope& p);
};

// The modulation envelope: the same phases, bending the pitch by toPitch
// cents (sustain in tenths of a percent of the depth).
class eModEnvelope : public eEnvelope {
 public:
  bool setGenerator(int32_t number, int16_t amount) override;
  void merge(const eModEnvelope& global);
  static eModEnvelope combined(const eModEnvelope& i, const eModEnvelope& p);

  // The pitch ratio at t of a note whose base pitch is cents.
  float pitchRatio(float t, int32_t key, int32_t cents) const;
  // r seconds after the release, from the ratio of the last held packet.
  float releasePitchRatio(float r, int32_t cents, float from) const;

  eGenValue toPitch{0};
};

// Tuning: fine (cents), coarse (semitones), scale (cents per key).
class ePitchMod : public eGenerator {
 public:
  bool setGenerator(int32_t number, int16_t amount) override;
  void merge(const ePitchMod& global);
  // coarse x 100 + fine, each combined.
  static int32_t totalCents(const ePitchMod& i, const ePitchMod& p);

  eGenValue fine{0}, coarse{0}, scale{100};
};

// A triangle of amplitude 0.993 at a frequency in absolute cents (0 is
// 8.176 Hz), at most 12 Hz.
float lfoTriangle(float seconds, int32_t frequency);

class eLFO : public eGenerator {
 public:
  eGenValue delay{-12000}, frequency{0};

 protected:
  float delaySeconds() const;
};

// The vibrato LFO, bending the pitch by toPitch cents.
class eVibrato : public eLFO {
 public:
  bool setGenerator(int32_t number, int16_t amount) override;
  void merge(const eVibrato& global);
  static eVibrato combined(const eVibrato& i, const eVibrato& p);
  float pitchRatio(float t) const;

  eGenValue toPitch{0};
};

// The modulation LFO: pitch like the vibrato, and the volume by toVolume
// (0.1 dB units) around 1.2 dB below full scale.
class eModulation : public eVibrato {
 public:
  bool setGenerator(int32_t number, int16_t amount) override;
  void merge(const eModulation& global);
  static eModulation combined(const eModulation& i, const eModulation& p);
  float volumeGain(float t) const;

  eGenValue toFilterFc{0}, toVolume{0};
};

// Filter, effect sends (kept, not played) and pan (tenths of a percent,
// -500 left, +500 right).
class eEffectMod : public eGenerator {
 public:
  bool setGenerator(int32_t number, int16_t amount) override;
  void merge(const eEffectMod& global);
  // 0 left .. 1 right: the note's pan (0..1) with the zones' pans.
  static float panPosition(float notePan, const eEffectMod& i, const eEffectMod& p);

  eGenValue filterQ{0}, filterFc{13500}, reverbSend{0}, chorusSend{0}, pan{0};
};

// Left and right gains of a pan position; 0.5 each under forceMonoOutput.
void panGains(float position, float& left, float& right);

// Sample mode and address offsets of an instrument zone, in samples. The
// offsets add up (a coarse one counts 32768), so they are kept wide.
class eLoopInfo : public eGenerator {
 public:
  bool setGenerator(int32_t number, int16_t amount) override;

  int32_t mode = 0;  // 0 and 2 no loop, 1 loop, 3 loop until release
  int64_t start = 0, end = 0, loopStart = 0, loopEnd = 0;
};
