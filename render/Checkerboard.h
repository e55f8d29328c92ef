#pragma once
// A two-colour checker pattern, the placeholder image of run-time builders.
// It has no class record of its own: archives store it as a plain bitmap.
#include "render/Bitmap.h"

class eCheckerboard : public eBitmap {
 public:
  // The top-left cell is colour A. RGBA8 and RGBX8 store the colours; the
  // two plain palette formats store index 1 for A and 2 for B, with a white
  // palette holding A and B in those entries. Other formats stay unfilled.
  eCheckerboard(int32_t width, int32_t height, int32_t cellWidth, int32_t cellHeight, int32_t format,
                uint32_t colourA, uint32_t colourB);
};
