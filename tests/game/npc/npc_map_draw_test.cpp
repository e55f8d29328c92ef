// The debug views under "?": the map's cells as quads over the ground and a
// navigation point's marker, read back from the test window.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "game/npc/NPCMap.h"
#include "game/npc/NaviPoint.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"
#include "tests/support/gl/GlWindow.h"

namespace {

// The window's channels of a pixel.
int npcRed(uint32_t rgb) { return int(rgb >> 16); }
int npcGreen(uint32_t rgb) { return int((rgb >> 8) & 0xFF); }
int npcBlue(uint32_t rgb) { return int(rgb & 0xFF); }

}  // namespace

// A 3 x 3 grid of cells 0.5 wide over x and y -1 .. 0 whose box centre lies 8
// below the ground, so that the quads lie at depth 0 of the window's
// identity view; the quad of cell (c, r) covers window pixels 16c .. 16c + 16.
TEST(NpcMapDrawTest, CellsDrawGreyOrRedByCostClassAndCheckerboard) {
  const uint8_t savedKey = getDebugKeyCount('?');
  eRef<eNPCMap> map = new eNPCMap;
  map->setProbeCylinder(1 / 3.0f, 0);
  map->setBounds(ePoint3(-1, -1, -9), ePoint3(0, 0, -7));
  ASSERT_EQ(3, map->getColumns());
  for (int32_t r = 0; r < 3; ++r)
    for (int32_t c = 0; c < 3; ++c) map->getCell(c, r).height = 0;
  map->getCell(1, 1).setClass(4);
  map->getCell(1, 1).setCost(6);
  map->getCell(0, 1).setClass(3);
  map->getCell(1, 0).setMark(true);
  for (const uint8_t key : {0, 1}) {
    SCOPED_TRACE(int(key));
    glwin::begin();
    eRef<eDrawContext> ctx = new eDrawContext;
    glDisable(GL_DEPTH_TEST);
    setDebugKeyCount('?', key);
    map->innerDraw(*ctx);
    if (!key) {
      EXPECT_EQ(0, glwin::litPixels());
      continue;
    }
    // Odd/odd class 4, cost 6: (1, g, g) with g = (0.5 - 6/30) x 0.95.
    const uint32_t edge = glwin::pixel(24, 24);
    EXPECT_EQ(255, npcRed(edge));
    EXPECT_NEAR(73, npcGreen(edge), 1);
    EXPECT_NEAR(73, npcBlue(edge), 1);
    // Even/even cost 0 grey 0.475; class 3 green; a mark costs 15: black.
    EXPECT_NEAR(121, npcRed(glwin::pixel(8, 8)), 1);
    EXPECT_EQ(glwin::pixel(8, 8), glwin::pixel(8, 8) / 0x10101 * 0x10101);
    const uint32_t green = glwin::pixel(8, 24);
    EXPECT_EQ(255, npcGreen(green));
    EXPECT_NEAR(128, npcRed(green), 1);
    EXPECT_EQ(0u, glwin::pixel(24, 8));
    EXPECT_EQ(0u, glwin::pixel(40, 40)) << "the last row and column draw no quad";
  }
  // Four unreached corners draw nothing.
  for (const int32_t c : {0, 1})
    for (const int32_t r : {0, 1}) map->getCell(c, r).setClass(5);
  glwin::begin();
  eRef<eDrawContext> ctx = new eDrawContext;
  glDisable(GL_DEPTH_TEST);
  map->innerDraw(*ctx);
  EXPECT_EQ(0u, glwin::pixel(8, 8));
  EXPECT_NE(0u, glwin::pixel(24, 24));
  setDebugKeyCount('?', savedKey);
}

// A view of world x across and world z up, 100 units to the window's half:
// the point's red line rises from its position, the arrow starts 32 up.
TEST(NpcMapDrawTest, NavigationPointsDrawTheirMarkerInTheDebugPass) {
  const uint8_t savedKey = getDebugKeyCount('?');
  eRef<eNaviPoint> point = new eNaviPoint(eString("spot"), nullptr);
  EXPECT_EQ(uint32_t(NF_PASS3), point->getFlags() & NF_PASS_MASK);
  eSRP at = eSRP::identity();
  at.position = ePoint3(-35.9375f, 0, -50);  // window column 20.5, row 16
  point->setLocal(at);
  point->computeWorld();
  for (const uint8_t key : {0, 1}) {
    SCOPED_TRACE(int(key));
    glwin::begin();
    eRef<eDrawContext> ctx = new eDrawContext;
    ctx->_stack.load(eMatrix4(0.01f, 0, 0, 0, 0, 0, 0.01f, 0, 0, 0.01f, 0, 0, 0, 0, 0, 1), 1);
    glDisable(GL_DEPTH_TEST);
    setDebugKeyCount('?', key);
    point->innerDraw(*ctx);
    if (!key) {
      EXPECT_EQ(0, glwin::litPixels());
      continue;
    }
    EXPECT_TRUE(glwin::colourNear(20, 21, 0xFF0000)) << "16 up";
    EXPECT_TRUE(glwin::colourNear(20, 31, 0xFF0000)) << "48 up";
    EXPECT_EQ(0u, glwin::pixel(20, 40)) << "past 64 up";
    EXPECT_TRUE(glwin::colourNear(20, 26, 0xFF00FF)) << "the arrow, seen along its facing, 32 up";
  }
  setDebugKeyCount('?', savedKey);
}
