// Decodes generated BMP and TGA files of each kind and prints the input rate
// beside stb_image reading the same bytes in the same run.
#include <stb/stb_image.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "bench/bench_timing.h"
#include "core/lang/Ref.h"
#include "render/Bitmap.h"
#include "render/bmpio.h"

namespace {

eRef<eBitmap> picture(int32_t side, int32_t format) {
  eRef<eBitmap> b = new eBitmap(side, side, format);
  for (int32_t i = 0; i < b->getDataSize(); i++) b->_pixels[i] = uint8_t((i * 2654435761u) >> 24);
  if (b->_palette)
    for (int32_t i = 0; i < eBitmap::kPaletteSize; i++) b->_palette[i] = uint8_t(i * 7);
  return b;
}

}  // namespace

int main() {
  const int32_t side = 1024;
  struct Kind {
    const char* label;
    bool tga;
    int32_t format;
  } const kinds[] = {
      {"BMP  8-bit", false, eBitmap::PAL8_RGBX8}, {"BMP 24-bit", false, eBitmap::RGB8},
      {"TGA  8-bit", true, eBitmap::PAL8_RGBX8},  {"TGA 24-bit", true, eBitmap::RGB8},
      {"TGA 32-bit", true, eBitmap::RGBA8},
  };
  std::printf("%d x %d pictures, best of 5 runs of 10 decodes, MB/s of file bytes\n", side, side);
  std::printf("(8-bit files: the engine keeps indices and palette, stb_image expands them to RGB)\n");
  std::printf("%-12s %10s %10s %10s\n", "file", "engine", "stb_image", "ratio");
  for (const Kind& k : kinds) {
    eRef<eBitmap> source = picture(side, k.format);
    const std::vector<uint8_t> file = k.tga ? tgaEncode("bench.tga", source) : bmpEncode("bench.bmp", source);
    const double mb = 10.0 * double(file.size()) / (1024.0 * 1024.0);
    volatile uint32_t sink = 0;
    const double engine = bestOf(5, [&] {
      for (int i = 0; i < 10; ++i) {
        eRef<eBitmap> b = k.tga ? tgaDecode("bench.tga", file.data(), int32_t(file.size()))
                                : bmpDecode("bench.bmp", file.data(), int32_t(file.size()));
        sink = sink + b->_pixels[i];
      }
    });
    const double stb = bestOf(5, [&] {
      for (int i = 0; i < 10; ++i) {
        int w = 0, h = 0, n = 0;
        stbi_uc* p = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 0);
        if (!p) {
          std::fprintf(stderr, "stb_image: %s\n", stbi_failure_reason());
          return;
        }
        sink = sink + p[i];
        stbi_image_free(p);
      }
    });
    std::printf("%-12s %10.1f %10.1f %9.2fx\n", k.label, mb / engine, mb / stb, stb / engine);
  }
  return 0;
}
