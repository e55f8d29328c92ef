// Hazards touched while sliding on ice: only the worst one a sub-step
// touches is flagged, as when walking.
#include <gtest/gtest.h>

#include "game/hero/Ice.h"
#include "render/SurfaceInfo.h"
#include "tests/game/hero/physics_fixture.h"

namespace {

using IceHazardTest = PhysicsWorldTest;

TEST_F(IceHazardTest, LavaAndHurtingSurfacesBesideTheSlideAreFlagged) {
  level->addBlock("lavaBlock", ePoint3(600, 1015, 0), ePoint3(700, 1100, 60), 0x2000000D);
  level->addBlock("killer", ePoint3(700, 1015, 0), ePoint3(800, 1100, 60), 0x2000000E);
  level->addBlock("thorns", ePoint3(1000, 1015, 0), ePoint3(1100, 1100, 60), PP_HURT_OBJECT);
  level->addBlock("hotFloor", ePoint3(1400, 1015, 0), ePoint3(1500, 1100, 60), PP_HURT_GROUND);
  makeHero("  gadget ePadGadget pad\n  gadget eIcePhysics ctrl\n", ePoint3(1300, 1300, 0));
  eIcePhysics* ice = static_cast<eIcePhysics*>(hero->findGadget(&eIcePhysics::typeInfo));
  const struct {
    float x;
    uint32_t flag;
  } cases[] = {{700, HF_KILL_OBJECT_TOUCHED}, {640, HF_LAVA_TOUCHED}, {1050, HF_HURT_TOUCHED},
               {1450, HF_HURT_TOUCHED},       {1300, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.x);
    placeHero(ePoint3(c.x, 990, 0));
    step();  // the hero's box takes in what it overlaps there
    placeHero(ePoint3(c.x, 990, 0));
    history()->_flags = 0;
    ice->_deltaTime = 1;
    ice->_oldSRP = ice->_newSRP = hero->getLocal();
    ice->_motion = ePoint3(0, 1, 0);
    ice->collisionResponse();
    EXPECT_EQ(c.flag, history()->_flags & HF_WALL_HAZARDS);
  }
}

}  // namespace
