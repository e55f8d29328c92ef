/*
 * Checks the BMP and TGA readers and writers: byte and row order, palette filling, skipped header
 * fields, fatal refusals and round trips through eBitmap::load. Files come from the bmpFile and
 * tgaFile builders with counting() payloads, and each expectation traces back to the file bytes it
 * came from. The decoders run under the fixed names t.bmp and t.tga, which they keep as _name and
 * quote in every fatal message. The ImageFileTest cases write with bmpSave and tgaSave, load back,
 * and cross-check the written bytes with stb_image.
 */
#include <gtest/gtest.h>

#include <stb/stb_image.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "render/Bitmap.h"
#include "render/bmpio.h"
#include "tests/render/image_bytes.h"

namespace {

// Each decoder gets a fixed name, kept as _name and quoted in the fatal messages checked below.
eRef<eBitmap> decodeBmp(const ImageBytes& file) { return bmpDecode("t.bmp", file.data(), int32_t(file.size())); }
eRef<eBitmap> decodeTga(const ImageBytes& file) { return tgaDecode("t.tga", file.data(), int32_t(file.size())); }

// Integer sample with both axes clamped, reading exactly the pixel named.
uint32_t at(const eRef<eBitmap>& b, int32_t x, int32_t y) { return b->sample(x, y, false, false); }

TEST(BmpReaderTest, TrueColourRowsRunBottomUpInBlueGreenRed) {
  eRef<eBitmap> b = decodeBmp(bmpFile({.width = 8, .height = 2}, counting(48)));
  ASSERT_EQ(b->_format, eBitmap::RGBX8);
  EXPECT_EQ(b->_width, 8);
  EXPECT_EQ(b->_height, 2);
  EXPECT_STREQ(b->_name.c_str(), "t.bmp");
  EXPECT_EQ(at(b, 0, 0), 0xFF18191Au);  // the file's second row, bytes 24-26
  // (1, 1) is pixel 1 of the first stored row, bytes 3 to 5: blue 3, green 4, red 5.
  EXPECT_EQ(at(b, 1, 1), 0xFF030405u);
  for (int32_t i = 0; i < 16; i++) ASSERT_EQ(b->_pixels[4 * i + 3], 255) << i;
}

TEST(BmpReaderTest, PaletteEntriesTheFileLeavesOutAreOpaqueWhite) {
  ImageBytes payload = counting(64);
  append(payload, counting(8, 14));
  // Sixteen four-byte entries take 64 bytes, then 8 index bytes counting from 14 fill two rows of
  // 4.
  eRef<eBitmap> b = decodeBmp(bmpFile({.width = 4, .height = 2, .bits = 8, .coloursUsed = 16}, payload));
  ASSERT_EQ(b->_format, eBitmap::PAL8_RGBX8);
  for (int32_t i = 0; i < 16; i++) {
    // File entry i holds blue, green, red at bytes 4i to 4i + 2; the palette puts red first and
    // sets the fourth byte to 255.
    const uint8_t entry[4] = {uint8_t(4 * i + 2), uint8_t(4 * i + 1), uint8_t(4 * i), 255};
    ASSERT_EQ(0, memcmp(b->_palette + 4 * i, entry, 4)) << i;
  }
  for (int32_t i = 16; i < 256; i++) ASSERT_EQ(0, memcmp(b->_palette + 4 * i, "\xff\xff\xff\xff", 4)) << i;
  // Rows are bottom up, so the top row holds the second stored four indices, 18 to 21, before 14
  // to 17.
  EXPECT_EQ(0, memcmp(b->_pixels, "\x12\x13\x14\x15\x0e\x0f\x10\x11", 8));
}

TEST(TgaReaderTest, TrueColourKindsFollowBitsAndAlphaBits) {
  // Descriptor bit 0x20 marks top-down rows and its low four bits the alpha depth: 32 bits with 8
  // alpha bits load as RGBA8, with none as RGBX8; a 2 x 2 picture takes bits / 2 bytes, and stored
  // blue, green, red, fourth bytes 0 to 3 read as 0x03000102.
  struct Row {
    uint32_t bits, descriptor;
    int32_t format;
    uint32_t first, last;
  } rows[] = {
      {32, 0x28, eBitmap::RGBA8, 0x03000102u, 0x0F0C0D0Eu},
      {32, 0x20, eBitmap::RGBX8, 0x03000102u, 0x0F0C0D0Eu},  // the fourth byte is kept as stored
      {24, 0x20, eBitmap::RGBX8, 0xFF000102u, 0xFF090A0Bu},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.bits << " bits, descriptor " << r.descriptor);
    eRef<eBitmap> b = decodeTga(tgaFile({.bits = r.bits, .descriptor = r.descriptor}, counting(r.bits / 2)));
    EXPECT_EQ(b->_format, r.format);
    EXPECT_EQ(at(b, 0, 0), r.first);
    EXPECT_EQ(at(b, 1, 1), r.last);
    EXPECT_STREQ(b->_name.c_str(), "t.tga");
  }
}

// Three-byte pixels are read a word at a time except each row's last: every
// width and row order must still give each pixel its own three bytes, and
// the file's last pixel must not be read past its end (the file ends there).
TEST(TgaReaderTest, ThreeBytePixelsOfEveryWidthAndOrderBecomeOpaqueWords) {
  for (const uint32_t width : {1u, 2u, 5u})
    for (const uint32_t descriptor : {0x00u, 0x20u, 0x10u, 0x30u}) {
      SCOPED_TRACE(testing::Message() << "width " << width << ", descriptor " << descriptor);
      const uint32_t height = 3;
      const ImageBytes file = tgaFile({.width = width, .height = height, .bits = 24, .descriptor = descriptor},
                                      counting(3 * width * height, 0x40));
      eRef<eBitmap> b = decodeTga(file);
      ASSERT_EQ(b->_format, eBitmap::RGBX8);
      // Per the TGA descriptor, bit 0x20 clear means bottom-up rows and bit 0x10 set means
      // right-to-left rows.
      const bool bottomUp = !(descriptor & 0x20), rightToLeft = (descriptor & 0x10) != 0;
      for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
          // 18 is the header size with no ID or colour map; p is where picture pixel (x, y) is
          // stored once both orders are undone.
          const size_t p = 18 + 3 * ((bottomUp ? height - 1 - y : y) * width + (rightToLeft ? width - 1 - x : x));
          const uint32_t expected = 0xFF000000u | uint32_t(file[p]) << 16 | uint32_t(file[p + 1]) << 8 | file[p + 2];
          ASSERT_EQ(at(b, int32_t(x), int32_t(y)), expected) << x << "," << y;
        }
    }
}

TEST(TgaReaderTest, ColourMapsFillTheirEntries) {
  ImageBytes full = counting(768);
  append(full, {0, 1, 255, 2});
  // A 256-entry 24-bit map takes 768 bytes, followed by the four index bytes of a top-down 2 x 2
  // picture.
  eRef<eBitmap> b =
      decodeTga(tgaFile({.mapType = 1, .imageType = 1, .mapLength = 256, .entryBits = 24, .bits = 8, .descriptor = 0x20},
                        full));
  ASSERT_EQ(b->_format, eBitmap::PAL8_RGBX8);
  for (int32_t i = 0; i < 256; i++) ASSERT_EQ(b->_palette[4 * i + 3], 255) << i;
  // Entry 1 is map bytes 3 to 5 with blue and red swapped; 24-bit entries get 255 as fourth byte.
  EXPECT_EQ(0, memcmp(b->_palette + 4, "\x05\x04\x03\xff", 4));
  EXPECT_EQ(0, memcmp(b->_pixels, "\x00\x01\xff\x02", 4));

  // 32-bit entries 10 to 13 keep their alpha; the others are opaque white.
  ImageBytes part = counting(16);
  append(part, {10, 11, 12, 13});
  // firstEntry 10 places the four 32-bit entries at 10 to 13, from palette byte 40; entry 9, at
  // byte 36, reads white.
  b = decodeTga(tgaFile(
      {.mapType = 1, .imageType = 1, .firstEntry = 10, .mapLength = 4, .entryBits = 32, .bits = 8, .descriptor = 0x20},
      part));
  EXPECT_EQ(0, memcmp(b->_palette + 40, "\x02\x01\x00\x03", 4));
  EXPECT_EQ(0, memcmp(b->_palette + 36, "\xff\xff\xff\xff", 4));
  // Pixel (1, 1) is index 13, map bytes 12 to 15, sampled with its stored alpha 0x0F.
  EXPECT_EQ(at(b, 1, 1), 0x0F0C0D0Eu);
}

TEST(TgaReaderTest, IdFieldAndAnUnusedColourMapAreSkipped) {
  ImageBytes payload(3 + 9, 0xEE);
  append(payload, counting(16));
  // Three ID bytes and a 3-entry 24-bit map, 12 bytes of 0xEE, precede the pixels; the true-colour
  // image type reads past both, so (0, 0) is the first payload pixel.
  eRef<eBitmap> b =
      decodeTga(tgaFile({.idLength = 3, .mapType = 1, .imageType = 2, .mapLength = 3, .entryBits = 24}, payload));
  ASSERT_EQ(b->_format, eBitmap::RGBA8);
  EXPECT_EQ(at(b, 0, 0), 0x03000102u);
  EXPECT_EQ(at(b, 1, 1), 0x0F0C0D0Eu);
}

TEST(TgaReaderTest, EveryOriginGivesTheSamePicture) {
  // Four pixels p(x, y) of one picture in the order each origin stores them.
  const ImageBytes p00 = {1, 2, 3, 4}, p10 = {5, 6, 7, 8}, p01 = {9, 10, 11, 12}, p11 = {13, 14, 15, 16};
  auto stored = [](std::initializer_list<ImageBytes> pixels) {
    ImageBytes b;
    for (const ImageBytes& p : pixels) append(b, p);
    return b;
  };
  // Each row lists the same four picture pixels in storage order: bottom-left stores row 1 first,
  // and the right-hand origins reverse each row.
  struct Row {
    uint32_t descriptor;
    ImageBytes pixels;
  } rows[] = {
      {0x28, stored({p00, p10, p01, p11})},  // top-left
      {0x08, stored({p01, p11, p00, p10})},  // bottom-left
      {0x18, stored({p11, p01, p10, p00})},  // bottom-right
      {0x38, stored({p10, p00, p11, p01})},  // top-right
  };
  eRef<eBitmap> reference = decodeTga(tgaFile({.descriptor = rows[0].descriptor}, rows[0].pixels));
  for (const Row& r : rows) {
    eRef<eBitmap> b = decodeTga(tgaFile({.descriptor = r.descriptor}, r.pixels));
    EXPECT_EQ(0, memcmp(b->_pixels, reference->_pixels, 16)) << r.descriptor;
  }
  EXPECT_EQ(at(reference, 1, 0), 0x08050607u);
}

// Backslash-escapes regex metacharacters so the expected message matches literally.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (strchr("\\.^$|()[]{}*+?", c)) out += '\\';
    out += c;
  }
  return out;
}

TEST(ImageReaderDeathTest, MalformedFilesAreRefused) {
  // Each malformed file must make its decoder exit with the quoted message: the short BMP needs 48
  // pixel bytes after its 54-byte header but has 24, the short header gives 20 of 54, the short
  // TGA has 15 of 16 bytes after its 18-byte header, a map of 250 entries from entry 10 reaches
  // index 259 beyond the 256-entry palette, and descriptor 0x68 is 0x28 plus the interleave bit
  // 0x40.
  struct Row {
    const char* label;
    ImageBytes file;
    bool tga;
    const char* message;
  } rows[] = {
      {"bmp width 6", bmpFile({.width = 6}, counting(18)), false, "bmp8B_Load: \"t.bmp\": invalid bitmap width."},
      {"bmp width 8196", bmpFile({.width = 8196}, {}), false, "bmp8B_Load: \"t.bmp\": invalid bitmap width."},
      {"bmp negative width", bmpFile({.width = 0xFFFFFFFC}, {}), false,
       "bmp8B_Load: \"t.bmp\": invalid bitmap width."},
      {"bmp height 0", bmpFile({.height = 0}, {}), false, "bmp8B_Load: \"t.bmp\": invalid bitmap height."},
      {"bmp top-down rows", bmpFile({.height = -1}, counting(24)), false,
       "bmp8B_Load: \"t.bmp\": invalid bitmap height."},
      {"bmp magic", bmpFile({.magic = 0x4D43}, counting(24)), false, "bmp8B_Load: \"t.bmp\": not supported BMP format!"},
      {"bmp info header", bmpFile({.infoSize = 108}, counting(24)), false,
       "bmp8B_Load: \"t.bmp\": not supported BMP format!"},
      {"bmp run-length", bmpFile({.bits = 8, .compression = 1}, counting(24)), false,
       "bmp8B_Load: \"t.bmp\": not supported BMP format!"},
      {"bmp 16 bits", bmpFile({.bits = 16}, counting(16)), false, "t.bmp: unsupported bmp bpp: 16"},
      {"bmp short pixels", bmpFile({.height = 2}, counting(24)), false,
       "t.bmp: reading failure at 54 (requested size is 48)."},
      {"bmp short header", ImageBytes(20, 'B'), false, "t.bmp: reading failure at 0 (requested size is 54)."},
      {"tga width 0", tgaFile({.width = 0}, {}), true, "tgaLoad: \"t.tga\": invlid bitmap width."},
      {"tga height 0", tgaFile({.height = 0}, {}), true, "tgaLoad: \"t.tga\": invlid bitmap height."},
      {"tga interleave", tgaFile({.descriptor = 0x68}, counting(16)), true,
       "tgaLoad: \"t.tga\": interleave is not supported."},
      {"tga 16 bits", tgaFile({.bits = 16, .descriptor = 0x20}, counting(8)), true,
       "tgaLoad: \"t.tga\": not supported TGA format!"},
      {"tga 24 bits with alpha", tgaFile({.bits = 24, .descriptor = 0x28}, counting(12)), true,
       "tgaLoad: \"t.tga\": not supported TGA format!"},
      {"tga run-length", tgaFile({.imageType = 10}, counting(16)), true, "tgaLoad: \"t.tga\": not supported TGA format!"},
      {"tga grey", tgaFile({.imageType = 3, .bits = 8, .descriptor = 0x20}, counting(4)), true,
       "tgaLoad: \"t.tga\": not supported TGA format!"},
      {"tga colour-map type 2", tgaFile({.mapType = 2}, counting(16)), true,
       "tgaLoad: \"t.tga\": not supported TGA format!"},
      {"tga map 10 + 250",
       tgaFile({.mapType = 1, .imageType = 1, .firstEntry = 10, .mapLength = 250, .entryBits = 24, .bits = 8},
               counting(754)),
       true, "tgaLoad: \"t.tga\": not supported TGA format!"},
      {"tga 16-bit entries",
       tgaFile({.mapType = 1, .imageType = 1, .mapLength = 2, .entryBits = 16, .bits = 8}, counting(8)), true,
       "tgaLoad: \"t.tga\": not supported TGA format!"},
      {"tga short pixels", tgaFile({}, counting(15)), true, "t.tga: reading failure at 18 (requested size is 16)."},
      {"tga huge picture", tgaFile({.width = 65535, .height = 65535}, counting(16)), true,
       "tgaLoad: \"t.tga\": not supported TGA format!"},
  };
  for (const Row& r : rows) {
    // dup2 routes stdout to stderr, the stream EXPECT_EXIT matches, and errno starts at zero.
    EXPECT_EXIT(
        {
          dup2(2, 1);
          errno = 0;
          if (r.tga)
            decodeTga(r.file);
          else
            decodeBmp(r.file);
        },
        ::testing::ExitedWithCode(1), "\nError\\[bmpio.cpp\\([0-9]+\\)\\]: " + escaped(r.message) + "\n")
        << r.label;
  }
}

eRef<eBitmap> filled(int32_t width, int32_t height, int32_t format) {
  eRef<eBitmap> b = new eBitmap(width, height, format);
  // Pixel byte i is 7i + 1 and palette byte i is 3i, modulo 256, so neighbouring bytes differ.
  for (int32_t i = 0; i < b->getDataSize(); i++) b->_pixels[i] = uint8_t(7 * i + 1);
  if (b->_palette)
    for (int32_t i = 0; i < eBitmap::kPaletteSize; i++) b->_palette[i] = uint8_t(3 * i);
  return b;
}

// What a file keeps of each pixel: RGB always, alpha where the format has it.
void expectSamePicture(const eBitmap* saved, const eBitmap* loaded, bool keepsFourthByte) {
  ASSERT_EQ(loaded->_width, saved->_width);
  ASSERT_EQ(loaded->_height, saved->_height);
  for (int32_t y = 0; y < saved->_height; y++)
    for (int32_t x = 0; x < saved->_width; x++) {
      const uint32_t s = saved->sample(x, y, false, false), l = loaded->sample(x, y, false, false);
      // The low 24 bits, the colour, must survive every path; the top byte must too where
      // keepsFourthByte holds, and otherwise loads as 255.
      EXPECT_EQ(l & 0xFFFFFF, s & 0xFFFFFF) << x << "," << y;
      EXPECT_EQ(l >> 24, keepsFourthByte ? s >> 24 : 255u) << x << "," << y;
    }
}

TEST_F(ImageFileTest, SavedFilesLoadBack) {
  // TGA keeps RGBA8 and RGBX8 with their fourth byte, RGB8 loads as RGBX8 and PAL8_RGBA8 as
  // PAL8_RGBX8; BMP keeps no alpha.
  struct Row {
    int32_t format;
    bool tga;
    int32_t loadedFormat;
    bool keepsFourthByte;
  } rows[] = {
      {eBitmap::RGBA8, true, eBitmap::RGBA8, true},
      {eBitmap::RGBX8, true, eBitmap::RGBX8, true},
      {eBitmap::RGB8, true, eBitmap::RGBX8, false},
      {eBitmap::PAL8_RGBA8, true, eBitmap::PAL8_RGBX8, false},
      {eBitmap::RGBA8, false, eBitmap::RGBX8, false},
      {eBitmap::RGB8, false, eBitmap::RGBX8, false},
      {eBitmap::PAL8_RGBX8, false, eBitmap::PAL8_RGBX8, false},
  };
  for (const Row& r : rows) {
    eRef<eBitmap> b = filled(8, 3, r.format);
    SCOPED_TRACE(testing::Message() << b->formatName() << (r.tga ? " TGA" : " BMP"));
    const char* name = r.tga ? "pics/Saved.TGA" : "pics/Saved.Bmp";
    if (r.tga)
      tgaSave(name, b);
    else
      bmpSave(name, b);
    eRef<eBitmap> loaded = eBitmap::load(name);
    EXPECT_EQ(loaded->_format, r.loadedFormat);
    EXPECT_STREQ(loaded->_name.c_str(), name);
    expectSamePicture(b, loaded, r.keepsFourthByte);
    // Paletted files keep the 24 index bytes as saved, and an RGBA8 TGA keeps all 96 bytes.
    if (b->isPaletted()) {
      EXPECT_EQ(0, memcmp(loaded->_pixels, b->_pixels, 24));
    }
    if (r.format == eBitmap::RGBA8 && r.tga) {
      EXPECT_EQ(0, memcmp(loaded->_pixels, b->_pixels, 96));
    }
  }
}

TEST_F(ImageFileTest, BmpRowsArePaddedToWholeWordsAndOthersReadThem) {
  eRef<eBitmap> b = filled(6, 3, eBitmap::RGB8);
  bmpSave("six.bmp", b);
  const ImageBytes file = fileBytes("six.bmp");
  // Six RGB8 pixels take 18 bytes, padded to 20 per row, so the file is 54 + 3 * 20 = 114 bytes.
  ASSERT_EQ(file.size(), 54u + 3 * 20);
  auto le32 = [&](size_t at) { return uint32_t(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | file[at + 3] << 24); };
  // Little-endian header fields: file size at offset 2, pixel offset at 10, width at 18 and pixel
  // data size at 34.
  EXPECT_EQ(le32(2), 114u);
  EXPECT_EQ(le32(10), 54u);
  EXPECT_EQ(le32(18), 6u);
  EXPECT_EQ(le32(34), 60u);
  // The two pad bytes, 18 and 19 of each row, must both be zero.
  for (int32_t row = 0; row < 3; row++) EXPECT_EQ(file[54 + 20 * row + 18] | file[54 + 20 * row + 19], 0) << row;

  int width = 0, height = 0, channels = 0;
  // stb_image asked for 3 channels returns top-down rows of red, green, blue, so matching the
  // bitmap's 54 bytes checks the writer's row order and byte swap.
  std::unique_ptr<uint8_t, void (*)(void*)> pixels(
      stbi_load_from_memory(file.data(), int(file.size()), &width, &height, &channels, 3), stbi_image_free);
  ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
  EXPECT_EQ(width, 6);
  EXPECT_EQ(height, 3);
  EXPECT_EQ(0, memcmp(pixels.get(), b->_pixels, 54));

  // The TGA writer's files read the same elsewhere.
  eRef<eBitmap> rgba = filled(4, 2, eBitmap::RGBA8);
  tgaSave("four.tga", rgba);
  const ImageBytes tga = fileBytes("four.tga");
  pixels.reset(stbi_load_from_memory(tga.data(), int(tga.size()), &width, &height, &channels, 4));
  ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
  EXPECT_EQ(0, memcmp(pixels.get(), rgba->_pixels, 32));
}

TEST(ImageWriterDeathTest, PixelsWithoutWholeBytesAreRefused) {
  // bmpSave refuses a CMPR bitmap and exits with code 1.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        errno = 0;
        eRef<eBitmap> b = new eBitmap(4, 4, eBitmap::CMPR);
        bmpSave("x.bmp", b);
      },
      ::testing::ExitedWithCode(1), "\nError\\[bmpio.cpp\\([0-9]+\\)\\]: bmpSave: \"x.bmp\": cannot write a 4x4 CMPR bitmap\\.\n");
  // resample(0, 0) leaves a bitmap invalid, and tgaSave refuses it; the message still gives the
  // size as 4x4.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        errno = 0;
        eRef<eBitmap> b = new eBitmap(4, 4, eBitmap::RGB8);
        b->resample(0, 0);
        tgaSave("x.tga", b);
      },
      ::testing::ExitedWithCode(1), "\nError\\[bmpio.cpp\\([0-9]+\\)\\]: tgaSave: \"x.tga\": cannot write a 4x4 RGB8 bitmap\\.\n");
}

}  // namespace
