// Arc-and-line NPC paths: segment geometry, distance queries, the arc built
// around a heading, walkability over a map, the archive record and the debug
// polyline.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>

#include "core/io/Archive.h"
#include "game/npc/NPCMap.h"
#include "game/npc/NPCPath.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/death_output.h"
#include "tests/support/search_folders.h"
#include "tools/HostileArchives.h"
#include "tools/NpcGrids.h"

namespace {

void expectNear3(const ePoint3& expected, const ePoint3& actual, float tolerance) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}

}  // namespace

TEST(NpcPathTest, LinesAndDistanceQueries) {
  eRef<eNPCPath> path = new eNPCPath;
  ePoint3 p(9, 9, 9);
  EXPECT_EQ(2, path->getPointAt(0, p));
  expectNear3(ePoint3(), p, 0);
  EXPECT_EQ(1.0f, path->getSpeedFactorAt(5));
  EXPECT_EQ(0.0f, path->getLength());

  path->addLine(ePoint3(0, 0, 7), ePoint3(30, 40, 7));
  const eNPCPathSegment* line = path->segmentAt(0);
  EXPECT_FLOAT_EQ(50, line->_length);
  expectNear3(ePoint3(0.6f, 0.8f, 0), line->_direction, 1e-6f);
  EXPECT_EQ(0, path->getPointAt(25, p));
  expectNear3(ePoint3(15, 20, 0), p, 1e-5f);  // z is the caller's
  expectNear3(ePoint3(), path->getLastDirection(), 0);  // one segment only

  // A distance equal to the first line's length lies on the second for the
  // point, on the first for the speed factor.
  path->addLine(ePoint3(30, 40, 0), ePoint3(30, 40, 0));
  path->addLine(ePoint3(30, 40, 0), ePoint3(30, 50, 0));
  path->segmentAt(2)->_speedFactor = 0.25f;
  EXPECT_EQ(0, path->getPointAt(50, p));
  expectNear3(ePoint3(30, 40, 0), p, 1e-5f);
  EXPECT_EQ(1.0f, path->getSpeedFactorAt(50));
  EXPECT_EQ(0.25f, path->getSpeedFactorAt(50.5f));
  EXPECT_EQ(0.25f, path->getSpeedFactorAt(1000));  // past the end: the last one's
  EXPECT_EQ(2, path->getPointAt(60, p));
  expectNear3(ePoint3(30, 50, 0), p, 1e-5f);
  expectNear3(ePoint3(30, 50, 0), path->getEndPoint(), 1e-5f);
  EXPECT_FLOAT_EQ(60, path->getLength());
  expectNear3(ePoint3(0, 1, 0), path->getLastDirection(), 1e-6f);
  // Near the end the direction looks at length - 2 .. length - 1.
  expectNear3(ePoint3(0, 1, 0), path->getDirectionAt(1000), 1e-5f);
  expectNear3(ePoint3(0.6f, 0.8f, 0), path->getDirectionAt(10), 1e-5f);

  // A line of length 0 answers its start everywhere.
  const eRef<eNPCSegmentLine> dot = new eNPCSegmentLine(ePoint3(3, 4, 0), ePoint3(3, 4, 0));
  EXPECT_EQ(0.0f, dot->_length);
  expectNear3(ePoint3(3, 4, 0), dot->getPointAt(17), 0);
  expectNear3(ePoint3(), dot->_direction, 0);
}

TEST(NpcPathTest, ArcAndLineAroundAHeading) {
  eRef<eNPCPath> path = new eNPCPath;
  float sweep = -1;
  ASSERT_TRUE(path->addArcAndLine(ePoint3(0, 0, 0), ePoint3(1, 0, 0), ePoint3(100, 100, 0), 100, 128, 1, sweep));
  ASSERT_EQ(2, path->segmentCount());
  const auto* arc = static_cast<const eNPCSegmentArc*>(path->segmentAt(0));
  ASSERT_EQ(&eNPCSegmentArc::typeInfo, arc->getTypeInfo());
  expectNear3(ePoint3(0, 100, 0), arc->_centre, 1e-4f);
  EXPECT_NEAR(M_PI / 2, sweep, 1e-6);
  EXPECT_NEAR(157.08, arc->_length, 0.01);
  EXPECT_EQ(0.703125f, arc->_speedFactor);
  EXPECT_EQ(-16383, arc->_startAngle);  // -pi/2 truncated toward zero
  expectNear3(ePoint3(), arc->_direction, 0);
  ePoint3 p;
  path->getPointAt(157.08f, p);
  expectNear3(ePoint3(100, 100, 0), p, 0.05f);
  path->getPointAt(arc->_length / 2, p);
  expectNear3(ePoint3(70.71f, 29.29f, 0), p, 0.05f);
  EXPECT_FLOAT_EQ(0.0f, path->segmentAt(1)->_length);  // the target lies on the circle

  // Clockwise, target ahead and to the right: the line ends at the target.
  eRef<eNPCPath> right = new eNPCPath;
  ASSERT_TRUE(right->addArcAndLine(ePoint3(0, 0, 5), ePoint3(0, 1, 0), ePoint3(200, 50, 5), 50, 25, -1, sweep));
  const auto* rightArc = static_cast<const eNPCSegmentArc*>(right->segmentAt(0));
  expectNear3(ePoint3(50, 0, 5), rightArc->_centre, 1e-4f);
  EXPECT_EQ(0.9f, rightArc->_speedFactor);  // factor 2 held to 1
  EXPECT_EQ(-1.0f, rightArc->_turnSign);
  expectNear3(ePoint3(200, 50, 0), right->getEndPoint(), 1e-3f);
  // The line leaves the arc tangentially.
  const ePoint3 tangentDir = right->getDirectionAt(rightArc->_length - 1.5f);
  const ePoint3 lineDir = right->segmentAt(1)->_direction;
  EXPECT_GT(dot(tangentDir, lineDir), 0.999f);

  // Targets inside the circle append nothing.
  EXPECT_FALSE(right->addArcAndLine(ePoint3(0, 0, 0), ePoint3(1, 0, 0), ePoint3(0, 90, 0), 100, 128, 1, sweep));
  EXPECT_EQ(2, right->segmentCount());
}

TEST(NpcPathTest, SweepsFactorsAndDegenerateArcs) {
  struct Case {
    const char* name;
    ePoint3 from, heading, to;
    float radius, reference, sign;
    float sweep, arcLength, factor;
    int32_t segments;
  };
  // Targets on the line leaving the circle of radius 10 round (0, 10) a
  // little before the start point, so that the turn to it sweeps almost a
  // full circle.
  auto behind = [](double degreesShort) {
    const double a1 = -M_PI / 2 - degreesShort * M_PI / 180;
    return ePoint3(float(10 * std::cos(a1) - 1000 * std::sin(a1)), float(10 + 10 * std::sin(a1) + 1000 * std::cos(a1)),
                   0);
  };
  const Case cases[] = {
      {"359.5 degrees dropped", ePoint3(0, 0, 0), ePoint3(1, 0, 0), behind(0.5), 10, 10, 1, 0, 0, 0.9f, 2},
      {"358.5 degrees kept", ePoint3(0, 0, 0), ePoint3(1, 0, 0), behind(1.5), 10, 10, 1,
       float(358.5 * M_PI / 180), float(3585 * M_PI / 180), 0.9f, 2},
      {"factor above 1", ePoint3(0, 0, 0), ePoint3(1, 0, 0), ePoint3(100, 100, 0), 100, 50, 1, float(M_PI / 2),
       157.0796f, 0.9f, 2},
      {"reference radius 0", ePoint3(0, 0, 0), ePoint3(1, 0, 0), ePoint3(100, 100, 0), 100, 0, 1,
       float(M_PI / 2), 157.0796f, 0.9f, 2},
      {"no radius, no distance", ePoint3(4, 5, 0), ePoint3(0, 0, 0), ePoint3(4, 5, 0), 0, 0, 1, 0, 0, 1, 1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    eRef<eNPCPath> path = new eNPCPath;
    float sweep = -1;
    ASSERT_TRUE(path->addArcAndLine(k.from, k.heading, k.to, k.radius, k.reference, k.sign, sweep));
    ASSERT_EQ(k.segments, path->segmentCount());
    EXPECT_NEAR(k.sweep, sweep, 1e-3);
    EXPECT_NEAR(k.arcLength, path->segmentCount() == 2 ? path->segmentAt(0)->_length : 0.0f, 0.02);
    EXPECT_EQ(k.factor, path->segmentAt(0)->_speedFactor);
    EXPECT_TRUE(std::isfinite(path->getLength()));
    ePoint3 p;
    path->getPointAt(0, p);
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }

  // With the near-full turn dropped the line starts at the tangent point.
  eRef<eNPCPath> dropped = new eNPCPath;
  float sweep = 0;
  ASSERT_TRUE(dropped->addArcAndLine(ePoint3(0, 0, 0), ePoint3(1, 0, 0), behind(0.5), 10, 10, 1, sweep));
  ePoint3 p;
  EXPECT_EQ(0, dropped->getPointAt(0, p));
  const auto* line = static_cast<const eNPCSegmentLine*>(dropped->segmentAt(1));
  expectNear3(ePoint3(line->_from.x, line->_from.y, 0), p, 1e-4f);

  // An arc of radius 0 answers its centre rather than no number.
  const eRef<eNPCSegmentArc> point = new eNPCSegmentArc(ePoint3(1, 2, 3), 0, 1, 0, 1, 1);
  expectNear3(ePoint3(1, 2, 0), point->getPointAt(5), 0);

  // Arc then line: at the arc's end the speed factor is still the arc's while
  // the point is already on the line.
  eRef<eNPCPath> turn = new eNPCPath;
  ASSERT_TRUE(turn->addArcAndLine(ePoint3(0, 0, 0), ePoint3(1, 0, 0), ePoint3(300, 300, 0), 100, 200, 1, sweep));
  const float arcLength = turn->segmentAt(0)->_length;
  EXPECT_EQ(0.45f, turn->getSpeedFactorAt(arcLength));
  EXPECT_EQ(1.0f, turn->getSpeedFactorAt(arcLength + 0.01f));
  EXPECT_EQ(0, turn->getPointAt(arcLength, p));
  const auto* turnLine = static_cast<const eNPCSegmentLine*>(turn->segmentAt(1));
  expectNear3(ePoint3(turnLine->_from.x, turnLine->_from.y, 0), p, 1e-4f);
}

TEST(NpcPathTest, WalkabilityOverAMap) {
  // 10 x 10 cells of 60 from (0, 0).
  eRef<eNPCMap> map = npcGridMap(10, 10);
  float sweep = 0;
  auto build = [&](eNPCPath& path) {
    return path.addArcAndLine(ePoint3(90, 90, 0), ePoint3(1, 0, 0), ePoint3(500, 450, 0), 120, 120, 1, sweep);
  };
  eRef<eNPCPath> path = new eNPCPath;
  EXPECT_FALSE(path->isWalkable(*map));  // empty
  path->addLine(ePoint3(-1000, 0, 0), ePoint3(-900, 0, 0));
  EXPECT_TRUE(path->isWalkable(*map));  // one segment: untested
  path = new eNPCPath;
  ASSERT_TRUE(build(*path));
  EXPECT_TRUE(path->isWalkable(*map));

  // A wall under the middle of the arc, then one under the line.
  ePoint3 mid;
  path->getPointAt(path->segmentAt(0)->_length / 2, mid);
  int32_t c, r;
  ASSERT_TRUE(map->worldToCell(mid, c, r));
  map->getCell(c, r).setCost(eMapCell::kWall);
  EXPECT_FALSE(path->isWalkable(*map));
  map->getCell(c, r).setCost(14);
  EXPECT_TRUE(path->isWalkable(*map));
  const auto* line = static_cast<const eNPCSegmentLine*>(path->segmentAt(1));
  ASSERT_TRUE(map->worldToCell((line->_from + line->_to) * 0.5f, c, r));
  map->getCell(c, r).setMark(true);
  EXPECT_FALSE(path->isWalkable(*map));
}

TEST(NpcPathTest, ArchiveRoundTripWritesEachClassIdOnce) {
  eRef<eNPCPath> path = new eNPCPath;
  float sweep = 0;
  ASSERT_TRUE(path->addArcAndLine(ePoint3(0, 0, 0), ePoint3(1, 0, 0), ePoint3(300, 300, 0), 100, 200, 1, sweep));
  const ArchiveBytes record = saved(path.get());
  auto countId = [&](uint32_t id) {
    int32_t n = 0;
    for (size_t i = 0; i + 4 <= record.size(); ++i)
      n += record[i] == (id & 255) && record[i + 1] == ((id >> 8) & 255) && record[i + 2] == ((id >> 16) & 255) &&
           record[i + 3] == id >> 24;
    return n;
  };
  EXPECT_EQ(1, countId(0x000012BC));
  EXPECT_EQ(1, countId(0x000012BB));
  eRef<eNPCPath> stored = loadedRef<eNPCPath>(record);
  ASSERT_TRUE(stored);
  ASSERT_EQ(2, stored->segmentCount());
  EXPECT_EQ(1, stored->segmentAt(0)->refCount());
  EXPECT_FLOAT_EQ(path->getLength(), stored->getLength());
  for (float d : {0.0f, 40.0f, 200.0f, 500.0f, 900.0f}) {
    ePoint3 a, b;
    EXPECT_EQ(path->getPointAt(d, a), stored->getPointAt(d, b));
    expectNear3(a, b, 0);
    EXPECT_EQ(path->getSpeedFactorAt(d), stored->getSpeedFactorAt(d));
  }
}

// A path record that holds a null where a segment belongs is refused while
// it is read, naming the file: every query of the path walks its segments.
TEST(NpcPathDeathTest, ANullSegmentIsRefusedNamingTheFile) {
  SearchFolders folders;
  ASSERT_TRUE(folders.enter("npcpath"));
  const hostile_archive::Bytes bytes = hostile_archive::pathWithANullSegment();
  std::ofstream(folders.root() + "holed.ar", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  EXPECT_EXIT(
      {
        prepareToDie();
        eArchive::loadObject("holed.ar", 84, 137);
      },
      ::testing::ExitedWithCode(1), "Error\\[[^]]*\\]: holed\\.ar: NPC path segment 2 of 2 is missing\\.\n");
  folders.leave();
}
