// The follow camera on the meadow, seen from the program's own frame log and
// screenshots under the scripted pad: it follows the hero up a jump and down
// a fall into the void, and lifts over the enemy when it stands between the
// camera and the hero.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/zib2/demo_run_fixture.h"

namespace {

// One presented frame of the log.
struct Frame {
  ePoint3 hero, eye, enemy;
  std::string state;  // the hero's
  bool enemyShown = false;
};

class CameraRun : public GameFlowKeys {
 protected:
  // The frames by number (index 0 unused).
  std::vector<Frame> track(const std::string& name) {
    std::vector<Frame> frames(1);
    std::istringstream in(output(name));
    for (std::string line; std::getline(in, line);) {
      Frame f;
      int frame = 0;
      if (std::sscanf(line.c_str(), "frame %d hero %f %f %f", &frame, &f.hero.x, &f.hero.y, &f.hero.z) != 4) continue;
      EXPECT_EQ(frame, int(frames.size())) << line;
      const size_t eye = line.find(" eye "), state = line.find(" state "), enemy = line.find(" enemy ");
      EXPECT_NE(eye, std::string::npos) << line;
      if (eye != std::string::npos) std::sscanf(line.c_str() + eye, " eye %f %f %f", &f.eye.x, &f.eye.y, &f.eye.z);
      char word[32] = {};
      if (state != std::string::npos && std::sscanf(line.c_str() + state, " state %31s", word) == 1) f.state = word;
      f.enemyShown = enemy != std::string::npos &&
                     std::sscanf(line.c_str() + enemy, " enemy %f %f %f", &f.enemy.x, &f.enemy.y, &f.enemy.z) == 3;
      frames.push_back(f);
    }
    return frames;
  }
  // The hero's blue body in the picture.
  static int heroPixels(const eBitmap* b) {
    int n = 0;
    for (int32_t y = 0; y < b->_height; ++y)
      for (int32_t x = 0; x < b->_width; ++x) {
        const uint32_t c = pixel(b, x, y);
        n += channel(c, 2) - std::max(channel(c, 0), channel(c, 1)) > 100;
      }
    return n;
  }
};

// The hero's middle: where the follow camera looks (the hero's lookAtH).
constexpr float kHeroMiddle = 70;

// Forward from the start, the jump button in frame 38 (onto the platform,
// landing in frame 55), on over the platform's far edge into the void in
// frame 65; the fall restarts the hero at the start in frame 109.
TEST_F(CameraRun, TheEyeFollowsTheHeroUpAJumpAndDownAFallIntoTheVoid) {
  ASSERT_EQ(runWithKeys("1 pad 0 1000 0\n38 pad 0 1000 1\n39 pad 0 1000 0\n70 pad 0 0 0\n",
                        {"-dialog=accept", "-frames=120", "-shot=" + root + "apex.tga@48",
                         "-shot=" + root + "falling.tga@100"},
                        "void"),
            0)
      << output("void");
  const std::vector<Frame> f = track("void");
  ASSERT_EQ(f.size(), 121u) << output("void");
  ASSERT_EQ(f[38].state, "Walk");
  ASSERT_EQ(f[39].state, "Jump");
  ASSERT_EQ(f[55].state, "Walk");
  ASSERT_EQ(f[65].state, "Fall");
  // Up the jump: the hero rises 100 in ten frames, the eye nearly as much
  // (it kept to the floor before, rising 10).
  EXPECT_FLOAT_EQ(f[48].hero.z - f[38].hero.z, 100);
  EXPECT_GT(f[48].eye.z - f[38].eye.z, 80);
  // Down again onto the platform, 60 above the take-off: the eye ends its
  // descent with it.
  EXPECT_LT(f[54].eye.z, f[49].eye.z - 20);
  // Into the void: once the fall is well under way the eye goes down with
  // the hero every frame, never more than 1000 above it (it stayed at the
  // platform's height before, 2100 above the hero at the end).
  EXPECT_LT(f[108].hero.z, -1900);
  for (int i = 90; i <= 108; ++i) {
    SCOPED_TRACE(i);
    EXPECT_LT(f[i].eye.z, f[i - 1].eye.z);
    EXPECT_LT(f[i].eye.z - f[i].hero.z, 1000);
    EXPECT_GT(f[i].eye.z, f[i].hero.z);
  }
  EXPECT_LT(f[108].eye.z, -1000);
  // Restarted, the camera stands where it stood at the start.
  EXPECT_EQ(f[109].hero, f[1].hero);
  EXPECT_EQ(f[109].eye, f[1].eye);

  // The hero in view at the jump's top and deep in the void.
  for (const char* name : {"apex.tga", "falling.tga"}) {
    SCOPED_TRACE(name);
    eRef<eBitmap> picture = shot(name);
    ASSERT_EQ(picture->_width, 800);
    EXPECT_GT(heroPixels(picture), 100);
  }
  EXPECT_EQ(output("void").find("Error"), std::string::npos) << output("void");
}

// Where the line from the eye to the hero's middle passes the enemy's body
// (50 x 50, 100 high from its feet): its height over the body's top there,
// or +1000 when the line passes beside the body.
float heightOverTheEnemy(const Frame& f) {
  const ePoint3 look = f.hero + ePoint3(0, 0, kHeroMiddle);
  float lowest = 1000;
  for (int k = 0; k <= 1000; ++k) {
    const ePoint3 p = look + (f.eye - look) * (k / 1000.f);
    if (std::fabs(p.x - f.enemy.x) <= 25 && std::fabs(p.y - f.enemy.y) <= 25)
      lowest = std::min(lowest, p.z - (f.enemy.z + 100));
  }
  return lowest;
}

// Whether the enemy's middle lies within 25 of the line from the eye to the
// hero, seen from above, between the two.
bool enemyBetween(const Frame& f) {
  const ePoint3 d = f.hero - f.eye, e = f.enemy - f.eye;
  const float flat = std::hypot(d.x, d.y);
  const float along = (e.x * d.x + e.y * d.y) / flat, across = (e.x * d.y - e.y * d.x) / flat;
  return along > 0 && along < flat && std::fabs(across) <= 25;
}

// The hero comes near the patrolling enemy, which takes up the chase, walks
// on to the right and stops; the enemy catches up and strikes from its left,
// between the camera and the hero but beside the line to it. A few steps to
// the left bring the hero behind the enemy as the camera sees it.
TEST_F(CameraRun, TheEnemyBetweenTheCameraAndTheHeroHidesItForAMomentOnly) {
  ASSERT_EQ(runWithKeys("1 pad -700 700 0\n12 pad 1000 400 0\n50 pad 0 0 0\n100 pad -1000 0 0\n104 pad 0 0 0\n",
                        {"-dialog=accept", "-frames=140", "-shot=" + root + "striking.tga@120"}, "between"),
            0)
      << output("between");
  const std::vector<Frame> f = track("between");
  ASSERT_EQ(f.size(), 141u) << output("between");
  // Striking from beside the line, the enemy leaves the camera alone.
  ASSERT_TRUE(f[99].enemyShown);
  EXPECT_FALSE(enemyBetween(f[99]));
  EXPECT_GE(heightOverTheEnemy(f[99]), 0);
  EXPECT_EQ(f[99].eye, f[90].eye);
  // The first frame with the enemy on the line, once the hero steps left.
  int between = 0;
  for (int i = 100; i <= 140 && !between; ++i)
    if (f[i].enemyShown && enemyBetween(f[i])) between = i;
  ASSERT_GT(between, 0) << output("between");
  EXPECT_LE(between, 104);
  // Within three frames the line to the hero's middle passes over the
  // enemy's body, and stays over it while the enemy strikes from there.
  for (int i = between + 3; i <= 140; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(f[i].enemyShown);
    EXPECT_TRUE(enemyBetween(f[i]));
    EXPECT_GE(heightOverTheEnemy(f[i]), 0);
  }
  // The eye rose about the hero standing still from frame 104 and, once it
  // had swung in behind the hero's last step (by frame 107), did not turn
  // about it.
  const auto heading = [](const Frame& g) { return std::atan2(g.eye.x - g.hero.x, g.eye.y - g.hero.y); };
  for (int i = 108; i <= 140; ++i) EXPECT_NEAR(heading(f[i]), heading(f[107]), 0.002f) << i;
  EXPECT_GT(f[120].eye.z, f[99].eye.z + 200);
  // The hero's figure shows over the enemy (seen from above, some 150 of its
  // blue pixels; hidden, none).
  eRef<eBitmap> striking = shot("striking.tga");
  ASSERT_EQ(striking->_width, 800);
  EXPECT_GT(heroPixels(striking), 100);
  EXPECT_EQ(output("between").find("Error"), std::string::npos) << output("between");
}

}  // namespace
