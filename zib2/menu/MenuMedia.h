#pragma once
// The menu node's pictures as a page drawing in the overlay reaches them:
// the node implements it, so a page binds the select bar and the font
// without knowing where they come from.
//
// eMenuMedia::useMedia, how a page binds the menu node's pictures (select bar
// 0, font 8); the node implements it, tests pass their own.
//
// eMenuMedia::useMedia — a page drawing binds the menu's select-bar picture (0)
// and font (8) through it, passed to draw with the menu clock. Filled by: menus
// (eMenu; tests pass their own).
#include <cstdint>

class eDrawContext;

class eMenuMedia {
 public:
  static constexpr int32_t kSelectBar = 0;
  static constexpr int32_t kFont = 8;

  // Makes the picture of the index (or the font) the current material.
  virtual void useMedia(eDrawContext* context, int32_t index) = 0;

 protected:
  ~eMenuMedia() = default;
};
