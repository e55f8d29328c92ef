// The fleeing member draws its weighted flow (white), separation (red) and
// force sum (blue) as arrows while the debug key '?' is on, read back from
// the test window.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>

#include "core/lang/Ref.h"
#include "game/npc/Flock.h"
#include "jix/Actor.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"
#include "tests/game/npc/flock_fixture.h"
#include "tests/support/gl/GlWindow.h"

namespace {

bool flockDrawIs(uint32_t rgb, bool red, bool green, bool blue) {
  const auto on = [](uint32_t c) { return c > 200; };
  const auto off = [](uint32_t c) { return c < 60; };
  const uint32_t r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  return (red ? on(r) : off(r)) && (green ? on(g) : off(g)) && (blue ? on(b) : off(b));
}

// Lines on a pixel boundary may land on either side.
bool flockDrawNear(int32_t x, int32_t y, bool red, bool green, bool blue) {
  for (int32_t dy = -1; dy <= 1; ++dy)
    for (int32_t dx = -1; dx <= 1; ++dx)
      if (flockDrawIs(glwin::pixel(x + dx, y + dy), red, green, blue)) return true;
  return false;
}

}  // namespace

class FlockDrawTest : public FlockSceneTest {};

// Seen from above, 4 units to a pixel, the member at (300, 300) in the
// middle of the 64-pixel window. A costly cell above it gives a flow force
// down (white, 128 x the weighted force: off the bottom); a neighbour 200 to
// the right gives a separation to the left (red, 16 x weighted: 139 units,
// off the left edge); their sum with the target force (blue) is 9 long.
TEST_F(FlockDrawTest, FleeingMemberDrawsThreeArrowsUnderTheDebugKey) {
  map->getCell(5, 6).setCost(10);
  setHero({300, 100, 0});
  Actor* npc = flockNpc({300, 300, 0}, "eFlockAway", "", "npc");
  flockNpc({500, 300, 0}, "eFlockAway", "", "other");
  eDrawContext* savedContext = theDrawContext;
  eRef<eDrawContext> context = new eDrawContext;
  theDrawContext = context.get();
  const GLfloat view[16] = {0.0078125f, 0, 0, 0, 0, 0.0078125f, 0, 0, 0, 0, 0.0078125f, 0, -2.34375f, -2.34375f, 0, 1};
  for (uint8_t key : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(key ? "key on" : "key off");
    setDebugKeyCount('?', key);
    glwin::begin();
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view);
    npc->_lastStep = 1;
    flockOf(npc)->update(*npc);
    if (!key) {
      EXPECT_EQ(0, glwin::litPixels());
      continue;
    }
    EXPECT_TRUE(flockDrawNear(32, 2, true, true, true));
    EXPECT_TRUE(flockDrawNear(32, 20, true, true, true));
    EXPECT_TRUE(flockDrawNear(2, 32, true, false, false));
    EXPECT_TRUE(flockDrawNear(20, 32, true, false, false));
    EXPECT_TRUE(flockDrawNear(30, 33, false, false, true));
    // Nothing above or to the right of the member.
    const glwin::Bounds lit = glwin::litBounds();
    EXPECT_LE(lit.x1, 34);
    EXPECT_LE(lit.y1, 34);
  }
  theDrawContext = savedContext;
}
