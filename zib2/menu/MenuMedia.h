#pragma once
// The menu node's pictures as a page drawing in the overlay reaches them
// (eMenuMedia::useMedia): a page binds the select-bar picture (0) and the font
// (8) through it, passed to draw with the menu clock, without knowing where
// they come from. The menu node (eMenu) implements it; tests pass their own.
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
