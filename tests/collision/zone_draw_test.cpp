// The box zone's debug drawing, read back from the test window.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "collision/Zone.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"
#include "tests/support/gl/GlWindow.h"

namespace {

using glwin::colourNear;

// The box spans the middle half of the window; its left and bottom edges
// are clear of the axes and of the name drawn from the centre.
TEST(ZoneDrawTest, BoxZonesDrawUnderTheirKeyInTheirColourAndLeaveLightingOn) {
  const uint8_t savedKey = getDebugKeyCount('&');
  eRef<eBoxZone> zone = new eBoxZone({{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}});
  const struct {
    uint8_t key;
    uint32_t colour;  // the node's colour word, 0x00BBGGRR
    uint32_t drawn;   // RGB read back; 0 for nothing drawn
  } cases[] = {
      {0, 0x00FFFFFF, 0},
      {1, 0x00FFFFFF, 0x00FF00},  // the default colour draws green
      {1, 0x00FF0080, 0x8000FF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drawn);
    glwin::begin();
    eRef<eDrawContext> ctx = new eDrawContext;
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    setDebugKeyCount('&', c.key);
    zone->_color = c.colour;
    zone->innerDraw(*ctx);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    if (!c.drawn) {
      EXPECT_EQ(glwin::litPixels(), 0);
      continue;
    }
    EXPECT_TRUE(colourNear(16, 24, c.drawn)) << "left edge";
    EXPECT_TRUE(colourNear(24, 16, c.drawn)) << "bottom edge";
    EXPECT_EQ(glwin::pixel(20, 20), 0u) << "a wire box";
  }
  setDebugKeyCount('&', savedKey);
}

}  // namespace
