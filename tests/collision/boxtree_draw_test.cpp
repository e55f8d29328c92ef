// The box tree's level drawing, read back from the test window.
#include <gtest/gtest.h>

#include "collision/BoxTree.h"
#include "tests/collision/boxtree_fixture.h"
#include "tests/support/gl/GlWindow.h"

namespace {

using glwin::colourNear;

// Two triangles make a root whose box is red and whose leaves' triangle
// boxes are green; no level below the root has nodes.
TEST(BoxTreeDrawTest, TheSelectedLevelShowsNodeAndLeafBoxes) {
  eRef<eGeoSet> set = triangleSet({{ePoint3(10, 10, 0), ePoint3(14, 10, 0), ePoint3(10, 12, 0)},
                                   {ePoint3(40, 40, 0), ePoint3(44, 40, 0), ePoint3(40, 42, 0)}});
  const int32_t saved = abbDrawLevel;
  for (const int32_t level : {0, 1}) {
    SCOPED_TRACE(level);
    glwin::begin();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, glwin::width(), 0, glwin::height(), -100, 100);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    abbDrawLevel = level;
    drawABBLevel(*set);
    if (level == 1) {
      EXPECT_EQ(0, glwin::litPixels());
      continue;
    }
    const uint32_t red = 0xCC0000, green = 0x00CC00;
    EXPECT_TRUE(colourNear(8, 30, red));     // the root's left side, x = 8
    EXPECT_TRUE(colourNear(30, 44, red));    // its top, y = 44
    EXPECT_TRUE(colourNear(9, 11, green));   // the first triangle's box from x = 9
    EXPECT_TRUE(colourNear(45, 41, green));  // the second's to x = 45
  }
  abbDrawLevel = saved;
}

}  // namespace
