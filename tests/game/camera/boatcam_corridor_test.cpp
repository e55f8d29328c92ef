// The motor-boat corridor camera: the eye on its circle, the heading window
// of the direction splines, the side boundaries and the obstacles the hero
// passes. The course runs straight along -y from y 2000 to y -2000 (its
// parameter (2000 - y) / 4000); the hero faces along it from the origin.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <iostream>
#include <string>

#include "anim/BezierSplineNode.h"
#include "anim/Spline.h"
#include "core/lang/Ref.h"
#include "core/math/Helpers.h"
#include "game/camera/CameraZonePacket.h"
#include "game/camera/MotorboatCameraCtrl4.h"
#include "scene/Group.h"
#include "tests/game/camera/boatcam_fixture.h"
#include "tests/support/stream_capture.h"

namespace {

using Corridor = eMotorboatCameraCtrl4;
constexpr float kCorridorDegree = 0.017453292f;

// The heading h as degrees in (-180, 180].
float corridorDegrees(float h) { return std::atan2(std::sin(h), std::cos(h)) / kCorridorDegree; }

class BoatCamCorridorTest : public BoatCamTest {
 protected:
  // The camera with the side paths at x leftX and rightX and the direction
  // splines beside the course, all along -y.
  void makeCorridor(float leftX = 1000, float rightX = -1000, int32_t count = Corridor::kMainSplines) {
    c = makeCameraHero<Corridor>("eMotorboatCameraCtrl4");
    attachCorridor(leftX, rightX, count);
  }
  void attachCorridor(float leftX, float rightX, int32_t count) {
    splines = {along(leftX), along(rightX), along(0), along(50), along(-50)};
    for (int32_t i = 0; i < count; ++i) EXPECT_EQ(1, tell(c, "attachSpline", splines[i].get()));
  }
  static eRef<eBezierSplineNode> along(float x) {
    return courseLine(ePoint3(x, 2000, 0), ePoint3(x, -2000, 0));
  }
  // An island of radius 200 about (x, y), its outline clockwise seen from
  // above from its east point: south at s 0.25, north at s 0.75.
  static eRef<eBezierSplineNode> island(float x, float y) {
    const float r = 200, k = 0.5522847f * r;
    eRef<eSpline3D> s = new eSpline3D;
    for (int32_t i = 0; i <= 4; ++i) {
      const float a = -float(M_PI / 2) * float(i);
      const ePoint3 p(x + r * std::cos(a), y + r * std::sin(a), 0), d(std::sin(a), -std::cos(a), 0);
      s->addKnot(p, p - d * k, p + d * k, eString());
    }
    s->computeLength();
    return splinetest::nodeWith({s.get()});
  }
  // The hero moved to p, then one update.
  void moveTo(const ePoint3& p) {
    placeHero(p);
    c->followUpdate(1);
  }

  Corridor* c = nullptr;
  std::vector<eRef<eBezierSplineNode>> splines;
};

TEST_F(BoatCamCorridorTest, BoatCamCorridorPutsTheEyeROnTheCircleAndHHigh) {
  makeCorridor();
  struct Row {
    float r, h;  // 0: no camera zone
  } rows[] = {{0, 0}, {500, 300}};
  for (const Row& row : rows) {
    const eRef<eCameraZonePacket> packet = new eCameraZonePacket;
    packet->r = row.r;
    packet->h = row.h;
    const eRef<eGroup> zone = new eGroup(eString("zone"), nullptr);
    if (row.r > 0) c->setCameraZone(packet.get(), zone.get());
    c->followUpdate(1);
    const ePoint3 t = c->getTargetPos();
    const float r = row.r > 0 ? row.r : 600, h = row.r > 0 ? row.h : 400;
    EXPECT_NEAR(r, length2D(c->_eye - t), 1e-3f) << row.r;
    EXPECT_NEAR(h, c->_eye.z - t.z, 1e-3f) << row.r;
    EXPECT_NEAR(t.y + r, c->_eye.y, 1e-3f) << "behind the hero along the course";
    EXPECT_NEAR(-90, corridorDegrees(c->_heading), 1e-3f);
    c->_zonePacket = nullptr;
  }
  EXPECT_NEAR(0.5f, c->_courseParameter, 1e-6f);
  EXPECT_EQ(30, c->tolerance);
  const ePoint3 ahead = c->getLookAtPoint() - c->eCameraTarget::getLookAtPoint();
  EXPECT_NEAR(0, (ahead - ePoint3(0, -300, 0)).length(), 1e-3f) << "300 ahead of the hero";
}

TEST_F(BoatCamCorridorTest, BoatCamCorridorTurnsADegreeAUnitWithinTheWindowAndTheSides) {
  struct Row {
    float leftX, tolerance, facing;
    float after10, after40;
  } rows[] = {
      {1000, 30, 0, -80, -60},                // toward +x: the window ends 30 past the right direction spline
      {1000, 30, 180, -100, -120},            // toward -x: 30 past the left one
      {1000, 10, 0, -80, -80},                // a narrower window
      {200, 30, 180, -100, -109.47122f},      // the left path 200 away: the eye stops on it
      {1000, 30, 90, -90, -90},               // facing back: along the course
  };
  c = makeCameraHero<Corridor>("eMotorboatCameraCtrl4", "  prop camera.tolerance = 10\n");
  EXPECT_EQ(10, c->tolerance);
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.leftX << " " << row.tolerance << " " << row.facing);
    // Behind the hero again, facing along the course.
    hero->_local.rotation = eQuat::identity();
    hero->computeWorld();
    c->restart();
    c->reset(camera.get());
    attachCorridor(row.leftX, -1000, Corridor::kMainSplines);
    c->tolerance = row.tolerance;
    faceHeading(row.facing);
    for (int32_t unit = 0; unit < 10; ++unit) c->followUpdate(1);
    EXPECT_NEAR(row.after10, corridorDegrees(c->_heading), 1e-3f);
    for (int32_t unit = 0; unit < 30; ++unit) c->followUpdate(1);
    EXPECT_NEAR(row.after40, corridorDegrees(c->_heading), 1e-3f);
    EXPECT_EQ(row.leftX < 570, c->_sides[Corridor::L].flagged) << "within 0.95 r of the hero";
    if (c->_sides[Corridor::L].flagged) {
      EXPECT_NEAR(600, (c->_sides[Corridor::L].point - hero->getWorld().position).length(), 1e-2f);
      EXPECT_NEAR(0, length2D(c->_eye - c->_sides[Corridor::L].point), 1e-2f) << "on the boundary";
    }
  }
}

TEST_F(BoatCamCorridorTest, BoatCamCorridorObstacleBoundsItsSideWhileTheHeroPassesIt) {
  makeCorridor();
  const eRef<eBezierSplineNode> rock = island(0, -1000);
  EXPECT_EQ(1, tell(c, "attachSpline", rock.get()));
  EXPECT_EQ(1, tell(c, "compile"));
  const Corridor::Obstacle& o = c->_obstacles[0];
  EXPECT_EQ(1, c->_obstacleCount);
  EXPECT_NEAR(0.75f, o.centreParameter, 1e-5f) << "the knots' mean (40, -1000)";
  EXPECT_NEAR(40, o.centre.x, 1e-3f);
  EXPECT_NEAR(0.7f, o.minimum.parameter, 1e-5f) << "its north point";
  EXPECT_NEAR(0.75f, o.minimum.s, 1e-6f);
  EXPECT_NEAR(-800, o.minimum.point.y, 1e-3f);
  EXPECT_NEAR(0.8f, o.maximum.parameter, 1e-5f) << "its south point";
  EXPECT_NEAR(0.25f, o.maximum.s, 1e-6f);
  EXPECT_NEAR(-1200, o.maximum.coursePoint.y, 1e-2f);
  EXPECT_EQ(Corridor::S_INACTIVE, o.side);

  struct Row {
    float x;
    int32_t side;
  } rows[] = {{300, Corridor::S_RIGHT}, {-300, Corridor::S_LEFT}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.x);
    const Corridor::Side& bounded = c->_sides[row.side];
    const Corridor::Side& other = c->_sides[1 - row.side];
    const auto boundedBy = [&](const eBezierSplineNode* spline) {
      EXPECT_EQ(spline, bounded.spline);
      EXPECT_EQ(spline == rock.get() ? 1 : 0, c->_active[row.side].count);
      EXPECT_EQ(0, c->_active[1 - row.side].count);
      EXPECT_EQ(splines[1 - row.side].get(), other.spline) << "the other side keeps its path";
    };
    moveTo(ePoint3(row.x, -700, 0));
    boundedBy(splines[row.side].get());
    EXPECT_FALSE(bounded.flagged) << "1000 from its path";
    moveTo(ePoint3(row.x, -900, 0));  // past its north end forward
    boundedBy(rock.get());
    EXPECT_EQ(row.side, o.side);
    EXPECT_TRUE(bounded.flagged) << "100 from the rock";
    EXPECT_NEAR(600, (bounded.point - hero->getWorld().position).length(), 1e-2f);
    moveTo(ePoint3(row.x, -1100, 0));
    boundedBy(rock.get());
    moveTo(ePoint3(row.x, -1300, 0));  // past its south end
    boundedBy(splines[row.side].get());
    EXPECT_EQ(Corridor::S_INACTIVE, o.side);
    moveTo(ePoint3(row.x, -1100, 0));  // back in from the south
    boundedBy(rock.get());
    moveTo(ePoint3(row.x, -700, 0));   // and out backward past the north end
    boundedBy(splines[row.side].get());
    EXPECT_EQ(Corridor::S_INACTIVE, o.side);
  }
}

TEST_F(BoatCamCorridorTest, BoatCamCorridorWithFourSplinesWarnsOnceAndFollowsPlainly) {
  std::string text;
  {
    StreamCapture out(std::cout);
    makeCorridor(1000, -1000, 4);  // the activating frame comes before the splines
    c->followUpdate(1);
    c->followUpdate(1);
    text = out.text();
  }
  EXPECT_EQ(savedWarnings + 1, scriptWarningCount);
  const std::string warning =
      "WARNING: use attachSpline to attach something: 0 - path[L], 1 - path[R], 2 - dir, 3 - dirSplines[L], 4 - "
      "dirSplines[R], 5... - obstacles.";
  EXPECT_NE(std::string::npos, text.find(warning)) << text;
  EXPECT_NEAR(280, length2D(c->_eye - c->getTargetPos()), 1) << "the follow camera's distance";
  // Restart forgets the splines.
  EXPECT_EQ(1, tell(c, "attachSpline", splines[4].get()));
  c->compile();
  c->restart();
  EXPECT_EQ(0, c->_attached);
  EXPECT_FALSE(c->_course);
  EXPECT_FALSE(c->_paths[Corridor::L].spline);
  EXPECT_FALSE(c->_dirSplines[Corridor::R].spline);
  EXPECT_EQ(0, c->_courseParameter);
  EXPECT_NEAR(-90, corridorDegrees(c->_heading), 1e-3f) << "the hero's facing";
  c->followUpdate(1);
  EXPECT_EQ(savedWarnings + 1, scriptWarningCount) << "once a run";
}

TEST_F(BoatCamCorridorTest, BoatCamCorridorMarksItsRolesAndDiesOnASeventeenthObstacle) {
  makeCorridor();
  EXPECT_EQ(0x0000FF00u, splines[0]->_color) << "path[L]";
  EXPECT_EQ(0x00FF0000u, splines[1]->_color) << "path[R]";
  for (int32_t i : {2, 3, 4}) EXPECT_EQ(0x0000FFFFu, splines[i]->_color) << i;
  EXPECT_EQ(splines[2].get(), c->_course.get());
  EXPECT_EQ(splines[3].get(), c->_dirSplines[Corridor::L].spline.get());
  const eRef<eBezierSplineNode> rock = island(0, 0);
  for (int32_t i = 0; i < Corridor::kMaxObstacles; ++i) c->attachSpline(rock.get());
  EXPECT_EQ(0x000000FFu, rock->_color);
  EXPECT_EQ(16, c->_obstacleCount);
  EXPECT_DEATH(c->attachSpline(rock.get()), "Too many obstacles \\(max 16\\)\\.");
}

}  // namespace
