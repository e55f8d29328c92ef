/*
 * Implements the observer: setAngles turns angles into axes and a local rotation, and apply loads
 * the projection and the view each frame, then rebuilds the eye-space planes. update lets the
 * controller move the observer before the transform update runs. setAngles and update clear the
 * cached billboard and facing rotations, which their getters rebuild on demand. Each computePlanes
 * renews the plane serial.
 */
#include "render/Observer.h"

#include <GL/glu.h>
#include <GL/glut.h>

#include <atomic>
#include <cmath>

#include "anim/Animate.h"
#include "anim/Ctrl.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/lang/Hooks.h"
#include "core/math/AxisAngle.h"
#include "platform/timer.h"
#include "render/DebugDraw.h"
#include "render/DrawContext.h"
#include "render/WindowSize.h"
#include "scene/DebugKeys.h"

E_DEFINE_CLASS(eObserver, "eObserver", 0x00005000, &eTransform::typeInfo, plain, eGroup::dispatcher)

float cameraTime = 0;
eObserver* (*getApplicationObserver)() = nullptr;

void registerRenderHooks() {
  static const eHookInfo hooks[] = {E_HOOK(getApplicationObserver, "eZib2Gamelet")};
  registerHooks(hooks);
}

namespace {
// π / 180 and 180 / π.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.2957764f;

eQuat binaryRotation(const ePoint3& axis, int32_t angle) { return eAxisAngle{axis, angle}.toQuat(); }
}  // namespace

// One counter for the whole process whose first serial is 1; relaxed ordering is enough because
// only uniqueness matters.
uint64_t eObserver::newPlaneSerial() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// setOrtho runs before setFov, which clears the orthographic flag, so the observer starts in
// perspective with the ±200 bounds ready for a later switch; the reverse order would leave it
// orthographic.
eObserver::eObserver(const ePoint3& position, float pitch) {
  _name = eString("Observer");
  _flags |= NF_PASS3 | NF_NO_VFC | NF_VISIBLE;
  _local.position = position;
  setAngles(pitch, 0);
  setOrtho(-200, 200, -200, 200);
  setNearFar(32, 220000);
  setFov(75);
}

// _planeSerial is not in the list, so the clone takes a fresh serial from its member initialiser;
// the planes and cached rotations are not copied.
eObserver::eObserver(const eObserver& source, eCloner& cloner)
    : eTransform(source, cloner),
      _orbit(source._orbit),
      _ortho(source._ortho),
      _rightBound(source._rightBound),
      _leftBound(source._leftBound),
      _bottomBound(source._bottomBound),
      _topBound(source._topBound),
      _fov(source._fov),
      _near(source._near),
      _far(source._far),
      _forward(source._forward),
      _up(source._up),
      _right(source._right),
      _pitch(source._pitch),
      _yaw(source._yaw) {
  _controller = static_cast<eCameraCtrl*>(cloner.clone(source._controller));
}

eObserver::~eObserver() = default;

// Because null is ignored here, clearController is the only way to drop a controller.
void eObserver::setController(eCameraCtrl* controller) {
  if (controller && controller != _controller) _controller = controller;
}

void eObserver::clearController() { _controller = nullptr; }

bool eObserver::updateCamera(float step, float time) {
  if (_controller) _controller->updateObserver(this, step, time);
  // The result is always false, and update ignores it.
  return false;
}

void eObserver::update(eAnimate* ctx, float dt, float time, const eSRP* parentWorld, bool parentChanged) {
  _flags &= ~(NF_BILLBOARD_VALID | NF_FACING_VALID);
  // While the player is paused the controller is skipped, and cameraTime keeps its last measured
  // value.
  if (!ctx || !ctx->_paused) {
    const int64_t start = getTime();
    updateCamera(dt, time);
    cameraTime = getElapsedSeconds(start);
  }
  // Runs after the camera has moved, so the base update sees this update's local transform.
  eTransform::update(ctx, dt, time, parentWorld, parentChanged);
}

void eObserver::setFov(float degrees) {
  // Whichever of setFov and setOrtho runs last decides the projection; neither touches the planes
  // until the next computePlanes.
  _ortho = false;
  _fov = degrees;
}

void eObserver::setOrtho(float left, float right, float bottom, float top) {
  _ortho = true;
  _leftBound = left;
  _rightBound = right;
  _bottomBound = bottom;
  _topBound = top;
}

void eObserver::setNearFar(float nearPlane, float farPlane) {
  _near = nearPlane;
  _far = farPlane;
}

void eObserver::setAngles(float pitch, float yaw) {
  _pitch = pitch;
  _yaw = yaw;
  const int32_t p = binaryAngleOfDegrees(pitch), y = binaryAngleOfDegrees(yaw);
  // Pitch about X first, then yaw about Z: X, Y, Z become right, forward, up.
  eQuat orientation;
  orientation.setProduct(binaryRotation({1, 0, 0}, p), binaryRotation({0, 0, 1}, y));
  // With pitch 0 and yaw 0 the orientation is the identity, and the right, forward and up axes are
  // X, Y and Z themselves.
  _right = orientation.rotate({1, 0, 0});
  _forward = orientation.rotate({0, 1, 0});
  _up = orientation.rotate({0, 0, 1});
  // OpenGL's camera looks along -Z with Y up: a quarter turn back about the
  // right axis first (made once: a camera turns three times a frame).
  static const eQuat kQuarterBack = binaryRotation({1, 0, 0}, -16384);
  _local.rotation.setProduct(kQuarterBack, orientation);
  // The local rotation changed, so both cached rotations must be rebuilt.
  _flags &= ~(NF_BILLBOARD_VALID | NF_FACING_VALID);
}

void eObserver::turn(float dPitch, float dYaw) {
  float pitch = _pitch + dPitch;
  if (pitch < -90) pitch = -90;
  if (pitch > 90) pitch = 90;
  // fmod keeps the sign: 350 + 20 gives 10 and -350 - 20 gives -10, so yaw stays strictly between
  // -360 and 360.
  setAngles(pitch, std::fmod(_yaw + dYaw, 360.0f));
}

void eObserver::lookAt(const ePoint3& direction) {
  setDirection(direction);
  // Assigned after setAngles has recomputed the forward axis from the angles, so the vector as
  // passed, unnormalised, is the one kept.
  _forward = direction;
}

void eObserver::setDirection(const ePoint3& v) {
  // Pitch is minus the elevation, and yaw is measured from +Y towards +X: v = (1, 0, -1) gives
  // pitch 45, looking down, and yaw 90.
  setAngles(-std::asin(v.z / v.length()) * kRadiansToDegrees, std::atan2(v.x, v.y) * kRadiansToDegrees);
}

void eObserver::apply() {
  // Orbit keeps the distance from the origin and places the observer behind it along forward: at
  // (0, -100, 0) with forward (0, 1, 0) it stays there, looking at the origin.
  if (_orbit) _local.position = -_forward * _local.position.length();
  loadProjection();
  ePoint3 eye = _local.position;
  const ePoint3 centre = eye + _forward;
  // A view from behind and beside the observer, to watch its frustum.
  if (isDebugKeyOn('I')) eye = eye - 200 * _forward + 100 * _right + 100 * _up;
  theDrawContext->_stack.lookAt(eye, centre, _up);
  // The planes come from the projection parameters alone, so the debug eye does not move them.
  computePlanes();
}

void eObserver::loadProjection() {
  const float aspect = getAspectRatio();
  // glOrtho and gluPerspective multiply the current matrix, which is why apply needs it to be
  // identity. The orthographic width comes from the top bound and the aspect: top 200 at aspect
  // 1.6 spans x from -320 to 320.
  if (_ortho)
    glOrtho(-_topBound * aspect, _topBound * aspect, -_topBound, _topBound, _near, _far);
  else
    gluPerspective(_fov, aspect, _near, _far);
}

float eObserver::halfVerticalAngle() const { return _fov * kDegreesToRadians * 0.5f; }

// Widens the vertical half-angle by the aspect in tangent space: 75 degrees at aspect 4/3 gives
// tan 37.5° ≈ 0.767, times 4/3 ≈ 1.023, about 45.6 degrees.
float eObserver::halfHorizontalAngle() const { return std::atan(getAspectRatio() * std::tan(halfVerticalAngle())); }

void eObserver::computePlanes() {
  const float aspect = getAspectRatio();
  ePlane* f = _frustum;
  ePlane* g = _guardBand;
  if (_ortho) {
    const float t = _topBound, ta = _topBound * aspect;
    // Eye space looks along -Z; this plane keeps y >= -t, and its mirror keeps y <= t.
    f[P_BOTTOM] = {0, 1, 0, t};
    f[P_TOP] = {0, -1, 0, t};
    f[P_LEFT] = {1, 0, 0, ta};
    f[P_RIGHT] = {-1, 0, 0, ta};
    // Scales the bounds by the clipping range over the half screen: t = 200 gives 200 × 2040 / 224
    // ≈ 1821.
    const float gv = t * kGuardRange / kGuardHalfHeight, gh = ta * kGuardRange / kGuardHalfWidth;
    g[P_BOTTOM] = {0, 1, 0, gv};
    g[P_TOP] = {0, -1, 0, gv};
    g[P_LEFT] = {1, 0, 0, gh};
    g[P_RIGHT] = {-1, 0, 0, gh};
  } else {
    const float v = halfVerticalAngle(), h = halfHorizontalAngle();
    const auto sides = [](ePlane* planes, float v, float h) {
      // Each side normal is tilted by the half angle, so a ray along the frustum edge, such as (0,
      // -tan v, -1) for the bottom, gives exactly 0.
      planes[P_BOTTOM] = {0, std::cos(v), -std::sin(v), 0};
      planes[P_TOP] = {0, -std::cos(v), -std::sin(v), 0};
      planes[P_LEFT] = {std::cos(h), 0, -std::sin(h), 0};
      planes[P_RIGHT] = {-std::cos(h), 0, -std::sin(h), 0};
    };
    sides(f, v, h);
    const float halfHeight = float(getWindowHeight()) / 2;
    // With a 480-pixel window, tan v ≈ 0.767 becomes 0.767 × 2040 / 240 ≈ 6.5, a vertical guard
    // angle of about 81 degrees.
    sides(g, std::atan(std::tan(v) * kGuardRange / halfHeight), std::atan(std::tan(h) * kGuardRange / kGuardHalfWidth));
  }
  // Near and far close only the frustum; the guard band has four sides. Near keeps z <= -near and
  // far keeps z >= -far.
  f[P_NEAR] = {0, 0, -1, -_near};
  f[P_FAR] = {0, 0, 1, _far};
  // The new serial tells the draw context to rederive whatever it keeps from the planes.
  planesChanged();
}

const eQuat& eObserver::getBillboardRotation() {
  if (!(_flags & NF_BILLBOARD_VALID)) {
    // The observer's right axis in its parent's frame; its heading in radians is converted to
    // binary units, and 16384 adds a quarter turn.
    const ePoint3 r = _local.rotation.rotate({1, 0, 0});
    // A rotation read from a damaged file may hold no number: no heading then.
    const float heading = std::atan2(r.x, r.y);
    const int32_t angle = (std::isnan(heading) ? 0 : int32_t(heading * kRadiansToBinary)) + 16384;
    _billboardRotation = binaryRotation({0, 0, 1}, angle);
    _flags |= NF_BILLBOARD_VALID;
  }
  return _billboardRotation;
}

const eQuat& eObserver::getFacingRotation() {
  if (!(_flags & NF_FACING_VALID)) {
    // The quarter turn forward cancels the quarter turn back that setAngles puts first, leaving
    // the orientation built from pitch and yaw.
    _facingRotation.setProduct(binaryRotation({1, 0, 0}, 16384), _local.rotation);
    _flags |= NF_FACING_VALID;
  }
  return _facingRotation;
}

void eObserver::serialize(eArchive& ar) {
  const bool loading = ar.isLoading();
  const int32_t v = ar.version();
  // Only the node's own record: an observer's children are not stored.
  if (v >= 20 && !ar.isQuick()) eNode::serialize(ar);
  ar.serializeSRP(_local);
  ar.serializeSRP(_world);
  if (v >= 66) ar.serializeRef(_ctrl);
  ar.serialize(_ortho);
  ar.serialize(_rightBound);
  ar.serialize(_leftBound);
  ar.serialize(_bottomBound);
  ar.serialize(_topBound);
  ar.serialize(_fov);
  // Stored for reference; a load keeps the planes the observer has.
  float nearPlane = _near, farPlane = _far;
  ar.serialize(nearPlane);
  ar.serialize(farPlane);
  ar.serialize(_forward);
  ar.serialize(_up);
  ar.serialize(_right);
  ar.serialize(_pitch);
  ar.serialize(_yaw);
  // Records before version 19 hold no orbit flag: a load clears it, and a save at such a version
  // writes nothing.
  if (v >= 19)
    ar.serialize(_orbit);
  else if (loading)
    _orbit = false;
  // The version gates preserve the field order of older records, and reading and writing both
  // follow this one sequence.
  if (v >= 24) ar.serializeRef(_controller);
}
