#pragma once
// Turns an indexed triangle list into triangle strips of at most 200
// vertices. Each strip grows forward, then backward, from a start triangle;
// the three rotations of every start triangle are tried and the one covering
// most triangles is kept. Only consistently wound neighbours are joined, so
// every strip triangle keeps the orientation it has in the list.
#include <cstdint>

#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/lang/TArray.h"

// One triangle of the stripifier's input: whether a strip holds it, and the
// triangles sharing a vertex with it, in ascending order.
struct eTriStripRecord {
  uint8_t used = 0;
  TArray<int32_t> neighbours;
};
// The record holds its neighbour array by pointer, so it moves by byte copy.
template <>
struct eRelocatable<eTriStripRecord> : std::true_type {};

class eTriStripifier {
 public:
  static constexpr int32_t kMaxVertices = 200;

  class Strip : public eRefCounter {
   public:
    int32_t length = 3;
    int32_t prepended = 0;
    // A ring: vertex j of the strip is slot (j - prepended + 200) mod 200.
    uint16_t vertices[kMaxVertices] = {};
    int32_t triangleCount = 0;
    int32_t triangles[kMaxVertices - 2] = {};

    uint16_t vertex(int32_t j) const { return vertices[(j - prepended + kMaxVertices) % kMaxVertices]; }
  };

  using TriangleRecord = eTriStripRecord;

  const uint16_t* _triangles;  // three indices per triangle, not owned
  int32_t _triangleCount;
  TArray<TriangleRecord> _records;
  int32_t _total = 0;
  TArray<eRef<Strip>> _strips;

  eTriStripifier(const uint16_t* triangles, int32_t triangleCount)
      : _triangles(triangles), _triangleCount(triangleCount) {}

  void run();
  eRef<Strip> main(int32_t start, int32_t rotation);
  void buildNeighbours();
  static bool shareVertex(const uint16_t* a, const uint16_t* b);

 private:
  uint16_t corner(int32_t triangle, int32_t k) const { return _triangles[3 * triangle + k % 3]; }
  void setUsed(const Strip& strip, uint8_t used);
};
