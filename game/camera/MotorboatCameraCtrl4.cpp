/*
 * Places the motor-boat camera on a circle of radius r about the hero, at a height taken from the
 * zone packet. Splines are attached by order: paths left and right, the course, direction splines
 * left and right, then obstacles; restart clears them all. compile must follow the obstacle
 * attachments, since it records the span of course parameters each outline covers. Each update
 * projects the hero onto the course, activates obstacles whose span it enters and drops those it
 * leaves, and takes each side's boundary from the nearest active obstacle, else that side's path.
 * The heading turns toward the hero's facing, held inside a window from the direction splines and
 * never past a boundary nearer than r.
 */
#include "game/camera/MotorboatCameraCtrl4.h"

#include <algorithm>
#include <cmath>

#include "anim/BezierSplineNode.h"
#include "anim/SplineProjection.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Field.h"
#include "core/lang/Msg.h"
#include "core/math/Helpers.h"
#include "game/camera/CameraZonePacket.h"
#include "game/camera/MotorboatCameraCtrl.h"
#include "jix/Actor.h"
#include "scene/MsgArgs.h"

E_DEFINE_CLASS(eMotorboatCameraCtrl4, "eMotorboatCameraCtrl4", 0x123400CF, &eFollowCameraCtrl::typeInfo, plain,
               eMotorboatCameraCtrl4::dispatcher)

bool eMotorboatCameraCtrl4::warnedFewSplines = false;

namespace {

constexpr float kMotorboatCameraCtrl4Pi = 3.14159265f;
constexpr float kTwoPi = 6.2831853f;
constexpr float kMotorboatCameraCtrl4DegreesToRadians = 0.017453292f;  // also the turn of a time unit
constexpr float kTolerance = 0.001f;
constexpr float kNearSide = 0.95f;       // of r: the hero is near its side's boundary
constexpr float kRayLength = 20000;      // an obstacle's rays per unit of its parameter
constexpr float kLookAhead = 300;
constexpr float kWrapJump = 0.5f;        // a course parameter jump this big is the seam
constexpr int32_t kSamplesPerKnot = 20;
constexpr int32_t kExtraSamples = 100;
// The spline numbers that give the roles their debug colours.
constexpr int32_t kObstacleMark = 0;
constexpr int32_t kCourseMark = 3;

float headingOf(const ePoint3& v) { return std::atan2(v.y, v.x); }

// Once into [0, 1), as the cyclic course parameters.
float wrapParameter(float t) {
  // Wraps only once: -0.3 gives 0.7 and 1.2 gives 0.2.
  if (t < 0) return t + 1;
  if (t >= 1) return t - 1;
  return t;
}

// Into (-pi, pi].
float wrapTurn(float angle) {
  // One correction of 2 pi, enough for a difference of two wrapped headings.
  if (angle > kMotorboatCameraCtrl4Pi) return angle - kTwoPi;
  if (angle <= -kMotorboatCameraCtrl4Pi) return angle + kTwoPi;
  return angle;
}

ePoint3 positionOf(const Actor* actor) { return actor ? actor->getWorld().position : ePoint3(); }

ePoint3 facing(const Actor* actor) {
  // The hero faces its local -y axis, as getLookAtPoint also assumes.
  return actor ? actor->getWorld().rotation.rotate(ePoint3(0, -1, 0)) : ePoint3(0, -1, 0);
}

}  // namespace

float eMotorboatCameraCtrl4::Base::value(const Query& query, float t) const {
  // Zero where the spline point lies k ahead of the hero along the course direction n.
  return dot(query.n, query.x - point(query, t)) + query.k;
}

ePoint3 eMotorboatCameraCtrl4::Base::point(const Query&, float t) const { return spline->getPoint(t); }

void eMotorboatCameraCtrl4::Base::update(Query& query, float r) {
  for (int32_t i = 0; i < 3; ++i) {
    // k of -r, 0 and r solve the points r behind, alongside and r ahead. Each search starts from
    // the stored parameter, which activate seeds.
    query.k = float(i - 1) * r;
    findSplineRoot(parameters[i], *spline, [&](float t) { return value(query, t); }, kTolerance);
    points[i] = point(query, parameters[i]);
  }
}

float eMotorboatCameraCtrl4::Obstacle::value(const Query& query, float t) const {
  const float v = Base::value(query, t);
  // On the left side the sign is flipped.
  return side == S_RIGHT ? v : -v;
}

ePoint3 eMotorboatCameraCtrl4::Obstacle::point(const Query& query, float t) const {
  // Half the course direction turned a quarter clockwise: the rays lean
  // outward, away from the course.
  const ePoint3 p = rotateZ(query.n, kMotorboatCameraCtrl4Pi / 2) * 0.5f;
  const bool right = side == S_RIGHT;
  const float sigma = right ? 1.0f : -1.0f;
  const float f = wrapParameter(maximum.s - minimum.s);
  const float g = wrapParameter(t - minimum.s);
  // Right side, minimum.s 0.2, maximum.s 0.5: f is 0.3, and t 0.35 gives g 0.15 <= f, so the
  // outline point is used. The left side takes the rest of the loop, g >= f.
  if (right ? g <= f : g >= f) return spline->getPoint(wrapParameter(minimum.s + g));
  const float a = right ? g - f : f - g;  // past the maximum end
  const float b = right ? 1 - g : g;      // before the minimum end
  // t 0.55 gives a 0.05 and b 0.65, so the ray starts at the maximum end and reaches 0.05 x 20000
  // = 1000 units out.
  if (b > a) return spline->getPoint(maximum.s) + (query.n + p * sigma) * (kRayLength * a);
  return spline->getPoint(minimum.s) - (query.n - p * sigma) * (kRayLength * b);
}

int32_t eMotorboatCameraCtrl4::dispatcher(eObject* object, eMsg* message) {
  using C = eMotorboatCameraCtrl4;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("attachSpline", &eBezierSplineNode::typeInfo);
    e->enumMessage("compile", nullptr);
    // The tolerance property, default 30 degrees, widens the heading window on both sides in the
    // ninth step.
    e->enumFloatField("tolerance", eField<&C::tolerance>(), 30);
    return eFollowCameraCtrl::dispatcher(object, message);
  }
  C* c = static_cast<C*>(object);
  if (c && message->is("attachSpline")) {
    if (eBezierSplineNode* spline = eKindCast<eBezierSplineNode>(refMsgObject(message))) c->attachSpline(spline);
    return 1;
  }
  if (c && message->is("compile")) {
    c->compile();
    return 1;
  }
  return eFollowCameraCtrl::dispatcher(object, message);
}

void eMotorboatCameraCtrl4::attachSpline(eBezierSplineNode* spline) {
  // _attached counts every attachment, so obstacles need the five main splines before them.
  switch (_attached) {
    case 0:
    case 1:
      _paths[_attached].spline = spline;
      markSplineNode(*spline, _attached + 1);
      break;
    case 2:
      _course = spline;
      markSplineNode(*spline, kCourseMark);
      break;
    case 3:
    case 4:
      _dirSplines[_attached - 3].spline = spline;
      markSplineNode(*spline, kCourseMark);
      break;
    default:
      // Fatal before the write, so the obstacle array is never overrun.
      if (_obstacleCount == kMaxObstacles) error("Too many obstacles (max %i).", kMaxObstacles);
      _obstacles[_obstacleCount] = Obstacle();
      _obstacles[_obstacleCount++].spline = spline;
      markSplineNode(*spline, kObstacleMark);
      break;
  }
  ++_attached;
}

void eMotorboatCameraCtrl4::compile() {
  float course = 0;  // each projection goes on from the last
  for (int32_t i = 0; i < _obstacleCount; ++i) {
    Obstacle& o = _obstacles[i];
    // Only the first sub-spline's knots give the centre; with none the centre is the origin and m
    // falls to 100.
    const eSpline3D* outline = o.spline->_splines.count > 0 ? o.spline->_splines[0].get() : nullptr;
    const int32_t knots = outline ? outline->_knots.count : 0;
    ePoint3 centre;
    for (int32_t k = 0; k < knots; ++k) centre = centre + outline->_knots[k].position;
    if (knots > 0) centre = centre * (1.0f / float(knots));
    // course carries over between obstacles and samples, so each projection starts near the last
    // answer.
    projectOntoSpline(course, *_course, centre, kTolerance);
    o.centre = centre;
    o.centreParameter = course;
    o.centreCoursePoint = _course->getPoint(course);
    o.minimum = o.maximum = Obstacle::Extreme{course, centre, 0, o.centreCoursePoint};
    // Four knots give m = 180, so 181 samples from s = 0 to 1.
    const int32_t m = kSamplesPerKnot * knots + kExtraSamples;
    for (int32_t j = 0; j <= m; ++j) {
      const float s = float(j) / float(m);
      const ePoint3 q = o.spline->getPoint(s);
      projectOntoSpline(course, *_course, q, kTolerance);
      if (course < o.minimum.parameter)
        o.minimum = Obstacle::Extreme{course, q, s, _course->getPoint(course)};
      else if (course > o.maximum.parameter)
        o.maximum = Obstacle::Extreme{course, q, s, _course->getPoint(course)};
    }
    o.side = S_INACTIVE;
  }
}

void eMotorboatCameraCtrl4::restart() {
  eFollowCameraCtrl::restart();
  _attached = _obstacleCount = 0;
  for (Obstacle& o : _obstacles) o = Obstacle();
  _active[L].count = _active[R].count = 0;
  _sides[L] = _sides[R] = Side();
  _course = nullptr;
  for (int32_t side : {L, R}) _paths[side] = _dirSplines[side] = Path();
  // The heading starts along the hero's facing, and _courseParameter 0 means the first span test
  // starts from 0.
  _heading = headingOf(facing(_owner));
  _courseParameter = 0;
}

ePoint3 eMotorboatCameraCtrl4::getLookAtPoint() {
  // Shifted 300 along the hero's facing; without an owner the base point is used unchanged.
  const ePoint3 ahead = _owner ? _owner->getWorld().rotation.rotate(ePoint3(0, -kLookAhead, 0)) : ePoint3();
  return eCameraTarget::getLookAtPoint() + ahead;
}

float eMotorboatCameraCtrl4::listDistance(const Obstacle& obstacle) const {
  // A left obstacle is ranked by its alongside point, a right one by the point r behind.
  return (obstacle.points[obstacle.side == S_LEFT ? 1 : 0] - _query.x).length();
}

void eMotorboatCameraCtrl4::activate(int32_t number, bool fromBelow, float r) {
  Obstacle& o = _obstacles[number];
  const ePoint3& a = o.minimum.coursePoint;
  const ePoint3& b = o.maximum.coursePoint;
  const ePoint3& x = _query.x;
  // The sign of the 2D cross product of the span line, minimum course point to maximum, with the
  // hero's offset picks the side.
  o.side = (a.x - b.x) * (x.y - a.y) < (a.y - b.y) * (x.x - a.x) ? S_RIGHT : S_LEFT;
  // Searches start at the outline end entered from.
  const float s = fromBelow ? o.minimum.s : o.maximum.s;
  o.parameters[0] = o.parameters[1] = o.parameters[2] = s;
  o.update(_query, r);
  ActiveList& list = _active[o.side];
  const float d = listDistance(o);
  int32_t at = 0;
  while (at < list.count && listDistance(_obstacles[list.items[at]]) >= d) ++at;
  for (int32_t i = list.count; i > at; --i) list.items[i] = list.items[i - 1];
  list.items[at] = number;
  ++list.count;
}

void eMotorboatCameraCtrl4::deactivate(int32_t number) {
  Obstacle& o = _obstacles[number];
  ActiveList& list = _active[o.side];
  int32_t to = 0;
  for (int32_t i = 0; i < list.count; ++i)
    if (list.items[i] != number) list.items[to++] = list.items[i];
  list.count = to;
  o.side = S_INACTIVE;
}

void eMotorboatCameraCtrl4::passObstacles(float old, float r) {
  const float now = _courseParameter;
  for (int32_t i = 0; i < _obstacleCount; ++i) {
    Obstacle& o = _obstacles[i];
    const float lo = o.minimum.parameter, hi = o.maximum.parameter;
    // Span 0.30 to 0.40: old 0.29 and now 0.31 enter from below; old 0.29 and now 0.41 both enter
    // and leave.
    const bool enteredFromBelow = old < lo && lo <= now;
    const bool enteredFromAbove = now < hi && hi <= old;
    const bool left = (now < lo && lo <= old) || (old < hi && hi <= now);
    if (o.side == S_INACTIVE) {
      // Passed whole within one update: it never bounds anything.
      if ((enteredFromBelow || enteredFromAbove) && !left) activate(i, enteredFromBelow, r);
    } else if (left) {
      deactivate(i);
    } else {
      // Active obstacles are re-solved every update, so the side's boundary points stay current.
      o.update(_query, r);
    }
  }
}

void eMotorboatCameraCtrl4::takeBoundary(int32_t side) {
  const ActiveList& list = _active[side];
  // The last item is the nearest active obstacle; with none, the side's path bounds it.
  const Base& boundary = list.count > 0 ? static_cast<const Base&>(_obstacles[list.items[list.count - 1]])
                                        : static_cast<const Base&>(_paths[side]);
  Side& s = _sides[side];
  std::copy(boundary.parameters, boundary.parameters + 3, s.parameters);
  std::copy(boundary.points, boundary.points + 3, s.points);
  // A new boundary spline restarts the side's root search from its behind-point parameter.
  if (boundary.spline.get() != s.spline) s.root = boundary.parameters[0];
  s.spline = boundary.spline.get();
  // Points into _obstacles or _paths; it is taken again every update before findSidePoint reads
  // it.
  s.boundary = &boundary;
}

void eMotorboatCameraCtrl4::findSidePoint(int32_t side, float r) {
  Side& s = _sides[side];
  const Base& boundary = *s.boundary;
  const ePoint3& x = _query.x;
  // With r 400 the side is flagged once its alongside point is nearer than 380.
  s.flagged = (x - s.points[1]).length() < kNearSide * r;
  if (s.flagged) {
    // Solves for the boundary point exactly r from the hero, starting from the last root.
    findSplineRoot(
        s.root, *boundary.spline,
        [&](float t) { return boundary.sign() * ((boundary.point(_query, t) - x).length() - r); }, kTolerance);
  } else {
    // Unflagged, the point r behind stands in.
    s.root = s.parameters[0];
  }
  s.point = boundary.point(_query, s.root);
}

void eMotorboatCameraCtrl4::followUpdate(float dt) {
  // 1.
  if (_owner) _owner->computeWorld();
  const ePoint3 target = getTargetPos();
  // 2.
  if (_attached < kMainSplines) {
    if (!warnedFewSplines) {
      warnedFewSplines = true;
      warning(
          "use attachSpline to attach something: 0 - path[L], 1 - path[R], 2 - dir, 3 - dirSplines[L], 4 - "
          "dirSplines[R], 5... - obstacles.");
    }
    eFollowCameraCtrl::followUpdate(dt);
    return;
  }
  // 3. The heading the eye has now, unless the course wrapped.
  const ePoint3 x = positionOf(_owner);
  const float old = _courseParameter;
  projectOntoSpline(_courseParameter, *_course, x, kTolerance);
  const float moved = _courseParameter - old;
  // moved is signed: a forward jump of 0.5 or more keeps the last heading, and any other change
  // resyncs it from the eye.
  if (moved < kWrapJump) _heading = headingOf(target - _eye);
  // 4.
  _coursePoint = _course->getPoint(_courseParameter);
  _courseTangent = _course->getTangent(_courseParameter).normalized();
  _query.n = _courseTangent;
  _query.x = x;
  // 5.
  const float r = _zonePacket ? _zonePacket->r : kPlainR;
  const float height = _zonePacket ? _zonePacket->h : kPlainH;
  // 6.-8.
  if (std::fabs(moved) < kWrapJump) passObstacles(old, r);
  for (int32_t side : {L, R}) {
    _paths[side].update(_query, r);
    // Paths are solved before takeBoundary, because it copies their points.
    takeBoundary(side);
  }
  for (Path& d : _dirSplines) d.update(_query, r);
  // 9. The window of headings the direction splines allow.
  const float slack = tolerance * kMotorboatCameraCtrl4DegreesToRadians;
  // points[1] - points[0] runs from r behind to alongside, giving each direction spline's local
  // heading.
  float a = headingOf(_dirSplines[L].points[1] - _dirSplines[L].points[0]) - slack;
  float b = headingOf(_dirSplines[R].points[1] - _dirSplines[R].points[0]) + slack;
  if (a < -kMotorboatCameraCtrl4Pi) a += kTwoPi;
  // a is raised above -pi, and b is moved above a, so that a <= b as plain numbers.
  if (b < a) b += kTwoPi;
  // 10. The hero's facing, or the course's when the hero faces back.
  ePoint3 ahead = facing(_owner);
  if (dot(ahead, _courseTangent) < 0) ahead = _courseTangent;
  float wanted = headingOf(ahead);
  const float middle = (a + b) / 2;
  // wanted is brought within pi of the window's middle before the clamp.
  if (wanted > middle + kMotorboatCameraCtrl4Pi) wanted -= kTwoPi;
  if (wanted < middle - kMotorboatCameraCtrl4Pi) wanted += kTwoPi;
  wanted = std::clamp(wanted, a, b);
  // 11.
  const float most = dt * kMotorboatCameraCtrl4DegreesToRadians;
  float h = _heading + std::clamp(wrapTurn(wanted - _heading), -most, most);
  // 12.-13. Never past either side's boundary point.
  for (int32_t side : {L, R}) findSidePoint(side, r);
  if (_sides[L].flagged) {
    const float u = headingOf(x - _sides[L].point);
    // A left boundary point turns h back to the heading from it to the hero whenever h falls below
    // that heading; the right side mirrors this.
    if (wrapAngle(h - u) < 0) h = u;
  }
  if (_sides[R].flagged) {
    const float u = headingOf(x - _sides[R].point);
    if (wrapAngle(h - u) > 0) h = u;
  }
  // 14.
  setEye(target - ePoint3(std::cos(h), std::sin(h), 0) * r + ePoint3(0, 0, height));
  _heading = h;
}
