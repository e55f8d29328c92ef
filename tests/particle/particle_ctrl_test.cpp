// The emitter's clock and the per-particle controllers: cycles, factors,
// table reads by age key (long lives included), angles and the records.
#include "particle/ParticleCtrls.h"

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

#include "core/math/AxisAngle.h"
#include "particle/GlobalCtrl.h"
#include "tests/support/archive_bytes.h"

namespace {

// Replaces every key of the curve with the given (time, value) pairs, added in list order.
void setCtrlKeys(eLinearCtrl& curve, std::initializer_list<std::pair<float, float>> keys) {
  curve.clearKeys();
  for (const auto& [time, value] : keys) curve.addKey(time, value);
}

// The shared key table holds nothing between updates: a test leaves it zero.
class CtrlApplyTest : public ::testing::Test {
 protected:
  // particleAgeKeys is global and is read by every apply call, so each test zeroes all of it on
  // the way out.
  void TearDown() override {
    for (int32_t& key : particleAgeKeys) key = 0;
  }
};
using CtrlDeathTest = CtrlApplyTest;

// With looping on and a cycle 1000 long, 1500 steps of 1 leave time at 1500 but read the curves at
// 1500 - 1000 = 500, where the 0 to 2 size line gives 1.
TEST(GlobalCtrlTest, LoopingCycleAndTheEndOfOneThatDoesNotLoop) {
  eRef<eGlobalCtrl> ctrl = new eGlobalCtrl;
  setCtrlKeys(ctrl->_sizeCurve, {{0, 0}, {1000, 2}});
  for (int32_t i = 0; i < 1500; ++i) ctrl->advance(1);
  const eGlobalCtrlOutputs& o = ctrl->getOutputs();
  EXPECT_EQ(o.time, 1500);
  EXPECT_EQ(o.step, 1);
  EXPECT_EQ(o.duration, 1000);
  EXPECT_TRUE(o.loop);
  EXPECT_FLOAT_EQ(o.size, 1) << "the curves are read at 500";
  EXPECT_FALSE(ctrl->isFinished());

  // A cycle that does not loop finishes on the step that reaches its duration (10 here) and stays
  // finished on later steps; clear then starts it again from time 0.
  eRef<eGlobalCtrl> once = new eGlobalCtrl;
  once->_loop = false;
  once->setDuration(10);
  for (int32_t i = 0; i < 9; ++i) once->advance(1);
  EXPECT_FALSE(once->isFinished());
  once->advance(1);
  EXPECT_TRUE(once->isFinished());
  once->advance(1);
  EXPECT_TRUE(once->isFinished());
  EXPECT_FALSE(once->getOutputs().loop);
  once->clear();
  EXPECT_FALSE(once->isFinished());
  EXPECT_EQ(once->_time, 0);
}

TEST(GlobalCtrlTest, FactorsAndScaleShapeTheOutputs) {
  eRef<eGlobalCtrl> ctrl = new eGlobalCtrl;
  setCtrlKeys(ctrl->_sizeCurve, {{0, 3}, {1000, 3}});
  setCtrlKeys(ctrl->_speedCurve, {{0, 4}, {1000, 4}});
  setCtrlKeys(ctrl->_alphaCurve, {{0, 0.8f}, {1000, 0.8f}});
  setCtrlKeys(ctrl->_spareCurve, {{0, 5}, {1000, 5}});
  ctrl->setSizeFactor(0.5f);
  ctrl->setScale(2);
  ctrl->setAlphaFactor(0.5f);
  ctrl->setSpareFactor(3);
  const eGlobalCtrlOutputs& o = ctrl->getOutputs();
  // getOutputs returns a reference that later advances update, so o is read again after each step;
  // before the first step it still holds 0.
  EXPECT_EQ(o.size, 0) << "factors act at the next advance";
  ctrl->advance(1);
  EXPECT_FLOAT_EQ(o.size, 3) << "the size curve's value";
  // Speed is the speed curve's 4 times the size output of 3; alpha is 0.8 x 0.5 and spare is 5 x
  // 3.
  EXPECT_FLOAT_EQ(o.speed, 12) << "the speed curve times that size";
  EXPECT_FLOAT_EQ(o.alpha, 0.4f);
  EXPECT_FLOAT_EQ(o.spare, 15);
  ctrl->_speedFactor = 0.25f;
  ctrl->advance(1);
  // With a speed factor of 0.25, the speed becomes 4 x 0.25 x 3 = 3.
  EXPECT_FLOAT_EQ(o.speed, 3);
}

TEST(GlobalCtrlTest, NewDurationMovesLastKeysButKeepsTheLines) {
  eRef<eGlobalCtrl> ctrl = new eGlobalCtrl;
  setCtrlKeys(ctrl->_sizeCurve, {{0, 0}, {1, 2}});
  // setDuration moves the size curve's last key from 1 to 100 and sets the other curves' editing
  // ranges to end at 100.
  ctrl->setDuration(100);
  EXPECT_EQ(ctrl->_sizeCurve._keys[1].time, 100);
  EXPECT_EQ(ctrl->_spareCurve._editRange.timeMax, 100);
  EXPECT_EQ(ctrl->_alphaCurve._editRange.timeGrid, 100);
  ctrl->advance(50);
  // At 50 the old line still holds: its slope of 2 per unit, from keys at times 0 and 1, gives 2 x
  // 50 = 100.
  EXPECT_FLOAT_EQ(ctrl->getOutputs().size, 100) << "the old line, slope 2";
  // Adding and removing a key makes the curve rebuild from its keys, 0 and 2 at times 0 and 100,
  // so time 50 reads 1.
  ctrl->_sizeCurve.addKey(100, 2);
  ctrl->_sizeCurve.removeKey(100);
  ctrl->advance(0);
  EXPECT_FLOAT_EQ(ctrl->getOutputs().size, 1) << "rebuilt with the keys";
}

TEST(GlobalCtrlTest, RecordResetsAlphaAndScaleEitherWay) {
  eRef<eGlobalCtrl> ctrl = new eGlobalCtrl;
  setCtrlKeys(ctrl->_alphaCurve, {{0, 0}, {1, 1}});
  ctrl->_duration = 300;
  ctrl->_loop = false;
  ctrl->setAlphaFactor(0.3f);
  ctrl->setSizeFactor(0.6f);
  ctrl->setScale(4);
  ctrl->advance(77);
  // Writing the record resets alpha factor and scale to 1 on the object written, not only in the
  // copy read back.
  const ArchiveBytes bytes = saved(ctrl);
  // time, 4 default curves, duration, loop, outputs, factors.
  EXPECT_EQ(bytes.size(), 12u + 8 + 4 + 4 * 85 + 4 + 1 + 7 * 4 + 1 + 4 * 4);
  EXPECT_EQ(ctrl->_alphaFactor, 1) << "after a write too";
  EXPECT_EQ(ctrl->_scale, 1);
  // The alpha curve's last key has moved from time 1 to the duration 300, which was set directly
  // above.
  EXPECT_EQ(ctrl->_alphaCurve._keys[1].time, 300);

  const eRef<eGlobalCtrl> back = loadedRef<eGlobalCtrl>(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->_time, 77);
  EXPECT_EQ(back->_duration, 300);
  EXPECT_FALSE(back->_loop);
  // After loading, the outputs hold time 0 and take the stored time 77 as their step.
  EXPECT_EQ(back->getOutputs().time, 0);
  EXPECT_EQ(back->getOutputs().step, 77);
  EXPECT_FLOAT_EQ(back->getOutputs().size, 2.4f);
  EXPECT_EQ(back->_sizeFactor, 0.6f);
  EXPECT_EQ(back->_alphaFactor, 1);
  EXPECT_EQ(back->_scale, 1);
  EXPECT_EQ(back->_alphaCurve._keys[1].time, 300);
  // The size curve's editing range also ends at the duration 300.
  EXPECT_EQ(back->_sizeCurve._editRange.timeMax, 300);
}

// A particle born at (1, 2, 3) going along +x.
eParticle testParticle(float life) {
  // Speed factor 2 and size factor 0.5 scale what the position controller computes from its
  // curves.
  eParticle p;
  p.birthPosition = ePoint3(1, 2, 3);
  p.direction = ePoint3(1, 0, 0);
  p.life = life;
  p.speedFactor = 2;
  p.sizeFactor = 0.5f;
  p.rotationSpeedFactor = 1;
  return p;
}

TEST_F(CtrlApplyTest, PositionByAgeKey) {
  eRef<ePosCtrl> pos = new ePosCtrl;
  setCtrlKeys(pos->_travelCurve, {{0, 1}, {1, 1}});
  setCtrlKeys(pos->_riseCurve, {{0, 0.5f}, {1, 0.5f}});
  setCtrlKeys(pos->_sizeCurve, {{0, 2}, {1, 4}});
  // Baking for a life of 100 gives 100 samples per table; age keys run from 0 to 65535 over the
  // life, so 32768 is the halfway point.
  pos->bake(100);
  eGlobalCtrlOutputs o;
  o.speed = 3;
  o.size = 2;
  const eParticle particles[3] = {testParticle(100), testParticle(100), testParticle(100)};
  particleAgeKeys[0] = 0;
  particleAgeKeys[1] = 32768;
  particleAgeKeys[2] = 65534;
  ePoint4 centres[3];
  pos->apply(centres, particles, o, 3);
  EXPECT_EQ(centres[0], ePoint4(1, 2, 3, 2)) << "the birth position and the first size sample";
  // Half the life: travel 0.5 x life 100 x speed 3 x factor 2; rise 0.25 x 100 x 2.
  EXPECT_FLOAT_EQ(centres[1].x, 301);
  EXPECT_FLOAT_EQ(centres[1].y, 2);
  EXPECT_FLOAT_EQ(centres[1].z, 53);
  // The size is the size curve at half life, 3, times size factor 0.5 times o.size 2.
  EXPECT_FLOAT_EQ(centres[1].w, 3);
  // Key 65534 x 100 samples >> 16 gives sample 99, a travel of 0.99. The fraction toward the
  // repeated last sample adds nothing, so x is 1 + 0.99 x 100 x 3 x 2.
  EXPECT_NEAR(centres[2].x, 1 + 0.99f * 600, 0.01f) << "the last sample and its repeat";
}

// Each fraction has its divisor: at a key whose product with the sample
// count has low bits 0xFFFF, position reads the next sample whole, colour
// 1/65536 short of it.
TEST_F(CtrlApplyTest, FractionDivisors) {
  eRef<ePosCtrl> pos = new ePosCtrl;
  setCtrlKeys(pos->_sizeCurve, {{0, 0}, {1, 3}});
  pos->bake(3);
  eRef<eColorCtrl> colour = new eColorCtrl;
  colour->_colorCurve.addKey(0, ePoint3(0, 0, 0));
  colour->_colorCurve.removeKey(0);
  colour->_colorCurve.addKey(1, ePoint3(3, 3, 3));
  colour->_colorCurve.removeKey(1);
  colour->bake(3);
  eGlobalCtrlOutputs o;
  o.size = 1;
  o.alpha = 1;
  eParticle particle = testParticle(3);
  particle.sizeFactor = 1;
  // The sample index is 0xFFFF >> 16 = 0 with a fraction of 0xFFFF. Divided by 65535 that fraction
  // is 1, so position reads size sample 1, which is 1, whole. Colour divides by 65536 and so gets
  // 65535/65536 of its sample 1.
  particleAgeKeys[0] = 21845;  // x 3 = 0xFFFF
  ePoint4 centre, tint;
  pos->apply(&centre, &particle, o, 1);
  colour->apply(&tint, o, 1);
  EXPECT_EQ(centre.w, 1);
  EXPECT_FLOAT_EQ(tint.x, 65535.0f / 65536);
}

TEST_F(CtrlApplyTest, LongLifeReadsItsOwnSample) {
  // 65534 x 40000 overflows 32 bits: the sample must still be 39998.78.
  eRef<ePosCtrl> pos = new ePosCtrl;
  setCtrlKeys(pos->_sizeCurve, {{0, 0}, {1, 40000}});
  pos->bake(40000);
  eGlobalCtrlOutputs o;
  o.size = 1;
  eParticle particle = testParticle(40000);
  particle.sizeFactor = 1;
  particleAgeKeys[0] = 65534;
  ePoint4 centre;
  pos->apply(&centre, &particle, o, 1);
  EXPECT_NEAR(centre.w, 39998 + 51072.0f / 65535, 0.01f);
}

TEST_F(CtrlApplyTest, ColourRepeatsOverTheLife) {
  eRef<eColorCtrl> colour = new eColorCtrl;
  e3fCtrl& curve = colour->_colorCurve;
  curve.addKey(0, ePoint3(0, 0, 0));
  curve.removeKey(0);
  curve.addKey(1, ePoint3(1, 0.5f, 0.25f));
  curve.removeKey(1);
  setCtrlKeys(colour->_alphaCurve, {{0, 1}, {1, 0}});
  // With repeat 2 each key is doubled before it indexes the table: 32767 gives 65534 (the end of
  // the cycle), 32768 gives 65536 (which wraps to 0) and 16384 gives 32768 (the middle).
  colour->_repeat = 2;
  colour->bake(100);
  eGlobalCtrlOutputs o;
  o.alpha = 0.5f;
  particleAgeKeys[0] = 32767;
  particleAgeKeys[1] = 32768;
  particleAgeKeys[2] = 16384;
  ePoint4 tints[3];
  colour->apply(tints, o, 3);
  EXPECT_NEAR(tints[0].x, 0.99f, 1e-6f) << "the curve's end";
  EXPECT_NEAR(tints[0].z, 0.2475f, 1e-6f);
  // Alpha at the end of its 1 to 0 line is about 0.01, and 0.01 times o.alpha 0.5 is 0.005.
  EXPECT_NEAR(tints[0].w, 0.005f, 1e-6f);
  EXPECT_EQ(tints[1], ePoint4(0, 0, 0, 0.5f)) << "its start again";
  EXPECT_NEAR(tints[2].y, 0.25f, 1e-6f) << "a quarter of the life is half the cycle";
  // Keys times a large repeat wrap in 64 bits, not in 32.
  colour->_repeat = 0x7FFFFFFF;
  // 3 x 0x7FFFFFFF = 0x17FFFFFFD, whose low 16 bits, 0xFFFD, read near the table's end just as key
  // 32767 did above.
  particleAgeKeys[0] = 3;
  colour->apply(tints, o, 1);
  EXPECT_NEAR(tints[0].x, 0.99f, 1e-6f) << "k = 0xFFFD";
}

TEST_F(CtrlApplyTest, RotationAngles) {
  eRef<eRotCtrl> rot = new eRotCtrl;
  rot->bake(4);  // speed 1: the table holds 0, 0.25, 0.5, 0.75
  eParticle particles[4] = {testParticle(4), testParticle(4), testParticle(4), testParticle(4)};
  // Every particle starts at age 180, and key 32768 makes each of them read the table's 0.5.
  for (eParticle& p : particles) p.age = 180;
  particles[1].rotationPhase = 8192;
  particles[2].age = 1e30f;
  particles[3].age = std::numeric_limits<float>::quiet_NaN();
  particles[3].rotationPhase = 0x100000 - 1;
  for (int32_t i = 0; i < 4; ++i) particleAgeKeys[i] = 32768;
  ePoint4 rotations[4];
  rot->apply(rotations, particles, 4);
  // 0.5 x 180 = 90 degrees: 16384 units, doubled.
  EXPECT_NEAR(rotations[0].z, 0, 1e-6f);
  EXPECT_EQ(rotations[0].w, -1);
  // (16384 + 8192) x 2 = 49152.
  EXPECT_EQ(rotations[1].z, -1);
  EXPECT_NEAR(rotations[1].w, 0, 1e-6f);
  // Even a huge age must give a finite sine and cosine on the unit circle.
  EXPECT_TRUE(std::isfinite(rotations[2].z) && std::isfinite(rotations[2].w));
  EXPECT_NEAR(rotations[2].z * rotations[2].z + rotations[2].w * rotations[2].w, 1, 1e-5f);
  // No number turns by the phase alone: (0xFFFFF x 2) & 0xFFFF = 65534.
  EXPECT_EQ(rotations[3].z, sinCos16(65534).sin);
  EXPECT_EQ(rotations[3].w, sinCos16(65534).cos);

  // fillIdentity writes sine 0 and cosine 1 into the first 3 entries only.
  eRotCtrl::fillIdentity(rotations, 3);
  EXPECT_EQ(rotations[0].z, 0);
  EXPECT_EQ(rotations[2].w, 1);
  EXPECT_EQ(rotations[3].w, sinCos16(65534).cos) << "beyond the count untouched";
}

TEST_F(CtrlApplyTest, OscillationAddsToTheCentre) {
  eRef<eOscilationCtrl> wobble = new eOscilationCtrl;
  setCtrlKeys(wobble->_amplitudeX, {{0, 2}, {1, 2}});
  setCtrlKeys(wobble->_amplitudeY, {{0, 3}, {1, 3}});
  setCtrlKeys(wobble->_angularSpeedY, {{0, 2}, {1, 2}});
  wobble->bake(360);
  const eParticle particle = testParticle(360);
  particleAgeKeys[0] = 16384;  // a quarter: phases 90 and 180 degrees
  ePoint4 centre(10, 20, 30, 1);
  wobble->apply(&centre, &particle, 1);
  // At the quarter-life phases x gains its amplitude of 2 and y loses its amplitude of 3.
  EXPECT_FLOAT_EQ(centre.x, 12);
  EXPECT_FLOAT_EQ(centre.y, 17);
  EXPECT_EQ(centre.z, 30);
  EXPECT_EQ(centre.w, 1);
}

// Each record: what the writer puts down, and what a reader makes of it.
TEST(ParticleCtrlArchiveTest, RecordsRoundTrip) {
  eRef<eColorCtrl> colour = new eColorCtrl;
  colour->_repeat = 3;
  colour->_spareColor = ePoint4(1, 2, 3, 4);
  colour->setAdditive(true);
  const ArchiveBytes colourBytes = saved(colour);
  EXPECT_EQ(colourBytes.size(), 12u + 8 + 85 + (4 + 2 * 16 + 4 + 32 + 4 + 1 + 4) + 4 + 16 + 1);
  const eRef<eColorCtrl> colourBack = loadedRef<eColorCtrl>(colourBytes);
  ASSERT_TRUE(colourBack);
  EXPECT_EQ(colourBack->_repeat, 3);
  EXPECT_EQ(colourBack->_spareColor, ePoint4(1, 2, 3, 4));
  EXPECT_TRUE(colourBack->_additive);

  // Loaded turns and wobbles take the editing ranges of new ones.
  eRef<eRotCtrl> rot = new eRotCtrl;
  // valueMax is set to 5 before the save, yet the loaded curve has 1024 with a grid of 64, while
  // its keys come through unchanged.
  rot->_speedCurve._editRange.valueMax = 5;
  setCtrlKeys(rot->_speedCurve, {{0, 7}, {1, 9}});
  const eRef<eRotCtrl> rotBack = loadedRef<eRotCtrl>(saved(rot));
  ASSERT_TRUE(rotBack);
  EXPECT_EQ(rotBack->_speedCurve._editRange.valueMax, 1024);
  EXPECT_EQ(rotBack->_speedCurve._editRange.valueGrid, 64);
  EXPECT_EQ(rotBack->_speedCurve._keys[1].value, 9);
  eRef<eOscilationCtrl> wobble = new eOscilationCtrl;
  wobble->_angularSpeedY._editRange.timeGrid = 0.1f;
  setCtrlKeys(wobble->_angularSpeedY, {{0, 6}, {1, 6}});
  const eRef<eOscilationCtrl> wobbleBack = loadedRef<eOscilationCtrl>(saved(wobble));
  ASSERT_TRUE(wobbleBack);
  // timeGrid 0.1 likewise comes back as 1, and the constant 6 line still evaluates to 6.
  EXPECT_EQ(wobbleBack->_angularSpeedY._editRange.timeGrid, 1);
  EXPECT_EQ(wobbleBack->_angularSpeedY.evaluate(0.5f), 6);
}

// Before version 59 a position record held a fourth curve between rise and
// size, which a reader drops.
TEST(ParticleCtrlArchiveTest, OldPositionRecordDropsItsExtraCurve) {
  eLinearCtrl travel, rise, extra, size;
  setCtrlKeys(travel, {{0, 1}, {1, 2}});
  setCtrlKeys(rise, {{0, 3}, {1, 4}});
  setCtrlKeys(extra, {{0, 5}, {0.5f, 6}, {1, 7}});
  setCtrlKeys(size, {{0, 8}, {1, 9}});
  for (const int32_t version : {58, 59}) {
    // Each pass writes a record by hand at one version: tag 0, then the type id, then the curves,
    // with the extra curve written only at 58.
    eArchive ar;
    ar.beginSave(version, false);
    int32_t tag = 0;
    uint32_t id = ePosCtrl::typeInfo.id;
    ar.serialize(tag);
    ar.serialize(id);
    for (eLinearCtrl* curve : {&travel, &rise, &extra, &size})
      if (curve != &extra || version == 58) curve->serialize(ar);
    ar.SaveClose();
    // Both versions must give rise's keys in rise and size's two keys in size, so none of the
    // extra curve's three keys end up in either.
    const eRef<ePosCtrl> pos = loadedRef<ePosCtrl>(ArchiveBytes(ar.data(), ar.data() + ar.length()), 58, 137);
    ASSERT_TRUE(pos) << version;
    EXPECT_EQ(pos->_riseCurve._keys[1].value, 4) << version;
    EXPECT_EQ(pos->_sizeCurve._keys.count, 2) << version;
    EXPECT_EQ(pos->_sizeCurve._keys[1].value, 9) << version;
  }
}

TEST_F(CtrlDeathTest, ApplyBeforeBakeIsFatal) {
  // A loaded controller holds the tables as stored, of any length.
  eRef<ePosCtrl> pos = new ePosCtrl;
  // Travel and rise are baked with 10 entries each and size is not baked at all; apply must then
  // end the process with the named message.
  pos->_travelCurve.bake(10, true);
  pos->_riseCurve.bake(10, true);
  const eParticle particle = testParticle(10);
  ePoint4 centre;
  EXPECT_DEATH(pos->apply(&centre, &particle, eGlobalCtrlOutputs{}, 1), "ePosCtrl::apply\\(\\): tables not baked");
  eRef<eRotCtrl> rot = new eRotCtrl;
  // A rotation controller that was never baked fails the same way.
  EXPECT_DEATH(rot->apply(&centre, &particle, 1), "eRotCtrl::apply\\(\\): tables not baked");
}

}  // namespace
