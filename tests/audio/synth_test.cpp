/*
 * Drives a synthesizer voice through the SynthVoiceOfBank fixture: each test starts it on a bank
 * built by bankOfOneZone with a key, pulls 800-sample packets with next(packet, held) and checks
 * the integer stereo output against gains worked out by hand in 16-bit fixed point (sample × gain
 * >> 16). The other tests check the pieces on their own: pan, envelope phases, LFOs, how
 * instrument and preset zones combine, and the gain tables. One test sets the global
 * forceMonoOutput and clears it again so later tests see stereo.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "audio/SynthTables.h"
#include "audio/Voice.h"
#include "tests/audio/soundfont_fixture.h"

namespace {

// A flat sample: with a constant input every output sample is that value times the current gain,
// so the gain can be read straight back from the packet.
std::vector<int16_t> synthConstant(size_t n, int16_t v) { return std::vector<int16_t>(n, v); }

// Sign changes between neighbouring output samples (zero counts as positive).
int32_t synthCrossings(const std::vector<int32_t>& out) {
  int32_t n = 0;
  // Only the sign bits are compared, so zeros and positive values count as one side and a run of
  // them adds no crossing.
  for (size_t k = 1; k < out.size(); ++k) n += (out[k - 1] < 0) != (out[k] < 0);
  return n;
}

}  // namespace

TEST(SynthVoice, DefaultZoneSoundsAtFullLevelFromTheFirstPacketAndEndsTwoPacketsAfterTheRelease) {
  SynthVoiceOfBank v;
  // Sample mode 1 loops, here over the whole 4000 samples (the last two arguments are the loop
  // start and end), so the held voice never runs out within the test.
  v.start(bankOfOneZone(synthConstant(4000, 32767), {sf2::gen(sf2::kSampleModes, 1)}, {}, 0, 4000), 60);
  SynthPacket first;
  ASSERT_TRUE(v.next(first, true));
  EXPECT_FLOAT_EQ(0.6666f, v.voice.gain()) << "velocity 127, volume 127, player volume 1";
  // gL = trunc(0.5 x 0.6666 x 0.871 (1.2 dB below full) x 65536) = 19024.
  for (int32_t k : {0, 1, 400, 799}) {
    // 32767 × 19024 = 623359408, / 65536 = 9511.7, shifted down to 9511; with the centred pan the
    // right channel gets the same gain, hence the literal 9511.
    EXPECT_EQ((32767 * 19024) >> 16, first.left[size_t(k)]) << k;
    EXPECT_EQ(9511, first.right[size_t(k)]) << k;
  }
  SynthPacket fade;
  ASSERT_TRUE(v.next(fade, false));
  EXPECT_EQ(9511, fade.left[0]) << "the release starts at the held level";
  EXPECT_EQ(9511, fade.left[1]) << "both samples of a pair share a gain";
  // The gain falls by trunc(0.5 x -0.5806 x 131072 / 800) = -47 a pair: 19024 - 47 x 399 at the last pair.
  EXPECT_EQ((32767 * (19024 - 47 * 399)) >> 16, fade.left[799]);
  // The last pair's gain is 19024 − 18753 = 271, and 32767 × 271 >> 16 = 135.
  EXPECT_EQ(135, fade.right[799]);
  EXPECT_FALSE(v.voice.hasEnded());
  SynthPacket after;
  EXPECT_TRUE(v.next(after, false)) << "the packet in which the voice ends still answers true";
  EXPECT_TRUE(v.voice.hasEnded());
  // The release gain has reached zero, so the packet that ends the voice carries no signal, though
  // next still reported it; only the call after returns false.
  EXPECT_EQ(std::vector<int32_t>(800, 0), after.left);
  SynthPacket none;
  EXPECT_FALSE(v.next(none, false));
}

TEST(SynthVoice, ProductsOfNegativeSamplesRoundDown) {
  SynthVoiceOfBank v;
  v.start(bankOfOneZone(synthConstant(4000, -32767), {sf2::gen(sf2::kSampleModes, 1)}, {}, 0, 4000), 60);
  SynthPacket p;
  v.next(p, true);
  EXPECT_EQ(-9512, p.left[0]) << "-32767 x 19024 / 65536 = -9511.7, shifted to the floor";
}

TEST(SynthVoice, PanLawAndMonoOutput) {
  SynthVoiceOfBank v;
  // A zone pan of −500 puts the voice fully on the left.
  v.start(bankOfOneZone(synthConstant(4000, 32767), {sf2::gen(sf2::kSampleModes, 1), sf2::gen(sf2::kPan, -500)}, {}, 0,
                        4000),
          60);
  SynthPacket p;
  v.next(p, true);
  // A full-side gain is 0.5806 x 65536 = 38049, beyond 16 bits.
  EXPECT_EQ((32767 * 38049) >> 16, p.left[0]);
  EXPECT_EQ(0, p.right[0]);
  // The mono flag ignores the pan and gives both channels the centred gain, 9511 here; it is
  // global, so it is cleared at once after the packet.
  forceMonoOutput = 1;
  SynthPacket mono;
  v.next(mono, true);
  forceMonoOutput = 0;
  EXPECT_EQ(9511, mono.left[0]);
  EXPECT_EQ(9511, mono.right[0]);

  // The position is notePan + zonePan / 1000, plus presetPan / 1000 only when the preset sets it,
  // held within 0 to 1: 0.5 − 0.3 − 0.3 ends at 0, 1 + 0.4 at 1, and an unset preset pan of 900 is
  // ignored (0.6).
  const struct {
    float notePan;
    int16_t zonePan, presetPan;
    bool presetSets;
    float position;
  } rows[] = {{0.5f, 0, 0, false, 0.5f},    {0, 0, 0, false, 0},         {1, 0, 0, false, 1},
              {0.5f, 250, 0, false, 0.75f}, {0.5f, -300, -300, true, 0}, {1, 400, 0, true, 1},
              {0.5f, 100, 900, false, 0.6f}};
  for (const auto& row : rows) {
    eEffectMod i, p;
    i.pan.value = row.zonePan;
    p.pan = {row.presetPan, row.presetSets};
    EXPECT_FLOAT_EQ(row.position, eEffectMod::panPosition(row.notePan, i, p)) << row.notePan << " " << row.zonePan;
  }
}

TEST(SynthVoice, VolumeEnvelopePhases) {
  const eSynthTables& tables = eSynthTables::get();
  eEnvelope attack;
  attack.attack = {0, true};  // one second
  EXPECT_EQ(0, attack.level(0, 60)) << "inside the 1 ms default delay";
  // A timecent value of 0 is one second; the default 2^-10 s delay (0.000977) is taken off before
  // the linear rise.
  EXPECT_NEAR(0.018f - 0.000977f, attack.level(0.018f, 60), 1e-5);
  EXPECT_NEAR(0.018f, attack.level(0.036f, 60) - attack.level(0.018f, 60), 1e-5) << "linear, 0.018 a packet";
  EXPECT_FLOAT_EQ(1, attack.level(1.0015f, 60)) << "hold";

  // Delay and attack of 10 ms or less together are skipped.
  const struct {
    int16_t delay;
    float level;
  } gates[] = {{-8400, 1}, {-7800, 0}};
  // −8400 timecents is about 7.8 ms of delay, and the full level at 5 ms shows the pair stays
  // within 10 ms and is skipped; −7800 (about 11 ms) is not skipped, so 5 ms is still inside the
  // delay.
  for (const auto& g : gates) {
    eEnvelope e;
    e.delay = {g.delay, true};
    EXPECT_EQ(g.level, e.level(0.005f, 60)) << g.delay;
  }

  eEnvelope sustain;
  sustain.sustain = {1000, true};
  sustain.decay = {0, true};  // one second
  // decibel(n) is the gain n cB above a 100 dB floor: decibel(0) is 1e-5 and decibel(500) is 50 dB
  // down, so a sustain of 1000 cB ends at the floor.
  EXPECT_FLOAT_EQ(1e-5f, sustain.level(2, 60)) << "100 dB down";
  // 0.002930 is 3 × 2^-10 s, the default delay, attack and hold, after which the decay starts
  // (holdEnd below is the same sum).
  EXPECT_NEAR(tables.decibel(500), sustain.level(0.002930f + 0.5f, 60), 1e-4) << "half the decay: 50 dB down";
  eEnvelope soft;
  soft.sustain = {600, true};
  soft.decay = {0, true};
  EXPECT_NEAR(tables.decibel(400), soft.level(5, 60), 1e-7) << "the decay stops at the sustain level";
  EXPECT_FLOAT_EQ(tables.decibel(599), soft.level(0.002930f + 0.4f, 60)) << "entry (1 - 0.4) x 1000, truncated";

  eEnvelope attenuated;
  attenuated.attenuation = {650, true};
  EXPECT_NEAR(0.1f, attenuated.level(0.5f, 60), 1e-6) << "650 cB: a tenth (20 dB), not 65 dB";
  attenuated.attenuation = {1440, true};
  // 1440 cB is the most that combined zones allow, and it gives 0.00609, the same as
  // softAttenuation(0).
  EXPECT_NEAR(0.00609f, attenuated.level(0.5f, 60), 1e-5);

  eEnvelope keyed;
  keyed.sustain = {500, true};
  keyed.hold = {0, true};
  keyed.keynumToHold = {100, true};
  // Key 72 is 12 keys above 60: hold 2^(-1200/1200) = 0.5 s.
  EXPECT_FLOAT_EQ(1, keyed.level(0.49f, 72));
  EXPECT_FLOAT_EQ(tables.decibel(500), keyed.level(0.51f, 72));
  EXPECT_FLOAT_EQ(1, keyed.level(1.99f, 48)) << "12 keys below: held 2 s";

  eEnvelope release;
  release.release = {0, true};
  // releaseLevel scales the level held at the release: unchanged at 0 s, 50 dB lower halfway
  // through a one-second release, and zero once it is over.
  EXPECT_FLOAT_EQ(0.8f, release.releaseLevel(0, 0.8f));
  EXPECT_NEAR(0.8f * tables.decibel(500), release.releaseLevel(0.5f, 0.8f), 1e-6);
  EXPECT_EQ(0, release.releaseLevel(1.01f, 0.8f));
}

TEST(SynthVoice, ReleaseFromBelowTheSilenceLevelEndsAtOnce) {
  SynthVoiceOfBank v;
  // A sustain of 1000 cB holds the voice at the 1e-5 floor, so the release has nothing to fade and
  // ends in its first packet.
  v.start(bankOfOneZone(synthConstant(4000, 32767),
                        {sf2::gen(sf2::kSampleModes, 1), sf2::gen(sf2::kSustainVolEnv, 1000)}, {}, 0, 4000),
          60);
  SynthPacket held, released;
  v.next(held, true);
  EXPECT_TRUE(v.next(released, false));
  EXPECT_TRUE(v.voice.hasEnded());
}

// Released from just below the silence level, a block fades toward nothing
// instead of toward the release's level 64 samples on (a block of 800 would
// truncate either fade to no step at all).
TEST(SynthVoice, AReleaseBelowTheSilenceLevelFadesOutWithinItsBlock) {
  SynthVoiceOfBank v;
  v.start(bankOfOneZone(synthConstant(4000, 32767),
                        {sf2::gen(sf2::kSampleModes, 1), sf2::gen(sf2::kSustainVolEnv, 400),
                         sf2::gen(sf2::kReleaseVolEnv, 0)},
                        {}, 0, 4000),
          60);
  SynthPacket held;
  v.next(held, true);
  SynthPacket released;
  eMixBlock block = released.block(18);
  // Only 64 samples are rendered, so the fade must finish inside this short block: it falls from
  // 94 to 17 and the voice has ended afterwards.
  block.count = 64;
  ASSERT_TRUE(v.voice.render(block, false, 1, 0.5f, 1, 0, 1));
  EXPECT_EQ(94, released.left[0]);
  EXPECT_EQ(57, released.left[31]);
  EXPECT_EQ(17, released.left[63]);
  EXPECT_TRUE(v.voice.hasEnded());
}

TEST(SynthVoice, InitialAttenuationGivesATenthOfTheGain) {
  SynthVoiceOfBank v;
  v.start(bankOfOneZone(synthConstant(4000, 32767),
                        {sf2::gen(sf2::kSampleModes, 1), sf2::gen(sf2::kInitialAttenuation, 650)}, {}, 0, 4000),
          60);
  SynthPacket p;
  v.next(p, true);
  // A tenth of the full-level gain 19024, truncated to 1902.
  EXPECT_EQ((32767 * 1902) >> 16, p.left[0]);
}

TEST(SynthVoice, PitchStepsFromKeyScaleCorrectionBendAndTheCap) {
  // The step is the sample advance per output sample with 12 fractional bits, so 4096 plays one
  // sample each; after one 800-sample packet the position is step × 800.
  const struct {
    int32_t key;
    std::vector<sf2::Gen> zone;
    uint8_t recordedKey;
    int8_t correction;
    float bend;
    int32_t step;
  } rows[] = {
      {60, {}, 60, 0, 0, 4096},
      {72, {}, 60, 0, 0, 8192},                                       // one octave up
      {72, {sf2::gen(sf2::kScaleTuning, 50)}, 60, 0, 0, 5792},        // half the scale: 1.414
      {96, {}, 60, 0, 0, 17817},                                      // ratio 8, capped at 4.35
      {60, {}, 255, -5, 0, 4084},                                     // unpitched plays as key 60, 5 cents low
      {60, {}, 60, 0, 1, 4597},                                       // bend: two semitones
      {60, {}, 60, 0, -0.5f, 3866},                                   // one semitone down
      {60, {sf2::gen(sf2::kOverridingRootKey, 48)}, 60, 0, 0, 8192},  // the zone's root key wins
      {60, {sf2::gen(sf2::kCoarseTune, 12), sf2::gen(sf2::kFineTune, -100)}, 60, 0, 0, 7732},
  };
  // Steps are truncated: half the scale tuning over 12 keys is 600 cents, 4096 × 1.4142 = 5792.6
  // gives 5792; bend 1 gives 4096 × 2^(2/12) = 4597.6 gives 4597; coarse 12 with fine −100 is 1100
  // cents, giving 7732; key 96 is capped at 17817 (4.35).
  for (const auto& row : rows) {
    sf2::Bank b = bankOfOneZone(synthConstant(4000, 100), row.zone);
    b.samples[0].key = row.recordedKey;
    b.samples[0].correction = row.correction;
    SynthVoiceOfBank v;
    v.start(b, row.key);
    SynthPacket p;
    eMixBlock block = p.block(0);
    v.voice.render(block, true, 1, 0.5f, 1, row.bend, 1);
    EXPECT_EQ(int64_t(row.step) * 800, v.voice.position()) << "key " << row.key << " bend " << row.bend;
  }

  // The period halves an octave up, by the zero crossings of one packet of a 100-sample sine.
  int32_t crossings[2];
  // At key 60 the 100-sample sine plays 8 periods in one packet and gives 15 crossings; an octave
  // up it plays 16 and gives 31.
  for (int32_t octave = 0; octave < 2; ++octave) {
    SynthVoiceOfBank v;
    v.start(bankOfOneZone(sf2::wave(sf2::kSine, 100, 40, 20000), {}), 60 + 12 * octave);
    SynthPacket p;
    v.next(p, true);
    crossings[octave] = synthCrossings(p.left);
  }
  EXPECT_EQ(15, crossings[0]);
  EXPECT_EQ(31, crossings[1]);
}

TEST(SynthVoice, MixInterpolatesInFixedPointWithPairsSharingAGain) {
  SynthVoiceOfBank v;
  v.start(bankOfOneZone({0, 4096, -4096, 100, 300, 500, 700}, {}), 60);
  const SfSample& s = *v.bank.samples()[0];
  std::vector<int32_t> left(8), right(8);
  eMixBlock block{left.data(), right.data(), 8, 44100, 0};
  // Half speed: positions 0, 0.5, 1, ... samples; the left gain 0.5 rising 1000 a pair.
  EXPECT_EQ(8 * 2048, s.mix(block, 0, eLoopInfo{}, 0, 0.5f, 0.5f, 0, 1000, 0));
  // The expected values are linear interpolation at half positions: midway between 0 and 4096 is
  // 2048, between 4096 and −4096 is 0, between −4096 and 100 is −1998; each pair's gain is 32768 +
  // 1000 × (k / 2).
  const int32_t v0[] = {0, 2048, 4096, 0, -4096, -1998, 100, 200};
  for (int32_t k = 0; k < 8; ++k) EXPECT_EQ((v0[k] * (32768 + 1000 * (k / 2))) >> 16, left[size_t(k)]) << k;
  EXPECT_EQ(-1060, left[5]) << "-1998 x 34768 / 65536 = -1059.97, to the floor";
  EXPECT_EQ(std::vector<int32_t>(8, 0), right);

  // A sample that ends inside the packet: one output sample at a time, gains by half steps.
  std::vector<int32_t> tail(8);
  eMixBlock ending{tail.data(), right.data(), 8, 44100, 0};
  // Starting at sample 4 at full speed, the voice reads 300, 500 and 700 and then the sample ends:
  // mix returns −1, the rest stays zero and the gain rises 500 per output sample, half the
  // per-pair step.
  EXPECT_EQ(-1, s.mix(ending, 4 * 4096, eLoopInfo{}, 0, 1, 0.5f, 0, 1000, 0));
  EXPECT_EQ((std::vector<int32_t>{(300 * 32768) >> 16, (500 * 33268) >> 16, (700 * 33768) >> 16, 0, 0, 0, 0, 0}), tail);
}

TEST(SynthVoice, LoopsWhileHeldAndLoopUntilReleasePlaysOnToTheEnd) {
  // Sample mode 3 loops over samples 1000 to 1100 while the key is held and, once released, plays
  // on to sample 2000; the 1200-timecent release lasts 2 s, so it is still sounding when the
  // sample runs out.
  sf2::Bank b = bankOfOneZone(synthConstant(2000, 1000),
                              {sf2::gen(sf2::kSampleModes, 3), sf2::gen(sf2::kReleaseVolEnv, 1200)}, {}, 1000, 1100);
  SynthVoiceOfBank v;
  v.start(b, 60);
  for (int32_t n = 0; n < 6; ++n) {
    SynthPacket p;
    ASSERT_TRUE(v.next(p, true));
    if (n > 0) {
      EXPECT_GE(v.voice.position(), 1000 * 4096);
      EXPECT_LT(v.voice.position(), 1100 * 4096);
    }
  }
  SynthPacket released;
  v.next(released, false);
  // A packet after the release advances 800 samples from inside the loop, so the position passes
  // 1800.
  EXPECT_GE(v.voice.position(), 1800 * 4096) << "past the loop end";
  SynthPacket last;
  EXPECT_TRUE(v.next(last, false));
  EXPECT_TRUE(v.voice.hasEnded()) << "the sample ran out while the release still sounds";
  EXPECT_NE(0, last.left[0]);
  EXPECT_EQ(0, last.left[799]);
}

TEST(SynthVoice, LoopPointsOutsideTheSampleAndLongSamplesStayInside) {
  // A looping mode on a sample without a loop plays it once.
  SynthVoiceOfBank loopless;
  // No loop points are given, so the looping mode plays the 100 samples once and leaves the rest
  // of the packet silent.
  loopless.start(bankOfOneZone(synthConstant(100, 1000), {sf2::gen(sf2::kSampleModes, 1)}), 60);
  SynthPacket p;
  loopless.next(p, true);
  EXPECT_TRUE(loopless.voice.hasEnded());
  EXPECT_NE(0, p.left[99]);
  EXPECT_EQ(0, p.left[100]);

  // Offsets of -32768 x 32768 and +32767 x 32768 + 32767: the loop becomes the whole sample.
  SynthVoiceOfBank offsets;
  // Coarse loop offsets count 32768 samples each, so these offsets move the loop far outside the
  // 300 samples; the voice must still stay inside them at key 96's fastest step.
  offsets.start(bankOfOneZone(synthConstant(300, 1000),
                              {sf2::gen(sf2::kSampleModes, 1), sf2::gen(sf2::kStartLoopCoarseOffset, -32768),
                               sf2::gen(sf2::kEndLoopCoarseOffset, 32767), sf2::gen(sf2::kEndLoopOffset, 32767)},
                              {}, 10, 20),
                96);
  for (int32_t n = 0; n < 20; ++n) {
    SynthPacket q;
    offsets.next(q, true);
    ASSERT_FALSE(offsets.voice.hasEnded());
    ASSERT_LT(offsets.voice.position(), 300 * 4096);
  }

  // 600000 frames at 4.35 samples a step: positions pass 2^31 / 4096 frames.
  SynthVoiceOfBank longer;
  // 600000 × 4096 is about 2.46e9, beyond 2^31, so the position is compared as a 64-bit value.
  longer.start(bankOfOneZone(synthConstant(600000, 1000), {}), 96);
  int32_t packets = 0;
  for (SynthPacket q; longer.next(q, true); ++packets) {
    if (packets == 159) {
      EXPECT_EQ(int64_t(160) * 800 * 17817, longer.voice.position());
    }
  }
  EXPECT_EQ(173, packets) << "600000 x 4096 / (800 x 17817) = 172.4 packets";
}

TEST(SynthVoice, LfosAndTheModulationEnvelope) {
  const eSynthTables& tables = eSynthTables::get();
  // 4500 absolute cents would be 109 Hz: held at 12 Hz.
  EXPECT_NEAR(0.4965f, lfoTriangle(1.0f / 96, 4500), 1e-5);
  EXPECT_NEAR(0.993f, lfoTriangle(1.0f / 48, 4500), 1e-5);
  EXPECT_NEAR(0, lfoTriangle(1.0f / 24, 4500), 1e-5);
  EXPECT_NEAR(-0.993f, lfoTriangle(0.0625f, 4500), 1e-5);
  EXPECT_NEAR(0.993f * 4 * 0.1f, lfoTriangle(0.1f / 8.176f, 0), 1e-4) << "0 cents is 8.176 Hz";

  const float delay = std::exp2(-10.0f);
  eModulation lfo;
  lfo.frequency = {4500, true};
  EXPECT_FLOAT_EQ(tables.decibel(988), lfo.volumeGain(delay + 1.0f / 48)) << "no depth: 1.2 dB below full";
  lfo.toVolume = {12, true};
  EXPECT_FLOAT_EQ(tables.decibel(988), lfo.volumeGain(0)) << "before the delay";
  // With a volume depth of 12 the index at the LFO's peak is 988 + 0.993 × 12 = 999.9, truncated
  // to 999; the pitch depth of 100 likewise gives 99 cents.
  EXPECT_FLOAT_EQ(tables.decibel(999), lfo.volumeGain(delay + 1.0f / 48)) << "trunc(0.993 x 12 + 988)";
  EXPECT_FLOAT_EQ(1, lfo.pitchRatio(delay + 1.0f / 48)) << "no pitch depth";
  lfo.toPitch = {100, true};
  EXPECT_FLOAT_EQ(std::exp2(99.0f / 1200), lfo.pitchRatio(delay + 1.0f / 48));
  EXPECT_FLOAT_EQ(1, lfo.pitchRatio(delay / 2));

  eModEnvelope env;
  env.toPitch = {1200, true};
  env.sustain = {500, true};
  env.decay = {0, true};
  const float holdEnd = 3 * delay;
  // A pitch depth of 1200 cents doubles the ratio while held; the sustain of 500 leaves half the
  // depth (600 cents), and a quarter second into the one-second decay the depth is 900 cents.
  EXPECT_FLOAT_EQ(2, env.pitchRatio(holdEnd - 0.0001f, 60, 0)) << "hold: the full depth";
  EXPECT_NEAR(std::exp2(900.0f / 1200), env.pitchRatio(holdEnd + 0.25f, 60, 0), 1e-3) << "a quarter into the decay";
  EXPECT_FLOAT_EQ(std::exp2(600.0f / 1200), env.pitchRatio(3, 60, 0)) << "sustain: half the depth";
  EXPECT_FLOAT_EQ(std::exp2(1800.0f / 1200), env.pitchRatio(3, 60, 1200)) << "on top of the base pitch";
  EXPECT_FLOAT_EQ(2, env.releasePitchRatio(0, 0, 2)) << "the release starts from the held ratio";
  EXPECT_FLOAT_EQ(1.5f, env.releasePitchRatio(delay / 2, 0, 2)) << "halfway back to the base pitch";
  EXPECT_FLOAT_EQ(2, env.releasePitchRatio(1, 0, 2)) << "after the release time, the held ratio again";
  eModEnvelope attack;
  attack.toPitch = {1200, true};
  attack.attack = {0, true};
  const float early = attack.pitchRatio(delay + 0.1f, 60, 0);
  // A tenth into the attack the ratio is read from the soft curve at entry 1296, blending from
  // that entry toward the full ratio 2.
  EXPECT_NEAR(tables.softAttenuation(1296) + (1 - tables.softAttenuation(1296)) * 2, early, 1e-5)
      << "a tenth into the attack: the soft curve's entry 1296";
}

TEST(SynthVoice, PresetZonesAddTheirSetValuesWithinLimits) {
  eEnvelope i, p;
  i.attenuation = {1000, true};
  p.attenuation = {1000, true};
  i.delay = {7000, true};
  i.attack = {-100, true};
  p.attack = {-50, true};
  // Where the preset zone sets a value it is added to the instrument zone's and limited:
  // attenuation 2000 becomes 1440, delay 7000 + 0 becomes 6000, while attack −100 + −50 stays
  // −150.
  const eEnvelope e = eEnvelope::combined(i, p);
  EXPECT_EQ(1440, e.attenuation.value);
  EXPECT_EQ(7000, e.delay.value) << "unset in the preset zone: the instrument zone's, not limited";
  EXPECT_EQ(-150, e.attack.value);
  p.delay = {0, true};
  EXPECT_EQ(6000, eEnvelope::combined(i, p).delay.value);

  ePitchMod pi, pp;
  pi.coarse = {100, true};
  pp.coarse = {100, true};
  pi.fine = {-70, true};
  pp.fine = {-70, true};
  // Coarse 100 + 100 semitones is limited to 120 and fine −70 + −70 to −100, giving 12000 − 100
  // cents.
  EXPECT_EQ(120 * 100 - 100, ePitchMod::totalCents(pi, pp));
  EXPECT_EQ(100 * 100 - 70, ePitchMod::totalCents(pi, ePitchMod{}));

  eVibrato vi, vp;
  vi.toPitch = {15000, true};
  EXPECT_EQ(12000, eVibrato::combined(vi, vp).toPitch.value) << "limited even when the preset zone sets nothing";
  vp.frequency = {-20000, true};
  EXPECT_EQ(-16000, eVibrato::combined(vi, vp).frequency.value);

  eModEnvelope mi, mp;
  mi.toPitch = {1200, true};
  mp.toPitch = {1200, true};
  mp.sustain = {1500, true};
  // The pitch depths add to 2400, and a preset sustain of 1500 is limited to 1000.
  const eModEnvelope m = eModEnvelope::combined(mi, mp);
  EXPECT_EQ(2400, m.toPitch.value);
  EXPECT_EQ(1000, m.sustain.value);
}

TEST(SynthVoice, GainCurves) {
  const eSynthTables& tables = eSynthTables::get();
  // Velocity and volume map through power curves of exponent 2.3 and 1.9408 over x / 127; entries
  // outside the table clamp to its ends.
  EXPECT_FLOAT_EQ(float(std::pow(64 / 127.0, 2.3)), tables.velocity(64));
  EXPECT_FLOAT_EQ(float(std::pow(64 / 127.0, 1.9408)), tables.volume(64));
  EXPECT_EQ(1, tables.velocity(300)) << "entries limited to the table";
  EXPECT_EQ(0, tables.volume(-3));
  EXPECT_FLOAT_EQ(1e-5f, tables.decibel(-20));
  EXPECT_FLOAT_EQ(0.00609f, std::round(tables.softAttenuation(0) * 1e5f) / 1e5f);

  SynthVoiceOfBank v;
  v.start(bankOfOneZone(synthConstant(4000, 100), {}), 60, 64);
  SynthPacket p;
  eMixBlock block = p.block(0);
  v.voice.render(block, true, 0.5f, 0.5f, 0.8f, 0, 1);
  // A half volume reaches the volume table as entry 63 (0.5 × 127 = 63.5, truncated), and the
  // 0.6666 factor is the one seen at full level in the first test.
  EXPECT_FLOAT_EQ(tables.velocity(64) * tables.volume(63) * 0.8f * 0.6666f, v.voice.gain());
}
