#pragma once
// BMP and TGA files: uncompressed 8-bit and 24-bit BMP, 24-bit and 32-bit
// true-colour and 8-bit colour-mapped TGA. Readers (bmp8B_Load, tgaLoad) take
// the whole file through the file layer (eFS::loadFile: disk or the open pack);
// bmpDecode, tgaDecode do the same over memory. Every malformed file is fatal:
// every header field is checked before anything is allocated or copied
// (eBitmap::kMaxPixels, shared with the archive record). Writers (bmpSave,
// tgaSave; bmpEncode, tgaEncode give the file bytes) build the file in memory
// and replace the old one whole (through writeFile); BMP rows are written
// padded to 4 bytes. Fuzz targets bmp_fuzz and tga_fuzz (fuzz/image_fuzz.h:
// read, write back with the same format, read again, same picture): fuzz/run.sh
// [seconds] bmp|tga; their corpora fuzz/corpus/bmp/ and fuzz/corpus/tga/,
// written by tools/imgseeds DIR with the engine's writers, are replayed by the
// CTests BmpCorpusReplay and TgaCorpusReplay. bench/image_bench prints decode
// MB/s of each file kind to RGBA beside stb_image (libstb-dev) on the same
// bytes, and compares the pixels. Three-byte pixels become four-byte ones a
// word at a time (each row's last pixel byte by byte, so no read passes the
// file).
#include <cstdint>
#include <vector>

class eBitmap;

// A new bitmap (not yet counted) named after the path.
eBitmap* bmp8B_Load(const char* path);
eBitmap* tgaLoad(const char* path);

// The same readers over a file already in memory; `name` appears in the
// messages and becomes the bitmap's name.
eBitmap* bmpDecode(const char* name, const uint8_t* data, int32_t size);
eBitmap* tgaDecode(const char* name, const uint8_t* data, int32_t size);

// Palette formats as 8-bit BMP and colour-mapped TGA, the others as 24-bit
// BMP and 24-bit or (RGBA8, RGBX8) 32-bit TGA, rows top-down in the bitmap.
// Formats without whole-byte pixels are fatal.
void bmpSave(const char* path, const eBitmap* bitmap);
void tgaSave(const char* path, const eBitmap* bitmap);
std::vector<uint8_t> bmpEncode(const char* path, const eBitmap* bitmap);
std::vector<uint8_t> tgaEncode(const char* path, const eBitmap* bitmap);
