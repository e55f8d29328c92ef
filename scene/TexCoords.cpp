#include "scene/TexCoords.h"

#include <cmath>
#include <cstring>

#include "core/lang/Cloner.h"
#include "render/Bitmap.h"
#include "render/Texture.h"
#include "scene/GeoSet.h"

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
  if (array->count < vertexCount) array->setCount(vertexCount);
  std::memmove(static_cast<void*>(array->data + splitAt), array->data + splitAt - 2, sizeof(T) * size_t(rest + 2));
}

}  // namespace

bool breakStrip(eGeoSet* set, int32_t firstVertex, int32_t strip) {
  const int32_t length = set->_stripLengths->data[strip];
  if (length <= 6) return false;
  // Even, so that the second strip keeps the winding of the first.
  const int32_t firstLength = (length + 1) / 4 * 2;
  const int32_t splitAt = firstVertex + firstLength;
  const int32_t rest = set->_vertexCount - firstVertex - firstLength;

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
  std::memmove(lengths->data + strip + 1, lengths->data + strip, sizeof(uint16_t) * size_t(lengths->count - 1 - strip));
  lengths->data[strip] = uint16_t(firstLength);
  lengths->data[strip + 1] = uint16_t(length - firstLength + 2);
  return true;
}
