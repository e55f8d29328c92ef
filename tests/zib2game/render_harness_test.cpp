/*
 * Tests the render harness eAR through its command-line switches and its hooks. Constructing it
 * writes the GL renderer and version to std::clog, and parseOption sets one member per switch.
 * preDraw and postDraw act on the draw context's frame number, while postLoadLevel and
 * preCompileScene change the current scene. Each harness is built after glwin::begin has opened a
 * GL window. The frame hooks share globals with the rest of the program, so the test puts back the
 * pause flag and the '^' debug key before it ends.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <iostream>
#include <utility>
#include <vector>

#include "app/Application.h"
#include "jix/Actor.h"
#include "jix/Namespace.h"
#include "render/Environment.h"
#include "render/Material.h"
#include "scene/ProcGeo.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/stream_capture.h"
#include "zib2/game/RenderHarness.h"

namespace {

// Notes the keys the harness sends.
class HarnessKeyOwner : public eApplication {
 public:
  // Records every key code the harness hands its owner, in order, so the test can check that Enter
  // was sent exactly once.
  void onKey(int32_t key) override { keys.push_back(key); }
  std::vector<int32_t> keys;
};

// The GL window is opened before the constructor runs, because constructing eAR logs the renderer.
// That log is captured and dropped when this function returns, and the caller deletes the harness.
eAR* newHarness() {
  glwin::begin();
  StreamCapture log(std::clog);
  return new eAR;
}

}  // namespace

// The run expects Mesa's llvmpipe renderer and a version line among the constructor's log output.
TEST(RenderHarness, ReportsRendererAndVersion) {
  glwin::begin();
  StreamCapture log(std::clog);
  eAR harness;
  const std::string text = log.text();
  EXPECT_NE(text.find("Renderer is: llvmpipe"), std::string::npos) << text;
  EXPECT_NE(text.find("\nVersion is: "), std::string::npos) << text;
  EXPECT_NE(text.find("Mesa"), std::string::npos) << text;
}

TEST(RenderHarness, SwitchesParse) {
  // Each row pairs an argument with the bool member it must set, read through the member pointer.
  const struct {
    const char* argument;
    bool eAR::*flag;
  } cases[] = {
      {"-plane", &eAR::plane},          {"-tri", &eAR::triangle},         {"-bgg", &eAR::greyBackground},
      {"-d", &eAR::dump},               {"-dn", &eAR::dumpKey},           {"-a3dtest", &eAR::scopeTest},
      {"-esl", &eAR::eyeSpaceLight},    {"-ga0", &eAR::blackAmbient},     {"-ga1", &eAR::greyAmbient},
      {"-zib44", &eAR::frame44Dump},    {"-pause44", &eAR::frame88Pause}, {"-savetex", &eAR::saveTextures},
      {"-rmtl", &eAR::removeMaterials}, {"-gcnts", &eAR::counters},
  };
  // Every switch gets a fresh harness, so a true flag can only come from its own argument. Only
  // -zib44 prints anything: its name framed by two lines of dashes.
  for (const auto& c : cases) {
    eAR* harness = newHarness();
    StreamCapture console(std::cout);
    EXPECT_TRUE(harness->parseOption(c.argument)) << c.argument;
    EXPECT_TRUE(harness->*c.flag) << c.argument;
    EXPECT_EQ(console.text(), std::string(c.argument) == "-zib44"
                                  ? " ------------------------------------------- \n           -zib44  \n"
                                    " ------------------------------------------- \n"
                                  : "")
        << c.argument;
    delete harness;
  }
  // -benchmark=N stores N, and a bare -benchmark counts as 1.
  eAR* harness = newHarness();
  EXPECT_TRUE(harness->parseOption("-benchmark=7"));
  EXPECT_EQ(harness->benchmarkCount, 7);
  EXPECT_TRUE(harness->parseOption("-benchmark"));
  EXPECT_EQ(harness->benchmarkCount, 1);
  // Held to 0..100: a huge or negative count neither clones without bound nor wraps.
  for (const auto& [argument, count] : {std::pair{"-benchmark=100", 100}, {"-benchmark=101", 100},
                                        {"-benchmark=99999999999", 100}, {"-benchmark=-3", 0}}) {
    // The cases 100 and 101 both give 100, a value past the int32 range gives 100, and -3 gives 0.
    EXPECT_TRUE(harness->parseOption(argument));
    EXPECT_EQ(harness->benchmarkCount, count) << argument;
  }
  // singleNode is an integer, and the switch sets it to 1.
  EXPECT_TRUE(harness->parseOption("-singleNode"));
  EXPECT_EQ(harness->singleNode, 1);
  delete harness;

  // Taken without effect, and declined.
  harness = newHarness();
  // -fluffy is accepted but sets nothing. A longer name, another letter case, a missing dash or an
  // unknown switch returns false.
  EXPECT_TRUE(harness->parseOption("-fluffy"));
  for (const char* other : {"-nohero", "-benchmarks", "-D", "plane", "-lqt"})
    EXPECT_FALSE(harness->parseOption(other)) << other;
  // None of the ignored or declined arguments changed any flag or count.
  for (const auto& c : cases) EXPECT_FALSE(harness->*c.flag) << c.argument;
  EXPECT_EQ(harness->benchmarkCount, 0);
  EXPECT_EQ(harness->singleNode, 0);
  delete harness;
}

TEST(RenderHarness, DrawHooksRestoreDepthWritesAndPauseAndDumpTheirFrames) {
  eAR* harness = newHarness();
  eRef<eDrawContext> context = new eDrawContext;
  HarnessKeyOwner owner;
  harness->setOwner(&owner);

  // Depth writes are turned off first, so the GL_TRUE read afterwards comes from the hooks. With
  // no switch set, the hooks must also leave the '^' dump key off.
  glDepthMask(GL_FALSE);
  harness->preDraw(*context);
  harness->postDraw(*context);
  GLboolean writes = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
  EXPECT_EQ(writes, GL_TRUE);
  EXPECT_FALSE(isDebugKeyOn('^'));

  // Frame 88 sends Enter once, and only with the switch.
  const bool savedPending = harnessPausePending;
  // Without frame88Pause, frame 88 sends nothing, and with it, frame 87 sends nothing either.
  context->_frame = 88;
  harness->postDraw(*context);
  EXPECT_TRUE(owner.keys.empty());
  harness->frame88Pause = true;
  context->_frame = 87;
  harness->postDraw(*context);
  EXPECT_TRUE(owner.keys.empty());
  // Two postDraws at frame 88 still produce a single Enter (13). harnessPausePending is
  // program-wide state, so its earlier value is put back.
  context->_frame = 88;
  harness->postDraw(*context);
  harness->postDraw(*context);
  EXPECT_EQ(owner.keys, std::vector<int32_t>{13});
  harnessPausePending = savedPending;

  // Frame 44 turns the frame dump on for one frame.
  harness->frame44Dump = true;
  // At frame 43 the dump key stays off. Frame 44 turns it on with a countdown of 1, and frame 45
  // brings the countdown to 0.
  context->_frame = 43;
  harness->preDraw(*context);
  EXPECT_FALSE(isDebugKeyOn('^'));
  context->_frame = 44;
  harness->preDraw(*context);
  EXPECT_TRUE(isDebugKeyOn('^'));
  EXPECT_EQ(harnessDumpCountdown, 1);
  context->_frame = 45;
  harness->preDraw(*context);
  EXPECT_EQ(harnessDumpCountdown, 0);
  // The debug key is global and is cleared here so later tests start without it.
  setDebugKey('^', 0);
  delete harness;
}

namespace {

// A level as the switches meet it: the current scene with one textured
// mesh and the three nodes the benchmark copies.
class HarnessLevel : public ::testing::Test {
 protected:
  // The scene is made current because the harness edits whatever scene is current. The 1x1 plane
  // named floor carries a material with a null texture, so removeMaterials has something to strip.
  void SetUp() override {
    glwin::begin();
    eScene::setCurrent(scene.get());
    mesh = new egeo::Plane(eString("floor"), scene.get(), new eMaterial(static_cast<eTexture*>(nullptr)), 1, 1,
                           false, 1, 2);
  }
  void TearDown() override { eScene::setCurrent(previous); }
  // The level's hidden set, as the level writers leave it.
  eGroup* addBenchmarkNodes() {
    // The set starts hidden. The benchmark must turn NF_VISIBLE back on.
    eGroup* set = new eGroup(eString("benchmark"), scene.get());
    set->_flags &= ~NF_VISIBLE;
    Actor* medal = new Actor(eString("medal"), set);
    medal->_script = new Namespace(eString("Medal"));
    new eGroup(eString("billboard"), set);
    new eTransform(eString("group"), set);
    return set;
  }

  // Fields are initialised in declaration order, so this captures the current scene before SetUp
  // replaces it, and TearDown restores it.
  eScene* previous = eScene::getCurrent();
  eRef<eScene> scene = new eScene;
  eGeometry* mesh = nullptr;
  eAR harness;
};

TEST_F(HarnessLevel, WithoutSwitchesTheLevelStaysAsItWas) {
  const int32_t children = scene->childCount();
  // With no switch set, both hooks leave the child count, the material, the grey 0.5 background
  // and an ambient alpha of 0 untouched.
  harness.postLoadLevel(eString("l1"));
  harness.preCompileScene();
  EXPECT_EQ(scene->childCount(), children);
  EXPECT_NE(mesh->getMaterial(), nullptr);
  EXPECT_EQ(scene->getBgColor(), ePoint3(0.5f, 0.5f, 0.5f));
  EXPECT_EQ(scene->_ambient[3], 0);
}

TEST_F(HarnessLevel, SwitchesChangeTheLevel) {
  // A blue background beforehand shows that the grey afterwards comes from -bgg.
  scene->_bgColor = ePoint3(0, 0, 1);
  harness.greyBackground = harness.plane = harness.triangle = harness.greyAmbient = harness.scopeTest = true;
  harness.removeMaterials = true;
  harness.postLoadLevel(eString("l1"));
  EXPECT_EQ(scene->getBgColor(), ePoint3(0.5f, 0.5f, 0.5f));
  EXPECT_NE(eKindCast<egeo::Plane>(scene->findChild(eString("Plane01"))), nullptr);
  eGroup* tri = eKindCast<eTransform>(scene->findChild(eString("Tri01Transform")));
  ASSERT_NE(tri, nullptr);
  EXPECT_NE(tri->findChild(eString("Tri01")), nullptr);
  // Grey ambient gives 0.5 with alpha 1. The $main-env environment ends with three lights, the
  // third named eyespace light with a 0.3 diffuse.
  EXPECT_EQ(scene->_ambient[0], 0.5f);
  EXPECT_EQ(scene->_ambient[3], 1);
  eEnvironment* main = eKindCast<eEnvironment>(scene->findChild(eString("$main-env")));
  ASSERT_NE(main, nullptr);
  ASSERT_EQ(main->_lights.count, 3);
  EXPECT_STREQ(main->_lights[2]->getName().c_str(), "eyespace light");
  EXPECT_EQ(main->_lights[2]->_diffuse, ePoint4(0.3f, 0.3f, 0.3f, 1));
  // Materials are removed only at preCompileScene, not at postLoadLevel.
  harness.preCompileScene();
  EXPECT_EQ(mesh->getMaterial(), nullptr);
}

TEST_F(HarnessLevel, TheBenchmarkCopiesItsNodesOrDies) {
  eGroup* set = addBenchmarkNodes();
  harness.benchmarkCount = 2;
  {
    StreamCapture log(std::clog);
    harness.postLoadLevel(eString("l1"));
    EXPECT_EQ(log.text(), "benchmark: medal\nbenchmark: billboard\nbenchmark: group\n");
  }
  // With a count of 2, each of the three nodes gains two copies: 3 + 3 * 2 = 9 children, three of
  // them named group. Each node is logged once.
  EXPECT_TRUE(set->_flags & NF_VISIBLE);
  EXPECT_EQ(set->childCount(), 9);
  int32_t groups = 0;
  for (int32_t i = 0; i < set->childCount(); ++i) groups += set->childAt(i)->getName().equalsText("group");
  EXPECT_EQ(groups, 3);
  // A level with the medal only, and one without the set.
  scene = new eScene;
  eScene::setCurrent(scene.get());
  new eGroup(eString("medal"), new eGroup(eString("benchmark"), scene.get()));
  EXPECT_DEATH(harness.postLoadLevel(eString("l1")), "benchmark: billboard Actor or eGroup not found\\.");
  // A medal with no benchmark set around it dies naming the set itself.
  scene = new eScene;
  eScene::setCurrent(scene.get());
  new eGroup(eString("medal"), scene.get());
  EXPECT_DEATH(harness.postLoadLevel(eString("l1")), "benchmark: benchmark Actor or eGroup not found\\.");
}

}  // namespace
