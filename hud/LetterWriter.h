#pragma once
// The letter-by-letter writer (eTextWriterEx), the text box level scripts use:
// "setText" translates a list of tags once (into _pending), getLine breaks the
// text into lines of the default font (a word wider than the box breaks at the
// box edge, at least one glyph a line) and it types them on the first two
// shared writer lines (0 and 1), each letter fading in over the letter time
// (ticks of 1/30 s; "setLetterTime"). A longer text scrolls: once line 1 is
// typed it moves up and the next line is typed below it; each line's
// _lineLength is what it took from the text with its break, so a scroll cuts
// exactly that; the letter index stops at the line's glyph count (lines longer
// than a field holds still end). After the last letter the writer waits
// (_endWait above 5), tells its owner the event "textFinished" and, unless told
// to keep the last lines, fades them out over 4.5 ticks on the same timer.
// "speakingFinish", "forceFinish". A talking head can fit the letter time to
// the length of a speech (setLetterTimeFor: the speech's length over the
// pending glyphs, 0.5..100). Main thread only; it runs after each scene update
// (an ePostUpdateCallback of the scene current at begin).
#include <cstdint>

#include "core/lang/String.h"
#include "hud/TextWriter.h"
#include "scene/Scene.h"

class eFont;

class eTextWriterEx : public eTextWriter, public ePostUpdateCallback {
  E_DECLARE_CLASS(eTextWriterEx);

 public:
  // The fade-out, and the wait after the last letter, in ticks.
  static constexpr float kFadeTime = 4.5f;
  static constexpr float kEndWait = 5;
  static constexpr float kDefaultLetterTime = 3;

  // "setText" (here, not in the base), "speakingFinish", "forceFinish",
  // "addText" (no effect), "setLetterTime" (a gadget error for a time that
  // is negative or no number) and the two properties.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eTextWriterEx() = default;
  ~eTextWriterEx() override = default;

  // The writer's begin, then the post-update registration with the current scene.
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  // Text comes only by "setText".
  void applyProperties(State*) override {}
  // Idle with no text; the lines are emptied unless another actor's text is on them.
  void restart() override;
  // Its text on the lines shows again as far as it was typed; none when idle.
  void keepOverRestart() override;

  // The first page of _pending: line 0, and line 1 when more text follows.
  void showText() override;
  // The next line cut from the front of text for the box: the font's wrap at
  // the left margin and text size, and a word too wide for the box broken
  // where the box ends, so that every line takes something from the text.
  virtual eWString getLine(eWString& text);

  // The typing, the wait at the end and the fade-out.
  void postUpdate() override;

  // The letter time that spreads the pending text's glyphs over a speech of
  // the duration (ticks) less 10, within 0.5 .. 100; 3 with nothing pending
  // or spaces only.
  void setLetterTimeFor(float duration);
  // Starts a text, or with no tags the fade-out.
  void setText(const eString& tags);

  float _elapsed = 0;  // since the current letter began
  int32_t _letter = 0;  // glyph being revealed on the line being typed
  int32_t _line = 0;    // line being typed: 0 or 1
  int32_t _lineLength[2] = {0, 0};  // characters of _pending each line took
  bool _closing = false;
  bool _converted = false;  // _pending holds the translation of _tags
  bool _lastPage = false;   // nothing follows the lines on screen
  bool _idle = true;
  int32_t _lineGlyphs[2] = {0, 0};
  float _endWait = 0;  // gathered after the last glyph
  int32_t _shown[2] = {-1, -1};  // glyphs the fade-out covers per line; -1 none
  float _letterTime = kDefaultLetterTime;
  bool _hideLastLine = true;
  bool _centerText = false;
  eWString _pending;  // from the first line on screen to the end

 private:
  void sendFinished();
  eFont* font() const;
};
