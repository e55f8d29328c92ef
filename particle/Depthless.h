#pragma once
// A group whose children draw behind everything (eDepthless, with eGroup's
// record and dispatcher): depth testing and depth writes off (opaqueDepthWrite
// cleared, so materials bound inside it keep them off), under the observer's
// projection reloaded with the group's own far distance
// (eObserver::loadProjection); after the children it puts back depth writes,
// the test, GL_LEQUAL, the observer's near and far and its projection. The sky
// uses it so that its far layers are neither clipped by the level's far plane
// nor hide what is drawn after them. The far distance is not stored in the
// record: a loaded or factory-made group has 0.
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
