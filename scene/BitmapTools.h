#pragma once
// Debugging and authoring tools over the bitmaps of a subtree's materials:
// palette quantising, opaque, white, total size, scaleTextures for "-lqt",
// smoothBitmap.
#include <cstdint>

class eBitmap;
class eGroup;

// Every true-colour map bitmap goes to a palette format where that is smaller.
void quantizeTextures(eGroup* root);
// Smooths and converts to PAL8_RGBA8 (with alpha) or PAL8_RGBX8 when the
// palette form (one byte per pixel and the palette) is smaller.
void quantizeBitmap(eBitmap* bitmap);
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
