/*
 * Steers the motor-boat follow camera by up to three course splines. Each frame the boat and an
 * observer point are projected onto every attached spline, and the weighted directions from the
 * boat's projections to the observer's give a target heading. The camera turns toward that heading
 * at a capped rate, and then the base follow step runs. After that step each tracker is scored
 * again against the new target direction, and the normalised weights serve the next frame's sum.
 * restart clears the trackers, so splines are attached after it, and postFollowUpdate finally
 * bounds the eye offset around the current heading.
 */
#include "game/camera/MotorboatCameraCtrl.h"

#include <algorithm>
#include <cmath>

#include "anim/BezierSplineNode.h"
#include "anim/SplineProjection.h"
#include "app/Profiler.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Field.h"
#include "core/lang/Msg.h"
#include "core/math/Helpers.h"
#include "game/camera/CameraZonePacket.h"
#include "jix/Actor.h"
#include "render/Environment.h"
#include "scene/DebugKeys.h"
#include "scene/MsgArgs.h"
#include "scene/Scene.h"

E_DEFINE_CLASS(eMotorboatCameraCtrl, "eMotorboatCameraCtrl", 0x123400CC, &eFollowCameraCtrl::typeInfo, plain,
               eMotorboatCameraCtrl::dispatcher)

bool eMotorboatCameraCtrl::warnedNoTrackers = false;

namespace {

constexpr float kBehind = 150;             // the camera point's least distance behind the boat
constexpr float kTurnRate = 0.034906585f;  // 2 degrees a time unit
constexpr int32_t kLimitFrom = 100;        // the update from which the range holds
constexpr float kMotorboatCameraCtrlDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;
constexpr float kUnculledRadius = 1000000;
constexpr uint32_t kSplineColours[] = {0x000000FF, 0x0000FF00, 0x00FF0000};
constexpr uint32_t kOtherSplineColour = 0x0000FFFF;

// Radians in the xy plane, measured from +x toward +y; z plays no part.
float heading(const ePoint3& v) { return std::atan2(v.y, v.x); }

ePoint3 worldPosition(const Actor* actor) { return actor ? actor->getWorld().position : ePoint3(); }

// The debug graph's channels from the first on, while the backslash key's
// count modulo 13 is the page.
void boatGraph(int32_t page, const float* values, const char* const* names, int32_t count) {
  // Probes are written only on the matching page: after 18 presses of the key, 18 % 13 = 5 shows
  // the turn channels.
  if (getDebugKeyCount('\\') % 13 != page) return;
  for (int32_t i = 0; i < count; ++i) {
    profilerProbes[i] = values[i];
    profilerSeries[i].name = names[i];
  }
}

}  // namespace

void markSplineNode(eBezierSplineNode& node, int32_t number) {
  // Only numbers 0 to 2 index kSplineColours; any other number, negatives included, gets the other
  // colour.
  node._color = number >= 0 && number < 3 ? kSplineColours[number] : kOtherSplineColour;
  // The walk starts at the node itself and stops before the first environment or scene ancestor,
  // which stays unmarked; without such an ancestor it runs to the root.
  for (eNode* n = &node; n && !n->isKindOf(&eEnvironment::typeInfo) && !n->isKindOf(&eScene::typeInfo);
       n = n->getParent()) {
    n->setStaticBound(true);
    n->setBoundSphere(eSphere{ePoint3(), kUnculledRadius});
  }
}

int32_t eMotorboatCameraCtrl::dispatcher(eObject* object, eMsg* message) {
  using C = eMotorboatCameraCtrl;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("attachSpline", &eBezierSplineNode::typeInfo);
    // Enumeration advertises the attachSpline message and the range property with its default of
    // 60, then lets the base class list its own.
    e->enumFloatField("range", eField<&C::range>(), 60);
    return eFollowCameraCtrl::dispatcher(object, message);
  }
  C* c = static_cast<C*>(object);
  if (c && message->is("attachSpline")) {
    // A message whose object is not a spline node still counts as handled and attaches nothing.
    if (eBezierSplineNode* spline = eKindCast<eBezierSplineNode>(refMsgObject(message))) c->attachSpline(spline);
    return 1;
  }
  return eFollowCameraCtrl::dispatcher(object, message);
}

void eMotorboatCameraCtrl::attachSpline(eBezierSplineNode* spline) {
  // The check comes before the write, so a fourth spline stops before the array end. The attach
  // order is the tracker index, which also picks the colour.
  if (_trackerCount == kMaxTrackers) error("Too many trackers.");
  markSplineNode(*spline, _trackerCount);
  _trackers[_trackerCount++] = Tracker{{}, {}, spline, ePoint3(), 0};
}

void eMotorboatCameraCtrl::restart() {
  eFollowCameraCtrl::restart();
  _ready = false;
  // Every slot is cleared, not only the attached ones, so the spline references are dropped too.
  for (Tracker& tracker : _trackers) tracker = Tracker();
  _trackerCount = 0;
  // Looks along the owner's world y axis. Copying the angle leaves no turn pending, and tracker 0
  // takes the whole first sum until a weighing has run.
  setTargetDirection(_owner ? _owner->getWorld().rotation.rotate(ePoint3(0, 1, 0)) : ePoint3(0, 1, 0));
  _currentAngle = _targetAngle;
  _weights[0] = 1;
  _weights[1] = _weights[2] = 0;
  _updateCount = 0;
}

void eMotorboatCameraCtrl::setTargetDirection(const ePoint3& direction) {
  _targetDirection = direction;
  _targetAngle = heading(direction);
}

void eMotorboatCameraCtrl::setTargetDirectionFromNode(eNode* node) {
  const eTransform* frame = eKindCast<eTransform>(node);
  setTargetDirection(frame ? frame->getWorld().rotation.rotate(ePoint3(1, 0, 0)) : ePoint3(1, 0, 0));
}

void eMotorboatCameraCtrl::updateTracker(Tracker& tracker, const ePoint3& observer, int32_t slot) {
  const eBezierSplineNode& spline = *tracker.spline;
  const ePoint3 position = worldPosition(_owner);
  // Each slot keeps its own boat and camera parameters, so the frame's two projections of one
  // spline do not disturb each other.
  projectOntoSpline(tracker.boatParameter[slot], spline, position, 0.001f);
  const ePoint3 boat = spline.getPoint(tracker.boatParameter[slot]);
  const ePoint3 along = spline.getTangent(tracker.boatParameter[slot]).normalized();
  ePoint3 eye = observer;
  // ahead is the eye's signed distance along the tangent from the boat's projection. For ahead 20
  // the eye moves back by 170 to exactly -150; for ahead -200 it stays where it is.
  const float ahead = dot(along, eye - boat);
  if (ahead > -kBehind) eye = eye - along * (ahead + kBehind);
  projectOntoSpline(tracker.cameraParameter[slot], spline, eye, 0.001f);
  tracker.direction = spline.getPoint(tracker.cameraParameter[slot]) - boat;
  tracker.boatDistance = (boat - position).length();
}

float eMotorboatCameraCtrl::trackerScore(const Tracker& tracker, const ePoint3& reference) {
  const float angle = std::fabs(wrapAngle(heading(tracker.direction) - heading(reference))) * kRadiansToDegrees;
  // The +10 keeps every score at 1 or more, so 1/score stays finite. Distance 40 and 3 degrees
  // give 5 + 30 = 35.
  return (tracker.boatDistance + 10) * 0.1f + 10 * angle;
}

void eMotorboatCameraCtrl::followUpdate(float dt) {
  if (_owner) _owner->computeWorld();
  // _ready is false on the first call after a restart, so turning waits until one weighing has
  // run.
  if (_ready) {
    if (_trackerCount > 0) {
      ePoint3 sum;
      for (int32_t i = 0; i < _trackerCount; ++i) {
        // Slot 0 uses the live eye and the previous frame's weights.
        updateTracker(_trackers[i], _eye, 0);
        sum = sum + _trackers[i].direction.normalized() * _weights[i];
      }
      setTargetDirection(sum);
      // With dt 1 the heading moves at most 2 degrees, so a target 10 degrees away takes five
      // updates.
      const float most = kTurnRate * dt;
      const float step = std::clamp(wrapAngle(_targetAngle - _currentAngle), -most, most);
      _currentAngle = wrapAngle(_currentAngle + step);
      // The zone's own hint gives way to the course: the follow step turns
      // the eye offset to this heading.
      if (_zonePacket) {
        _zonePacket->kind = eCameraZonePacket::K_HV;
        _zonePacket->point = ePoint3(std::cos(_currentAngle), std::sin(_currentAngle), 0);
      }
    } else if (!warnedNoTrackers) {
      warnedNoTrackers = true;
      info("no trackers.");
    }
  }
  eFollowCameraCtrl::followUpdate(dt);
  {
    // Degrees map to 50 + deg/5, so -180..180 plots over 14..86; weights 0..1 plot over 5..25.
    const float values[] = {50.f + (float(180.0f / 3.14159265358979324f) * (_targetAngle)) / 5.f,
                            50.f + (float(180.0f / 3.14159265358979324f) * (_currentAngle)) / 5.f,
                            5.f + _weights[0] * 20.f, 5.f + _weights[1] * 20.f, 5.f + _weights[2] * 20.f};
    const char* const names[] = {"50.f + ( float(180.0f/3.14159265358979324f) * (_targetAngle) ) / 5.f",
                                 "50.f + ( float(180.0f/3.14159265358979324f) * (_currentAngle) ) / 5.f",
                                 "5.f + _weights[0] * 20.f", "5.f + _weights[1] * 20.f", "5.f + _weights[2] * 20.f"};
    boatGraph(5, values, names, 5);
  }
  if (_trackerCount > 0) {
    const ePoint3 actor = worldPosition(_owner);
    // The observer sits at the eye's present distance from the actor, but in the target direction.
    const ePoint3 observer = actor + _targetDirection.normalized() * (_eye - actor).length();
    float total = 0;
    for (int32_t i = 0; i < _trackerCount; ++i) {
      updateTracker(_trackers[i], observer, 1);
      _scores[i] = trackerScore(_trackers[i], _targetDirection);
      _weights[i] = 1 / _scores[i];
      total += _weights[i];
    }
    // Scores 35 and 70 give raw weights 1/35 and 1/70, which normalise to 2/3 and 1/3.
    for (int32_t i = 0; i < _trackerCount; ++i) _weights[i] /= total;
    const float values[] = {30.f + _scores[0] / 20.f, 30.f + _scores[1] / 20.f, 30.f + _scores[2] / 20.f};
    const char* const names[] = {"30.f + _scores[0] / 20.f", "30.f + _scores[1] / 20.f", "30.f + _scores[2] / 20.f"};
    boatGraph(7, values, names, 3);
  }
  _ready = true;
}

void eMotorboatCameraCtrl::postFollowUpdate(ePoint3* offset) {
  if (!_ready) return;
  // The count rises only on ready calls, so the first 99 pass unclamped.
  if (++_updateCount < kLimitFrom) return;
  const float limit = range * kMotorboatCameraCtrlDegreesToRadians;
  const float off = wrapAngle(heading(*offset) - _currentAngle);
  if (std::fabs(off) <= limit) return;
  // With range 60, a current heading of 0 and an offset at 90 degrees, off is 1.571 > 1.047, so
  // the offset is turned to 60 degrees; z is untouched.
  const float held = _currentAngle + (off > 0 ? limit : -limit);
  const float flat = length2D(*offset);
  offset->x = std::cos(held) * flat;
  offset->y = std::sin(held) * flat;
}
