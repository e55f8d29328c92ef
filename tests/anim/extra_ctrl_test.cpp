#include <gtest/gtest.h>

#include <cmath>

#include "anim/Animate.h"
#include "anim/ComponentCtrl.h"
#include "anim/ExtraCtrl.h"
#include "anim/MultiCtrl.h"
#include "ctrl_fixtures.h"
#include "scene/Transform.h"
#include "tests/support/archive_bytes.h"

using namespace ctrltest;

namespace {

const eQuat kQuarterZ(0, 0, kHalf, kHalf);  // 90 degrees about z
const eQuat kQuarterX(kHalf, 0, 0, kHalf);  // 90 degrees about x

// A transform controller of one fixed value; its delta is a marked value
// so that a forwarded delta can be told from a computed one.
class FixedSRPCtrl : public eCtrl<eSRP> {
 public:
  explicit FixedSRPCtrl(const eSRP& value) : value(value) {}
  using eCtrl<eSRP>::evaluate;
  eSRP evaluate(float) const override { return value; }
  using eCtrl<eSRP>::evaluateDelta;
  eSRP evaluateDelta(const eAnimate*) const override { return delta; }
  eSRP value;
  eSRP delta = {eQuat(0, 1, 0, 0), ePoint3(7, 7, 7), 3};
};

eSRP pose(const eQuat& rotation, const ePoint3& position = ePoint3(1, 2, 3), float scale = 2) {
  return {rotation, position, scale};
}

// The angle of a unit rotation in degrees.
float degrees(const eQuat& q) { return float(2 * std::acos(std::fmin(1.0, std::fabs(double(q.w)))) * 180 / M_PI); }

void expectQuat(const eQuat& a, const eQuat& b, float tolerance = 1e-6f) {
  const float sign = dot(a, b) < 0 ? -1.0f : 1.0f;
  EXPECT_NEAR(a.x, sign * b.x, tolerance);
  EXPECT_NEAR(a.y, sign * b.y, tolerance);
  EXPECT_NEAR(a.z, sign * b.z, tolerance);
  EXPECT_NEAR(a.w, sign * b.w, tolerance);
}

void expectPoint(const ePoint3& a, const ePoint3& b, float tolerance = 1e-5f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(ExtraRotMultiCtrlTest, GlidesTowardTheTargetWithoutOvershooting) {
  eRef<eExtraRotMultiCtrl> ctrl = new eExtraRotMultiCtrl(eSRP::identity());
  ctrl->setRotation(kQuarterZ);
  eAnimate player;
  float previous = 0;
  for (int32_t i = 1; i <= 60; ++i) {
    const eSRP r = ctrl->evaluate(&player);
    const float angle = degrees(r.rotation);
    if (i <= 30) {
      EXPECT_GT(angle, previous) << "evaluation " << i;
    }
    EXPECT_LE(angle, 90.0f + 1e-3f) << "evaluation " << i;
    EXPECT_LE(std::fabs(r.rotation.x) + std::fabs(r.rotation.y), 1e-6f);  // about z only
    if (i == 10) {
      EXPECT_GT(angle, 0.8f * 90) << "most of the way after ten evaluations";
    }
    previous = angle;
  }
  EXPECT_NEAR(previous, 90, 1e-2);
  // A restart snaps back at once.
  ctrl->resetRotations();
  EXPECT_EQ(ctrl->evaluate(&player).rotation, eQuat::identity());
}

TEST(ExtraRotMultiCtrlTest, FixedStepsFollowTheCarriedTime) {
  struct Case {
    float carried, step;
    int32_t steps;
    float left;
  } cases[] = {
      {0, 10, 40, 0},        // a long pause carries 4 frames at most
      {0, 0.1f, 0, 0.1f},    // exactly one step's time: the test is strict
      {0, 0.25f, 2, 0.05f},  // the remainder is carried
      {0.05f, 0.1f, 1, 0.05f},
      {0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    eRef<eExtraRotMultiCtrl> ctrl = new eExtraRotMultiCtrl(eSRP::identity());
    ctrl->_fixedStep = true;
    ctrl->_stepTime = c.carried;
    ctrl->setRotation(kQuarterZ);
    eAnimate player;
    player._lastStep = c.step;
    const eQuat got = ctrl->evaluate(&player).rotation;
    eQuat expected = eQuat::identity();
    for (int32_t i = 0; i < c.steps; ++i) expected = eQuat::nlerp(expected, kQuarterZ, 0.2f * 0.17f);
    expectQuat(got, expected);
    EXPECT_NEAR(ctrl->_stepTime, c.left, 1e-5) << c.carried << " + " << c.step;
  }
}

TEST(ExtraRotMultiCtrlTest, ComposesTheExtraRotationByMode) {
  struct Case {
    bool postRotated, inWorld;
    bool extraFirst;  // c x r, else r x c
  } cases[] = {
      {false, false, true},
      {true, false, false},
      {false, true, true},
      {true, true, true},  // world mode ignores the post-rotation flag
  };
  for (const Case& c : cases) {
    eRef<FixedSRPCtrl> animation = new FixedSRPCtrl(pose(kQuarterX));
    eRef<eExtraRotMultiCtrl> ctrl = new eExtraRotMultiCtrl(animation.get());
    ctrl->_postRotated = c.postRotated;
    ctrl->setApplyInWorld(c.inWorld);
    ctrl->setRotation(kQuarterZ);
    ctrl->_current = kQuarterZ;  // already there: the glide keeps it
    eAnimate player;
    const eSRP r = ctrl->evaluate(&player);
    eQuat expected;
    if (c.extraFirst)
      expected.setProduct(kQuarterZ, kQuarterX);
    else
      expected.setProduct(kQuarterX, kQuarterZ);
    expectQuat(r.rotation, expected);
    EXPECT_EQ(r.position, ePoint3(1, 2, 3));
    EXPECT_EQ(r.scale, 2);
    // The extra rotation first acts in the bone's frame: the bone's x axis
    // turned by the extra rotation, then by the animation.
    if (c.extraFirst) expectPoint(r.rotation.rotate(ePoint3(1, 0, 0)), kQuarterX.rotate(kQuarterZ.rotate(ePoint3(1, 0, 0))));

    // Under an identity animation the order makes no difference.
    animation->value = pose(eQuat::identity());
    expectQuat(ctrl->evaluate(&player).rotation, kQuarterZ);
  }
}

TEST(ExtraRotMultiCtrlTest, TargetOperationsMultiplyOnTheirSide) {
  eRef<eExtraRotMultiCtrl> ctrl = new eExtraRotMultiCtrl(eSRP::identity());
  ctrl->setRotation(kQuarterX);
  ctrl->rotateBy(kQuarterZ);
  eQuat expected;
  expectQuat(ctrl->_target, expected.setProduct(kQuarterZ, kQuarterX));
  ctrl->setRotation(kQuarterX);
  ctrl->rotateByPost(kQuarterZ);
  expectQuat(ctrl->_target, expected.setProduct(kQuarterX, kQuarterZ));
}

TEST(ExtraMultiCtrlTest, TimeAndDeltaPassTheWrappedValuesThrough) {
  eRef<FixedSRPCtrl> animation = new FixedSRPCtrl(pose(kQuarterX));
  eRef<eExtraRotMultiCtrl> rot = new eExtraRotMultiCtrl(animation.get());
  eRef<eExtraPosMultiCtrl> pos = new eExtraPosMultiCtrl(animation.get());
  rot->setRotation(kQuarterZ);
  rot->_current = kQuarterZ;
  pos->setScale(0, 0, 0);
  eAnimate player;
  for (eCtrl<eSRP>* ctrl : {static_cast<eCtrl<eSRP>*>(rot.get()), static_cast<eCtrl<eSRP>*>(pos.get())}) {
    EXPECT_EQ(ctrl->evaluate(5.0f), animation->value) << ctrl->getTypeInfo()->name;
    EXPECT_EQ(ctrl->evaluateDelta(&player), animation->delta) << ctrl->getTypeInfo()->name;
    EXPECT_TRUE(ctrl->isAnimated());
  }

  // Without a wrapped controller: the fixed transform and no change.
  const eSRP base = pose(kQuarterX, ePoint3(4, 5, 6), 1);
  eRef<eExtraRotMultiCtrl> fixedRot = new eExtraRotMultiCtrl(base);
  eRef<eExtraPosMultiCtrl> fixedPos = new eExtraPosMultiCtrl(base);
  for (eCtrl<eSRP>* ctrl : {static_cast<eCtrl<eSRP>*>(fixedRot.get()), static_cast<eCtrl<eSRP>*>(fixedPos.get())}) {
    EXPECT_EQ(ctrl->evaluate(5.0f), base) << ctrl->getTypeInfo()->name;
    EXPECT_EQ(ctrl->evaluateDelta(&player), eSRP::identity()) << ctrl->getTypeInfo()->name;
    EXPECT_EQ(ctrl->evaluate(&player), base) << ctrl->getTypeInfo()->name;
  }
}

TEST(ExtraMultiCtrlTest, ArchivesKeepTheKindOnlyAndLoadedOnesChangeNothing) {
  // Saved wrapping keyed controllers, they load as bare records: with no
  // data they must leave a pose as it is instead of collapsing it.
  eRef<eRotationTrack> track = new eRotationTrack;
  track->_keys.append(key(0.0f, kQuarterX, kQuarterX, kQuarterX));
  eRef<eMultiCtrl<eSRPCtrl>> transforms = new eMultiCtrl<eSRPCtrl>;
  eRef<eSRPCombineCtrl> keyed = new eSRPCombineCtrl;
  keyed->setRotCtrl(track);
  transforms->_ctrls.append(new eExtraRotMultiCtrl(keyed.get()));
  transforms->_ctrls.append(new eExtraPosMultiCtrl(keyed.get()));
  eRef<eExtraRotCtrl> extra = new eExtraRotCtrl;
  extra->_inner = track.get();
  extra->_extra = kQuarterZ;
  eRef<eMultiCtrl<eRotationCtrl>> rotations = new eMultiCtrl<eRotationCtrl>;
  rotations->_ctrls.append(extra.get());

  eRef<eMultiCtrl<eSRPCtrl>> loadedTransforms = loadedRef<eMultiCtrl<eSRPCtrl>>(saved(transforms));
  ASSERT_TRUE(loadedTransforms);
  ASSERT_EQ(loadedTransforms->_ctrls.count, 2);
  eRef<eExtraRotMultiCtrl> rot = eKindCast<eExtraRotMultiCtrl>(loadedTransforms->_ctrls[0].get());
  eRef<eExtraPosMultiCtrl> pos = eKindCast<eExtraPosMultiCtrl>(loadedTransforms->_ctrls[1].get());
  ASSERT_TRUE(rot && pos);
  EXPECT_FALSE(rot->_inner);
  EXPECT_FALSE(pos->_inner);
  eAnimate player;
  for (int32_t i = 0; i < 3; ++i) {
    EXPECT_EQ(rot->evaluate(&player), eSRP::identity());
    EXPECT_EQ(pos->evaluate(&player), eSRP::identity());
  }
  eRef<eMultiCtrl<eRotationCtrl>> loadedRotations = loadedRef<eMultiCtrl<eRotationCtrl>>(saved(rotations));
  ASSERT_TRUE(loadedRotations);
  eRef<eExtraRotCtrl> loadedExtra = eKindCast<eExtraRotCtrl>(loadedRotations->_ctrls[0].get());
  ASSERT_TRUE(loadedExtra);
  EXPECT_EQ(loadedExtra->evaluate(3.0f), eQuat::identity());
}

TEST(ExtraRotCtrlTest, TurnsTheWrappedRotationByTheExtraOne) {
  eRef<eRotationTrack> track = new eRotationTrack;
  track->_keys.append(key(0.0f, kQuarterX, kQuarterX, kQuarterX));
  eRef<eExtraRotCtrl> ctrl = new eExtraRotCtrl;
  ctrl->_inner = track.get();
  ctrl->_extra = kQuarterZ;
  eQuat expected;
  expectQuat(ctrl->evaluate(2.0f), expected.setProduct(kQuarterX, kQuarterZ));
  EXPECT_TRUE(ctrl->isAnimated());
}

TEST(ExtraPosMultiCtrlTest, ScalesOrOffsetsThePosition) {
  eRef<FixedSRPCtrl> animation = new FixedSRPCtrl(pose(kQuarterX, ePoint3(3, -4, 5)));
  eRef<eExtraPosMultiCtrl> ctrl = new eExtraPosMultiCtrl(animation.get());
  eAnimate player;
  EXPECT_EQ(ctrl->evaluate(&player), animation->value);  // scale (1, 1, 1)
  ctrl->setScale(1, 1, 0);
  eSRP r = ctrl->evaluate(&player);
  EXPECT_EQ(r.position, ePoint3(3, -4, 0));  // flat on the parent's z = 0
  EXPECT_EQ(r.rotation, kQuarterX);
  ctrl->setScale(2, -1, 0.5f);
  EXPECT_EQ(ctrl->evaluate(&player).position, ePoint3(6, 4, 2.5f));

  // Offset mode: the offset is in world axes. The bone's parent is turned
  // and scaled, so its world position moves by exactly the offset.
  eRef<eTransform> parent = new eTransform(eString("parent"), nullptr);
  parent->_world = pose(kQuarterZ, ePoint3(10, 20, 30), 2);
  ctrl->setScaleMode(false);
  ctrl->setReferenceNode(parent);
  ctrl->setOffset(0, 0, 8);
  EXPECT_EQ(ctrl->getOffset(), ePoint3(0, 0, 8));
  EXPECT_EQ(ctrl->getReferenceNode(), parent.get());
  r = ctrl->evaluate(&player);
  const ePoint3 before = parent->_world.transformPoint(animation->value.position);
  expectPoint(parent->_world.transformPoint(r.position), before + ePoint3(0, 0, 8));
  ctrl->setOffset(5, 0, 0);
  expectPoint(parent->_world.transformPoint(ctrl->evaluate(&player).position), before + ePoint3(5, 0, 0));
  // No reference: the world axes are the parent's.
  ctrl->setReferenceNode(nullptr);
  EXPECT_EQ(ctrl->evaluate(&player).position, ePoint3(8, -4, 5));
}

}  // namespace
