#pragma once
// The path-camera tests: a level camera in the current scene whose path
// constraint follows a straight path along +x from (0, 0, 0) to (1000, 0, 0)
// (its handles at thirds: the parameter moves 1000 units a unit), its
// ePathCamCtrl, a plain observer as the camera it moves, and a target whose
// point the test sets.
#include <gtest/gtest.h>

#include "anim/BezierSplineNode.h"
#include "anim/ComponentCtrl.h"
#include "anim/PathConstrainCtrl.h"
#include "core/lang/Ref.h"
#include "game/camera/Camera.h"
#include "game/camera/CameraTarget.h"
#include "game/camera/PathCamCtrl.h"
#include "render/Observer.h"
#include "scene/Scene.h"

// A camera target standing where the test puts it.
class PathCamPlacedTarget : public eCameraTarget {
 public:
  ePoint3 getTargetPos() override { return at; }
  void update(float, float) override {}
  ePoint3 at;
};

// A straight spline node from a to b with keys knots spaced evenly.
inline eRef<eBezierSplineNode> pathCamStraightPath(const ePoint3& a, const ePoint3& b, int32_t keys = 2) {
  eRef<eBezierSplineNode> node = new eBezierSplineNode;
  if (keys == 0) return node;
  eRef<eSpline3D> spline = new eSpline3D;
  const ePoint3 segment = keys > 1 ? (b - a) * (1.0f / float(keys - 1)) : ePoint3();
  const ePoint3 third = (keys > 1 ? segment : b - a) * (1.0f / 3);
  for (int32_t i = 0; i < keys; ++i) {
    const ePoint3 p = a + segment * float(i);
    spline->addKnot(p, p - third, p + third, eString(""));
  }
  node->_splines.append(spline.get());
  return node;
}

// The camera's transform controller follows the spline node.
inline eCamera* pathCamFollowing(eCamera* camera, eBezierSplineNode* node) {
  eSRPCombineCtrl* combine = new eSRPCombineCtrl;
  combine->setPosCtrl(new ePathConstrainCtrl(node));
  camera->setSRPCtrl(combine);
  return camera;
}

class PathCamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous = eScene::getCurrent();
    scene = new eScene;
    path = pathCamStraightPath(ePoint3(0, 0, 0), ePoint3(1000, 0, 0));
    scene->attachChild(path.get(), -1);
    level = new eCamera;
    scene->attachChild(level, -1);
    ctrl = new ePathCamCtrl(pathCamFollowing(level, path.get()));
    level->setController(ctrl);
    observer = new eObserver;
    target = new PathCamPlacedTarget;
    ePathCamCtrl::loggedStall = ePathCamCtrl::loggedDeepSearch = false;
  }
  void TearDown() override {
    ePathCamCtrl::loggedStall = ePathCamCtrl::loggedDeepSearch = false;
    ctrl = nullptr;
    level = nullptr;
    scene = nullptr;
    eScene::setCurrent(previous);
  }
  // The controller with the target at p, distances straight and level.
  void aimAt(const ePoint3& p, float lookDistance = 400) {
    target->at = p;
    level->_lookDistance = lookDistance;
    ctrl->_distMode = 1;
    ctrl->setTarget(target.get());
  }
  ePoint3 eye() const { return observer->getLocal().position; }

  eScene* previous = nullptr;
  eRef<eScene> scene;
  eRef<eBezierSplineNode> path;
  eCamera* level = nullptr;
  ePathCamCtrl* ctrl = nullptr;
  eRef<eObserver> observer;
  eRef<PathCamPlacedTarget> target;
};
