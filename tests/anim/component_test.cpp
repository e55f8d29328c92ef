/*
 * Checks the controllers that build a value from parts: eSRPCombineCtrl joins optional position,
 * rotation and scale controllers into a transform, eXYZPoint3Ctrl joins three float controllers
 * into a point, and eXYZEulerRotation turns three float angles into a quaternion under a bit-coded
 * order. constant makes a float track with a fixed value and no keys, and euler evaluates a
 * rotation from three constant angles at time 0. Expected rotations are written as binary half
 * angles, with sinOf and cosOf giving their components; the rotation's w comes out negated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "anim/ComponentCtrl.h"
#include "core/lang/Cloner.h"
#include "ctrl_fixtures.h"

using namespace ctrltest;

namespace {

eRef<eFloatTrack> constant(float v) {
  eRef<eFloatTrack> t = new eFloatTrack;
  t->_constValue = v;
  return t;
}

// Evaluates at time 0, which is enough because every angle track is constant.
eQuat euler(float x, float y, float z, int32_t order = EULER_XYZ_STATIC) {
  eRef<eXYZEulerRotation> r = new eXYZEulerRotation(constant(x), constant(y), constant(z), order);
  return r->evaluate(0.0f);
}

// The sine and cosine of a binary half angle.
double sinOf(int32_t half) { return std::sin(half * 2 * M_PI / 65536); }
// As sinOf, the angle is half times 2π divided by 65536.
double cosOf(int32_t half) { return std::cos(half * 2 * M_PI / 65536); }

TEST(CombineTest, MissingPartsAreTheIdentitysOwn) {
  eRef<eSRPCombineCtrl> empty = new eSRPCombineCtrl;
  // With no parts, the result is the identity transform, and nothing counts as animated.
  EXPECT_EQ(empty->evaluate(7.0f), eSRP::identity());
  EXPECT_FALSE(empty->isAnimated());

  eRef<eRotationTrack> spin = new eRotationTrack;
  const float s = std::sqrt(0.5f);
  spin->_keys.append(key(0.0f, eQuat::identity(), eQuat::identity(), eQuat::identity()));
  spin->_keys.append(key(10.0f, eQuat(0, 0, s, s), eQuat(0, 0, s, s), eQuat(0, 0, s, s)));
  eRef<eSRPCombineCtrl> rotating = new eSRPCombineCtrl;
  rotating->setRotCtrl(spin);
  EXPECT_TRUE(rotating->isAnimated());
  const eSRP t = rotating->evaluate(10.0f);
  EXPECT_EQ(t.rotation, spin->evaluate(10.0f));
  EXPECT_EQ(t.position, ePoint3());
  EXPECT_EQ(t.scale, 1);

  rotating->setSclCtrl(constant(2));
  eRef<ePoint3Track> at = new ePoint3Track;
  at->_constValue = ePoint3(1, 2, 3);
  rotating->setPosCtrl(at);
  const eSRP all = rotating->evaluate(0.0f);
  EXPECT_EQ(all.scale, 2);
  EXPECT_EQ(all.position, ePoint3(1, 2, 3));
  // Setting the same position controller again takes no extra reference, so the count stays at 2:
  // the local reference and the combine's.
  rotating->setPosCtrl(at);  // the same again changes nothing
  EXPECT_EQ(at->refCount(), 2);
}

TEST(CombineTest, SameSignatureDumpAndCloneShareTheParts) {
  eRef<eFloatTrack> scale = constant(2);
  eRef<eSRPCombineCtrl> a = new eSRPCombineCtrl, b = new eSRPCombineCtrl;
  a->setSclCtrl(scale);
  EXPECT_FALSE(a->isSame(b));
  b->setSclCtrl(constant(2));
  EXPECT_TRUE(a->isSame(b));
  // With only the scale part set, the signature is a constant rotated by 16 bits and xored with
  // the scale track's signature, so two combines with equal parts agree.
  EXPECT_EQ(a->signature(), ((0x9020u << 16) | (0x9020u >> 16)) ^ scale->signature());
  EXPECT_EQ(b->signature(), a->signature());
  b->setRotCtrl(new eRotationTrack);
  EXPECT_FALSE(a->isSame(b));
  EXPECT_FALSE(a->isSame(nullptr));
  EXPECT_FALSE(a->isSame(scale));

  eRef<eSRPCombineCtrl> c = new eSRPCombineCtrl;
  c->setPosCtrl(new ePoint3Track);
  std::ostringstream os, address;
  c->dump(os, 2);
  address << static_cast<const void*>(c.get());
  EXPECT_EQ(os.str(), "  [eSRPCombineCtrl] " + address.str() +
                          "\n"
                          "    [eLeafCtrl<ePoint3Key>]const value: (0, 0, 0)\n"
                          "  no rot ctrl\n"
                          "  no scl ctrl\n");

  eCloner cloner(1);
  // The clone shares the scale track itself and keeps the missing rotation part missing.
  eRef<eSRPCombineCtrl> copy = cloner.cloneAs(a.get());
  EXPECT_EQ(copy->getSclCtrl(), scale.get());
  EXPECT_EQ(copy->getRotCtrl(), nullptr);
}

TEST(XYZPointTest, CoordinatesFromThreeFloats) {
  eRef<eXYZPoint3Ctrl> p = new eXYZPoint3Ctrl(constant(1), floatTrack({{0, 0}, {10, 10}}), constant(3));
  // The y track runs from 0 to 10 over 0 to 10, so at 5 it gives 5.
  EXPECT_EQ(p->evaluate(5.0f), ePoint3(1, 5, 3));
  EXPECT_TRUE(p->isAnimated());
  p->_xCtrl = nullptr;
  EXPECT_EQ(p->evaluate(5.0f), ePoint3(0, 5, 3)) << "a missing coordinate is 0";
  std::ostringstream os;
  p->dump(os, 0);
  EXPECT_EQ(os.str(), "[eXYZPoint3Ctrl]\nno X ctrl\n  [eLeafCtrl<eFloatKey>]\n  [eLeafCtrl<eFloatKey>]const value: 3\n");
}

TEST(EulerTest, BinaryAnglesAndTheNegatedW) {
  EXPECT_EQ(euler(0, 0, 0), eQuat(0, 0, 0, -1));
  const float halfPi = float(M_PI / 2), pi = float(M_PI);
  const struct {
    float x, y, z;
    int32_t half;  // the binary half angle the non-zero angle becomes
    int axis;
  } cases[] = {
      {halfPi, 0, 0, 8191, 0},  // 16383, not 16384
      {pi, 0, 0, 16383, 0},     // 32767
      {0, halfPi, 0, 8191, 1},
      {0, 0, pi, 16383, 2},
      {0, 0, -halfPi, -8191, 2},
  };
  for (const auto& c : cases) {
    const eQuat q = euler(c.x, c.y, c.z);
    const float v[3] = {q.x, q.y, q.z};
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(v[a], a == c.axis ? sinOf(c.half) : 0, 1e-6) << c.half << " axis " << a;
    EXPECT_NEAR(q.w, -cosOf(c.half), 1e-6);
  }
}

TEST(EulerTest, OrderBits) {
  const float a = 0.7f, b = -0.4f, c = 1.1f;
  // The rotating frame swaps the first and third angles.
  const eQuat frame = euler(a, b, c, EULER_XYZ_STATIC | EULER_ROTATING_FRAME);
  const eQuat swapped = euler(c, b, a);
  EXPECT_EQ(frame, swapped);
  // Odd parity negates the second angle and then the j component.
  const eQuat odd = euler(a, b, c, EULER_XYZ_STATIC | EULER_ODD_PARITY);
  const eQuat even = euler(a, -b, c);
  EXPECT_EQ(odd, eQuat(even.x, -even.y, even.z, even.w));
  // Axis order z, y, x (i = 2, j = 1, k = 0): the first angle turns about z.
  const eQuat zyx = euler(a, 0, 0, 2 | (1 << 2) | (0 << 4));
  // Mirrors the conversion: the angle is scaled and truncated to a binary angle, which integer
  // division then halves.
  const int32_t half = int32_t(double(a) * 10430.3779296875) / 2;
  EXPECT_NEAR(zyx.z, sinOf(half), 1e-6);
  EXPECT_EQ(zyx.x, 0);
  // Repetition (x, y, x; k names the spare axis): a lone first angle turns about x.
  const eQuat rep = euler(a, 0, 0, EULER_XYZ_STATIC | EULER_REPETITION);
  EXPECT_NEAR(rep.x, sinOf(half), 1e-6);
  EXPECT_NEAR(rep.w, -cosOf(half), 1e-6);
  // With all three angles every component counts, the third too.
  const eQuat all = euler(a, b, c, EULER_XYZ_STATIC | EULER_REPETITION);
  EXPECT_NEAR(all.x, 0.7676353, 1e-6);
  EXPECT_NEAR(all.y, -0.1947025, 1e-6);
  EXPECT_NEAR(all.z, -0.0394667, 1e-6);
  EXPECT_NEAR(all.w, -0.6093187, 1e-6);
  // A damaged code naming a fourth axis evaluates without touching memory beyond the three.
  const eQuat damaged = euler(a, b, c, 0x3F);
  EXPECT_TRUE(std::isfinite(damaged.w));
}

TEST(EulerTest, HugeAnglesStayNumbers) {
  const eQuat q = euler(1e9f, -1e12f, 0);
  // Even angles far beyond one turn give a quaternion whose length squared is 1 within 1e-5.
  EXPECT_NEAR(q.lengthSquared(), 1, 1e-5);
}

TEST(EulerTest, OrderTakesNoPartInSameness) {
  eRef<eFloatTrack> x = constant(1), y = constant(0), z = constant(0);
  eRef<eXYZEulerRotation> a = new eXYZEulerRotation(x, y, z, EULER_XYZ_STATIC);
  eRef<eXYZEulerRotation> b = new eXYZEulerRotation(x, y, z, EULER_XYZ_STATIC | EULER_ROTATING_FRAME);
  // The two order codes give different rotations, yet sameness and the signature ignore the order,
  // while cloning keeps it and shares the angle tracks.
  EXPECT_NE(a->evaluate(0.0f), b->evaluate(0.0f));
  EXPECT_TRUE(a->isSame(b));
  EXPECT_EQ(a->signature(), b->signature());
  EXPECT_FALSE(a->isAnimated());
  eCloner cloner(1);
  eRef<eXYZEulerRotation> copy = cloner.cloneAs(b.get());
  EXPECT_EQ(copy->_order, b->_order);
  EXPECT_EQ(copy->_xCtrl.get(), x.get());
  eRef<eXYZEulerRotation> fresh = static_cast<eXYZEulerRotation*>(eXYZEulerRotation::typeInfo.factory());
  EXPECT_EQ(fresh->_order, 36);
}

}  // namespace
