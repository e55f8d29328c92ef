#include "hud/LetterWriter.h"

#include <cmath>

#include "app/ProgramMain.h"
#include "core/Lang.h"
#include "core/error.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "core/math/Helpers.h"
#include "hud/Font.h"
#include "hud/TextField.h"
#include "jix/Actor.h"
#include "scene/MsgArgs.h"

E_DEFINE_CLASS(eTextWriterEx, "eTextWriterEx", 0x3f39ac2f, &eTextWriter::typeInfo, plain, eTextWriterEx::dispatcher)

int32_t eTextWriterEx::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumEvent("textFinished", nullptr);
    e->enumMessage("speakingFinish", nullptr);
    e->enumMessage("forceFinish", nullptr);
    e->enumMessage("addText", &eString2::typeInfo);
    // The same message is listed twice here.
    e->enumMessage("addText", &eString2::typeInfo);
    e->enumMessage("setLetterTime", &eFloat::typeInfo);
    e->enumBoolField("hideLastLine", eField<&eTextWriterEx::_hideLastLine>(), true);
    e->enumBoolField("centerText", eField<&eTextWriterEx::_centerText>(), false);
    return eTextWriter::dispatcher(object, message);
  }
  // The cast comes before the null check; the base dispatcher still gets a null object.
  eTextWriterEx* writer = static_cast<eTextWriterEx*>(object);
  if (!writer) return eTextWriter::dispatcher(object, message);
  if (message->is("setText")) {
    const eString* tags = refMsgString(message);
    // A "setText" with no string argument passes an empty string, which starts the fade-out
    // instead of a text.
    writer->setText(tags ? *tags : eString());
  } else if (message->is("speakingFinish")) {
    // Nothing changes on screen here; the next postUpdate takes the closing branch and fades the
    // lines.
    writer->_closing = true;
  } else if (message->is("forceFinish")) {
    // Only the event is sent; typing, waiting and the lines are left as they are.
    writer->sendFinished();
  } else if (message->is("addText")) {
  } else if (message->is("setLetterTime")) {
    if (const float* time = refMsgFloat(message)) {
      // A letter time that is no number would stop the typing's clock and
      // keep the box on screen for good.
      if (!std::isfinite(*time) || *time < 0) writer->error("letter time %g is not a time of 0 or more", double(*time));
      // The value is stored even when it was reported as an error.
      writer->_letterTime = *time;
    }
  } else {
    return eTextWriter::dispatcher(object, message);
  }
  return 1;
}

void eTextWriterEx::setText(const eString& tags) {
  _lastPage = false;
  _letter = 0;
  _line = 0;
  _idle = false;
  _endWait = 0;
  // While a fade-out runs, its elapsed time carries over into the first letter of the new text.
  if (!_closing) _elapsed = 0;
  // Empty tags leave the old text on the lines and let postUpdate fade it out.
  if (tags.isEmpty()) {
    _closing = true;
    return;
  }
  _tags = tags;
  // Clearing the flag makes showText translate the new tags instead of reusing the old _pending.
  _converted = false;
  showText();
  _closing = false;
  // Nothing is typed yet, so a fade-out started now covers no glyph.
  _shown[0] = _shown[1] = -1;
  // Every letter starts invisible.
  if (textWriterLines.built())
    for (int32_t i = 0; i < 2; ++i) textWriterLines.lines[i]->setColor(1, 1, 1, 0, -1);
}

void eTextWriterEx::begin(Actor* actor, State* state) {
  eTextWriter::begin(actor, state);
  // A state that extends the declaring one begins it again: one registration.
  if (eScene* scene = eScene::getCurrent(); scene && registeredIn() != scene) scene->addPostUpdateCallback(this);
  _shown[0] = _shown[1] = -1;
}

void eTextWriterEx::end(Actor* actor, State* state) {
  // The shared lines are released only when this writer's owner holds them, so another actor's
  // text keeps them.
  if (_owner && textWriterLines.owner.get() == _owner) textWriterLines.owner = nullptr;
  eTextWriter::end(actor, state);
  // This unregisters from the scene it was registered in, which need not be the current one.
  if (eScene* scene = registeredIn()) scene->removePostUpdateCallback(this);
}

void eTextWriterEx::restart() {
  eTextWriter::restart();
  _idle = true;
  _letterTime = kDefaultLetterTime;
  _elapsed = 0;
  _icon = 0;
  _pending = eWString();
}

void eTextWriterEx::keepOverRestart() {
  if (!textWriterLines.built() || textWriterLines.owner.get() != _owner) return;
  // The scene's restart set the lines' enabling back to its last snapshot;
  // the letters keep their colours.
  for (eTextField* line : textWriterLines.lines)
    if (!_idle && line->glyphCount() > 0)
      line->_flags |= NF_ENABLED;
    else
      line->_flags &= ~NF_ENABLED;
}

eFont* eTextWriterEx::font() const {
  eFont* font = eKindCast<eFont>(defaultFont.get());
  // A default font that is missing or not an eFont stops the program.
  if (!font) E_FATAL("eTextWriterEx: no default font.");
  return font;
}

eWString eTextWriterEx::getLine(eWString& text) {
  eFont* f = font();
  eLineCut cut = f->getLine(text, _leftMargin, 0, _textSize);
  if (cut.consumed) return cut.line;
  // Nothing fits in front of the first break: as many glyphs as the box
  // holds, at least one, so the text always moves on.
  const float left = _leftMargin < eFont::kLeftMargin ? eFont::kLeftMargin : _leftMargin;
  const char16_t* s = text.c_str();
  const int32_t n = text.length();
  int32_t end = 0;
  float width = 0;
  while (end < n) {
    int32_t glyph;
    int32_t step = 1;
    // An '&' escape is one glyph; the step covers the '&' and whatever the escape reader consumed
    // after it.
    if (s[end] == '&')
      step += f->parseButtonEscape(s + end + 1, s + n, glyph);
    else
      glyph = f->glyphIndex(s[end]);
    const float wider = width + f->glyphWidth(glyph) * _textSize;
    // The end > 0 test takes the first glyph even when it alone passes the edge, so end is at
    // least 1 and the text shrinks on every call.
    if (end > 0 && left + wider >= eFont::kRightEdge) break;
    width = wider;
    end += step;
  }
  const eWString line = text.left(end);
  // No break is consumed here: the rest starts right at the glyph that did not fit.
  text = text.mid(end, n - end);
  return line;
}

void eTextWriterEx::showText() {
  if (!_converted) {
    _pending = _tags.isEmpty() ? eWString() : theLang.convert(_tags);
    _converted = true;
  }
  // A copy is laid out, so _pending keeps the text from the first shown line on, and postUpdate
  // does the cutting when it scrolls.
  eWString rest = _pending;
  // Messages before the first begin find no lines.
  if (rest.isEmpty() || !textWriterLines.built()) return;
  eFont* f = font();
  int32_t lines = 0;
  for (int32_t i = 0; i < 2 && !rest.isEmpty(); ++i, ++lines) {
    const int32_t before = rest.length();
    const eWString line = getLine(rest);
    // What the line took, its break included: scrolling cuts exactly that.
    _lineLength[i] = before - rest.length();
    _lineGlyphs[i] = f->countGlyphs(line.c_str(), true);
    // Set on each pass, it ends up true when the text ran out within the lines laid out now.
    _lastPage = rest.isEmpty();
    textWriterLines.owner = _owner;
    float x = _leftMargin;
    if (_centerText) {
      const float left = _leftMargin < eFont::kLeftMargin ? eFont::kLeftMargin : _leftMargin;
      // With the left edge L, the right edge R and the line width w, the line starts (R - L - w) /
      // 2 past the margin, centring it in the spare room.
      x = _leftMargin + (eFont::kRightEdge - left - f->getTextWidth(line.c_str(), _textSize)) / 2;
    }
    eTextField* field = textWriterLines.lines[i];
    field->setPosition(x, _topMargin + float(i) * _lineSpacing);
    field->setSize(_textSize);
    // A line moved up has been read: it shows at once.
    const float shade = i == 0 && !_lastPage ? 1 : 0;
    field->setColor(shade, shade, shade, shade, -1);
    field->setWideText(line);
    field->_flags |= NF_ENABLED;
  }
  if (lines == 1) {
    textWriterLines.lines[1]->setWideText(eWString());
    _lineGlyphs[1] = 0;
  }
}

void eTextWriterEx::sendFinished() {
  if (!_owner) return;
  eMsg finished{eString("textFinished")};
  send(_owner, &finished);
}

void eTextWriterEx::postUpdate() {
  if (_idle) return;
  eScene* scene = registeredIn();
  // Without a scene the step is 0 and the box stands still.
  const float dt = scene ? scene->_lastStep : 0;
  _elapsed += dt;
  if (_closing) {
    // With kFadeTime 4.5 and _elapsed 2.25 the alpha is 1 - 2.25 / 4.5 = 0.5; from 4.5 on it is 0.
    const float fade = _elapsed < kFadeTime ? 1 - _elapsed / kFadeTime : 0;
    for (int32_t i = 0; i < 2; ++i)
      if (_shown[i] >= 0) textWriterLines.lines[i]->setColor(1, 1, 1, fade, _shown[i]);
    // The lines are emptied and disabled and the writer goes idle, so postUpdate does nothing
    // until a new text.
    if (_elapsed > kFadeTime) {
      _tags = eString();
      _pending = eWString();
      showText();
      _closing = false;
      _shown[0] = _shown[1] = -1;
      for (eTextField* line : textWriterLines.lines) {
        line->setText(eString());
        line->_flags &= ~NF_ENABLED;
      }
      _idle = true;
    }
    return;
  }
  eTextField* typed = textWriterLines.lines[_line];
  if (_elapsed < _letterTime) {
    // With letter time 3 and _elapsed 1.5 the current glyph has alpha 0.5.
    typed->setGlyphColor(_letter, 1, 1, 1, clamp(_elapsed / _letterTime, 0, 1));
    return;
  }
  typed->setGlyphColor(_letter, 1, 1, 1, 1);
  _shown[_line] = _letter + 2;
  ++_letter;
  const bool lineDone =
      (_line == 0 && _letter > _lineGlyphs[0]) || (_line == 1 && _letter > _lineGlyphs[1] && !_lastPage);
  bool endOfText = false;
  // On the last page the index is held at the glyph count and _endWait grows by dt once per letter
  // time; with letter time 3 and steps of 1 it grows by 1 about every third tick, so it passes 5
  // after about 18 ticks.
  if (_lastPage && _letter > _lineGlyphs[_line]) {
    _letter = _lineGlyphs[_line];
    _endWait += dt;
    endOfText = _endWait > kEndWait;
  }
  if (lineDone || endOfText) {
    ++_line;
    if (!endOfText && _line == 1) {
      _letter = 0;
    } else {
      _line = 1;
      _letter = 0;
      if (_lastPage) {
        // With _hideLastLine false the lines stay on screen and no fade-out starts.
        if (_hideLastLine) _closing = true;
        sendFinished();
        return;
      }
      _pending = _pending.mid(_lineLength[0], _pending.length() - _lineLength[0]);
      _elapsed = _letterTime - 0.001f;
      showText();
      _letter = 0;
    }
  }
  // The index runs to the line's glyph count and no further: a line of any
  // length ends.
  _elapsed -= _letterTime;
}

void eTextWriterEx::setLetterTimeFor(float duration) {
  if (_pending.isEmpty()) {
    _letterTime = kDefaultLetterTime;
    return;
  }
  const int32_t glyphs = font()->countGlyphs(_pending.c_str(), true);
  // Spaces only: no letter to spread the speech over.
  if (glyphs <= 0) {
    _letterTime = kDefaultLetterTime;
    return;
  }
  // With duration 310 and 100 glyphs the letter time is (310 - 10) / 100 = 3; a duration of 10 or
  // less gives the lower limit of 0.5.
  _letterTime = clamp((duration - 10) / float(glyphs), 0.5f, 100);
}
