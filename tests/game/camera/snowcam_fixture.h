#pragma once
// The snowboard-camera tests: the hero of the shared world with an
// eSnowCameraCtrl (its own collision box a cube of half size 200, which the
// ground trace searches), the master camera as the application's observer,
// and frames as the master camera runs the target.
#include <gtest/gtest.h>

#include "collision/ALBox.h"
#include "collision/BoxTree.h"
#include "game/camera/SnowCameraCtrl.h"
#include "scene/GeoSet.h"
#include "scene/TriMesh.h"
#include "tests/game/camera/follow_fixture.h"

class SnowCamTest : public FollowTest {
 protected:
  void SetUp() override {
    FollowTest::SetUp();
    eSnowCameraCtrl::clearNoNormalsWarnings();
  }
  void TearDown() override {
    eSnowCameraCtrl::clearNoNormalsWarnings();
    FollowTest::TearDown();
  }
  eSnowCameraCtrl* makeSnowHero(const ePoint3& p) {
    makeHero("  gadget eSnowCameraCtrl camera\n", p);
    snow = static_cast<eSnowCameraCtrl*>(hero->findGadget(&eSnowCameraCtrl::typeInfo));
    moveHero(p);
    snow->hardReset();
    return snow;
  }
  // The hero and its box at p, the overlaps brought up to date.
  void moveHero(const ePoint3& p) {
    placeHeroInBox(p, 200);
    scene->getCollisionMgr().processRequests();
  }
  // One frame of dt 1 in one sub-step with the hero at p.
  void snowFrameAt(const ePoint3& p) {
    moveHero(p);
    snow->beginFrame();
    snow->update(1, 1);
    snow->endFrame();
  }
  // One triangle with normals per corner under a transform at offset, in
  // the scene with a collision box around it.
  eTriMesh* addPatch(const ePoint3 (&corners)[3], const ePoint3 (&normals)[3], const ePoint3& offset,
                     bool withNormals = true) {
    eTransform* frame = new eTransform(eString("patchFrame"), scene);
    frame->_local.position = offset;
    frame->computeWorld();
    eGeoSet* set = new eGeoSet;
    set->beginEdit(eGeoSet::HAS_POSITIONS | (withNormals ? uint32_t(eGeoSet::HAS_NORMALS) : 0u));
    set->setVertexCount(3);
    for (int32_t i = 0; i < 3; ++i) {
      set->_positions[0]->data[i] = ePoint4(corners[i], 1);
      if (withNormals) set->_normals[0]->data[i] = ePoint4(normals[i], 0);
    }
    buildABBTree(set);
    eTriMesh* mesh = new eTriMesh;
    mesh->setName(eString("patch"));
    mesh->setGeoSet(set);
    mesh->_noCollide = 0;
    frame->attachChild(mesh, -1);
    ePoint3 lo = corners[0], hi = corners[0];
    for (const ePoint3& c : corners) {
      lo = pointMin(lo, c);
      hi = pointMax(hi, c);
    }
    new eALBox(mesh, eBox3{lo + offset - ePoint3(1, 1, 1), hi + offset + ePoint3(1, 1, 1)});
    return mesh;
  }

  eSnowCameraCtrl* snow = nullptr;
};
