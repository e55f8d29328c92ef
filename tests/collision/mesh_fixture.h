#pragma once
// Meshes, floors and checks shared by the query tests.
#include <gtest/gtest.h>

#include <vector>

#include "jix/Gadget.h"
#include "render/Material.h"
#include "scene/TriMesh.h"
#include "tests/collision/boxtree_fixture.h"

// A mesh of the set, with its material if one is given, under parent if there is one.
inline eTriMesh* meshOf(const char* name, eGroup* parent, eGeoSet* set, eMaterial* material = nullptr) {
  eTriMesh* mesh = new eTriMesh;
  mesh->setName(eString(name));
  mesh->setGeoSet(set);
  if (material) mesh->setMaterial(material);
  if (parent) parent->attachChild(mesh, -1);
  return mesh;
}

inline eTriMesh* meshOf(const char* name, eGroup* parent, const std::vector<Triangle>& triangles) {
  return meshOf(name, parent, triangleSet(triangles));
}

// A 100 by 100 square at height z facing up, split along its diagonal from
// (50, -50) to (-50, 50).
inline eTriMesh* floorAt(const char* name, eGroup* parent, float z, eMaterial* material = nullptr) {
  const ePoint3 a(-50, -50, z), b(50, -50, z), c(-50, 50, z), d(50, 50, z);
  return meshOf(name, parent, triangleSet({{a, b, c}, {b, d, c}}), material);
}

// An actor's collision gadget as the collision gadgets will make it.
class ActorCollisionDouble : public Gadget {};

inline void expectNear(const ePoint3& expected, const ePoint3& actual, float tolerance = 1e-3f) {
  EXPECT_NEAR(expected.x, actual.x, tolerance);
  EXPECT_NEAR(expected.y, actual.y, tolerance);
  EXPECT_NEAR(expected.z, actual.z, tolerance);
}
