#pragma once
// The swimming hero on the test level: the hero actor with a pad and the
// swim mode ("swim"), its leaning bone "rot_root", high above the floor
// with a collision box wide enough for the sphere; helpers that hold the
// processed stick, run one motion step by hand and build meshes of the
// swim's surroundings.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "app/PadGadget.h"
#include "collision/ALBox.h"
#include "core/math/AxisAngle.h"
#include "game/hero/WaterPhysics.h"
#include "render/Material.h"
#include "scene/Scene.h"
#include "scene/TriMesh.h"
#include "tests/collision/boxtree_fixture.h"
#include "tests/game/support/hero_world.h"

class SwimWorldTest : public HeroWorldTest {
 protected:
  static constexpr float kSwimBoxHalf = 400;
  // High above the floor and clear of the level's walls and steps.
  static inline const ePoint3 kSwimStart = ePoint3(0, 0, 1000);

  // The hero at p facing -y with the swim mode; lines add props and
  // gadgets, more adds children to the hero.
  eWaterPhysics* makeSwimmer(const ePoint3& p = kSwimStart, const std::string& lines = "",
                             const std::function<void(RecordingHero*)>& more = {}) {
    makeHero("  gadget ePadGadget pad\n  gadget eWaterPhysics swim\n" + lines, p, false, [&](RecordingHero* h) {
      new eTransform(eString("rot_root"), h);
      if (more) more(h);
    });
    swim = static_cast<eWaterPhysics*>(hero->findGadget(&eWaterPhysics::typeInfo));
    padGadget = swim->_padGadget.get();
    placeSwimmer(p);
    return swim;
  }
  // Moves the hero and its box (made wide) to p.
  void placeSwimmer(const ePoint3& p) { placeHeroInBox(p, kSwimBoxHalf); }
  // The processed stick as the pad gadget gives it.
  void holdSwimStick(float x, float y) { holdStick(padGadget, x, y); }
  // One motion step of dt frames of the scene from where the hero stands,
  // without the frame around it (no pad update, no collision).
  ePoint3 swimMotion(float dt = 1) {
    scene->_lastStep = dt;
    swim->_oldSRP = swim->_newSRP = hero->getLocal();
    swim->_ctrlSRP = eSRP::identity();
    return swim->computeMotion();
  }
  // One collision response from where the hero stands by a displacement.
  void swimRespond(const ePoint3& displacement) {
    swim->_oldSRP = swim->_newSRP = hero->getLocal();
    swim->_motion = displacement;
    swim->collisionResponse();
  }
  // A mesh of the level with a STATIC box, of one physics property.
  eTriMesh* addSwimMesh(const char* name, const std::vector<Triangle>& triangles, uint32_t pp = 0) {
    eTriMesh* mesh = new eTriMesh;
    mesh->setName(eString(name));
    mesh->setGeoSet(triangleSet(triangles));
    eMaterial* material = new eMaterial(nullptr);
    material->_surface.pp = pp;
    mesh->setMaterial(material);
    level->root->attachChild(mesh, -1);
    eBox3 box = eBox3::emptyBox();
    for (const Triangle& t : triangles)
      for (const ePoint3& c : t) box.merge({c - ePoint3(1, 1, 1), c + ePoint3(1, 1, 1)});
    new eALBox(mesh, box);
    return mesh;
  }
  // A horizontal square at height z around (x, y), facing up.
  eTriMesh* addSwimSheet(const char* name, float x, float y, float z, float half, uint32_t pp = 0) {
    const ePoint3 a(x - half, y - half, z), b(x + half, y - half, z), c(x + half, y + half, z), d(x - half, y + half, z);
    return addSwimMesh(name, {{a, b, c}, {a, c, d}}, pp);
  }
  static eQuat swimHeading(float degrees) {
    return eAxisAngle{ePoint3(0, 0, 1), binaryAngleOfDegrees(degrees)}.toQuat();
  }

  eWaterPhysics* swim = nullptr;  // held by the script
  ePadGadget* padGadget = nullptr;
};
