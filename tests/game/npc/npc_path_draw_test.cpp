// The path's debug polyline, read back from the test window.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "game/npc/NPCMap.h"
#include "game/npc/NPCPath.h"
#include "render/DrawContext.h"
#include "tests/support/gl/GlWindow.h"

// A view of world x across and world z up, 100 units to the window's half:
// a line from x = -50 to 50 draws at 32 up (window row 42) from x = 8 to the
// last 8-unit point before its end (x = 46), its first point at 16 up; over a
// map whose ground lies 16 up, at 48 up (row 47).
TEST(NpcPathDrawTest, PolylineEveryEightUnitsAboveTheGround) {
  eRef<eNPCPath> path = new eNPCPath;
  path->addLine(ePoint3(-50, 0, 0), ePoint3(50, 0, 0));
  eRef<eNPCMap> map = new eNPCMap;
  map->setBounds(ePoint3(-60, -60, -10), ePoint3(60, 60, 10));
  for (int32_t r = 0; r < map->getRows(); ++r)
    for (int32_t c = 0; c < map->getColumns(); ++c) map->getCell(c, r).height = 8;
  const GLfloat view[16] = {0.01f, 0, 0, 0, 0, 0, 0.01f, 0, 0, 0.01f, 0, 0, 0, 0, 0, 1};
  for (const eNPCMap* over : {static_cast<const eNPCMap*>(nullptr), static_cast<const eNPCMap*>(map.get())}) {
    SCOPED_TRACE(over ? "over a map" : "no map");
    glwin::begin();
    eRef<eDrawContext> ctx = new eDrawContext;
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view);
    path->draw(*ctx, ePoint3(0, 1, 0), over);
    const int row = over ? 47 : 42;
    EXPECT_TRUE(glwin::colourNear(32, row, 0x00FF00));
    EXPECT_TRUE(glwin::colourNear(45, row, 0x00FF00));
    const glwin::Bounds lit = glwin::litBounds();
    EXPECT_EQ(16, lit.x0) << "from x = -50";
    EXPECT_EQ(45, lit.x1) << "to x = 46 (column 46.7; a line leaves its last pixel out)";
    EXPECT_EQ(37, lit.y0) << "the first point 16 up";
    EXPECT_NEAR(row, lit.y1, 1);
  }
}
