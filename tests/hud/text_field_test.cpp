/*
 * Checks the HUD text field against the default solid font, where each glyph is 20 units wide at
 * size 1 and the space 10. Each field has two buffers of vertices, texture coordinates and
 * colours, four entries per glyph. setText lays the text out into the buffer that current() does
 * not name, then current() switches to it. setPosition and setSize only take effect at the next
 * setText, while colours are set in both buffers by glyph position. The last test draws into a GL
 * window and reads the lit pixels back.
 */
#include <gtest/gtest.h>

#include <string>

#include "hud/TextField.h"
#include "render/DrawContext.h"
#include "tests/hud/font_fixture.h"
#include "tests/support/gl/GlWindow.h"

namespace {

using TextFieldTest = DefaultSolidFontTest;

// Exact comparison of all four components, read as red, green, blue and alpha.
bool sameColour(const ePoint4& c, float r, float g, float b, float a) {
  return c.x == r && c.y == g && c.z == b && c.w == a;
}

// Capacity 4 gives 4 x 4 = 16 colour entries per buffer, so both buffers are sized and filled with
// opaque white before any text is set.
TEST_F(TextFieldTest, ConstructionMakesABlendedFixedLeafOfTheDefaultFont) {
  eRef<eTextField> field = new eTextField(4);
  EXPECT_EQ(field->getTypeInfo(), &eGeometry::typeInfo);
  EXPECT_EQ(field->getMaterial(), font.get());
  EXPECT_EQ(field->getFont(), font.get());
  EXPECT_TRUE(field->hasFlag(NF_PASS2 | NF_BOX_FIXED));
  EXPECT_FALSE(field->hasFlag(NF_PASS1));
  EXPECT_EQ(field->getBoundSphere().radius, 512.0f);
  EXPECT_EQ(field->glyphCount(), 0);
  for (int32_t b = 0; b < 2; ++b) {
    ASSERT_EQ(field->colors(b).count, 16);
    for (const ePoint4& c : field->colors(b)) EXPECT_TRUE(sameColour(c, 1, 1, 1, 1));
  }
}

// Text longer than the capacity is cut to capacity - 1 glyphs, while text of exactly the capacity
// fills it. For example, 41 letters at capacity 40 draw 39, and "AB" at capacity 1 draws none.
TEST_F(TextFieldTest, GlyphCountIsCutToOneBelowTheCapacity) {
  struct Row {
    int32_t capacity;
    std::string text;
    int32_t drawn;
  } rows[] = {
      {40, std::string(45, 'A'), 39}, {40, std::string(40, 'A'), 40}, {40, std::string(41, 'A'), 39},
      {40, "A B &cross", 3},          {40, "", 0},                    {0, "A", 0},
      {1, "AB", 0},
  };
  for (const Row& r : rows) {
    // The trace key keeps the rows apart: 45 letters at capacity 40 give 45 + 4000 = 4045.
    SCOPED_TRACE(r.text.size() + 100 * r.capacity);
    eRef<eTextField> field = new eTextField(r.capacity);
    field->setText(r.text.c_str());
    EXPECT_EQ(field->glyphCount(), r.drawn);
  }
}

TEST_F(TextFieldTest, SpacesTakeNoGlyphAndNewValuesWaitForTheNextText) {
  eRef<eTextField> field = new eTextField(8);
  field->setText("A B");
  // current() names the buffer the last setText filled, so the glyphs read below are the drawn
  // ones.
  const int32_t shown = field->current();
  // Glyph 1 is the B (glyph 46 of the font: column 6, row 4), right of the space.
  const ePoint2& uv = field->texCoords(shown)[4];
  EXPECT_FLOAT_EQ(uv.x, 150 / 256.f);
  EXPECT_FLOAT_EQ(uv.y, 100.5f / 1024);
  // At size 1 the A takes 20 units and the space 10, so the B's quad starts at x 30.
  EXPECT_EQ(field->vertices(shown)[4].x, 30.0f);

  field->setPosition(100, 50);
  field->setSize(2);
  // setPosition and setSize only store their values, so the buffer that is already laid out keeps
  // x 0.
  EXPECT_EQ(field->vertices(shown)[0].x, 0.0f) << "nothing moves before setText";
  // This layout goes into the other buffer and makes it current.
  field->setText("A");
  EXPECT_NE(field->current(), shown);
  const TArray<ePoint4>& v = field->vertices(field->current());
  EXPECT_EQ(v[0].x, 100.0f);
  EXPECT_EQ(v[0].y, 50.0f);
  // At size 2 the A is 2 x 20 = 40 units wide and 96 high, so from (100, 50) its opposite corner,
  // vertex 2, lies at (140, 146).
  EXPECT_EQ(v[2].x, 140.0f);
  EXPECT_EQ(v[2].y, 146.0f);
  EXPECT_EQ(field->vertices(shown)[4].x, 30.0f) << "the other buffer keeps the old text";
}

TEST_F(TextFieldTest, ColoursStayWithGlyphPositionsInBothBuffers) {
  eRef<eTextField> field = new eTextField(5);
  field->setText("ABCDE");
  // The last argument is a glyph count: 3 glyphs colour entries 0 to 11 in both buffers.
  field->setColor(1, 0, 0, 1, 3);
  // New text keeps the colours, because they belong to glyph positions and not to letters.
  field->setText("VWXYZ");
  for (int32_t b = 0; b < 2; ++b) {
    SCOPED_TRACE(b);
    for (int32_t i = 0; i < 12; ++i) EXPECT_TRUE(sameColour(field->colors(b)[i], 1, 0, 0, 1));
    EXPECT_TRUE(sameColour(field->colors(b)[12], 1, 1, 1, 1));
  }
  // Glyph indices 5 and -1 are outside 0 to 4 for capacity 5, so neither call changes any entry.
  field->setGlyphColor(5, 0, 1, 0, 1);
  field->setGlyphColor(-1, 0, 1, 0, 1);
  for (int32_t b = 0; b < 2; ++b)
    for (const ePoint4& c : field->colors(b)) EXPECT_FALSE(sameColour(c, 0, 1, 0, 1));
  // Glyph 4 owns entries 16 to 19 of each buffer, and entry 15 belongs to glyph 3, which stays
  // white.
  field->setGlyphColor(4, 0, 0, 1, 0.5f);
  EXPECT_TRUE(sameColour(field->colors(0)[15], 1, 1, 1, 1));
  for (int32_t i = 16; i < 20; ++i) {
    EXPECT_TRUE(sameColour(field->colors(0)[i], 0, 0, 1, 0.5f));
    EXPECT_TRUE(sameColour(field->colors(1)[i], 0, 0, 1, 0.5f));
  }
  // A count of 99, beyond the capacity, colours all 20 entries.
  field->setColor(0, 0, 0, 1, 99);
  for (int32_t b = 0; b < 2; ++b)
    for (const ePoint4& c : field->colors(b)) EXPECT_TRUE(sameColour(c, 0, 0, 0, 1));
}

TEST_F(TextFieldTest, RedFieldReadsRedInsideItsGlyphsOnly) {
  glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
  eRef<eDrawContext> context = new eDrawContext;
  // With top 0 and bottom 480, overlay y grows downwards, so a window row is 479 minus the overlay
  // y.
  context->beginOrtho2D(0, 640, 480, 0);
  eRef<eTextField> field = new eTextField(8);
  field->setPosition(100, 200);
  field->setText("A A");
  field->setColor(1, 0, 0, 1, -1);
  field->innerDraw(*context);
  context->endOrtho2D();
  const glwin::Bounds b = glwin::litBounds();
  EXPECT_EQ(b.x0, 100);
  // The A covers 100 to 119, the space 120 to 129 and the second A 130 to 149.
  EXPECT_EQ(b.x1, 149);
  EXPECT_EQ(479 - b.y1, 200);
  // One glyph row is 48 pixels high at size 1, so the rows run from 200 to 247.
  EXPECT_EQ(479 - b.y0, 247);
  EXPECT_EQ(glwin::pixel(110, 479 - 220), 0xFF0000u);
  EXPECT_EQ(glwin::pixel(125, 479 - 220), 0u) << "the space";
  EXPECT_EQ(glwin::pixel(140, 479 - 220), 0xFF0000u);

  glwin::begin(glwin::kMaxWidth, glwin::kMaxHeight);
  // At capacity 0 no glyph is kept, so the text set below draws no pixel.
  eRef<eTextField> empty = new eTextField(0);
  empty->setText("A");
  context->beginOrtho2D(0, 640, 480, 0);
  empty->innerDraw(*context);
  context->endOrtho2D();
  EXPECT_EQ(glwin::litPixels(), 0) << "capacity 0 draws nothing";
}

}  // namespace
