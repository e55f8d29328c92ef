#pragma once
// One entry of a menu page (eMenuItem): a plain record that whoever builds the
// menu creates, owns and keeps (text, scale, command, attached group, enabled,
// visible, colour, gap, word wrap, slide x, default); pages hold pointers to it
// and never own it.
#include <cstdint>

#include "core/lang/String.h"

class eMenuItemGroup;

struct eMenuItem {
  // Where an item waits off screen for its turn to slide in.
  static constexpr float kOffScreenX = 650;

  eWString _text = u"Default menu";  // already translated
  float _scale = 1;                  // times the page's scale
  int32_t _xGiven = 1;               // zero: centred on x 320
  int32_t _command = 0;              // sent to the listener when entered; 0 none
  // Sub-page entered, interactive control, or the page's own parent (a back item).
  eMenuItemGroup* _group = nullptr;
  bool _enabled = true;
  bool _visible = true;
  float _color[3] = {0.89f, 0.89f, 0.89f};  // while not current
  // Extra room in units times the item's size: before the item when
  // positive, after it (its absolute value) when negative.
  float _gap = 0;
  bool _wordWrap = false;
  float _x = kOffScreenX;  // left edge of the text while it slides in; settles at 40
  bool _isDefault = false;

  // Only selectable items can become current.
  bool isSelectable() const { return _visible && _enabled; }
  void set(const eWString& text, int32_t command, eMenuItemGroup* group) {
    _text = text;
    _command = command;
    _group = group;
  }
};
