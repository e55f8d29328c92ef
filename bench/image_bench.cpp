// Decodes generated BMP and TGA files of each kind to RGBA pixels and prints
// the input rate beside stb_image decoding the same bytes to RGBA in the same
// run. The engine keeps 8-bit files as indices and palette, so its side
// includes expanding them to RGBA; the two sides' pixels are compared.
// Argument: the pictures' side (default 1024).
#include <stb/stb_image.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_report.h"
#include "bench/bench_timing.h"
#include "core/lang/Ref.h"
#include "render/Bitmap.h"
#include "render/bmpio.h"

namespace {

constexpr int kDecodes = 10;
constexpr int kRuns = 5;

eRef<eBitmap> picture(int32_t side, int32_t format) {
  eRef<eBitmap> b = new eBitmap(side, side, format);
  for (int32_t i = 0; i < b->getDataSize(); i++) b->_pixels[i] = uint8_t((i * 2654435761u) >> 24);
  if (b->_palette)
    for (int32_t i = 0; i < eBitmap::kPaletteSize; i++) b->_palette[i] = uint8_t(i * 7);
  return b;
}

// The engine's reader, then the palette expanded: RGBA bytes, top row first.
eRef<eBitmap> engineDecode(bool tga, const std::vector<uint8_t>& file) {
  eRef<eBitmap> b = tga ? tgaDecode("bench.tga", file.data(), int32_t(file.size()))
                        : bmpDecode("bench.bmp", file.data(), int32_t(file.size()));
  b->convertTo(eBitmap::RGBA8);
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  const int32_t side = sizeArgument(argc, argv, 1, 1024, "[side]");
  struct Kind {
    const char* label;
    bool tga;
    int32_t format;
  } const kinds[] = {
      {"BMP  8-bit", false, eBitmap::PAL8_RGBX8}, {"BMP 24-bit", false, eBitmap::RGB8},
      {"TGA  8-bit", true, eBitmap::PAL8_RGBX8},  {"TGA 24-bit", true, eBitmap::RGB8},
      {"TGA 32-bit", true, eBitmap::RGBA8},
  };
  std::printf("%d x %d pictures to RGBA, best of %d runs of %d decodes, MB/s of file bytes\n", side, side, kRuns,
              kDecodes);
  BenchReport report(BenchReport::kPeer, "stb_image (stbi_load_from_memory, 4 channels) on the same bytes");
  for (const Kind& k : kinds) {
    eRef<eBitmap> source = picture(side, k.format);
    const std::vector<uint8_t> file = k.tga ? tgaEncode("bench.tga", source) : bmpEncode("bench.bmp", source);
    const double mb = kDecodes * double(file.size()) / (1024.0 * 1024.0);

    // The answers: every pixel of both sides.
    const eRef<eBitmap> mine = engineDecode(k.tga, file);
    int w = 0, h = 0, n = 0;
    stbi_uc* theirs = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 4);
    if (!theirs) {
      std::fprintf(stderr, "stb_image: %s\n", stbi_failure_reason());
      return 1;
    }
    const bool agreed = w == mine->_width && h == mine->_height && mine->_format == eBitmap::RGBA8 &&
                        std::memcmp(theirs, mine->_pixels, size_t(w) * size_t(h) * 4) == 0;
    stbi_image_free(theirs);

    volatile uint32_t sink = 0;
    const double engine = bestOf(kRuns, [&] {
      for (int i = 0; i < kDecodes; ++i) sink = sink + engineDecode(k.tga, file)->_pixels[i];
    });
    const double stb = bestOf(kRuns, [&] {
      for (int i = 0; i < kDecodes; ++i) {
        stbi_uc* p = stbi_load_from_memory(file.data(), int(file.size()), &w, &h, &n, 4);
        sink = sink + p[i];
        stbi_image_free(p);
      }
    });
    report.rate(k.label, "MB/s", mb / engine, mb / stb, agreed);
  }
  return report.exitCode();
}
