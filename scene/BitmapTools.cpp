/*
 * Walks the geometry nodes under a group and rewrites the bitmaps of their materials' maps:
 * palette quantising with smoothing, alpha removal, whitening, memory totals and shrinking.
 * forEachMaterial visits a material once per geometry that uses it, so each tool either skips
 * bitmaps already converted or keeps a list of those already handled.
 */
#include "scene/BitmapTools.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "core/platform/mem.h"
#include "render/Material.h"
#include "scene/Geometry.h"
#include "scene/Group.h"
#include "scene/TraverseAction.h"

namespace {

// Runs fn on the material of every geometry node of the subtree.
template <class Fn>
void forEachMaterial(eGroup* root, Fn fn) {
  // Holds fn by reference and returns TR_CONTINUE at every node, so the whole subtree is walked.
  struct Action : eTraverseAction {
    Fn& fn;
    explicit Action(Fn& fn) : fn(fn) {}
    int32_t action(eNode* node) override {
      eGeometry* geometry = eKindCast<eGeometry>(node);
      if (geometry && geometry->getMaterial()) fn(geometry->getMaterial());
      return TR_CONTINUE;
    }
  } action(fn);
  root->traverse(&action);
}

// Null for an empty map slot.
eBitmap* mapBitmap(eMaterial* m, int32_t i) {
  eTexture* t = m->_maps[i];
  return t ? t->_bitmap.get() : nullptr;
}

// Linear search by pointer, so a bitmap shared by several maps is handled once.
bool contains(const TArray<eBitmap*>& list, const eBitmap* b) {
  for (const eBitmap* e : list)
    if (e == b) return true;
  return false;
}

}  // namespace

void quantizeTextures(eGroup* root) {
  forEachMaterial(root, [](eMaterial* m) {
    for (int32_t i = 0; i < m->getMapCount(); ++i) {
      eBitmap* b = mapBitmap(m, i);
      if (b && !b->isPaletted()) quantizeBitmap(b);
    }
  });
}

void quantizeBitmap(eBitmap* bitmap) {
  // The palette form costs one byte per pixel plus the palette; when that is not smaller than the
  // current data, the bitmap is only logged.
  if (bitmap->_width * bitmap->_height + eBitmap::kPaletteSize >= bitmap->getDataSize()) {
    std::clog << "not quantizing: " << bitmap->_name << std::endl;
    return;
  }
  if (bitmap->hasAlpha()) {
    smoothBitmap(bitmap);
    bitmap->convertTo(eBitmap::PAL8_RGBA8);
  } else {
    // Converted to RGBX8 first because smoothBitmap only works on four-byte pixels.
    bitmap->convertTo(eBitmap::RGBX8);
    smoothBitmap(bitmap);
    bitmap->convertTo(eBitmap::PAL8_RGBX8);
  }
}

void makeTexturesOpaque(eGroup* root) {
  forEachMaterial(root, [](eMaterial* m) {
    m->_flags &= ~eMaterial::TRANSPARENCY;
    for (int32_t i = 0; i < m->getMapCount(); ++i) {
      eBitmap* b = mapBitmap(m, i);
      if (b && b->hasAlpha()) b->convertTo(eBitmap::RGBX8);
    }
  });
}

void makeTexturesWhite(eGroup* root) {
  // A bitmap shared by several materials or geometries is whitened once.
  TArray<eBitmap*> done;
  forEachMaterial(root, [&done](eMaterial* m) {
    eBitmap* b = m->getMapCount() > 0 ? mapBitmap(m, 0) : nullptr;
    if (!b || contains(done, b)) return;
    done.append(b);
    // Paletted bitmaps stay paletted and true-colour ones become RGBX8; then every pixel is set to
    // white with full alpha.
    b->convertTo(b->isPaletted() ? eBitmap::PAL8_RGBX8 : eBitmap::RGBX8);
    b->clear(255, 255, 255, 255);
  });
}

int32_t totalTexturesSize(eGroup* root, bool verbose) {
  TArray<eBitmap*> counted;
  int32_t total = 0;
  forEachMaterial(root, [&](eMaterial* m) {
    for (int32_t i = 0; i < m->getMapCount(); ++i) {
      eBitmap* b = mapBitmap(m, i);
      if (!b || contains(counted, b)) continue;
      counted.append(b);
      // The total uses memory size, palette included, while the verbose line prints only the data
      // size.
      total += b->getMemorySize();
      if (verbose) std::clog << m->describe() << " image-size: " << b->getDataSize() << std::endl;
    }
  });
  return total;
}

void scaleTextures(eGroup* root, int32_t width, int32_t height) {
  forEachMaterial(root, [=](eMaterial* m) {
    for (int32_t i = 0; i < m->getMapCount(); ++i) {
      eBitmap* b = mapBitmap(m, i);
      if (!b || b->isPaletted()) continue;
      // std::min means no bitmap is enlarged; for example, 512x128 with limits 256x256 becomes
      // 256x128.
      b->resample(std::min(b->_width, width), std::min(b->_height, height));
    }
  });
}

void smoothBitmap(eBitmap* bitmap) {
  if (bitmap->getBytesPerPixel() != 4 || !bitmap->_pixels) return;
  // Each of the eight neighbours weighs (1 - 0.5) / 8 = 0.0625, so the weights sum to 1: a flat
  // area of 100 stays 100 (50 + 8 x 6.25).
  const float centre = 0.5f, side = (1 - centre) / 8, scale = 1.0f;
  const int32_t w = bitmap->_paddedWidth, h = bitmap->_paddedHeight;
  const uint8_t* in = bitmap->_pixels;
  uint8_t* out = static_cast<uint8_t*>(memAlloc(size_t(w) * h * 4));
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x)
      for (int32_t c = 0; c < 4; ++c) {
        float sum = 0;
        for (int32_t dy = -1; dy <= 1; ++dy)
          for (int32_t dx = -1; dx <= 1; ++dx) {
            // Border samples reuse the nearest edge pixel, so a corner pixel counts four times:
            // once as centre and three times as a side.
            const int32_t sx = std::clamp(x + dx, 0, w - 1), sy = std::clamp(y + dy, 0, h - 1);
            sum += in[(sy * w + sx) * 4 + c] * (dx == 0 && dy == 0 ? centre : side);
          }
        out[(y * w + x) * 4 + c] = uint8_t(std::clamp(sum * scale, 0.0f, 255.0f));
      }
  // Results go to a separate buffer so every sample reads unsmoothed neighbours, then they
  // overwrite the pixels in place.
  memcpy(bitmap->_pixels, out, size_t(w) * h * 4);
  memFree(out);
}
