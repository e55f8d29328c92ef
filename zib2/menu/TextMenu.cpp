// The text pages' message layout.
#include "zib2/menu/TextMenu.h"

#include "hud/Font.h"
#include "zib2/menu/WrappedLines.h"

namespace {

constexpr float kMessageX = 40;
constexpr float kMessageOffset = 40;
constexpr float kMessageMiddle = 224;
constexpr float kLineUnits = 50;  // times the size

}  // namespace

void eBaseTextMenu::drawMessage(eDrawContext*, eFont* font, const eWString& text) {
  // Filled by the wrap loop, which sends at most kMaxMessageLines lines, so n stays within the
  // array.
  eWString lines[kMaxMessageLines];
  int32_t n = 0;
  forEachWrappedLine(*font, text, kMessageX, kMessageOffset, kMessageSize, kMaxMessageLines,
                     [&](const eWString& line) { lines[n++] = line; });
  const float step = kMessageSize * kLineUnits;
  // Lines are 20 units apart. Integer halving puts line n/2 on y 224: five lines start at 184, and
  // so do four. With no lines, nothing is drawn.
  float y = kMessageMiddle - float(n / 2) * step;
  eTextItem item;
  item.size = kMessageSize;
  for (int32_t i = 0; i < n; ++i) {
    item.text = lines[i];
    item.y = int32_t(y);
    font->drawText(item);
    y += step;
  }
}
