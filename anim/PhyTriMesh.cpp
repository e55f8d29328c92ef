#include "anim/PhyTriMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/error.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "scene/DebugKeys.h"
#include "scene/GeoSet.h"
#include "scene/Transform.h"
#include "scene/TraverseAction.h"
#include "scene/TriMesh.h"

E_DEFINE_CLASS(ePhyTriMesh, "ePhyTriMesh", 0x00003003, &eModifier::typeInfo, zeroFilled, noHandler)

eMatrix4 ePhyTriMesh::matrixPalette[128];

namespace {

int32_t pointCountOf(const eGeoArray<ePoint4>* array) { return array ? array->count : 0; }

// w × (m × v) added to sum, with eMatrix4::transform's sums in its order, so
// the results are the same bits. Written out here because the call cost
// more than the arithmetic: its point came back in two registers, was
// stored as two halves and read back as one, a store-forwarding stall on
// every bone of every vertex, and the sums had to live in memory across it.
inline void addWeighted(ePoint4& sum, const float* m, const ePoint4& v, float w) {
  sum.x += w * (m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w);
  sum.y += w * (m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w);
  sum.z += w * (m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w);
  sum.w += w * (m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w);
}

void copyElements(eGeoArray<ePoint4>* to, const eGeoArray<ePoint4>* from) {
  if (!to || !from || to == from) return;
  const int32_t n = to->count < from->count ? to->count : from->count;
  if (n > 0) std::memcpy(static_cast<void*>(to->data), from->data, sizeof(ePoint4) * size_t(n));
}

class UnrefPhysiqueBones : public eTraverseAction {
 public:
  int32_t action(eNode* node) override {
    eTriMesh* mesh = eKindCast<eTriMesh>(node);
    eGeoSet* set = mesh ? mesh->getGeoSet() : nullptr;
    if (ePhyTriMesh* skin = set ? eKindCast<ePhyTriMesh>(set->_modifier.get()) : nullptr) skin->clearBones();
    return TR_CONTINUE;
  }
};

}  // namespace

void sortByBone(ePhyVertex& vertex) {
  const int32_t n = vertex.influences < 3 ? vertex.influences : 3;
  for (int32_t i = 1; i < n; ++i)
    for (int32_t j = i; j > 0 && vertex.bone[j] < vertex.bone[j - 1]; --j) {
      std::swap(vertex.bone[j], vertex.bone[j - 1]);
      std::swap(vertex.weight[j], vertex.weight[j - 1]);
    }
}

ePhyTriMesh::ePhyTriMesh(eNode* meshNode, eGeoSet* set)
    : _meshNode(meshNode), _geoSet(set), _skinVertices(new eGeoArray<ePhyVertex>(set ? set->_vertexCount : 0)) {
  ePhyVertex rigid;
  rigid.bone[1] = rigid.bone[2] = kNoBone;
  rigid.influences = 1;
  rigid.weight[0] = 1;
  std::fill_n(_skinVertices->data, _skinVertices->count, rigid);
}

ePhyTriMesh::ePhyTriMesh(const ePhyTriMesh& source, eCloner& cloner)
    : eModifier(source, cloner),
      _skinVertices(source._skinVertices),
      _bindPositions(source._bindPositions),
      _bindNormals(source._bindNormals) {
  _bones.setCapacity(source._bones.count);
  for (const ePhyBone& bone : source._bones) addBone(cloner.cloneAs(bone.node.get()), bone.bind);
  _meshNode = cloner.cloneAs(source._meshNode);
  _geoSet = cloner.cloneAs(source._geoSet);
  _chained = cloner.cloneAs(source._chained.get());
}

ePhyTriMesh::~ePhyTriMesh() = default;

eObject* ePhyTriMesh::clone(eCloner& cloner) { return new ePhyTriMesh(*this, cloner); }

int32_t ePhyTriMesh::addBone(eTransform* node, const eMatrix4& bind) {
  ePhyBone* bone = new (_bones.addSlot()) ePhyBone();
  bone->node = node;
  bone->bind = bind;
  return _bones.count - 1;
}

int32_t ePhyTriMesh::boneIndexOf(const eNode* node) const {
  for (int32_t i = 0; i < _bones.count; ++i)
    if (_bones[i].node.get() == node) return i;
  return -1;
}

int32_t ePhyTriMesh::boneIndexByName(const char* name) const {
  for (int32_t i = 0; i < _bones.count; ++i)
    if (_bones[i].node && std::strcmp(_bones[i].node->getName().c_str(), name) == 0) return i;
  return -1;
}

const ePhyBone* ePhyTriMesh::findBone(const char* name) const {
  const int32_t i = boneIndexByName(name);
  return i >= 0 ? &_bones[i] : nullptr;
}

void ePhyTriMesh::clearBones() { _bones.clear(); }

void ePhyTriMesh::unrefPhysiqueBones(eNode* node) {
  UnrefPhysiqueBones action;
  node->traverse(&action);
}

void ePhyTriMesh::apply(eGeoSet* set) {
  if (_chained) _chained->apply(set);
  eTransform* space = _meshNode ? _meshNode->getParentTransform() : nullptr;
  const eMatrix4 toSpace = space ? space->getWorld().getInverseMatrix() : eMatrix4::identityMatrix();
  // Skins made in code are checked here, as loading checks the others.
  if (_bones.count > kMaxBones)
    errorAt("PhyTriMesh", 145)("%s: too many matrices %i [max %i]", eNode::nodeName(_meshNode), _bones.count,
                               kMaxBones);
  for (int32_t i = 0; i < _bones.count; ++i) {
    const eTransform* bone = _bones[i].node;
    const eMatrix4 world = bone ? bone->getWorld().getMatrix() : eMatrix4::identityMatrix();
    matrixPalette[i] = toSpace * (world * _bones[i].bind);
  }
  checkVertexBones();
  deform(matrixPalette);
}

void ePhyTriMesh::deform(const eMatrix4* palette) {
  if (!_geoSet) return;
  eGeoArray<ePoint4>* positions = _geoSet->positions();
  eGeoArray<ePoint4>* normals = _geoSet->normals();
  // With a chained modifier the skin works in place on its result.
  const eGeoArray<ePoint4>* p = _chained || !_bindPositions ? positions : _bindPositions.get();
  const eGeoArray<ePoint4>* n = _chained || !_bindNormals ? normals : _bindNormals.get();
  if (isDebugKeyOn('P')) {
    copyElements(normals, n);
    copyElements(positions, p);
    return;
  }
  const int32_t count = _skinVertices ? _skinVertices->count : 0;
  if (!positions || count == 0) return;
  // A set without normals (unlit) gets its positions only. The arrays are
  // held in locals: the stores below could otherwise change them, as far as
  // the compiler knows, and every vertex would load them again. Each vertex
  // is read before it is written, so working in place stays right.
  const bool withNormals = normals && n;
  const ePhyVertex* skin = _skinVertices->data;
  const ePoint4* fromP = p->data;
  const ePoint4* fromN = withNormals ? n->data : nullptr;
  ePoint4* toP = positions->data;
  ePoint4* toN = withNormals ? normals->data : nullptr;
  for (int32_t v = 0; v < count; ++v) {
    const ePhyVertex& s = skin[v];
    const ePoint4 bindP = fromP[v];
    const ePoint4 bindN = withNormals ? fromN[v] : ePoint4();
    ePoint4 P(0, 0, 0, 0);
    ePoint4 N(0, 0, 0, 0);
    for (int32_t k = 0; k < 3; ++k) {
      if (k > 0 && s.bone[k] == kNoBone) break;
      const float* m = palette[s.bone[k]].m;
      addWeighted(P, m, bindP, s.weight[k]);
      if (withNormals) addWeighted(N, m, bindN, s.weight[k]);
    }
    toP[v] = P;
    if (!withNormals) continue;
    const float length = std::sqrt(N.x * N.x + N.y * N.y + N.z * N.z + N.w * N.w);
    toN[v] = length > 0 ? ePoint4(N.x / length, N.y / length, N.z / length, N.w / length) : N;
  }
}

void ePhyTriMesh::deindex(eGeoArray<uint16_t>* indices) {
  // An empty array or index array stays as it is.
  auto regather = [indices](auto& array) {
    if (array && array->count > 0 && indices->count > 0) gatherArray(array, *indices);
  };
  regather(_skinVertices);
  regather(_bindPositions);
  regather(_bindNormals);
  if (_chained) _chained->deindex(indices);
}

void ePhyTriMesh::checkLoaded(const eGeoSet* set, const eNode* mesh) const {
  if (_chained) _chained->checkLoaded(set, mesh);
}

void ePhyTriMesh::serialize(eArchive& ar) {
  const bool loading = ar.isLoading();
  ar.serializeRef(_skinVertices);
  int32_t n = _bones.count;
  ar.serialize(n);
  if (loading) {
    ar.checkCount(n, 4 + 64);
    clearBones();
    _bones.setCapacity(n);
  }
  for (int32_t i = 0; i < n; ++i) {
    ePhyBone& bone = loading ? *new (_bones.addSlot()) ePhyBone() : _bones[i];
    ar.serializeRef(bone.node);
    for (float& f : bone.bind.m) ar.serialize(f);
  }
  ar.serializePointer(_geoSet);
  ar.serializePointer(_meshNode);
  if (loading && n > kMaxBones)
    errorAt("PhyTriMesh", 145)("%s: too many matrices %i [max %i]", eNode::nodeName(_meshNode), n, kMaxBones);
  e3fXArray::serializeRef(ar, _bindNormals);
  e3fXArray::serializeRef(ar, _bindPositions);
  if (ar.version() >= 123)
    ar.serializeRef(_chained);
  else if (loading)
    _chained = nullptr;
  if (loading) checkArchived();
}

// Deforming reads the palette by bone index and the arrays by skin vertex,
// and follows the chain of modifiers.
void ePhyTriMesh::checkVertexBones() const {
  const int32_t count = _skinVertices ? _skinVertices->count : 0;
  for (int32_t v = 0; v < count; ++v) {
    const ePhyVertex& s = _skinVertices->data[v];
    for (int32_t k = 0; k < 3 && (k == 0 || s.bone[k] != kNoBone); ++k)
      if (s.bone[k] >= _bones.count)
        E_ARCHIVE_FATAL("%s: skin vertex %i names bone %i of %i.", eNode::nodeName(_meshNode), v, s.bone[k],
                        _bones.count);
  }
}

void ePhyTriMesh::checkArchived() const {
  const char* mesh = eNode::nodeName(_meshNode);
  const int32_t count = _skinVertices ? _skinVertices->count : 0;
  checkVertexBones();
  // Normals are read and written only where the set has them.
  const eGeoArray<ePoint4>* positions = _geoSet ? _geoSet->positions() : nullptr;
  const eGeoArray<ePoint4>* normals = _geoSet ? _geoSet->normals() : nullptr;
  const bool bind = !_chained;
  const int32_t shortest = std::min({pointCountOf(positions), normals ? pointCountOf(normals) : count,
                                     bind && _bindPositions ? pointCountOf(_bindPositions) : count,
                                     bind && normals && _bindNormals ? pointCountOf(_bindNormals) : count});
  if (count > shortest)
    E_ARCHIVE_FATAL("%s: %i skin vertices, more than the vertex arrays hold (%i).", mesh, count, shortest);
  for (const eModifier* m = _chained; m;) {
    if (m == this) E_ARCHIVE_FATAL("%s: the skin is chained to itself.", mesh);
    m = m->isKindOf(&ePhyTriMesh::typeInfo) ? static_cast<const ePhyTriMesh*>(m)->_chained.get() : nullptr;
  }
}
