// The bitmap's OpenGL texture object: made at the first bind, uploaded with
// its whole mipmap chain whenever the pixels changed.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>

#include "core/platform/mem.h"
#include "render/Bitmap.h"
#include "render/DrawContext.h"

namespace {

// What a bitmap OpenGL cannot take shows: opaque red, 32 x 32. It goes into
// the bitmap's own texture object only; the pixels stay for sampling,
// saving and the other textures that share the bitmap.
void uploadPlaceholder() {
  static uint8_t red[32 * 32 * 4];
  for (int32_t i = 0; i < 32 * 32; i++) memcpy(red + 4 * i, "\xff\x00\x00\xff", 4);
  gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 32, 32, GL_RGBA, GL_UNSIGNED_BYTE, red);
}

}  // namespace

void eBitmap::deleteTexture() {
  if (_glName) glDeleteTextures(1, &_glName);
  _glName = 0;
  _uploaded = false;
}

void eBitmap::bind(eDrawContext& context) {
  ++textureBindCount;
  if (!_glName) {
    removePadding();
    glGenTextures(1, &_glName);
  }
  glBindTexture(GL_TEXTURE_2D, _glName);
  // An evaluator read from an archive has no bitmap until someone attaches it.
  if (_evaluator && _evaluator->isAttached() && context._animTime != _evaluator->_lastTime) {
    _evaluator->_lastTime = context._animTime;
    _evaluator->evaluate(context._animTime);
  }
  if (!_uploaded) upload();
}

bool eBitmap::isUploadable() const {
  if (!isValid()) return false;
  if (isPaletted()) return _palette != nullptr;
  if (_format == CMPR) return getDataSize() >= 16;  // its 2 x 2 stand-in
  return getBytesPerPixel() > 0;
}

void eBitmap::upload() {
  if (!_glName) glGenTextures(1, &_glName);
  glBindTexture(GL_TEXTURE_2D, _glName);
  if (!isUploadable()) {
    uploadPlaceholder();
  } else if (isPaletted()) {
    uint8_t* rgba = static_cast<uint8_t*>(memAlloc(size_t(_width) * _height * 4));
    for (int32_t y = 0; y < _height; y++)
      for (int32_t x = 0; x < _width; x++)
        memcpy(rgba + 4 * (y * _width + x), _palette + 4 * _pixels[y * _paddedWidth + x], 4);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    memFree(rgba);
  } else if (_format == CMPR) {
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, 2, 2, GL_RGBA, GL_UNSIGNED_BYTE, _pixels);
  } else {
    glPixelStorei(GL_UNPACK_ROW_LENGTH, _paddedWidth);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, _format == RGBA8 ? 4 : 3, _width, _height, _format == RGB8 ? GL_RGB : GL_RGBA,
                      GL_UNSIGNED_BYTE, _pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  }
  _uploaded = true;
}
