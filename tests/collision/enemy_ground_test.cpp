// The enemies' ground probe over meshes reached without their actor (a mesh
// with a box of its own, listed alone).
#include <gtest/gtest.h>

#include "collision/CheckGround.h"
#include "jix/Actor.h"
#include "tests/collision/collision_fixture.h"
#include "tests/collision/mesh_fixture.h"

namespace {

TEST_F(CollisionTest, TheEnemysProbeSkipsOnlyMeshesUnderItsOwnActor) {
  eGroup* level = new eGroup(eString("level"), scene);
  Actor* enemy = new Actor(eString("enemy"), level);
  // The enemy's floor at height 20 hangs one group below the actor, so skipping must reach meshes
  // whose actor is an ancestor, not just the direct parent.
  eTriMesh* own = floorAt("own", new eGroup(eString("body"), enemy), 20);
  Actor* other = new Actor(eString("other"), level);
  eTriMesh* others = floorAt("others", other, 30);
  const struct {
    eTriMesh* mesh;
    Actor* self;
    bool found;
  } cases[] = {{own, enemy, false}, {own, other, true}, {others, enemy, true}, {own, nullptr, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mesh->getName().c_str()) + " probed by " + eNode::nodeName(c.self));
    eEnemyCheckGround probe;
    probe._self = c.self;
    // A vertical segment through (5, 5) from 100 down to -100 crosses either floor, so a hit's z
    // gives its height.
    probe.traceScene(c.mesh, {5, 5, 100}, {5, 5, -100});
    EXPECT_EQ(probe._found, c.found);
    if (c.found) EXPECT_NEAR(probe._point.z, c.mesh == own ? 20 : 30, 1e-4f);
  }
}

}  // namespace
