/*
 * Builders that write little-endian byte vectors. putLe appends the low bytes of a value. bmpFile
 * and tgaFile lay out header fields in file order from a header struct with defaults, then append
 * the payload unchanged. ImageFileTest enters a save folder in SetUp and leaves it in TearDown,
 * and fileBytes reads a written file back whole.
 */
#pragma once
// Hand-made BMP and TGA files for the reader tests: the headers with the
// fields a test names, then the payload as given.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "core/io/Directories.h"
#include "tests/support/search_folders.h"

using ImageBytes = std::vector<uint8_t>;

inline void putLe(ImageBytes& b, uint32_t v, int bytes) {
  // Lowest byte first: putLe(b, 0x1234, 2) appends 0x34 then 0x12.
  for (int i = 0; i < bytes; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

inline void append(ImageBytes& b, const ImageBytes& more) { b.insert(b.end(), more.begin(), more.end()); }

// Defaults describe one row of 8 pixels at 24 bits; tests change only the fields they name.
struct BmpHeader {
  uint32_t width = 8;
  int32_t height = 1;
  uint32_t bits = 24;
  uint32_t coloursUsed = 0;
  uint32_t magic = 0x4D42;
  uint32_t infoSize = 40;
  uint32_t compression = 0;
};

inline ImageBytes bmpFile(const BmpHeader& h, const ImageBytes& payload) {
  ImageBytes b;
  putLe(b, h.magic, 2);
  // The file header and the info header take 54 bytes before the payload, so a 24-byte payload
  // gives a size of 78. The pixel offset stays 54 even if infoSize is changed.
  putLe(b, 54 + uint32_t(payload.size()), 4);
  putLe(b, 0, 4);
  putLe(b, 54, 4);
  putLe(b, h.infoSize, 4);
  putLe(b, h.width, 4);
  // A negative height is written as its two's-complement bits.
  putLe(b, uint32_t(h.height), 4);
  // One colour plane.
  putLe(b, 1, 2);
  putLe(b, h.bits, 2);
  putLe(b, h.compression, 4);
  // Image size and the two resolutions, all written as zero.
  putLe(b, 0, 4);
  putLe(b, 0, 4);
  putLe(b, 0, 4);
  putLe(b, h.coloursUsed, 4);
  putLe(b, 0, 4);
  append(b, payload);
  return b;
}

// Defaults describe a 2 by 2 image at 32 bits with no ID field and no colour map.
struct TgaHeader {
  uint32_t idLength = 0;
  uint32_t mapType = 0;
  uint32_t imageType = 2;
  uint32_t firstEntry = 0;
  uint32_t mapLength = 0;
  uint32_t entryBits = 0;
  uint32_t width = 2;
  uint32_t height = 2;
  uint32_t bits = 32;
  uint32_t descriptor = 0x28;
};

inline ImageBytes tgaFile(const TgaHeader& h, const ImageBytes& payload) {
  // The header is 18 bytes long.
  ImageBytes b;
  putLe(b, h.idLength, 1);
  putLe(b, h.mapType, 1);
  putLe(b, h.imageType, 1);
  putLe(b, h.firstEntry, 2);
  putLe(b, h.mapLength, 2);
  putLe(b, h.entryBits, 1);
  // The x and y origin are both zero.
  putLe(b, 0, 2);
  putLe(b, 0, 2);
  putLe(b, h.width, 2);
  putLe(b, h.height, 2);
  putLe(b, h.bits, 1);
  putLe(b, h.descriptor, 1);
  append(b, payload);
  return b;
}

// n bytes counting up from `first`.
inline ImageBytes counting(size_t n, uint8_t first = 0) {
  ImageBytes b(n);
  // Wraps past 255: counting(3, 254) gives 254, 255, 0.
  for (size_t i = 0; i < n; ++i) b[i] = uint8_t(first + i);
  return b;
}

// Files written into a private save folder, where the readers find them.
class ImageFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT in SetUp stops the test before it runs.
    ASSERT_TRUE(_folders.enter("zib2-images"));
    _root = _folders.root();
  }
  void TearDown() override { _folders.leave(); }
  ImageBytes fileBytes(const std::string& name) {
    std::ifstream in(_root + name, std::ios::binary);
    // A file that cannot be opened gives an empty vector.
    return ImageBytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  SearchFolders _folders;
  std::string _root;
};
