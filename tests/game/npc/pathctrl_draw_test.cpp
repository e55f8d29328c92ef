// The hero-distance condition draws its spheres while the debug key '<' is
// on, read back from the test window.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "app/GameServices.h"
#include "core/lang/Ref.h"
#include "core/lang/Values.h"
#include "game/npc/PathCtrl.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"
#include "scene/Transform.h"
#include "tests/game/npc/pathfinder_fixture.h"
#include "tests/support/gl/GlWindow.h"

class PathCtrlDrawWalker : public ePathCtrl {};

namespace {

eTransform* pathCtrlDrawHero = nullptr;

}  // namespace

// Seen from above, 4 units to a pixel, the actor's local position (200, 200)
// in the middle of the 64-pixel window: a wire sphere's equator reaches
// radius / 4 pixels either side of column 32.
TEST_F(PathFinderSceneTest, PathCtrlHeroInsideDrawsTwoWhiteSpheresUnderTheDebugKey) {
  Actor* npc = makeNpc("npc", "?actor Npc {\n  default state Idle { }\n}\n");
  npc->_local.position = ePoint3(200, 200, 0);
  npc->computeWorld();
  eRef<PathCtrlDrawWalker> ctrl = new PathCtrlDrawWalker;
  ctrl->begin(npc, nullptr);
  const eGameFlowHooks savedHooks = theGameFlowHooks;
  pathCtrlDrawHero = new eTransform(eString("hero"), map);
  pathCtrlDrawHero->_local.position = ePoint3(500, 500, 0);
  pathCtrlDrawHero->computeWorld();
  theGameFlowHooks.getHero = [] { return static_cast<eNode*>(pathCtrlDrawHero); };
  eDrawContext* savedContext = theDrawContext;
  eRef<eDrawContext> context = new eDrawContext;
  theDrawContext = context.get();
  const uint8_t savedKey = getDebugKeyCount('<');
  const GLfloat view[16] = {0.0078125f, 0, 0, 0, 0, 0.0078125f, 0, 0, 0, 0, 0.0078125f, 0, -1.5625f, -1.5625f, 0, 1};
  eRef<eFloat> radius = new eFloat(80);
  for (uint8_t key : {uint8_t(0), uint8_t(1)}) {
    SCOPED_TRACE(key ? "key on" : "key off");
    setDebugKeyCount('<', key);
    glwin::begin();
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(view);
    EXPECT_FALSE(ctrl->status(eString("heroInside"), radius.get())) << "the hero is 424 away";
    if (!key) {
      EXPECT_EQ(0, glwin::litPixels());
      continue;
    }
    // Radius 80: 20 pixels either side; radius 32: 8.
    const glwin::Bounds lit = glwin::litBounds();
    EXPECT_NEAR(12, lit.x0, 1);
    EXPECT_NEAR(52, lit.x1, 1);
    EXPECT_TRUE(glwin::colourNear(52, 32, 0xFFFFFF));
    EXPECT_TRUE(glwin::colourNear(40, 32, 0xFFFFFF)) << "the sphere of 32";
    EXPECT_TRUE(glwin::colourNear(24, 32, 0xFFFFFF));
  }
  setDebugKeyCount('<', savedKey);
  theDrawContext = savedContext;
  theGameFlowHooks = savedHooks;
  ctrl->end(npc, nullptr);
  pathCtrlDrawHero = nullptr;
}
