#include "collision/TightTree.h"

#include <cmath>
#include <memory>

#include "collision/BoxTree.h"
#include "scene/GeoSet.h"

namespace {

constexpr float kGridSteps = 65535;

float component(const ePoint3& p, int32_t axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// Room for rounding: a crossing point is computed, not exact, and may fall
// just outside its triangle's vertex box.
eBox3 widened(const eBox3& box) {
  float size = 1;
  for (const float c : {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z})
    size = std::fmax(size, std::fabs(c));
  const float by = size * 1e-5f;
  return {box.min - ePoint3(by, by, by), box.max + ePoint3(by, by, by)};
}

eBox3 merged(const eBox3& a, const eBox3& b) { return {pointMin(a.min, b.min), pointMax(a.max, b.max)}; }

// A grid step at or below (up: at or above) the coordinate; one step more
// covers the rounding of the scaling.
uint16_t toGrid(const eTightTree& tight, float c, int32_t axis, bool up) {
  const float at = (c - component(tight.origin, axis)) * component(tight.scale, axis);
  if (up) {
    const float step = std::ceil(at) + 1;
    return step < 0 ? 0 : step < kGridSteps ? uint16_t(step) : uint16_t(kGridSteps);
  }
  const float step = std::floor(at) - 1;
  return step > kGridSteps ? uint16_t(kGridSteps) : step > 0 ? uint16_t(step) : 0;
}

}  // namespace

void deriveTightTree(eGeoSet* set) {
  set->_tightTree.reset();
  const eGeoArray<eABB>* tree = set->_boxTree;
  const eGeoArray<ePoint4>* positions = set->positions();
  if (!tree || tree->count < 1 || !positions) return;
  const int64_t entries = set->_indices ? set->_indices->count : set->_vertexCount;
  auto usable = [&](uint32_t ref) {
    const int64_t a = ref & ~(eABB::kLeaf | eABB::kReversed);
    if (a + 2 >= entries) return false;
    for (int64_t k = a; k <= a + 2; ++k)
      if (set->entry(int32_t(k)) >= positions->count) return false;
    return true;
  };
  auto childOf = [tree](int32_t node, int32_t k) {
    return uint32_t(k == 0 ? tree->data[node].first : tree->data[node].second);
  };
  // The tight box of each child of each stored node. Children follow their
  // parents: from the last node back, a child's box is known when its
  // parent's is made.
  std::vector<eBox3> boxes(2 * size_t(tree->count));
  for (int32_t i = tree->count - 1; i >= 0; --i)
    for (int32_t k = 0; k < 2; ++k) {
      const uint32_t c = childOf(i, k);
      eBox3& box = boxes[2 * size_t(i) + size_t(k)];
      if (c & eABB::kLeaf) {
        if (!usable(c)) return;
        ePoint3 v[3];
        fetchTriangle(*set, c, v);
        box = widened({pointMin(pointMin(v[0], v[1]), v[2]), pointMax(pointMax(v[0], v[1]), v[2])});
      } else {
        if (int32_t(c) <= i || int32_t(c) >= tree->count) return;
        box = merged(boxes[2 * size_t(c)], boxes[2 * size_t(c) + 1]);
      }
    }
  const eBox3 all = merged(boxes[0], boxes[1]);
  const ePoint3 size = all.max - all.min;
  // Vertices beyond float range have no grid.
  for (const float c : {all.min.x, all.min.y, all.min.z, size.x, size.y, size.z})
    if (!std::isfinite(c)) return;
  auto tight = std::make_shared<eTightTree>();
  tight->origin = all.min;
  tight->scale = {kGridSteps / size.x, kGridSteps / size.y, kGridSteps / size.z};
  // Nodes in the order the walk first reaches them, each placed in its
  // parent's slot: a stored node, its depth, and where it goes.
  struct Pending {
    int32_t stored, depth;
    uint32_t parent, slot;
  };
  std::vector<Pending> pending{{0, 1, 0, 0}};
  while (!pending.empty()) {
    const Pending at = pending.back();
    pending.pop_back();
    const uint32_t index = uint32_t(tight->nodes.size());
    // A node reached twice would be copied twice: that is no tree.
    if (at.depth > eGeoSet::kMaxABBDepth || int32_t(index) >= tree->count) return;
    if (index > 0) tight->nodes[at.parent].child[at.slot] = index;
    eTightNode node{};
    // Slots 0 and 1 take the first child's half, 2 and 3 the second's.
    Pending inner[4];
    int32_t innerCount = 0;
    auto place = [&](uint32_t slot, uint32_t c, const eBox3& box) {
      node.child[slot] = c;
      for (int32_t axis = 0; axis < 3; ++axis) {
        node.low[axis][slot] = toGrid(*tight, component(box.min, axis), axis, false);
        node.high[axis][slot] = toGrid(*tight, component(box.max, axis), axis, true);
      }
    };
    for (int32_t k = 0; k < 2; ++k) {
      const uint32_t c = childOf(at.stored, k);
      if (c & eABB::kLeaf) {
        place(uint32_t(2 * k), c, boxes[2 * size_t(at.stored) + size_t(k)]);
        continue;
      }
      for (int32_t j = 0; j < 2; ++j) {
        const uint32_t g = childOf(int32_t(c), j), slot = uint32_t(2 * k + j);
        place(slot, g, boxes[2 * size_t(c) + size_t(j)]);
        if (!(g & eABB::kLeaf)) inner[innerCount++] = {int32_t(g), at.depth + 2, index, slot};
      }
    }
    tight->nodes.push_back(node);
    // The first slot's node is made next, right after this one.
    while (innerCount > 0) pending.push_back(inner[--innerCount]);
  }
  tight->nodes.shrink_to_fit();
  tight->tree = set->_boxTree;
  tight->positions = set->positions();
  tight->indices = set->_indices;
  set->_tightTree = std::move(tight);
}

const eTightTree* currentTightTree(const eGeoSet& set) {
  const eTightTree* tight = set._tightTree.get();
  if (!tight || set._modifier || (set._flags & eGeoSet::HAS_MODIFIER)) return nullptr;
  if (tight->tree != set._boxTree || tight->positions != set.positions() || tight->indices != set._indices)
    return nullptr;
  return tight;
}
