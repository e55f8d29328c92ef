#pragma once
// Where a camera looks on an actor (in practice the hero): eCameraTarget, the
// gadget on an actor that gives cameras their target point. The target does not
// follow the actor directly: it keeps a point on the floor under the actor,
// found by a vertical trace, so that jumps do not make the camera bob; sudden
// height changes are hidden by an eased offset, the look point falls with
// gravity when the actor drops off a ledge, slopes are corrected, and
// orientCamera keeps a bounding sphere around the actor within the vertical
// field of view while averaging the camera over recent samples. Times are
// frames of 1/30 s, z is up. Main thread only.
//
// Restart takes the collision box of the actor's eExtraAlbox, else its own
// (none: the warning "no ALBox. use /prop misc.sphere.radius = 1/ to create
// it...", counted by the script-warning check, and traces that find nothing).
// traceGround: an eVerticalTrace from 5000 below to 600 above the actor, both
// limits 50 above it, over the box's overlap list; a water (PP_WATER) ceiling
// puts the trace point on the surface, water ground is not valid ground.
//
// The master camera drives it each frame: beginFrame (world refreshed, trace);
// update(dt, fraction) per blend sub-step (carrier lift spread by fraction,
// trace point and actor position interpolated, the eased offset blend with
// easeInOut(t, offsetEaseFrom, offsetEaseTo) of duration offsetInterpMult x
// min(2|x|, 5 ln(|x| + 1)), slope correction, rises and standing taken at once
// or behind a blend, the fall of 0.5 x gravityAccel x (t1^2 - t0^2) once more
// than gravityZDist above the actor, never below the floor, the cap 400 above
// the actor on ground flatter than 70 degrees except lava); orientCamera;
// endFrame. orientCamera keeps the bounding sphere inside the vertical field of
// view and averages pitch, distance, eye height and direction over up to 8
// samples only when filterEnabled and wantsSubSteps both answer true (a plain
// target: the newest sample); a degenerate direction prints its warning and
// looks along +x. The hero's eHistory keeps the actor's eCameraTarget
// (_cameraTarget, found at begin) and the frame's carrier step tells it the
// carrier's share of the move (addLift).
//
// Debug pages 1, 4, 7 ('\' count modulo 13) write profilerProbes 0 to 4. With
// the debug key ')' on, the trace, the smoothing and the aim are written on
// screen through overlayText (x 10; rows from 560, 480 and 400 down by 20).
#include <cstdint>

#include "core/lang/String.h"
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "jix/FloatValue.h"
#include "jix/Gadget.h"

class eALBox;
class eObserver;

class eCameraTarget : public Gadget {
  E_DECLARE_CLASS(eCameraTarget);

 public:
  static constexpr int32_t kMaxFilterSamples = 8;
  // Above the actor the target never stays higher than this on near-flat ground.
  static constexpr float kMaxHeightAboveActor = 400;

  // The properties, "offsetH"/"offsetZ" as blendable floats, and the
  // messages "disableSphBound", "enableSphBound", "setActorPosAsTracePoint".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Leaves every master camera's ring entries, which name it without a count.
  ~eCameraTarget() override;

  // Clocks, trace mode, ground state and the collision box (the actor's
  // eExtraAlbox box, else its own; none is reported and traces find nothing).
  void restart() override;

  virtual void reset(eObserver* camera);
  virtual void hardReset();
  virtual ePoint3 getTargetPos();
  virtual eQuat getTargetRotation();
  virtual eString describe();
  virtual void beginFrame();
  // Once per blend sub-step; fraction is i / n of the sub-steps.
  virtual void update(float dt, float fraction);
  using Gadget::update;
  virtual void aimAtOffset(eObserver* camera, float dz);
  virtual void endFrame();
  virtual bool isTracePointActive() { return _tracePointActive; }
  virtual float getSphBoundRadius() { return sphBoundRadius; }
  virtual float getSphBoundOffset() { return sphBoundOffset; }
  // Aims and places the camera at the look-at point.
  virtual void orientCamera(eObserver* camera, const ePoint3& lookAt);
  virtual ePoint3 getLookAtPoint();
  // A carrier moved the actor: its height change is spread over the sub-steps.
  virtual void addLift(const ePoint3& oldPosition, const ePoint3& newPosition);
  virtual bool filterEnabled() { return false; }
  virtual bool wantsSubSteps() { return true; }
  virtual void snapTargetPos();
  // The vertical ray under the actor; whether ground was found.
  virtual bool traceGround();
  virtual float shapeOffset(float offset) { return offset; }
  virtual int32_t getNumFilterSamples() { return numFilterSamples; }

  void setFixedPoint(const ePoint3& point);
  void clearFixedPoint() { _fixedPoint = false; }
  void clearFilter() { _sampleCount = 0; }
  void enableTracePoint();
  void disableTracePoint();
  // The target jumps by h at once; the offset hides the jump and eases out.
  void startOffsetBlend(float h);

  struct Sample {
    ePoint3 lookAt;
    float pitch = 0;  // radians
    float distance = 0;  // horizontal, eye to look-at point
    ePoint3 eye;
  };

  bool useTracePoint = true;
  bool _tracePointActive = false;
  bool keepTracePointMode = false;
  float _lookAtH = 120;
  float sphBoundRadius = 80;
  float sphBoundOffset = 70;
  float slopeEpsilon = 1;
  float maxZVelocity = 3;
  int32_t _groundType = -1;
  bool _groundValid = false;
  ePoint3 tracePoint;
  bool _fixedPoint = false;
  float offsetInterpMult = 1;
  float _offsetDuration = -1;  // -1: no offset blend runs
  float _offsetElapsed = 0;
  float _offsetDelta = 0;
  float _offsetValue = 0;
  float offsetEaseFrom = 10;
  float offsetEaseTo = 40;
  ePoint3 targetPos;
  ePoint3 _groundNormal{0, 0, 1};
  float gravityAccel = 2;
  float gravityZDist = 20;
  float _fallTime = 0;
  bool _sphereBoundEnabled = false;
  FloatValue offsetH;
  FloatValue offsetZ;
  bool _ceilingFound = false;
  ePoint3 _ceilingPoint;
  ePoint3 _prevActorPos;
  ePoint3 _actorPos;  // interpolated over the sub-steps
  float _pendingLift = 0;
  float _appliedLift = 0;
  ePoint3 _prevTracePoint;
  ePoint3 _nextTracePoint;
  int32_t numFilterSamples = kMaxFilterSamples;
  Sample _samples[kMaxFilterSamples];  // newest first
  int32_t _sampleCount = 0;
  eALBox* _box = nullptr;  // not counted

  // Proxies hold their target weakly.
  eWeakLinks& weakLinks() { return _weakLinks; }

 private:
  eWeakLinks _weakLinks;
  ePoint3 actorWorldPosition() const;
  // The trace point on screen while the debug key ')' is on.
  void debugTracePoint() const;
};
