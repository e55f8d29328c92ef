/*
 * Round-trips textures and bitmaps through the archive byte format and reads hand-built records of
 * older versions. It also checks how cloning treats a texture's bitmap, and that bitmap sizes read
 * from a file end the process with exit code 1 when they break the rules or overrun the data.
 * Hand-built records are written word by word with a little-endian put helper. Their second word
 * is the version, which the version 99 case rewrites in place.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "tests/support/archive_bytes.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "render/Texture.h"

namespace {

template <class T>
eRef<T> load(const std::vector<uint8_t>& bytes) {
  // The decoded object is narrowed to T through eKindCast before the ref takes hold of it.
  return eRef<T>(eKindCast<T>(loaded(bytes)));
}

// A 4 x 2 palette bitmap where pixel i holds i and palette byte i holds 7 i (kept to 8 bits), so a
// byte read back out of place fails the memcmp checks.
eRef<eTexture> paletteTexture() {
  eRef<eBitmap> b = new eBitmap(4, 2, eBitmap::PAL8_RGBX8);
  for (int i = 0; i < 8; i++) b->_pixels[i] = uint8_t(i);
  for (int i = 0; i < eBitmap::kPaletteSize; i++) b->_palette[i] = uint8_t(i * 7);
  b->_name = "tex\\a.bmp";
  eRef<eTexture> t = new eTexture(b);
  t->_flags = eTexture::CLAMP_S;
  t->_extra = 2.5f;
  return t;
}

TEST(TextureArchiveTest, TexturesAndBitmapsRoundTrip) {
  eRef<eTexture> t = paletteTexture();
  {
    // The texture is saved at version 137, the same version the size checks below write by hand.
    eRef<eTexture> back = load<eTexture>(saved(t, 137));
    ASSERT_TRUE(back && back->_bitmap);
    EXPECT_EQ(back->_flags, eTexture::CLAMP_S);
    EXPECT_EQ(back->_extra, 2.5f);
    const eBitmap& b = *back->_bitmap;
    EXPECT_EQ(b._width, 4);
    EXPECT_EQ(b._paddedHeight, 2);
    EXPECT_EQ(b._format, eBitmap::PAL8_RGBX8);
    EXPECT_EQ(0, memcmp(b._pixels, t->_bitmap->_pixels, 8));
    EXPECT_EQ(0, memcmp(b._palette, t->_bitmap->_palette, eBitmap::kPaletteSize));
    EXPECT_STREQ(b._name.c_str(), "tex\\a.bmp");
  }
}

TEST(TextureArchiveTest, OldRecordsAsStored) {
  // Version 87 texture: bitmap null, repeat S 0, repeat T 1, no transform.
  std::vector<uint8_t> bytes;
  auto put = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  };
  put(0x78697262), put(87), put(16);
  put(0), put(0x00001002), put(1), put(0), put(1), put(1);
  eRef<eTexture> t = load<eTexture>(bytes);
  ASSERT_TRUE(t);
  // With repeat S 0 and repeat T 1 in the record, the loaded flags must be exactly CLAMP_S and
  // LINEAR.
  EXPECT_EQ(t->_flags, eTexture::CLAMP_S | eTexture::LINEAR);

  // Version 106 bitmap: no padded sizes, RGB8 2 x 1, name "", evaluator ref.
  bytes.clear();
  put(0x78697262), put(106), put(16);
  // Width 2, height 1, format RGB8, then 2 x 1 x 3 = 6 pixel bytes 1 to 6. With no padded sizes,
  // the padded width comes out equal to the width, 2.
  put(0), put(0x00001001), put(2), put(1), put(eBitmap::RGB8);
  for (int i = 0; i < 6; ++i) bytes.push_back(uint8_t(i + 1));
  put(1);  // no name block: empty
  put(1);  // no evaluator
  eRef<eBitmap> b = load<eBitmap>(bytes);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->_paddedWidth, 2);
  EXPECT_EQ(b->_pixels[5], 6);

  // Version 99: the record ends after the name.
  bytes[4] = 99;
  // Dropping the last word, the evaluator ref, leaves a record that ends after the name, as the
  // version 99 layout reads it.
  bytes.pop_back(), bytes.pop_back(), bytes.pop_back(), bytes.pop_back();
  b = load<eBitmap>(bytes);
  ASSERT_TRUE(b);
  EXPECT_EQ(b->_pixels[0], 1);
}

TEST(TextureArchiveTest, CopiesShareOrCopyTheBitmap) {
  eRef<eTexture> t = paletteTexture();
  const int32_t bitmaps = Bitmap::IC, textures = Texture::IC;
  {
    // Cloner 0 gives the copy its own bitmap, with an empty name but the same palette; cloner 1
    // below shares the original bitmap instead.
    eCloner deep(0);
    eRef<eTexture> copy = static_cast<eTexture*>(deep.clone(t));
    ASSERT_NE(copy->_bitmap.get(), t->_bitmap.get());
    EXPECT_TRUE(copy->_bitmap->_name.isEmpty());
    EXPECT_EQ(0, memcmp(copy->_bitmap->_palette, t->_bitmap->_palette, eBitmap::kPaletteSize));
    EXPECT_EQ(copy->_extra, 2.5f);
    EXPECT_EQ(Bitmap::IC, bitmaps + 1);
    EXPECT_EQ(Texture::IC, textures + 1);
    eCloner shallow(1);
    eRef<eTexture> shared = static_cast<eTexture*>(shallow.clone(t));
    EXPECT_EQ(shared->_bitmap.get(), t->_bitmap.get());
  }
  // Once both copies leave the block, Bitmap::IC and Texture::IC are back at the values taken
  // before it.
  EXPECT_EQ(Bitmap::IC, bitmaps);
  EXPECT_EQ(Texture::IC, textures);
}

TEST(TextureArchiveDeathTest, BitmapSizesFromTheFileAreChecked) {
  const struct {
    int32_t w, h, pw, ph;
  } cases[] = {{-1, 1, 1, 1}, {4, 4, 2, 4}, {65536, 65536, 65536, 65536}};
  for (const auto& c : cases) {
    std::vector<uint8_t> bytes;
    auto put = [&](uint32_t v) {
      for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
    };
    put(0x78697262), put(137), put(16);
    put(0), put(0x00001001), put(uint32_t(c.w)), put(uint32_t(c.h)), put(uint32_t(c.pw)), put(uint32_t(c.ph));
    put(0);
    // Inside the death test, stdout is pointed at stderr so that whatever is printed reaches the
    // regex, and errno starts at 0.
    EXPECT_EXIT(
        {
          dup2(2, 1);
          errno = 0;
          load<eBitmap>(bytes);
        },
        ::testing::ExitedWithCode(1), "bad bitmap size");
  }
  // A size that fits the rules but not the file.
  std::vector<uint8_t> bytes;
  auto put = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  };
  put(0x78697262), put(137), put(16);
  // 64 x 64 passes the size rules, but only one word follows instead of the pixel data, so reading
  // fails with an "Error[" message.
  put(0), put(0x00001001), put(64), put(64), put(64), put(64), put(0);
  EXPECT_EXIT(
      {
        dup2(2, 1);
        errno = 0;
        load<eBitmap>(bytes);
      },
      ::testing::ExitedWithCode(1), "Error\\[");
}

}  // namespace
