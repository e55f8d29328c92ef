#pragma once
// A follow camera whose target is a point moving along a spline instead of its
// actor: a script hands it a spline follower, an eSplineBase (game/npc, hence
// the library's npc dependency), with "setSplineBase", held counted until the
// next restart, and getTargetPos answers the follower's current point. Main
// thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "game/camera/FollowCameraCtrl.h"
#include "game/npc/SplineBase.h"

class eSplineHintFollowCameraCtrl : public eFollowCameraCtrl {
  E_DECLARE_CLASS(eSplineHintFollowCameraCtrl);

 public:
  // "setSplineBase" (an eSplineBase; anything else lets the follower go).
  static int32_t dispatcher(eObject* object, eMsg* message);

  void restart() override;
  // The follower's point while one is set, else the camera target's.
  ePoint3 getTargetPos() override;

  // Counted, so that a follower whose actor goes first stays readable (it
  // then keeps its last point, or the origin without a spline).
  eRef<eSplineBase> _splineBase;
};
