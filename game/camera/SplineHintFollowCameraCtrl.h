#pragma once
// A follow camera whose target is a point moving along a spline instead of
// its actor: a script hands it a spline follower with "setSplineBase", and
// the follower's current point becomes the target position until the next
// restart. Main thread only.
//
// eSplineHintFollowCameraCtrl, whose getTargetPos is the point of the
// eSplineBase (game/npc, hence the library's npc dependency) handed over by
// "setSplineBase", held counted until the next restart.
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
