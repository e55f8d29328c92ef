#pragma once
// Shared pieces of the morph and skin tests: small sets and targets with
// recognisable values.
#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/death_output.h"
#include "anim/MorpherMod.h"
#include "core/lang/GeoArray.h"
#include "scene/GeoSet.h"
#include "tests/scene/geometry_fixtures.h"
#include "tests/scene/scene_draw_support.h"

namespace deformtest {

// n four-float elements, element i = (base + i, 2 base, 3 base, w).
inline eRef<eGeoArray<ePoint4>> points(int32_t n, float base, float w = 1) {
  eRef<eGeoArray<ePoint4>> a = new e3fXArray(n);
  for (int32_t i = 0; i < n; ++i) a->data[i] = ePoint4(base + float(i), 2 * base, 3 * base, w);
  return a;
}

// A set of n vertices with positions and normals.
inline eRef<eGeoSet> pointSet(int32_t n) {
  eRef<eGeoSet> set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_NORMALS);
  set->setVertexCount(n);
  for (int32_t i = 0; i < n; ++i) {
    set->_positions[0]->data[i] = ePoint4(-1, -1, -1, -1);
    set->_normals[0]->data[i] = ePoint4(-1, -1, -1, -1);
  }
  return set;
}

// Target k of n vertices: positions points(n, k), normals points(n, 10 k, 0).
inline eRef<eMorpherTarget> target(int32_t n, float k) {
  return new eMorpherTarget(points(n, k), points(n, 10 * k, 0));
}

// Morphs read the current scene's time and the draw context's frame number.
using DeformTest = SceneDrawTest;


}  // namespace deformtest
