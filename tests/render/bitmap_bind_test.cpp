/*
 * Drives the render layer against a real OpenGL window: bitmaps are wrapped in eTexture and
 * eMaterial objects and bound through an eDrawContext. The tests then read back the bound
 * texture's size, its texels or drawn window pixels. Binding uploads a bitmap according to its
 * _uploaded flag and _glName, and may first run an attached evaluator. Unloading a material's maps
 * clears both, so the next bind uploads again.
 */
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <unistd.h>
#include <vector>

#include "render/Bitmap.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/Texture.h"
#include "render/bmpio.h"
#include "tests/render/image_bytes.h"
#include "tests/support/gl/GlWindow.h"

namespace {

// The whole window, texture coordinates (0, 0) at the bottom left.
void drawBoundQuad() {
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(-1, -1);
  glTexCoord2f(1, 0);
  glVertex2f(1, -1);
  glTexCoord2f(1, 1);
  glVertex2f(1, 1);
  glTexCoord2f(0, 1);
  glVertex2f(-1, 1);
  glEnd();
}

// Queries level 0 of whatever texture is currently bound to GL_TEXTURE_2D, so the result describes
// the last bind, not a particular bitmap.
int32_t boundTextureSide(GLenum which) {
  GLint side = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, which, &side);
  return side;
}

TEST(BitmapBindTest, SizesOpenGlCannotTakeShowRedAndKeepTheirPixels) {
  struct Row {
    const char* label;
    eRef<eBitmap> bitmap;
  } rows[] = {
      {"100 x 64", new eBitmap(100, 64, eBitmap::RGBA8)},
      {"4096 x 4096", new eBitmap(4096, 4096, eBitmap::RGBA8)},
      {"no pixels", new eBitmap(32, 32, eBitmap::RGB8)},
  };
  // A varying byte pattern, so any rewrite of the pixels during binding would fail the memcmp
  // below.
  for (int32_t i = 0; i < rows[0].bitmap->getDataSize(); i++) rows[0].bitmap->_pixels[i] = uint8_t(i * 13);
  memset(rows[1].bitmap->_pixels, 0x40, size_t(rows[1].bitmap->getDataSize()));
  rows[2].bitmap->resample(0, 0);
  const std::vector<uint8_t> before(rows[0].bitmap->_pixels, rows[0].bitmap->_pixels + 100 * 64 * 4);

  for (Row& r : rows) {
    SCOPED_TRACE(r.label);
    glwin::begin();
    eRef<eDrawContext> context = new eDrawContext;
    eRef<eMaterial> material = new eMaterial(r.bitmap.get());
    context->setMaterial(material, 0);
    // Each of these bitmaps still gets a texture name and counts as uploaded, and the bound
    // texture is 32 by 32 whatever the source size.
    ASSERT_NE(r.bitmap->_glName, 0u);
    EXPECT_TRUE(r.bitmap->_uploaded);
    EXPECT_EQ(boundTextureSide(GL_TEXTURE_WIDTH), 32);
    EXPECT_EQ(boundTextureSide(GL_TEXTURE_HEIGHT), 32);
    drawBoundQuad();
    EXPECT_EQ(glwin::centre(), 0xFF0000u);
    EXPECT_EQ(glwin::pixel(3, 60), 0xFF0000u);
  }
  // The image itself is what it was: other textures, sampling and saving share it.
  EXPECT_EQ(rows[0].bitmap->_width, 100);
  EXPECT_EQ(rows[0].bitmap->_format, eBitmap::RGBA8);
  // Binding did not resize, convert or overwrite the bitmap.
  EXPECT_EQ(0, memcmp(rows[0].bitmap->_pixels, before.data(), before.size()));
  EXPECT_EQ(rows[1].bitmap->_pixels[123456], 0x40);
}

TEST(BitmapBindTest, FirstBindDropsPaddingAndEveryBindCounts) {
  glwin::begin();
  eRef<eDrawContext> context = new eDrawContext;
  context->resetStatistics();
  // A 2 x 2 image stored in rows of 4: the right half must not show.
  eRef<eBitmap> b = new eBitmap(4, 2, eBitmap::RGBA8);
  b->clear(0xFF0000FFu);
  b->setPixel(0, 0, 0xFF00FF00u);
  b->setPixel(1, 1, 0xFF00FF00u);
  // Narrowing _width after the pixels are written leaves each stored row four pixels long; after
  // the first bind _paddedWidth matches the two-pixel width.
  b->_width = 2;
  eRef<eTexture> t = new eTexture(b);
  t->bind(*context);
  t->bind(*context);
  // Both binds are counted, though the second binds an unchanged texture.
  EXPECT_EQ(textureBindCount, 2);
  EXPECT_EQ(b->_paddedWidth, 2);
  EXPECT_EQ(boundTextureSide(GL_TEXTURE_WIDTH), 2);
  std::vector<uint8_t> texels(16);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  // Sixteen bytes are exactly two rows of two RGBA texels, the left halves of the stored rows.
  EXPECT_EQ(0, memcmp(texels.data(), "\x00\xff\x00\xff\xff\x00\x00\xff\xff\x00\x00\xff\x00\xff\x00\xff", 16));
  context->resetStatistics();
  EXPECT_EQ(textureBindCount, 0);
}

// Counts its evaluations and paints the bitmap a colour per time.
class CountingEvaluator : public eBitmapEvaluator {
 public:
  std::vector<float> times;
  eBitmap* target = nullptr;

  void attach(eBitmap* bitmap) override {
    target = bitmap;
    setAttached(bitmap != nullptr);
  }
  void evaluate(float time) override {
    times.push_back(time);
    target->clear(time > 1.5f ? 0xFF00FF00u : 0xFFFF0000u);
    // Clearing the flag makes the same bind upload the new pixels, which the green centre below
    // depends on.
    target->_uploaded = false;
  }
};

TEST(BitmapBindTest, EvaluatorRunsOncePerAnimationTime) {
  glwin::begin();
  eRef<eDrawContext> context = new eDrawContext;
  eRef<eBitmap> b = new eBitmap(2, 2, eBitmap::RGBX8);
  b->clear(0u);
  CountingEvaluator* evaluator = new CountingEvaluator;
  b->_evaluator = evaluator;
  evaluator->attach(b);
  eRef<eTexture> t = new eTexture(b);
  context->setTextureFlags(eTexture::LINEAR);
  glEnable(GL_TEXTURE_2D);

  const float frames[] = {1, 1, 1, 2, 2, 1};
  for (float time : frames) {
    context->_animTime = time;
    t->bind(*context);
  }
  // Repeated times are skipped: the evaluator runs only when the animation time differs from the
  // last evaluated one, so 1, 1, 1, 2, 2, 1 gives 1, 2, 1.
  EXPECT_EQ(evaluator->times, (std::vector<float>{1, 2, 1}));
  EXPECT_EQ(evaluator->_lastTime, 1.0f);
  context->_animTime = 2;
  t->bind(*context);
  drawBoundQuad();
  EXPECT_EQ(glwin::centre(), 0x00FF00u);  // evaluated pixels are uploaded at once

  // An evaluator nobody attached (as archives bring them) never runs.
  eRef<eBitmap> plain = new eBitmap(2, 2, eBitmap::RGBX8);
  plain->clear(0u);
  CountingEvaluator* unattached = new CountingEvaluator;
  plain->_evaluator = unattached;
  eRef<eTexture> u = new eTexture(plain);
  for (float time : frames) {
    context->_animTime = time;
    u->bind(*context);
  }
  EXPECT_TRUE(unattached->times.empty());
  EXPECT_TRUE(plain->_uploaded);
}

TEST(MaterialMapsTest, UnloadDeletesTextureObjectsAndTheNextBindUploads) {
  glwin::begin();
  eRef<eDrawContext> context = new eDrawContext;
  eRef<eBitmap> a = new eBitmap(2, 2, eBitmap::RGBA8), b = new eBitmap(4, 4, eBitmap::PAL8_RGBX8);
  a->clear(0xFFFFFFFFu);
  b->clear(0xFF00FFFFu);
  eRef<eMaterial> m = new eMaterial(a.get());
  // A null texture leaves an empty slot at index 1, which upload and unload must step over; b's
  // texture sits at index 2.
  m->addTexture(nullptr);
  m->addTexture(new eTexture(b));
  m->uploadMaps();
  const uint32_t names[] = {a->_glName, b->_glName};
  for (uint32_t name : names) EXPECT_TRUE(glIsTexture(name)) << name;
  EXPECT_TRUE(a->_uploaded && b->_uploaded);

  m->unloadMaps();
  for (uint32_t name : names) EXPECT_FALSE(glIsTexture(name)) << name;
  EXPECT_EQ(a->_glName, 0u);
  // Unloading deletes the GL objects and clears both flags, so the names kept by the test no
  // longer refer to textures.
  EXPECT_FALSE(a->_uploaded || b->_uploaded);

  // Setting the material again uploads b on demand, giving it a fresh name and a four-wide
  // texture.
  context->setMaterial(m, 2);
  EXPECT_NE(b->_glName, 0u);
  EXPECT_TRUE(b->_uploaded);
  EXPECT_EQ(boundTextureSide(GL_TEXTURE_WIDTH), 4);
}

TEST(MaterialMapsTest, UploadLeavesTheContextToBindAgain) {
  glwin::begin();
  eRef<eDrawContext> context = new eDrawContext;
  eRef<eBitmap> a = new eBitmap(2, 2, eBitmap::RGBA8), b = new eBitmap(2, 2, eBitmap::RGBA8);
  a->clear(0xFFFFFFFFu);
  b->clear(0xFF0000FFu);
  eRef<eMaterial> shown = new eMaterial(a.get()), loaded = new eMaterial(b.get());
  context->setMaterial(shown, 0);
  loaded->uploadMaps();  // binds b behind the context's back
  // The repeated setMaterial must rebind a although the context last set this same material; had
  // it skipped the call as unchanged, b would stay bound.
  context->setMaterial(shown, 0);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(uint32_t(bound), a->_glName);
}

TEST(MaterialMapsTest, BitmapConstructorMakesMapZero) {
  const int32_t textures = Texture::IC;
  eRef<eBitmap> b = new eBitmap(2, 2, eBitmap::RGB8);
  {
    eRef<eMaterial> m = new eMaterial(b.get());
    ASSERT_EQ(m->getMapCount(), 1);
    EXPECT_EQ(m->_maps[0]->_bitmap.get(), b.get());
    EXPECT_EQ(m->_maps[0]->_flags, eTexture::LINEAR);
    EXPECT_EQ(m->_maps[0]->_transform.get(), nullptr);
    EXPECT_EQ(Texture::IC, textures + 1);
    EXPECT_EQ(eRef<eMaterial>(new eMaterial(static_cast<eBitmap*>(nullptr)))->getMapCount(), 0);
  }
  EXPECT_EQ(Texture::IC, textures);
  // Once the material is gone the bitmap's count is back to the test's own reference, so the map
  // released its hold.
  EXPECT_EQ(b->refCount(), 1);
}

TEST(MaterialMapsDeathTest, RemovedOperationIsFatal) {
  // Inside the child, dup2 sends stdout to stderr, where EXPECT_EXIT matches the message; removed
  // must exit with code 1 after printing its file and a line number.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        errno = 0;
        eRef<eMaterial> m = new eMaterial;
        m->removed(1, 2);
      },
      ::testing::ExitedWithCode(1), "\nError\\[Material.cpp\\([0-9]+\\)\\]: removed\n");
}

TEST(MaterialStateTest, DumpWritesFiveLines) {
  eRef<eMaterialState> s = new eMaterialState;
  s->_emissive = ePoint4(0.25f, 0, 0, 1);
  s->_specular = ePoint4(1, 0.5f, 0, 1);
  s->_shininess = 12.5f;
  std::ostringstream out;
  // Ambient and diffuse were left unset, so their defaults appear in the output.
  s->dump(out, 8);
  EXPECT_EQ(out.str(),
            "material ambient:  (0.5, 0.5, 0.5, 1)\n"
            "material diffuse:  (0.5, 0.5, 0.5, 1)\n"
            "material specular: (1, 0.5, 0, 1)\n"
            "material emissive: (0.25, 0, 0, 1)\n"
            "material shinines: 12.5\n");
}

TEST_F(ImageFileTest, QuadTexturedFromATgaFileShowsItsColours) {
  // Four 2 x 2 quadrants: red, green over blue, white (rows top-down).
  eRef<eBitmap> saved = new eBitmap(4, 4, eBitmap::RGBA8);
  for (int32_t y = 0; y < 4; y++)
    for (int32_t x = 0; x < 4; x++) {
      const uint32_t quadrant[] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
      // The quadrant index is (y / 2) * 2 + x / 2: for x = 3, y = 1 it is 1, green; for x = 0, y =
      // 2 it is 2, blue.
      saved->setPixel(x, y, quadrant[(y / 2) * 2 + x / 2]);
    }
  tgaSave("quad.tga", saved);
  eRef<eBitmap> loaded = eBitmap::load("quad.tga");

  glwin::begin();
  eRef<eDrawContext> context = new eDrawContext;
  eRef<eMaterial> m = new eMaterial(loaded.get());
  m->_maps[0]->_flags = eTexture::CLAMP_S | eTexture::CLAMP_T;
  context->setMaterial(m, 0);
  drawBoundQuad();
  // Bitmap row 0 lies at texture coordinate 0, the bottom of the window.
  EXPECT_EQ(glwin::pixel(16, 16), 0xFF0000u);
  EXPECT_EQ(glwin::pixel(48, 16), 0x00FF00u);
  EXPECT_EQ(glwin::pixel(16, 48), 0x0000FFu);
  EXPECT_EQ(glwin::pixel(48, 48), 0xFFFFFFu);
}

}  // namespace
