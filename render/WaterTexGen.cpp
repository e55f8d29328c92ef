/*
 * Animates water meshes by blending precomputed noise moments into a geoset at each draw. The
 * constructor takes copies of the set's base positions, normals and texture coordinates, keeps a
 * reference to its colours, and gives the set its own position and normal arrays to rewrite.
 * sampleMoments then fills 16 frames of per-vertex normal and height. apply picks the two frames
 * around the animation time, interpolates them, and writes normals, displaced positions and shaded
 * colours. Free helpers install generators over a scene tree, compute smooth vertex normals and
 * derive alpha from luminance.
 */
#include "render/WaterTexGen.h"

#include <cmath>
#include <numbers>

#include "core/lang/Cloner.h"
#include "render/Bitmap.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/Noise.h"
#include "render/SurfaceInfo.h"
#include "render/Texture.h"
#include "render/WrappedCut.h"
#include "scene/GeoSet.h"
#include "scene/TraverseAction.h"
#include "scene/TriMesh.h"
#include "scene/Transform.h"

E_DEFINE_CLASS(eWaterTexGen, "eWaterTexGen", 0x00003010, &eModifier::typeInfo, zeroFilled, noHandler)

namespace {

// A null array counts as empty, so the minimum-count logic in apply writes nothing for it.
int32_t countOf(const eGeoArray<ePoint4>* a) { return a ? a->count : 0; }

// n elements of one value.
eGeoArray<ePoint4>* filled(int32_t n, const ePoint4& value) {
  eGeoArray<ePoint4>* a = new e3fXArray(n);
  for (int32_t i = 0; i < n; ++i) a->data[i] = value;
  return a;
}

}  // namespace

eWaterTexGen::eWaterTexGen(eTriMesh* mesh, eGeoSet* set, int32_t texSet) : _mesh(mesh), _geoset(set), _texSet(texSet) {
  set->_flags |= eGeoSet::HAS_MODIFIER;
  const int32_t n = set->_vertexCount;
  // Upward normals are supplied before the copies below are taken, so base normals exist even for
  // sets that had none.
  if (!set->normals()) set->setNormals(filled(n, ePoint4(0, 0, 1, 0)));
  eCloner cloner(1);
  if (texSet >= 0 && texSet < eGeoSet::kMaxTexSets) _baseTexCoords = cloner.cloneAs(set->_texCoords[texSet].get());
  _baseNormals = cloner.cloneAs(set->normals());
  _basePositions = cloner.cloneAs(set->positions());
  // The original colours are kept by reference before the set gets white ones, and apply
  // multiplies them by the shade.
  _baseColors = set->_colors;
  set->setColors(filled(n, ePoint4(1, 1, 1, 1)));
  // Every draw rewrites them: sets sharing them keep theirs.
  editableArray(set->_positions[set->_activeBuffer]);
  editableArray(set->_normals[set->_activeBuffer]);
  sampleMoments();
}

void eWaterTexGen::sampleMoments() {
  noiseInit();
  eTransform* placed = _mesh ? _mesh->getParentTransform() : nullptr;
  const eSRP world = placed ? placed->getWorld() : eSRP::identity();
  const int32_t n = countOf(_basePositions);
  for (int32_t k = 0; k < kMoments; ++k) {
    // Each moment is a slice of noise along z: 0, 0.25, … 3.75, four units of noise space over the
    // 16 slices.
    const float z = float(k) * 4 / kMoments;
    eGeoArray<ePoint4>* frame = new e3fXArray(n);
    _frames[k] = frame;
    for (int32_t j = 0; j < n; ++j) {
      const ePoint3 p = world.transformPoint(_basePositions->data[j].xyz());
      // Positions are scaled down 1000 times for the noise. Neighbours one noise unit away in x
      // and y, scaled back by 1000, give a finite-difference surface whose cross product is the
      // normal.
      const ePoint3 q = p * 0.001f;
      const float h0 = 0.5f * noise3(ePoint3(q.x, q.y, z));
      const float h1 = 0.5f * noise3(ePoint3(q.x + 1, q.y, z));
      const float h2 = 0.5f * noise3(ePoint3(q.x, q.y + 1, z));
      const ePoint3 p0 = ePoint3(q.x, q.y, h0) * 1000;
      const ePoint3 p1 = ePoint3(q.x + 1, q.y, h1) * 1000;
      const ePoint3 p2 = ePoint3(q.x, q.y + 1, h2) * 1000;
      // Height is 1000 * h0 / 6; for example, h0 = 0.3 gives 50 units.
      frame->data[j] = ePoint4(cross(p1 - p0, p2 - p0).normalized(), 1000 * h0 / 6);
    }
  }
}

void eWaterTexGen::apply(eGeoSet*) {
  eGeoSet* set = _geoset;
  if (!set || !set->normals() || !theDrawContext) return;
  // Example: animation time 20 gives t = 2.5, i = 2 and f = 0.5, blending frames 2 and 3. The mask
  // with 15 wraps the frame index because kMoments is a power of two.
  const float t = theDrawContext->_animTime / 8;
  const int32_t i = cutWrapped(t);
  const float f = t - std::trunc(t);
  const eGeoArray<ePoint4>* a = _frames[i & (kMoments - 1)];
  const eGeoArray<ePoint4>* b = _frames[(i + 1) & (kMoments - 1)];
  eGeoArray<ePoint4>* normals = set->normals();
  eGeoArray<ePoint4>* positions = set->positions();
  eGeoArray<ePoint4>* colours = set->_colors;
  // The arrays may have been replaced or re-gathered since the moments were
  // sampled: only vertices all of them hold are written.
  int32_t n = countOf(a);
  const eGeoArray<ePoint4>* read[] = {b, normals, positions, _baseNormals, _basePositions};
  for (const eGeoArray<ePoint4>* array : read)
    if (countOf(array) < n) n = countOf(array);
  // Colours are written only as far as both the colour array and the kept base colours reach.
  int32_t shaded = n < countOf(colours) ? n : countOf(colours);
  if (_baseColors && _baseColors->count < shaded) shaded = _baseColors->count;
  for (int32_t j = 0; j < n; ++j) {
    const ePoint4& p = a->data[j];
    const ePoint4& q = b->data[j];
    const ePoint4 v(p.x * (1 - f) + q.x * f, p.y * (1 - f) + q.y * f, p.z * (1 - f) + q.z * f,
                    p.w * (1 - f) + q.w * f);
    ePoint4& normal = normals->data[j];
    // The blended normal's x and z are mixed 0.6/0.4, and positions move along the base normal by
    // the blended height w.
    normal.x = 0.6f * v.x + 0.4f * v.z;
    normal.y = v.y;
    normal.z = 0.4f * v.x + 0.6f * v.z;
    const ePoint4& base = _basePositions->data[j];
    const ePoint4& up = _baseNormals->data[j];
    positions->data[j] = ePoint4(base.x + up.x * v.w, base.y + up.y * v.w, base.z + up.z * v.w, base.w);
    // The shade follows the new normal's x; for example, x = 0.2 gives c = 0.6.
    const float c = normal.x + 0.4f;
    // Vertices past the colour arrays still get their positions and normals.
    if (j >= shaded) continue;
    if (_baseColors) {
      const ePoint4& own = _baseColors->data[j];
      colours->data[j] = ePoint4(own.x * c, own.y * c, own.z * c, own.w);
    } else {
      colours->data[j] = ePoint4(c, c, c, 1);
    }
  }
}

void eWaterTexGen::buildRippleMap() {
  eMaterial* material = _mesh ? _mesh->getMaterial() : nullptr;
  // Without a second map carrying a bitmap, the material is left untouched.
  if (!material || material->getMapCount() < 2 || !material->_maps[1] || !material->_maps[1]->_bitmap) return;
  eCloner cloner(1);
  eBitmap* copy = cloner.cloneAs(material->_maps[1]->_bitmap.get());
  // The copy goes into a new texture, so the original texture and its bitmap are not altered.
  material->_maps[1] = new eTexture(copy);
  copy->convertTo(eBitmap::RGBA8);
  const int32_t cx = copy->_width / 2, cy = copy->_height / 2;
  for (int32_t y = 0; y < copy->_height; ++y)
    for (int32_t x = 0; x < copy->_width; ++x) {
      // With d the distance from the centre, alpha is 32 + 64 * (0.5 + 0.5 * sin(d / π)), so it
      // runs from 32 to 96. At the centre it is 64.
      const float d = std::sqrt(float((x - cx) * (x - cx) + (y - cy) * (y - cy)));
      // Rows are _paddedWidth pixels apart at 4 bytes each, and byte 3 is alpha.
      copy->_pixels[4 * (size_t(y) * copy->_paddedWidth + x) + 3] =
          uint8_t(32 + int32_t(64 * (0.5f + 0.5f * std::sin(d / std::numbers::pi_v<float>))));
    }
  copy->convertTo(eBitmap::PAL8_RGBA8);
}

void installWaterTexGens(eNode* node) {
  struct Install : eTraverseAction {
    int32_t action(eNode* node) override {
      eTriMesh* mesh = eKindCast<eTriMesh>(node);
      eGeoSet* set = mesh ? mesh->getGeoSet() : nullptr;
      const eMaterial* material = mesh ? mesh->getMaterial() : nullptr;
      // Sets that already have a modifier are skipped, so a second call does not stack generators.
      if (set && material && (material->_surface.pp & PP_WATER) && !set->_modifier)
        set->setModifier(new eWaterTexGen(mesh, set, 0));
      return TR_CONTINUE;
    }
  } install;
  if (node) node->traverse(&install);
}

void computeVertexNormals(eGeoSet* set) {
  eGeoArray<ePoint4>* normals = set->normals();
  const eGeoArray<ePoint4>* positions = set->positions();
  if (!normals || !positions) return;
  // Normals are zeroed before faces are summed into them.
  for (int32_t i = 0; i < normals->count; ++i) normals->data[i] = ePoint4();
  struct Sum : eTriAction {
    eGeoArray<ePoint4>* normals;
    const eGeoArray<ePoint4>* positions;
    void indexedTriangle(eGeoSet*, int32_t i0, int32_t i1, int32_t i2) override {
      const ePoint3 p0 = positions->data[i0].xyz();
      const ePoint3 face = cross(positions->data[i1].xyz() - p0, positions->data[i2].xyz() - p0).normalized();
      // Face normals are unit length, so each triangle counts equally whatever its area.
      for (int32_t i : {i0, i1, i2}) normals->data[i] += ePoint4(face, 0);
    }
  } sum;
  sum.normals = normals;
  sum.positions = positions;
  set->forEachTriangle(sum);
  for (int32_t i = 0; i < normals->count; ++i) {
    ePoint4& n = normals->data[i];
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z + n.w * n.w);
    // Vertices that no triangle uses keep a zero normal instead of dividing by zero.
    if (length != 0) n = n / length;
  }
}

void alphaFromLuminance(eBitmap* bitmap) {
  const bool paletted = bitmap->isPaletted();
  // Converting first makes every palette entry or pixel four bytes, with alpha at offset 3.
  bitmap->convertTo(paletted ? eBitmap::PAL8_RGBA8 : eBitmap::RGBA8);
  uint8_t* p = paletted ? bitmap->_palette : bitmap->_pixels;
  // The pixel count includes the padded rows and columns.
  const int32_t n = paletted ? 256 : bitmap->_paddedWidth * bitmap->_paddedHeight;
  if (!p) return;
  // The weights sum to 0.859, so white (255, 255, 255) gets alpha 219.
  for (int32_t i = 0; i < n; ++i, p += 4) p[3] = uint8_t(int32_t(0.257f * p[0] + 0.504f * p[1] + 0.098f * p[2]));
}
