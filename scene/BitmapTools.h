#pragma once
// Debugging and authoring tools over the bitmaps of a subtree's materials.
#include <cstdint>

class eBitmap;
class eGroup;

// Opaque materials, and bitmaps with alpha turned into RGBX8.
void makeTexturesOpaque(eGroup* root);
// The first map's bitmap of every material becomes opaque white.
void makeTexturesWhite(eGroup* root);
// Memory of the distinct bitmaps (palettes included).
int32_t totalTexturesSize(eGroup* root, bool verbose);
// Shrinks true-colour bitmaps to at most width x height.
void scaleTextures(eGroup* root, int32_t width, int32_t height);
// 3x3 smoothing of a four-byte-pixel bitmap (centre 0.5, edges clamped);
// other formats are left alone.
void smoothBitmap(eBitmap* bitmap);
