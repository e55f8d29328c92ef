#pragma once
// Skinned meshes (ePhyTriMesh, the skin; ePhyBone, sortByBone): a geometry set
// whose vertices follow up to three weighted bones each, from the bones'
// current world transforms (the shared 128-matrix palette, deform), over the
// mesh's bind pose or over the result of a modifier chained in front. Bones by
// node and name, unrefPhysiqueBones. Loading refuses (naming the mesh) more
// than 40 bones, bone indices at or past the bone count, more skin vertices
// than the set's or the bind arrays hold, and a skin chained to itself; apply
// checks a skin made in code for the first two (its skin vertices start on bone
// 0 alone).
#include <cstdint>

#include "core/lang/GeoArray.h"
#include "core/lang/Ref.h"
#include "core/lang/TArray.h"
#include "core/math/Matrix4.h"
#include "scene/Modifier.h"

class eTransform;

// A bone of a skin: the node whose world transform it follows, and the bind
// matrix applied to the bind-pose vertices first.
struct ePhyBone {
  eRef<eTransform> node;
  eMatrix4 bind;
};
template <>
struct eRelocatable<ePhyBone> : std::true_type {};

// Orders the used slots of a skin vertex (its influence count, at most 3) by
// ascending bone, each weight moving with its bone.
void sortByBone(ePhyVertex& vertex);

class ePhyTriMesh : public eModifier {
  E_DECLARE_CLASS(ePhyTriMesh);

 public:
  static constexpr int32_t kMaxBones = 40;
  static constexpr uint8_t kNoBone = 255;  // an empty slot 1 or 2
  // Shared by every skin: each apply fills its first entries and deforms at once.
  static eMatrix4 matrixPalette[128];

  ePhyTriMesh() = default;
  // A skin of the set drawn by meshNode: one skin vertex per vertex of the
  // set, each on bone 0 alone, no bones, no bind arrays.
  ePhyTriMesh(eNode* meshNode, eGeoSet* set);
  // Shares the skin vertices and bind arrays; the nodes, the set and the
  // chained modifier are the copies of this cloning pass.
  ePhyTriMesh(const ePhyTriMesh& source, eCloner& cloner);
  ~ePhyTriMesh() override;

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  // Runs the chained modifier on set, then skins the own set; fatal with
  // more than kMaxBones bones or a skin vertex naming a bone the skin does
  // not have.
  void apply(eGeoSet* set) override;
  void deindex(eGeoArray<uint16_t>* indices) override;
  void checkLoaded(const eGeoSet* set, const eNode* mesh) const override;

  virtual int32_t getSkinDataSize() const { return 16 * (_skinVertices ? _skinVertices->count : 0); }
  // Blends each skin vertex's bones from the palette into the set's current arrays.
  virtual void deform(const eMatrix4* palette);

  int32_t addBone(eTransform* node, const eMatrix4& bind);
  // By pointer; -1 when the node is no bone.
  int32_t boneIndexOf(const eNode* node) const;
  // The first bone whose node has the name (byte for byte), or null.
  const ePhyBone* findBone(const char* name) const;
  int32_t boneIndexByName(const char* name) const;
  void clearBones();

  // Empties the bone list of every skin of a triangle mesh in the subtree.
  static void unrefPhysiqueBones(eNode* node);

  eNode* _meshNode = nullptr;  // not held; its enclosing transform is the skin's space
  eGeoSet* _geoSet = nullptr;  // not held; the set deformed
  eRef<eGeoArray<ePhyVertex>> _skinVertices;
  TArray<ePhyBone> _bones;
  eRef<eGeoArray<ePoint4>> _bindPositions;
  eRef<eGeoArray<ePoint4>> _bindNormals;
  eRef<eModifier> _chained;

 private:
  // The archive checks; fatal naming the mesh.
  void checkArchived() const;
  // Every used slot of every skin vertex names one of the bones.
  void checkVertexBones() const;
};
