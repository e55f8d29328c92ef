/*
 * Runs controllers inside a scene and through the scene preparation passes. A pivot driven by an
 * eSRPCombineCtrl is advanced frame by frame and compared with its own tracks evaluated directly.
 * removeMultiCtrls should collapse blends to their first child. finishLevelLoad for "15_wyspa"
 * should trim the rotation track of a node named "ramie01".
 */
#include <gtest/gtest.h>

#include <cmath>

#include "anim/ComponentCtrl.h"
#include "anim/LeafCtrl.h"
#include "anim/MultiCtrl.h"
#include "ctrl_fixtures.h"
#include "scene/LevelPrep.h"
#include "scene/Pivot.h"
#include "scene/Scene.h"
#include "scene/XRef.h"

using namespace ctrltest;

namespace {

// Every test builds its scene as the current one and restores the previous.
class CtrlSceneTest : public ::testing::Test {
 protected:
  void TearDown() override { eScene::setCurrent(_previous); }
  // Declared before scene, so this initialiser runs first and keeps the scene that was current
  // before the new one; TearDown puts that one back.
  eScene* _previous = eScene::getCurrent();
  eRef<eScene> scene = new eScene;
};

// Key i sits at time i and turns 0.2 i radians about z (half-angle 0.1 i), with both tangents
// equal to the value; n = 3 gives keys at 0, 1 and 2.
eRef<eRotationTrack> rotationKeys(int32_t n) {
  eRef<eRotationTrack> track = new eRotationTrack;
  for (int32_t i = 0; i < n; ++i) {
    const eQuat q(0, 0, std::sin(0.1f * float(i)), std::cos(0.1f * float(i)));
    track->_keys.append(key(float(i), q, q, q));
  }
  return track;
}

TEST_F(CtrlSceneTest, APivotFollowsItsCombinedTracks) {
  eRef<ePoint3Track> path = new ePoint3Track;
  path->_keys.append(key(0.0f, ePoint3(0, 0, 0), ePoint3(), ePoint3(0.5f, 0, 0)));
  path->_keys.append(key(20.0f, ePoint3(10, 4, -2), ePoint3(0, 1, 0), ePoint3(0, 0, 1)));
  path->_keys.append(key(45.0f, ePoint3(-3, 8, 1)));
  eRef<eSRPCombineCtrl> combine = new eSRPCombineCtrl;
  combine->setPosCtrl(path);
  combine->setRotCtrl(rotationKeys(40));
  combine->setSclCtrl(floatTrack({{0, 1}, {60, 2}}));

  ePivot* pivot = new ePivot(eString("walker"), scene);
  pivot->_flags &= ~NF_CTRL_AS_CHANGE;  // the controller gives the transform itself
  pivot->_tracks.append(new eTrack(eString("walk"), 0, 100, LT_REPEAT));
  pivot->play(0, 0, 0);
  pivot->setSRPCtrl(combine);
  // Thirty one-frame updates leave the pivot at time 30, inside the 0 to 100 track, so every part
  // below is evaluated at 30.
  for (int32_t t = 1; t <= 30; ++t) scene->update(1, float(t));

  const ePoint3 expected = path->evaluate(30);
  const ePoint3 at = pivot->_local.position;
  EXPECT_NEAR(at.x, expected.x, 1e-5);
  EXPECT_NEAR(at.y, expected.y, 1e-5);
  EXPECT_NEAR(at.z, expected.z, 1e-5);
  // The scale track runs from 1 at 0 to 2 at 60 with flat tangents, so at 30, halfway, it gives
  // 1.5.
  EXPECT_NEAR(pivot->_local.scale, 1.5f, 1e-5);
  EXPECT_EQ(pivot->_local.rotation, combine->getRotCtrl()->evaluate(30));
}

TEST_F(CtrlSceneTest, ExternalScenesKeepTheFirstChildOfTheirBlends) {
  eRef<eSRPCombineCtrl> walk = new eSRPCombineCtrl, run = new eSRPCombineCtrl;
  eRef<eMultiCtrl<eSRPCtrl>> moves = new eMultiCtrl<eSRPCtrl>;
  moves->_ctrls.append(walk.get());
  moves->_ctrls.append(run.get());
  eRef<eFloatTrack> fade = floatTrack({{0, 0}, {10, 1}});
  eRef<eMultiCtrl<eFloatCtrl>> fades = new eMultiCtrl<eFloatCtrl>;
  fades->_ctrls.append(fade.get());
  eTransform* blended = new eTransform(eString("blended"), scene);
  blended->setSRPCtrl(moves);
  blended->setAlphaCtrl(fades);
  eTransform* plain = new eTransform(eString("plain"), scene);
  plain->setSRPCtrl(run);
  eTransform* empty = new eTransform(eString("empty"), scene);
  empty->setSRPCtrl(new eMultiCtrl<eSRPCtrl>);

  // Each blend is replaced by its first child: walk for the transform blend and the fade track for
  // the alpha blend; plain holds no blend and keeps run.
  removeMultiCtrls(scene);
  EXPECT_EQ(blended->getSRPCtrl(), walk.get());
  EXPECT_EQ(blended->_alphaCtrl.get(), fade.get());
  EXPECT_EQ(plain->getSRPCtrl(), run.get());
  EXPECT_TRUE(eKindCast<eMultiCtrl<eSRPCtrl>>(empty->getSRPCtrl())) << "nothing to take its place";
}

TEST_F(CtrlSceneTest, TheArmOfLevel15LosesItsThirdRotationKey) {
  auto arm = [&](eCtrl<eQuat>* rotation) {
    eRef<eSRPCombineCtrl> combine = new eSRPCombineCtrl;
    combine->setRotCtrl(rotation);
    eTransform* node = new eTransform(eString("ramie01"), scene);
    node->setSRPCtrl(combine);
    finishLevelLoad(scene, eString("15_wyspa"), eLevelPrepOptions());
    // Detaching after each run leaves a single node of that name in the scene for the next call.
    scene->detachChild(node);
  };
  for (int32_t n : {2, 3, 4}) {
    eRef<eRotationTrack> track = rotationKeys(n);
    const float secondTime = track->_keys[1].time;
    arm(track);
    // Only the three-key track is trimmed, and since the second key keeps its time, the key
    // removed is the last one (time 2).
    EXPECT_EQ(track->_keys.count, n == 3 ? 2 : n) << n;
    EXPECT_EQ(track->_keys[1].time, secondTime);
  }
  eRef<eXYZEulerRotation> euler = new eXYZEulerRotation;
  arm(euler);  // not a track: nothing to remove
  eRef<eSRPCombineCtrl> bare = new eSRPCombineCtrl;
  // -1 is returned both with no rotation controller and with one that is not a track; otherwise
  // the result is the track's key count.
  EXPECT_EQ(theLevelPrepHooks.combinedRotationKeyCount(bare), -1);
  bare->setRotCtrl(euler);
  EXPECT_EQ(theLevelPrepHooks.combinedRotationKeyCount(bare), -1);
  bare->setRotCtrl(rotationKeys(3));
  EXPECT_EQ(theLevelPrepHooks.combinedRotationKeyCount(bare), 3);
}

}  // namespace
