// imgseeds DIR: the seed corpora of the image reader fuzz targets, written by
// the engine's own BMP and TGA writers into DIR/bmp/ and DIR/tga/.
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/lang/Ref.h"
#include "render/Bitmap.h"
#include "render/bmpio.h"

namespace {

eRef<eBitmap> pattern(int32_t width, int32_t height, int32_t format) {
  eRef<eBitmap> b = new eBitmap(width, height, format);
  for (int32_t i = 0; i < b->getDataSize(); i++) b->_pixels[i] = uint8_t(37 * i + 11);
  if (b->_palette)
    for (int32_t i = 0; i < eBitmap::kPaletteSize; i++) b->_palette[i] = uint8_t(5 * i + (i % 4 == 3 ? 200 : 0));
  return b;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: imgseeds DIR\n");
    return 2;
  }
  // Absolute, so the writes land here and not below the save folder.
  const std::string dir = std::filesystem::absolute(argv[1]).string() + "/";
  std::filesystem::create_directories(dir + "bmp");
  std::filesystem::create_directories(dir + "tga");
  struct Seed {
    const char* name;
    int32_t width, height, format;
  } const seeds[] = {
      {"bmp/pal8-8x4.bmp", 8, 4, eBitmap::PAL8_RGBX8},   {"bmp/rgb8-8x4.bmp", 8, 4, eBitmap::RGB8},
      {"bmp/rgba8-4x2.bmp", 4, 2, eBitmap::RGBA8},       {"tga/rgba8-4x4.tga", 4, 4, eBitmap::RGBA8},
      {"tga/rgbx8-4x2.tga", 4, 2, eBitmap::RGBX8},       {"tga/rgb8-3x2.tga", 3, 2, eBitmap::RGB8},
      {"tga/pal8-4x4.tga", 4, 4, eBitmap::PAL8_RGBA8},
  };
  for (const Seed& s : seeds) {
    eRef<eBitmap> b = pattern(s.width, s.height, s.format);
    const std::string path = dir + s.name;
    if (path.size() > 4 && path.compare(path.size() - 4, 4, ".bmp") == 0)
      bmpSave(path.c_str(), b);
    else
      tgaSave(path.c_str(), b);
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
