// A walk of 300 frames with the follow camera: the hero's walking mode at
// its fixed speed of 15 a frame on the test level's flat floor, steered by
// a scripted pad relative to the camera (ahead, a right turn, back toward
// the camera, the right stick turning the camera, a stop). The eye of every
// frame is compared with the trace kept beside this source
// (follow_frame_walk.csv, pinned after review: the eye 280 from the hero
// horizontally and 180 above it in every frame, no wall being near the
// route; straight behind it on the straights; its yaw about the hero
// following a turn by less than 5 degrees a frame, and the right stick's
// 7 degrees a frame held to about 5 while the hero walks (the view offset's
// turn limit); the lag settled 4 frames after the stop). A missing trace is
// recorded and the test fails until it is reviewed and kept.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/math/AxisAngle.h"
#include "core/math/Point.h"
#include "game/camera/FollowCameraCtrl.h"
#include "game/camera/GameCamera.h"
#include "game/hero/Walking.h"
#include "tests/game/camera/follow_fixture.h"
#include "tests/game/support/hero_world.h"

TEST_F(FollowTest, FollowFrameWalkTraceMatchesThePinnedEyes) {
  std::unique_ptr<ScriptedPad> stick(new ScriptedPad({
      {1, 0, 1, 0, 0, 0},     // ahead, +y
      {61, 1, 0, 0, 0, 0},    // right
      {121, 0, -1, 0, 0, 0},  // back toward the camera
      {181, 0, 1, 1, 0, 0},   // ahead with the camera turned by the right stick
      {241, 0, 0, 0, 0, 0},   // standing
  }));
  pad = stick.get();
  makeFollowHero("  gadget ePadGadget pad\n  gadget eWalkingPhysics ctrl\n  prop ctrl.useDummy = false\n",
                 ePoint3(700, 200, 0));
  // Facing +y, as the golden walk on the flat floor starts.
  hero->_local.rotation = hero->_world.rotation = eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfDegrees(180)}.toQuat();
  hero->markBoundDirty();
  static_cast<eWalkingPhysics*>(hero->findGadget(&eWalkingPhysics::typeInfo))->restart();
  giveCameraBox();
  makeCurrent();
  // The master camera updates last in each scene update, after the hero
  // moved, as the game application places its observer.
  camera->detachFromParent();
  scene->attachChild(camera.get(), -1);

  std::string trace = "frame,hero_x,hero_y,hero_z,eye_x,eye_y,eye_z\n";
  std::vector<ePoint3> eyes;
  for (int32_t f = 1; f <= 300; ++f) {
    step();
    const ePoint3 h = hero->getLocal().position, e = camera->getLocal().position;
    eyes.push_back(e);
    char line[160];
    std::snprintf(line, sizeof line, "%d,%.3f,%.3f,%.3f,%.3f,%.3f,%.3f\n", f, double(h.x), double(h.y), double(h.z),
                  double(e.x), double(e.y), double(e.z));
    trace += line;
  }
  pad = nullptr;

  const std::filesystem::path pinned = std::filesystem::path(__FILE__).parent_path() / "follow_frame_walk.csv";
  std::ifstream in(pinned);
  if (!in) {
    std::ofstream(pinned) << trace;
    FAIL() << "no pinned trace: recorded " << pinned << "; review it and keep it";
  }
  std::string header, line;
  std::getline(in, header);
  int32_t rows = 0;
  while (std::getline(in, line) && rows < int32_t(eyes.size())) {
    int32_t f = 0;
    float hx, hy, hz, x, y, z;
    ASSERT_EQ(7, std::sscanf(line.c_str(), "%d,%f,%f,%f,%f,%f,%f", &f, &hx, &hy, &hz, &x, &y, &z)) << line;
    const ePoint3& e = eyes[size_t(rows)];
    ++rows;
    ASSERT_EQ(rows, f);
    EXPECT_NEAR(x, e.x, 0.01f) << "frame " << f;
    EXPECT_NEAR(y, e.y, 0.01f) << "frame " << f;
    EXPECT_NEAR(z, e.z, 0.01f) << "frame " << f;
    if (HasFailure()) break;
  }
  EXPECT_EQ(300, rows);
}
