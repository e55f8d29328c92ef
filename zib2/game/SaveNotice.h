#pragma once
// The failed-save notice over the game: a write the player relies on (the
// game's own save on leaving a level, a quick save, the key bindings) that
// could not be made is said on screen for a few seconds, over the level, its
// loading and the menu alike; the older file stays as it was.
#include "core/lang/String.h"

class eDrawContext;

class eSaveNotice {
 public:
  static constexpr float kSeconds = 4;

  void show(const eWString& text) {
    _text = text;
    _left = kSeconds;
  }
  // Game seconds pass; the notice goes once its time is up.
  void advance(float seconds) { _left = _left > seconds ? _left - seconds : 0; }
  bool isShown() const { return _left > 0; }
  const eWString& text() const { return _text; }
  // The text centred near the bottom of the 640 x 480 overlay in the default
  // font (size 0.4, white); nothing when hidden or without a font.
  void draw(eDrawContext& context) const;

 private:
  eWString _text;
  float _left = 0;
};
