// The hero query's contact solver on contact tables laid out by hand: the
// push of one edge, its ends, walls already crossed, corners, blocking and a
// full table; the ground snap, the ceiling push and the mean contact
// direction.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "collision/HullShapes.h"
#include "collision/TovikIA.h"
#include "tests/collision/mesh_fixture.h"

namespace {

struct Edge {
  ePoint3 p0, p1;
  float radius = 30;
  uint32_t section = eHeroContact::MIDDLE;
};

// A query at the origin whose gathered contacts are the edges, in order.
class Solver {
 public:
  explicit Solver(const std::vector<Edge>& edges) {
    query.setPosition(0, 0, 0);
    for (size_t i = 0; i < edges.size(); ++i) {
      eHeroContact& contact = heroContacts[i];
      contact = eHeroContact();
      contact.p0 = edges[i].p0;
      contact.p1 = edges[i].p1;
      contact.radius = edges[i].radius;
      contact.flags = eHeroContact::ACTIVE | edges[i].section;
    }
    query._contactCount = int32_t(edges.size());
  }
  eTovikIA query;
};

TEST(HeroSolverTest, OneEdgePushesTheHullOffItsLineOrItsEnd) {
  {
    // The line 20 from the position, radius 30: 10 away, used up.
    Solver s({{{-50, 20, 0}, {50, 20, 0}}});
    s.query.solve(ePoint3(), 0, 0, 7);
    expectNear(ePoint3(0, -10, 0), s.query.getCorrection());
    EXPECT_FALSE(heroContacts[0].isActive());
    EXPECT_FALSE(s.query.hasContacts());
    EXPECT_FALSE(s.query.isBlocked());
  }
  {
    // Beyond the edge's end: the end lands on the hull's circle.
    Solver s({{{10, 20, 0}, {60, 20, 0}}});
    s.query.solve(ePoint3(), 0, 0, 0);
    const ePoint3 moved = s.query.getCorrection();
    EXPECT_NEAR(0, moved.x, 1e-4f);
    EXPECT_LT(moved.y, 0);
    EXPECT_NEAR(30, (moved - ePoint3(10, 20, 0)).length(), 1e-3f);
  }
  {
    // An end farther than the radius pushes nothing.
    Solver s({{{30, 20, 0}, {60, 20, 0}}});
    s.query.solve(ePoint3(), 0, 0, 0);
    expectNear(ePoint3(), s.query.getCorrection());
    EXPECT_TRUE(heroContacts[0].isActive());
  }
  {
    // A correction that already carried the hull across the line.
    Solver s({{{-50, 20, 0}, {50, 20, 0}}});
    s.query.solve(ePoint3(), 0, 30, 0);
    expectNear(ePoint3(0, 30, 0), s.query.getCorrection());
    EXPECT_TRUE(heroContacts[0].isActive());
  }
}

// Walls on both sides push against each other: the correction becomes the
// unit direction along them towards where they part, the second wall's ends
// turned to lead that way.
TEST(HeroSolverTest, FacingWallsMakeACornerAlongThem) {
  Solver s({{{-50, 20, 0}, {50, 20, 0}, 30, eHeroContact::LOWER},
            {{50, -25, 0}, {-50, -15, 0}, 30, eHeroContact::UPPER}});
  s.query.solve(ePoint3(), 0, 0, 0);
  EXPECT_TRUE(s.query.hasContacts());
  EXPECT_FALSE(s.query.isBlocked());
  expectNear(ePoint3(200, -10, 0).normalized(), s.query.getCorrection());
  expectNear(ePoint3(-50, -15, 0), heroContacts[1].p0);
  expectNear(ePoint3(-50, 20, 0), heroContacts[0].p0);
  EXPECT_TRUE(s.query._cornerLower);
  EXPECT_TRUE(s.query._cornerUpper);
}

// A wall ahead of the corner's way out: the first pass starts over from it,
// the next meets the corner again and the wall blocks.
TEST(HeroSolverTest, AWallAgainstTheCornersWayOutBlocks) {
  Solver s({{{-50, 20, 0}, {50, 20, 0}},
            {{-50, -20, 0}, {50, -20, 0}},
            {{20, -50, 0}, {20, 50, 0}, 30, eHeroContact::LOWER}});
  s.query.solve(ePoint3(), 0, 0, 0);
  EXPECT_TRUE(s.query.isBlocked());
  expectNear(ePoint3(), s.query.getCorrection());
  EXPECT_TRUE(s.query._blockedLower);
  EXPECT_FALSE(s.query._blockedUpper);
  EXPECT_EQ(-1, s.query._blockingContact);
}

// After the corridor's corner sends the hull along +x, a wall ahead of it
// pushes back at an angle to that way: beyond 150 degrees it blocks (the
// first pass starts over from it, the next blocks); up to 150, even beyond
// 135, it only makes a new corner with the wall it opposes.
TEST(HeroSolverTest, AWallBlocksTheCornerOnlyBeyond150Degrees) {
  const struct {
    float degrees;
    bool blocks;
  } cases[] = {{140, false}, {149, false}, {151, true}, {160, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.degrees << " degrees");
    // The wall 20 ahead of where the corner put the hull, (1, 0), facing it
    // along the push.
    const float angle = c.degrees * 3.14159265f / 180;
    const ePoint3 push(std::cos(angle), std::sin(angle), 0), along(-push.y, push.x, 0);
    const ePoint3 wall = ePoint3(1, 0, 0) - push * 20;
    Solver s({{{-50, 20, 0}, {50, 20, 0}}, {{-50, -20, 0}, {50, -20, 0}}, {wall - along * 50, wall + along * 50}});
    s.query.solve(ePoint3(), 0, 0, 0);
    EXPECT_EQ(c.blocks, s.query.isBlocked());
    EXPECT_TRUE(s.query.hasContacts());
    // Unblocked, the new corner leads out between the wall and the one at
    // y = 20, half way between their directions.
    const float out = (135 + c.degrees / 2) * 3.14159265f / 180;
    expectNear(c.blocks ? ePoint3() : ePoint3(std::cos(out), std::sin(out), 0), s.query.getCorrection());
  }
}

// Every slice full: 112 contacts all around.
TEST(HeroSolverTest, AFullTableSolves) {
  std::vector<Edge> edges;
  for (int32_t i = 0; i < eHeroContactTable::kSize; ++i) {
    const float angle = float(i) * 0.7f, distance = 15.0f + float(i % 13);
    const ePoint3 out(std::cos(angle), std::sin(angle), 0), along(-out.y, out.x, 0);
    edges.push_back({out * distance - along * 40, out * distance + along * 40});
  }
  Solver s(edges);
  s.query.solve(ePoint3(), 0, 0, 0);
  const ePoint3 c = s.query.getCorrection();
  EXPECT_TRUE(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z));
  EXPECT_TRUE(s.query.hasContacts());
}

TEST(HeroSolverTest, TheGroundSnapsSlidesOrIsTooSteep) {
  const ePoint3 slope = ePoint3(0.6f, 0, 0.8f);
  const struct {
    const char* what;
    int32_t groundKind, stepKind;
    float groundZ, stepZ;  // relative to the position
    int32_t mode;
    float snapDistance, verticalSpeed;
    ePoint3 snap;
    int32_t type;  // 7: the surface's own
  } cases[] = {
      {"flat 12 below", eTovikIA::FLAT, 0, -12, 0, 0, 0.1f, 0, {0, 0, -12}, 7},
      {"flat 16 below", eTovikIA::FLAT, 0, -16, 0, 0, 0.1f, 0, {}, -1},
      {"flat, falling, within the snap", eTovikIA::FLAT, 0, -0.05f, 0, -1, 0.1f, 0, {0, 0, -0.05f}, 7},
      {"flat, falling, beyond the snap", eTovikIA::FLAT, 0, -0.2f, 0, -1, 0.1f, 0, {}, -1},
      {"steep, falling fast", eTovikIA::STEEP, 0, -5, 0, -1, 0.1f, -40, {12, 0, -9}, -5},
      {"steep, mode -1, rising speed", eTovikIA::STEEP, 0, -5, 0, -1, 0.1f, 3, {-2.4f, 0, 1.8f}, -5},
      {"steep, falling, 11 below", eTovikIA::STEEP, 0, -11, 0, -1, 0.1f, -40, {}, -1},
      {"steep, rising, under it", eTovikIA::STEEP, 0, 1, 0, 1, 0.1f, 0, {}, -5},
      {"steep, rising, over it", eTovikIA::STEEP, 0, -1, 0, 1, 0.1f, 0, {}, -1},
      {"flat, rising, 9 over it: left behind", eTovikIA::FLAT, 0, -9, 0, 1, 0.1f, 0, {}, -1},
      {"flat, rising, 0.05 over it", eTovikIA::FLAT, 0, -0.05f, 0, 1, 0.1f, 0, {}, -1},
      {"flat, rising, level with it", eTovikIA::FLAT, 0, 0, 0, 1, 0.1f, 0, {}, -1},
      {"flat, rising, 3 under it", eTovikIA::FLAT, 0, 3, 0, 1, 0.1f, 0, {}, -1},
      {"flat step 20 up, rising", eTovikIA::FLAT, eTovikIA::FLAT, -5, 20, 1, 0.1f, 0, {0, 0, 20}, 7},
      {"steep, walking, 14 below", eTovikIA::STEEP, 0, -14, 0, 0, 0.1f, 0, {0, 0, -14}, -5},
      {"steep, walking, 16 below", eTovikIA::STEEP, 0, -16, 0, 0, 0.1f, 0, {}, -1},
      {"flat step 20 up", eTovikIA::FLAT, eTovikIA::FLAT, -5, 20, 0, 0.1f, 0, {0, 0, 20}, 7},
      {"steep step 20 up", eTovikIA::FLAT, eTovikIA::STEEP, -5, 20, 0, 0.1f, 0, {}, -5},
      {"flat step 30 up: the ground", eTovikIA::FLAT, eTovikIA::FLAT, -5, 30, 0, 0.1f, 0, {0, 0, -5}, 7},
      {"nothing", eTovikIA::NONE, 0, 0, 0, 0, 0.1f, 0, {}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    eTovikIA query;
    const ePoint3 at(100, 200, 300);
    query._groundKind = c.groundKind;
    query._groundPoint = at + ePoint3(0, 0, c.groundZ);
    query._groundNormal = c.groundKind == eTovikIA::STEEP ? slope : ePoint3(0, 0, 1);
    query._stepKind = c.stepKind;
    query._stepPoint = at + ePoint3(0, 0, c.stepZ);
    query._groundType = c.groundKind == eTovikIA::NONE ? eTovikIA::NO_SURFACE : 7;
    query.computeGroundSnap(at, c.verticalSpeed, c.mode, c.snapDistance);
    expectNear(c.snap, query.getGroundSnap());
    EXPECT_EQ(c.type, query.getGroundType());
  }
  // A hurting step above with no ground keeps its surface.
  eTovikIA query;
  query._groundType = int32_t(PP_HURT_GROUND);
  query.computeGroundSnap(ePoint3(), 0, 0, 0.1f);
  EXPECT_EQ(int32_t(PP_HURT_GROUND), query.getGroundType());
}

TEST(HeroSolverTest, CeilingsPushTheHullDown) {
  eRef<eHShape> hull = new eHShape;
  hull->beginEdit();
  hull->setBottom(10, 0);
  hull->setSection(0, 20, 20);
  hull->setSection(1, 20, 30);
  hull->setSection(2, 0, 20);
  hull->endEdit();  // 80 high
  const ePoint3 at(5, 5, 100);
  const struct {
    const char* what;
    bool ceiling;
    int32_t stepKind;
    float z;  // above the position
    ePoint3 push;
    int32_t type;
  } cases[] = {
      {"a ceiling 70 up", true, 0, 70, {0, 0, -10}, 3},
      {"a ceiling 80 up", true, 0, 80, {}, 3},
      {"a ceiling 90 up", true, 0, 90, {}, -1},
      {"a flat step 65 up", false, eTovikIA::FLAT, 65, {0, 0, -15}, 3},
      {"a steep step 65 up", false, eTovikIA::STEEP, 65, {}, -1},
      {"nothing", false, 0, 0, {}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    eTovikIA query;
    query._hull = hull;
    query._ceilingFound = c.ceiling;
    query._ceilingPoint = at + ePoint3(0, 0, c.z);
    query._stepKind = c.stepKind;
    query._stepPoint = at + ePoint3(0, 0, c.z);
    query._ceilingType = 3;
    query.computeCeilingPush(at);
    expectNear(c.push, query.getCeilingPush());
    EXPECT_EQ(c.type, query.getCeilingType());
  }
  eTovikIA query;
  query._ceilingFound = true;
  query._ceilingPoint = at + ePoint3(0, 0, 70);
  query.computeCeilingPush(at, 75);
  expectNear(ePoint3(0, 0, -5), query.getCeilingPush());
}

// Each contact's normal is turned to point from the position towards it.
TEST(HeroSolverTest, TheMeanContactDirectionPointsAtTheContacts) {
  Solver s({{{20, -50, 0}, {20, 50, 0}}, {{-50, -20, 0}, {50, -20, 0}}, {{-50, 60, 0}, {50, 60, 0}}});
  heroContacts[0].normal = ePoint3(1, 0, 0);   // the wall at x = 20, facing away
  heroContacts[1].normal = ePoint3(0, 1, 0);   // the wall at y = -20, facing the position
  heroContacts[2].normal = ePoint3(0, -1, 0);  // far, facing the position
  for (int32_t i = 0; i < 3; ++i) heroContacts[i].project(ePoint3());
  ePoint3 out;
  const ePoint3 mean = s.query.averageContactNormal(out);
  expectNear(ePoint3(1, 0, 0), mean);
  expectNear(mean, out);
  Solver none({});
  expectNear(ePoint3(), none.query.averageContactNormal(out));
}

}  // namespace
