#pragma once
// The one loop that cuts a text into lines with eFont::getLine
// (forEachWrappedLine), shared by the page column's wrapped items and the text
// pages' messages; it stops on a cut that takes nothing and sends the rest as
// one line.
#include <cstdint>

#include "core/lang/String.h"
#include "hud/Font.h"

// Calls line(each line) for at most maxLines lines of the text laid out from
// x with offset already used. A cut that takes nothing (a word wider than
// the line, a text too long to wrap) would come back the same for ever: the
// rest goes out as one line instead. Empty cuts are skipped.
template <class F>
void forEachWrappedLine(const eFont& font, eWString rest, float x, float offset, float size, int32_t maxLines,
                        F&& line) {
  for (int32_t n = 0; n < maxLines && !rest.isEmpty();) {
    const eLineCut cut = font.getLine(rest, x, offset, size);
    if (!cut.consumed) {
      line(rest);
      return;
    }
    if (!cut.line.isEmpty()) {
      line(cut.line);
      ++n;
    }
  }
}
