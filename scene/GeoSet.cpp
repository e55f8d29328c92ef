/*
 * Edits and queries a mesh's vertex streams: it sizes the flagged arrays together, appends
 * interpolated vertices, bakes transforms, converts between indexed, plain, strip and list
 * layouts, and walks the triangles. The _flags bits choose which of the position, normal, colour
 * and texture-coordinate arrays an edit touches, and only slot 0 of positions and normals is
 * resized or rewritten here. Edits are bracketed by beginEdit, which grows any newly flagged array
 * to the vertex count, and endEdit, which rebuilds the box tree through the collision hook when
 * the set holds or wants one. Strip data is one run of index entries split by _stripLengths, and
 * each strip alternates its winding from triangle to triangle.
 */
#include "scene/GeoSet.h"

#include <cmath>

#include "core/lang/Hooks.h"
#include "core/lang/String.h"

#include "core/lang/Cloner.h"
#include "core/math/Matrix4.h"
#include "core/math/SRP.h"
#include "scene/TriStripifier.h"

// Declared zero-filled, and clone builds copies in zeroed memory, so every field a constructor
// does not set starts at zero, _listBase included: a clone compiles its own display lists.
E_DEFINE_CLASS(eGeoSet, "eGeoSet", 0x00003004, &eRefCounter::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eModifier, "eModifier", 0x00004004, &eRefCounter::typeInfo, abstract, noHandler)

int32_t eGeoSet::IC = 0;
void (*eGeoSet::buildABBTreeHook)(eGeoSet* set) = nullptr;
void (*eGeoSet::boxTreeSetHook)(eGeoSet* set) = nullptr;

namespace {

// Resizes to n keeping the first elements, creating an A when absent.
template <class A, class T>
void sizeArray(eRef<eGeoArray<T>>& ref, int32_t n) {
  // A missing array is created at full size. An existing one is resized through editableArray,
  // which gives this set its own copy first when another holder shares it.
  if (!ref)
    ref = new A(n);
  else if (ref->count != n)
    editableArray(ref)->setCount(n);
}

// Treats T as a packed run of floats starting at its x member: four for ePoint4, two for ePoint2.
// With t = 0.25 each component becomes 0.75 times a's plus 0.25 times b's, so t = 0 copies a and t
// = 1 copies b.
template <class T>
void interpolate(eGeoArray<T>* array, int32_t n, int32_t a, int32_t b, float t) {
  if (!array) return;
  T& out = array->data[n];
  const T& va = array->data[a];
  const T& vb = array->data[b];
  constexpr int kFloats = sizeof(T) / sizeof(float);
  const float* pa = &va.x;
  const float* pb = &vb.x;
  float* po = &out.x;
  for (int c = 0; c < kFloats; ++c) po[c] = pa[c] * (1 - t) + pb[c] * t;
}

}  // namespace

eGeoSet::eGeoSet() { ++IC; }

// Index, strip and colour arrays, texture sets and both box trees are shared with the source.
// Positions and normals are shared too unless a modifier rewrites them. Only slot 0 of each
// double-buffered array is carried over.
eGeoSet::eGeoSet(const eGeoSet& source, eCloner& cloner)
    : eRefCounter(source, cloner),
      _flags(source._flags),
      _vertexCount(source._vertexCount),
      _texSetCount(source._texSetCount),
      _stripLengths(source._stripLengths),
      _indices(source._indices),
      _colors(source._colors),
      _boxTree(source._boxTree),
      _tightTree(source._tightTree) {
  ++IC;
  for (int32_t i = 0; i < kMaxTexSets; ++i) {
    _texCoords[i] = source._texCoords[i];
    _texModes[i] = source._texModes[i];
  }
  // A modified set rewrites its vertices every frame: it needs its own.
  if (_flags & HAS_MODIFIER) {
    _positions[0] = cloner.cloneAs(source._positions[0].get());
    _normals[0] = cloner.cloneAs(source._normals[0].get());
  } else {
    _positions[0] = source._positions[0];
    _normals[0] = source._normals[0];
  }
  // The modifier is cloned through the same cloner, so one shared by several sets in a single
  // clone pass can map to one copy.
  _modifier = cloner.cloneAs(source._modifier.get());
}

eGeoSet::~eGeoSet() {
  deleteDisplayLists();
  --IC;
}

eObject* eGeoSet::clone(eCloner& cloner) { return new (newZeroed(sizeof(eGeoSet))) eGeoSet(*this, cloner); }

void eGeoSet::beginEdit(uint32_t flags) {
  // Flags are only added here, never removed. Calling setVertexCount with the unchanged count
  // creates any array whose flag has just been switched on.
  _flags |= flags;
  setVertexCount(_vertexCount);
}

void eGeoSet::endEdit() {
  if ((_flags & HAS_BOX_TREE) || _boxTree) buildABBTree();
}

// Only flagged streams are sized, and texture sets only up to _texSetCount (at most kMaxTexSets).
// The vertex count changes even when no array is flagged.
eGeoSet* eGeoSet::setVertexCount(int32_t n) {
  _vertexCount = n;
  if (_flags & HAS_NORMALS) sizeArray<e3fXArray>(_normals[0], n);
  if (_flags & HAS_POSITIONS) sizeArray<e3fXArray>(_positions[0], n);
  if (_flags & HAS_COLORS) sizeArray<eGeoArray<ePoint4>>(_colors, n);
  if (_flags & HAS_TEXCOORDS)
    for (int32_t i = 0; i < _texSetCount && i < kMaxTexSets; ++i) sizeArray<eGeoArray<ePoint2>>(_texCoords[i], n);
  return this;
}

// A list layout keeps three index entries per triangle, so n = 10 asks for 30 entries. The index
// array is created if it is absent.
void eGeoSet::setTriangleCount(int32_t n) { sizeArray<eGeoArray<uint16_t>>(_indices, 3 * n); }

eBox3 eGeoSet::getBox() {
  eBox3 box;
  computeBox(box);
  return box;
}

void eGeoSet::computeBox(eBox3& out) const {
  // Element 0 of the box tree is taken as the root, covering every triangle.
  if (_boxTree && _boxTree->count > 0) {
    out.min = _boxTree->data[0].min;
    out.max = _boxTree->data[0].max;
    return;
  }
  const eGeoArray<ePoint4>* p = positions();
  // Scans no further than both the position array's length and the vertex count, so a stale count
  // cannot read past the array.
  const int32_t n = p ? (p->count < _vertexCount ? p->count : _vertexCount) : 0;
  if (n <= 0) {
    // No first position to start from: the box is empty.
    out.min = ePoint3(1, 1, 1);
    out.max = ePoint3(0, 0, 0);
    return;
  }
  out.min = out.max = p->data[0].xyz();
  for (int32_t i = 1; i < n; ++i) {
    out.min = pointMin(out.min, p->data[i].xyz());
    out.max = pointMax(out.max, p->data[i].xyz());
  }
}

// A set asked for a tree gets one: without it the collision walks test its
// first triangle alone, and a level written so would let the hero through
// its floors.
void eGeoSet::buildABBTree() { E_REQUIRED_HOOK(eGeoSet::buildABBTreeHook)(this); }

// The tight tree was derived from the previous tree, so it is dropped first. The hook, when
// installed, then derives a new one from the tree just set.
void eGeoSet::setBoxTree(eGeoArray<eABB>* tree) {
  _boxTree = tree;
  _tightTree.reset();
  if (tree && boxTreeSetHook) boxTreeSetHook(this);
  if (tree)
    _flags |= HAS_BOX_TREE;
  else
    _flags &= ~HAS_BOX_TREE;
}

int32_t eGeoSet::addInterpolatedVertex(int32_t a, int32_t b, float t) {
  // The new vertex takes index n, the old count. setVertexCount runs first so that each flagged
  // array already holds slot n before it is written.
  const int32_t n = _vertexCount;
  setVertexCount(n + 1);
  if (_flags & HAS_NORMALS) interpolate(_normals[0].get(), n, a, b, t);
  if (_flags & HAS_POSITIONS) interpolate(_positions[0].get(), n, a, b, t);
  if (_flags & HAS_COLORS) interpolate(_colors.get(), n, a, b, t);
  if (_flags & HAS_TEXCOORDS)
    for (int32_t i = 0; i < _texSetCount && i < kMaxTexSets; ++i) interpolate(_texCoords[i].get(), n, a, b, t);
  return n;
}

int32_t eGeoSet::getMemorySize() {
  int32_t size = 0;
  // Sizes in bytes: 16 per four-float point, 8 per two-float texture point per set (counted from
  // set 0's length), and 2 per 16-bit index or strip length.
  if (_positions[0]) size += 16 * _positions[0]->count;
  if (_normals[0]) size += 16 * _normals[0]->count;
  if (_colors) size += 16 * _colors->count;
  if (_texCoords[0]) size += 8 * _texCoords[0]->count * _texSetCount;
  return size + 2 * indexCount() + 2 * stripCount();
}

int32_t eGeoSet::getTriangleCount() const {
  const int32_t entries = _indices ? _indices->count : _vertexCount;
  // A strip of L entries holds L minus 2 triangles, so the sum over strips is entries minus twice
  // the strip count. Example: strips of 4 and 5 entries make 9 minus 4, which is 5 triangles (2 +
  // 3).
  if (_stripLengths) return entries - 2 * _stripLengths->count;
  return entries / 3;
}

eRef<eGeoArray<uint32_t>> eGeoSet::getTriangleList() const {
  if (!_stripLengths) {
    const int32_t n = getTriangleCount();
    eRef<eGeoArray<uint32_t>> list = new eGeoArray<uint32_t>(n);
    for (int32_t i = 0; i < n; ++i) list->data[i] = uint32_t(3 * i);
    return list;
  }
  // Counted per strip first, so that strips under three entries add nothing to the list's size.
  int32_t n = 0;
  for (int32_t s = 0; s < _stripLengths->count; ++s) n += _stripLengths->data[s] > 2 ? _stripLengths->data[s] - 2 : 0;
  eRef<eGeoArray<uint32_t>> list = new eGeoArray<uint32_t>(n);
  uint32_t base = 0;
  int32_t out = 0;
  for (int32_t s = 0; s < _stripLengths->count; ++s) {
    const uint32_t length = _stripLengths->data[s];
    // Each triangle refers to its first entry. For a strip of 5 entries at base 0 the values are
    // 0, 1 with kReversed set, and 2. Odd k marks the triangles whose winding the strip flips.
    for (uint32_t k = 2; k < length; ++k) list->data[out++] = (base + k - 2) | (k & 1 ? eABB::kReversed : 0);
    base += length;
  }
  return list;
}

void eGeoSet::setModifier(eModifier* modifier) {
  _modifier = modifier;
  // The modifier flag is set whatever the argument, and nothing here clears it.
  _flags |= HAS_MODIFIER;
}

void eGeoSet::setColors(eGeoArray<ePoint4>* colors) {
  _colors = colors;
  if (colors)
    _flags |= HAS_COLORS;
  else
    _flags &= ~HAS_COLORS;
}

void eGeoSet::setNormals(eGeoArray<ePoint4>* normals) {
  // Writes the active buffer's slot, while the flag is shared by both buffers.
  _normals[_activeBuffer] = normals;
  if (normals)
    _flags |= HAS_NORMALS;
  else
    _flags &= ~HAS_NORMALS;
}

void eGeoSet::setLit(bool lit) {
  if (lit)
    _flags |= LIT;
  else
    _flags &= ~LIT;
}

void eGeoSet::truncateTexCoordSets(int32_t k) {
  // k is clamped to 0 through kMaxTexSets. Sets from k upwards are released, and a larger k leaves
  // existing arrays untouched.
  k = k < 0 ? 0 : k > kMaxTexSets ? kMaxTexSets : k;
  for (int32_t i = k; i < _texSetCount && i < kMaxTexSets; ++i) _texCoords[i] = nullptr;
  _texSetCount = k;
}

bool eGeoSet::deindex() {
  if (!_indices) return false;
  // beginEdit(0) sizes every flagged array to the vertex count before the gathers read it.
  beginEdit(0);
  const eGeoArray<uint16_t>& indices = *_indices;
  if (_flags & HAS_POSITIONS) gatherArray(_positions[0], indices);
  if (_flags & HAS_NORMALS) gatherArray(_normals[0], indices);
  if (_flags & HAS_COLORS) gatherArray(_colors, indices);
  if (_flags & HAS_TEXCOORDS)
    for (int32_t i = 0; i < _texSetCount && i < kMaxTexSets; ++i) gatherArray(_texCoords[i], indices);
  // After gathering, entry k is vertex k, so the new vertex count equals the old index count.
  _vertexCount = indices.count;
  // The modifier is handed the old indices before they are dropped, because its own per-vertex
  // data must follow the same gather.
  if (_modifier) _modifier->deindex(_indices);
  _indices = nullptr;
  endEdit();
  return true;
}

void eGeoSet::flipWinding() {
  if (!_indices || _vertexCount == 0) return;
  // Strips are first expanded into a plain list. Swapping within a strip would not flip it, since
  // its winding comes from entry order.
  if (_stripLengths) destripify();
  eGeoArray<uint16_t>* indices = editableArray(_indices);
  // Each triple (a, b, c) becomes (c, b, a), which reverses the winding while keeping the
  // vertices. A trailing partial triple is left as it is.
  for (int32_t k = 0; k + 2 < indices->count; k += 3) {
    const uint16_t a = indices->data[k];
    indices->data[k] = indices->data[k + 2];
    indices->data[k + 2] = a;
  }
}

void eGeoSet::transform(const eSRP& t) {
  const eMatrix4 m = t.getMatrix();
  beginEdit(0);
  eRef<eGeoArray<ePoint4>> p, n;
  if (_positions[0]) {
    eCloner cloner(1);
    // The arrays to transform are obtained through a cloner and then replace the set's own, so
    // other holders of the previous arrays do not see this transform.
    p = cloner.cloneAs(_positions[0].get());
  }
  if (_normals[0]) {
    eCloner cloner(1);
    n = cloner.cloneAs(_normals[0].get());
  }
  for (int32_t v = 0; v < _vertexCount; ++v) {
    if (p && v < p->count) p->data[v] = m.transform(p->data[v]);
    if (n && v < n->count) {
      ePoint4 r = m.transform(n->data[v]);
      // The length covers all four components, w included. A zero-length normal is left unscaled
      // rather than divided by zero.
      const float len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
      if (len != 0) r *= 1 / len;
      n->data[v] = r;
    }
  }
  _positions[0] = p;
  _normals[0] = n;
  // A negative scale mirrors the geometry, which reverses the apparent winding, so the indices are
  // flipped back.
  if (t.scale < 0) flipWinding();
  endEdit();
}

void eGeoSet::forEachTriangle(eTriAction& action) {
  if (_stripLengths) {
    int32_t o = 0;
    for (int32_t s = 0; s < _stripLengths->count; ++s) {
      const int32_t n = _stripLengths->data[s];
      if (n >= 3) {
        // p and q are the two entries the next triangle shares. For strip entries 0, 1, 2, 3: j =
        // 2 emits (0, 1, 2) and replaces p, giving (2, 1); j = 3 emits (2, 1, 3) and replaces q.
        // This keeps every triangle's winding consistent.
        int32_t p = entry(o), q = entry(o + 1);
        for (int32_t j = 2; j < n; ++j) {
          const int32_t r = entry(o + j);
          action.indexedTriangle(this, p, q, r);
          if (j & 1)
            q = r;
          else
            p = r;
        }
      }
      o += n;
    }
    return;
  }
  const int32_t entries = _indices ? _indices->count : _vertexCount;
  // Without strips, each consecutive triple is one triangle, read through entry, so plain sets use
  // the vertex numbers themselves.
  for (int32_t k = 0; k + 2 < entries; k += 3) action.indexedTriangle(this, entry(k), entry(k + 1), entry(k + 2));
}

void eGeoSet::stripify(eMaterial*) {
  // Works only on an indexed list layout. Plain sets and sets already in strips are left as they
  // are.
  if (!_indices || _stripLengths) return;
  beginEdit(0);
  eTriStripifier stripifier(_indices->data, getTriangleCount());
  stripifier.run();
  eRef<eGeoArray<uint16_t>> indices = new eGeoArray<uint16_t>(stripifier._total);
  eRef<eGeoArray<uint16_t>> lengths = new eGeoArray<uint16_t>(stripifier._strips.count);
  int32_t out = 0;
  for (int32_t s = 0; s < stripifier._strips.count; ++s) {
    const eTriStripifier::Strip& strip = *stripifier._strips[s];
    // The stripifier's strips are written back to back into one index array, with their lengths
    // kept in the same order. This is the layout that drawing and forEachTriangle expect.
    for (int32_t j = 0; j < strip.length; ++j) indices->data[out++] = strip.vertex(j);
    lengths->data[s] = uint16_t(strip.length);
  }
  _indices = indices;
  _stripLengths = lengths;
  endEdit();
}

void eGeoSet::destripify() {
  if (!_stripLengths) return;
  // Counted per strip: a run shorter than 3 entries holds no triangle.
  int32_t triangles = 0;
  for (int32_t s = 0; s < _stripLengths->count; ++s)
    if (_stripLengths->data[s] > 2) triangles += _stripLengths->data[s] - 2;
  eRef<eGeoArray<uint16_t>> list = new eGeoArray<uint16_t>(3 * triangles);
  int32_t out = 0, o = 0;
  for (int32_t s = 0; s < _stripLengths->count; ++s) {
    const int32_t n = _stripLengths->data[s];
    if (n >= 3) {
      // Uses the same alternation as forEachTriangle, so the expanded list keeps each strip
      // triangle's winding: strip 0, 1, 2, 3 becomes (0, 1, 2) and (2, 1, 3).
      int32_t a = entry(o), b = entry(o + 1);
      for (int32_t k = 2; k < n; ++k) {
        const int32_t c = entry(o + k);
        list->data[out++] = uint16_t(a);
        list->data[out++] = uint16_t(b);
        list->data[out++] = uint16_t(c);
        if (k & 1)
          b = c;
        else
          a = c;
      }
    }
    o += n;
  }
  _indices = list;
  _stripLengths = nullptr;
}

void eGeoSet::dump(std::ostream& os, int32_t indent) {
  os << eString(' ', indent).c_str() << " " << _vertexCount << " verts, " << getTriangleCount() << " tris, "
     << stripCount() << " strips, " << indexCount() << " indices";
  if (_flags & HAS_NORMALS) os << ", N[" << (normals() ? normals()->count : 0) << "]";
  if (_flags & HAS_POSITIONS) os << ", P[" << (positions() ? positions()->count : 0) << "]";
  if (_flags & HAS_COLORS) os << ", C[" << (_colors ? _colors->count : 0) << "]";
  if (_flags & HAS_TEXCOORDS) {
    os << ", TC[";
    for (int32_t i = 0; i < _texSetCount && i < kMaxTexSets; ++i)
      os << (i ? " | " : "") << (_texCoords[i] ? _texCoords[i]->count : 0);
    os << "]";
  }
  if (_indices) os << ", I" << "[" << _indices->count << "]";
  if (_modifier)
    os << " mod: " << _modifier->getTypeInfo()->name << "\n\n";
  else
    os << "\n";
}

// The default does nothing, so an action sees triangles only when it overrides this or
// indexedTriangle.
void eTriAction::triangle(eGeoSet*, const ePoint4&, const ePoint4&, const ePoint4&) {}

void eTriAction::indexedTriangle(eGeoSet* set, int32_t i0, int32_t i1, int32_t i2) {
  // Positions are read from the active buffer, where a modifier may have written this frame's
  // vertices.
  const ePoint4* p = set->positions()->data;
  triangle(set, p[i0], p[i1], p[i2]);
}
