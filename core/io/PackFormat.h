#pragma once
// The layout of pack files ("<name>.PAK"); all integers little-endian.
// Header (128 bytes): tag, common size (header included; also the offset of
// the first language section), check sum, section count, stream name
// (48 bytes), 8 language entries of {tag (4 bytes), section size}.
// Each stored file: a 128-byte item header {tag, data size, check sum, 4 free
// bytes, name (112 bytes)}, its data, zero padding to the next multiple of 128.
// The stream does not read the sums: the check of a save folder's copy does,
// so that a damaged copy is refused before a level's load reads any of it.
#include <array>
#include <cstddef>
#include <cstdint>

namespace pack {

constexpr uint32_t kTag = 0x58495242;      // "BRIX"
constexpr uint32_t kItemTag = 0x6d657469;  // "item"
constexpr int32_t kHeaderSize = 128;
constexpr int32_t kAlign = 128;
// eFS::alignGroup skips to the next multiple of this in the section being read.
constexpr int32_t kGroupAlign = 65536;
constexpr int32_t kMaxLanguages = 8;
constexpr int32_t kStreamNameSize = 48;
constexpr int32_t kItemNameSize = 112;

constexpr int32_t kCommonSizeAt = 4;
constexpr int32_t kLanguageCountAt = 12;
constexpr int32_t kStreamNameAt = 16;
constexpr int32_t kLanguagesAt = 64;
constexpr int32_t kItemSizeAt = 4;
constexpr int32_t kItemNameAt = 16;
// The pack header's sum: its 128 bytes with the sum's own four as zeros. An
// item's: its header so, then its data.
constexpr int32_t kSumAt = 8;

// CRC-32 (the reflected 0xEDB88320 polynomial) of n more bytes after `sum`
// (0 to start).
inline uint32_t addToSum(uint32_t sum, const uint8_t* data, size_t n) {
  static constexpr std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  sum = ~sum;
  for (size_t i = 0; i < n; ++i) sum = table[(sum ^ data[i]) & 0xFF] ^ (sum >> 8);
  return ~sum;
}

// The sum of a 128-byte header, its sum's field taken as zeros.
inline uint32_t headerSum(const uint8_t* header) {
  uint8_t copy[kHeaderSize];
  for (int32_t i = 0; i < kHeaderSize; ++i) copy[i] = (i >= kSumAt && i < kSumAt + 4) ? 0 : header[i];
  return addToSum(0, copy, sizeof copy);
}

}  // namespace pack
