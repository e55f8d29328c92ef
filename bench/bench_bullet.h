#pragma once
// The benchmarks' level as Bullet sees it: the same vertices (read in place
// from the geometry set) and a trivial index list, ready for a quantized BVH.
#include <btBulletCollisionCommon.h>

#include <vector>

#include "scene/GeoSet.h"

class BulletLevel {
 public:
  explicit BulletLevel(const eGeoSet& set) : _indices(static_cast<size_t>(set._vertexCount)) {
    for (size_t i = 0; i < _indices.size(); ++i) _indices[i] = int(i);
    btIndexedMesh part;
    part.m_numTriangles = set._vertexCount / 3;
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(_indices.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = set._vertexCount;
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(set._positions[0]->data);
    part.m_vertexStride = sizeof(ePoint4);
    part.m_vertexType = PHY_FLOAT;
    _array.addIndexedMesh(part, PHY_INTEGER);
  }
  BulletLevel(const BulletLevel&) = delete;
  BulletLevel& operator=(const BulletLevel&) = delete;

  // The array the shape reads; it must outlive the shape.
  btTriangleIndexVertexArray* array() { return &_array; }

 private:
  std::vector<int> _indices;
  btTriangleIndexVertexArray _array;
};
