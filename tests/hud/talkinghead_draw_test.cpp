// A talking head drawn under Xvfb: the jaw bone carries a straight debug
// spline (and its white tangent arrows, which end 90 units out along the
// jaw), and after 30 ticks of a loud voice the drawn tip has turned by the
// jaw controller's angle.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "anim/Animate.h"
#include "anim/BezierSplineNode.h"
#include "anim/ExtraCtrl.h"
#include "audio/Sample.h"
#include "audio/SoundGadget.h"
#include "core/lang/TypedMsg.h"
#include "core/math/Random.h"
#include "hud/Speaking.h"
#include "jix/Actor.h"
#include "render/DrawContext.h"
#include "scene/Transform.h"
#include "tests/support/gl/GlWindow.h"

namespace {

constexpr int kTalkingHeadSize = 200;

// The farthest lit pixel from (cx, cy).
ePoint3 talkingHeadTip(float cx, float cy) {
  ePoint3 best(cx, cy, 0);
  float far = -1;
  for (int y = 0; y < kTalkingHeadSize; ++y)
    for (int x = 0; x < kTalkingHeadSize; ++x) {
      if (!glwin::pixel(x, y)) continue;
      const float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
      if (d > far) {
        far = d;
        best = ePoint3(x + 0.5f, y + 0.5f, 0);
      }
    }
  return best;
}

TEST(TalkingHeadDrawTest, TheJawTurnsByItsControllersAngle) {
  glwin::begin(kTalkingHeadSize, kTalkingHeadSize);
  glMatrixMode(GL_PROJECTION);
  glOrtho(0, kTalkingHeadSize, 0, kTalkingHeadSize, -100, 100);
  glMatrixMode(GL_MODELVIEW);
  eRef<eDrawContext> context = new eDrawContext;
  context->_frustumClass = VF_ISECT;

  eRef<Actor> head = new Actor(eString("head"), nullptr);
  head->_local.position = ePoint3(60, 100, 0);
  eRef<eTransform> jaw = new eTransform(eString("jaw"), head);
  eRef<eTransform> neck = new eTransform(eString("neck"), head);
  eRef<eBezierSplineNode> chin = new eBezierSplineNode;
  chin->_color = 0x0000FF00;
  eRef<eSpline3D> line = new eSpline3D;
  line->addKnot({0, 0, 0}, {-10, 0, 0}, {10, 0, 0}, eString());
  line->addKnot({40, 0, 0}, {30, 0, 0}, {50, 0, 0}, eString());
  chin->_splines.append(line);
  jaw->attachChild(chin, -1);

  const uint32_t savedSeed = g_randomSeed;
  g_randomSeed = 5;
  eRef<eSpeaking> speaking = new eSpeaking;
  speaking->setName(eString("talk"));
  speaking->_bone1Name = eString("jaw");
  speaking->_bone1Offset = 0;
  speaking->_bone1Scale = 2;
  speaking->begin(head, nullptr);

  eWave wave;
  wave.name = eString("speech");
  wave.format = {1, 1, 22050, 44100, 2, 16};
  wave.dataSize = 200 * 734;
  int16_t* frames = new int16_t[200 * 367];
  for (int32_t i = 0; i < 200 * 367; ++i) frames[i] = 20000;
  wave.data = reinterpret_cast<uint8_t*>(frames);
  eRef<eSnd> sound = new eSnd;
  sound->_speechSample = new eSample(wave, true, false);
  eRefMsg say(eString("say"), sound.get());
  ASSERT_EQ(speaking->getTypeInfo()->dispatcher(speaking, &say), 1);

  eAnimate player;
  player._lastStep = 1;
  head->update(&player, 0, 0, nullptr, true);
  context->_passMask = NF_VISIBLE | NF_ENABLED;
  glClear(GL_COLOR_BUFFER_BIT);
  head->outerDraw(*context);
  const ePoint3 rest = talkingHeadTip(60, 100);
  EXPECT_NEAR(rest.x, 150, 1.5f) << "at rest the arrows end 90 out along x";
  EXPECT_NEAR(rest.y, 100, 1.5f);
  for (int32_t tick = 0; tick < 30; ++tick) {
    speaking->update(player);
    head->update(&player, 1, float(tick), nullptr, true);
  }
  eExtraRotMultiCtrl* ctrl = speaking->_boneCtrl[0];
  ASSERT_NE(ctrl->_current, eQuat::identity()) << "the jaw has turned";
  // The turn about z that the jaw's world transform holds.
  const ePoint3 x = jaw->getWorld().rotation.rotate(ePoint3(1, 0, 0));
  const float angle = std::atan2(x.y, x.x);
  // A turn about z, the bone's axis, by the controller's glide so far.
  EXPECT_NEAR(std::fabs(angle), 2 * std::fabs(std::atan2(ctrl->_current.z, ctrl->_current.w)), 1e-4f);
  ASSERT_GT(std::fabs(angle), 0.1f) << angle;

  glClear(GL_COLOR_BUFFER_BIT);
  context->invalidateTransform();
  head->outerDraw(*context);
  const ePoint3 tip = talkingHeadTip(60, 100);
  EXPECT_NEAR(tip.x, 60 + 90 * std::cos(angle), 2.5f);
  EXPECT_NEAR(tip.y, 100 + 90 * std::sin(angle), 2.5f);

  speaking->end(head, nullptr);
  g_randomSeed = savedSeed;
}

}  // namespace
