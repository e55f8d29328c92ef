#pragma once
// Water surfaces (eWaterTexGen, a modifier; installWaterTexGens): level meshes
// whose material is marked as water swell over a loop of 16 noise moments,
// sampled once over their world positions at construction. Every draw blends
// the two moments around the animation time (animation time / 8) into the set's
// positions, normals and vertex colours, writing only the vertices every array
// holds; one made by the factory does nothing. computeVertexNormals,
// alphaFromLuminance, buildRippleMap.
#include <cstdint>

#include "core/lang/GeoArray.h"
#include "core/lang/Ref.h"
#include "scene/Modifier.h"

class eBitmap;
class eGeoSet;
class eTriMesh;

class eWaterTexGen : public eModifier {
  E_DECLARE_CLASS(eWaterTexGen);

 public:
  static constexpr int32_t kMoments = 16;

  // Made by the class factory (a set's record naming one): no mesh, no set,
  // and applying does nothing.
  eWaterTexGen() = default;
  // Marks the set as modified, gives it normals (0, 0, 1) when it has none and
  // white colours, keeps copies of what it rewrites and samples the moments.
  // Does not make itself the set's modifier. Without a mesh the moments are
  // sampled in the set's own space.
  eWaterTexGen(eTriMesh* mesh, eGeoSet* set, int32_t texSet);

  // Works on the set given at construction.
  void apply(eGeoSet* set) override;
  // Replaces map 1 of the mesh's material by a copy with rings of alpha
  // between 32 and 96 around its centre, as a PAL8_RGBA8 bitmap.
  void buildRippleMap();

  eTriMesh* _mesh = nullptr;  // uncounted: the mesh holds the set that holds this
  eGeoSet* _geoset = nullptr;
  eRef<eGeoArray<ePoint2>> _baseTexCoords;
  eRef<eGeoArray<ePoint4>> _baseColors;  // shared with whoever held them; may be null
  eRef<eGeoArray<ePoint4>> _baseNormals;
  eRef<eGeoArray<ePoint4>> _basePositions;
  int32_t _texSet = 0;
  // Per moment and vertex: the surface normal (xyz) and the height (w).
  eRef<eGeoArray<ePoint4>> _frames[kMoments];

 private:
  void sampleMoments();
};

// Gives every triangle mesh below node whose material's surface is water
// (PP_WATER) and whose set has no modifier yet a water generator for
// texture set 0. The level loader calls it once near and far are set.
void installWaterTexGens(eNode* node);

// Smooth vertex normals: the normalised face normals of the set's triangles
// summed per vertex, then normalised as four-component vectors.
void computeVertexNormals(eGeoSet* set);
// Alpha from the luminance of each palette entry (palette formats, made
// PAL8_RGBA8) or pixel (made RGBA8).
void alphaFromLuminance(eBitmap* bitmap);
