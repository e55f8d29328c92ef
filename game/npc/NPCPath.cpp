/*
 * Builds and samples NPC paths as a list of line and arc segments measured by distance along the
 * path. Each segment knows its length and returns its point at a distance from its own start; the
 * path walks the list, subtracting lengths until the distance falls inside one segment.
 * addArcAndLine is the builder for turns: an arc from the current heading to the tangent point,
 * then a line to the target. Points are flat, with segment points at z 0, and only the debug draw
 * lifts them.
 */
#include "game/npc/NPCPath.h"

#include <GL/gl.h>

#include <algorithm>
#include <climits>
#include <cmath>

#include "anim/BinaryAngle.h"
#include "core/io/Archive.h"
#include "core/math/AxisAngle.h"
#include "game/npc/NPCMap.h"
#include "render/DrawContext.h"

E_DEFINE_CLASS(eNPCPathSegment, "eNPCPathSegment", 0x000012BA, &eRefCounter::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eNPCSegmentLine, "eNPCSegmentLine", 0x000012BB, &eNPCPathSegment::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eNPCSegmentArc, "eNPCSegmentArc", 0x000012BC, &eNPCPathSegment::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eNPCPath, "eNPCPath", 0x000012BD, &eRefCounter::typeInfo, zeroFilled, noHandler)

namespace {

constexpr double kTwoPi = 2 * M_PI;
// 359 degrees: a sweep beyond it is taken as no turn at all.
constexpr double kNearFullTurn = 6.2657318;

}  // namespace

void eNPCPathSegment::serialize(eArchive& ar) {
  eRefCounter::serialize(ar);
  ar.serialize(_length);
  ar.serialize(_speedFactor);
  ar.serialize(_direction);
}

ePoint3 eNPCPathSegment::getPointAt(float) const { return ePoint3(); }

eNPCSegmentLine::eNPCSegmentLine(const ePoint3& from, const ePoint3& to) : _from(from), _to(to) {
  _direction = to - from;
  _length = _direction.normalizeLen();
}

void eNPCSegmentLine::serialize(eArchive& ar) {
  eNPCPathSegment::serialize(ar);
  ar.serialize(_from);
  ar.serialize(_to);
}

ePoint3 eNPCSegmentLine::getPointAt(float distance) const {
  ePoint3 p = _from;
  if (_length != 0) {
    const float t = distance / _length;
    // Interpolates linearly, so a distance past the length extrapolates beyond _to. A segment of
    // length 0 returns _from.
    p = _from * (1 - t) + _to * t;
  }
  p.z = 0;
  return p;
}

// The start angle is stored in binary angle units.
eNPCSegmentArc::eNPCSegmentArc(const ePoint3& centre, float startAngle, float sweep, float radius, float turnSign,
                               float speedFactor)
    : _centre(centre),
      _startAngle(truncateAngle(double(startAngle) * kRadiansToBinary)),
      _radius(radius),
      _turnSign(turnSign) {
  _length = radius * std::fabs(sweep);
  // Arcs are capped at 0.9 of full speed: a factor of 2 gives 0.9, and 0.5 gives 0.45.
  _speedFactor = std::min(speedFactor, 1.0f) * 0.9f;
}

void eNPCSegmentArc::serialize(eArchive& ar) {
  eNPCPathSegment::serialize(ar);
  ar.serialize(_centre);
  ar.serialize(_startAngle);
  ar.serialize(_radius);
  ar.serialize(_turnSign);
}

ePoint3 eNPCSegmentArc::getPointAt(float distance) const {
  // A radius of 0 gives no number here, and truncateAngle turns it into 0.
  const int32_t angle = truncateAngle(double(_turnSign * distance / _radius) * kRadiansToBinary) + _startAngle;
  const eSinCos sc = sinCos16(angle);
  return ePoint3(_centre.x + _radius * sc.cos, _centre.y + _radius * sc.sin, 0);
}

void eNPCPath::serialize(eArchive& ar) {
  eRefCounter::serialize(ar);
  // Each stored segment is counted as 4 bytes for the count's check.
  const int32_t n = ar.serializeCount(_segments, 4);
  for (int32_t i = 0; i < n; ++i) {
    ar.serializeRef(_segments[i]);
    // Every query walks the segments: none may be missing.
    if (ar.isLoading() && !_segments[i])
      E_ARCHIVE_FATAL("%s: NPC path segment %i of %i is missing.", ar.displayName(), i + 1, n);
  }
}

// Returns 0 with the point inside a segment, or 2 with the end point once the distance runs past
// the path. The test is strict, so a distance equal to a segment's length lands at the start of
// the next segment. An empty path gives 2 with the origin.
int32_t eNPCPath::getPointAt(float distance, ePoint3& point) const {
  for (const eRef<eNPCPathSegment>& s : _segments) {
    if (s->_length > distance) {
      point = s->getPointAt(distance);
      return 0;
    }
    distance -= s->_length;
  }
  point = getEndPoint();
  return 2;
}

ePoint3 eNPCPath::getEndPoint() const {
  // An empty path ends at the origin.
  if (_segments.count == 0) return ePoint3();
  const eNPCPathSegment* last = _segments[_segments.count - 1].get();
  return last->getPointAt(last->_length);
}

float eNPCPath::getSpeedFactorAt(float distance) const {
  for (const eRef<eNPCPathSegment>& s : _segments) {
    // Uses >= where getPointAt uses >, so a distance on a boundary takes the earlier segment's
    // factor. Past the end the last factor holds, and an empty path gives 1.
    if (s->_length >= distance) return s->_speedFactor;
    distance -= s->_length;
  }
  return _segments.count ? _segments[_segments.count - 1]->_speedFactor : 1.0f;
}

ePoint3 eNPCPath::getDirectionAt(float distance) const {
  // Keeps the second sample, 1 unit further on, before the end. The direction is the secant of
  // those two points.
  distance = std::min(distance, getLength() - 2);
  ePoint3 a, b;
  getPointAt(distance, a);
  getPointAt(distance + 1, b);
  return (b - a).normalize();
}

float eNPCPath::getLength() const {
  float length = 0;
  for (const eRef<eNPCPathSegment>& s : _segments) length += s->_length;
  return length;
}

ePoint3 eNPCPath::getLastDirection() const {
  // Paths of fewer than two segments give the zero vector.
  return _segments.count < 2 ? ePoint3() : _segments[_segments.count - 1]->_direction;
}

void eNPCPath::addLine(const ePoint3& from, const ePoint3& to) {
  _segments.append(eRef<eNPCPathSegment>(new eNPCSegmentLine(from, to)));
}

bool eNPCPath::addArcAndLine(const ePoint3& from, const ePoint3& heading, const ePoint3& to, float radius,
                             float referenceRadius, float turnSign, float& sweep) {
  // Exact trigonometry: binary angles put the centre of a quarter turn 1e-4
  // of the radius off, enough to move a target on the circle inside it.
  const float s = turnSign;
  const double theta = std::atan2(double(heading.y), double(heading.x));
  // The circle's centre lies one radius off the heading, on the side the turn sign picks: left for
  // +1, right for −1.
  const double side = theta + s * M_PI / 2;
  const ePoint3 c(from.x + radius * float(std::cos(side)), from.y + radius * float(std::sin(side)), to.z);
  const float vx = to.x - c.x, vy = to.y - c.y;
  const float d = std::sqrt(vx * vx + vy * vy);
  // Fails when the target lies inside the turning circle, since no tangent reaches it, or when the
  // distance or radius is not finite.
  if (!std::isfinite(d) || !std::isfinite(radius) || radius > d) return false;
  if (d < 1e-4f) {
    // The target is the centre of a circle of (almost) no radius: no turn.
    sweep = 0;
    addLine(from, to);
    return true;
  }
  const double phi = std::atan2(double(vy), double(vx));
  // The right angle at the tangent point K gives cos beta = r / d: a target at d = 2r gives beta =
  // 60°.
  const double beta = std::acos(double(radius) / double(d));
  const double tangent = phi - s * beta;
  const ePoint3 k(c.x + radius * float(std::cos(tangent)), c.y + radius * float(std::sin(tangent)), c.z);
  const double a0 = std::atan2(double(from.y - c.y), double(from.x - c.x));
  const double a1 = std::atan2(double(k.y - c.y), double(k.x - c.x));
  double turn;
  // Measures the turn from a0 to a1 in the sign's direction within one full turn. For +1, a0 =
  // −π/2 and a1 = 0 give π/2.
  if (s == -1)
    turn = a0 > a1 ? a1 - a0 : kTwoPi - a1 + a0;
  else
    turn = a0 < a1 ? a1 - a0 : a1 + kTwoPi - a0;
  if (std::fabs(turn) > kNearFullTurn) turn = 0;
  sweep = float(std::fabs(turn));
  // The arc's speed factor is its radius over the reference radius, or 1 when no reference radius
  // is given.
  const float factor = referenceRadius > 0 ? radius / referenceRadius : 1.0f;
  _segments.append(eRef<eNPCPathSegment>(new eNPCSegmentArc(c, float(a0), float(turn), radius, s, factor)));
  addLine(k, to);
  return true;
}

bool eNPCPath::isWalkable(const eNPCMap& map) const {
  // An empty path is never walkable, and a single segment passes without a test.
  if (_segments.count == 0) return false;
  if (_segments.count == 1) return true;
  const float step = map.getCellSize() / 2;
  // A cell size of 0 gives no samples, and a huge count is capped at INT32_MAX.
  const double samples = step > 0 ? double(_segments[0]->_length) / step : 0;
  const int32_t n = samples < INT32_MAX ? int32_t(samples) : INT32_MAX;
  ePoint3 previous;
  getPointAt(0, previous);
  // Walks the first segment in half-cell steps, testing each step as a line against walls with
  // width 0.8, and stops once a sample leaves the path.
  for (int32_t i = 1; i <= n; ++i) {
    ePoint3 p;
    if (getPointAt(float(i) * step, p) != 0) break;
    if (!map.isLineWalkable(previous, p, eMapCell::kWall, 0.8f)) return false;
    previous = p;
  }
  // The second segment is then tested as one line from its start to its end. Segments after the
  // second are not tested.
  const eNPCPathSegment* line = _segments[1].get();
  return map.isLineWalkable(line->getPointAt(0), line->getPointAt(line->_length), eMapCell::kWall, 0.8f);
}

void eNPCPath::draw(eDrawContext& ctx, const ePoint3& colour, const eNPCMap* map) const {
  ctx.beginDebugDraw();
  glColor3f(colour.x, colour.y, colour.z);
  glBegin(GL_LINE_STRIP);
  ePoint3 p;
  getPointAt(0, p);
  glVertex3f(p.x, p.y, 16);
  // Samples every 8 units for at most 1000 steps. Each point is lifted 32 above its cell's ground
  // when it lies on the map's grid, and 32 above 0 otherwise.
  for (int32_t i = 1; i <= 1000; ++i) {
    if (getPointAt(float(8 * i), p) != 0) break;
    float z = 32;
    int32_t column, row;
    if (map && map->worldToCell(p, column, row) && map->isInGrid(column, row))
      z += map->cellToWorld(column, row).z;
    glVertex3f(p.x, p.y, z);
  }
  glEnd();
  ctx.endDebugDraw();
}
