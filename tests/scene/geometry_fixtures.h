/*
 * Builds inputs for the geometry tests by hand. Bytes assembles a little-endian archive image word
 * by word and loads one object from it. array and indices fill new geometry arrays from brace
 * lists, and lineSet makes a position-only set whose vertex k lies at x = k. indexList reads a
 * set's indices back into a vector, and colouredQuad turns a plane mesh into a moved square of one
 * colour. A Bytes value starts with its header, and its later put calls must follow the order in
 * which the loader reads the fields.
 */
#pragma once
// Helpers of the geometry tests: hand-made archive bytes, small sets and a
// draw context over the test window.
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "tests/support/death_output.h"
#include "core/io/Archive.h"
#include "core/lang/GeoArray.h"
#include "tests/support/archive_bytes.h"
#include "scene/GeoSet.h"
#include "scene/ProcGeo.h"

namespace geotest {

struct Bytes {
  std::vector<uint8_t> b;

  // The header is a fixed leading word, the version and an entry count; the version decides which
  // fields the loader expects further on.
  explicit Bytes(int32_t version, int32_t entries = 16) {
    put(0x78697262);
    put(uint32_t(version));
    put(uint32_t(entries));
  }
  Bytes& put(uint32_t v) {
    // Least significant byte first, so put(0x01020304) appends 04 03 02 01.
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
    return *this;
  }
  Bytes& putShort(uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
    return *this;
  }
  Bytes& putFloat(float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return put(v);
  }
  // null writes the word 1 and object writes the word 0 followed by a class id: the two markers
  // the loader reads wherever an object reference stands.
  Bytes& null() { return put(1); }
  Bytes& object(uint32_t classId) { return put(0).put(classId); }
  eObject* load() const { return eArchive::loadObject(eArchiveImage{b.data(), int32_t(b.size())}, 84, 137); }
};

template <class T>
eGeoArray<T>* array(std::initializer_list<T> values) {
  auto* a = new eGeoArray<T>(int32_t(values.size()));
  int32_t i = 0;
  for (const T& v : values) a->data[i++] = v;
  return a;
}

inline eGeoArray<uint16_t>* indices(std::initializer_list<uint16_t> values) { return array<uint16_t>(values); }

// A set of n positions (k, 0, 0) with the given indices and strips.
inline eGeoSet* lineSet(int32_t n, eGeoArray<uint16_t>* idx = nullptr, eGeoArray<uint16_t>* strips = nullptr) {
  eGeoSet* set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS);
  set->setVertexCount(n);
  // The fourth component is 1 and x is the vertex number, so lineSet(3) gives x values 0, 1 and 2.
  for (int32_t k = 0; k < n; ++k) set->_positions[0]->data[k] = ePoint4(float(k), 0, 0, 1);
  // The index and strip arrays are stored as passed, with no check against n.
  set->_indices = idx;
  set->_stripLengths = strips;
  return set;
}

inline std::vector<int> indexList(const eGeoSet& set) {
  std::vector<int> v;
  if (set._indices)
    for (int32_t k = 0; k < set._indices->count; ++k) v.push_back(set._indices->data[k]);
  return v;
}


// A square of half size `half` facing z, moved by `offset`, in the colour of
// its vertices.
inline eTriMesh* colouredQuad(const char* name, eGroup* parent, eMaterial* material, float half,
                              const ePoint3& offset, const ePoint4& colour) {
  eTriMesh* t = new egeo::Plane(eString(name), parent, material, half, half, false, 1, 2);
  eSRP moved = eSRP::identity();
  moved.position = offset;
  eGeoSet* set = t->getGeoSet();
  set->transform(moved);
  // The offset is applied first; beginEdit with HAS_COLORS then provides the colour array that the
  // loop fills for every vertex before endEdit.
  set->beginEdit(eGeoSet::HAS_COLORS);
  for (int32_t i = 0; i < set->_colors->count; ++i) set->_colors->data[i] = colour;
  set->endEdit();
  t->invalidateBox();
  return t;
}

}  // namespace geotest
