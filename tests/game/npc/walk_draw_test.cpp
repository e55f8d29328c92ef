// The walker's legs drawn under the debug key '?', read back from the test
// window: the current path white, the next magenta, their straight versions red.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "core/lang/Ref.h"
#include "game/npc/NPCMap.h"
#include "game/npc/Walk.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"
#include "tests/game/npc/walk_fixture.h"
#include "tests/support/gl/GlWindow.h"

namespace {

int32_t walkDrawCount(uint32_t rgb) {
  int32_t n = 0;
  for (int y = 0; y < glwin::kSize; ++y)
    for (int x = 0; x < glwin::kSize; ++x) n += glwin::pixel(x, y) == rgb;
  return n;
}

}  // namespace

TEST_F(WalkSceneTest, WalkDrawsBothLegsAndTheirLinesUnderTheDebugKey) {
  // A wall between the first point and the second: neither leg is straight.
  for (int32_t r = 0; r < 8; ++r) map->getCell(5, r).setCost(15);
  point("d_b", {510, 90, 0});
  point("d_a", {210, 210, 0});
  Actor* npc = makeWalkNpc({90, 90, 0}, "eEnumNavi", "eWalk", "  prop navi.name = \"d_\"");
  stride(npc, 10);
  eDrawContext* savedContext = theDrawContext;
  eRef<eDrawContext> context = new eDrawContext;
  theDrawContext = context.get();
  // World 0..640 across the window, seen from above.
  const GLfloat view[16] = {0.003125f, 0, 0, 0, 0, 0.003125f, 0, 0, 0, 0, 0.001f, 0, -1, -1, 0, 1};
  int32_t drawn[2][3] = {};
  for (uint8_t key : {uint8_t(0), uint8_t(1)}) {
    setDebugKeyCount('?', key);
    glwin::begin();
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view);
    // Enough ticks for the next leg's search to end too.
    for (int32_t t = 0; t < 4; ++t) tick(npc, 1);
    drawn[key][0] = walkDrawCount(0xFFFFFF);
    drawn[key][1] = walkDrawCount(0xFF0000);
    drawn[key][2] = walkDrawCount(0xFF00FF);
  }
  ASSERT_NE(nullptr, gadgetOf<eWalk>(npc)->getNextPath());
  EXPECT_EQ(0, drawn[0][0] + drawn[0][1] + drawn[0][2]) << "key off";
  EXPECT_GT(drawn[1][0], 0) << "white";
  EXPECT_GT(drawn[1][1], 0) << "red";
  EXPECT_GT(drawn[1][2], 0) << "magenta";
  theDrawContext = savedContext;
}
