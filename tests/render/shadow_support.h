#pragma once
// Meshes built in code for the shadow tests.
#include <cmath>
#include <vector>

#include "anim/PhyTriMesh.h"
#include "core/lang/GeoArray.h"
#include "scene/GeoSet.h"
#include "scene/Group.h"
#include "scene/TriMesh.h"

namespace shadowtest {

// An indexed set of the positions (w 1), unit normals along +z and the
// entries (strips when lengths are given).
inline eRef<eGeoSet> indexedSet(const std::vector<ePoint3>& positions, const std::vector<uint16_t>& entries,
                                const std::vector<uint16_t>& lengths = {}) {
  eRef<eGeoSet> set = new eGeoSet;
  set->beginEdit(eGeoSet::HAS_POSITIONS | eGeoSet::HAS_NORMALS);
  set->setVertexCount(int32_t(positions.size()));
  for (size_t v = 0; v < positions.size(); ++v) {
    set->_positions[0]->data[v] = ePoint4(positions[v], 1);
    set->_normals[0]->data[v] = ePoint4(0, 0, 1, 0);
  }
  set->_indices = new eGeoArray<uint16_t>(int32_t(entries.size()));
  for (size_t k = 0; k < entries.size(); ++k) set->_indices->data[k] = entries[k];
  if (!lengths.empty()) {
    set->_stripLengths = new eGeoArray<uint16_t>(int32_t(lengths.size()));
    for (size_t s = 0; s < lengths.size(); ++s) set->_stripLengths->data[s] = lengths[s];
  }
  return set;
}

// A closed box of 12 outward-wound triangles with its corners repeated per
// face (24 vertices), centred at c with half size h.
inline eRef<eGeoSet> boxSet(const ePoint3& c = ePoint3(0, 0, 0), float h = 0.5f) {
  static const int kFaces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
  std::vector<ePoint3> positions;
  std::vector<uint16_t> entries;
  for (int f = 0; f < 6; ++f) {
    for (int k = 0; k < 4; ++k) {
      const int corner = kFaces[f][k];
      positions.push_back(c + ePoint3((corner & 1) ? h : -h, (corner & 2) ? h : -h, (corner & 4) ? h : -h));
    }
    const uint16_t v = uint16_t(4 * f);
    for (uint16_t e : {v, uint16_t(v + 1), uint16_t(v + 2), v, uint16_t(v + 2), uint16_t(v + 3)}) entries.push_back(e);
  }
  return indexedSet(positions, entries);
}

// A flat disc of n rim vertices in the plane z, facing +z, as one strip
// zig-zagging across it.
inline eRef<eGeoSet> discStrip(int n, float radius, float z = 0) {
  std::vector<ePoint3> rim;
  for (int k = 0; k < n; ++k) {
    const float angle = -float(k) * 6.2831855f / float(n);
    rim.push_back(ePoint3(radius * std::cos(angle), radius * std::sin(angle), z));
  }
  std::vector<uint16_t> entries;
  for (int lo = 0, hi = n - 1; lo <= hi;) {
    entries.push_back(uint16_t(lo++));
    if (lo <= hi) entries.push_back(uint16_t(hi--));
  }
  return indexedSet(rim, entries, {uint16_t(entries.size())});
}

// A mesh node drawing the set, under the parent.
inline eTriMesh* meshOf(eGeoSet* set, eGroup* parent, const char* name = "caster") {
  eTriMesh* mesh = new eTriMesh(eString(name), parent, nullptr, eBox3{{-1, -1, -1}, {1, 1, 1}});
  mesh->setGeoSet(set);
  return mesh;
}

// A skin of the mesh's set with every vertex wholly on bone 0, its bind pose
// the set's current positions, installed as the set's modifier.
inline eRef<ePhyTriMesh> rigidSkin(eTriMesh* mesh) {
  eGeoSet* set = mesh->getGeoSet();
  eRef<ePhyTriMesh> skin = new ePhyTriMesh(mesh, set);
  skin->_bindPositions = new e3fXArray(set->_vertexCount);
  for (int32_t v = 0; v < set->_vertexCount; ++v) {
    ePhyVertex& p = skin->_skinVertices->data[v];
    p = ePhyVertex();
    p.bone[1] = p.bone[2] = ePhyTriMesh::kNoBone;
    p.influences = 1;
    p.weight[0] = 1;
    skin->_bindPositions->data[v] = set->positions()->data[v];
  }
  set->setModifier(skin);
  return skin;
}

}  // namespace shadowtest
