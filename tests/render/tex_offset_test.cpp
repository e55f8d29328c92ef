/*
 * Checks the two level-preparation hooks for texture transforms. One hook reports whether the
 * U-offset controller is a plain key track holding some nonzero value. The other negates that
 * track's keys in place. The offsets helper gives each key tangents one above and one below its
 * value, so mirrored tangents can be told apart from mirrored values.
 */
#include <gtest/gtest.h>

#include "anim/LeafCtrl.h"
#include "anim/MultiCtrl.h"
#include "render/TexTransform.h"
#include "scene/LevelPrep.h"

namespace {

// Keys sit one time unit apart from 0, so offsets({0, 0.25f}) puts its second key at time 1 with
// inTangent 1.25 and outTangent -0.75.
eRef<eFloatTrack> offsets(std::initializer_list<float> values) {
  eRef<eFloatTrack> track = new eFloatTrack;
  float time = 0;
  for (float v : values) {
    eFloatKey k;
    k.time = time++;
    k.value = v;
    k.inTangent = v + 1;
    k.outTangent = v - 1;
    track->_keys.append(k);
  }
  return track;
}

// The level fix-up reaches the U-offset track through the hooks that the
// rendering library installs when it registers.
TEST(TexOffsetTest, MovingWhenAKeyIsNotZeroAndMirroredKeyByKey) {
  // Both hooks must be set before the test can call them; an unset one fails here rather than as a
  // call through null.
  ASSERT_TRUE(theLevelPrepHooks.hasMovingUOffset && theLevelPrepHooks.mirrorUOffset);
  eRef<eTexTransform> t = new eTexTransform;
  EXPECT_FALSE(theLevelPrepHooks.hasMovingUOffset(t)) << "no track";
  t->UOfs = offsets({0, 0}).get();
  EXPECT_FALSE(theLevelPrepHooks.hasMovingUOffset(t)) << "all keys 0";
  t->VOfs = offsets({1}).get();
  t->UScale = offsets({1}).get();
  EXPECT_FALSE(theLevelPrepHooks.hasMovingUOffset(t)) << "only the U offset counts";
  eRef<eFloatTrack> moving = offsets({0, 0.25f});
  t->UOfs = moving.get();
  EXPECT_TRUE(theLevelPrepHooks.hasMovingUOffset(t));
  eRef<eMultiCtrl<eFloatCtrl>> blend = new eMultiCtrl<eFloatCtrl>;
  blend->_ctrls.append(moving.get());
  t->UOfs = blend.get();
  // The blend wraps the same moving track, yet it still counts as not moving, so mirroring through
  // it must leave key 1 at 0.25.
  EXPECT_FALSE(theLevelPrepHooks.hasMovingUOffset(t)) << "a blend is not a key track";
  theLevelPrepHooks.mirrorUOffset(t);  // nothing to mirror
  EXPECT_EQ(moving->_keys[1].value, 0.25f);

  t->UOfs = moving.get();
  theLevelPrepHooks.mirrorUOffset(t);
  // Key 1 had value 0.25, inTangent 1.25 and outTangent -0.75, and all three are negated; key 0's
  // inTangent goes from 1 to -1.
  EXPECT_EQ(moving->_keys[1].value, -0.25f);
  EXPECT_EQ(moving->_keys[1].inTangent, -1.25f);
  EXPECT_EQ(moving->_keys[1].outTangent, 0.75f);
  EXPECT_EQ(moving->_keys[0].inTangent, -1);
  EXPECT_EQ(t->getUOfs(1), -0.25f);
  EXPECT_EQ(t->getVOfs(0.0f), 1) << "the other tracks stay";
  eRef<eRefCounter> other = new eRefCounter;
  // Both hooks accept an object that is not a texture transform, and the query answers false for
  // it.
  EXPECT_FALSE(theLevelPrepHooks.hasMovingUOffset(other));
  theLevelPrepHooks.mirrorUOffset(other);
}

}  // namespace
