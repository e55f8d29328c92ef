#pragma once
// One voice of the music synthesiser (eChannelCtrl): a bank's instrument zone,
// with the preset zone that led to it, rendered packet by packet into the
// mixer's accumulators. start combines the two zones once; render evaluates
// envelopes, LFOs and pitch at the packet's two ends and has SfSample::mix add
// the packet into the accumulators (positions in 1/4096 samples, 64-bit; gains
// in 1/65536 with 32-bit products, kept below 1 so they cannot overflow;
// products shifted to the floor; pairs of output samples share a gain, a sample
// ending inside the packet is mixed one output sample at a time with half
// steps; step at most 17817). Loop points moved by the offsets are held inside
// the sample, a loop shorter than two samples plays as none, and a pair that
// steps over a short loop wraps by whole loop lengths. Main thread (the mixer's
// render).
//
// Costs: per packet, the envelopes, LFOs and pitch (about a dozen powers); per
// output sample, one linear interpolation in fixed point and two 32-bit
// multiply-adds. Gains reach 0.58 x 65536, beyond 16 bits, so the products are
// 32-bit.
#include <cstdint>

#include "audio/SynthGenerators.h"

struct eMixBlock;
class eSfZone;
class SfSample;

class eChannelCtrl {
 public:
  // Starts the key at the velocity on the instrument zone; the preset zone
  // that led to it adds its set values.
  void start(int32_t key, int32_t velocity, const eSfZone* instZone, const eSfZone* presetZone);
  // Adds one packet at the block's note time (ms since the note on): volume
  // and pan 0..1, bend -1..1 (two semitones), player volume and pitch factor
  // as factors. False when there is no sample or the voice has ended; the
  // packet in which a voice ends still answers true.
  bool render(const eMixBlock& block, bool held, float volume, float pan, float playerVolume, float bend,
              float pitchFactor);

  bool hasEnded() const { return _position == -1; }
  int64_t position() const { return _position; }
  float gain() const { return _gain; }

 private:
  const eSfZone* _instZone = nullptr;
  const eSfZone* _presetZone = nullptr;
  const SfSample* _sample = nullptr;
  int32_t _key = 0;
  int32_t _velocity = 0;
  int64_t _position = -1;    // 1/4096 samples; -1 once ended. Wide: samples may pass 2^19 frames.
  float _gain = 1;           // curves x player volume x 0.6666 of the current packet
  float _releaseLevel = 0;   // volume envelope at the end of the last held packet
  int32_t _pitchCents = 0;   // base pitch against the sample at its own rate
  int32_t _releaseTime = 0;  // note time (ms) at the end of the last held packet
  float _releasePitch = 1;   // pitch ratio of the last held packet
  // The two zones combined once at the start.
  eEnvelope _volEnv;
  eModEnvelope _modEnv;
  eVibrato _vibLfo;
  eModulation _modLfo;
};
