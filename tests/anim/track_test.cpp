#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "anim/LeafCtrl.h"
#include "core/lang/Cloner.h"
#include "ctrl_fixtures.h"

using namespace ctrltest;

namespace {

float length(const eQuat& q) { return std::sqrt(q.lengthSquared()); }

TEST(TrackTest, OutOfRangeModes) {
  const struct {
    int32_t mode;
    float time, expected;
  } cases[] = {
      {ORT_CLAMP, -5, 0},         {ORT_CLAMP, 15, 10},        {ORT_CLAMP, 5, 5},
      {ORT_CYCLE, 15, 5},         {ORT_CYCLE, -5, 5},         {ORT_CYCLE, 10, 0},
      {ORT_LOOP, 15, 5},          {ORT_PING_PONG, 15, 5},     {ORT_PING_PONG, 10, 10},
      {ORT_PING_PONG, 30, 10},    {ORT_PING_PONG, 25, 5},     {ORT_PING_PONG, -5, 5},
      // At 7 and 3 of the span (eased: no tangents), where cycling would be at 3 and 7.
      {ORT_PING_PONG, 13, 7.84f}, {ORT_PING_PONG, -3, 2.16f},
      {ORT_RELATIVE_REPEAT, 25, 25}, {ORT_RELATIVE_REPEAT, -5, -5},
      // No mode: inside the range as is; at or after the last key its value.
      {7, 5, 5},                  {7, 12, 10},
  };
  for (const auto& c : cases) {
    eRef<eFloatTrack> track = floatTrack({{0, 0}, {10, 10}}, c.mode, c.mode);
    EXPECT_FLOAT_EQ(track->evaluate(c.time), c.expected) << "mode " << c.mode << " at " << c.time;
  }
  // Linear: along the end keys' tangents; before the first key the time runs backwards.
  eRef<eFloatTrack> linear = floatTrack({{0, 0, 1, 0}, {10, 10, 0, 1}}, ORT_LINEAR, ORT_LINEAR);
  EXPECT_FLOAT_EQ(linear->evaluate(-2), 2);
  EXPECT_FLOAT_EQ(linear->evaluate(12), 12);
  // The first key's own time takes the before-mode: clamped there, cycling after.
  eRef<eFloatTrack> mixed = floatTrack({{0, 0, 1, 0}, {10, 10, 0, 1}}, ORT_LINEAR, ORT_CYCLE);
  EXPECT_FLOAT_EQ(mixed->evaluate(-2), 2);
  EXPECT_FLOAT_EQ(mixed->evaluate(12), mixed->evaluate(2));
}

TEST(TrackTest, HermiteUsesTheTangentsUnscaled) {
  // u = 0.5: weights 0.5, 0.5, 0.125 (out-tangent of a), -0.125 (in-tangent of b).
  eRef<eFloatTrack> track = floatTrack({{0, 0, 0, 4}, {10, 10, 8, 0}});
  EXPECT_FLOAT_EQ(track->evaluate(5), 5 + 0.125f * 4 - 0.125f * 8);
  EXPECT_FLOAT_EQ(track->evaluate(0.0f), 0);
  EXPECT_FLOAT_EQ(track->evaluate(10), 10);
}

TEST(TrackTest, FindKeyIsTheLastKeyAtOrBefore) {
  eRef<eFloatTrack> track = floatTrack({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
  EXPECT_EQ(track->findKey(2.5f), 2);
  EXPECT_EQ(track->findKey(3), 3);
  EXPECT_EQ(track->findKey(-1), 0);
  EXPECT_EQ(track->findKey(0.0f), 0);
  // Among keys of one time the first that the search meets.
  eRef<eFloatTrack> ties = floatTrack({{0, 0}, {5, 1}, {5, 2}, {5, 3}, {10, 4}});
  EXPECT_EQ(ties->findKey(5), 2);
}

// Keys at one time leave no span: the left key's value (with the relative
// repeat's offset), never a division by zero.
TEST(TrackTest, KeysAtOneTimeGiveTheLeftValue) {
  for (int32_t mode : {ORT_CYCLE, ORT_LOOP, ORT_PING_PONG, ORT_RELATIVE_REPEAT}) {
    eRef<eFloatTrack> track = floatTrack({{5, 1}, {5, 2}}, mode, mode);
    for (float t : {7.0f, 5.0f, -3.0f}) EXPECT_EQ(track->evaluate(t), 1) << mode << " at " << t;
  }
  eRef<eFloatTrack> ties = floatTrack({{0, 0}, {5, 1}, {5, 2}, {5, 3}, {10, 4}}, ORT_CLAMP, ORT_RELATIVE_REPEAT);
  EXPECT_EQ(ties->evaluate(5), 2);
  EXPECT_EQ(ties->evaluate(15), 2 + 4) << "one cycle on: the first-to-last change added";
}

TEST(TrackTest, KeyCountDecidesConstantAndAnimation) {
  eRef<eFloatTrack> none = floatTrack({});
  none->_constValue = 2.5f;
  EXPECT_EQ(none->evaluate(-100), 2.5f);
  EXPECT_EQ(none->evaluate(100), 2.5f);
  EXPECT_FALSE(none->isAnimated());
  eRef<eFloatTrack> one = floatTrack({{3, 7}}, ORT_LINEAR, ORT_RELATIVE_REPEAT);
  EXPECT_EQ(one->evaluate(-100), 7);
  EXPECT_EQ(one->evaluate(100), 7);
  EXPECT_TRUE(one->isAnimated());
}

TEST(TrackTest, PointTracksInterpolatePerComponent) {
  eRef<ePoint3Track> track = new ePoint3Track;
  track->_keys.append(key(0.0f, ePoint3(0, 0, 0)));
  track->_keys.append(key(10.0f, ePoint3(10, -20, 4)));
  track->_outOfRangeAfter = ORT_RELATIVE_REPEAT;
  const ePoint3 mid = track->evaluate(5);
  EXPECT_FLOAT_EQ(mid.x, 5);
  EXPECT_FLOAT_EQ(mid.y, -10);
  EXPECT_FLOAT_EQ(mid.z, 2);
  const ePoint3 later = track->evaluate(25);
  EXPECT_FLOAT_EQ(later.y, -10 - 40);
}

TEST(TrackTest, RotationsAreUnitExceptForTheRepeatOffset) {
  const float s = std::sqrt(0.5f);
  eRef<eRotationTrack> track = new eRotationTrack;
  // Control quaternions equal to the ends make a plain blend of two rotations.
  track->_keys.append(key(0.0f, eQuat::identity(), eQuat::identity(), eQuat::identity()));
  track->_keys.append(key(10.0f, eQuat(0, 0, s, s), eQuat(0, 0, s, s), eQuat(0, 0, s, s)));
  for (float t : {1.0f, 2.5f, 5.0f, 9.0f}) EXPECT_NEAR(length(track->evaluate(t)), 1, 1e-6) << t;
  const eQuat half = track->evaluate(5);
  EXPECT_NEAR(half.z, std::sin(float(M_PI) / 8), 1e-6);
  // Elsewhere in the span the Bezier weights, not the time, share the turn.
  const struct {
    float time, z, w;
  } along[] = {{1, 0.0199587f, 0.9998008f}, {2.5f, 0.1150159f, 0.9933637f}, {9, 0.6928530f, 0.7210789f}};
  for (const auto& a : along) {
    const eQuat q = track->evaluate(a.time);
    EXPECT_NEAR(q.z, a.z, 1e-6) << a.time;
    EXPECT_NEAR(q.w, a.w, 1e-6) << a.time;
  }

  track->_outOfRangeAfter = ORT_RELATIVE_REPEAT;
  const eQuat on = track->evaluate(15);  // one cycle: plus (value 1 - value 0)
  const eQuat q = track->evaluate(5);
  EXPECT_FLOAT_EQ(on.z, q.z + s);
  EXPECT_FLOAT_EQ(on.w, q.w + s - 1);
  EXPECT_GT(length(on), 1.01f);
}

// The first key's out-control and the second key's in-control pull the
// curve: a half turn as the first's out-control, the identity as the
// second's in-control.
TEST(TrackTest, RotationControlsOtherThanTheKeysPullTheCurve) {
  const float s = std::sqrt(0.5f);
  eRef<eRotationTrack> track = new eRotationTrack;
  track->_keys.append(key(0.0f, eQuat::identity(), eQuat(s, 0, 0, s), eQuat(0, 0, 1, 0)));
  track->_keys.append(key(10.0f, eQuat(0, 0, s, s), eQuat::identity(), eQuat(0, s, 0, s)));
  const struct {
    float time, z, w;
  } cases[] = {{2.5f, 0.6024572f, 0.7981512f}, {5, 0.6187154f, 0.7856152f}};
  for (const auto& c : cases) {
    const eQuat q = track->evaluate(c.time);
    EXPECT_EQ(q.x, 0) << c.time;
    EXPECT_EQ(q.y, 0) << c.time;
    EXPECT_NEAR(q.z, c.z, 1e-6) << c.time;
    EXPECT_NEAR(q.w, c.w, 1e-6) << c.time;
  }
}

TEST(TrackTest, RotationsExtendByTurningTheTangentPerTimeUnit) {
  const float s = std::sqrt(0.5f);
  eRef<eRotationTrack> track = new eRotationTrack;
  track->_outOfRangeBefore = track->_outOfRangeAfter = ORT_LINEAR;
  // A quarter turn about z per time unit after the last key.
  track->_keys.append(key(0.0f, eQuat::identity(), eQuat(0, 0, s, s), eQuat::identity()));
  track->_keys.append(key(10.0f, eQuat::identity(), eQuat::identity(), eQuat(0, 0, s * 2, s * 2)));
  // The binary half angle 8191 of the tangent, doubled, times the time.
  const eQuat after = track->evaluate(11);
  const double h = 8191 * 2 * M_PI / 65536;
  EXPECT_NEAR(after.z, std::sin(h), 1e-6);
  EXPECT_NEAR(after.w, 1 + std::cos(h), 1e-6) << "the key's value plus the step, unnormalised";
  const eQuat before = track->evaluate(-1);
  EXPECT_NEAR(before.z, std::sin(h), 1e-6) << "before the first key the time difference counts up";
  // A free-running clock far from the keys stays a number (no overflowing angle).
  const eQuat far = track->evaluate(1e9f);
  const eQuat step{far.x, far.y, far.z, far.w - 1};
  EXPECT_NEAR(length(step), 1, 1e-5);
}

TEST(TrackTest, SameWithinTheTolerancesOfEachType) {
  auto f = [](float time, float value) { return floatTrack({{0, 0}, {time, value}}); };
  eRef<eFloatTrack> base = f(1, 1);
  EXPECT_TRUE(base->isSame(base));
  EXPECT_TRUE(base->isSame(f(1, 1.0005f)));
  EXPECT_FALSE(base->isSame(f(1, 1.002f)));
  EXPECT_FALSE(base->isSame(f(1.00001f, 1))) << "times compare exactly";
  EXPECT_FALSE(base->isSame(nullptr));
  EXPECT_FALSE(base->isSame(floatTrack({{0, 0}, {1, 1}}, ORT_CYCLE)));
  EXPECT_FALSE(base->isSame(floatTrack({{0, 0}, {1, 1}}, 0, ORT_CYCLE)));
  EXPECT_FALSE(base->isSame(floatTrack({{0, 0}, {1, 1}, {2, 2}})));
  EXPECT_FALSE(base->isSame(floatTrack({{0, 0}, {1, 1, 0.01f}})));
  EXPECT_EQ(base->signature(), f(1, 1.0005f)->signature());
  eRef<ePoint3Track> other = new ePoint3Track;
  EXPECT_FALSE(base->isSame(other));

  eRef<eFloatTrack> c1 = floatTrack({}), c2 = floatTrack({});
  c1->_constValue = 2;
  c2->_constValue = 2.0009f;
  EXPECT_TRUE(c1->isSame(c2)) << "without keys the constants compare";
  c2->_constValue = 2.0015f;
  EXPECT_FALSE(c1->isSame(c2));

  auto p = [](float y) {
    eRef<ePoint3Track> t = new ePoint3Track;
    t->_keys.append(key(0.0f, ePoint3(0, y, 0)));
    return t;
  };
  EXPECT_TRUE(p(1)->isSame(p(1.01f)));
  EXPECT_FALSE(p(1)->isSame(p(1.011f)));
  auto r = [](float w) {
    eRef<eRotationTrack> t = new eRotationTrack;
    t->_keys.append(key(0.0f, eQuat(0, 0, 0, w)));
    return t;
  };
  EXPECT_TRUE(r(1)->isSame(r(1.00009f)));
  EXPECT_FALSE(r(1)->isSame(r(1.0002f)));
}

TEST(TrackTest, SignatureMixesKeyCountAndBeforeModeOnly) {
  eRef<eFloatTrack> track = floatTrack({{0, 0}, {1, 1}, {2, 2}}, ORT_PING_PONG, ORT_CYCLE);
  EXPECT_EQ(track->signature(), 0x02F4A5FCu);
  track->_outOfRangeAfter = ORT_CLAMP;
  EXPECT_EQ(track->signature(), 0x02F4A5FCu);
  eRef<ePoint3Track> points = new ePoint3Track;
  EXPECT_EQ(points->signature(), 0x08D49134u | 0xA001u);
  eRef<eRotationTrack> rotations = new eRotationTrack;
  EXPECT_EQ(rotations->signature(), 0x0BC616F0u | 0xA001u);
}

TEST(TrackTest, DumpShowsTheConstantOfTracksWithoutKeys) {
  std::ostringstream os;
  eRef<eFloatTrack> none = floatTrack({});
  none->_constValue = 2.5f;
  none->dump(os, 2);
  eRef<ePoint3Track> points = new ePoint3Track;
  points->_constValue = ePoint3(1, 2, 3);
  points->dump(os, 0);
  floatTrack({{0, 1}})->dump(os, 1);
  EXPECT_EQ(os.str(),
            "  [eLeafCtrl<eFloatKey>]const value: 2.5\n"
            "[eLeafCtrl<ePoint3Key>]const value: (1, 2, 3)\n"
            " [eLeafCtrl<eFloatKey>]\n");
}

TEST(TrackTest, KeysCountedAndClonesOwnTheirKeys) {
  const int32_t keys = eKeyBase::IC, ctrls = eCtrlBase::IC;
  {
    eRef<eFloatTrack> track = floatTrack({{0, 0}, {10, 10}}, ORT_CYCLE, ORT_PING_PONG);
    track->_constValue = 4;
    EXPECT_EQ(eKeyBase::IC, keys + 2);
    {
      eFloatKey temporary;
      eFloatKey copy(temporary);
      EXPECT_EQ(eKeyBase::IC, keys + 4);
    }
    eCloner cloner(1);
    eRef<eFloatTrack> copy = cloner.cloneAs(track.get());
    EXPECT_EQ(eKeyBase::IC, keys + 4);
    EXPECT_TRUE(copy->isSame(track));
    EXPECT_EQ(copy->_constValue, 4);
    copy->_keys[1].value = 20;
    EXPECT_EQ(track->evaluate(5), 5) << "the source keeps its own keys";
    copy->_keys.remove(0);
    EXPECT_EQ(eKeyBase::IC, keys + 3);
  }
  EXPECT_EQ(eKeyBase::IC, keys);
  EXPECT_EQ(eCtrlBase::IC, ctrls);
}


TEST(TrackTest, RotationExtensionsTurnInProportionToTheTimePastTheEnds) {
  const float s = std::sqrt(0.5f);
  eRef<eRotationTrack> track = new eRotationTrack;
  track->_outOfRangeBefore = track->_outOfRangeAfter = ORT_LINEAR;
  track->_keys.append(key(0.0f, eQuat::identity(), eQuat(0, 0, s, s), eQuat::identity()));
  track->_keys.append(key(10.0f, eQuat::identity(), eQuat::identity(), eQuat(0, 0, s, s)));
  // The tangent's angle 16382 (its half angle 8191, doubled) times the time
  // past the end, truncated; the quaternion's half of that, unnormalised on
  // top of the key's identity.
  const struct {
    float time;
    int32_t half;
  } cases[] = {{11, 8191}, {12.5f, 40955 / 2}, {-1, 8191}, {-3, 49146 / 2}};
  for (const auto& c : cases) {
    const eQuat q = track->evaluate(c.time);
    const double h = c.half * M_PI / 32768;
    EXPECT_NEAR(q.z, std::sin(h), 1e-6) << c.time;
    EXPECT_NEAR(q.w, 1 + std::cos(h), 1e-6) << c.time;
  }
}

}  // namespace
