// font_bench: the bitmap font's line wrapping and immediate drawing, in glyphs
// per second, beside plain loops (floors): a greedy word wrap over a width
// table, and the same textured quads drawn in immediate mode straight from
// precomputed glyph rectangles. Runs under Xvfb; the wraps must give the same
// lines and the drawings the same pixels.
#include <GL/freeglut.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/WindowServices.h"
#include "bench_report.h"
#include "bench_window.h"
#include "bench_timing.h"
#include "core/io/Archive.h"
#include "hud/BuiltInFont.h"
#include "hud/Font.h"
#include "render/DrawContext.h"

void registerLinkedClasses();

namespace {

constexpr int kWidth = 640, kHeight = 480;
constexpr int kRuns = 5;
constexpr int kWraps = 200;
constexpr int kDraws = 200;

// Words of three to nine letters: no word is short enough to be carried to
// the next line, so a greedy wrap breaks where the font does.
std::u16string sampleText(int words) {
  std::u16string text;
  uint32_t seed = 12345;
  for (int i = 0; i < words; ++i) {
    seed = seed * 1103515245 + 12345;
    const int letters = 3 + int((seed >> 16) % 7);
    for (int k = 0; k < letters; ++k) text += char16_t(u'a' + (seed >> (k + 3)) % 26);
    text += u' ';
  }
  text.pop_back();
  return text;
}

int fontLines(const eFont& font, const std::u16string& s) {
  eWString text(s.c_str(), int32_t(s.size()));
  int lines = 0;
  while (!text.isEmpty() && font.getLine(text, 48, 0, 1).consumed) ++lines;
  return lines;
}

int greedyLines(const std::vector<float>& widths, const std::u16string& s) {
  int lines = 0;
  float line = 0;
  size_t start = 0;
  while (start < s.size()) {
    size_t end = s.find(u' ', start);
    end = end == std::u16string::npos ? s.size() : end + 1;
    float word = 0;
    for (size_t i = start; i < end; ++i) word += widths[s[i]];
    if (48 + line + word >= 592) {
      ++lines;
      line = 0;
    }
    line += word;
    start = end;
  }
  return lines + (line > 0);
}

uint64_t pixelSum() {
  std::vector<uint8_t> pixels(size_t(kWidth) * kHeight * 4);
  glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  uint64_t sum = 0;
  for (size_t i = 0; i < pixels.size(); ++i) sum += pixels[i] * (i % 251 + 1);
  return sum;
}

}  // namespace

int main() {
  registerLinkedClasses();
  openBenchWindow("font_bench", kWidth, kHeight);
  uint32_t size = 0;
  const uint8_t* image = builtInFontImage(&size);
  eRef<eFont> font = eKindCast<eFont>(eArchive::loadObject(eArchiveImage{image, int32_t(size)}, 84, 137));
  if (!font) {
    std::fprintf(stderr, "font_bench: the built-in font does not load\n");
    return 1;
  }
  BenchReport report(BenchReport::kFloor, "plain loops over a width table and precomputed quads");

  // Wrapping a text of 250 words, below the 2048 characters the font wraps.
  const std::u16string text = sampleText(250);
  if (text.size() >= eFont::kMaxLineText) return 1;
  std::vector<float> widths(65536);
  for (int c = 0; c < 65536; ++c) widths[size_t(c)] = font->glyphWidth(font->glyphIndex(uint16_t(c)));
  int lines = 0, greedy = 0;
  const double wrap = bestOf(kRuns, [&] {
    for (int i = 0; i < kWraps; ++i) lines = fontLines(*font, text);
  });
  const double plainWrap = bestOf(kRuns, [&] {
    for (int i = 0; i < kWraps; ++i) greedy = greedyLines(widths, text);
  });
  const double wrapped = double(text.size()) * kWraps;
  report.rate("getLine", "glyphs/s", wrapped / wrap, wrapped / plainWrap, lines == greedy);

  // Drawing ten lines of 40 characters.
  eRef<eDrawContext> context = new eDrawContext;
  context->beginOrtho2D(0, kWidth, kHeight, 0);
  std::vector<eTextItem> items;
  for (int l = 0; l < 10; ++l) {
    const std::u16string line = text.substr(size_t(l) * 40, 40);
    eTextItem item;
    item.text = eWString(line.c_str(), int32_t(line.size()));
    item.x = 20;
    item.y = 10 + 46 * l;
    item.xGiven = 1;
    items.push_back(item);
  }
  struct Quad {
    float x0, y0, x1, y1, u0, v0, u1, v1;
  };
  std::vector<Quad> quads;
  int glyphs = 0;
  for (const eTextItem& item : items) {
    float pen = float(item.x);
    for (const char16_t* p = item.text.c_str(); *p; ++p) {
      const int32_t glyph = font->glyphIndex(*p);
      const float w = font->glyphWidth(glyph);
      ++glyphs;
      if (*p != ' ') {
        Quad q{pen, float(item.y), pen + w, float(item.y) + 48, 0, 0, 0, 0};
        eFont::glyphTexRect(glyph, w, q.u0, q.u1, q.v0, q.v1);
        quads.push_back(q);
      }
      pen += w;
    }
  }
  context->setMaterial(font, 0);
  auto drawFont = [&] {
    for (int i = 0; i < kDraws; ++i)
      for (const eTextItem& item : items) font->drawText(item);
    glFinish();
  };
  auto drawQuads = [&] {
    glColor4f(1, 1, 1, 1);
    for (const Quad& q : quads) {
      glBegin(GL_TRIANGLE_STRIP);
      glTexCoord2f(q.u0, q.v0);
      glVertex2f(q.x0, q.y0);
      glTexCoord2f(q.u1, q.v0);
      glVertex2f(q.x1, q.y0);
      glTexCoord2f(q.u0, q.v1);
      glVertex2f(q.x0, q.y1);
      glTexCoord2f(q.u1, q.v1);
      glVertex2f(q.x1, q.y1);
      glEnd();
    }
  };
  auto drawPlain = [&] {
    for (int i = 0; i < kDraws; ++i) drawQuads();
    glFinish();
  };
  // One drawing each on a cleared screen gives the pixels to compare.
  glClear(GL_COLOR_BUFFER_BIT);
  for (const eTextItem& item : items) font->drawText(item);
  const uint64_t fontPixels = pixelSum();
  glClear(GL_COLOR_BUFFER_BIT);
  drawQuads();
  const uint64_t plainPixels = pixelSum();
  const double draw = bestOf(kRuns, drawFont);
  const double plainDraw = bestOf(kRuns, drawPlain);
  const double drawn = double(glyphs) * kDraws;
  report.rate("drawText", "glyphs/s", drawn / draw, drawn / plainDraw, fontPixels == plainPixels && fontPixels != 0);
  context->endOrtho2D();
  return report.exitCode();
}
