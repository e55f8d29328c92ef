/*
 * Draws eEnvironment trees through an eDrawContext into a real GL window. It checks which GL light
 * slots directional and ranged lights take, the one-time overflow warnings, the statistics
 * counters, fog being set for a subtree and restored, and the frame-dump trace. Pixel tests check
 * directional shading, linear fog and alpha fading. Messages, cloning, the dump text and
 * eIndentStream are covered as well. Probe nodes record GL state from inside innerDraw, and Quad
 * fills the window so the centre pixel can be read back.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "core/io/IndentStream.h"
#include "core/lang/Cloner.h"
#include "core/lang/Values.h"
#include "render/DrawContext.h"
#include "render/Environment.h"
#include "render/MaterialState.h"
#include "scene/Transform.h"
#include "tests/scene/scene_support.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/stream_capture.h"

namespace {

// Records which OpenGL lights are on while it draws.
class LightProbe : public eNode {
 public:
  // A probe node that records OpenGL state from inside innerDraw.
  explicit LightProbe(eGroup* parent) : eNode(eString("probe"), parent) {}
  void innerDraw(eDrawContext&) override {
    seen.clear();
    // One character per GL light slot, its digit when on and '.' when off; for example "012....."
    // means lights 0 to 2 are on.
    for (int i = 0; i < 8; ++i) seen += glIsEnabled(GL_LIGHT0 + GLenum(i)) ? char('0' + i) : '.';
    lighting = glIsEnabled(GL_LIGHTING);
  }
  std::string seen;
  bool lighting = false;
};

class EnvironmentTest : public ::testing::Test {
 protected:
  void SetUp() override {
    glwin::begin();
    context = new eDrawContext;
    context->_passMask = 0;  // every node draws, untested
    context->_frustumClass = VF_INSIDE;
    // A lit material state; drawing with it set is what turns GL lighting and the infinite lights
    // on.
    lit = new eMaterialState;
    lit->_lit = true;
    // These are global once-per-run flags; setting them again lets every test see its own warning
    // first time, whatever the test order.
    warnInfiniteLights = warnRangedLights = true;
  }
  void TearDown() override {
    context->setMaterialState(nullptr);
    // Lights and fog are global OpenGL state, so all eight slots and fog are switched off for the
    // next test.
    for (int i = 0; i < 8; ++i) glDisable(GL_LIGHT0 + GLenum(i));
    glDisable(GL_FOG);
  }
  // Draws the tree with the console captured.
  std::string draw(eNode* root) {
    // Captures std::cout, where the light-overflow warnings are printed.
    StreamCapture console(std::cout);
    root->outerDraw(*context);
    return console.text();
  }

  eRef<eDrawContext> context;
  eRef<eMaterialState> lit;
};

TEST_F(EnvironmentTest, NestedDirectionalLightsTakeSlotsZeroToTwoAndWarnOnce) {
  context->setMaterialState(lit);
  eRef<eEnvironment> outer = new eEnvironment(eString("outer"));
  eEnvironment* inner = new eEnvironment(eString("inner"), outer);
  // Four directional lights in all, against the three infinite slots, so the inner environment's
  // turn overflows.
  for (const char* name : {"a", "b"}) outer->_lights.append(new eDirectionalLight(eString(name), outer));
  for (const char* name : {"c", "d"}) inner->_lights.append(new eDirectionalLight(eString(name), inner));
  LightProbe* probe = new LightProbe(inner);
  // Added after inner, so it draws once inner's subtree is finished.
  LightProbe* beside = new LightProbe(outer);

  const std::string warning = "more than 3 infinity lights in hierarchy. env: " + std::string(inner->getPath().c_str()) + "\n";
  EXPECT_EQ(warning, draw(outer));
  // Only a, b and c fit; d is dropped with the warning, which names the inner environment's path.
  EXPECT_EQ("012.....", probe->seen);
  EXPECT_TRUE(probe->lighting);
  EXPECT_EQ("01......", beside->seen) << "the inner lights are gone again";
  // The global count of infinite lights in use goes back to zero once the tree is drawn.
  EXPECT_EQ(0, infiniteLightsInUse);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  // Called outside any draw, the probe sees every slot off: nothing is left on.
  probe->innerDraw(*context);
  EXPECT_EQ("........", probe->seen);
  // The warning flag is spent, so a second draw prints nothing.
  EXPECT_EQ("", draw(outer)) << "once per run";

  // Unlit drawing leaves the infinite lights set up but off.
  context->setMaterialState(nullptr);
  draw(outer);
  EXPECT_EQ("........", probe->seen);
}

TEST_F(EnvironmentTest, LightsWithRangeTakeSlotsThreeToSevenAndWarnOnce) {
  eRef<eEnvironment> outer = new eEnvironment(eString("outer"));
  eEnvironment* inner = new eEnvironment(eString("inner"), outer);
  // Three ranged lights in each environment, against the five slots 3 to 7.
  for (int i = 0; i < 3; ++i) outer->_lights.append(new eOmniLight(eString("o"), outer));
  for (int i = 0; i < 3; ++i) inner->_lights.append(new eOmniLight(eString("i"), inner));
  LightProbe* probe = new LightProbe(inner);
  const std::string warning =
      "more than 5 lights with range in hierarchy. env: " + std::string(inner->getPath().c_str()) + "\n";
  EXPECT_EQ(warning, draw(outer));
  // Outer fills slots 3 to 5 and inner gets 6 and 7; the sixth light is dropped with the warning.
  EXPECT_EQ("...34567", probe->seen);
  EXPECT_EQ(0, rangedLightsInUse);
  // The highest ranged slot is off again after the draw.
  EXPECT_FALSE(glIsEnabled(GL_LIGHT7));
  EXPECT_EQ("", draw(outer));
}

TEST_F(EnvironmentTest, StatisticsCountEnvironmentsLightsAndFogs) {
  // Zeroes the counters so the counts below come from this test's draws alone.
  context->resetStatistics();
  eRef<eEnvironment> env = new eEnvironment(eString("env"));
  env->_lights.append(new eOmniLight(eString("o"), env));
  env->_lights.append(new eDirectionalLight(eString("d"), env));
  env->_fog = new eFogEnv;
  new LightProbe(env);
  draw(env);
  EXPECT_EQ(1, environmentsTraversed);
  EXPECT_EQ(2, lightsSetUp);
  // The fog is set, but without NF_HAS_FOG it is not applied or counted.
  EXPECT_EQ(0, fogsApplied) << "the fog counts only with the fog flag";
  env->setFlag(eEnvironment::NF_HAS_FOG);
  draw(env);
  // 1 after two draws: the first draw did not count the fog.
  EXPECT_EQ(1, fogsApplied);
  EXPECT_EQ(nullptr, context->_fog) << "the enclosing fog comes back";
  EXPECT_FALSE(glIsEnabled(GL_FOG));
}

TEST_F(EnvironmentTest, AnEnvironmentWhoseOnlyChildIsDisabledChangesNothing) {
  context->resetStatistics();
  eRef<eEnvironment> env = new eEnvironment(eString("env"));
  // The light has no parent, so the probe is the environment's only child.
  env->_lights.append(new eOmniLight(eString("o"), nullptr));
  env->setFlag(eEnvironment::NF_HAS_FOG);
  env->_fog = new eFogEnv;
  LightProbe* probe = new LightProbe(env);
  // Disabling its only child makes the environment skip everything, including its trace line,
  // statistics, lights and fog.
  probe->_flags &= ~NF_ENABLED;
  probe->seen = "untouched";
  {
    DebugKeyScope trace('^', 1);
    StreamCapture log(std::clog);
    draw(env);
    EXPECT_EQ("", log.text());
  }
  EXPECT_EQ(0, environmentsTraversed);
  // GL_LIGHT3 is the first ranged slot, where the omni light would have gone.
  EXPECT_FALSE(glIsEnabled(GL_LIGHT3));
  EXPECT_FALSE(glIsEnabled(GL_FOG));
  EXPECT_EQ(nullptr, context->_fog);
  EXPECT_EQ("untouched", probe->seen);
}

TEST_F(EnvironmentTest, TheFrameDumpIndentsTheSubtree) {
  eRef<eEnvironment> env = new eEnvironment(eString("env"));
  env->_lights.append(new eOmniLight(eString("o"), env));
  eTransform* t = new eTransform(eString("t"), env);
  new LightProbe(t);
  // The '^' key turns on the frame trace, which is written to std::clog.
  DebugKeyScope trace('^', 1);
  StreamCapture log(std::clog);
  draw(env);
  // Nested nodes are indented two spaces per level. The environment line gives its fog as 0 and
  // its light count.
  EXPECT_EQ("eEnvironment::outerDraw(): \"env\", fog: 0, 1 lights.\n  eTransform::outerDraw(): \"t\"\n", log.text());
  // The dump's indent is back at zero after the subtree.
  EXPECT_EQ(0, theFrameDump.getIndent());
}

// A white quad over the whole window facing +z at eye depth `depth`, with the
// given diffuse and emissive colours.
class Quad : public eNode {
 public:
  Quad(eGroup* parent, float depth, float diffuse, float emission)
      : eNode(eString("quad"), parent), depth(depth), diffuse(diffuse), emission(emission) {}
  void innerDraw(eDrawContext&) override {
    // With no ambient, the lit colour is diffuse times the light, plus the emission.
    const float d[4] = {diffuse, diffuse, diffuse, 1}, e[4] = {emission, emission, emission, 1}, none[4] = {0, 0, 0, 1};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, d);
    glMaterialfv(GL_FRONT, GL_AMBIENT, none);
    glMaterialfv(GL_FRONT, GL_EMISSION, e);
    // The quad ignores the matrix stack, so its eye-space distance, and so its fog distance, is
    // exactly depth.
    glLoadIdentity();
    // White, for the fog test, which draws without a lit material state.
    glColor3f(1, 1, 1);
    glNormal3f(0, 0, 1);
    glBegin(GL_TRIANGLE_STRIP);
    glVertex3f(-1, -1, -depth);
    glVertex3f(1, -1, -depth);
    glVertex3f(-1, 1, -depth);
    glVertex3f(1, 1, -depth);
    glEnd();
  }
  float depth, diffuse, emission;
};

// Channels of a read-back pixel within 3 of the expected ones.
void expectColour(uint32_t rgb, int r, int g, int b) {
  // Unpacks a 0xRRGGBB value; the tolerance of 3 allows for rounding in the read-back.
  const int got[3] = {int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)}, want[3] = {r, g, b};
  for (int i = 0; i < 3; ++i) EXPECT_LE(std::abs(got[i] - want[i]), 3) << "channel " << i << ": " << got[i];
}

// Draws in an orthographic view along -z; the view matrix is the identity.
class LightPixelTest : public EnvironmentTest {
 protected:
  void SetUp() override {
    EnvironmentTest::SetUp();
    context->_stack.reset();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A near plane of 1 and a far plane of 100 keep any depth the tests use visible, and the -1 to
    // 1 box makes the quad fill the window.
    glOrtho(-1, 1, -1, 1, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Turned off so each quad is drawn no matter what depth it has; TearDown turns it back on.
    glDisable(GL_DEPTH_TEST);
  }
  void TearDown() override {
    EnvironmentTest::TearDown();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
  }
  // Clears, draws the tree and returns the window's centre pixel.
  uint32_t drawn(eNode* root) {
    glClear(GL_COLOR_BUFFER_BIT);
    root->outerDraw(*context);
    return glwin::centre();
  }
};

TEST_F(LightPixelTest, ADirectionalLightShadesByItsAngleAndFollowsItsTarget) {
  context->setMaterialState(lit);
  eRef<eEnvironment> env = new eEnvironment(eString("env"));
  eTransform* owner = new eTransform(eString("owner"), env);
  owner->_world.position = ePoint3(0, 0, 10);
  eDirectionalLight* sun = new eDirectionalLight(eString("sun"), owner);
  sun->_diffuse = ePoint4(0.5f, 0.5f, 0.5f, 1);
  sun->_ambient = ePoint4(0, 0, 0, 1);
  // Straight down onto the quad's normal (0, 0, 1): cos 0 times 0.5 diffuse gives about 128.
  sun->_direction = ePoint3(0, 0, 1);  // from +z in the owner's frame
  env->_lights.append(sun);
  new Quad(env, 5, 1, 0);
  expectColour(drawn(env), 128, 128, 128);

  // Aimed at a target beside the quad the light comes in at 45 degrees.
  eTransform* target = new eTransform(eString("target"), env);
  target->_world.position = ePoint3(0, 0, 0);
  // From the owner at (0, 0, 10) to the target at the origin is still along z, so the shade does
  // not change.
  sun->_target = target;
  expectColour(drawn(env), 128, 128, 128);
  target->_world.position = ePoint3(10, 0, 0);
  // The direction becomes owner minus target, (-10, 0, 10), at 45 degrees: 0.5 * cos 45 * 255 is
  // about 90.
  expectColour(drawn(env), 90, 90, 90);
  EXPECT_EQ(ePoint3(-10, 0, 10), sun->_direction) << "the aim is kept in the light";

  // Unlit drawing leaves the set-up light off: only the emission shows.
  context->setMaterialState(nullptr);
  expectColour(drawn(env), 0, 0, 0);
}

TEST_F(LightPixelTest, LinearFogBlendsBetweenStartAndEnd) {
  eRef<eEnvironment> env = new eEnvironment(eString("env"));
  env->setFlag(eEnvironment::NF_HAS_FOG);
  env->_fog = new eFogEnv;
  env->_fog->_colour = ePoint3(0, 0, 1);
  env->_fog->_start = 10;
  env->_fog->_end = 20;
  Quad* quad = new Quad(env, 15, 0, 1);
  // Linear fog weight (20 - 15) / (20 - 10) = 0.5 mixes the white quad half with blue, giving
  // (128, 128, 255).
  expectColour(drawn(env), 128, 128, 255);
  quad->depth = 5;
  // At depth 5, short of the start, there is no fog.
  expectColour(drawn(env), 255, 255, 255);
  quad->depth = 25;
  // At depth 25, past the end, only the fog colour shows.
  expectColour(drawn(env), 0, 0, 255);
  EXPECT_FALSE(glIsEnabled(GL_FOG)) << "the fog ends with the subtree";
}

// The alpha its subtree is drawn with.
class EnvironmentAlphaProbe : public eNode {
 public:
  explicit EnvironmentAlphaProbe(eGroup* parent) : eNode(eString("probe"), parent) {}
  // currentAlpha is the global alpha the probe's subtree is drawn with.
  void innerDraw(eDrawContext&) override { seen.push_back(currentAlpha); }
  std::vector<float> seen;
};

// The node's alpha wraps an environment's draw as any other node's: faded
// out to 0 (the camera's steering icon at rest) nothing of it is drawn.
TEST_F(LightPixelTest, AnEnvironmentsAlphaFadesItsSubtree) {
  eRef<eEnvironment> env = new eEnvironment(eString("env"));
  new Quad(env, 5, 0, 1);
  EnvironmentAlphaProbe* probe = new EnvironmentAlphaProbe(env);
  expectColour(drawn(env), 255, 255, 255);
  env->setAlpha(0.5f);
  drawn(env);
  env->setAlpha(0);
  // At alpha 0 nothing is drawn, so the cleared black stays and the probe records nothing.
  expectColour(drawn(env), 0, 0, 0);
  env->setAlpha(0.001f);
  // A tiny alpha still draws, so only exactly 0 is skipped.
  drawn(env);
  ASSERT_EQ(3u, probe->seen.size()) << "nothing drawn at alpha 0";
  EXPECT_EQ(1, probe->seen[0]);
  EXPECT_EQ(0.5f, probe->seen[1]);
  EXPECT_EQ(0.001f, probe->seen[2]);
  EXPECT_EQ(1, currentAlpha) << "put back after the draw";
  // The diffuse alpha is restored to 1 along with currentAlpha.
  EXPECT_EQ(1, currentDiffuse[3]);
}

TEST(EnvironmentMessageTest, SetEmissiveColorTakesOneGrey) {
  eRef<eEnvironment> env = new eEnvironment;
  EXPECT_STREQ("UntitledEnvironment", env->getName().c_str());
  EXPECT_EQ(ePoint4(0, 0, 0, 1), env->_emissive);
  // A single float sets red, green and blue alike and leaves alpha 1; sendMsg returns 1 when the
  // message is handled.
  EXPECT_EQ(1, sendMsg(env, objectMsg("setEmissiveColor", new eFloat(0.5f))));
  EXPECT_EQ(ePoint4(0.5f, 0.5f, 0.5f, 1), env->_emissive);
  // Group messages still work.
  new eNode(eString("x"), env);
  EXPECT_EQ(1, sendMsg(env, objectMsg("detachChild", new eString2(eString("x")))));
  EXPECT_EQ(0, env->childCount());
}

TEST(EnvironmentCopyTest, ACopyKeepsCopiedLightsItsFogAndTheLiveCount) {
  // Measured relative to the current count, since other tests may leave environments alive.
  const int32_t live = liveEnvironments;
  eRef<eEnvironment> env = new eEnvironment(eString("env"));
  eDirectionalLight* sun = new eDirectionalLight(eString("sun"), env);
  eGroup* aim = new eGroup(eString("aim"), env);
  sun->_target = aim;
  env->_lights.append(sun);
  env->_fog = new eFogEnv;
  env->_fog->_start = 5;
  env->_emissive = ePoint4(0.25f, 0.25f, 0.25f, 1);
  EXPECT_EQ(live + 1, liveEnvironments);
  eCloner cloner(1);
  eRef<eEnvironment> copy = static_cast<eEnvironment*>(env->clone(cloner));
  EXPECT_EQ(live + 2, liveEnvironments);
  ASSERT_EQ(1, copy->_lights.count);
  eDirectionalLight* copiedSun = eKindCast<eDirectionalLight>(copy->_lights[0]);
  ASSERT_TRUE(copiedSun);
  EXPECT_NE(sun, copiedSun);
  // The copy's light list points at its own cloned child, not at the source's light.
  EXPECT_EQ(copy->childAt(0), copiedSun) << "the light in the list is the copied child";
  // The target is remapped to the clone of aim, the copy's second child.
  EXPECT_EQ(copy->childAt(1), copiedSun->_target.get());
  ASSERT_TRUE(copy->_fog);
  // The fog is a separate object holding the same values.
  EXPECT_NE(env->_fog, copy->_fog);
  EXPECT_EQ(5, copy->_fog->_start);
  EXPECT_EQ(env->_emissive, copy->_emissive);
  copy = nullptr;
  env = nullptr;
  // Releasing both environments brings the count back down.
  EXPECT_EQ(live, liveEnvironments);
}

TEST(EnvironmentDumpTest, ListsTheLightsBeforeTheGroup) {
  eRef<eEnvironment> env = new eEnvironment(eString("env"));
  env->_lights.append(new eOmniLight(eString("lamp"), env));
  std::ostringstream os;
  env->dump(os, 2);
  const std::string text = os.str();
  EXPECT_EQ(0u, text.find("  * Environment"));
  // At indent 2, the lights are numbered from #1 at indent 4, before the group section.
  EXPECT_NE(std::string::npos, text.find("\n    #1: eOmniLight - \"lamp\"\n  + Group"));
  // An omni light's default attenuation is constant 1, linear 0 and quadratic 0.
  EXPECT_NE(std::string::npos, text.find("atten: c: 1, l: 0, q: 0\n"));
}

TEST(IndentStreamTest, WritesTheIndentOncePerLine) {
  std::ostringstream os;
  eIndentStream stream(os);
  stream << "a" << 1 << eIndentStream::endl;
  stream.indent(4);
  stream << "b" << 2.5f << ' ' << eString("c") << eIndentStream::endl << eIndentStream::endl;
  stream.indent(-2);
  stream << "d" << eIndentStream::endl;
  // The indent is written only before text on a line, so the blank line gets none; indent(-2)
  // takes 4 down to 2.
  EXPECT_EQ("a1\n    b2.5 c\n\n  d\n", os.str());
}

}  // namespace
