#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/Profiler.h"
#include "core/lang/Ref.h"
#include "game/camera/CameraCDR.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"
#include "tests/game/camera/camresp_fixture.h"
#include "tests/support/gl/GlWindow.h"

namespace {

using namespace ecameraCDR;

// The response with its debug keys, which are put back with the profiler's
// probes and series names afterwards; a plate cutting the +s side plane.
class CamRespDebugTest : public CamRespTest {
 protected:
  void SetUp() override {
    CamRespTest::SetUp();
    for (int32_t i = 0; i < 5; ++i) savedKeys[i] = getDebugKeyCount(kKeys[i]);
    std::memcpy(savedProbes, profilerProbes, sizeof savedProbes);
    for (int32_t i = 0; i < kProfilerSeriesCount; ++i) savedNames[i] = profilerSeries[i].name;
    for (int key : kKeys) setDebugKeyCount(key, 0);
    addPlate(140, 10, 60, 78, 104);
  }
  void TearDown() override {
    for (int32_t i = 0; i < 5; ++i) setDebugKeyCount(kKeys[i], savedKeys[i]);
    std::memcpy(profilerProbes, savedProbes, sizeof savedProbes);
    for (int32_t i = 0; i < kProfilerSeriesCount; ++i) profilerSeries[i].name = savedNames[i];
    CamRespTest::TearDown();
  }
  static constexpr int kKeys[5] = {'Z', 'l', ')', '\\', ']'};
  uint8_t savedKeys[5] = {};
  float savedProbes[kProfilerSeriesCount] = {};
  const char* savedNames[kProfilerSeriesCount] = {};
};

TEST_F(CamRespDebugTest, TheDisabledResponseKeepsTheDesiredEyeAndRecordsItsAnswer) {
  setDebugKeyCount('l', 1);
  setDebugKeyCount(')', 1);
  ePoint3 eye;
  testing::internal::CaptureStdout();
  respond(eye);
  EXPECT_EQ(kEye, eye);
  response.reset();
  respond(eye);
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(kEye, eye);
  EXPECT_EQ(RT_YRR_SIMPLE, type());
  EXPECT_TRUE(action()._lastSuccess);
  EXPECT_LT(action()._lastEye.x, -5) << "the answer is kept for the debug view";
  const std::string report = "2 tris, 2 polys, 7 verts, 0 polysInside\nCLIP: __R___\n";
  EXPECT_EQ("cameraCDR disabled.\n" + report + report, printed) << "disabled is said once";
}

TEST_F(CamRespDebugTest, GraphPage5PlotsTheTypeTheAutoYawAndTheYawVelocity) {
  const struct {
    int32_t page;
    float probes[3];
  } cases[] = {{5, {RT_YRR_SIMPLE, 30, 13}}, {18, {RT_YRR_SIMPLE, 30, 13}}, {4, {-7, -7, -7}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    setDebugKeyCount('\\', uint8_t(c.page));
    for (float& p : profilerProbes) p = -7;
    response.reset();
    ePoint3 eye;
    respond(eye);
    for (int32_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(c.probes[i], profilerProbes[i]) << i;
  }
  EXPECT_STREQ("11.f + _rc->_yawVel * 10.f", profilerSeries[2].name);
}

TEST_F(CamRespDebugTest, TheBracketKeyDropsTheSpherePushes) {
  // A sphere 10 right of and a little above the line of sight, nothing else.
  box = new eALBox;
  addSphere(ePoint3(10, 140, 100), 20);
  const struct {
    int count;
    float yawPush, pitchPush;
  } cases[] = {{1, 0, 0}, {2, 0.5953f, 0.4998f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    setDebugKeyCount(']', uint8_t(c.count));
    response.reset();
    ePoint3 eye;
    respond(eye);
    EXPECT_NEAR(c.yawPush, action().yawPush, 1e-3f);
    EXPECT_NEAR(c.pitchPush, action().pitchPush, 1e-3f);
    EXPECT_EQ(c.yawPush == 0, eye == kEye) << "pushed eyes turn away";
  }
}

TEST_F(CamRespDebugTest, TheTopViewDrawsThePolygonsAheadOfTheLookPoint) {
  // ']' drops pushes; with none here the answer is the same.
  setDebugKeyCount(']', 1);
  ePoint3 eye;
  respond(eye);
  EXPECT_EQ(RT_YRR_SIMPLE, type());
  eRef<eDrawContext> context = new eDrawContext;
  const struct {
    int count;
    bool drawn;
  } cases[] = {{0, false}, {1, true}, {2, false}, {4, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    setDebugKeyCount('Z', uint8_t(c.count));
    glwin::begin(300, 300);
    action().postDraw(context.get());
    if (!c.drawn) {
      EXPECT_EQ(0, glwin::litPixels());
      continue;
    }
    // Two units a pixel, the look point in the middle and the view, from
    // the answered eye 280 away, running up the screen: the volume 58 wide
    // in blue from the bottom edge to the look point, the line of sight in
    // white, the plate 140 up, left of the line and turned with the
    // answer's yaw of 1.8 degrees, red for a polygon that cuts the volume.
    const auto near = [](int x, int y, uint32_t rgb) {
      return glwin::pixel(x, y) == rgb || glwin::pixel(x - 1, y) == rgb || glwin::pixel(x, y - 1) == rgb ||
             glwin::pixel(x - 1, y - 1) == rgb;
    };
    EXPECT_TRUE(near(150, 50, 0xFFFFFFu));
    EXPECT_TRUE(near(150, 125, 0xFFFFFFu));
    EXPECT_TRUE(near(140, 81, 0xFF0000u));
    EXPECT_TRUE(near(150 - 15, 50, 0x0000FFu));
    EXPECT_TRUE(near(150 + 15, 50, 0x0000FFu));
    EXPECT_TRUE(near(145, 150, 0x0000FFu));
    EXPECT_EQ(0u, glwin::pixel(160, 80));
    const glwin::Bounds b = glwin::litBounds();
    // The plate's far corner, clipped to the volume before the yaw, lies past the yawed one.
    EXPECT_NEAR(133.3f, b.x0, 1);
    EXPECT_NEAR(150 + 14.5f, b.x1, 1);
    EXPECT_EQ(0, b.y0) << "the back edge lies 15 below the window";
    EXPECT_NEAR(150, b.y1, 1);
  }
}

}  // namespace
