/*
 * Builds procedural triangle meshes in code. Each constructor starts its eTriMesh with a small
 * placeholder box, creates a new eGeoSet, attaches it to the mesh, and then fills the vertex
 * arrays between beginEdit and endEdit. Plane and Tri share buildRectangle, which turns each
 * corner number into a point through planeCorner. Box writes its 36 vertices itself. No vertex is
 * shared: index v always names vertex v.
 */
#include "scene/ProcGeo.h"

namespace egeo {
namespace {

// The collision box procedural meshes start with; their first update fits it.
constexpr eBox3 kStartBox{{0, 0, 0}, {0.1f, 0.1f, 0.1f}};

// Corners c0..c3 of the rectangle for each axis.
ePoint4 planeCorner(int32_t corner, float a, float b, int32_t axis) {
  // Bit 0 of the corner picks +a over -a, and bit 1 picks -b over +b. For example, corner 0 gives
  // (-a, b) and corner 3 gives (a, -b).
  const float u = (corner & 1) ? a : -a;
  const float v = (corner & 2) ? -b : b;
  // Axis 0 places u and v in Y and Z, and axis 1 places them in X and Z. Any other value places
  // them in X and Y.
  switch (axis) {
    case 0:
      return {0, u, v, 1};
    case 1:
      return {u, 0, v, 1};
    default:
      return {u, v, 0, 1};
  }
}

// Fills set with the given corners of the rectangle, in order.
void buildRectangle(eTriMesh& mesh, float a, float b, bool colours, int32_t texSets, int32_t axis,
                    const int32_t* corners, int32_t count) {
  static const ePoint2 texCoords[4] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
  static const ePoint4 cornerColours[4] = {{1, 0, 0, 1}, {1, 1, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}};
  // The normal points along the positive axis. As in planeCorner, any axis other than 0 or 1 means
  // Z.
  const ePoint4 normal = axis == 0 ? ePoint4(1, 0, 0, 0) : axis == 1 ? ePoint4(0, 1, 0, 0) : ePoint4(0, 0, 1, 0);
  eGeoSet* set = new eGeoSet;
  mesh.setGeoSet(set);
  set->truncateTexCoordSets(texSets);
  set->beginEdit(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_NORMALS | eGeoSet::HAS_TEXCOORDS | eGeoSet::HAS_BOX_TREE |
                 (colours ? uint32_t(eGeoSet::HAS_COLORS) : 0u));
  set->setVertexCount(count);
  // Every three entries of corners make one triangle, so 6 corners give 2 triangles and 3 give 1.
  set->setTriangleCount(count / 3);
  for (int32_t v = 0; v < count; ++v) {
    const int32_t c = corners[v];
    set->_positions[0]->data[v] = planeCorner(c, a, b, axis);
    set->_normals[0]->data[v] = normal;
    // The same coordinates go to each of the set's _texSetCount sets.
    for (int32_t s = 0; s < set->_texSetCount; ++s) set->_texCoords[s]->data[v] = texCoords[c];
    // Colours follow the corner, not the vertex, so both copies of c0 and of c3 in a Plane get the
    // same colour.
    if (colours) set->_colors->data[v] = cornerColours[c];
    set->_indices->data[v] = uint16_t(v);
  }
  set->endEdit();
}

}  // namespace

Plane::Plane(const eString& name, eGroup* parent, eMaterial* material, float a, float b, bool colours,
             int32_t texSets, int32_t axis)
    : eTriMesh(name, parent, material, kStartBox) {
  // Triangles (c0, c2, c3) and (c3, c1, c0).
  static const int32_t corners[6] = {0, 2, 3, 3, 1, 0};
  buildRectangle(*this, a, b, colours, texSets, axis, corners, 6);
}

Tri::Tri(const eString& name, eGroup* parent, eMaterial* material, float a, float b, bool colours,
         int32_t texSets, int32_t axis)
    : eTriMesh(name, parent, material, kStartBox) {
  // Only the first triangle of the Plane's corner list is used, so the triangle covers half the
  // rectangle.
  static const int32_t corners[3] = {0, 2, 3};
  buildRectangle(*this, a, b, colours, texSets, axis, corners, 3);
}

Box::Box(const eString& name, eGroup* parent, eMaterial* material, const eBox3& box)
    : eTriMesh(name, parent, material, kStartBox) {
  // L0..L7 as box corners (bit 0 max.x, bit 1 max.y, bit 2 max.z).
  static const int32_t points[8] = {2, 3, 6, 7, 0, 1, 4, 5};
  // Each consecutive pair of triangles covers one face, giving six faces from twelve triangles.
  static const int32_t triangles[12][3] = {{0, 2, 3}, {3, 1, 0}, {4, 5, 7}, {7, 6, 4}, {0, 1, 5}, {5, 4, 0},
                                           {1, 3, 7}, {7, 5, 1}, {3, 2, 6}, {6, 7, 3}, {2, 0, 4}, {4, 6, 2}};
  static const ePoint2 first[3] = {{1, 0}, {1, 1}, {0, 1}};
  static const ePoint2 second[3] = {{0, 1}, {0, 0}, {1, 0}};
  static const ePoint2 firstOthers[3] = {{0, 0}, {1, 0}, {1, 1}};
  static const ePoint2 secondOthers[3] = {{1, 1}, {0, 1}, {0, 0}};
  eGeoSet* set = new eGeoSet;
  setGeoSet(set);
  set->beginEdit(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_TEXCOORDS | eGeoSet::HAS_BOX_TREE);
  // Twelve unshared triangles need 36 vertices. Unlike the rectangles, the box has no normals or
  // colours.
  set->setVertexCount(36);
  set->setTriangleCount(12);
  for (int32_t t = 0; t < 12; ++t) {
    // The face y = max maps its texture differently from the other five.
    const ePoint2* uv = t == 0 ? first : t == 1 ? second : (t & 1) ? secondOthers : firstOthers;
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t v = 3 * t + k;
      // The L number is first mapped to a box corner number, and getCorner then gives that corner
      // of box. w = 1 marks it as a point.
      set->_positions[0]->data[v] = ePoint4(box.getCorner(points[triangles[t][k]]), 1);
      set->_texCoords[0]->data[v] = uv[k];
      set->_indices->data[v] = uint16_t(v);
    }
  }
  set->endEdit();
}

}  // namespace egeo
