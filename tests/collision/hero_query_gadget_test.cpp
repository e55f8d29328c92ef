// The hero query meeting an actor's collision mesh gadget through the
// actor's collision gadget: the gadget's heroResponse decides whether its
// mesh pushes the hull; the gadget hears of the hit either way.
#include <gtest/gtest.h>

#include "collision/CollisionMesh.h"
#include "collision/HullShapes.h"
#include "collision/TovikIA.h"
#include "scene/TriMesh.h"
#include "tests/collision/boxtree_fixture.h"
#include "tests/collision/gadget_fixture.h"

namespace {

using HeroQueryGadgetTest = GadgetTest;

// Two thin walls 20 beside the hero, in the straight part of its hull.
TEST_F(HeroQueryGadgetTest, CollisionMeshesPushTheHullAsTheyRespondToTheHero) {
  const int32_t slot = add(&eCollisionMesh::typeInfo, "shell");
  Actor* hero = new Actor(eString("hero"), scene);
  eHShape* hull = new eHShape;
  hero->attachChild(hull, -1);
  hull->beginEdit();
  hull->setBottom(10, 0);
  hull->setSection(0, 20, 20);
  hull->setSection(1, 20, 40);
  hull->setSection(2, 0, 20);
  hull->endEdit();
  for (const bool response : {true, false}) {
    SCOPED_TRACE(response);
    Actor* crate = makeActor();
    eTriMesh* wall = new eTriMesh;
    wall->setName(eString("wall"));
    wall->setGeoSet(triangleSet({{ePoint3(20, -50, 50), ePoint3(20, 50, 50), ePoint3(20, 0, 52)},
                                 {ePoint3(20, -50, 55), ePoint3(20, 50, 55), ePoint3(20, 0, 57)}}));
    crate->attachChild(wall, -1);
    start(crate);
    at<eCollision>(crate, slot)->_heroResponse = response;
    eRef<eALBox> box = new eALBox;
    box->_overlaps.append(crate);
    eTovikIA query;
    query.attach(hero);
    query._findAll = 1;
    query.setPosition(0, 0, 0);
    query.beginQuery();
    query.iterateColliders(box);
    query.endQuery();
    EXPECT_EQ(response ? 6 : 0, query.getContactCount());
    EXPECT_EQ(1, at<eCollision>(crate, slot)->_hits);
    EXPECT_TRUE(wall->getFlags() & eGeometry::NF_COLLISION_DISABLED) << "plain queries still pass the mesh";
    box->_overlaps.clear();
    crate->end();
    scene->detachChild(crate);
  }
}

}  // namespace
