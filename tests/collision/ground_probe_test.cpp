// The enemies' ground probe: its column box, the highest ground under it,
// what its cylinder touches, never its own enemy; its copy and its record.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include "collision/GroundTest.h"
#include "core/lang/Cloner.h"
#include "jix/Actor.h"
#include "jix/Gadget.h"
#include "render/Material.h"
#include "scene/TriMesh.h"
#include "tests/collision/mesh_fixture.h"
#include "tests/collision/boxtree_fixture.h"
#include "tests/collision/collision_fixture.h"
#include "tests/support/archive_bytes.h"

namespace {

// A 100 by 100 square at height z facing up, with its own collision box.
eTriMesh* boxedFloorAt(const char* name, eGroup* parent, float z, uint32_t pp = 0) {
  const ePoint3 a(-50, -50, z), b(50, -50, z), c(-50, 50, z), d(50, 50, z);
  eTriMesh* mesh = new eTriMesh;
  mesh->setName(eString(name));
  mesh->setGeoSet(triangleSet({{a, b, c}, {b, d, c}}));
  if (pp) {
    eMaterial* material = new eMaterial(nullptr);
    material->_surface.pp = pp;
    mesh->setMaterial(material);
  }
  parent->attachChild(mesh, -1);
  new eALBox(mesh, eBox3{{-51, -51, z - 1}, {51, 51, z + 1}});
  return mesh;
}

eGroundTest* probeUnder(eGroup* parent, float x, float y, float z) {
  eGroundTest* probe = new eGroundTest(eString("probe"), 10, 10);
  parent->attachChild(probe, -1);
  probe->setPosition(x, y, z);
  probe->createALBox();
  return probe;
}

TEST_F(CollisionTest, ProbeBoxReachesFarBelowItsShape) {
  eRef<eGroundTest> probe = new eGroundTest(eString("probe"), 10, 10);
  EXPECT_EQ(0, probe->_noCollide);
  probe->setPosition(1, 2, 3);  // no box yet
  EXPECT_EQ(ePoint3(1, 2, 8), probe->getPosition());
  probe->createALBox();
  ASSERT_TRUE(probe->getALBox());
  EXPECT_EQ(eALBox::INTERACTIVE, probe->getALBox()->_kind);
  const struct {
    const char* what;
    void (*change)(eGroundTest&);
    ePoint3 centre;
    float radius, height;
  } steps[] = {
      {"made", [](eGroundTest&) {}, {1, 2, 8}, 10, 10},
      {"resized", [](eGroundTest& p) { p.setSize(4, 20); }, {1, 2, 8}, 4, 20},
      {"placed", [](eGroundTest& p) { p.setPosition(-5, 0, 100); }, {-5, 0, 110}, 4, 20},
      {"moved", [](eGroundTest& p) { p.move(1, 1, -50); }, {-4, 1, 60}, 4, 20},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    s.change(*probe);
    EXPECT_EQ(s.centre, probe->getPosition());
    EXPECT_EQ(s.radius, probe->_shape->_radius);
    const ePoint3 half(s.radius, s.radius, s.height / 2);
    EXPECT_EQ(s.centre + half, probe->getALBox()->getMax());
    EXPECT_EQ(s.centre - half - ePoint3(0, 0, 100000), probe->getALBox()->getMin());
  }
}

// The probe's base at 10 over floors at -99980 (within reach) and 0, water
// at 5 and a ledge at 3, added one by one.
TEST_F(CollisionTest, ProbeFindsTheHighestGroundThatIsNotWater) {
  eGroup* level = new eGroup(eString("level"), scene);
  boxedFloorAt("deep", level, -99980);
  eGroup* npcs = new eGroup(eString("npcs"), level);
  eGroundTest* probe = probeUnder(npcs, 0, 0, 10);
  float z = 123;
  EXPECT_TRUE(probe->traceGround(z));
  EXPECT_NEAR(-99980, z, 0.05f);
  boxedFloorAt("floor", level, 0);
  boxedFloorAt("water", level, 5, PP_WATER | 10);
  ASSERT_EQ(3, probe->getALBox()->_overlaps.count);
  EXPECT_TRUE(probe->traceGround(z));
  EXPECT_EQ(0, z);
  boxedFloorAt("ledge", level, 3);
  EXPECT_TRUE(probe->traceGround(z));
  EXPECT_NEAR(3, z, 1e-4f);
  // Nothing within reach: false, and the result stays.
  probe->setPosition(500, 500, 0);
  boxedFloorAt("far below", level, -100500)->getALBox()->setBounds(449, 449, -100501, 551, 551, -100499);
  z = 123;
  EXPECT_FALSE(probe->traceGround(z));
  EXPECT_EQ(123, z);
}

// An enemy whose body is a floor at 1 carries a probe: the probe's trace
// passes over the body to the floor at 0, its collision test ignores the
// body; a probe under another node finds the body both ways.
TEST_F(CollisionTest, ProbeNeverFindsItsOwnEnemy) {
  eGroup* level = new eGroup(eString("level"), scene);
  boxedFloorAt("floor", level, 0);
  Actor* enemy = new Actor(eString("enemy"), level);
  eTriMesh* body = new eTriMesh;
  body->setGeoSet(triangleSet({{ePoint3(-50, -50, 1), ePoint3(50, -50, 1), ePoint3(0, 50, 1)}}));
  enemy->attachChild(body, -1);
  eRef<ActorCollisionDouble> collision = new ActorCollisionDouble;
  enemy->_collision = collision;
  new eALBox(enemy, eBox3{{-51, -51, 0.5f}, {51, 51, 1.5f}});
  eGroup* other = new eGroup(eString("other"), level);

  for (const bool own : {true, false}) {
    SCOPED_TRACE(own ? "own enemy" : "another node");
    eGroundTest* probe = probeUnder(own ? static_cast<eGroup*>(enemy) : other, 0, 0, 2);
    ASSERT_EQ(2, probe->getALBox()->_overlaps.count);
    float z = 123;
    EXPECT_TRUE(probe->traceGround(z));
    EXPECT_EQ(own ? 0 : 1, z);
    // Base at 0.5: the floor is below the cylinder, the body within it.
    probe->setPosition(0, 0, 0.5f);
    EXPECT_EQ(!own, probe->testCollision());
    probe->setPosition(0, 0, 0);
    EXPECT_TRUE(probe->testCollision());
    probe->getParent()->detachChild(probe);
  }
  enemy->_collision = nullptr;
}

TEST(GroundProbeTest, FactoryCopyAndRecord) {
  eRef<eGroundTest> made = eKindCast<eGroundTest>(eGroundTest::typeInfo.factory());
  ASSERT_TRUE(made);
  EXPECT_STREQ("ground test", made->getName().c_str());
  EXPECT_EQ(10, made->_shape->_radius);
  EXPECT_EQ(10, made->_shape->_height);
  EXPECT_EQ(0x8888FFFFu, made->getTypeInfo()->id);

  eRef<eGroundTest> probe = new eGroundTest(eString("probe"), 3, 8);
  probe->setPosition(1, 2, 3);
  eCloner cloner(1);
  eRef<eGroundTest> copy = cloner.cloneAs(probe.get());
  ASSERT_TRUE(copy);
  EXPECT_NE(probe->_shape.get(), copy->_shape.get());
  EXPECT_EQ(ePoint3(1, 2, 7), copy->getPosition());
  EXPECT_EQ(8, copy->_shape->_height);

  eRef<eGroundTest> back = loadedRef<eGroundTest>(saved(probe));
  ASSERT_TRUE(back);
  EXPECT_STREQ("probe", back->getName().c_str());
  EXPECT_EQ(0, back->_noCollide);
  EXPECT_EQ(3, back->_shape->_radius);
  EXPECT_EQ(8, back->_shape->_height);
  EXPECT_EQ(ePoint3(1, 2, 7), back->getPosition());

  // Every operation of a probe needs its shape.
  probe->_shape = nullptr;
  const ArchiveBytes shapeless = saved(probe);
  EXPECT_EXIT(
      {
        dup2(2, 1);
        errno = 0;
        loaded(shapeless);
      },
      ::testing::ExitedWithCode(1), "<memory image>: ground test 'probe' has no shape\\.");
}

}  // namespace
