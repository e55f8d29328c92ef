#pragma once
// Numbers on the 2D overlay: the base of the script gadgets that show one or
// two short lines, the value and its record (the stop-watch, the hit counter,
// the position read-out), with an optional icon beside them
// (eTextWriterFields2). The two text fields ("<name>_textField0"/"1", 10
// glyphs) are put at the front of the scene's overlay "OrthoNode" at begin and
// released at end; a scene without one is the gadget's fatal error. With
// "useIcon" a 64 x 64 blended icon ("<name>_iconRoot", the overlay's last
// child, hidden) is centred 35 left of the lines and 11 below line 0's top.
// eShowPosition: 40 glyphs, no icon, never written. Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "jix/Gadget.h"

class eGroup;
class eTextField;
class eTransform;

class eTextWriterFields2 : public Gadget {
  E_DECLARE_CLASS(eTextWriterFields2);

 public:
  // Glyphs per line of the counters and the timer.
  static constexpr int32_t kLineCapacity = 10;
  // The icon's half side, in overlay units.
  static constexpr float kIconHalfSide = 32;

  // The layout properties.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eTextWriterFields2();
  ~eTextWriterFields2() override;

  // The lines, and the icon with useIcon.
  void begin(Actor* actor, State* state) override;
  // The lines leave the overlay and go; the icon leaves it.
  void end(Actor* actor, State* state) override;

  eRef<eTextField> _fieldLines[2];  // the value, the record
  float _topMargin = 300;           // y of line 0
  float _leftMargin = 50;           // x of both lines
  float _textSize = 0.5f;
  float _lineSpacing = 30;  // line 1 below line 0
  bool _useIcon = false;
  eRef<eTransform> _iconNode;  // "<name>_iconRoot", hidden until shown; null without an icon
  eString _iconTexName{"menu/interfejs3/celownik.tga"};

 protected:
  // The gadget's begin, then two empty lines of that many glyphs at the
  // front of the overlay.
  void beginLines(Actor* actor, State* state, int32_t capacity);
  // A 64 x 64 picture of iconTexName whose centre stands 35 left of the
  // lines and 11 below line 0's top, the overlay's last child, hidden.
  void createIcon(eGroup* overlay);
  // Line i at (leftMargin, y) in the size, showing the text.
  void writeLine(int32_t i, float y, float size, const eWString& text);
  // Line i drawn (enabled and visible).
  void showLine(int32_t i);
  // Both lines out of the drawing (neither enabled nor visible); they keep
  // their text.
  void hideLines();

 private:
  // Lines out of the overlay and released; the icon out of it.
  void detachNodes();
};

// The position read-out: lines of 40 glyphs and no icon, never written.
class eShowPosition : public eTextWriterFields2 {
  E_DECLARE_CLASS(eShowPosition);

 public:
  static constexpr int32_t kLineCapacity = 40;

  void begin(Actor* actor, State* state) override;
};
