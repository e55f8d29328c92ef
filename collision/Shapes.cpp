/*
 * Archive records and boxes for the three collision shapes. The field order in each serialize is
 * the record layout. getBox fills the caller's box from the unrotated shape and returns that
 * pointer.
 */
#include "collision/Shapes.h"

#include "core/io/Archive.h"

E_DEFINE_CLASS(eCylinderShape, "eCylinderShape", 0x00166677, &ePrimitive::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eOBoxShape, "eOBoxShape", 0x00123477, &ePrimitive::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eSphereShape, "eSphereShape", 0x00123478, &ePrimitive::typeInfo, zeroFilled, noHandler)

void eCylinderShape::serialize(eArchive& ar) {
  ar.serialize(_position);
  ar.serialize(_rotation);
  ar.serialize(_radius);
  ar.serialize(_height);
}

eBox3* eCylinderShape::getBox(eBox3* result) const {
  const ePoint3 half(_radius, _radius, _height / 2);
  *result = {_position - half, _position + half};
  return result;
}

void eOBoxShape::serialize(eArchive& ar) {
  ar.serialize(_centre);
  ar.serialize(_size);
  ar.serialize(_rotation);
}

eBox3* eOBoxShape::getBox(eBox3* result) const {
  *result = {_centre - _size / 2, _centre + _size / 2};
  return result;
}

void eSphereShape::serialize(eArchive& ar) {
  ar.serialize(_centre);
  ar.serialize(_radius);
}

eBox3* eSphereShape::getBox(eBox3* result) const {
  const ePoint3 r(_radius, _radius, _radius);
  *result = {_centre - r, _centre + r};
  return result;
}
