/*
 * Checks that controller graphs survive saving and loading through the archive, and that damaged
 * archives stop the load with a message. everyController builds a transform blend that holds every
 * controller class, with one float track used in several places, so that the loader must restore
 * the sharing. version90Blend writes the bytes of an old-format float blend by hand, and the death
 * test feeds damaged byte lists to expectLoadsDie. The live counts of controllers and keys, taken
 * before each scope and checked after it, show that loaded objects go away once their references
 * do.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <vector>

#include "anim/ComponentCtrl.h"
#include "anim/LeafCtrl.h"
#include "anim/MultiCtrl.h"
#include "ctrl_fixtures.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/archive_death.h"

using namespace ctrltest;

namespace {

// Loads the bytes and casts the result to T with eKindCast.
template <class T>
eRef<T> loadedAs(const ArchiveBytes& b) {
  return eRef<T>(eKindCast<T>(loaded(b)));
}

// A transform blend over two combines that holds every controller class;
// one float track is shared by two holders.
eRef<eMultiCtrl<eSRPCtrl>> everyController(eFloatTrack*& shared) {
  // The scale track, with its tangents and out-of-range types, serves as the euler's y angle, as
  // the y coordinate of a point and as the first combine's scale.
  eRef<eFloatTrack> scale = floatTrack({{0, 1, 0, 0.5f}, {10, 2}, {20, 1.5f}}, ORT_CYCLE, ORT_PING_PONG);
  scale->_constValue = 3;
  shared = scale;
  eRef<eXYZEulerRotation> euler =
      new eXYZEulerRotation(floatTrack({{0, 0}, {30, 3}}, ORT_LINEAR, ORT_RELATIVE_REPEAT), scale,
                            floatTrack({{5, -1}}), EULER_XYZ_STATIC | EULER_ROTATING_FRAME);
  eRef<eMultiCtrl<eFloatCtrl>> xs = new eMultiCtrl<eFloatCtrl>;
  xs->_ctrls.append(floatTrack({{0, 4}, {8, -4}}));
  eRef<ePoint3Track> path = new ePoint3Track;
  path->_keys.append(key(0.0f, ePoint3(1, 2, 3), ePoint3(0, 1, 0), ePoint3(1, 0, 0)));
  path->_keys.append(key(12.0f, ePoint3(-1, 5, 0)));
  path->_outOfRangeAfter = ORT_CYCLE;
  eRef<eMultiCtrl<ePoint3Ctrl>> positions = new eMultiCtrl<ePoint3Ctrl>;
  positions->_ctrls.append(new eXYZPoint3Ctrl(xs, scale, nullptr));
  positions->_ctrls.append(path.get());
  eRef<eSRPCombineCtrl> first = new eSRPCombineCtrl;
  first->setSclCtrl(scale);
  first->setRotCtrl(euler);
  first->setPosCtrl(positions);

  eRef<eRotationTrack> turn = new eRotationTrack;
  const float s = std::sqrt(0.5f);
  turn->_keys.append(key(0.0f, eQuat::identity(), eQuat::identity(), eQuat(0, 0, 0.3f, 0.95f)));
  turn->_keys.append(key(9.0f, eQuat(0, 0, s, s), eQuat(0, 0, s, s), eQuat(0, 0, s, s)));
  turn->_constValue = eQuat(0.5f, 0.5f, 0.5f, 0.5f);
  eRef<eMultiCtrl<eRotationCtrl>> turns = new eMultiCtrl<eRotationCtrl>;
  turns->_ctrls.append(turn.get());
  eRef<eSRPCombineCtrl> second = new eSRPCombineCtrl;
  second->setRotCtrl(turns);
  second->setPosCtrl(path);

  eRef<eMultiCtrl<eSRPCtrl>> root = new eMultiCtrl<eSRPCtrl>;
  root->_ctrls.append(first.get());
  root->_ctrls.append(second.get());
  // A null entry stays in the list and must come back as null.
  root->_ctrls.append(nullptr);
  return root;
}

TEST(CtrlArchiveTest, EveryClassRoundTrips) {
  const int32_t ctrls = eCtrlBase::IC, keys = eKeyBase::IC;
  {
    eFloatTrack* shared = nullptr;
    eRef<eMultiCtrl<eSRPCtrl>> root = everyController(shared);
    eRef<eMultiCtrl<eSRPCtrl>> back = loadedAs<eMultiCtrl<eSRPCtrl>>(saved(root));
    ASSERT_TRUE(back);
    EXPECT_TRUE(root->isSame(back));
    EXPECT_EQ(back->signature(), root->signature());
    ASSERT_EQ(back->_ctrls.count, 3);
    EXPECT_EQ(back->_ctrls[2].get(), nullptr);
    auto* first = eKindCast<eSRPCombineCtrl>(back->_ctrls[0]);
    auto* second = eKindCast<eSRPCombineCtrl>(back->_ctrls[1]);
    ASSERT_TRUE(first && second);
    auto* euler = eKindCast<eXYZEulerRotation>(first->getRotCtrl());
    ASSERT_TRUE(euler);
    EXPECT_EQ(euler->_order, EULER_XYZ_STATIC | EULER_ROTATING_FRAME);
    EXPECT_EQ(euler->_yCtrl.get(), first->getSclCtrl()) << "shared once, shared again";
    auto* scale = eKindCast<eFloatTrack>(first->getSclCtrl());
    ASSERT_TRUE(scale);
    EXPECT_EQ(scale->_constValue, 3);
    EXPECT_EQ(scale->_outOfRangeBefore, ORT_CYCLE);
    EXPECT_EQ(scale->_keys[0].inTangent, 0);
    EXPECT_EQ(scale->_keys[0].outTangent, 0.5f);
    EXPECT_EQ(second->getSclCtrl(), nullptr);
    // The times lie before, inside and after the key ranges, so the out-of-range types are
    // exercised as well.
    for (float t : {-7.0f, 0.0f, 3.5f, 11.0f, 29.0f, 61.0f}) {
      EXPECT_EQ(back->_ctrls[0]->evaluate(t), root->_ctrls[0]->evaluate(t)) << t;
      EXPECT_EQ(back->_ctrls[1]->evaluate(t), root->_ctrls[1]->evaluate(t)) << t;
    }
  }
  EXPECT_EQ(eCtrlBase::IC, ctrls);
  EXPECT_EQ(eKeyBase::IC, keys);
}

// Writes the float's bit pattern as a plain 32-bit value.
void putFloat(ArchiveBytes& b, float f) { putInt(b, std::bit_cast<uint32_t>(f)); }

// A float blend of three children in the form of version 90: a track whose
// keys each carry an object tag and class id, a track without keys, and a
// back-reference (tag) to the second track.
ArchiveBytes version90Blend(uint32_t thirdTag) {
  ArchiveBytes b = archiveHeader(90, 8);
  for (uint32_t v : {0u, 0x9012u, 3u}) putInt(b, v);
  for (uint32_t v : {0u, 0xA001u, 0u, 0u, 2u}) putInt(b, v);
  // The first track's keys are (0, 0) and (10, 20), so at 5 it evaluates to 10.
  for (float t : {0.0f, 10.0f}) {
    putInt(b, 0);
    putInt(b, 0xA001);
    for (float f : {t, t * 2, 0.0f, 0.0f}) putFloat(b, f);
  }
  putFloat(b, 0);
  for (uint32_t v : {0u, 0xA001u, 0u, 0u, 0u}) putInt(b, v);
  // The second track has no keys, so its constant value of 7 is what it evaluates to.
  putFloat(b, 7);
  putInt(b, thirdTag);
  return b;
}

TEST(CtrlArchiveTest, OldKeysTakeAnEntryEach) {
  const int32_t keys = eKeyBase::IC;
  {
    eRef<eMultiCtrl<eFloatCtrl>> back = loadedAs<eMultiCtrl<eFloatCtrl>>(version90Blend(6));
    ASSERT_TRUE(back);
    ASSERT_EQ(back->_ctrls.count, 3);
    EXPECT_EQ(back->_ctrls[0]->evaluate(5.0f), 10);
    EXPECT_EQ(back->_ctrls[1]->evaluate(5.0f), 7);
    EXPECT_EQ(back->_ctrls[2].get(), back->_ctrls[1].get()) << "entry 4 is the second track";
    // The two keys read from the old format stay alive while the blend does and are gone after the
    // scope ends.
    EXPECT_EQ(eKeyBase::IC, keys + 2);
  }
  EXPECT_EQ(eKeyBase::IC, keys);
}

class CtrlArchiveDeathTest : public ::testing::Test {};

// Each entry is a damaged byte list with the death message it must produce: an abstract or unknown
// class, a controller of the wrong value type where another is expected, and a count larger than
// the bytes that remain; after these, a back-reference that names an old key's entry must stop the
// load too, with stdout joined to stderr so the message can be matched.
TEST_F(CtrlArchiveDeathTest, DamagedControllers) {
  expectLoadsDie({
      {{0, 0x01312445}, "abstract object deserialization \\[TypeInfo: 0x01312445 - eStrangeController\\]\\."},
      {{0, 0x00009006}, "abstract object deserialization \\[TypeInfo: 0x00009006 - eCtrl<float>\\]\\."},
      {{0, 0x9012, 1, 0, 0xA002, 0, 0, 0, 0, 0, 0},
       "archive <memory image>: object of class eLeafCtrl<ePoint3Key> where eCtrl<float> is expected\\."},
      {{0, 0x9020, 1, 0, 0xA001, 0, 0, 0, 0},
       "archive <memory image>: object of class eLeafCtrl<eFloatKey> where eCtrl<eQuat> is expected\\."},
      {{0, 0xA003, 0, 0, 1000}, "archive <memory image>: count 1000 exceeds the data left at offset 32\\."},
  });
  // A back-reference to an old key's entry names no object.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        errno = 0;
        loaded(version90Blend(4));
      },
      ::testing::ExitedWithCode(1), "archive <memory image>: entry 2 is not an object\\.");
}

}  // namespace
