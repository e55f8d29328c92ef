#pragma once
// The archived collision shapes (eCylinderShape, eOBoxShape, eSphereShape, with
// their archive records). Each reports the axis-aligned box of its unrotated
// form in its own space; the rotations are kept for the queries that orient the
// shape themselves. The debug draw's cylinder record is eWireCylinder.
#include "core/math/Point.h"
#include "core/math/Quat.h"
#include "scene/Primitive.h"

// Vertical, centred on its position.
class eCylinderShape : public ePrimitive {
  E_DECLARE_CLASS(eCylinderShape);

 public:
  eCylinderShape() = default;
  eCylinderShape(float radius, float height) : _height(height), _radius(radius) {}
  eCylinderShape(float radius, float height, const ePoint3& position)
      : _height(height), _radius(radius), _position(position) {}

  // Position, rotation x, y, z, w, radius, height (36 bytes).
  void serialize(eArchive& ar) override;
  eBox3* getBox(eBox3* result) const override;

  float _height = 0;
  float _radius = 0;
  eQuat _rotation = eQuat::identity();
  ePoint3 _position;
};

class eOBoxShape : public ePrimitive {
  E_DECLARE_CLASS(eOBoxShape);

 public:
  // Centre, size, rotation x, y, z, w (40 bytes).
  void serialize(eArchive& ar) override;
  eBox3* getBox(eBox3* result) const override;

  ePoint3 _centre;
  ePoint3 _size;  // full edge lengths
  eQuat _rotation = eQuat::identity();
};

class eSphereShape : public ePrimitive {
  E_DECLARE_CLASS(eSphereShape);

 public:
  // Centre, radius (16 bytes).
  void serialize(eArchive& ar) override;
  eBox3* getBox(eBox3* result) const override;

  float _radius = 0;
  ePoint3 _centre;
};
