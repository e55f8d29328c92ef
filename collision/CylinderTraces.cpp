/*
 * Implements the two cylinder traces. The probe turns each crossing into a probe point of its
 * target query, or into a destroy message. The sweep maps segments into the cylinder's space,
 * collects the crossings there and keeps the one nearest the reference.
 */
#include "collision/CylinderTraces.h"

#include <cmath>

#include "collision/ShapeTests.h"
#include "collision/TovikIA.h"
#include "core/lang/Msg.h"
#include "scene/Node.h"

eTIACyilinderTrace::eTIACyilinderTrace(const ePoint3& from, const ePoint3& to, eTovikIA* target, float x, float y,
                                       float z, bool destroyMode)
    : _target(target), _position(x, y, z), _destroyMode(destroyMode) {
  _from = from;
  _to = to;
  // With _findAll set, the tracer goes on to report every crossing instead of stopping at the
  // first.
  _findAll = 1;
}

int32_t eTIACyilinderTrace::onTriHit(const ePoint3& point, eNode* node, int32_t, const float* normal) {
  const ePoint3 relative = toWorld(point) - _position;
  // Heights are relative to _position, so in destroy mode relative.z < 1 takes crossings below the
  // feet or within 1 above them.
  if (!_destroyMode) {
    _target->classifyProbePoint(relative, normalToWorld(normal).normalized(), node);
  } else if (relative.z < 1) {
    eRef<eMsg> destroy = new eMsg(eString("destroy"));
    _owner->send(node, destroy);
  }
  return 0;
}

void eTraceCylinderAndGetClosest::setTransform(const eSRP& world) {
  world.fillMatrix(_toWorld);
  world.fillInverseMatrix(_toCylinder);
}

void eTraceCylinderAndGetClosest::trace(const ePoint3& p, const ePoint3& q, float radius, float height) {
  struct ToHits final : eCylinderCrossings {
    eTraceCylinderAndGetClosest& trace;
    explicit ToHits(eTraceCylinderAndGetClosest& t) : trace(t) {}
    int32_t crossing(const ePoint3& at, const ePoint3& normal) override {
      trace.onHit(at, normal);
      return 0;
    }
  } toHits(*this);
  // Both ends move into the cylinder's space, where it stands on z = 0; onHit maps the crossings
  // back to world.
  crossLocalCylinder(toHits, _toCylinder.transformPoint(p), _toCylinder.transformPoint(q), radius, height);
}

void eTraceCylinderAndGetClosest::onHit(const ePoint3& point, const ePoint3& normal) {
  const ePoint3 world = _toWorld.transformPoint(point);
  const float dx = world.x - _reference.x, dy = world.y - _reference.y;
  const float d = std::sqrt(dx * dx + dy * dy);
  // Only x and y count: a hit at (3, 4, 50) from reference (0, 0, 0) scores 5, and a tie keeps the
  // earlier hit.
  if (_found && d >= _bestDistance) return;
  _bestDistance = d;
  _closestPoint = world;
  _closestNormal = _toWorld.rotateVector(normal).normalized();
  _found = true;
}
