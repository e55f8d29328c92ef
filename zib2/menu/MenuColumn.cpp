// The default page's drawing: a column of the visible items centred in the
// overlay, each sliding in from the right and fading in two ticks after the
// one above, with the pulsing select bar behind the current item.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "hud/Font.h"
#include "render/ScreenRect.h"
#include "zib2/menu/MenuConstants.h"
#include "zib2/menu/MenuItemGroup.h"
#include "zib2/menu/MenuMedia.h"
#include "zib2/menu/WrappedLines.h"

namespace {

// The fade turns degrees into radians with 3.14 / 180: it never quite reaches 1.
constexpr float kFadeDegree = 0.017444445f;
constexpr float kColumnLineHeight = 60;  // times the item's size
constexpr float kColumnHeight = 448;
constexpr float kRestX = 40;  // where a slide ends and where wrapped lines are measured from
constexpr float kSlideWidth = 640;
constexpr float kSlideDegreesPerTick = 16;
constexpr float kSlotTicks = 2;  // between the slides of two items
constexpr float kWrapOffset = 10;

// Each line of a wrapped item as the column lays it out.
template <class F>
void forEachLine(const eFont& font, const eWString& text, float size, F&& line) {
  forEachWrappedLine(font, text, kRestX, kWrapOffset, size, INT32_MAX, line);
}

// Lines the centring counts; the drawing advances one more for a wrapped
// item, so the items below it sit a line lower than centred.
int32_t lineCount(const eFont& font, const eMenuItem& item, float size) {
  if (!item._wordWrap || item._text.isEmpty()) return 1;
  int32_t n = 0;
  forEachLine(font, item._text, size, [&](const eWString&) { ++n; });
  return n;
}

// t: ticks since the item's slot came; before that it keeps its place.
void slide(eMenuItem& item, float t) {
  if (t <= 0) return;
  const float angle = std::min(t * kSlideDegreesPerTick, 90.0f);
  item._x = std::max((1 - std::sin(angle * kDegree)) * kSlideWidth + kRestX, kRestX);
}

}  // namespace

void eMenuItemGroup::draw(eDrawContext* context, eFont* font, float, float clock, eMenuMedia* media) {
  float total = 0;
  for (const eMenuItem* item : _items) {
    if (!item->_visible) continue;
    const float s = _scale * item->_scale;
    total += float(lineCount(*font, *item, s)) * kColumnLineHeight * s + std::fabs(item->_gap) * s;
  }
  float y = (kColumnHeight - total) / 2 + _yOffset * _scale;
  int32_t slot = 0;
  for (int32_t i = 0; i < _items.count; ++i) {
    eMenuItem* item = _items[i];
    if (!item->_visible) continue;
    const float s = _scale * item->_scale;
    slide(*item, clock - kSlotTicks * float(slot++));
    const float fade = std::sin(95 * (eMenuItem::kOffScreenX - item->_x) / eMenuItem::kOffScreenX * kFadeDegree);
    if (item->_gap > 0) y += item->_gap * s;
    const bool current = i == _current;
    if (current && item->isSelectable()) {
      // Pulses between 0.4 and 0.8 of the fade, once in 72 ticks.
      const float alpha = ((std::sin(5 * clock * kDegree) + 1) * 0.4f * 0.5f + 0.4f) * fade;
      media->useMedia(context, eMenuMedia::kSelectBar);
      drawColoredScreenQuad(item->_x - 16, y - 8 * s, 600, 55 * s, 1, 1, 1, alpha);
      media->useMedia(context, eMenuMedia::kFont);
    }
    if (item->_group && item->_group->drawsItems()) {
      const float grey = current ? 1 : 0.7f;
      item->_group->drawItem(y, s, font, item, grey, grey, grey);
    } else {
      eTextItem text;
      text.x = int32_t(item->_x);
      text.size = s;
      text.xGiven = item->_xGiven;
      if (current) {
        text.alpha = fade;
      } else {
        text.r = item->_color[0];
        text.g = item->_color[1];
        text.b = item->_color[2];
        text.alpha = 0.8f * fade;
      }
      auto drawLine = [&](const eWString& line) {
        text.text = line;
        text.y = int32_t(y);
        font->drawText(text);
      };
      if (item->_wordWrap) {
        forEachLine(*font, item->_text, s, [&](const eWString& line) {
          drawLine(line);
          y += kColumnLineHeight * s;
        });
      } else {
        drawLine(item->_text);
      }
    }
    if (item->_gap < 0) y -= item->_gap * s;
    y += kColumnLineHeight * s;
  }
}
