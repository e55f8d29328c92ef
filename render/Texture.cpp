#include "render/Texture.h"

#include <cstdint>

#include "render/DrawContext.h"

void eTexture::bind(eDrawContext& context) {
  if (_bitmap) _bitmap->bind();
  context.setTextureFlags(_flags);
}

void eTexture::upload(eDrawContext& context) {
  if (_bitmap) _bitmap->upload();
  context.setTextureFlags(_flags);
}

eString eTexture::describe() const {
  eString text = eString::format("0x%08llX ", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
  if (_bitmap) text += _bitmap->describe();
  text += (_flags & CLAMP_S) ? " CLAMP" : " REPEAT";
  text += " / ";
  text += (_flags & CLAMP_T) ? " CLAMP" : " REPEAT";
  return text;
}
