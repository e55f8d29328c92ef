// The light blinker: the lights of the environments below its owner blend
// their colours, blend back, and blink their red part at a rising rate.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>

#include "anim/Animate.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "game/gadgets/LightBlinker.h"
#include "render/DrawContext.h"
#include "render/Environment.h"
#include "render/MaterialState.h"
#include "scene/Transform.h"
#include "tests/game/gadgets/gadgets_fixture.h"
#include "tests/support/gl/GlWindow.h"

namespace {

// Each test hangs lamps below an actor with addLamp, then calls makeBlinker and drives the gadget
// with frame and tell. The blinker's clock is the scene's _time and _lastStep, which frame sets.
class BlinkerTest : public GadgetSceneTest {
 protected:
  // An environment below parent with one directional light of those colours.
  static eDirectionalLight* addLamp(eGroup* parent, const char* name, const ePoint4& diffuse, const ePoint4& ambient) {
    eEnvironment* environment = new eEnvironment(eString(name), parent);
    eDirectionalLight* light = new eDirectionalLight(eString(name), environment);
    light->_diffuse = diffuse;
    light->_ambient = ambient;
    // The light is both parented to the environment and listed in its _lights.
    environment->_lights.append(light);
    return light;
  }
  eLightBlinker* makeBlinker(Actor* owner, const std::string& props = "") {
    // props is spliced into the actor body before the default state, so a line such as "  prop
    // lamps.periodSpeed = 0.5" sets a property of the gadget named lamps. An empty props keeps the
    // defaults, under which the frequency starts at 1 and rises by 1 each frame of step 1.
    eRef<eRefCounter> compiled =
        compileScript(("?actor Alarm {\n  gadget eLightBlinker lamps\n" + props + "\n  default state On { }\n}\n").c_str());
    owner->bindScript(eKindCast<Namespace>(compiled.get()));
    // The records are checked right after this call, and every test adds its lamps before it.
    owner->begin();
    begun.push_back(owner);
    return gadgetOf<eLightBlinker>(owner);
  }
  // One frame of the scene's own clock: its step and the time it reached.
  void frame(eLightBlinker* blinker, float time, float step = 1) {
    // The step drives both the growth of the frequency (periodSpeed times step) and the fall of
    // the blink's time left. With step 2 and periodSpeed 0.5 the frequency goes from 3 to 4, and a
    // blink of 2 ends in one frame.
    scene->_lastStep = step;
    scene->_time = time;
    eAnimate player;
    blinker->update(player);
  }
  static int32_t tell(eLightBlinker* blinker, const char* name, eRefCounter* argument) {
    // handleMessage answers 1 for a message it takes and -1 for one it does not, as the bare
    // messages at the end of the blend test show.
    return blinker->handleMessage(eRef<eMsg>(new eRefMsg(eString(name), argument)));
  }
};

// Alphas of 0.5 and 0.25 differ from 1, so a frame that writes alpha 1 shows.
const ePoint4 kWarm{0.8f, 0.6f, 0.4f, 0.5f};
const ePoint4 kDim{0.2f, 0.3f, 0.1f, 0.25f};

void expectColour(const ePoint4& want, const ePoint4& got, const char* what) {
  EXPECT_NEAR(want.x, got.x, 1e-5f) << what;
  EXPECT_NEAR(want.y, got.y, 1e-5f) << what;
  EXPECT_NEAR(want.z, got.z, 1e-5f) << what;
  // Alpha is compared exactly because the blinker writes exactly 1 there; the colour channels get
  // a tolerance for the blending arithmetic.
  EXPECT_EQ(want.w, got.w) << what;
}

TEST_F(BlinkerTest, EveryLightOfTheEnvironmentsBelowTheOwnerIsWrittenEachFrameWithAlphaOne) {
  Actor* owner = new Actor(eString("alarm"), scene);
  eDirectionalLight* first = addLamp(owner, "hall", kWarm, kDim);
  // The nested group checks that lights more than one level below the owner are found too; the
  // yard lamp under the scene checks that nothing outside the owner is touched.
  eGroup* wing = new eGroup(eString("wing"), owner);
  eDirectionalLight* second = addLamp(wing, "cellar", kDim, kWarm);
  eDirectionalLight* outside = addLamp(scene, "yard", kWarm, kWarm);
  eLightBlinker* blinker = makeBlinker(owner);
  // Records follow tree order: hall, directly under the owner, comes before cellar under wing.
  ASSERT_EQ(2, blinker->_records.count);
  EXPECT_EQ(first, blinker->_records[0].light.get());
  EXPECT_EQ(second, blinker->_records[1].light.get());

  // Other code's colours are replaced; the alpha becomes 1.
  first->_diffuse = ePoint4(0, 0, 0, 0);
  // The zeroed diffuse is rewritten from the recorded colours, so the blinker does not read back
  // what other code put into the light.
  frame(blinker, 1);
  expectColour(ePoint4(0.8f, 0.6f, 0.4f, 1), first->_diffuse, "diffuse back");
  expectColour(ePoint4(0.2f, 0.3f, 0.1f, 1), first->_ambient, "ambient");
  expectColour(ePoint4(0.2f, 0.3f, 0.1f, 1), second->_diffuse, "second diffuse");
  EXPECT_EQ(kWarm, outside->_diffuse) << "outside the owner";
}

TEST_F(BlinkerTest, BlendsTurnOneChannelOfEveryLightAndRestoreBringsAllBack) {
  Actor* owner = new Actor(eString("alarm"), scene);
  eDirectionalLight* first = addLamp(owner, "hall", kWarm, kDim);
  eDirectionalLight* second = addLamp(owner, "cellar", kDim, kWarm);
  eLightBlinker* blinker = makeBlinker(owner);
  scene->_time = 10;
  blinker->restart();  // the channels run on the scene's clock

  // The pair is the channel's goal and the seconds to reach it: sent at scene time 10, green
  // reaches 0 at time 12.
  EXPECT_EQ(1, tell(blinker, "blendG", new eFloatPair(0, 2)));
  frame(blinker, 11);
  // Midway, only a value strictly between 0.6 and 0 is required, which leaves the shape of the
  // blend free.
  EXPECT_GT(first->_diffuse.y, 0.01f);
  EXPECT_LT(first->_diffuse.y, 0.59f);
  frame(blinker, 12);
  // The goal replaces the channel in both the diffuse and ambient colours of every light, whatever
  // their own greens were (0.6 and 0.3 here).
  expectColour(ePoint4(0.8f, 0, 0.4f, 1), first->_diffuse, "green blended out");
  expectColour(ePoint4(0.2f, 0, 0.1f, 1), first->_ambient, "ambient too");
  expectColour(ePoint4(0.8f, 0, 0.4f, 1), second->_ambient, "every light");

  tell(blinker, "blendR", new eFloatPair(1, 0));
  tell(blinker, "blendB", new eFloatPair(0.5f, 0));
  // A duration of 0 shows at the next frame, and two channels blended together both show. The
  // goals are absolute values, so red rises above its initial 0.8.
  frame(blinker, 13);
  expectColour(ePoint4(1, 0, 0.5f, 1), first->_diffuse, "red and blue at once");
  expectColour(ePoint4(1, 0, 0.5f, 1), second->_diffuse, "red and blue at once");

  EXPECT_EQ(1, tell(blinker, "restoreInitial", new eFloat(0)));
  // Restoring over 0 seconds shows in a frame at the same time 13, so no time needs to pass.
  frame(blinker, 13);
  expectColour(ePoint4(0.8f, 0.6f, 0.4f, 1), first->_diffuse, "restored at once");
  expectColour(ePoint4(0.2f, 0.3f, 0.1f, 1), first->_ambient, "restored at once");
  expectColour(ePoint4(0.2f, 0.3f, 0.1f, 1), second->_diffuse, "restored at once");

  // Restart stops a running blend at the initial colours.
  tell(blinker, "blendB", new eFloatPair(0, 4));
  // blendB over 4 seconds from time 14 would end at 18. After the restart, time 20 still shows the
  // initial blue 0.4 rather than 0.
  frame(blinker, 14);
  blinker->restart();
  frame(blinker, 20);
  expectColour(ePoint4(0.8f, 0.6f, 0.4f, 1), first->_diffuse, "after restart");

  // Without their argument the messages are not taken.
  for (const char* name : {"blendR", "blendG", "blendB", "restoreInitial", "blink"})
    EXPECT_EQ(-1, blinker->handleMessage(eRef<eMsg>(new eMsg(eString(name))))) << name;
}

TEST_F(BlinkerTest, ABlinkScalesTheRedPartWithARisingFrequencyUntilItsTimeIsUp) {
  Actor* owner = new Actor(eString("alarm"), scene);
  eDirectionalLight* lamp = addLamp(owner, "hall", ePoint4(1, 1, 1, 1), ePoint4(0.5f, 0.5f, 0.5f, 1));
  eLightBlinker* blinker = makeBlinker(owner);
  EXPECT_EQ(1, tell(blinker, "blink", new eFloat(60)));
  // Before any frame the frequency is the default start value, 1.
  EXPECT_EQ(1, blinker->_frequency);

  // First frame: 2 cycles a second at time 1.25 gives sin(pi / 6).
  frame(blinker, 1.25f);
  // The frequency rises before the factor is computed, so the first frame already uses 2.
  EXPECT_EQ(2, blinker->_frequency);
  EXPECT_NEAR(0.5f, blinker->_blinkFactor, 1e-5f);
  // The factor scales only the red of the recorded colours: 1 becomes 0.5 in the diffuse, and 0.5
  // becomes 0.25 in the ambient. Green and blue stay.
  expectColour(ePoint4(0.5f, 1, 1, 1), lamp->_diffuse, "red halved");
  expectColour(ePoint4(0.25f, 0.5f, 0.5f, 1), lamp->_ambient, "ambient red halved");
  // Second frame: 3 cycles a second at time 7.5 gives sin(3 pi / 2), a
  // negative red part.
  frame(blinker, 7.5f);
  EXPECT_NEAR(-1, blinker->_blinkFactor, 1e-5f);
  // A negative factor is written into the light as it is, not clamped.
  expectColour(ePoint4(-1, 1, 1, 1), lamp->_diffuse, "red negative");
  expectColour(ePoint4(-0.5f, 0.5f, 0.5f, 1), lamp->_ambient, "ambient red negative");

  // Frames at times 3 to 60 are 58 more, making 60 frames of step 1 in all. That uses up the 60
  // seconds, and the frequency has grown from 1 to 61.
  for (int i = 3; i <= 60; ++i) frame(blinker, float(i));
  EXPECT_EQ(61, blinker->_frequency) << "one more each frame";
  EXPECT_EQ(0, blinker->_blinkTimeLeft);
  // With no time left the factor returns to 1, the red is whole again, and the frequency stops
  // rising.
  frame(blinker, 61.25f);
  EXPECT_EQ(1, blinker->_blinkFactor) << "over";
  EXPECT_EQ(61, blinker->_frequency);
  expectColour(ePoint4(1, 1, 1, 1), lamp->_diffuse, "whole again");

  // The frequency never falls below 1; restart ends a blink.
  blinker->_periodSpeed = -5;
  tell(blinker, "blink", new eFloat(10));
  frame(blinker, 15);
  EXPECT_EQ(1, blinker->_frequency);
  EXPECT_NEAR(0, blinker->_blinkFactor, 1e-5f) << "half a cycle at 1 a second";
  blinker->restart();
  // Restart leaves -1 in _blinkTimeLeft, below the 0 that a spent blink reaches, and the next
  // frame gives factor 1.
  EXPECT_EQ(-1, blinker->_blinkTimeLeft);
  frame(blinker, 8);
  EXPECT_EQ(1, blinker->_blinkFactor);
}

TEST_F(BlinkerTest, TheScriptSetsTheStartAndGrowthOfTheFrequency) {
  Actor* owner = new Actor(eString("alarm"), scene);
  addLamp(owner, "hall", kWarm, kDim);
  // initialPeriod sets the starting frequency, and periodSpeed sets its growth per unit of step.
  eLightBlinker* blinker = makeBlinker(owner, "  prop lamps.initialPeriod = 3\n  prop lamps.periodSpeed = 0.5");
  EXPECT_EQ(3, blinker->_frequency);
  tell(blinker, "blink", new eFloat(2));
  // One frame of step 2 gives 3 + 0.5 * 2 = 4, and the blink of 2 is spent.
  frame(blinker, 1, 2);
  EXPECT_EQ(4, blinker->_frequency);
  EXPECT_EQ(0, blinker->_blinkTimeLeft);
}

TEST_F(BlinkerTest, WithoutAnEnvironmentBelowTheOwnerNothingChanges) {
  Actor* owner = new Actor(eString("alarm"), scene);
  // The owner has a child but no environment, so no light is recorded.
  new eTransform(eString("arm"), owner);
  eDirectionalLight* outside = addLamp(scene, "yard", kWarm, kDim);
  eLightBlinker* blinker = makeBlinker(owner);
  EXPECT_EQ(0, blinker->_records.count);
  // The messages are still taken though there is nothing to change, and the lamp outside the owner
  // keeps its colours and alpha.
  EXPECT_EQ(1, tell(blinker, "blendR", new eFloatPair(0, 0)));
  EXPECT_EQ(1, tell(blinker, "restoreInitial", new eFloat(0)));
  EXPECT_EQ(1, tell(blinker, "blink", new eFloat(30)));
  frame(blinker, 1);
  EXPECT_EQ(kWarm, outside->_diffuse);
  EXPECT_EQ(kDim, outside->_ambient);
}

// A quad over the whole window facing +z, white in diffuse light only.
class BlinkerQuad : public eNode {
 public:
  explicit BlinkerQuad(eGroup* parent) : eNode(eString("quad"), parent) {}
  // The material's diffuse is white and its ambient and emission are black, so the pixel shows the
  // lamp's diffuse alone, with red equal to the blink factor. glLoadIdentity puts the quad at z =
  // -5 in eye space, between the near 1 and far 100 of the test's glOrtho.
  void innerDraw(eDrawContext&) override {
    const float white[4] = {1, 1, 1, 1}, none[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, white);
    glMaterialfv(GL_FRONT, GL_AMBIENT, none);
    glMaterialfv(GL_FRONT, GL_EMISSION, none);
    glLoadIdentity();
    glColor3f(1, 1, 1);
    glNormal3f(0, 0, 1);
    glBegin(GL_TRIANGLE_STRIP);
    glVertex3f(-1, -1, -5);
    glVertex3f(1, -1, -5);
    glVertex3f(-1, 1, -5);
    glVertex3f(1, 1, -5);
    glEnd();
  }
};

TEST_F(BlinkerTest, ALitQuadsRedFollowsTheBlinkFactor) {
  glwin::begin();
  eRef<eDrawContext> context = new eDrawContext;
  context->_passMask = 0;
  context->_frustumClass = VF_INSIDE;
  context->_stack.reset();
  eRef<eMaterialState> lit = new eMaterialState;
  lit->_lit = true;
  // The context is set up for one direct draw of the environment, and the material state is marked
  // _lit so the quad is drawn under the lights.
  context->setMaterialState(lit);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1, 1, -1, 1, 1, 100);
  glMatrixMode(GL_MODELVIEW);
  glDisable(GL_DEPTH_TEST);

  Actor* owner = new Actor(eString("alarm"), scene);
  eDirectionalLight* lamp = addLamp(owner, "hall", ePoint4(1, 1, 1, 1), ePoint4(0, 0, 0, 1));
  lamp->_direction = ePoint3(0, 0, 1);  // straight onto the quad
  // The quad goes into the lamp's own environment, so drawing that environment lights it with that
  // lamp.
  eEnvironment* environment = eKindCast<eEnvironment>(lamp->getParent());
  new BlinkerQuad(environment);
  eLightBlinker* blinker = makeBlinker(owner);
  tell(blinker, "blink", new eFloat(30));
  // The colour of the centre pixel after a frame at that scene time.
  auto drawnAt = [&](float time) {
    frame(blinker, time);
    glClear(GL_COLOR_BUFFER_BIT);
    environment->outerDraw(*context);
    return glwin::centre();
  };
  struct Sample {
    float time;
    uint32_t rgb;  // red = 255 times the factor, clamped
  };
  // 2, 3 and 4 cycles a second in turn: factors 0.5, 1 and -1.
  const Sample samples[] = {{1.25f, 0x80FFFF}, {2.5f, 0xFFFFFF}, {5.625f, 0x00FFFF}};
  for (const Sample& s : samples) {
    const uint32_t rgb = drawnAt(s.time);
    // Red may be off by 2 from rounding in the framebuffer; green and blue must be exactly 255.
    EXPECT_NEAR(int(s.rgb >> 16), int(rgb >> 16), 2) << s.time << " factor " << blinker->_blinkFactor;
    EXPECT_EQ(s.rgb & 0xFFFF, rgb & 0xFFFF) << s.time;
  }

  context->setMaterialState(nullptr);
  // All eight fixed-function light slots are switched off, whichever ones the environment's draw
  // turned on. The projection and depth test are then put back for later tests.
  for (int i = 0; i < 8; ++i) glDisable(GL_LIGHT0 + GLenum(i));
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_DEPTH_TEST);
}

}  // namespace
