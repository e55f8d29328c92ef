#pragma once
// Triangle meshes that build their vertex data in code: textured rectangles
// for the user interface and run-time effects, single triangles and boxes.
// They are stored in archives as plain triangle meshes.
#include "scene/TriMesh.h"

namespace egeo {

// A rectangle of half-extents a and b through the origin, perpendicular to
// axis 0 (X), 1 (Y) or 2 (Z).
class Plane : public eTriMesh {
 public:
  Plane(const eString& name, eGroup* parent, eMaterial* material, float a, float b, bool colours,
        int32_t texSets, int32_t axis);
};

// The first triangle of that rectangle.
class Tri : public eTriMesh {
 public:
  Tri(const eString& name, eGroup* parent, eMaterial* material, float a, float b, bool colours,
      int32_t texSets, int32_t axis);
};

// A closed box with the given min and max.
class Box : public eTriMesh {
 public:
  Box(const eString& name, eGroup* parent, eMaterial* material, const eBox3& box);
};

}  // namespace egeo
