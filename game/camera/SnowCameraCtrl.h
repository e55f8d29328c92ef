#pragma once
// The follow camera while the hero rides the snowboard (eSnowCameraCtrl). Its
// target finds the floor with its own, longer ground trace (±10000 over the
// actor's own box, skipping NO_CAMERA) that passes through camera-only
// surfaces, and places the trace point on the curved point-normal patch of the
// hit triangle unless disableNPatchTess (the camera glides over faceted slopes;
// meshes without normals warn once each until clearNoNormalsWarnings). It
// follows a hero-transparent roof for a while (the roof holds the height and
// counts the see-through time) and keeps a held floor point that rises only
// through the eased offset blend and is held after a drop of more than 50: the
// target lies between that point and the hero. One sub-step a frame. With
// relative steering the view is turned (the master camera) toward the direction
// of the current path camera's spline. The deflector list holds
// eCameraDeflectors without counts: a dying deflector withdraws itself from
// every live master camera. Times are frames of 1/30 s, z is up. Main thread
// only.
#include <cstdint>

#include "core/math/Point.h"
#include "game/camera/FollowCameraCtrl.h"

class eNode;
class eTriMesh;

class eSnowCameraCtrl : public eFollowCameraCtrl {
  E_DECLARE_CLASS(eSnowCameraCtrl);

 public:
  // The trace reaches this far below and above the actor.
  static constexpr float kTraceReach = 10000;
  // Both reference heights, above the actor's feet.
  static constexpr float kTraceReference = 10;
  // A floor farther than this from the held point starts the hold.
  static constexpr float kHoldDistance = 50;
  // Beyond this the hero-transparent roof is ignored.
  static constexpr float kMaxSeeThroughTime = 10;

  // The properties and "enableRelativeSteering"/"disableRelativeSteering",
  // then the follow camera's.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // A node without normals warns once; fixtures start with none warned.
  static void clearNoNormalsWarnings();

  // The actor's world from its local transform, the follow camera's restart;
  // relative steering off, no see-through time.
  void restart() override;
  // The trace point with relative steering or under a transparent roof;
  // otherwise between the held point (raised by the offset) and the actor.
  ePoint3 getTargetPos() override;
  using eFollowCameraCtrl::update;
  // The camera target's step, then the held point.
  void update(float dt, float fraction) override;
  // With relative steering the view turns toward the path camera's spline.
  void aimAtOffset(eObserver* camera, float dz) override;
  bool isTracePointActive() override { return _relativeSteering || eFollowCameraCtrl::isTracePointActive(); }
  bool wantsSubSteps() override { return false; }
  void snapTargetPos() override;
  bool traceGround() override;
  void responseTarget(ePoint3* out, const ePoint3& lookAt) override;

  // The point on the curved patch of the mesh's triangle (its first corner
  // at entry tri) at the flat hit point (world); the flat point for a mesh
  // without normals.
  ePoint3 patchPoint(eTriMesh* mesh, int32_t tri, const ePoint3& hit);

  ePoint3 _heldPoint;
  // -1 while the held point follows the trace point; else updates since lifted.
  int32_t _holdCounter = -1;
  bool _relativeSteering = false;
  bool disableNPatchTess = false;
  float traceToTargetRatio = 0.6f;
  float pathDirAmount = 0.5f;
  float _seeThroughTime = 0;
};
