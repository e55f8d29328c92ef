#include "collision/BoxTree.h"

#include <GL/gl.h>

#include <ostream>
#include <utility>

#include "core/math/MathText.h"
#include "render/DebugDraw.h"
#include "scene/GeoSet.h"

int32_t abbDrawLevel = 0;

namespace {

constexpr uint32_t kTriangleBits = ~(eABB::kLeaf | eABB::kReversed);
// Past this many levels the build halves ranges by list order, which adds at
// most 31 levels more: every built tree fits the walk's stack.
constexpr int32_t kMidpointSplitDepth = 1000;
static_assert(kMidpointSplitDepth + 32 <= eGeoSet::kMaxABBDepth);

eBox3 grown(const eBox3& box, float by) {
  return {box.min - ePoint3(by, by, by), box.max + ePoint3(by, by, by)};
}

float component(const ePoint3& p, int32_t axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// x first; y and z only when strictly longer.
int32_t longestAxis(const eBox3& box) {
  const ePoint3 size = box.max - box.min;
  int32_t axis = 0;
  if (size.y > component(size, axis)) axis = 1;
  if (size.z > component(size, axis)) axis = 2;
  return axis;
}

class Builder {
 public:
  Builder(const eGeoSet& set, uint32_t* list, eABB* nodes) : _set(set), _list(list), _nodes(nodes) {}

  // The child reference of positions lo..hi of the triangle list.
  int32_t build(int32_t lo, int32_t hi, int32_t depth) {
    if (lo == hi) return int32_t(_list[lo] | eABB::kLeaf);
    const eBox3 box = getRangeBox(lo, hi);
    const int32_t node = _counter++;
    const eBox3 outer = grown(box, 1);
    _nodes[node].min = outer.min;
    _nodes[node].max = outer.max;
    const int32_t mid = depth < kMidpointSplitDepth ? splitRange(lo, hi, box) : (lo + hi) / 2;
    _nodes[node].first = build(lo, mid, depth + 1);
    _nodes[node].second = build(mid + 1, hi, depth + 1);
    return node;
  }

 private:
  eBox3 getRangeBox(int32_t lo, int32_t hi) const {
    eBox3 box = getTriangleBox(_set, _list[lo]);
    for (int32_t k = lo + 1; k <= hi; ++k) {
      const eBox3 b = getTriangleBox(_set, _list[k]);
      box.min = pointMin(box.min, b.min);
      box.max = pointMax(box.max, b.max);
    }
    return box;
  }

  // A triangle is placed by the centre of its box.
  bool isBeyondSplit(uint32_t ref, int32_t axis, float plane) const {
    const eBox3 b = getTriangleBox(_set, ref);
    return (component(b.min, axis) + component(b.max, axis)) * 0.5f > plane;
  }

  // Moves the triangles beyond the midpoint of the longest axis to the end
  // and returns the last position of the first half; when all fall on one
  // side the range is halved by order.
  int32_t splitRange(int32_t lo, int32_t hi, const eBox3& box) {
    const int32_t axis = longestAxis(box);
    const float plane = (component(box.min, axis) + component(box.max, axis)) * 0.5f;
    int32_t l = lo, j = hi, left = 0, right = 0;
    while (l < j) {
      if (isBeyondSplit(_list[l], axis, plane)) {
        std::swap(_list[l], _list[j]);
        --j;
        ++right;
      } else {
        ++left;
        ++l;
      }
    }
    return left && right ? j : (lo + hi) / 2;
  }

  const eGeoSet& _set;
  uint32_t* _list;
  eABB* _nodes;
  int32_t _counter = 0;
};

}  // namespace

void fetchTriangle(const eGeoSet& set, uint32_t ref, ePoint3 out[3]) {
  const int32_t a = int32_t(ref & kTriangleBits);
  const bool reversed = ref & eABB::kReversed;
  const ePoint4* p = set.positions()->data;
  out[0] = p[set.entry(a)].xyz();
  out[1] = p[set.entry(a + (reversed ? 2 : 1))].xyz();
  out[2] = p[set.entry(a + (reversed ? 1 : 2))].xyz();
}

eBox3 getTriangleBox(const eGeoSet& set, uint32_t ref) {
  ePoint3 v[3];
  fetchTriangle(set, ref, v);
  return grown({pointMin(pointMin(v[0], v[1]), v[2]), pointMax(pointMax(v[0], v[1]), v[2])}, 1);
}

void buildABBTree(eGeoSet* set) {
  eRef<eGeoArray<uint32_t>> list = set->getTriangleList();
  const int32_t n = list->count;
  if (n < 2 || !set->positions()) {
    set->setBoxTree(nullptr);
    return;
  }
  eRef<eGeoArray<eABB>> tree = new eGeoArray<eABB>(n - 1);
  Builder(*set, list->data, tree->data).build(0, n - 1, 1);
  set->setBoxTree(tree);
}

void dumpABBTree(const eGeoSet& set, std::ostream& os) {
  const eGeoArray<eABB>* tree = set._boxTree;
  const int32_t count = tree ? tree->count : 0;
  os << "ab length : " << count << "\n";
  for (int32_t i = 0; i < count; ++i) {
    const eABB& node = tree->data[i];
    os << "i: " << i;
    const auto child = [&os](int32_t c, const char* leaf, const char* inner) {
      if (uint32_t(c) & eABB::kLeaf)
        os << leaf << (uint32_t(c) & ~eABB::kLeaf);
      else
        os << inner << c;
    };
    child(node.first, " LTRI: ", "    l: ");
    child(node.second, " RTRI: ", "    r: ");
    os << "|" << eBox3{node.min, node.max} << "\n";
  }
}

void drawABBLevel(const eGeoSet& set) {
  const eGeoArray<eABB>* tree = set._boxTree;
  if (!tree || tree->count < 1) return;
  // Entries (node, depth); a built or loaded tree is at most kMaxABBDepth deep.
  std::pair<int32_t, int32_t> stack[eGeoSet::kMaxABBDepth];
  int32_t top = 0;
  stack[top++] = {0, 0};
  while (top > 0) {
    const auto [index, depth] = stack[--top];
    const eABB& node = tree->data[index];
    if (depth == abbDrawLevel) {
      glColor3f(0.8f, 0, 0);
      drawBox({node.min, node.max}, false);
      glColor3f(0, 0.8f, 0);
      for (const int32_t c : {node.first, node.second})
        if (uint32_t(c) & eABB::kLeaf) drawBox(getTriangleBox(set, uint32_t(c)), false);
      continue;
    }
    for (const int32_t c : {node.second, node.first})
      if (!(uint32_t(c) & eABB::kLeaf) && top < eGeoSet::kMaxABBDepth) stack[top++] = {c, depth + 1};
  }
}
