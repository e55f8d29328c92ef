/*
 * Turns a map's effective costs into two developer dumps: a raw byte record and an 8-bit palette
 * bitmap. writeNPCMapDump writes the record and then the bitmap with plain stdio, each at the path
 * as given.
 */
#include "game/npc/NPCMapDump.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "game/npc/NPCMap.h"
#include "render/Bitmap.h"
#include "render/bmpio.h"

namespace {

// The smallest power of two not below n: 1 for n ≤ 1, 128 for 100.
int32_t powerOfTwoAtLeast(int32_t n) {
  int32_t p = 1;
  while (p < n) p *= 2;
  return p;
}

}  // namespace

std::vector<uint8_t> npcMapCostBytes(const eNPCMap& map) {
  const int32_t rows = map.getRows(), columns = map.getColumns();
  // The 8-byte header holds the sides in the machine's byte order.
  std::vector<uint8_t> out(8);
  std::memcpy(out.data(), &rows, 4);
  std::memcpy(out.data() + 4, &columns, 4);
  for (int32_t c = 0; c < columns; ++c)
    for (int32_t r = 0; r < rows; ++r) out.push_back(uint8_t(map.getCell(c, r).effectiveCost()));
  return out;
}

eRef<eBitmap> npcMapCostBitmap(const eNPCMap& map) {
  const int32_t width = powerOfTwoAtLeast(map.getColumns()), height = powerOfTwoAtLeast(map.getRows());
  eRef<eBitmap> bitmap = new eBitmap(width, height, eBitmap::PAL8_RGBX8);
  // Zeroing the palette first leaves every entry from 15 up, the off-grid index 16 included,
  // black.
  std::memset(bitmap->_palette, 0, eBitmap::kPaletteSize);
  for (int32_t i = 0; i < 15; ++i) {
    uint8_t* entry = bitmap->_palette + 4 * i;
    // Entry i is grey 255 − 16 i, so cost 0 is 255 and cost 14 is 31.
    entry[0] = entry[1] = entry[2] = uint8_t(255 - 16 * i);
  }
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x)
      bitmap->_pixels[y * width + x] =
          map.isInGrid(x, y) ? uint8_t(map.getCell(x, y).effectiveCost()) : uint8_t(16);
  return bitmap;
}

namespace {

// Plain files at the path as given: the engine's writer would move a
// relative one into the player's save folder.
bool writeBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The fclose result counts too, so a failure while closing reports false even when fwrite
  // succeeded.
  return std::fclose(f) == 0 && written;
}

}  // namespace

// The bitmap is not written when the costs cannot be.
bool writeNPCMapDump(const eNPCMap& map, const char* path) {
  const std::string bitmap = std::string(path) + ".bmp";
  return writeBytes(path, npcMapCostBytes(map)) &&
         writeBytes(bitmap, bmpEncode(bitmap.c_str(), npcMapCostBitmap(map).get()));
}
