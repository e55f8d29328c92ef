/*
 * Checks that when the carrier the hero stands on rises, the rise is passed to the hero's camera
 * target as a pending lift, and that endFrame clears it.
 */
#include <gtest/gtest.h>

#include "game/camera/CameraTarget.h"
#include "app/PadGadget.h"
#include "game/hero/History.h"
#include "scene/Pivot.h"
#include "scene/TriMesh.h"
#include "tests/game/hero/physics_fixture.h"

namespace {

using CamTargetCarrierTest = PhysicsWorldTest;

TEST_F(CamTargetCarrierTest, TheHeroFrameTellsItsCameraTargetOfTheCarriersLift) {
  // The gadget line gives the mover a camera target, which the hero's history points at.
  makeMover(ePoint3(-1100, -1200, 10), 0, "  gadget eCameraTarget camTarget\n");
  eCameraTarget* target = static_cast<eCameraTarget*>(hero->findGadget(&eCameraTarget::typeInfo));
  ASSERT_EQ(target, history()->_cameraTarget);
  step(2);  // the first frame finds the plate, the second rides it
  ASSERT_EQ(level->carrierPlate, history()->getGeoParent());
  EXPECT_NEAR(0, target->_pendingLift, 1e-4f) << "a level ride lifts nothing";
  const float before = hero->getLocal().position.z;
  // Raised 10 between frames; the next step carries the hero up by the same amount.
  level->carrier->_local.position.z += 10;
  step();
  EXPECT_NEAR(10, hero->getLocal().position.z - before, 0.01f);
  EXPECT_NEAR(10, target->_pendingLift, 0.01f) << "the carrier's rise, for the camera's sub-steps";
  target->endFrame();
  EXPECT_EQ(0, target->_pendingLift);
}

}  // namespace
