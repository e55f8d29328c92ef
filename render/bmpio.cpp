#include "render/bmpio.h"

#include <bit>
#include <cstring>
#include <memory>

#include "core/error.h"
#include "core/io/FS.h"
#include "core/io/FileUtil.h"
#include "core/platform/mem.h"
#include "render/Bitmap.h"

namespace {

// Reads a file image front to back; every field comes from outside, so a
// read past the end is fatal before anything is copied.
struct FileReader {
  const char* name;
  const uint8_t* data;
  int32_t size;
  int32_t position = 0;

  const uint8_t* read(int64_t n) {
    if (n < 0 || n > int64_t(size) - position)
      E_FATAL("%s: reading failure at %i (requested size is %lld).", name, position, static_cast<long long>(n));
    const uint8_t* at = data + position;
    position += int32_t(n);
    return at;
  }
};

uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t le32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

struct ByteWriter {
  std::vector<uint8_t> out;
  void u8(uint32_t v) { out.push_back(uint8_t(v)); }
  void u16(uint32_t v) {
    u8(v);
    u8(v >> 8);
  }
  void u32(uint32_t v) {
    u16(v);
    u16(v >> 16);
  }
  void zeros(size_t n) { out.insert(out.end(), n, 0); }
};

eBitmap* loadWith(const char* path, eBitmap* (*decode)(const char*, const uint8_t*, int32_t)) {
  int32_t size = 0;
  std::unique_ptr<uint8_t, void (*)(void*)> data(eFS::loadFile(path, &size, false), memFree);
  return decode(path, data.get(), size);
}

// Copies a file's pixel rows into the bitmap's top-down, left-to-right order,
// each pixel through `pixel`. TGA descriptor bit 4: rows run right to left;
// bit 5 clear: bottom row first. The pixel sizes are constants, so the row
// loops compile to plain copies.
template <int FromBytes, int ToBytes, class Pixel>
void copyPixels(uint8_t* to, const uint8_t* from, int32_t width, int32_t height, bool bottomUp, bool rightToLeft,
                Pixel pixel) {
  const size_t fromRow = size_t(width) * FromBytes, toRow = size_t(width) * ToBytes;
  for (int32_t y = 0; y < height; y++) {
    const uint8_t* source = from + size_t(bottomUp ? height - 1 - y : y) * fromRow;
    uint8_t* target = to + size_t(y) * toRow;
    if (rightToLeft)
      for (int32_t x = 0; x < width; x++) pixel(target + size_t(x) * ToBytes, source + size_t(width - 1 - x) * FromBytes);
    else
      for (int32_t x = 0; x < width; x++) pixel(target + size_t(x) * ToBytes, source + size_t(x) * FromBytes);
  }
}

void copyIndex(uint8_t* to, const uint8_t* from) { *to = *from; }

// Blue, green, red (and alpha or a reserved byte) to red, green, blue, alpha.
void fromBgr(uint8_t* to, const uint8_t* from, bool alpha) {
  to[0] = from[2];
  to[1] = from[1];
  to[2] = from[0];
  to[3] = alpha ? from[3] : 255;
}

// Rows of three-byte pixels (blue, green, red) to opaque four-byte ones.
// Each pixel but a row's last is loaded as a whole word (the next pixel's
// first byte rides along) and turned with one byte swap, a shift and an or:
// moving the bytes one by one kept this, the commonest file kind, below
// stb_image's rate.
void copyBgrPixels(uint8_t* to, const uint8_t* from, int32_t width, int32_t height, bool bottomUp, bool rightToLeft) {
  if (rightToLeft || std::endian::native != std::endian::little) {
    copyPixels<3, 4>(to, from, width, height, bottomUp, rightToLeft,
                     [](uint8_t* t, const uint8_t* f) { fromBgr(t, f, false); });
    return;
  }
  const size_t fromRow = size_t(width) * 3;
  for (int32_t y = 0; y < height; y++) {
    const uint8_t* source = from + size_t(bottomUp ? height - 1 - y : y) * fromRow;
    uint8_t* target = to + size_t(y) * width * 4;
    for (int32_t x = 0; x + 1 < width; x++) {
      uint32_t word;
      memcpy(&word, source + size_t(x) * 3, 4);
      word = __builtin_bswap32(word) >> 8 | 0xFF000000u;
      memcpy(target + size_t(x) * 4, &word, 4);
    }
    fromBgr(target + size_t(width - 1) * 4, source + size_t(width - 1) * 3, false);
  }
}

// The writers read whole-byte pixels: a palette with its indices, three
// colour bytes or four. Sizes must fit the file's fields and the file one
// write.
void checkWritable(const char* who, const char* path, const eBitmap* b, int32_t trueColourBytes, int32_t maxSide,
                   uint64_t fileSize) {
  const bool fits = b->_pixels && b->_paddedWidth > 0 && b->_paddedHeight > 0 && b->_paddedWidth <= maxSide &&
                    b->_paddedHeight <= maxSide && fileSize <= 0x7FFFFFFF;
  const bool readable = b->isPaletted() ? b->_palette != nullptr : b->getBytesPerPixel() >= trueColourBytes;
  if (!fits || !readable)
    E_FATAL("%s: \"%s\": cannot write a %ix%i %s bitmap.", who, path, b->_paddedWidth, b->_paddedHeight,
            b->formatName());
}

void save(const char* path, const std::vector<uint8_t>& file) {
  writeFile(path, file.data(), int32_t(file.size()));
}

}  // namespace

eBitmap* bmp8B_Load(const char* path) { return loadWith(path, bmpDecode); }
eBitmap* tgaLoad(const char* path) { return loadWith(path, tgaDecode); }

eBitmap* bmpDecode(const char* name, const uint8_t* data, int32_t size) {
  FileReader in{name, data, size};
  const uint8_t* header = in.read(54);
  if (le16(header) != 0x4D42 || le32(header + 14) != 40 || le32(header + 30) != 0)
    E_FATAL("bmp8B_Load: \"%s\": not supported BMP format!", name);
  const uint32_t width = le32(header + 18);
  if (width == 0 || width % 4 != 0 || width > 8192) E_FATAL("bmp8B_Load: \"%s\": invalid bitmap width.", name);
  // A negative height (rows stored top-down) is not read either.
  const int32_t height = int32_t(le32(header + 22));
  if (height <= 0 || int64_t(width) * height > eBitmap::kMaxPixels)
    E_FATAL("bmp8B_Load: \"%s\": invalid bitmap height.", name);
  const int32_t w = int32_t(width);
  const int32_t bits = le16(header + 28);

  std::unique_ptr<eBitmap> bitmap;
  if (bits == 8) {
    uint32_t colours = le32(header + 46);
    if (colours == 0 || colours > 256) colours = 256;
    const uint8_t* entries = in.read(int64_t(colours) * 4);
    const uint8_t* rows = in.read(int64_t(w) * height);
    bitmap.reset(new eBitmap(w, height, eBitmap::PAL8_RGBX8));
    // Entries the file leaves out are opaque white.
    memset(bitmap->_palette, 255, eBitmap::kPaletteSize);
    memcpy(bitmap->_palette, entries, colours * 4);
    for (int32_t i = 0; i < 256; i++) {
      uint8_t* entry = bitmap->_palette + 4 * i;
      const uint8_t stored[3] = {entry[0], entry[1], entry[2]};
      fromBgr(entry, stored, false);
    }
    copyPixels<1, 1>(bitmap->_pixels, rows, w, height, true, false, copyIndex);
  } else if (bits == 24) {
    const uint8_t* rows = in.read(int64_t(w) * 3 * height);
    bitmap.reset(new eBitmap(w, height, eBitmap::RGBX8));
    copyBgrPixels(bitmap->_pixels, rows, w, height, true, false);
  } else {
    E_FATAL("%s: unsupported bmp bpp: %i", name, bits);
  }
  bitmap->_name = name;
  return bitmap.release();
}

eBitmap* tgaDecode(const char* name, const uint8_t* data, int32_t size) {
  FileReader in{name, data, size};
  const uint8_t* header = in.read(18);
  const int32_t idLength = header[0], mapType = header[1], imageType = header[2];
  const int32_t firstEntry = le16(header + 3), mapLength = le16(header + 5), entryBits = header[7];
  const int32_t width = le16(header + 12), height = le16(header + 14);
  const int32_t bits = header[16], descriptor = header[17];
  if (width == 0) E_FATAL("tgaLoad: \"%s\": invlid bitmap width.", name);
  if (height == 0) E_FATAL("tgaLoad: \"%s\": invlid bitmap height.", name);
  if (descriptor & 0xC0) E_FATAL("tgaLoad: \"%s\": interleave is not supported.", name);
  const int32_t alphaBits = descriptor & 0x0F;
  const bool bottomUp = !(descriptor & 0x20), rightToLeft = (descriptor & 0x10) != 0;

  // Only uncompressed colour-mapped (1) and true-colour (2) images are read;
  // a colour-map type of 0 means true colour whatever the image type says.
  const bool trueColour = mapType == 0 || imageType == 2;
  bool supported = mapType <= 1 && (imageType == 1 || imageType == 2) && int64_t(width) * height <= eBitmap::kMaxPixels;
  if (trueColour)
    supported = supported && ((bits == 24 && alphaBits == 0) || (bits == 32 && (alphaBits == 0 || alphaBits == 8)));
  else
    supported = supported && bits == 8 && (entryBits == 24 || entryBits == 32) && firstEntry + mapLength <= 256;
  if (!supported) E_FATAL("tgaLoad: \"%s\": not supported TGA format!", name);
  in.read(idLength);

  std::unique_ptr<eBitmap> bitmap;
  if (trueColour) {
    // A colour map that a true-colour image carries is skipped, never read as pixels.
    if (mapType == 1) in.read(int64_t(mapLength) * ((entryBits + 7) / 8));
    const int32_t bytes = bits / 8;
    const uint8_t* pixels = in.read(int64_t(width) * height * bytes);
    bitmap.reset(new eBitmap(width, height, alphaBits ? eBitmap::RGBA8 : eBitmap::RGBX8));
    if (bytes == 4)
      copyPixels<4, 4>(bitmap->_pixels, pixels, width, height, bottomUp, rightToLeft,
                       [](uint8_t* to, const uint8_t* from) { fromBgr(to, from, true); });
    else
      copyBgrPixels(bitmap->_pixels, pixels, width, height, bottomUp, rightToLeft);
  } else {
    const int32_t entryBytes = entryBits / 8;
    const uint8_t* entries = in.read(int64_t(mapLength) * entryBytes);
    const uint8_t* indices = in.read(int64_t(width) * height);
    bitmap.reset(new eBitmap(width, height, eBitmap::PAL8_RGBX8));
    // Entries outside the file's map are opaque white, as in BMP files.
    memset(bitmap->_palette, 255, eBitmap::kPaletteSize);
    for (int32_t i = 0; i < mapLength; i++)
      fromBgr(bitmap->_palette + 4 * (firstEntry + i), entries + i * entryBytes, entryBytes == 4);
    copyPixels<1, 1>(bitmap->_pixels, indices, width, height, bottomUp, rightToLeft, copyIndex);
  }
  bitmap->_name = name;
  return bitmap.release();
}

std::vector<uint8_t> bmpEncode(const char* path, const eBitmap* b) {
  const bool paletted = b->isPaletted();
  const uint32_t w = uint32_t(b->_paddedWidth), h = uint32_t(b->_paddedHeight);
  const uint32_t inBytes = paletted ? 1 : uint32_t(b->getBytesPerPixel());
  const uint32_t outBytes = paletted ? 1 : 3;
  // Rows are padded to whole 4-byte words.
  const uint64_t rowBytes64 = (uint64_t(w) * outBytes + 3) & ~uint64_t(3);
  const uint32_t headers = paletted ? 1078 : 54;
  checkWritable("bmpSave", path, b, b->_format == eBitmap::RGB8 ? 3 : 4, 0x7FFFFFFF, rowBytes64 * h + headers);
  const uint32_t rowBytes = uint32_t(rowBytes64);

  ByteWriter file;
  file.out.reserve(headers + size_t(rowBytes) * h);
  file.u16(0x4D42);
  file.u32(rowBytes * h + headers);
  file.u32(0);
  file.u32(headers);
  file.u32(40);
  file.u32(w);
  file.u32(h);
  file.u16(1);
  file.u16(paletted ? 8 : 24);
  file.u32(0);
  file.u32(rowBytes * h);
  file.u32(paletted ? w : h);  // the resolution fields hold the sizes
  file.u32(paletted ? h : w);
  file.u32(paletted ? 256 : 0x1000000);
  file.u32(paletted ? 256 : 0x1000000);
  if (paletted)
    for (int32_t i = 0; i < 256; i++) {
      const uint8_t* entry = b->_palette + 4 * i;
      for (int32_t c : {2, 1, 0, 3}) file.u8(entry[c]);
    }
  for (uint32_t y = h; y-- > 0;) {
    const uint8_t* row = b->_pixels + size_t(y) * w * inBytes;
    for (uint32_t x = 0; x < w; x++) {
      const uint8_t* p = row + size_t(x) * inBytes;
      if (paletted)
        file.u8(*p);
      else
        for (int32_t c : {2, 1, 0}) file.u8(p[c]);
    }
    file.zeros(rowBytes - w * outBytes);
  }
  return std::move(file.out);
}

std::vector<uint8_t> tgaEncode(const char* path, const eBitmap* b) {
  const bool paletted = b->isPaletted();
  const bool fourBytes = b->_format == eBitmap::RGBA8 || b->_format == eBitmap::RGBX8;
  const uint32_t w = uint32_t(b->_paddedWidth), h = uint32_t(b->_paddedHeight);
  const uint32_t bytes = paletted ? 1 : fourBytes ? 4 : 3;
  checkWritable("tgaSave", path, b, fourBytes ? 4 : 3, 0xFFFF, 18 + 768 + uint64_t(w) * h * bytes);

  ByteWriter file;
  file.out.reserve(18 + 768 + size_t(w) * h * bytes);
  file.u8(0);
  file.u8(paletted ? 1 : 0);
  file.u8(paletted ? 1 : 2);
  file.u16(0);
  file.u16(paletted ? 256 : 0);
  file.u8(paletted ? 24 : 0);
  file.u16(0);
  file.u16(0);
  file.u16(w);
  file.u16(h);
  file.u8(bytes * 8);
  file.u8(b->_format == eBitmap::RGBA8 ? 0x28 : 0x20);  // top-down rows
  if (paletted)
    for (int32_t i = 0; i < 256; i++)
      for (int32_t c : {2, 1, 0}) file.u8(b->_palette[4 * i + c]);
  // The pixels in place: a screenshot is half a million of them, too many
  // for a call a byte.
  const size_t count = size_t(w) * h, head = file.out.size();
  file.out.resize(head + count * bytes);
  uint8_t* to = file.out.data() + head;
  if (paletted) {
    std::memcpy(to, b->_pixels, count);
    return std::move(file.out);
  }
  for (const uint8_t* p = b->_pixels; p != b->_pixels + count * bytes; p += bytes, to += bytes) {
    to[0] = p[2];
    to[1] = p[1];
    to[2] = p[0];
    if (bytes == 4) to[3] = p[3];
  }
  return std::move(file.out);
}

void bmpSave(const char* path, const eBitmap* bitmap) { save(path, bmpEncode(path, bitmap)); }
void tgaSave(const char* path, const eBitmap* bitmap) { save(path, tgaEncode(path, bitmap)); }
