#pragma once
// The viewpoint a scene is drawn from. Here so far: the eye-space planes that
// the draw context classifies bounding volumes against, and the cached
// rotations that billboards face the viewer with. The projection, the view and
// their per-frame computation come with the camera code.
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "scene/Transform.h"

class eObserver : public eTransform {
 public:
  enum Plane { P_BOTTOM, P_TOP, P_LEFT, P_RIGHT, P_NEAR, P_FAR };
  // Node flags: the cached rotations are valid.
  enum : uint32_t { NF_BILLBOARD_VALID = 0x10000, NF_FACING_VALID = 0x20000 };

  // A point p is inside a plane when n·p + d >= 0.
  ePlane _frustum[6];
  ePlane _guardBand[4];
  eQuat _billboardRotation = eQuat::identity();
  eQuat _facingRotation = eQuat::identity();

  eObserver();
  ~eObserver() override;

  // Moving the observer invalidates the cached rotations.
  void update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) override;

  // The rotation about the world Z axis that turns an upright sprite
  // towards the observer: a quarter turn past the heading of its right axis.
  const eQuat& getBillboardRotation();
  // The observer's rotation after a quarter turn about X: a sprite's XZ
  // plane faces the viewer.
  const eQuat& getFacingRotation();
};

// The application's observer, which billboards turn towards; installed by the
// application (none: billboards keep their own rotation).
extern eObserver* (*getApplicationObserver)();
