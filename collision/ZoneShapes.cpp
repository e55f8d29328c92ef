// The three zone shapes: their inside tests, sensor refits and records.
#include <cmath>

#include "collision/Zone.h"
#include "core/io/Archive.h"
#include "core/math/Matrix4.h"
#include "core/math/SRP.h"

// All three shapes share eZone's dispatcher, so the enter, leave and empty-inside messages reach
// them.
E_DEFINE_CLASS(eBoxZone, "eBoxZone", 0x0000FE02, &eZone::typeInfo, plain, eZone::dispatcher)
E_DEFINE_CLASS(eSphereZone, "eSphereZone", 0x0000FE03, &eZone::typeInfo, plain, eZone::dispatcher)
E_DEFINE_CLASS(eCylinderZone, "eCylinderZone", 0x0000FE04, &eZone::typeInfo, plain, eZone::dispatcher)

eBoxZone::eBoxZone(const eBoxZone& source, eCloner& cloner) : eZone(source, cloner), _box(source._box) {}

eObject* eBoxZone::clone(eCloner& cloner) { return new eBoxZone(*this, cloner); }

// The shape's fields follow eZone's record, and loading reads them back in this same order.
void eBoxZone::serialize(eArchive& ar) {
  eZone::serialize(ar);
  ar.serialize(_box.min);
  ar.serialize(_box.max);
}

// The sensor gets the image of _box under the parent's matrix, so a moved or scaled parent moves
// the sensor with it.
void eBoxZone::fitBox(const eSRP& parentWorld) { setSensorBox(parentWorld.getMatrix().transformBox(_box)); }

// Inclusive on every face: for a box from (0,0,0) to (10,10,10), the point (10,5,5) counts as
// inside.
bool eBoxZone::isInside(const ePoint3& p) const {
  return _box.min.x <= p.x && p.x <= _box.max.x && _box.min.y <= p.y && p.y <= _box.max.y && _box.min.z <= p.z &&
         p.z <= _box.max.z;
}

eSphereZone::eSphereZone(const eSphereZone& source, eCloner& cloner)
    : eZone(source, cloner), _centre(source._centre), _radius(source._radius) {}

eObject* eSphereZone::clone(eCloner& cloner) { return new eSphereZone(*this, cloner); }

void eSphereZone::serialize(eArchive& ar) {
  eZone::serialize(ar);
  ar.serialize(_centre);
  ar.serialize(_radius);
}

void eSphereZone::fitBox(const eSRP& parentWorld) {
  // The radius is scaled by the parent's scale: a radius of 100 under scale 2 gives a box 400 wide
  // around the parent's position.
  const float r = _radius * parentWorld.scale;
  const ePoint3 half(r, r, r);
  setSensorBox({parentWorld.position - half, parentWorld.position + half});
}

// Squared lengths avoid a square root. With centre (0,0,0) and radius 10, the point (6,8,0) gives
// 100 <= 100, so it is inside.
bool eSphereZone::isInside(const ePoint3& p) const {
  return (p - _centre).lengthSquared() <= _radius * _radius;
}

eCylinderZone::eCylinderZone(const eCylinderZone& source, eCloner& cloner)
    : eZone(source, cloner), _centre(source._centre), _height(source._height), _radius(source._radius) {}

eObject* eCylinderZone::clone(eCloner& cloner) { return new eCylinderZone(*this, cloner); }

void eCylinderZone::serialize(eArchive& ar) {
  eZone::serialize(ar);
  ar.serialize(_centre);
  ar.serialize(_height);
  ar.serialize(_radius);
}

void eCylinderZone::fitBox(const eSRP& parentWorld) {
  // The x and y extents match the sphere's fit: the scaled radius on each side of the parent's
  // position.
  const float r = _radius * parentWorld.scale;
  const ePoint3 half(r, r, _height * parentWorld.scale);
  setSensorBox({parentWorld.position - half, parentWorld.position + half});
}

bool eCylinderZone::isInside(const ePoint3& p) const {
  // Half the height each way: a height of 100 accepts z from -50 to 50, and x, y must lie within
  // the radius of the upright axis.
  return std::fabs(p.z) <= _height / 2 && p.x * p.x + p.y * p.y <= _radius * _radius;
}
