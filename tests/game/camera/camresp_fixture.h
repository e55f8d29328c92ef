#pragma once
// The camera collision tests: an eye 280 behind (+y) and 180 above a look
// point at the origin, and obstacles built in code in the overlap list of a
// box of their own (no scene: the query reads only the list).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "collision/ALBox.h"
#include "core/lang/Ref.h"
#include "game/camera/CameraCDR.h"
#include "scene/ShapeNodes.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"
#include "tests/collision/boxtree_fixture.h"

class CamRespTest : public ::testing::Test {
 protected:
  static inline const ePoint3 kEye{0, 280, 180};
  static inline const ePoint3 kLook{0, 0, 0};

  void SetUp() override { ecameraCDR::CameraIsectAction::resetOverflowReport(); }
  void TearDown() override { ecameraCDR::CameraIsectAction::resetOverflowReport(); }

  // A mesh of the triangles in the list, colliding with everything.
  eTriMesh* addMesh(const std::vector<Triangle>& triangles, uint16_t noCollide = 0) {
    eRef<eTriMesh> mesh = new eTriMesh;
    mesh->setGeoSet(triangleSet(triangles));
    mesh->_noCollide = noCollide;
    box->_overlaps.append(mesh.get());
    nodes.push_back(mesh.get());
    return mesh.get();
  }
  // A rectangle facing the camera on the plane y over x0..x1, z0..z1.
  eTriMesh* addPlate(float y, float x0, float x1, float z0, float z1) {
    const ePoint3 a(x0, y, z0), b(x1, y, z0), c(x0, y, z1), d(x1, y, z1);
    return addMesh({{a, b, c}, {b, d, c}});
  }
  // A sphere node of radius r at c under a transform of its own.
  void addSphere(const ePoint3& c, float r) {
    eSphNode* sphere = new eSphNode;
    sphere->_radius = r;
    addShape(sphere, c);
  }
  // A cylinder node of radius r standing height tall on base.
  void addCylinder(const ePoint3& base, float r, float height) {
    eCylNode* cylinder = new eCylNode;
    cylinder->_radius = r;
    cylinder->_height = height;
    addShape(cylinder, base);
  }
  void addShape(eGeometry* shape, const ePoint3& at) {
    eRef<eTransform> holder = new eTransform(eString("holder"), nullptr);
    holder->_local.position = at;
    holder->_world = holder->_local;
    shape->_noCollide = 0;
    holder->attachChild(shape, -1);
    box->_overlaps.append(holder.get());
    nodes.push_back(holder.get());
  }
  bool respond(ePoint3& eye, float dt = 1, bool relaxed = false, bool firstPass = false, float maxDistance = 0) {
    return ecameraCDR::computeResponse(eye, &response, kEye, kEye, kLook, kLook, box.get(), 0, firstPass, false,
                                       maxDistance, relaxed, dt);
  }
  static ecameraCDR::CameraIsectAction& action() { return ecameraCDR::cameraIsectAction(); }
  int32_t type() const { return int32_t(response._type); }
  // The eye turned about the vertical through the look point, as the camera turns.
  static ePoint3 yawed(float angle) { return ePoint3(280 * std::sin(angle), 280 * std::cos(angle), 180); }

  eRef<eALBox> box = new eALBox;
  std::vector<eRef<eNode>> nodes;
  ecameraCDR::CameraResponse response;
};
