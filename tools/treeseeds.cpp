// treeseeds DIR: meshes with box trees written with the engine's own writer,
// the seed corpus of the box tree fuzz target (fuzz/corpus/boxtree): a
// terrain grid, an indexed strip, a skewed mesh and trees with damaged
// children.
#include <cstdio>
#include <string>

#include "collision/BoxTree.h"
#include "core/io/Archive.h"
#include "core/lang/Startup.h"
#include "scene/TriMesh.h"

namespace {

std::string g_dir;

void seed(const char* name, eObject* root) {
  eArchive ar;
  ar.beginSave(137, false);
  ar.serializeObject(&root);
  ar.SaveClose();
  const std::string path = g_dir + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(ar.data(), 1, size_t(ar.length()), f) != size_t(ar.length())) {
    std::fprintf(stderr, "treeseeds: cannot write %s\n", path.c_str());
    std::exit(1);
  }
  std::fclose(f);
}

// A mesh over n positions from at(k), with optional indices and strips.
template <class At>
eRef<eTriMesh> mesh(int32_t n, At at, eGeoArray<uint16_t>* indices = nullptr, eGeoArray<uint16_t>* strips = nullptr) {
  eRef<eTriMesh> m = new eTriMesh;
  m->setName(eString("m"));
  eGeoSet* set = new eGeoSet;
  m->setGeoSet(set);
  set->beginEdit(eGeoSet::HAS_POSITIONS);
  set->setVertexCount(n);
  for (int32_t k = 0; k < n; ++k) set->_positions[0]->data[k] = ePoint4(at(k), 1);
  set->_indices = indices;
  set->_stripLengths = strips;
  buildABBTree(set);
  return m;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: treeseeds DIR\n");
    return 2;
  }
  g_dir = argv[1];
  coreStartup();

  // A 4 by 4 terrain: plain triangles over a grid of heights.
  constexpr int32_t kSide = 4;
  eRef<eTriMesh> terrain = mesh(6 * kSide * kSide, [](int32_t k) {
    const int32_t cell = k / 6, corner = k % 6;
    static const int dx[6] = {0, 1, 0, 1, 1, 0}, dy[6] = {0, 0, 1, 0, 1, 1};
    const int32_t x = cell % kSide + dx[corner], y = cell / kSide + dy[corner];
    return ePoint3(10.0f * x, 10.0f * y, float((x * 7 + y * 3) % 5));
  });
  seed("terrain", terrain);

  // Two indexed strips.
  eGeoArray<uint16_t>* indices = new eGeoArray<uint16_t>(9);
  for (int32_t k = 0; k < 9; ++k) indices->data[k] = uint16_t((k * 4) % 9);
  eGeoArray<uint16_t>* strips = new eGeoArray<uint16_t>(2);
  strips->data[0] = 5;
  strips->data[1] = 4;
  seed("strip", mesh(9, [](int32_t k) { return ePoint3(float(k), float(k % 2), float(k % 3)); }, indices, strips));

  // Slivers that make the midpoint split peel one triangle per level.
  seed("skewed", mesh(3 * 40, [](int32_t k) {
         const int32_t t = k / 3;
         return k % 3 == 1 ? ePoint3(2000.0f - t, 0, 0) : ePoint3(2.0f * t, k % 3 == 2 ? 1.0f : 0.0f, 0);
       }));

  // Trees the loader refuses: a child pointing back, a child past the end,
  // a leaf past the vertices.
  eGeoSet* set = terrain->getGeoSet();
  const auto damaged = [&](const char* name, void (*damage)(eABB* nodes, int32_t count)) {
    buildABBTree(set);
    damage(set->_boxTree->data, set->_boxTree->count);
    seed(name, terrain);
  };
  damaged("child-back", [](eABB* nodes, int32_t) { nodes[1].first = 0; });
  damaged("child-past-end", [](eABB* nodes, int32_t count) { nodes[0].second = count; });
  damaged("leaf-past-vertices",
          [](eABB* nodes, int32_t) { nodes[0].first = int32_t(eABB::kLeaf | uint32_t(6 * kSide * kSide)); });
  return 0;
}
