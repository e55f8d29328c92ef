/*
 * Draws, bounds, clones and archives a mesh node built on one reference-counted eGeoSet. innerDraw
 * culls the mesh against the view frustum, and draw then runs one pass per material map.
 * transformToWorld copies a shared set before baking the world transform into it.
 * eGeoSet::serialize loads a set, and validateLoaded with checkBoxTree rejects any set whose
 * counts, indices, strips or box tree would send drawing or collision outside its arrays.
 */
#include "scene/TriMesh.h"

#include <cstring>
#include <ostream>

#include "collision/ALBox.h"
#include "core/error.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/lang/TArray.h"
#include "render/DrawContext.h"
#include "scene/DebugKeys.h"
#include "scene/NodeVisitor.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eTriMesh, "eTriMesh", 0x00003005, &eGeometry::typeInfo, plain, eNode::dispatcher)

int32_t eTriMesh::IC = 0;

eTriMesh::eTriMesh() {
  ++IC;
  _noCollide = 0;
}

eTriMesh::eTriMesh(const eString& name, eGroup* parent, eMaterial* material, const eBox3& box)
    : eGeometry(name, parent, material) {
  ++IC;
  _albox = new eALBox(this, box);
  // Attached already: the parent's aggregate must see the change.
  setNoCollideFlags(0);
}

eTriMesh::eTriMesh(const eTriMesh& source, eCloner& cloner) : eGeometry(source, cloner) {
  ++IC;
  // A set with a modifier gets its own copy from the cloner; any other set is shared between the
  // source and the clone.
  if (source._set && source._set->_modifier)
    _set = cloner.cloneAs(source._set.get());
  else
    _set = source._set;
}

eTriMesh::~eTriMesh() {
  releaseDisplayLists();
  _set = nullptr;
  --IC;
}

eObject* eTriMesh::clone(eCloner& cloner) { return new eTriMesh(*this, cloner); }

void eTriMesh::setHidden(bool on) {
  if (on)
    _flags |= NF_HIDDEN;
  else
    _flags &= ~NF_HIDDEN;
}

void eTriMesh::serialize(eArchive& ar) {
  eGeometry::serialize(ar);
  // The archive holds an int32 between the geometry's fields and the set reference; saving writes
  // 1 there.
  int32_t one = 1;
  ar.serialize(one);
  ar.serializeRef(_set);
  // Saving ends here; only loading goes on to the modifier check and the hiding of "invisible"
  // meshes.
  if (!ar.isLoading()) return;
  if (_set && _set->_modifier) _set->_modifier->checkLoaded(_set, this);
  hideIfInvisible();
}

// Meshes textured "invisible" are collision only.
void eTriMesh::hideIfInvisible() {
  if (!_material || _material->_maps.count < 1) return;
  const eTexture* texture = _material->_maps[0];
  if (texture && texture->_bitmap && std::strstr(texture->_bitmap->_name.c_str(), "invisible")) {
    setHidden(true);
    // setHidden sets only NF_HIDDEN, which draw ignores under debug key 'O'; NF_VISIBLE is cleared
    // as well.
    _flags &= ~NF_VISIBLE;
  }
}

int32_t eTriMesh::accept(eNodeVisitor* visitor) { return visitor->visitTriMesh(this); }

eString eTriMesh::describe() { return eNode::describe(); }

void eTriMesh::computeBound() {
  // The bounding sphere encloses the box in the mesh's own space.
  _sphere.setFromBox(getBox());
}

void eTriMesh::buildDisplayLists() {
  if (_set) _set->compileDisplayList(this);
}

const eBox3& eTriMesh::computeBox() {
  if (_set)
    _set->computeBox(_box);
  else
    eGeometry::computeBox();
  return _box;
}

int32_t eTriMesh::getMemorySize() { return _set ? _set->getMemorySize() : 0; }

void eTriMesh::innerDraw(eDrawContext& context) {
  // Wireframe mode is switched on before the test and set back to fill at the end, whether or not
  // the mesh was drawn.
  if (context._wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
  // When the parent's class masked with 0xC0 equals VF_INSIDE, the box test is skipped. Otherwise
  // the mesh's own box is classified, and the mesh is drawn only if any of those bits are set.
  if ((context._frustumClass & 0xC0) == VF_INSIDE) {
    ++context._visibleObjects;
    eGeometry::innerDraw(context);
    draw(context);
  } else {
    const int32_t cls = context.classifyBox(getBox());
    if (cls & 0xC0) {
      const int32_t saved = context._frustumClass;
      context._frustumClass = cls;
      ++context._visibleObjects;
      eGeometry::innerDraw(context);
      draw(context);
      // The saved class is restored so the siblings are tested against the parent's class, not
      // this mesh's.
      context._frustumClass = saved;
    }
  }
  if (context._wireframe) glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

void eTriMesh::draw(eDrawContext& context) {
  // A mesh without a set has nothing to draw.
  if (!_set) return;
  if ((_flags & NF_HIDDEN) && !isDebugKeyOn('O')) return;
  eGeoSet& set = *_set;
  const bool blended = _material && _material->isBlended();
  context.loadTransform();
  set.applyModifier(context);
  // Material with 3 maps and at least one texture set: 3 passes. No material, or no texture
  // coordinates: 1 pass.
  const int32_t passes = _material && set._texSetCount >= 1 ? _material->getMapCount() : 1;
  const int32_t triangles = set.getTriangleCount();
  // The counters grow on every pass, so a 100-triangle set drawn in 2 passes adds 200 triangles.
  for (int32_t i = 0; i < passes; ++i) {
    context.setMaterial(_material, i);
    if (blended)
      context._blendedTriangles += triangles;
    else
      context._opaqueTriangles += triangles;
    if (set._indices) context._indices += set._indices->count;
    context._vertices += set._vertexCount;
    if (!_material) {
      uint8_t rgb[4];
      // glColor3ubv reads only the first three bytes of _color.
      std::memcpy(rgb, &_color, 4);
      glColor3ubv(rgb);
    } else if (!set._colors && !(_flags & NF_NO_MATERIAL_COLOR)) {
      static const float black[3] = {0, 0, 0};
      // Without per-vertex colours and without NF_NO_MATERIAL_COLOR, the material's emissive
      // colour is used, or black when the material has no state.
      glColor3fv(_material->_state ? &_material->_state->_emissive.x : black);
    }
    set.draw(context, i);
  }
  if (set._modifier) set._modifier->afterDraw(&set);
}

void eTriMesh::transformToWorld() {
  if (!_set) return;
  eTransform* parent = getParentTransform();
  // Without an ancestor transform, the identity leaves the set as it is.
  const eSRP world = parent ? parent->getWorld() : eSRP::identity();
  // Others holding the set keep it untouched.
  if (_set->refCount() > 1) {
    eCloner cloner(1);
    _set = cloner.cloneAs(_set.get());
  }
  _set->transform(world);
  // Only an existing box tree is rebuilt, because the transformed positions have moved its boxes.
  if (_set->_boxTree) _set->buildABBTree();
  invalidateBox();
  _flags |= NF_WORLD_CHANGED;
}

void eTriMesh::deindex() {
  if (_set) _set->deindex();
}

void eTriMesh::stripify() {
  if (_set) _set->stripify(_material);
}

void eTriMesh::dump(std::ostream& os, int32_t indent) {
  os << eString(' ', indent).c_str() << "+ TriMesh" << describe().c_str() << "\n";
  // The set and the material are printed only under debug key 'A'.
  if (!isDebugKeyOn('A')) return;
  if (_set) _set->dump(os, indent + 4);
  if (_material)
    _material->dump(os, indent + 4);
  else
    os << eString(' ', indent + 4).c_str() << " NULL material \n";
}

// The set's archive form lives with the mesh's: its fatal messages name this source.
void eGeoSet::serialize(eArchive& ar) {
  eRefCounter::serialize(ar);
  ar.serialize(_flags);
  ar.serialize(_vertexCount);
  ar.serializeRef(_indices);
  e3fXArray::serializeRef(ar, _positions[0]);
  e3fXArray::serializeRef(ar, _normals[0]);
  int32_t n = _texSetCount;
  ar.serialize(n);
  if (ar.isLoading()) {
    // The count is checked before it is stored, because the loop below indexes the fixed
    // _texCoords and _texModes slots by it.
    if (n < 0 || n > kMaxTexSets) E_FATAL("invlid number of tex coord arrays: %i\n", n);
    _texSetCount = n;
  }
  for (int32_t i = 0; i < n; ++i) {
    ar.serializeRef(_texCoords[i]);
    // Archives before version 99 have no texture modes; their sets get TEXCOORD_STORED.
    if (ar.version() >= 99)
      ar.serialize(_texModes[i]);
    else
      _texModes[i] = TEXCOORD_STORED;
  }
  ar.serializeRef(_colors);
  ar.serializeRef(_stripLengths);
  ar.serializeRef(_boxTree);
  ar.serializeRef(_modifier);
  if (!ar.isLoading()) return;
  // Slots beyond the loaded count are cleared, so only the loaded texture sets remain.
  for (int32_t i = n; i < kMaxTexSets; ++i) {
    _texCoords[i] = nullptr;
    _texModes[i] = TEXCOORD_STORED;
  }
  validateLoaded(ar);
  // The trees of archives before version 121 are thrown away and rebuilt from the positions; newer
  // trees are passed to the hook, if one is set.
  if (ar.version() < 121 && _boxTree) {
    setBoxTree(nullptr);
    buildABBTree();
  } else if (_boxTree && boxTreeSetHook) {
    boxTreeSetHook(this);
  }
}

// Drawing and the triangle walks read these arrays without further checks.
void eGeoSet::validateLoaded(eArchive& ar) const {
  const char* why = nullptr;
  // A missing array passes. With 10 vertices, a normals array of 8 fails.
  auto shorter = [this](const auto& array) { return array && array->count < _vertexCount; };
  if (_vertexCount < 0)
    why = "negative vertex count";
  else if (shorter(_positions[0]) || shorter(_normals[0]) || shorter(_colors))
    why = "vertex array shorter than the vertex count";
  for (int32_t i = 0; !why && i < _texSetCount; ++i)
    if (shorter(_texCoords[i])) why = "texture coordinates shorter than the vertex count";
  if (!why && _indices)
    for (int32_t k = 0; k < _indices->count; ++k)
      if (_indices->data[k] >= _vertexCount) {
        why = "index beyond the vertices";
        break;
      }
  if (!why && _stripLengths) {
    // The strip lengths are summed in 64 bits, so many long strips cannot wrap the sum. The sum is
    // compared with the index count, or with the vertex count when there are no indices.
    int64_t sum = 0;
    for (int32_t s = 0; s < _stripLengths->count; ++s) sum += _stripLengths->data[s];
    if (sum > (_indices ? _indices->count : _vertexCount)) why = "strips longer than their entries";
  }
  // Trees of older archives are rebuilt, not read.
  if (!why && _boxTree && ar.version() >= 121) why = checkBoxTree();
  // Only the first failure found is reported, and loading stops there.
  if (why) E_ARCHIVE_FATAL("%s: damaged geometry set (%s).", ar.displayName(), why);
}

// The collision walk follows child indices and reads triangles without checks:
// it needs a proper tree, in pre-order, within the depth its stack allows.
const char* eGeoSet::checkBoxTree() const {
  const eGeoArray<eABB>& tree = *_boxTree;
  const eGeoArray<ePoint4>* p = positions();
  if (!p || p->count < _vertexCount) return "box tree without positions";
  // A binary tree with one leaf per triangle has one inner node fewer than the triangles: 4
  // triangles need 3 nodes.
  if (tree.count < 1 || tree.count != getTriangleList()->count - 1) return "box tree size differs from the triangles";
  const int64_t entries = _indices ? _indices->count : _vertexCount;
  TArray<int32_t> depth;  // inner nodes from the root down to node i; 0: not reached
  depth.setCount(tree.count);
  depth[0] = 1;
  for (int32_t i = 0; i < tree.count; ++i) {
    // Children must come after their parent, so a node that has not been reached by the time the
    // loop gets to it has no parent.
    if (!depth[i]) return "box tree node without parent";
    for (const int32_t child : {tree.data[i].first, tree.data[i].second}) {
      const uint32_t c = uint32_t(child);
      if (c & eABB::kLeaf) {
        // A leaf keeps its first entry without the leaf and reversed bits. With 30 entries, 27
        // passes because 29 < 30, and 28 fails because 30 >= 30.
        if (int64_t(c & ~(eABB::kLeaf | eABB::kReversed)) + 2 >= entries) return "box tree triangle beyond the vertices";
      } else if (child <= i || child >= tree.count) {
        return "box tree child out of order";
      } else if (depth[child]) {
        return "box tree node with two parents";
      } else if (depth[i] >= kMaxABBDepth) {
        return "box tree too deep";
      } else {
        depth[child] = depth[i] + 1;
      }
    }
  }
  return nullptr;
}
