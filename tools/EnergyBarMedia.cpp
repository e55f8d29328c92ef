#include "tools/EnergyBarMedia.h"

#include <cmath>

#include "core/lang/Ref.h"
#include "render/Bitmap.h"
#include "tools/GameMedia.h"

namespace demo {

bool writeEnergyBarPictures(const std::string& folder) {
  eRef<eBitmap> fill = new eBitmap(256, 64, eBitmap::RGBA8);
  for (int32_t y = 0; y < 64; ++y) {
    // Lighter toward the band's top edge, its middle rows the plain green.
    const float light = y < 32 ? float(32 - y) / 12 : 0;
    for (int32_t x = 0; x < 256; ++x) {
      uint32_t c = 0;
      if (y >= 20 && y < 44) {
        const auto channel = [&](int32_t k) {
          return uint32_t(std::fmin(255.0f, float(kEnergyGreen[k]) + 45 * light));
        };
        c = channel(0) | channel(1) << 8 | channel(2) << 16 | 0xFF000000u;
      }
      fill->setPixel(x, y, c);
    }
  }
  // A heart: two discs over a triangle pointing down (picture rows run down).
  eRef<eBitmap> icon = new eBitmap(64, 64, eBitmap::RGBA8);
  for (int32_t y = 0; y < 64; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      const float fx = float(x) + 0.5f, fy = float(y) + 0.5f;
      const bool lobe = std::hypot(fx - 23, fy - 18) < 10 || std::hypot(fx - 41, fy - 18) < 10;
      const bool point = fy >= 18 && fy < 46 && std::fabs(fx - 32) < (46 - fy) * 0.65f;
      icon->setPixel(x, y, lobe || point ? rgb(220, 40, 60) : 0);
    }
  return writePicture(folder, "misc/powerBars/energy.tga", fill.get()) &&
         writePicture(folder, "misc/powerbars/beczka.tga", icon.get());
}

}  // namespace demo
