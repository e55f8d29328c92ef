/*
 * Implements a texture as a reference-counted object that pairs a bitmap with wrap and filter
 * flags and a transform. bind hands all three to a draw context, sample reads the bitmap directly,
 * and serialize reads or writes them in a fixed order with version gates. Every constructor raises
 * Texture::IC and the destructor lowers it, so the counter follows live instances.
 */
#include "render/Texture.h"

#include <cstdint>

#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "render/DrawContext.h"

namespace Texture {
int32_t IC = 0;
}

E_DEFINE_CLASS(eTexture, "eTexture", 0x00001002, &eRefCounter::typeInfo, zeroFilled, noHandler)

eTexture::eTexture(const eTexture& source, eCloner& cloner)
    : eRefCounter(source, cloner), _flags(source._flags), _transform(source._transform), _extra(source._extra) {
  ++Texture::IC;
  _bitmap = cloner.flags ? source._bitmap.get() : cloner.cloneAs(source._bitmap.get());
}

eTexture::~eTexture() {
  --Texture::IC;
  // Only when a draw context exists is it told to drop this texture.
  if (theDrawContext) theDrawContext->forget(this);
}

eObject* eTexture::clone(eCloner& cloner) { return new eTexture(*this, cloner); }

void eTexture::serialize(eArchive& ar) {
  ar.serializeRef(_bitmap);
  if (ar.isLoading() && ar.version() < 88) {
    // Older files store a repeat switch per direction.
    int32_t repeatS = 0, repeatT = 0;
    ar.serialize(repeatS);
    ar.serialize(repeatT);
    // Example: repeatS 1 and repeatT 0 give LINEAR | CLAMP_T, which is 0x6.
    _flags = LINEAR | (repeatS ? 0 : CLAMP_S) | (repeatT ? 0 : CLAMP_T);
  } else {
    ar.serialize(_flags);
  }
  ar.serializeRef(_transform);
  // Saving always writes the extra value. Loading reads it only from version 109, and older
  // records leave it 0, so both sides keep the same field order.
  if (!ar.isLoading() || ar.version() >= 109)
    ar.serialize(_extra);
  else
    _extra = 0;
}

void eTexture::bind(eDrawContext& context) {
  if (_bitmap) _bitmap->bind(context);
  context.setTextureFlags(_flags);
  context.setTexTransform(_transform.get());
}

void eTexture::unload() {
  if (_bitmap) _bitmap->deleteTexture();
}

uint32_t eTexture::sample(float u, float v) const {
  if (!_bitmap) return 0xFFFFFFFFu;
  // Each axis repeats exactly when its clamp bit is clear; flags 0x5 clamp S and repeat T.
  return _bitmap->sample(u, v, !(_flags & CLAMP_S), !(_flags & CLAMP_T));
}

eString eTexture::describe() const {
  // %08llX pads to at least eight hex digits and prints wider addresses in full.
  eString text = eString::format("0x%08llX ", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
  if (_bitmap) text += _bitmap->describe();
  text += (_flags & CLAMP_S) ? " CLAMP" : " REPEAT";
  text += " / ";
  text += (_flags & CLAMP_T) ? " CLAMP" : " REPEAT";
  return text;
}
