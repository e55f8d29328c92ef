#include <gtest/gtest.h>

#include <GL/gl.h>

#include <sstream>
#include <string>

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
  explicit LightProbe(eGroup* parent) : eNode(eString("probe"), parent) {}
  void innerDraw(eDrawContext&) override {
    seen.clear();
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
    lit = new eMaterialState;
    lit->_lit = true;
    warnInfiniteLights = warnRangedLights = true;
  }
  void TearDown() override {
    context->setMaterialState(nullptr);
    for (int i = 0; i < 8; ++i) glDisable(GL_LIGHT0 + GLenum(i));
    glDisable(GL_FOG);
  }
  // Draws the tree with the console captured.
  std::string draw(eNode* root) {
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
  for (const char* name : {"a", "b"}) outer->_lights.append(new eDirectionalLight(eString(name), outer));
  for (const char* name : {"c", "d"}) inner->_lights.append(new eDirectionalLight(eString(name), inner));
  LightProbe* probe = new LightProbe(inner);
  LightProbe* beside = new LightProbe(outer);

  const std::string warning = "more than 3 infinity lights in hierarchy. env: " + std::string(inner->getPath().c_str()) + "\n";
  EXPECT_EQ(warning, draw(outer));
  EXPECT_EQ("012.....", probe->seen);
  EXPECT_TRUE(probe->lighting);
  EXPECT_EQ("01......", beside->seen) << "the inner lights are gone again";
  EXPECT_EQ(0, infiniteLightsInUse);
  EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
  probe->innerDraw(*context);
  EXPECT_EQ("........", probe->seen);
  EXPECT_EQ("", draw(outer)) << "once per run";

  // Unlit drawing leaves the infinite lights set up but off.
  context->setMaterialState(nullptr);
  draw(outer);
  EXPECT_EQ("........", probe->seen);
}

TEST_F(EnvironmentTest, LightsWithRangeTakeSlotsThreeToSevenAndWarnOnce) {
  eRef<eEnvironment> outer = new eEnvironment(eString("outer"));
  eEnvironment* inner = new eEnvironment(eString("inner"), outer);
  for (int i = 0; i < 3; ++i) outer->_lights.append(new eOmniLight(eString("o"), outer));
  for (int i = 0; i < 3; ++i) inner->_lights.append(new eOmniLight(eString("i"), inner));
  LightProbe* probe = new LightProbe(inner);
  const std::string warning =
      "more than 5 lights with range in hierarchy. env: " + std::string(inner->getPath().c_str()) + "\n";
  EXPECT_EQ(warning, draw(outer));
  EXPECT_EQ("...34567", probe->seen);
  EXPECT_EQ(0, rangedLightsInUse);
  EXPECT_FALSE(glIsEnabled(GL_LIGHT7));
  EXPECT_EQ("", draw(outer));
}

TEST_F(EnvironmentTest, StatisticsCountEnvironmentsLightsAndFogs) {
  context->resetStatistics();
  eRef<eEnvironment> env = new eEnvironment(eString("env"));
  env->_lights.append(new eOmniLight(eString("o"), env));
  env->_lights.append(new eDirectionalLight(eString("d"), env));
  env->_fog = new eFogEnv;
  new LightProbe(env);
  draw(env);
  EXPECT_EQ(1, environmentsTraversed);
  EXPECT_EQ(2, lightsSetUp);
  EXPECT_EQ(0, fogsApplied) << "the fog counts only with the fog flag";
  env->setFlag(eEnvironment::NF_HAS_FOG);
  draw(env);
  EXPECT_EQ(1, fogsApplied);
  EXPECT_EQ(nullptr, context->_fog) << "the enclosing fog comes back";
  EXPECT_FALSE(glIsEnabled(GL_FOG));
}

TEST_F(EnvironmentTest, AnEnvironmentWhoseOnlyChildIsDisabledChangesNothing) {
  context->resetStatistics();
  eRef<eEnvironment> env = new eEnvironment(eString("env"));
  env->_lights.append(new eOmniLight(eString("o"), nullptr));
  env->setFlag(eEnvironment::NF_HAS_FOG);
  env->_fog = new eFogEnv;
  LightProbe* probe = new LightProbe(env);
  probe->_flags &= ~NF_ENABLED;
  probe->seen = "untouched";
  {
    DebugKeyScope trace('^', 1);
    StreamCapture log(std::clog);
    draw(env);
    EXPECT_EQ("", log.text());
  }
  EXPECT_EQ(0, environmentsTraversed);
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
  DebugKeyScope trace('^', 1);
  StreamCapture log(std::clog);
  draw(env);
  EXPECT_EQ("eEnvironment::outerDraw(): \"env\", fog: 0, 1 lights.\n  eTransform::outerDraw(): \"t\"\n", log.text());
  EXPECT_EQ(0, theFrameDump.getIndent());
}

TEST(EnvironmentMessageTest, SetEmissiveColorTakesOneGrey) {
  eRef<eEnvironment> env = new eEnvironment;
  EXPECT_STREQ("UntitledEnvironment", env->getName().c_str());
  EXPECT_EQ(ePoint4(0, 0, 0, 1), env->_emissive);
  EXPECT_EQ(1, sendMsg(env, objectMsg("setEmissiveColor", new eFloat(0.5f))));
  EXPECT_EQ(ePoint4(0.5f, 0.5f, 0.5f, 1), env->_emissive);
  // Group messages still work.
  new eNode(eString("x"), env);
  EXPECT_EQ(1, sendMsg(env, objectMsg("detachChild", new eString2(eString("x")))));
  EXPECT_EQ(0, env->childCount());
}

TEST(EnvironmentCopyTest, ACopyKeepsCopiedLightsItsFogAndTheLiveCount) {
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
  EXPECT_EQ(copy->childAt(0), copiedSun) << "the light in the list is the copied child";
  EXPECT_EQ(copy->childAt(1), copiedSun->_target.get());
  ASSERT_TRUE(copy->_fog);
  EXPECT_NE(env->_fog, copy->_fog);
  EXPECT_EQ(5, copy->_fog->_start);
  EXPECT_EQ(env->_emissive, copy->_emissive);
  copy = nullptr;
  env = nullptr;
  EXPECT_EQ(live, liveEnvironments);
}

TEST(EnvironmentDumpTest, ListsTheLightsBeforeTheGroup) {
  eRef<eEnvironment> env = new eEnvironment(eString("env"));
  env->_lights.append(new eOmniLight(eString("lamp"), env));
  std::ostringstream os;
  env->dump(os, 2);
  const std::string text = os.str();
  EXPECT_EQ(0u, text.find("  * Environment"));
  EXPECT_NE(std::string::npos, text.find("\n    #1: eOmniLight - \"lamp\"\n  + Group"));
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
  EXPECT_EQ("a1\n    b2.5 c\n\n  d\n", os.str());
}

}  // namespace
