#include "hud/TextField.h"

#include <GL/gl.h>

#include "app/ProgramMain.h"
#include "render/DrawContext.h"

// The quads are built straight into the arrays as floats.
static_assert(sizeof(ePoint4) == 4 * sizeof(float) && sizeof(ePoint2) == 2 * sizeof(float));

eTextField::eTextField(int32_t capacity) : _capacity(capacity < 0 ? 0 : capacity) {
  // Both buffers at full size now: texts and colours never allocate later.
  for (int32_t b = 0; b < 2; ++b) {
    _colors[b].setCount(4 * _capacity);
    _vertices[b].setCount(4 * _capacity);
    _texCoords[b].setCount(4 * _capacity);
    for (ePoint4& c : _colors[b]) c = {1, 1, 1, 1};
    for (ePoint4& v : _vertices[b]) v = {1, 1, 1, 1};
    for (ePoint2& t : _texCoords[b]) t = {1, 1};
  }
  _font = eKindCast<eFont>(defaultFont.get());
  setText("");
  setFlag(NF_PASS2);
  setMaterial(_font);
  // The overlay's texts move and change every frame: a box and a sphere
  // covering the whole screen, never recomputed.
  setFlag(NF_BOX_FIXED);
  setStaticBound(true);
  setBoundSphere({{0, 0, 0}, 512});
}

eFont* eTextField::getFont() {
  if (!_font) _font = eKindCast<eFont>(defaultFont.get());
  return _font;
}

void eTextField::setText(const eString& text, bool flag) { setWideText(eWString(text), flag); }

void eTextField::setWideText(const eWString& text, bool) {
  _current ^= 1;
  eFont* font = getFont();
  int32_t n = font ? font->countGlyphs(text.c_str(), true) : 0;
  // One glyph short when cut; a field without room draws nothing.
  if (n > _capacity) n = _capacity > 0 ? _capacity - 1 : 0;
  _glyphCount = n;
  if (n == 0) return;
  font->buildQuads(&_vertices[_current][0].x, &_texCoords[_current][0].x, text.c_str(), _x, _y, _size, n);
}

void eTextField::setColor(float r, float g, float b, float a, int32_t n) {
  int32_t vertices = 4 * _capacity;
  if (n >= 0 && n < _capacity) vertices = 4 * n;
  for (int32_t buffer = 0; buffer < 2; ++buffer)
    for (int32_t i = 0; i < vertices; ++i) _colors[buffer][i] = {r, g, b, a};
}

void eTextField::setGlyphColor(int32_t glyph, float r, float g, float b, float a) {
  if (glyph < 0 || glyph >= _glyphCount) return;
  for (int32_t buffer = 0; buffer < 2; ++buffer)
    for (int32_t i = 4 * glyph; i < 4 * glyph + 4; ++i) _colors[buffer][i] = {r, g, b, a};
}

void eTextField::innerDraw(eDrawContext& context) {
  eGeometry::innerDraw(context);
  context.setMaterial(getFont(), 0);
  context.loadTransform();
  if (_glyphCount <= 0) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glEnableClientState(GL_COLOR_ARRAY);
  glVertexPointer(4, GL_FLOAT, 0, &_vertices[_current][0].x);
  glTexCoordPointer(2, GL_FLOAT, 0, &_texCoords[_current][0].x);
  glColorPointer(4, GL_FLOAT, 0, &_colors[_current][0].x);
  glDrawArrays(GL_QUADS, 0, 4 * _glyphCount);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
}
