/*
 * Tests of the font's archive round trip, its fatal glyph limit, and its text handling: escapes,
 * lookups, glyph counts, widths, line wrapping, fitting, quad building and checking. Most cases
 * use the solid test font, whose space is 10 wide, button pictures 30 and other glyphs 20, so
 * every expected width can be worked out by hand. The line-wrapping cases depend on the global
 * language, which they change and then put back. The last test loads the built-in font and checks
 * it against the demo language file.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/Lang.h"
#include "core/io/Archive.h"
#include "hud/BuiltInFont.h"
#include "hud/Font.h"
#include "render/Bitmap.h"
#include "tests/hud/font_fixture.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/death_output.h"
#include "tools/DemoMedia.h"
#include "tools/mkfont/FontMaker.h"

namespace {

// Each save and load adds 2 to every entry of the width table, counted glyph or not: 30 becomes
// 32, then 34. Code entries past the glyph count load as 0.
TEST(FontArchiveTest, EveryLoadAddsTwoToAllFourHundredWidths) {
  eRef<eFont> font = new eFont;
  for (float& w : font->_glyphWidths) w = 30;
  font->_glyphCodes[0] = 32;
  font->_glyphCodes[1] = 65;
  font->_glyphCount = 2;
  font->_label = "label";
  eRef<eFont> once = loadedRef<eFont>(saved(font));
  ASSERT_TRUE(once);
  for (float w : once->_glyphWidths) ASSERT_EQ(w, 32.0f);
  EXPECT_EQ(once->_glyphCount, 2);
  EXPECT_EQ(once->_glyphCodes[1], 65);
  EXPECT_EQ(once->_glyphCodes[2], 0);
  EXPECT_EQ(once->_label, eString("label"));
  eRef<eFont> twice = loadedRef<eFont>(saved(once));
  ASSERT_TRUE(twice);
  for (float w : twice->_glyphWidths) ASSERT_EQ(w, 34.0f);
}

// The solid font holds the 12 button pictures plus the 95 printable characters. Its material flags
// join two-sided drawing with the blend mode shifted up one bit.
TEST(FontArchiveTest, BuildsBlendedTwoSidedWithClampedAtlas) {
  eRef<eFont> font = fontmaker::makeSolidFont();
  EXPECT_EQ(font->_glyphCount, 12 + 95);
  EXPECT_EQ(font->_flags, eMaterial::TWO_SIDED | (eMaterial::TM_BLEND << 1));
  ASSERT_EQ(font->getMapCount(), 1);
  EXPECT_EQ(font->_maps[0]->_flags, 7);
  EXPECT_EQ(font->_maps[0]->_bitmap->_format, eBitmap::PAL8_RGBA8);
}

// More than 400 glyphs ends the process with code 1 and the same message on both paths: building
// from a bitmap, and loading a record.
TEST(FontDeathTest, TooManyGlyphsIsFatal) {
  const std::string message = "Too many chracters in font ";
  EXPECT_EXIT(
      {
        prepareToDie();
        eRef<eFont> font = new eFont;
        std::unique_ptr<float[]> widths(new float[401]());
        std::unique_ptr<uint16_t[]> codes(new uint16_t[401]());
        font->buildFromBitmap(fontmaker::newAtlas(), widths.get(), 401, codes.get());
      },
      ::testing::ExitedWithCode(1), escaped(message));
  // A record claiming more glyphs than the tables hold.
  eRef<eFont> font = new eFont;
  // Only the count is raised before saving. The saved bytes are loaded inside the child process,
  // where the load hits the limit.
  font->_glyphCount = 401;
  const ArchiveBytes bytes = saved(font);
  EXPECT_EXIT(
      {
        prepareToDie();
        loaded(bytes);
      },
      ::testing::ExitedWithCode(1), escaped(message));
}

// Each row gives the text after the '&', the code of the glyph expected, and how many characters
// are read. Names match as prefixes, so "Apple" reads only its "A". Unknown names read one
// character, an empty rest reads none, and both give the 'X' glyph.
TEST_F(SolidFontTest, ButtonEscapesReadTheirNamesAsPrefixes) {
  struct Row {
    const char16_t* after;
    uint16_t code;
    int32_t consumed;
  } rows[] = {
      {u"A", 20, 1},      {u"B", 21, 1},       {u"circle", 21, 6}, {u"O", 21, 1},    {u"cross", 20, 5},
      {u"X", 22, 1},      {u"x", 22, 1},       {u"square", 22, 6}, {u"quad", 22, 4}, {u"Y", 23, 1},
      {u"y", 23, 1},      {u"triangle", 23, 8}, {u"Z", 'X', 1},    {u"a", 'X', 1},   {u"cr", 'X', 1},
      {u"Apple", 20, 1},  {u"", 'X', 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(&r - rows);
    // The -2 start shows that the glyph is written even when nothing is read.
    int32_t glyph = -2;
    const std::u16string after(r.after);
    EXPECT_EQ(font->parseButtonEscape(after.data(), after.data() + after.size(), glyph), r.consumed);
    EXPECT_EQ(glyph, font->findGlyph(r.code));
  }
  EXPECT_TRUE(eFont::isButtonCode(16));
  EXPECT_TRUE(eFont::isButtonCode(27));
  EXPECT_FALSE(eFont::isButtonCode(15));
  EXPECT_FALSE(eFont::isButtonCode(28));
}

// The width 40 is the A's 20 plus 20 for the 'X' glyph that the bare '&' stands for.
TEST_F(SolidFontTest, TrailingAmpersandShowsXAndStopsAtTheEnd) {
  // No terminator after the '&': reading past the end is a sanitizer error.
  std::unique_ptr<char16_t[]> text(new char16_t[2]{u'A', u'&'});
  EXPECT_EQ(font->getTextWidth(text.get(), text.get() + 2, 1), 40.0f);
  EXPECT_EQ(font->countGlyphs(u"A&", false), 2);
  EXPECT_TRUE(font->checkText(u"A&", false));
}

// Character 146 draws as the apostrophe, and the underscore and characters outside the font draw
// as the space. findGlyph alone reports them as -1. The button code 16 is glyph 0 and '~' is the
// last glyph.
TEST_F(SolidFontTest, LookupMapsApostropheUnderscoreAndMissingCharacters) {
  EXPECT_EQ(font->glyphIndex(146), font->findGlyph('\''));
  EXPECT_EQ(font->glyphIndex('_'), font->findGlyph(' '));
  EXPECT_EQ(font->glyphIndex(0x4E00), font->findGlyph(' '));
  EXPECT_EQ(font->findGlyph(0x4E00), -1);
  EXPECT_EQ(font->findGlyph(16), 0);
  EXPECT_EQ(font->findGlyph('~'), font->_glyphCount - 1);
  EXPECT_EQ(font->getTextWidth(u"\x4E00", 1), 10.0f) << "advances like the space";
  // At scale 2: A 20, space 10, B 20 and the cross 30 make 80, so 160.
  EXPECT_EQ(font->getTextWidth(u"A B&cross", 2), 160.0f);

  // A font without a space: missing characters are nothing and advance 0.
  eRef<eFont> bare = new eFont;
  const float width = 20;
  const uint16_t code = 'A';
  bare->buildFromBitmap(fontmaker::newAtlas(), &width, 1, &code);
  // With no space glyph, neither the B nor the space adds width: three A of 20 give 60.
  EXPECT_EQ(bare->glyphIndex('B'), -1);
  EXPECT_EQ(bare->getTextWidth(u"ABA A", 1), 60.0f);
}

// A true second argument leaves spaces out of the count. An escape such as "&square" counts as one
// glyph, so "&A&B x" is two buttons and the x.
TEST_F(SolidFontTest, CountsDrawnGlyphs) {
  EXPECT_EQ(font->countGlyphs(u"A B", true), 2);
  EXPECT_EQ(font->countGlyphs(u"A B", false), 3);
  EXPECT_EQ(font->countGlyphs(u"&square", false), 1);
  EXPECT_EQ(font->countGlyphs(u"&A&B x", true), 3);
  EXPECT_EQ(font->getTextLength("A B", true), 2);
}

// Each case gives the text, the language, the line getLine should cut off, what remains of the
// text afterwards, and whether a line was taken.
struct LineCase {
  const char* label;
  std::u16string text;
  const char* language;
  std::u16string line;
  std::u16string rest;
  bool consumed;
};

std::u16string repeat(char16_t c, size_t n) { return std::u16string(n, c); }

// getLine cuts the first line off the front of the text in place. A '|' forces a break. English
// lets a spaced '!' start the next line, while French keeps it with the word before. A one-letter
// word, a number or an escape is not left at a line's end but moves on with the next word. A
// bracketed group grows as one word and is cut only at its last inner space. A word that fits
// nowhere returns an empty line with consumed false.
TEST_F(SolidFontTest, GetLineWrapsBetween48And592) {
  // Widths: letters and '!' 20, the space 10, buttons 30; a line from x 48
  // holds words summing to less than 544.
  const std::u16string x24 = repeat('x', 24), z24 = repeat('z', 24);
  const LineCase cases[] = {
      {"bar breaks", u"a|b", "en", u"a", u"b", true},
      {"fits whole", u"ab cd", "en", u"ab cd", u"", true},
      {"empty", u"", "en", u"", u"", false},
      {"English breaks before !", u"ab " + x24 + u" !", "en", u"ab " + x24 + u" ", u"!", true},
      {"French keeps ! with its word", u"ab " + x24 + u" !", "fr", u"ab ", x24 + u" !", true},
      {"one-letter word moves on", u"bb a " + z24, "en", u"bb ", u"a " + z24, true},
      {"number moves on", u"bb 12 " + z24, "en", u"bb ", u"12 " + z24, true},
      {"escape moves on", u"bb &A " + z24, "en", u"bb ", u"&A " + z24, true},
      {"longer word stays", u"bb abc " + z24, "en", u"bb abc ", z24, true},
      {"word too wide", repeat('x', 28), "en", u"", repeat('x', 28), false},
      {"word just fits", repeat('x', 27), "en", repeat('x', 27), u"", true},
      {"first word carried with the second", u"a " + repeat('x', 27), "en", u"", u"a " + repeat('x', 27), false},
      {"group grows as one word", u"(ab cd) ef", "en", u"(ab cd) ef", u"", true},
      {"group cut at its last space", u"bb (" + repeat('x', 12) + u" " + repeat('y', 12) + u" w) z", "en",
       u"bb (" + repeat('x', 12) + u" ", repeat('y', 12) + u" w) z", true},
      {"group without a space moves on", u"bb (" + repeat('x', 25) + u" w) z", "en", u"bb ",
       u"(" + repeat('x', 25) + u" w) z", true},
  };
  // The language is global state, so it is saved before the loop and set back after it.
  const eString language = theLang.getLanguage();
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.label);
    theLang.setLanguage(c.language);
    eWString text(c.text.c_str(), int32_t(c.text.size()));
    const eLineCut cut = font->getLine(text, 0, 0, 1);
    EXPECT_EQ(std::u16string(cut.line.c_str()), c.line);
    EXPECT_EQ(std::u16string(text.c_str()), c.rest);
    EXPECT_EQ(cut.consumed, c.consumed);
  }
  theLang.setLanguage(language);
}

// A run that reaches 592 fails. x of 51 still fits and 52 does not. An offset of 4 from x 0 also
// fails. A size of 1.01 turns 540 into 545.4.
TEST_F(SolidFontTest, GetLineTakesPositionOffsetAndSize) {
  // 27 letters are 540: from 48 they end at 588, from 52 (by x or offset) at 592.
  const std::u16string word = repeat('x', 27);
  struct Row {
    float x, offset, size;
    bool fits;
  } rows[] = {{0, 0, 1, true}, {51, 0, 1, true}, {52, 0, 1, false}, {0, 4, 1, false}, {0, 0, 1.01f, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.x + r.offset + r.size);
    eWString text(word.c_str(), int32_t(word.size()));
    EXPECT_EQ(font->getLine(text, r.x, r.offset, r.size).consumed, r.fits);
  }
}

// 682 "ab " plus "a" is 2047 characters, which still wraps. Each "ab " is 50, so an eleventh word
// would end at 598, past 592.
TEST_F(SolidFontTest, LongTextsAreNotWrapped) {
  std::u16string longest;
  for (int i = 0; i < 682; ++i) longest += u"ab ";
  longest += u"a";
  ASSERT_EQ(longest.size(), 2047u);
  eWString text(longest.c_str(), 2047);
  EXPECT_TRUE(font->getLine(text, 0, 0, 1).consumed);
  EXPECT_EQ(text.length(), 2047 - 30) << "ten words of 50 from 48";

  // At 2048 characters getLine gives up: it returns a fixed message and leaves the text unchanged.
  eWString tooLong((longest + u"a").c_str(), 2048);
  const eLineCut cut = font->getLine(tooLong, 0, 0, 1);
  EXPECT_EQ(std::u16string(cut.line.c_str()), u"Text size too big to get line");
  EXPECT_FALSE(cut.consumed);
  EXPECT_EQ(tooLong.length(), 2048);
}

// With room for 460, 20 A (400 wide) keep scale 1. 46 A (920 wide) are halved to exactly 460.
// Every row agrees with x being 45 plus half the spare width, for example 45 + (460 − 400) / 2 =
// 75.
TEST_F(SolidFontTest, FitTextShrinksAndCentres) {
  struct Row {
    int glyphs;
    float scale, x, y;
  } rows[] = {{20, 1, 75, 248}, {46, 0.5f, 45, 236}, {23, 1, 45, 248}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.glyphs);
    const std::u16string s = repeat('A', size_t(r.glyphs));
    float scale = 1, x = 0, y = 0;
    eFont::fitText(font, eWString(s.c_str(), int32_t(s.size())), scale, x, y, 460);
    EXPECT_FLOAT_EQ(scale, r.scale);
    EXPECT_FLOAT_EQ(x, r.x);
    EXPECT_FLOAT_EQ(y, r.y);
  }
}

// buildQuads returns four vertices per drawn glyph, each holding x, y, 0 and 1, with two texture
// coordinates apiece. At scale 2 the A spans 10 to 50 and 20 to 116. The space advances 20 without
// a quad. The cross gets the extra 1.1 in both directions: 66 wide and 105.6 tall.
TEST_F(SolidFontTest, BuildQuadsWritesFourCornersPerDrawnGlyph) {
  float v[5 * 16] = {}, t[5 * 8] = {};
  EXPECT_EQ(font->buildQuads(v, t, u"A &A", 10, 20, 2, 5), 8);
  // 'A' is glyph 12 + 33 = 45: column 5, row 4.
  const float expected[8][6] = {
      {10, 20, 125 / 256.f, 100.5f / 1024, 0, 0},  {50, 20, 136 / 256.f, 100.5f / 1024, 0, 0},
      {50, 116, 136 / 256.f, 125 / 1024.f, 0, 0},   {10, 116, 125 / 256.f, 125 / 1024.f, 0, 0},
      // After the space (20): the cross, 30 x 1.1 x 2 wide, glyph 4.
      {70, 20, 100 / 256.f, 0.5f / 1024, 0, 0},     {136, 20, 116 / 256.f, 0.5f / 1024, 0, 0},
      {136, 125.6f, 116 / 256.f, 25 / 1024.f, 0, 0}, {70, 125.6f, 100 / 256.f, 25 / 1024.f, 0, 0},
  };
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(v[4 * i], expected[i][0]);
    EXPECT_FLOAT_EQ(v[4 * i + 1], expected[i][1]);
    EXPECT_EQ(v[4 * i + 2], 0.0f);
    EXPECT_EQ(v[4 * i + 3], 1.0f);
    EXPECT_FLOAT_EQ(t[2 * i], expected[i][2]);
    EXPECT_FLOAT_EQ(t[2 * i + 1], expected[i][3]);
  }
  // The last argument caps the glyphs built: two of "ABC" give 8 vertices.
  EXPECT_EQ(font->buildQuads(v, t, u"ABC", 0, 0, 1, 2), 8) << "at most the glyphs asked for";
}

// Escapes pass even when the name is unknown, as "&Q" does. Character 146 is not mapped here as
// glyphIndex maps it. On failure with printing asked for, the text and only the first missing
// character are printed: 0x0142, not the later 0x4E00.
TEST_F(SolidFontTest, CheckTextReportsTheFirstMissingCharacter) {
  EXPECT_TRUE(font->checkText(u"Ab &triangle &Q", true));
  EXPECT_FALSE(font->checkText(u"\x92x", false)) << "no mapping of 146 in the check";
  testing::internal::CaptureStdout();
  EXPECT_FALSE(font->checkText(u"a\u0142b\u4E00", true));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "TEXT: a\u0142b\u4E00\nError in character: 0x0142 (\u0142)\n");
}

// The built-in font holds 171 glyphs, the font maker's default codes in strictly rising order.
// Character 160, stored with width 0, loads as 2 through the load's added 2.
TEST(BuiltInFontTest, HoldsEveryCharacterOfTheLanguageFile) {
  uint32_t size = 0;
  const uint8_t* image = builtInFontImage(&size);
  eRef<eFont> font = eKindCast<eFont>(eArchive::loadObject(eArchiveImage{image, int32_t(size)}, 84, 137));
  ASSERT_TRUE(font);
  ASSERT_EQ(font->_glyphCount, 171);
  ASSERT_EQ(fontmaker::kDefaultCodeCount, 171);
  for (int32_t i = 0; i < 171; ++i) ASSERT_EQ(font->_glyphCodes[i], fontmaker::kDefaultCodes[i]);
  for (int32_t i = 1; i < 171; ++i) ASSERT_LT(font->_glyphCodes[i - 1], font->_glyphCodes[i]);
  EXPECT_EQ(font->_glyphWidths[font->findGlyph(160)], 2.0f) << "stored as 0";
  EXPECT_EQ(font->_glyphWidths[font->findGlyph(20)], 48.0f);
  EXPECT_GT(font->glyphWidth(font->findGlyph('W')), font->glyphWidth(font->findGlyph('i')));

  // The letters of the start-up dialog's languages beyond A to Z, both cases.
  const struct {
    const char* language;
    const char16_t* letters;
  } alphabets[] = {
      {"pl", u"ĄĆĘŁŃÓŚŹŻąćęłńóśźż"},
      {"fr", u"ÀÂÆÇÈÉÊËÎÏÔŒÙÛÜŸàâæçèéêëîïôœùûüÿ"},
      {"de", u"ÄÖÜäöüß"},
      {"it", u"ÀÈÉÌÍÎÒÓÙÚàèéìíîòóùú"},
      {"es", u"ÁÉÍÑÓÚÜáéíñóúü¡¿"},
  };
  // Every accented letter of each start-up language, in both cases, must be in the font.
  for (const auto& a : alphabets) EXPECT_TRUE(font->checkText(a.letters, true)) << a.language;

  const demo::Bytes file = demo::languageFile();
  eLang lang;
  lang.loadMemory("lang_pc.ini", file.data(), int32_t(file.size()));
  ASSERT_GT(lang.entries().count, 0);
  // Every text of every language in the demo language file must pass the check. A failure names
  // the entry's tag.
  for (const eLangEntry& entry : lang.entries())
    for (int32_t l = 0; l < lang.languages().count; ++l)
      EXPECT_TRUE(font->checkText(entry.texts[l].c_str(), true)) << entry.tag.c_str();
}

}  // namespace
