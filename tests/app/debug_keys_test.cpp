/*
 * Drives the application's debug keys and its overlay through onKey, drawOverlay and
 * profilerSample, and checks the globals and members they change. Each key's press count lives in
 * a table of 256 one-byte counters indexed by the key's low byte. The overlay and the profiler
 * mode are chosen from the counters of 'F' and '\\'. The fixture saves and restores that table and
 * resets the globals it touches, so tests do not leak into each other. The overlay fixture swaps
 * the screen-text function for one that records lines, so its output can be compared as strings.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "anim/Track.h"
#include "app/Application.h"
#include "app/Profiler.h"
#include "app/WindowServices.h"
#include "collision/ABStat.h"
#include "collision/AxisList.h"
#include "collision/BoxTree.h"
#include "collision/CollisionStats.h"
#include "core/lang/Object.h"
#include "jix/State.h"
#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "render/Observer.h"
#include "scene/DebugKeys.h"
#include "scene/Node.h"
#include "scene/Pivot.h"
#include "scene/Scene.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/search_folders.h"
#include "tests/support/stream_capture.h"

namespace {

// Offset added to a key code for special keys. In these tests kSpecial + 2 is F2, kSpecial + 3
// loads the observer and kSpecial + 12 quits.
constexpr int32_t kSpecial = 4096;

class DebugKeysTest : public ::testing::Test {
 protected:
  // All 256 counters are saved before the application is built. TearDown deletes the application
  // first and only then restores the counters and the global quit flag, draw level and current
  // scene.
  void SetUp() override {
    glwin::begin();
    for (int k = 0; k < 256; ++k) saved[k] = getDebugKeyCount(k);
    app = new eApplication;
  }
  void TearDown() override {
    delete app;
    for (int k = 0; k < 256; ++k) setDebugKeyCount(k, saved[k]);
    quitFlag = false;
    abbDrawLevel = 0;
    eScene::setCurrent(previous);
  }
  // Presses and logs away what the key writes.
  void press(int32_t key) {
    // Both captures live until the function returns, so whatever the key prints stays out of the
    // test output.
    StreamCapture log(std::clog);
    StreamCapture out(std::cout);
    app->onKey(key);
  }
  // Read when the fixture is constructed, before SetUp builds the application, so TearDown can
  // make the scene that was current before the test current again.
  eScene* previous = eScene::getCurrent();
  eApplication* app = nullptr;
  uint8_t saved[256];
};

TEST_F(DebugKeysTest, TheTableKeepsOneByteCountersOfTheLowKeyByte) {
  setDebugKeyCount('z', 0);
  // The counters are one byte, so 255 presses read 255 and the 256th wraps to 0, which reads as
  // off.
  for (int i = 0; i < 255; ++i) pressDebugKey('z');
  EXPECT_EQ(getDebugKeyCount('z'), 255);
  pressDebugKey('z');
  EXPECT_EQ(getDebugKeyCount('z'), 0) << "256 presses come back to off";
  EXPECT_FALSE(isDebugKeyOn('z'));
  setDebugKey(0x41, 3);
  EXPECT_TRUE(isDebugKeyOn(0x141)) << "the high bits of a key are not looked at";
  // Only the low byte of the value is stored, so 0x102 is kept as 2.
  setDebugKey('k', 0x102);
  EXPECT_EQ(getDebugKeyCount('k'), 2);
}

TEST_F(DebugKeysTest, PlainKeysCountAndSpecialKeysDoNot) {
  setDebugKeyCount('Z', 0);
  setDebugKeyCount(2, 0);
  // A plain key counts up once per press: 1 reads on and 2 reads off.
  press('Z');
  EXPECT_TRUE(isDebugKeyOn('Z'));
  press('Z');
  EXPECT_FALSE(isDebugKeyOn('Z'));
  press(kSpecial + 2);  // F2, without an observer: nothing is saved
  EXPECT_EQ(getDebugKeyCount(2), 0) << "F2 is no debug view";
  // A special key leaves the plain key's counter alone, even when its low byte is 'Z'.
  press(kSpecial + 'Z');
  EXPECT_EQ(getDebugKeyCount('Z'), 2);
}

TEST_F(DebugKeysTest, TheBaseKeysActOnTheApplication) {
  press(13);
  EXPECT_TRUE(app->_frozen);
  {
    StreamCapture log(std::clog);
    StreamCapture out(std::cout);
    // Key 13 toggles the freeze back off and space asks for one single step. Each logs its own
    // line.
    app->onKey(13);
    app->onKey(' ');
    EXPECT_EQ(log.text(), "toggle freeze\nsingle step\n");
  }
  EXPECT_FALSE(app->_frozen);
  EXPECT_EQ(app->_singleSteps, 1);

  struct Case {
    int32_t key;
    float before, after;
  } scales[] = {{'+', 1, 2},          {'-', 1, 0.5f},         {'=', 1, 1.1f},          {'_', 1, 0.9f},
                {'_', 0.1f, 0.1f},    {'_', 0.05f, 0.05f},    {'_', 0.15f, 0.05f},     {'+', 512, 1024},
                {'+', 1024, 1024},    {'+', 700, 1024},       {'=', 1023.95f, 1024},   {'=', 1023.8f, 1023.9f}};
  // '+' doubles and '-' halves; '=' adds 0.1 and '_' takes 0.1 away; the top is 1024. For example
  // 700 doubles to 1400 and stops at 1024, while 1023.95 + 0.1 also stops at 1024. '_' from 0.15
  // gives 0.05, but from 0.1 or 0.05 it leaves the scale as it was.
  for (const Case& c : scales) {
    app->_timeScale = c.before;
    press(c.key);
    EXPECT_FLOAT_EQ(app->_timeScale, c.after) << char(c.key) << " from " << c.before;
  }

  press('B');
  EXPECT_TRUE(app->_showBuild);
  // 'D', 'g' and 'h' switch the draw context's light debug, axes and wireframe on. A second 'h'
  // switches wireframe off again.
  press('D');
  press('g');
  press('h');
  EXPECT_TRUE(app->_drawContext->_lightDebug);
  EXPECT_TRUE(app->_drawContext->_axes);
  EXPECT_TRUE(app->_drawContext->_wireframe);
  press('h');
  EXPECT_FALSE(app->_drawContext->_wireframe);

  press('Q');
  press('Q');
  press('w');
  EXPECT_EQ(abbDrawLevel, 1);

  // quitFlag is cleared before each key, so escape (27) and kSpecial + 12 are each shown to set it
  // on their own.
  for (int32_t key : {int32_t(27), kSpecial + 12}) {
    quitFlag = false;
    press(key);
    EXPECT_TRUE(quitFlag) << key;
  }
}

TEST_F(DebugKeysTest, DigitsPlayATrackOnEveryPivotThatHasItWhileRIsOn) {
  ePivot* two = new ePivot(eString("two"), app->_scene);
  ePivot* one = new ePivot(eString("one"), app->_scene);
  for (int i = 0; i < 2; ++i) two->_tracks.append(new eTrack(eString::format("t%i", i), 0, 100, LT_REPEAT));
  one->_tracks.append(new eTrack(eString("t0"), 0, 100, LT_REPEAT));
  setDebugKeyCount('r', 0);
  // While the 'r' counter is 0 a digit only counts. Once 'r' is on, '2' starts a state only on
  // "two", since "one" has just its first track.
  press('2');
  EXPECT_EQ(two->newestState(), nullptr) << "'r' off: the digits only count";
  press('r');
  press('2');
  ASSERT_NE(two->newestState(), nullptr);
  EXPECT_EQ(two->stateCount(), 1);
  EXPECT_EQ(one->newestState(), nullptr) << "no second track";
}

TEST_F(DebugKeysTest, ObserverKeysNeedAnObserverAndTheViewsAPlainOne) {
  // Before init there is no observer, and these keys must leave nothing to check and not fail.
  for (int32_t key : {int32_t('x'), int32_t('p'), int32_t('o'), int32_t('m'), int32_t('f'), kSpecial + 3}) press(key);  // nothing to act on
  app->init();
  eObserver* observer = app->getObserver();
  press('o');
  EXPECT_TRUE(observer->_ortho);
  press('p');
  EXPECT_FALSE(observer->_ortho);
  press('m');
  EXPECT_TRUE(observer->_orbit);
  press('n');
  EXPECT_FALSE(observer->_orbit);

  struct View {
    int32_t key;
    float pitch, yaw;
  } views[] = {{'f', 0, 0}, {'b', 270, 0}, {'t', 90, 0}, {'l', 0, 90}, {'r', 0, -90}, {'k', 0, 180}};
  for (const View& v : views) {
    // The angles are set to 33 and 44 first, so each view key must write both pitch and yaw
    // itself.
    observer->setAngles(33, 44);
    press(v.key);
    EXPECT_FLOAT_EQ(observer->_pitch, v.pitch) << char(v.key);
    EXPECT_FLOAT_EQ(observer->_yaw, v.yaw) << char(v.key);
  }
  observer->_local.position = ePoint3(5, 5, 5);
  // 'x' puts the observer back at (0, -300, 0) whatever its position before.
  press('x');
  EXPECT_EQ(observer->_local.position, ePoint3(0, -300, 0));
}

TEST_F(DebugKeysTest, FunctionKeysSaveAndLoadTheObserverAndJWritesTheSceneDump) {
  SearchFolders folders;
  ASSERT_TRUE(folders.enter("debugkeys"));
  app->init();
  eObserver* observer = app->getObserver();
  observer->_local.position = ePoint3(1, 2, 3);
  // F2 writes observer.ar into the test folder, and 'x' moves the observer away. F3 must then
  // bring the position back to (1, 2, 3) from that file.
  press(kSpecial + 2);
  EXPECT_FALSE(readTestFile(folders.root() + "observer.ar").empty());
  press('x');
  press(kSpecial + 3);
  EXPECT_EQ(observer->_local.position, ePoint3(1, 2, 3));

  press('j');
  const std::string dump = readTestFile(folders.root() + "scene_dump.esd");
  // rfind with start 0 only matches at the front, so the dump must begin with the ".esd.\n"
  // header.
  EXPECT_EQ(dump.rfind(".esd.\n", 0), 0u);
  EXPECT_NE(dump.find("eObserver \"$observer\""), std::string::npos);
  {
    StreamCapture log(std::clog);
    app->onKey('u');
    EXPECT_NE(log.text().find("$observer"), std::string::npos);
  }
  folders.leave();
}

// The overlay's screen texts as (x, y, text) lines.
std::vector<std::string> overlayLines;
// A plain function can be stored in overlayText but carries no fixture, so it appends to this
// global vector.
void recordOverlayText(int32_t x, int32_t y, const char* text) {
  overlayLines.push_back(std::to_string(x) + " " + std::to_string(y) + " " + text);
}

class OverlayTest : public DebugKeysTest {
 protected:
  // The recorder replaces the screen-text function, and the four counters are cleared so the
  // overlay depends only on what each test sets. TearDown restores drawScreenText and the profiler
  // globals before the base TearDown deletes the application.
  void SetUp() override {
    DebugKeysTest::SetUp();
    resetProfiler();
    overlayText = recordOverlayText;
    overlayLines.clear();
    setDebugKeyCount('F', 0);
    setDebugKeyCount('\\', 0);
    setDebugKeyCount('d', 0);
    setDebugKeyCount('T', 0);
  }
  void TearDown() override {
    overlayText = drawScreenText;
    resetProfiler();
    resetCollisionCounters();
    cameraTime = 0;
    lastUpdateTime = lastDrawTime = 0;
    DebugKeysTest::TearDown();
  }
  std::vector<std::string> overlayFor(int32_t presses) {
    // The 'F' counter picks the overlay: 1 is the graph alone with no text, 2 the geometry block,
    // 3 seventeen counter lines, 4 nothing. 0 gives only the time-scale and build lines.
    setDebugKeyCount('F', uint8_t(presses));
    overlayLines.clear();
    app->drawOverlay();
    return overlayLines;
  }
};

TEST_F(OverlayTest, FPicksTheGraphTheGeometryBlockTheCountersOrNothing) {
  app->profilerSample(0.02f);
  eDrawContext* context = app->_drawContext;
  context->_opaqueTriangles = 1500;
  context->_blendedTriangles = 500;
  context->_vertices = 2600;
  context->_indices = 1200;
  context->_visibleObjects = 4;
  textureBindCount = 7;
  app->_averageFps = 50;

  // The worked numbers: triangles are 1500 + 500 = 2000, and 2,600 vertices over 2000 triangles
  // read 1.30. There are 2000 / 4 = 500 triangles per object.
  EXPECT_TRUE(overlayFor(1).empty()) << "the graph alone writes no text";
  EXPECT_EQ(overlayFor(2), (std::vector<std::string>{
                               "10 44          # triangles:   2,000",
                               "10 14           # vertices:   2,600",
                               "10 -6            # indices:   1,200",
                               "10 -26            # objects:   4",
                               "10 -46      # texture binds:   7",
                               "10 -76 stripification (i:t):   1.30 normal",
                               "10 -106 triangles per object: 500.00",
                               "10 -136   average frame rate:  50.00",
                           }));
  const std::vector<std::string> counters = overlayFor(3);
  ASSERT_EQ(counters.size(), 17u);
  // At 50 fps, 2000 triangles a frame make 100,000 a second, shown as 0.100000 mtps. 500 blended
  // of 2000 is 25.00% transparent.
  EXPECT_EQ(counters[0], "0 4 Time:   0.00 ||  50.00 |   0.100000 mtps  | [tpf:     2000  25.00% transparent] ");
  EXPECT_EQ(counters[1].rfind("0 360     State::IC: ", 0), 0u) << counters[1];
  EXPECT_EQ(counters[9], "0 200      Node::IC: " + std::to_string(eNode::IC));
  EXPECT_EQ(counters[16].rfind("0 60    Gadget::IC: ", 0), 0u) << counters[16];
  EXPECT_TRUE(overlayFor(4).empty());

  // The rating of indices (or vertices) per triangle.
  struct Rating {
    int32_t vertices;
    const char* line;
  } ratings[] = {{1000, "   0.50 <someting is wrong>"}, {2000, "   1.00 excelent"}, {2099, "   1.05 excelent"},
                 {2100, "   1.05 good"},                 {2200, "   1.10 good"},     {2999, "   1.50 normal"},
                 {3000, "   1.50 lame"}};
  context->_indices = 0;
  // With indices at 0 the ratio is vertices over the 2000 triangles. 2999 gives 1.4995, printed as
  // 1.50 yet still rated normal; 3000 is the first to rate lame.
  for (const Rating& r : ratings) {
    context->_vertices = r.vertices;
    EXPECT_EQ(overlayFor(2)[5], std::string("10 -76 stripification (i:t):") + r.line) << r.vertices;
  }
  context->_opaqueTriangles = context->_blendedTriangles = 0;
  EXPECT_TRUE(overlayFor(2).empty()) << "a frame without triangles";
}

TEST_F(OverlayTest, TheTimeScaleAndBuildLines) {
  struct Case {
    float scale;
    const char* line;
  } cases[] = {{0.25f, "0 30 AnimSpeed x 1/4"}, {3, "0 30 AnimSpeed x 3"}, {1.5f, "0 30 AnimSpeed x   1.50"},
               {0.3f, "0 30 AnimSpeed x   0.30"}, {0, "0 30 AnimSpeed x   0.00"}, {1, nullptr}};
  for (const Case& c : cases) {
    // 0.25 prints as 1/4 and a whole 3 prints bare; other scales get two decimals. A scale of
    // exactly 1 writes no line.
    app->_timeScale = c.scale;
    const std::vector<std::string> lines = overlayFor(0);
    EXPECT_EQ(lines, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{}) << c.scale;
  }
  app->_timeScale = 1;
  app->_showBuild = true;
  EXPECT_EQ(overlayFor(0), std::vector<std::string>{"0 60 Build: Version: 84/137"});
}

TEST_F(OverlayTest, FrozenFramesTakeNoSampleButTheAverageFrameRateMoves) {
  app->_frozen = true;
  // Nine frozen frames of 0.125 s take no profile sample, but they add up past one second. The
  // average and minimum read 1 / 0.125 = 8 fps.
  for (int i = 0; i < 9; ++i) app->profilerSample(0.125f);
  EXPECT_EQ(app->_profileSamples, 0);
  EXPECT_FLOAT_EQ(app->_averageFps, 8);
  EXPECT_EQ(app->_seconds, 1);
  EXPECT_EQ(app->_framesCounted, 0);
  EXPECT_FLOAT_EQ(app->_minFps, 8);
  app->_frozen = false;
  padTrailInput[2] = ePoint2(0.5f, -0.5f);
  // Unfrozen, one frame of 0.05 s takes a sample, so the maximum becomes 1 / 0.05 = 20 fps. The
  // pad trail input of slot 2 is copied to the front of its trail.
  app->profilerSample(0.05f);
  EXPECT_EQ(app->_profileSamples, 1);
  EXPECT_NEAR(app->_maxFps, 20, 1e-3);
  EXPECT_EQ(padTrails[2][0], ePoint2(0.5f, -0.5f));
}

// Each mode fills the six named series from its own sources and clears them.
TEST_F(OverlayTest, TheProfilerModesSampleTimesCountersOrProbes) {
  // Each profilerSample writes the next slot, so the four samples below land in slots 0 to 3.
  auto sampleAt = [](int32_t series, int32_t slot) { return profilerSeries[series].values[slot]; };
  lastDrawTime = 0.004f;
  lastUpdateTime = 0.01f;
  actorsTime = 0.004f;
  heroScriptTime = 0.001f;
  cameraTime = 0.002f;
  // In timing mode the fps series reads 1 / 0.02 = 50. The actors and hero-script times are zeroed
  // after they are read.
  app->profilerSample(0.02f);
  const float timing[] = {50, 20, 20, 5, 15, 10};
  const char* timingNames[] = {"fps", "draw", "update", "tovik", "actors", "camera"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(sampleAt(i, 0), timing[i], 1e-3) << i;
    EXPECT_STREQ(profilerSeries[i].name, timingNames[i]);
  }
  EXPECT_EQ(profilerSeries[6].name, nullptr) << "cyan is not written";
  EXPECT_EQ(actorsTime, 0);
  EXPECT_EQ(heroScriptTime, 0);

  // A '\\' count of 10 switches to the collision counters. The sample zeroes the counters it read.
  setDebugKeyCount('\\', 10);
  iterateCollidersCalls = 3;
  collisionCounters = {7, 12, 2, 4};
  eAABBCoord::swapCount = 125;
  app->profilerSample(0.02f);
  const float collision[] = {31, 32, 30, 14, 2, 7};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(sampleAt(i, 1), collision[i]) << i;
  EXPECT_STREQ(profilerSeries[1].name, "30+d isectSphNode/5");
  EXPECT_EQ(collisionCounters.meshTests, 0);
  EXPECT_EQ(iterateCollidersCalls, 0);
  EXPECT_EQ(eAABBCoord::swapCount, 0);

  setDebugKeyCount('\\', 9);
  StateStats::State_enter_Count = 2;
  eObject_SendCount = 10;
  StateStats::State_findProp_Count = 30;
  StateStats::_strneq_Count = 200;
  StateStats::_streq_Count = 500;
  // In this mode the names carry the scale, so State_enter_Count 2 times 10.0 gives 20 in the
  // first series.
  app->profilerSample(0.02f);
  const float script[] = {20, 40, 8, 27, 50, 20};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(sampleAt(i, 2), script[i]) << i;
  EXPECT_STREQ(profilerSeries[0].name, " 0 + State_enter_Count * 10.0");
  EXPECT_EQ(eObject_SendCount, 0);
  EXPECT_EQ(StateStats::_streq_Count, 0);

  setDebugKeyCount('\\', 13 + 5);  // mode 5: the probes
  for (int i = 0; i < 7; ++i) profilerProbes[i] = float(i + 1);
  // The probe mode copies all seven probes into seven series and then zeroes each probe.
  app->profilerSample(0.02f);
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(sampleAt(i, 3), float(i + 1));
    EXPECT_EQ(profilerProbes[i], 0);
  }
  EXPECT_STREQ(profilerSeries[0].name, " 0 + State_enter_Count * 10.0") << "the names stay";
}

// The graph in a 640 by 480 window: its white outline and the green scale.
TEST_F(OverlayTest, TheGraphIsDrawnAtItsPlaceOnScreen) {
  // The window opens at 640 by 480, so the pixel positions below are fixed.
  glwin::begin(640, 480);
  app->profilerSample(0.02f);
  setDebugKeyCount('F', 1);
  app->drawOverlay();
  constexpr uint32_t kWhite = 0xFFFFFF, kGreen = 0x00FF00;
  // The white frame has its bottom edge at y 441 from x 39 to 240 and its right edge at x 241 from
  // y 340 to 440. Just past those edges the pixels stay black.
  for (int x : {39, 140, 240}) EXPECT_EQ(glwin::pixel(x, 441), kWhite) << x;
  for (int y : {340, 400, 440}) EXPECT_EQ(glwin::pixel(241, y), kWhite) << y;
  EXPECT_EQ(glwin::pixel(140, 442), 0u);
  EXPECT_EQ(glwin::pixel(242, 400), 0u);
  // On the green scale, x 70 is lit at y 360 but not at 350, while x 55 is lit at 350. So the
  // marks between the long ones reach less far across.
  EXPECT_EQ(glwin::pixel(70, 360), kGreen);
  EXPECT_EQ(glwin::pixel(70, 350), 0u) << "short marks between the long ones";
  EXPECT_EQ(glwin::pixel(55, 350), kGreen);
}

}  // namespace
