// libFuzzer target: a geometry set with a box tree read from a memory image,
// then walked by a box query and clipped segments. A damaged tree must end in
// the loader's fatal routine, never in the walk.
#include <cstddef>
#include <cstdint>

#include "collision/BoxTree.h"
#include "collision/IsectAction.h"
#include "core/io/Archive.h"
#include "fuzz/fuzz_support.h"
#include "scene/TriMesh.h"

namespace {

// The loaded set's own box as the query box: every node and triangle whose
// box reaches into it is visited; each tested triangle clips a segment.
class WholeBoxQuery : public eIsectAction {
 public:
  explicit WholeBoxQuery(const eBox3& box) : _box(box) {}
  void getWorldBox(eBox3& out) override { out = _box; }
  int32_t processTri(eTriMesh* mesh, int32_t a, int32_t, int32_t) override {
    const eBox3 box = getTriangleBox(*mesh->getGeoSet(), uint32_t(a));
    ePoint3 at;
    clipSegmentToBox(_box.min, box.max, box, at);
    return 0;
  }

 private:
  eBox3 _box;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  return fuzzOneInput([&] {
    eObject* root = eArchive::loadObject(eArchiveImage{data, int32_t(size)}, 84, 137);
    eRef<eRefCounter> drop = eKindCast<eRefCounter>(root);
    if (!drop) {
      delete root;
      return;
    }
    // A mesh, or a bare set given a mesh.
    eRef<eTriMesh> mesh = eKindCast<eTriMesh>(root);
    if (eGeoSet* bare = eKindCast<eGeoSet>(root)) {
      mesh = new eTriMesh;
      mesh->setGeoSet(bare);
    }
    eGeoSet* set = mesh ? mesh->getGeoSet() : nullptr;
    if (!set) return;
    mesh->setFlags(NF_DEFAULT);
    mesh->_noCollide = 0;
    eBox3 box;
    set->computeBox(box);
    WholeBoxQuery query(box);
    query._findAll = 1;
    mesh->accept(&query);
    ePoint3 at;
    clipSegmentToBox(box.max + ePoint3(1, 1, 1), box.min, box, at);
  });
}
