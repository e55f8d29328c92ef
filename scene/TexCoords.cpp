/*
 * Rewrites the texture coordinates of triangle meshes so that each triangle or strip spans fewer
 * texels than MAX_TEXEL_SPAN. normalizeTexCoords first runs unscaleTexCoords, which bakes constant
 * texture-transform scales into the coordinates and drops the scale controllers. It then moves
 * each triangle or strip by whole repeats through normalizeTexCoordRange. A strip that still spans
 * too many texels is split by breakStrip, which first copies arrays shared with other sets.
 * Transform controllers are reached only through theLevelPrepHooks.
 */
#include "scene/TexCoords.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <vector>

#include "anim/Ctrl.h"
#include "core/error.h"
#include "core/lang/Cloner.h"
#include "core/math/MathText.h"
#include "render/Bitmap.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "scene/GeoSet.h"
#include "scene/Group.h"
#include "scene/LevelPrep.h"
#include "scene/TraverseAction.h"
#include "scene/TriMesh.h"

// The spans are scaled by the bitmap size: a span of 2 on a 1024-wide bitmap is 2048 texels, not
// below 1792, so the result is false.
bool fitsTexelSpan(float spanU, float spanV, const eTexture* texture) {
  const eBitmap* bitmap = texture->_bitmap;
  if (!bitmap) return true;
  return std::fabs(spanU * float(bitmap->_width)) < MAX_TEXEL_SPAN &&
         std::fabs(spanV * float(bitmap->_height)) < MAX_TEXEL_SPAN;
}

namespace {

// Gives the set its own copy of an array that others share.
template <class T>
eGeoArray<T>* ownArray(eRef<eGeoArray<T>>& ref) {
  // Only a shared array is cloned; the set's reference then moves to the copy and the other
  // holders keep the original.
  if (ref && ref->refCount() > 1) {
    eCloner cloner(1);
    ref = cloner.cloneAs(ref.get());
  }
  return ref;
}

// Moves the elements from splitAt - 2 on up by two, so that the two vertices
// before the split point stand twice.
template <class T>
void duplicatePair(eRef<eGeoArray<T>>& ref, int32_t splitAt, int32_t rest, int32_t vertexCount) {
  eGeoArray<T>* array = ref;
  if (!array) return;
  // vertexCount already counts the two new vertices, so the array is grown before the move.
  if (array->count < vertexCount) array->setCount(vertexCount);
  // memmove allows the overlap; with splitAt 4 and rest 4, elements 2..7 move to 4..9, so elements
  // 2 and 3 stay and are repeated at 4 and 5.
  std::memmove(static_cast<void*>(array->data + splitAt), array->data + splitAt - 2, sizeof(T) * size_t(rest + 2));
}

}  // namespace

bool breakStrip(eGeoSet* set, int32_t firstVertex, int32_t strip) {
  const int32_t length = set->_stripLengths->data[strip];
  // A strip that runs past the vertices (damaged data) is not touched.
  if (length <= 6 || firstVertex + length > set->_vertexCount) return false;
  // Even, so that the second strip keeps the winding of the first.
  const int32_t firstLength = (length + 1) / 4 * 2;
  const int32_t splitAt = firstVertex + firstLength;
  // rest counts every vertex from the split point to the end of the set, because all later strips
  // shift up by two as well.
  const int32_t rest = set->_vertexCount - firstVertex - firstLength;

  // Only the active position and normal buffers are copied and edited.
  const int32_t buffer = set->_activeBuffer;
  ownArray(set->_positions[buffer]);
  ownArray(set->_normals[buffer]);
  ownArray(set->_colors);
  for (auto& texCoords : set->_texCoords) ownArray(texCoords);
  ownArray(set->_stripLengths);

  set->setVertexCount(set->_vertexCount + 2);
  const int32_t n = set->_vertexCount;
  duplicatePair(set->_positions[buffer], splitAt, rest, n);
  duplicatePair(set->_normals[buffer], splitAt, rest, n);
  duplicatePair(set->_colors, splitAt, rest, n);
  for (auto& texCoords : set->_texCoords) duplicatePair(texCoords, splitAt, rest, n);

  eGeoArray<uint16_t>* lengths = set->_stripLengths;
  lengths->setCount(lengths->count + 1);
  // The lengths after strip move up one slot. The second strip gets the two repeated vertices:
  // length 9 becomes 4 and 7, which keeps 7 triangles in 11 vertices.
  std::memmove(lengths->data + strip + 1, lengths->data + strip, sizeof(uint16_t) * size_t(lengths->count - 1 - strip));
  lengths->data[strip] = uint16_t(firstLength);
  lengths->data[strip + 1] = uint16_t(length - firstLength + 2);
  return true;
}

namespace {

eRefCounter* texTransformOf(eTexture* texture) {
  return theLevelPrepHooks.texTransformOf ? theLevelPrepHooks.texTransformOf(texture) : nullptr;
}

// Null when there is no transform or the hook is not installed, which scaleAt0 and constantScale
// treat as scale 1.
eCtrl<float>* scaleCtrl(eRefCounter* transform, int32_t axis) {
  return transform && theLevelPrepHooks.texScaleCtrl ? theLevelPrepHooks.texScaleCtrl(transform, axis) : nullptr;
}

// The scale at time 0; 1 without a controller.
float scaleAt0(eRefCounter* transform, int32_t axis) {
  const eCtrl<float>* ctrl = scaleCtrl(transform, axis);
  return ctrl ? ctrl->evaluate(0.0f) : 1.0f;
}

class UnscaleTexCoords : public eTraverseAction {
 public:
  int32_t action(eNode* node) override {
    eTriMesh* mesh = eKindCast<eTriMesh>(node);
    eMaterial* material = mesh ? mesh->getMaterial() : nullptr;
    eGeoSet* set = mesh ? mesh->getGeoSet() : nullptr;
    if (!material || !set) return TR_CONTINUE;
    for (int32_t i = 0; i < set->_texSetCount && i < eGeoSet::kMaxTexSets; ++i) {
      eGeoArray<ePoint2>* coords = set->_texCoords[i];
      // Texture map i belongs to coordinate set i; a set with no map or no transform is skipped.
      eTexture* texture = i < material->_maps.count ? material->_maps[i].get() : nullptr;
      eRefCounter* transform = texture ? texTransformOf(texture) : nullptr;
      if (!coords || !transform) continue;
      // A transform baked at an earlier mesh has already lost its scale controllers, which would
      // now read as 1, so the scales recorded then are used again.
      if (const Done* done = findDone(transform)) {
        applyUnscale(coords, done->su, done->sv, mesh, transform);
        continue;
      }
      float su, sv;
      if (!constantScale(transform, 0, su) || !constantScale(transform, 1, sv)) continue;
      if (su == 1 && sv == 1) continue;
      // Baking is done only when this mesh alone holds both the set and the coordinates; otherwise
      // other meshes would change too, and the transform is only noted as refused.
      if (set->refCount() == 1 && coords->refCount() == 1) {
        _done.push_back({transform, su, sv});
        applyUnscale(coords, su, sv, mesh, transform);
      } else {
        _refused.push_back(transform);
      }
    }
    return TR_CONTINUE;
  }

 private:
  struct Done {
    eRefCounter* transform;
    float su, sv;
  };

  const Done* findDone(const eRefCounter* transform) const {
    for (const Done& d : _done)
      if (d.transform == transform) return &d;
    return nullptr;
  }

  // False for an animated scale.
  static bool constantScale(eRefCounter* transform, int32_t axis, float& scale) {
    const eCtrl<float>* ctrl = scaleCtrl(transform, axis);
    if (ctrl && ctrl->isAnimated()) return false;
    scale = ctrl ? ctrl->evaluate(0.0f) : 1.0f;
    return true;
  }

  void applyUnscale(eGeoArray<ePoint2>* coords, float su, float sv, eNode* mesh, eRefCounter* transform) {
    std::cerr << "unscale: " << ePoint2(su, sv) << " " << mesh->getPath().c_str() << std::endl;
    // A mesh whose bake was refused still relies on this transform's scale, which dropping the
    // controllers below removes, so that case is reported as an error.
    for (const eRefCounter* refused : _refused)
      if (refused == transform)
        errorAt("actions", 888)("unscaleTexCoords: %s - not implemented.", mesh->getPath().c_str());
    theLevelPrepHooks.dropTexScaleCtrls(transform);
    // The texture matrix scaled about the texture centre; now the data does.
    for (int32_t k = 0; k < coords->count; ++k) {
      ePoint2& c = coords->data[k];
      // The scale is taken about the texture centre: su 2 moves x 0.75 to 1.0 and leaves 0.5 where
      // it is.
      c = {(c.x - 0.5f) * su + 0.5f, (c.y - 0.5f) * sv + 0.5f};
    }
  }

  std::vector<Done> _done;
  std::vector<eRefCounter*> _refused;
};

}  // namespace

void unscaleTexCoords(eNode* root) {
  UnscaleTexCoords unscale;
  root->traverse(&unscale);
}

bool normalizeTexCoordRange(eGeoArray<ePoint2>* coords, int32_t first, int32_t count, eTexture* texture,
                            eNode*) {
  // Counts come from files: stay inside the array.
  count = std::min(count, coords->count - first);
  // A first index past the end clips count to zero or less, and an empty range counts as fitting.
  if (count <= 0) return true;
  ePoint2* c = coords->data + first;
  ePoint2 lo = c[0], hi = c[0];
  for (int32_t k = 1; k < count; ++k) {
    lo = {std::min(lo.x, c[k].x), std::min(lo.y, c[k].y)};
    hi = {std::max(hi.x, c[k].x), std::max(hi.y, c[k].y)};
  }
  // A repeating texture looks the same moved by whole repeats.
  const float shiftU = (texture->_flags & eTexture::CLAMP_S) ? 0 : std::floor(lo.x);
  const float shiftV = (texture->_flags & eTexture::CLAMP_T) ? 0 : std::floor(lo.y);
  for (int32_t k = 0; k < count; ++k) c[k] = {c[k].x - shiftU, c[k].y - shiftV};
  eRefCounter* transform = texTransformOf(texture);
  // The span is measured from 0 to the shifted maximum: a maximum of 4.5 shifted by 3 gives 1.5,
  // times the scale at time 0.
  return fitsTexelSpan(scaleAt0(transform, 0) * (hi.x - shiftU), scaleAt0(transform, 1) * (hi.y - shiftV), texture);
}

void normalizeMeshTexCoords(eGeoSet* set, eMaterial* material, eNode* mesh) {
  for (int32_t i = 0; i < set->_texSetCount && i < eGeoSet::kMaxTexSets; ++i) {
    eTexture* texture = i < material->_maps.count ? material->_maps[i].get() : nullptr;
    if (!set->_texCoords[i] || !texture || set->_vertexCount < 1) continue;
    if (set->getPrimitiveKind() == eGeoSet::LinearTriSet) {
      // Lone triangles are only shifted; their span result is ignored because they cannot be
      // broken.
      for (int32_t v = 0; v < set->_vertexCount; v += 3) normalizeTexCoordRange(set->_texCoords[i], v, 3, texture, mesh);
      continue;
    }
    if (set->getPrimitiveKind() != eGeoSet::LinearStripSet) continue;
    bool broken = false, first = true;
    // j advances only when a strip is kept, and stripCount is read anew on each pass because
    // breaking adds a strip.
    for (int32_t j = 0, start = 0; j < set->stripCount();) {
      const int32_t length = set->_stripLengths->data[j];
      // Read the array anew: breaking a strip gives the set its own copy of shared arrays.
      if (!normalizeTexCoordRange(set->_texCoords[i], start, length, texture, mesh)) {
        // A set with a modifier is never broken; the strip is only reported.
        if (set->_modifier) {
          std::cout << mesh->getName().c_str() << ": strip not broken, because modifer present ("
                    << set->_modifier->getTypeInfo()->name << ")." << std::endl;
        } else {
          // first is reset for each coordinate set, so the set is dumped once before its first
          // break.
          if (first) {
            std::clog << "breaking strips in " << mesh->getName().c_str() << std::endl;
            set->dump(std::clog, 0);
            first = false;
          }
          // When breakStrip refuses (6 vertices or fewer, or a strip running past the vertices),
          // the loop moves on to the next strip.
          if (breakStrip(set, start, j)) {
            broken = true;
            continue;  // the shorter strip is examined again
          }
        }
      }
      start += set->_stripLengths->data[j];
      ++j;
    }
    // endEdit runs once per coordinate set, after all of its breaks.
    if (broken) set->endEdit();
  }
}

void normalizeTexCoords(eGroup* root) {
  // Baking comes first so that the span test uses the final coordinates.
  unscaleTexCoords(root);
  struct NormalizeAction : eTraverseAction {
    int32_t action(eNode* node) override {
      eTriMesh* mesh = eKindCast<eTriMesh>(node);
      if (mesh && mesh->getMaterial() && mesh->getGeoSet())
        normalizeMeshTexCoords(mesh->getGeoSet(), mesh->getMaterial(), mesh);
      return TR_CONTINUE;
    }
  } normalize;
  root->traverse(&normalize);
}
