#include "render/Texture.h"

#include <GL/gl.h>

#include "render/DrawContext.h"

eBitmap::~eBitmap() {
  if (_glName) glDeleteTextures(1, &_glName);
}

void eBitmap::bind() { glBindTexture(GL_TEXTURE_2D, _glName); }

void eTexture::bind(eDrawContext& context) {
  if (_bitmap) _bitmap->bind();
  context.setTextureFlags(_flags);
}
