/*
 * Holds references to Bezier splines and answers every geometric query from the first one; the
 * constructors and destructor keep IC as the count of live nodes. World queries map the local
 * results through the parent transform's world transform. advanceByDistance walks the curve in
 * chords, halving the parameter step when it overshoots. findParamAtPlane bisects [0, 1] on a
 * signed distance, and getKnotTag maps parameters to knot indices through knotIndexAt.
 */
#include "anim/BezierSplineNode.h"

#include <cmath>
#include <iostream>
#include <string>

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eBezierSplineNode, "eBezierSplineNode", 0x00398884, &eNode::typeInfo, plain, eNode::dispatcher)

int32_t eBezierSplineNode::IC = 0;
bool eBezierSplineNode::warnedNoSplines = false;

namespace {

// trunc((n - 1) t) kept within [-1, n], so that it converts soundly whatever t is.
// One knot holds every parameter, infinite ones too (0 times infinity is no number).
int32_t knotIndexAt(float t, int32_t n) {
  if (n <= 1) return 0;
  float x = float(n - 1) * t;
  // The negated test also catches NaN. Example: n 5, t 0.6 gives 2.4, so index 2.
  if (!(x > -1)) x = -1;
  // Clamping before the conversion keeps it defined for huge or infinite x.
  if (x > float(n)) x = float(n);
  return int32_t(x);
}

}  // namespace

eBezierSplineNode::eBezierSplineNode() {
  _flags |= NF_PASS3;
  ++IC;
}

eBezierSplineNode::eBezierSplineNode(const eBezierSplineNode& source, eCloner& cloner)
    : eNode(source, cloner), _splines(source._splines) {
  ++IC;
}

eBezierSplineNode::~eBezierSplineNode() { --IC; }

eObject* eBezierSplineNode::clone(eCloner& cloner) { return new eBezierSplineNode(*this, cloner); }

void eBezierSplineNode::serialize(eArchive& ar) {
  eNode::serialize(ar);
  ar.serializeRefArray(_splines);
}

void eBezierSplineNode::dump(std::ostream& os, int32_t indent) {
  os << std::string(size_t(indent), ' ') << "[" << getTypeInfo()->name << "]: \"" << _name.c_str() << "\" "
     << static_cast<const void*>(this) << " / rc: " << refCount() << std::endl;
  eNode::dump(os, indent);
}

void eBezierSplineNode::getSplineBox(eBox3& box) {
  box = eBox3::emptyBox();
  if (_splines.count == 0) {
    // The flag is static, so the warning is written once per run for all nodes together.
    if (!warnedNoSplines) {
      warnedNoSplines = true;
      std::clog << "WARNING: " << getTypeInfo()->name << ": " << _name.c_str() << " has no splines." << std::endl;
    }
    return;
  }
  for (const eRef<eSpline3D>& spline : _splines) {
    // Null entries add nothing to the union.
    if (!spline) continue;
    eBox3 part;
    spline->getBox(part);
    box.merge(part);
  }
}

void eBezierSplineNode::computeBound() {
  eBox3 box;
  getSplineBox(box);
  // A node without splines passes the empty box on to the sphere.
  _sphere.setFromBox(box);
}

ePoint3 eBezierSplineNode::getPoint(float t) const {
  const eSpline3D* s = first();
  return s ? s->getPoint(t) : ePoint3();
}

ePoint3 eBezierSplineNode::getTangent(float t) const {
  const eSpline3D* s = first();
  return s ? s->getTangent(t) : ePoint3();
}

ePoint3 eBezierSplineNode::getWorldPoint(float t) {
  const eTransform* parent = getParentTransform();
  const ePoint3 local = getPoint(t);
  return parent ? parent->getWorld().transformPoint(local) : local;
}

ePoint3 eBezierSplineNode::getWorldTangent(float t) {
  const eTransform* parent = getParentTransform();
  const ePoint3 local = getTangent(t);
  // A tangent is a direction, so it is rotated but not translated.
  return parent ? parent->getWorld().rotation.rotate(local) : local;
}

float eBezierSplineNode::advanceByDistance(float t, float distance, ePoint3& point, float tolerance) const {
  if (!std::isfinite(t) || !std::isfinite(distance)) {
    point = getPoint(t);
    return t;
  }
  const eSpline3D* s = first();
  const float length = s ? s->_length : 0;
  const float goal = std::fabs(distance);
  // Short curves (and a length that is no number) move by tenths of t.
  float step = !(length >= 100) ? 0.1f : goal < 1 ? 1 / length : goal / length * 0.6f;
  if (distance < 0) step = -step;
  float travelled = 0;
  ePoint3 prev = getPoint(t);
  for (;;) {
    t += step;
    const ePoint3 cur = getPoint(t);
    float d = (cur - prev).length();
    // No progress (a chord that is no number included) ends the walk.
    if (!(d > 0.000001f)) {
      point = cur;
      return t;
    }
    // Passing t 1 before the goal is reached ends the walk at the curve's end.
    if (t >= 1 && travelled + d < goal) {
      point = getPoint(1);
      return 1;
    }
    // An overshoot is accepted when the distance still owed is within tolerance: goal 10,
    // travelled 9.8, chord 0.5, tolerance 0.3 accepts. Otherwise t steps back and the step halves.
    if (travelled + d >= goal) {
      if (std::fabs(goal - travelled) < tolerance) {
        point = cur;
        return t;
      }
      t -= step;
      step *= 0.5f;
      d = 0;
    }
    // Also after halving: the next chord is measured from the point just computed.
    travelled += d;
    prev = cur;
  }
}

float eBezierSplineNode::findParamAtPlane(const ePoint3& p, float tolerance, bool planeMode) {
  float lo = 0, hi = 1;
  for (;;) {
    // Each round keeps lo on the side where d is not negative and hi on the other.
    const float mid = (hi + lo) / 2;
    // Neighbouring parameters: the interval cannot shrink any further.
    const bool last = mid == lo || mid == hi;
    const ePoint3 normal = getWorldTangent(mid).normalized();
    const ePoint3 pos = getWorldPoint(mid);
    const float side = dot(normal, p) - dot(normal, pos);
    float d = side;
    // Outside plane mode the magnitude is the distance to the curve point; only its sign comes
    // from the plane side.
    if (!planeMode) d = side < 0 ? -(pos - p).length() : (pos - p).length();
    if (d >= 0)
      lo = mid;
    else
      hi = mid;
    if (std::fabs(d) < tolerance) return mid;
    // The walk also stops once the bracket's world ends lie less than 1 unit apart.
    if ((getWorldPoint(hi) - getWorldPoint(lo)).length() < 1 || last) return mid;
  }
}

eString eBezierSplineNode::getKnotTag(float from, float to) const {
  // A parameter that is no number counts as 0, as on the curve itself.
  if (std::isnan(from)) from = 0;
  if (std::isnan(to)) to = 0;
  const eSpline3D* s = first();
  const int32_t n = s ? s->_knots.count : 0;
  if (n == 0) return eString();
  // A start at 0 yields the first knot's tag; a backward move yields the last knot's.
  if (from == 0) return s->_knots[0].tag;
  if (from > to) return s->_knots[n - 1].tag;
  const int32_t ia = knotIndexAt(from, n), ib = knotIndexAt(to, n);
  // A tag comes only when the knot index changed: n 5, from 0.2 (index 0) to 0.3 (index 1) gives
  // knot 1; index n is read as the last knot.
  if (ib != ia) return s->_knots[ib < n ? ib : n - 1].tag;
  return eString();
}
