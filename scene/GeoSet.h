#pragma once
// The vertex data of a triangle mesh: shared arrays of positions, normals, up
// to four texture-coordinate sets, colours, indices and strip lengths, with the
// compiled display lists, an optional vertex modifier and the collision box
// tree. Sets are shared between meshes and arrays between sets; an edit copies
// an array (editable) only when another holder shares it.
//
// GeoSetDraw.cpp draws (client arrays, display lists, environment mapping); the
// set also deindexes, flips, transforms, walks triangles and makes strips. Its
// archive form is in TriMesh.cpp (its fatal messages name that source) and
// checks what drawing will read (array lengths, indices, strip lengths).
#include <cstdint>
#include <memory>
#include <ostream>

#include "core/lang/GeoArray.h"
#include "core/lang/Object.h"
#include "core/lang/Ref.h"
#include "core/math/Box3.h"
#include "core/math/Point.h"
#include "scene/Modifier.h"

class eDrawContext;
class eMaterial;
class eTriMesh;
struct eSRP;
struct eTightTree;

class eGeoSet : public eRefCounter {
  E_DECLARE_CLASS(eGeoSet);

 public:
  enum Flags : uint32_t {
    HAS_POSITIONS = 0x1,
    HAS_NORMALS = 0x2,
    HAS_TEXCOORDS = 0x4,
    HAS_COLORS = 0x8,
    HAS_BOX_TREE = 0x10,
    HAS_MODIFIER = 0x100,
    LIT = 0x200,
    SHARED = 0x1000,
  };
  enum PrimitiveKind : int32_t {
    LinearTriSet = 1,
    LinearStripSet = 2,
    IndexedTriSet = 17,
    IndexedStripSet = 18,
  };
  enum TexCoordMode : int32_t { TEXCOORD_STORED = 0, TEXCOORD_ENVMAP = 1 };
  static constexpr int32_t kMaxTexSets = 4;

  static int32_t IC;  // live sets
  // Builds the collision box tree over the set's triangles; installed by the
  // collision library. Without it no tree is built.
  static void (*buildABBTreeHook)(eGeoSet* set);
  // Derives _tightTree from a tree just set or loaded; installed by the
  // collision library. Without it the walks read the tree alone.
  static void (*boxTreeSetHook)(eGeoSet* set);
  // The collision walk keeps one stack entry per tree level: deeper trees are
  // never built and refused on load.
  static constexpr int32_t kMaxABBDepth = 2000;

  uint32_t _flags = 0;
  int32_t _vertexCount = 0;
  int32_t _texSetCount = 1;
  eRef<eGeoArray<uint16_t>> _stripLengths;
  eRef<eGeoArray<uint16_t>> _indices;
  eRef<eGeoArray<ePoint4>> _positions[2];
  eRef<eGeoArray<ePoint4>> _normals[2];
  eRef<eGeoArray<ePoint2>> _texCoords[kMaxTexSets];
  eRef<eGeoArray<ePoint4>> _colors;
  int32_t _texModes[kMaxTexSets] = {};
  uint32_t _listBase = 0;
  int32_t _activeBuffer = 0;
  eRef<eModifier> _modifier;
  eRef<eGeoArray<eABB>> _boxTree;
  // Tight boxes of _boxTree for the segment walk, never stored; shared by clones.
  std::shared_ptr<const eTightTree> _tightTree;

  eGeoSet();
  eGeoSet(const eGeoSet& source, eCloner& cloner);
  eGeoSet(const eGeoSet&) = delete;
  eGeoSet& operator=(const eGeoSet&) = delete;
  ~eGeoSet() override;

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;

  // ORs the flags in and makes every flagged array hold the vertex count.
  virtual void beginEdit(uint32_t flags);
  // Rebuilds the box tree when the set has or wants one.
  virtual void endEdit();
  virtual eGeoSet* setVertexCount(int32_t n);
  virtual void setTriangleCount(int32_t n);
  virtual eBox3 getBox();
  // Appends a vertex interpolated between vertices a and b; returns its number.
  virtual int32_t addInterpolatedVertex(int32_t a, int32_t b, float t);
  virtual int32_t getMemorySize();
  virtual void compileDisplayList(eTriMesh* mesh);
  virtual void deleteDisplayLists();
  // Draws texture-coordinate set (material pass) i.
  virtual void draw(eDrawContext& context, int32_t i);

  void drawArrays(int32_t i, bool debugColouring);
  // Pass i has a display list of this set: the lists of other sets follow
  // in the same name range, so a pass past the set's own is drawn from arrays.
  bool hasListFor(int32_t i) const { return _listBase != 0 && i >= 0 && i < (_texSetCount > 1 ? _texSetCount : 1); }
  // Pass i is environment-mapped (any mode but that one draws as stored); a
  // material may have more maps than a set has coordinate sets.
  bool isEnvMapped(int32_t i) const { return i >= 0 && i < kMaxTexSets && _texModes[i] == TEXCOORD_ENVMAP; }
  void computeEnvMapTexCoords(eDrawContext& context, int32_t i);
  void applyModifier(eDrawContext& context);

  int32_t getTriangleCount() const;
  // One reference per triangle, in order (see eABB): with strips, the k-th
  // triangle of a strip (k from 0) starts at its k-th entry and every second
  // one is reversed; else triangle i starts at 3i. Strips shorter than three
  // entries add none.
  eRef<eGeoArray<uint32_t>> getTriangleList() const;
  int32_t getPrimitiveKind() const { return (_stripLengths ? 2 : 1) | (_indices ? 16 : 0); }
  // The box tree's root box, else the box of the current positions; an
  // empty box for a set without vertices.
  void computeBox(eBox3& out) const;
  void buildABBTree();
  void setBoxTree(eGeoArray<eABB>* tree);

  void setModifier(eModifier* modifier);
  void setColors(eGeoArray<ePoint4>* colors);
  void setNormals(eGeoArray<ePoint4>* normals);
  void setLit(bool lit);
  void truncateTexCoordSets(int32_t k);

  // Entry k of the index array, or k itself for a set without indices.
  int32_t entry(int32_t k) const { return _indices ? _indices->data[k] : k; }
  eGeoArray<ePoint4>* positions() const { return _positions[_activeBuffer]; }
  eGeoArray<ePoint4>* normals() const { return _normals[_activeBuffer]; }
  int32_t indexCount() const { return _indices ? _indices->count : 0; }
  int32_t stripCount() const { return _stripLengths ? _stripLengths->count : 0; }

  // Replaces indexed data by plain vertex copies; false for a set without indices.
  bool deindex();
  void flipWinding();
  // Bakes the transform into positions and normals.
  void transform(const eSRP& t);
  void forEachTriangle(eTriAction& action);
  void stripify(eMaterial* material);
  void destripify();

  void dump(std::ostream& os, int32_t indent);

 private:
  // Checks what drawing and the triangle walks will read.
  void validateLoaded(eArchive& ar) const;
  // Why the held box tree cannot be walked, or null.
  const char* checkBoxTree() const;
};
