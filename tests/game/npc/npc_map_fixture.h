#pragma once
// Shared settings of the NPC map tests: a current scene with its collision
// manager, block meshes with static boxes, and a map over a box.
#include <gtest/gtest.h>

#include <vector>

#include "collision/ALBox.h"
#include "game/npc/NPCMap.h"
#include "render/Material.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "tests/collision/boxtree_fixture.h"

// A closed box of triangles from lo to hi with one physics property, in world
// space under parent, with a static collision box around it.
inline eTriMesh* npcBlock(eGroup* parent, const char* name, const ePoint3& lo, const ePoint3& hi, uint32_t pp = 0) {
  const ePoint3 c[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z},
                        {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {lo.x, hi.y, hi.z}, {hi.x, hi.y, hi.z}};
  const int faces[6][4] = {{4, 5, 6, 7}, {0, 2, 1, 3}, {0, 1, 4, 5}, {2, 6, 3, 7}, {0, 4, 2, 6}, {1, 3, 5, 7}};
  std::vector<Triangle> triangles;
  for (const auto& f : faces) {
    triangles.push_back({c[f[0]], c[f[1]], c[f[2]]});
    triangles.push_back({c[f[1]], c[f[3]], c[f[2]]});
  }
  eTriMesh* mesh = new eTriMesh;
  mesh->setName(eString(name));
  mesh->setGeoSet(triangleSet(triangles));
  eMaterial* material = new eMaterial(nullptr);
  material->_surface.pp = pp;
  mesh->setMaterial(material);
  parent->attachChild(mesh, -1);
  new eALBox(mesh, eBox3{lo, hi});
  return mesh;
}

// A map of the cell size over the box (setBounds' grid), under parent if any.
inline eNPCMap* npcMapOver(eGroup* parent, const ePoint3& lo, const ePoint3& hi, float cellSize) {
  eNPCMap* map = new eNPCMap(eString("map"), parent);
  map->setProbeCylinder(cellSize / 1.5f, 0);
  map->setBounds(lo, hi);
  return map;
}

// A current scene for the test's nodes; the one before comes back after.
class NpcSceneTest : public ::testing::Test {
 protected:
  void SetUp() override { scene = new eScene; }
  void TearDown() override {
    scene = nullptr;
    eScene::setCurrent(_previous);
  }
  eScene* _previous = eScene::getCurrent();
  eRef<eScene> scene;
};
