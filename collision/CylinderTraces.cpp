#include "collision/CylinderTraces.h"

#include <cmath>

#include "collision/ShapeTests.h"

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
  crossLocalCylinder(toHits, _toCylinder.transformPoint(p), _toCylinder.transformPoint(q), radius, height);
}

void eTraceCylinderAndGetClosest::onHit(const ePoint3& point, const ePoint3& normal) {
  const ePoint3 world = _toWorld.transformPoint(point);
  const float dx = world.x - _reference.x, dy = world.y - _reference.y;
  const float d = std::sqrt(dx * dx + dy * dy);
  if (_found && d >= _bestDistance) return;
  _bestDistance = d;
  _closestPoint = world;
  _closestNormal = _toWorld.rotateVector(normal).normalized();
  _found = true;
}
