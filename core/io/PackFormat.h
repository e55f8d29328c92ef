#pragma once
// The layout of pack files ("<name>.PAK"); all integers little-endian.
// Header (128 bytes): tag, common size (header included; also the offset of
// the first language section), 4 free bytes, section count, stream name
// (48 bytes), 8 language entries of {tag (4 bytes), section size}.
// Each stored file: a 128-byte item header {tag, data size, 8 free bytes,
// name (112 bytes)}, its data, zero padding to the next multiple of 128.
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

}  // namespace pack
