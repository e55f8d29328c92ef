#pragma once
// A group whose children draw behind everything: depth testing and depth
// writes off (also for materials bound inside it), under a projection with
// the group's own far distance; everything is put back after the children.
// The sky uses it so that its far layers are neither clipped by the level's
// far plane nor hide what is drawn after them. The far distance is not
// stored in the record: a loaded or factory-made group has 0.
//
// eDepthless (eGroup's record and dispatcher; its far distance is not stored)
// draws its children with depth test and writes off (opaqueDepthWrite cleared,
// so materials bound inside keep them off) under the observer's projection
// reloaded with its own far distance (eObserver::loadProjection), then puts
// back depth writes, the test, GL_LEQUAL, the observer's near and far and its
// projection.
#include "scene/Group.h"

class eDepthless : public eGroup {
  E_DECLARE_CLASS(eDepthless);

 public:
  eDepthless() = default;
  explicit eDepthless(float farDistance) : _farDistance(farDistance) {}

  // Two projection loads per draw, and the material cache is reset twice.
  void innerDraw(eDrawContext& ctx) override;

  float _farDistance = 0;
};
