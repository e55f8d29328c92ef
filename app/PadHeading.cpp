// The pad gadget's heading: the camera's yaw, the stick's direction as a
// rotation about +z, and the tracker that turns the actor toward it.
#include <algorithm>
#include <cmath>

#include "anim/BinaryAngle.h"
#include "app/Application.h"
#include "app/PadGadget.h"
#include "app/Profiler.h"
#include "core/math/AxisAngle.h"
#include "jix/Actor.h"
#include "render/Observer.h"
#include "scene/Scene.h"

namespace {

constexpr double kDegreesPerRadian = 180 / M_PI;
constexpr double kUnitsPerDegree = 182.044448853;
constexpr float kDegreesPerUnit = 0.0054931640625f;
const ePoint3 kFacing(0, -1, 0);  // a model faces its local -y

// The rotation about +z by degrees, truncated to a binary angle.
eQuat yawRotation(double degrees) { return eAxisAngle{{0, 0, 1}, truncateAngle(degrees * kUnitsPerDegree)}.toQuat(); }

// The direction's angle from -y toward -x, in degrees: the heading whose
// rotation turns the facing into it.
float headingOf(const ePoint3& d) { return float(std::atan2(-d.x, -d.y) * kDegreesPerRadian); }

}  // namespace

eQuat ePadGadget::getCameraYaw() {
  eObserver* observer = theApplication ? theApplication->getObserver() : nullptr;
  // Without an observer the view is that of a fresh one, along +y.
  if (!observer) return yawRotation(90);
  ePoint2 forward(observer->_forward.x, observer->_forward.y);
  ePoint2 up(observer->_up.x, observer->_up.y);
  const float forwardLength = forward.normalizeLen();
  const float upLength = up.normalizeLen();
  const ePoint2& ground = upLength > forwardLength ? up : forward;
  return yawRotation(std::atan2(ground.y, ground.x) * kDegreesPerRadian);
}

eQuat ePadGadget::getStickHeading(float x, float y, float) {
  const eQuat camera = getCameraYaw();
  ePoint3 f = camera.rotate(ePoint3(0, 1, 0));
  f.z = 0;
  f.normalize();
  const ePoint3 s = ePoint3(x, -y, 0).normalize();
  // Rounding can push the product of two unit vectors just past 1.
  double theta = std::acos(std::clamp(double(dot(f, s)), -1.0, 1.0)) * kDegreesPerRadian;
  if (camera.conjugate().rotate(s).x < 0) theta = 360 - theta;
  return yawRotation(theta - 90);
}

void ePadGadget::trackDirection(float len, ePoint3 v) {
  const float dt = eScene::currentStep();
  if (invertRotation) v = -v;
  float w0 = 0.3f;
  float weights[5] = {0.2f, 0.15f, 0.15f, 0.1f, 0.1f};
  // A reversal drops the averaging: the new direction counts at once.
  if (dot(_history[0], v) < 0) {
    w0 = 1;
    std::fill(std::begin(weights), std::end(weights), 0.0f);
  }
  if (len <= deadZone) clearHistory();
  ePoint3 average = v * w0;
  for (int32_t i = 0; i < 5; ++i) average += _history[i] * weights[i];

  if (len < deadZone && !waitForDirection && !autoEyeDirectionEnabled) {
    _targetRotation = _owner ? _owner->getLocal().rotation : eQuat::identity();
    _turnSpeed = 0;
    _invertDirection = false;
  } else {
    std::copy_backward(_history, _history + 4, _history + 5);
    _history[0] = v;

    float desired;
    if (waitForDirection) {
      eQuat q = getStickHeading(_savedStick);
      desired = headingOf(q.normalize().rotate(kFacing));
    } else {
      ePoint3 d;
      if (len >= deadZone) {
        eQuat q = getStickHeading(average);
        d = q.normalize().rotate(kFacing);
      }
      eObserver* observer = theApplication ? theApplication->getObserver() : nullptr;
      if (autoEyeDirectionEnabled && _owner && observer) {
        const ePoint3 facing = _owner->getWorld().rotation.rotate(kFacing);
        ePoint3 eye = _owner->getWorld().position - observer->getWorld().position;
        eye.z = 0;
        eye.normalize();
        if (dot(observer->_forward, facing) < 0)
          d -= eye;
        else
          d += eye;
        d.normalize();
      }
      desired = headingOf(d);
      const double eyeAngle = (90 - desired) / kDegreesPerRadian;
      padPlotEyeDirection = ePoint2(float(1.2 * std::cos(eyeAngle)), float(1.2 * std::sin(eyeAngle)));
    }

    eAxisAngle current;
    current.fromQuat(_owner ? _owner->getLocal().rotation : eQuat::identity());
    const float c = float(current.axis.z < 0 ? -current.angle : current.angle) * kDegreesPerUnit;
    float delta = std::fmod(desired - c, 360.0f);
    if (delta < -180) delta += 360;
    if (delta > 180) delta -= 360;
    _headingDelta = int16_t(truncateAngle(delta * kUnitsPerDegree));
    const float absDelta = std::fabs(delta);
    const float factor = autoEyeDirectionEnabled ? 1 : len * len;

    bool starting = false;
    if (absDelta >= staticDeltaAngle && !waitForDirection && !_invertDirection) {
      _staticTime = 0;
      _staticSpeed = 0;
      _savedStick = v;
      _staticDelta = delta;
      _staticStart = c;
      _invertDirection = true;
      starting = true;
    }
    if (!allowInvertDirectionTracking) {
      _invertDirection = false;
      starting = false;
    }
    if (absDelta > 1e-10f)
      _turnSpeed = std::min(_turnSpeed + dt * perFrameAngleIncrease * factor, perFrameMaximumAngle);
    else
      _turnSpeed = 0;

    float heading;
    if (starting || waitForDirection) {
      // The reversal turns at its own speed from where it started; it is
      // complete once past the saved difference.
      _staticTime += dt;
      _staticSpeed = std::min(_staticSpeed + dt * toDemandVelocityIncrease, toDemandVelocity);
      float step = _staticSpeed * _staticTime;
      if (_staticDelta < 0) step = -step;
      heading = _staticStart + step;
      if (std::fabs(step) > std::fabs(_staticDelta)) _invertDirection = false;
    } else {
      const float step = _turnSpeed * factor * dt;
      heading = c + std::max(-step, std::min(delta, step));
    }
    _targetRotation = yawRotation(heading);
  }
  const ePoint3 u = _targetRotation.rotate(kFacing);
  padPlotHeading = ePoint2(-1.3f * u.x, -1.3f * u.y);
}
