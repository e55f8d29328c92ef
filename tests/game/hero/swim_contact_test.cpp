// The swimming hero's collision response on the test level: the sphere's
// push-out with its contact flags and touched hazards, a swimmer driven
// into a wall, and the limit surfaces above and below.
#include <gtest/gtest.h>

#include <string>

#include "game/hero/History.h"
#include "tests/game/hero/swim_fixture.h"

namespace {

using SwimContactTest = SwimWorldTest;

// A wall square of 600 on the vertical plane through c, facing n (one of
// +-x and +-y), or a floor square facing +z when n is +z.
std::vector<Triangle> swimWall(const ePoint3& c, const ePoint3& n) {
  ePoint3 u, v;
  if (n.z != 0) {
    u = ePoint3(300, 0, 0);
    v = ePoint3(0, 300, 0);
  } else {
    u = n.x != 0 ? ePoint3(0, 300, 0) : ePoint3(300, 0, 0);
    v = ePoint3(0, 0, 300);
  }
  const ePoint3 a = c - u - v, b = c + u - v, d = c - u + v, e = c + u + v;
  // The sphere is pushed out along the triangles' normals: wound to face n.
  if (dot(cross(b - a, e - a), n) > 0) return {{a, b, e}, {a, e, d}};
  return {{a, e, b}, {a, d, e}};
}

TEST_F(SwimContactTest, ThePushOutGivesTheContactFlagsAndTheHazards) {
  makeSwimmer();
  const struct {
    const char* what;
    ePoint3 wall, facing;  // relative to the swimmer
    uint32_t pp;
    ePoint3 motion;
    int32_t flags;
    ePoint3 end;  // relative to the start
    uint32_t hazard;
  } cases[] = {
      // Ahead (the hero faces -y): stopped at the radius, head-on.
      {"ahead", {0, -100, 0}, {0, 1, 0}, 0, {0, -50, 0}, 1 | 8 | 16, {0, -40, 0}, 0},
      {"at +x", {100, 0, 0}, {-1, 0, 0}, 0, {50, 0, 0}, 1 | 8, {40, 0, 0}, 0},
      {"at -x", {-100, 0, 0}, {1, 0, 0}, 0, {-50, 0, 0}, 2 | 8, {-40, 0, 0}, 0},
      {"below", {0, 0, -100}, {0, 0, 1}, 0, {0, 0, -50}, 1 | 4, {0, 0, -40}, 0},
      // Already too near, without motion: one sub-step still pushes out.
      {"standing in it", {0, -45, 0}, {0, 1, 0}, 0, {0, 0, 0}, 1 | 8 | 16, {0, 15, 0}, 0},
      // A hurting wall pushes nothing; the history hears of it.
      {"lava", {0, -100, 0}, {0, 1, 0}, 0x2000000D, {0, -50, 0}, 0, {0, -50, 0}, HF_LAVA_TOUCHED},
      {"killing", {0, -100, 0}, {0, 1, 0}, 0x2000000E, {0, -50, 0}, 0, {0, -50, 0}, HF_KILL_OBJECT_TOUCHED},
      // Water is never touched, nor the skipped material.
      {"water", {0, -100, 0}, {0, 1, 0}, 0x30000009, {0, -50, 0}, 0, {0, -50, 0}, 0},
      {"skipped", {0, -100, 0}, {0, 1, 0}, 0x4000000C, {0, -50, 0}, 0, {0, -50, 0}, 0},
  };
  swim->skipMaterial = 0x4000000C;
  float x = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case in a place of its own, 1500 apart.
    const ePoint3 at(x -= 1500, 0, 1000);
    addSwimMesh(c.what, swimWall(at + c.wall, c.facing), c.pp);
    placeSwimmer(at);
    history()->_flags = 0;
    swimRespond(c.motion);
    EXPECT_EQ(c.flags, swim->_contactFlags);
    EXPECT_EQ(c.flags != 0, swim->_moveOnTheWall);
    EXPECT_EQ(c.flags != 0, swim->status(eString("moveOnTheWall"), nullptr));
    EXPECT_EQ((c.flags & 16) != 0, swim->status(eString("perpendicularContact"), nullptr));
    EXPECT_EQ(c.hazard, history()->_flags & HF_WALL_HAZARDS);
    const ePoint3 end = swim->_newSRP.position - at;
    EXPECT_NEAR(c.end.x, end.x, 1e-3f);
    EXPECT_NEAR(c.end.y, end.y, 1e-3f);
    EXPECT_NEAR(c.end.z, end.z, 1e-3f);
    EXPECT_NEAR(c.flags ? 1 : 0, swim->_contactNormal.length(), 1e-5f);
  }
}

TEST_F(SwimContactTest, ASwimmerDrivenIntoAWallStopsAtTheSphereAndTurnsAway) {
  makeSwimmer();
  addSwimMesh("wall", swimWall(kSwimStart + ePoint3(0, -100, 0), ePoint3(0, 1, 0)));
  swim->_cruiseSpeed = 30;
  std::string yaws;
  for (int32_t i = 0; i < 4; ++i) {
    swim->_pressure = 0.5f;
    step();
    yaws += std::to_string(int(swim->_actorYaw)) + " ";
  }
  // The third frame of 15 meets the sphere's radius; the frame after a
  // contact turns the hero by the yaw response, 3 a frame.
  EXPECT_EQ("0 0 0 3 ", yaws);
  EXPECT_LE(hero->getLocal().position.y - kSwimStart.y, -39.9f);
  EXPECT_GE(hero->getWorld().position.y - (kSwimStart.y - 100), 59.9f) << "never nearer than the radius";
}

TEST_F(SwimContactTest, LimitSurfacesDampUpwardMotionAndThePitch) {
  const struct {
    const char* what;
    float top, bottom;  // heights of the named limit meshes above the swimmer
    bool named;         // as "topPlaneName"/"btmPlaneName", else found through the box
    bool topLimit, bottomLimit;
    float factor;
  } cases[] = {
      {"far below the surface", 600, -1500, true, false, false, 0},
      {"just inside the reach", 599, -1500, true, true, false, 0.998f},
      {"half way", 350, -1500, true, true, false, 0.5f},
      {"at the margin", 100, -1500, true, true, false, 0},
      {"above the margin", 70, -1500, true, true, false, 0},
      {"near both: the bottom's factor", 350, -200, true, true, true, 0.2f},
      {"found through the box", 350, -1500, false, true, false, 0.5f},
  };
  makeSwimmer(kSwimStart, "  prop ctrl.waterLimitMtlType = 1073741836\n");
  float x = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ePoint3 at(x -= 1500, 0, 1000);
    const std::string tag = std::to_string(int(x));
    eTriMesh* top = addSwimSheet(("top" + tag).c_str(), at.x, at.y, at.z + c.top, 300, 0x4000000C);
    eTriMesh* bottom = addSwimSheet(("bottom" + tag).c_str(), at.x, at.y, at.z + c.bottom, 300, 0x4000000C);
    swim->_topPlane = c.named ? top : nullptr;
    swim->_bottomPlane = c.named ? bottom : nullptr;
    placeSwimmer(at);
    swimRespond(ePoint3());
    EXPECT_EQ(c.topLimit, swim->_topLimit);
    EXPECT_EQ(c.bottomLimit, swim->_bottomLimit);
    if (c.topLimit || c.bottomLimit) {
      EXPECT_NEAR(c.factor, swim->_limitFactor, 1e-5f);
    }
  }

  // Half way to the surface: upward motion halves, and so does the upper
  // pitch limit.
  placeSwimmer(ePoint3(-7 * 1500, 0, 1000));
  swim->_topPlane = swim->_bottomPlane = nullptr;
  swimRespond(ePoint3());
  ASSERT_TRUE(swim->_topLimit);
  swim->_strafeMode = true;
  swim->_leftYTime = 29;
  holdSwimStick(0, 1);
  EXPECT_EQ(ePoint3(0, 0, 1), swimMotion()) << "up at the cruise speed 2, halved";
  swim->_strafeMode = false;
  for (int32_t i = 0; i < 200; ++i) swimMotion();
  EXPECT_EQ(40, swim->_actorPitch);
}

}  // namespace
