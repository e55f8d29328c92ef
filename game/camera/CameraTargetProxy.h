#pragma once
// Camera targets that stand in for another. A proxy (eCameraTargetProxy)
// forwards the camera target's operations to its target, held weakly: without
// one (or once it died) it answers as a plain camera target. A double target
// (eDoubleCameraTarget), once activated ("activate"), slides itself in front of
// the master camera's follow target (setFollowTarget) and blends the look point
// from that target toward its own actor by "ratio", so that a script can pull
// the camera's attention toward an object and release it: "passivate" gives the
// follow target back unless another stands in front. Main thread only.
#include <cstdint>

#include "core/lang/WeakLink.h"
#include "game/camera/CameraTarget.h"
#include "jix/FloatValue.h"

class eCameraTargetProxy : public eCameraTarget {
  E_DECLARE_CLASS(eCameraTargetProxy);

 public:
  // Forgets the target; the camera target's own restart does not run.
  void restart() override { _target = nullptr; }

  void reset(eObserver* camera) override;
  ePoint3 getTargetPos() override;
  eQuat getTargetRotation() override;
  // "CameraTargetProxy to " and the target's description.
  eString describe() override;
  void beginFrame() override;
  void update(float dt, float fraction) override;
  void aimAtOffset(eObserver* camera, float dz) override;
  void endFrame() override;
  bool isTracePointActive() override;
  float getSphBoundRadius() override;
  float getSphBoundOffset() override;
  void orientCamera(eObserver* camera, const ePoint3& lookAt) override;
  ePoint3 getLookAtPoint() override;
  void addLift(const ePoint3&, const ePoint3&) override {}

  eCameraTarget* target() const { return _target; }

 protected:
  eWeakLink<eCameraTarget> _target;
};

class eDoubleCameraTarget : public eCameraTargetProxy {
  E_DECLARE_CLASS(eDoubleCameraTarget);

 public:
  // "activate", "passivate" and the blendable float "ratio".
  static int32_t dispatcher(eObject* object, eMsg* message);

  eDoubleCameraTarget() { ratio.set(0); }

  void restart() override;
  ePoint3 getLookAtPoint() override;
  // The target's position toward this actor's by ratio.
  virtual ePoint3 blendedTargetPos();

  // Takes the master camera's follow target and stands in for it; fatal when
  // the master camera has none.
  void activate();
  // Gives the follow target back, unless another stands in front of it.
  void passivate();

  FloatValue ratio;
  bool _active = false;
};
