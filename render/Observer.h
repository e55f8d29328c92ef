#pragma once
// The viewpoint a scene is drawn from (eObserver, an eTransform): a transform
// node with a perspective or orthographic projection, near and far planes, an
// orientation kept both as two angles and as three axes (setAngles, turn,
// lookAt, setDirection), orbit mode, and an optional camera controller that
// moves it every update (render/CameraCtrl: eCameraCtrl::updateObserver, called
// by updateCamera from update unless the player is paused; cameraTime holds the
// seconds it took). Each frame `apply` loads its projection into the current GL
// matrix, puts its view at the bottom of the draw context's (theDrawContext's)
// matrix stack and computes the eye-space planes that bounding volumes are
// classified against (computePlanes: eye-space frustum and guard band). Also
// the cached billboard and facing rotations, and the archive record (only the
// node's own record: children are not stored; near and far are written but
// never read back). ObserverDraw.cpp: the debug views of the current observer
// (key 'I': frustum, guard band, planes '1'-'6', '7'-'9', '-'; key 'G': the
// orthographic grid, in world space). getApplicationObserver is the
// application's observer for billboards.
//
// eObserver::updateCamera (virtual) — the per-update move. Filled by: the
// cameras (eCamera, eGameCamera override it).
//
// eObserver::controllerHook (virtual) — nothing in the observer. Filled by:
// eCamera (its controller's secondUpdate).
#include "core/lang/Ref.h"
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "render/CameraCtrl.h"
#include "scene/Transform.h"

class eObserver : public eTransform {
  E_DECLARE_CLASS(eObserver);

 public:
  enum Plane { P_BOTTOM, P_TOP, P_LEFT, P_RIGHT, P_NEAR, P_FAR };
  // Node flags: the cached rotations are valid.
  enum : uint32_t { NF_BILLBOARD_VALID = 0x10000, NF_FACING_VALID = 0x20000 };
  // The guard band widens the frustum as far as a 2040-pixel clipping range
  // reaches beyond a 320 by 224 pixel half screen.
  static constexpr float kGuardRange = 2040;
  static constexpr float kGuardHalfWidth = 320;
  static constexpr float kGuardHalfHeight = 224;

  // A point p is inside a plane when n·p + d >= 0. Eye space, recomputed
  // every frame, never saved.
  ePlane _frustum[6];
  ePlane _guardBand[4];
  // Renewed whenever the planes change, unique among observers: the draw
  // context keeps what it derived from the planes while this stays the same.
  uint64_t _planeSerial = newPlaneSerial();
  eRef<eCameraCtrl> _controller;
  // Keeps looking at the world origin from the current distance.
  bool _orbit = false;
  bool _ortho = false;
  // Orthographic bounds; the projection uses only the top one.
  float _rightBound = 200, _leftBound = -200, _bottomBound = -200, _topBound = 200;
  // Vertical field of view in degrees.
  float _fov = 75;
  float _near = 32, _far = 220000;
  // The observer's Y, Z and X axes; yaw 0 looks along +Y, a positive pitch looks down.
  ePoint3 _forward, _up, _right;
  float _pitch = 0, _yaw = 0;
  eQuat _billboardRotation = eQuat::identity();
  eQuat _facingRotation = eQuat::identity();

  explicit eObserver(const ePoint3& position = ePoint3(), float pitch = 0);
  // For derived cameras: the planes are not copied, the controller is cloned.
  eObserver(const eObserver& source, eCloner& cloner);
  ~eObserver() override;

  void serialize(eArchive& ar) override;
  // Invalidates the cached rotations; lets the controller move the observer
  // unless the player is paused.
  void update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) override;
  // The group's drawing, then the debug views of the current observer.
  void innerDraw(eDrawContext& ctx) override;

  // Null and the controller already set are ignored.
  virtual void setController(eCameraCtrl* controller);
  virtual void clearController();
  virtual eCameraCtrl* getController() const { return _controller; }
  // The controller's updateObserver, when one is set; false.
  virtual bool updateCamera(float step, float time);
  // Nothing here; a level camera hands it to its controller's second update.
  virtual void controllerHook() {}

  void setFov(float degrees);  // perspective
  void setOrtho(float left, float right, float bottom, float top);
  void setNearFar(float nearPlane, float farPlane);
  // Both angles in degrees; recomputes the axes and the local rotation.
  void setAngles(float pitch, float yaw);
  // Pitch clamped to [-90, 90], yaw kept below a full turn.
  void turn(float dPitch, float dYaw);
  // Turns towards the direction, which then becomes the forward axis as given.
  void lookAt(const ePoint3& direction);
  void setDirection(const ePoint3& v);

  // With the OpenGL projection matrix current and identity, and the draw
  // context's matrix stack at its bottom entry: projection, view, planes.
  void apply();
  // The projection alone (perspective or orthographic, near to far), into
  // the current OpenGL matrix: groups drawn with a far distance of their own
  // reload it mid-frame.
  void loadProjection();
  void computePlanes();
  // To be called by code that writes the planes itself.
  void planesChanged() { _planeSerial = newPlaneSerial(); }

  // The rotation about the world Z axis that turns an upright sprite
  // towards the observer: a quarter turn past the heading of its right axis.
  const eQuat& getBillboardRotation();
  // The observer's rotation after a quarter turn about X: a sprite's XZ
  // plane faces the viewer.
  const eQuat& getFacingRotation();

 private:
  static uint64_t newPlaneSerial();
  // Half the vertical field of view and half the horizontal one, in radians.
  float halfVerticalAngle() const;
  float halfHorizontalAngle() const;
  void drawDebugView(eDrawContext& ctx);
  void drawOrthoGrid();
  void drawFrustum(float h, float v, const ePoint3& colour);
  void drawPlane(const ePlane& plane);
};

// Seconds the last observer update spent in its camera controller (the
// profiler samples it).
extern float cameraTime;

// The application's observer, which billboards turn towards; installed by the
// application (none: billboards keep their own rotation).
extern eObserver* (*getApplicationObserver)();

// Records the hooks rendering declares, for the seam check; registerRenderClasses calls it.
void registerRenderHooks();
