#pragma once
// One line of changing, coloured text in the bitmap font (eTextField; its font
// is defaultFont): a scene leaf under the 2D overlay whose glyph quads live in
// two sets of vertex, texture-coordinate and colour arrays of 4 x capacity
// entries (one drawn, one rebuilt), allocated once at construction for a fixed
// number of glyphs. Not a registered class: it answers as its geometry
// (eGeometry) and is only made in code. setWideText flips to the buffer not
// drawn and rebuilds it at the position and size set so far (more glyphs than
// the capacity: capacity - 1; capacity 0 draws nothing); setColor/setGlyphColor
// write both buffers, so colours stay with glyph positions; drawn as quads from
// arrays in the blended pass, with a fixed bound covering the screen.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "core/math/Point.h"
#include "hud/Font.h"
#include "scene/Geometry.h"

class eTextField : public eGeometry {
 public:
  explicit eTextField(int32_t capacity);
  ~eTextField() override = default;

  // Widens the bytes and replaces the text; the flag has no effect.
  void setText(const eString& text, bool flag = false);
  // Rebuilds the quads in the buffer not drawn, at the position and size
  // set so far, and draws that buffer from now on. More glyphs than the
  // capacity are cut to capacity - 1; spaces take no glyph.
  void setWideText(const eWString& text, bool flag = false);
  // Colours the first n glyphs (all when n is negative) in both buffers:
  // colours stay with glyph positions across texts.
  void setColor(float r, float g, float b, float a, int32_t n);
  // Colours one glyph of the current text; glyphs beyond it are ignored.
  void setGlyphColor(int32_t glyph, float r, float g, float b, float a);
  // Take effect at the next setText.
  void setPosition(float x, float y) {
    _x = x;
    _y = y;
  }
  void setSize(float size) { _size = size; }
  // The font, taking the default font when the field was made before it loaded.
  eFont* getFont();

  void innerDraw(eDrawContext& context) override;

  int32_t glyphCount() const { return _glyphCount; }
  int32_t capacity() const { return _capacity; }
  int32_t current() const { return _current; }
  const TArray<ePoint4>& colors(int32_t buffer) const { return _colors[buffer]; }
  const TArray<ePoint4>& vertices(int32_t buffer) const { return _vertices[buffer]; }
  const TArray<ePoint2>& texCoords(int32_t buffer) const { return _texCoords[buffer]; }

 private:
  float _size = 1;
  int32_t _capacity;
  eRef<eFont> _font;
  TArray<ePoint4> _colors[2];
  TArray<ePoint4> _vertices[2];
  TArray<ePoint2> _texCoords[2];
  int32_t _glyphCount = 0;
  float _x = 0, _y = 0;
  int32_t _current = 0;
};
