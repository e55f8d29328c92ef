// The level writers' solid blocks and ramps: their collision boxes stand
// where the blocks stand in the world, under parents placed anywhere.
#include <gtest/gtest.h>

#include "collision/ALBox.h"
#include "render/Material.h"
#include "scene/Pivot.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "tools/DemoMedia.h"

namespace {

TEST(DemoBlocksTest, CollisionBoxesStandWhereTheBlocksStand) {
  eKeepCurrentScene keep;
  const eRef<eScene> scene = new eScene;
  const eRef<eMaterial> material = new eMaterial;
  // The block and the ramp span (-10, -20, 0) .. (10, 20, 5) of the inner
  // group's space; the outer one moves, the inner one turns a quarter
  // about Z (x goes to y) and doubles.
  const struct {
    const char* name;
    eSRP outer, inner;
    ePoint3 min, max;
  } cases[] = {
      {"origin", eSRP::identity(), eSRP::identity(), {-10, -20, 0}, {10, 20, 5}},
      {"moved", {eQuat::identity(), ePoint3(300, -200, 50), 1}, eSRP::identity(), {290, -220, 50}, {310, -180, 55}},
      {"turned",
       {eQuat::identity(), ePoint3(100, 0, 0), 1},
       {eQuat(0, 0, 0.70710678f, 0.70710678f), ePoint3(), 2},
       {60, -20, 0},
       {140, 20, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ePivot* outer = new ePivot(eString(c.name), scene.get());
    outer->setLocal(c.outer);
    ePivot* inner = new ePivot(eString("inner"), outer);
    inner->setLocal(c.inner);
    for (eTriMesh* solid : {demo::solidBlock("block", inner, material.get(), {-10, -20, 0}, {10, 20, 5}),
                            demo::solidRamp("ramp", inner, material.get(), {-10, -20, 0}, {10, 20, 5})}) {
      ASSERT_NE(solid->getALBox(), nullptr);
      const ePoint3 min = solid->getALBox()->getMin(), max = solid->getALBox()->getMax();
      EXPECT_NEAR(min.x, c.min.x, 1e-3f);
      EXPECT_NEAR(min.y, c.min.y, 1e-3f);
      EXPECT_NEAR(min.z, c.min.z, 1e-3f);
      EXPECT_NEAR(max.x, c.max.x, 1e-3f);
      EXPECT_NEAR(max.y, c.max.y, 1e-3f);
      EXPECT_NEAR(max.z, c.max.z, 1e-3f);
    }
  }
}

}  // namespace
