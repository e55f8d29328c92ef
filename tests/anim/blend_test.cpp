/*
 * Checks eMultiCtrl, which holds one child controller per track and, when evaluated against a
 * player, takes each state's own track's child and fades newer states in over the result of older
 * ones by their weights. blendOf builds a float blend from a list of children. Further tests check
 * the blend rule of each value type, the blending of changes, the fallbacks for missing children,
 * when a blend counts as animated, and sameness, signature, dump and cloning.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "anim/MultiCtrl.h"
#include "core/lang/Cloner.h"
#include "ctrl_fixtures.h"

using namespace ctrltest;

namespace {

// Children are appended in order, so entry i serves track i, and null children stay in the list as
// empty entries.
eRef<eMultiCtrl<eFloatCtrl>> blendOf(std::initializer_list<eCtrl<float>*> children) {
  eRef<eMultiCtrl<eFloatCtrl>> multi = new eMultiCtrl<eFloatCtrl>;
  for (eCtrl<float>* c : children) multi->_ctrls.append(c);
  return multi;
}

TEST(BlendTest, EachStateEvaluatesItsTracksChildOnly) {
  eRef<CountingCtrl> c0 = new CountingCtrl(0), c1 = new CountingCtrl(1), c2 = new CountingCtrl(2);
  eRef<eMultiCtrl<eFloatCtrl>> multi = blendOf({c0, c1, c2});
  eAnimate p;
  // A single state on track 2 calls child 2 once and leaves the other children uncalled.
  playStates(p, {2}, {});
  EXPECT_EQ(multi->evaluate(&p), 2);
  EXPECT_EQ(c0->calls + c1->calls, 0);
  EXPECT_EQ(c2->calls, 1);
  EXPECT_EQ(multi->evaluate(5.0f), 0) << "a time alone takes child 0";
}

TEST(BlendTest, NewerStatesFadeInOverOlderOnes) {
  // With children 0, 10 and 20, the first row gives 0 × 0.75 + 10 × 0.25 = 2.5, and the second, at
  // weight 1, gives 10; the third gives (0 × 0.5 + 10 × 0.5) × 0.5 + 20 × 0.5 = 12.5.
  const struct {
    std::initializer_list<int32_t> tracks;
    std::initializer_list<float> weights;
    float expected;
  } cases[] = {
      {{0, 1}, {0.3f, 0.25f}, 2.5f},
      {{0, 1}, {0.3f, 1}, 10},
      {{0, 1, 2}, {0.9f, 0.5f, 0.5f}, 12.5f},  // the oldest weight is not used
  };
  eRef<eMultiCtrl<eFloatCtrl>> multi = blendOf({new CountingCtrl(0), new CountingCtrl(10), new CountingCtrl(20)});
  for (const auto& c : cases) {
    eAnimate p;
    playStates(p, c.tracks, c.weights);
    EXPECT_FLOAT_EQ(multi->evaluate(&p), c.expected) << c.tracks.size() << " states";
  }
}

TEST(BlendTest, EveryValueTypeBlendsByItsOwnRule) {
  eAnimate p;
  // Two states, with the newer one at weight 0.5, so every rule below gives the value halfway
  // between child 0 and child 1.
  playStates(p, {0, 1}, {1, 0.5f});
  const float s = std::sqrt(0.5f);

  eRef<ePoint3Track> p0 = new ePoint3Track, p1 = new ePoint3Track;
  p1->_constValue = ePoint3(2, 4, -6);
  eRef<eMultiCtrl<ePoint3Ctrl>> points = new eMultiCtrl<ePoint3Ctrl>;
  points->_ctrls.append(p0.get());
  points->_ctrls.append(p1.get());
  // Halfway between the origin and (2, 4, -6) is (1, 2, -3).
  EXPECT_EQ(points->evaluate(&p), ePoint3(1, 2, -3));

  eRef<eRotationTrack> r0 = new eRotationTrack, r1 = new eRotationTrack;
  r0->_constValue = eQuat::identity();
  r1->_constValue = eQuat(0, 0, s, s);
  eRef<eMultiCtrl<eRotationCtrl>> rotations = new eMultiCtrl<eRotationCtrl>;
  rotations->_ctrls.append(r0.get());
  rotations->_ctrls.append(r1.get());
  // Half of a quarter turn about z is an eighth turn, so the components are the sine and cosine of
  // π/8.
  const eQuat half = rotations->evaluate(&p);
  EXPECT_NEAR(half.z, std::sin(M_PI / 8), 1e-6) << "spherical, not linear";
  EXPECT_NEAR(half.w, std::cos(M_PI / 8), 1e-6);

  struct Fixed : eCtrl<eSRP> {
    explicit Fixed(const eSRP& v) : v(v) {}
    eSRP evaluate(float) const override { return v; }
    using eCtrl<eSRP>::evaluate;
    eSRP v;
  };
  eRef<eMultiCtrl<eSRPCtrl>> transforms = new eMultiCtrl<eSRPCtrl>;
  transforms->_ctrls.append(new Fixed(eSRP::identity()));
  transforms->_ctrls.append(new Fixed({eQuat(0, 0, s, s), ePoint3(4, 0, 0), 3}));
  const eSRP t = transforms->evaluate(&p);
  // Position 4 halves to 2, and scale blends from 1 to 3, giving 2.
  EXPECT_EQ(t.position, ePoint3(2, 0, 0));
  EXPECT_FLOAT_EQ(t.scale, 2);
  EXPECT_NEAR(t.rotation.z, std::sin(M_PI / 8), 1e-6);

  // A quarter of the newer state: each rule gives the newer value that share.
  eAnimate quarter;
  playStates(quarter, {0, 1}, {1, 0.25f});
  EXPECT_EQ(points->evaluate(&quarter), ePoint3(0.5f, 1, -1.5f));
  const eQuat q = rotations->evaluate(&quarter);
  EXPECT_NEAR(q.z, std::sin(M_PI / 16), 1e-6);
  EXPECT_NEAR(q.w, std::cos(M_PI / 16), 1e-6);
  const eSRP tq = transforms->evaluate(&quarter);
  EXPECT_EQ(tq.position, ePoint3(1, 0, 0));
  EXPECT_FLOAT_EQ(tq.scale, 1.5f);
  EXPECT_NEAR(tq.rotation.z, std::sin(M_PI / 16), 1e-6);
}

TEST(BlendTest, ChangesBlendLikeValues) {
  struct Linear : eCtrl<float> {
    explicit Linear(float rate) : rate(rate) {}
    float evaluate(float t) const override { return rate * t; }
    using eCtrl<float>::evaluate;
    float rate;
  };
  eRef<eMultiCtrl<eFloatCtrl>> multi = blendOf({new Linear(1), new Linear(3)});
  eAnimate p;
  playStates(p, {0, 1}, {1, 0.5f});
  // After the advance, child 0 has changed by 2 × 1 = 2 and child 1 by 2 × 3 = 6, and the two
  // changes are blended with the newer state's current weight.
  p.advance(2);
  const float w = p.newestState()->w;  // the fade moved on with the advance
  EXPECT_FLOAT_EQ(multi->evaluateDelta(&p), (1 - w) * 2 + w * 6);
  EXPECT_FLOAT_EQ(multi->evaluateDelta(p.newestState()), 6) << "one state: its own track's child";
}

// A state whose track has no child, and a list without children.
TEST(BlendTest, MissingChildrenFallBackToChildZeroOrTheRestValue) {
  // Entry 1 is null, so any state whose track has no usable entry falls back to child 0, whose
  // value is 4.
  eRef<eMultiCtrl<eFloatCtrl>> multi = blendOf({new CountingCtrl(4), nullptr});
  eAnimate p;
  playStates(p, {1}, {});
  EXPECT_EQ(multi->evaluate(&p), 4) << "an empty entry";
  playStates(p, {3}, {});
  EXPECT_EQ(multi->evaluate(&p), 4) << "past the list";
  eRef<eMultiCtrl<eRotationCtrl>> empty = new eMultiCtrl<eRotationCtrl>;
  // A blend with no children returns the identity, and its change is the all-zero quaternion.
  EXPECT_EQ(empty->evaluate(&p), eQuat::identity());
  EXPECT_EQ(empty->evaluate(1.0f), eQuat::identity());
  EXPECT_EQ(empty->evaluateDelta(&p), eQuat(0, 0, 0, 0));
  EXPECT_FALSE(empty->isAnimated());
  eAnimate idle;
  EXPECT_EQ(multi->evaluate(&idle), 4) << "no state: child 0 at time 0";
}

TEST(BlendTest, AnimatedWhenAChildMovesOrTheChildrenDiffer) {
  // Two children with equal constant values do not animate the blend; a difference between the
  // children or a keyed child does.
  EXPECT_FALSE(blendOf({new CountingCtrl(1), new CountingCtrl(1)})->isAnimated());
  EXPECT_TRUE(blendOf({new CountingCtrl(1), new CountingCtrl(2)})->isAnimated());
  EXPECT_TRUE(blendOf({new CountingCtrl(1), floatTrack({{0, 1}})})->isAnimated());
  EXPECT_TRUE(blendOf({floatTrack({{0, 1}})})->isAnimated());
}

TEST(BlendTest, SameSignatureDumpAndClone) {
  eRef<eFloatTrack> a = floatTrack({{0, 1}}), b = floatTrack({{0, 2}});
  eRef<eMultiCtrl<eFloatCtrl>> multi = blendOf({a, b});
  // Sameness requires the same children, in the same order and with equal contents; a different
  // count, a swapped order or another class fails.
  EXPECT_TRUE(multi->isSame(blendOf({floatTrack({{0, 1}}), floatTrack({{0, 2}})})));
  EXPECT_FALSE(multi->isSame(blendOf({a})));
  EXPECT_FALSE(multi->isSame(blendOf({b, a})));
  EXPECT_FALSE(multi->isSame(a));
  EXPECT_FALSE(multi->isSame(nullptr));

  // Recomputes the expected signature: a seed made from the child count of 2, then, for each child
  // in order, the running value is rotated by 16 bits and xored with that child's signature.
  uint32_t h = (2u + 0x1DF8DCD4u) ^ 0x9010u;
  h = a->signature() ^ ((h << 16) | (h >> 16));
  h = b->signature() ^ ((h << 16) | (h >> 16));
  EXPECT_EQ(multi->signature(), h);
  eRef<eMultiCtrl<eSRPCtrl>> transforms = new eMultiCtrl<eSRPCtrl>;
  // The empty transform blend's signature starts from a count of 0, with no child to fold in.
  EXPECT_EQ(transforms->signature(), uint32_t(0u - 0x10391960u) ^ 0x9010u);

  std::ostringstream os;
  multi->dump(os, 1);
  EXPECT_EQ(os.str(),
            " [eMultiCtrl<eFloatCtrl>]2 keys\n"
            "   [eLeafCtrl<eFloatKey>]\n"
            "   [eLeafCtrl<eFloatKey>]\n");

  // The clone shares the children instead of copying them, so b is held three times: by b itself,
  // by the entry in multi and by the entry in the copy.
  eCloner cloner(1);
  eRef<eMultiCtrl<eFloatCtrl>> copy = cloner.cloneAs(multi.get());
  ASSERT_EQ(copy->_ctrls.count, 2);
  EXPECT_EQ(copy->_ctrls[1].get(), b.get()) << "children are shared";
  EXPECT_EQ(b->refCount(), 3);
}

}  // namespace
