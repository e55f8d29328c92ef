#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "core/io/Archive.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/TexImageEvaluator.h"
#include "render/Texture.h"
#include "render/bmpio.h"
#include "scene/DebugKeys.h"
#include "tests/support/archive_bytes.h"
#include "tests/support/gl/GlWindow.h"
#include "tests/support/search_folders.h"
#include "tests/support/stream_capture.h"

namespace {

// A w x h bitmap whose pixel (x, y) is (x, y, x ^ y, 255 - x), with the low
// bytes of the coordinates where they pass 255.
eRef<eBitmap> pattern(int32_t w, int32_t h, int32_t format = eBitmap::RGBA8) {
  eRef<eBitmap> b = new eBitmap(w, h, format);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = b->_pixels + 4 * (y * w + x);
      p[0] = uint8_t(x);
      p[1] = uint8_t(y);
      p[2] = uint8_t(x ^ y);
      p[3] = uint8_t(255 - x);
    }
  return b;
}

const uint8_t* pixelAt(const eBitmap* b, int32_t x, int32_t y) { return b->_pixels + 4 * (y * b->_width + x); }

// An evaluator made by its class's factory, as an archive makes it.
template <class T>
eRef<T> fromFactory() {
  return eKindCast<T>(T::typeInfo.factory());
}

// Evaluators attached to the bitmap that holds them, as a loaded image would
// hold one.
template <class T>
T* drive(eBitmap* bitmap, eRef<T> evaluator) {
  bitmap->_evaluator = evaluator.get();
  evaluator->attach(bitmap);
  return evaluator;
}

class DebugKeyGuard {
 public:
  explicit DebugKeyGuard(int key, uint8_t count) : _key(key), _saved(getDebugKeyCount(key)) {
    setDebugKeyCount(key, count);
  }
  ~DebugKeyGuard() { setDebugKeyCount(_key, _saved); }

 private:
  int _key;
  uint8_t _saved;
};

TEST(TexImageEvaluatorTest, FactoryMoverScrollsColourOneRowPerTimeUnitAndLeavesAlpha) {
  eRef<eBitmap> b = pattern(8, 4);
  eImageMoverEvaluator* mover = drive(b.get(), fromFactory<eImageMoverEvaluator>());
  ASSERT_TRUE(mover->isAttached());
  for (float t : {0.0f, 1.0f, 2.0f, 7.0f}) {
    b->_uploaded = true;
    mover->evaluate(t);
    EXPECT_FALSE(b->_uploaded);
    const int32_t rows = int32_t(t);
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 8; ++x) {
        const uint8_t* p = pixelAt(b, x, y);
        const int32_t from = (y - rows) & 3;
        ASSERT_EQ(p[0], x) << t;
        ASSERT_EQ(p[1], from) << t << " row " << y;
        ASSERT_EQ(p[3], 255 - x);  // alpha stays where it was
      }
  }
  // The source keeps the first pixels: going back in time shows them again.
  mover->evaluate(0);
  EXPECT_EQ(pixelAt(b, 3, 1)[1], 1);
}

TEST(TexImageEvaluatorTest, AlphaGradientFadesByColumnWhereTheStepIsWhole) {
  struct Case {
    int32_t width;
    int32_t step;  // alpha weight lost per column, in 256ths
  } cases[] = {{256, 1}, {512, 0}, {4, 64}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    eRef<eBitmap> b = pattern(c.width, 2);
    for (int32_t i = 0; i < c.width * 2; ++i) b->_pixels[4 * i + 3] = 200;
    eImageMoverAlphaGradientEvaluator* e = drive(b.get(), fromFactory<eImageMoverAlphaGradientEvaluator>());
    e->evaluate(0);
    for (int32_t x = 0; x < c.width; ++x) {
      const uint8_t* p = pixelAt(b, x, 1);
      ASSERT_EQ(p[0] & p[1] & p[2], 255);
      ASSERT_EQ(p[3], (200 * (256 - c.step * x)) >> 8) << x;
    }
  }
  // Its alpha scrolls one column per time unit before the fade.
  eRef<eBitmap> b = pattern(256, 1);
  eImageMoverAlphaGradientEvaluator* e = drive(b.get(), fromFactory<eImageMoverAlphaGradientEvaluator>());
  e->evaluate(3);
  EXPECT_EQ(pixelAt(b, 0, 0)[3], (252 * 256) >> 8);
  EXPECT_EQ(pixelAt(b, 10, 0)[3], (242 * 246) >> 8);
}

TEST(TexImageEvaluatorTest, AlphaRotationAddsTheTimeModulo256) {
  eRef<eBitmap> b = pattern(4, 4);
  eHiperUnknownAlphaRotateTexEvaluator* e = drive(b.get(), fromFactory<eHiperUnknownAlphaRotateTexEvaluator>());
  e->evaluate(300);
  for (int32_t y = 0; y < 4; ++y)
    for (int32_t x = 0; x < 4; ++x) {
      EXPECT_EQ(pixelAt(b, x, y)[3], uint8_t(255 - x + 44));
      EXPECT_EQ(pixelAt(b, x, y)[2], x ^ y);
    }
}

// Every column and row of a 512-square image gets a shift of its own (the
// tables follow the image, not 256 entries), within the waves' heights, and
// the waves keep moving long into a level.
TEST(TexImageEvaluatorTest, SineWavesShiftRowsAndColumnsOfLargeImages) {
  const int32_t w = 512, h = 512;
  eRef<eBitmap> b = new eBitmap(w, h, eBitmap::RGBA8);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* p = b->_pixels + 4 * (y * w + x);
      p[0] = uint8_t(x);
      p[1] = uint8_t(x >> 8);
      p[2] = uint8_t(y);
      p[3] = uint8_t(y >> 8);
    }
  eSineImageEvaluator* e = drive(b.get(), fromFactory<eSineImageEvaluator>());
  auto wrapped = [](int32_t d, int32_t size) { return ((d + size / 2) & (size - 1)) - size / 2; };
  std::vector<uint8_t> previous;
  for (float t : {0.0f, 30.0f, 100000.0f}) {
    SCOPED_TRACE(t);
    e->evaluate(t);
    bool movedBeyond256 = false;
    for (int32_t y = 0; y < h; ++y) {
      const int32_t rowShift = wrapped(pixelAt(b, 0, y)[0] | pixelAt(b, 0, y)[1] << 8, w);
      ASSERT_LE(std::abs(rowShift), 4);
      for (int32_t x = 0; x < w; ++x) {
        const uint8_t* p = pixelAt(b, x, y);
        ASSERT_EQ(wrapped((p[0] | p[1] << 8) - x, w), rowShift) << x << ',' << y;
        const int32_t colShift = wrapped((p[2] | p[3] << 8) - y, h);
        ASSERT_LE(std::abs(colShift), 3);
        movedBeyond256 |= x >= 256 && colShift != 0;
      }
    }
    EXPECT_TRUE(movedBeyond256);
    std::vector<uint8_t> now(b->_pixels, b->_pixels + b->getDataSize());
    EXPECT_NE(now, previous);
    previous = now;
  }
  // One-byte pixels move as indices; direct sines ('Q') give the same waves
  // within a step of the table's.
  eRef<eBitmap> p = new eBitmap(16, 16, eBitmap::PAL8_RGBA8);
  for (int32_t i = 0; i < 256; ++i) p->_pixels[i] = uint8_t(i);
  eSineImageEvaluator* s = drive(p.get(), fromFactory<eSineImageEvaluator>());
  s->evaluate(12);
  const std::vector<uint8_t> table(p->_pixels, p->_pixels + 256);
  DebugKeyGuard q('Q', 1);
  s->evaluate(12);
  int32_t differing = 0;
  for (int32_t i = 0; i < 256; ++i) differing += p->_pixels[i] != table[i];
  EXPECT_LT(differing, 64);
  EXPECT_EQ(p->_format, eBitmap::PAL8_RGBA8);
}

TEST(TexImageEvaluatorTest, RingsFadeOutAwayFromTheFociAndShowAsAlphaUnderQ) {
  eRef<eBitmap> b = pattern(256, 256);
  eHiperUnknownTexEvaluator* e = drive(b.get(), fromFactory<eHiperUnknownTexEvaluator>());
  e->evaluate(0);
  EXPECT_EQ(0, memcmp(pixelAt(b, 0, 255), "\x00\x00\x00\xff", 4));
  EXPECT_EQ(0, memcmp(pixelAt(b, 255, 200), "\x00\x00\x00\xff", 4));
  const uint8_t* centre = pixelAt(b, 128, 0);
  EXPECT_EQ(centre[0], centre[2]);
  const std::vector<uint8_t> first(b->_pixels, b->_pixels + b->getDataSize());
  e->evaluate(5);
  EXPECT_NE(0, memcmp(first.data(), b->_pixels, first.size()));
  DebugKeyGuard q('Q', 1);
  e->evaluate(5);
  EXPECT_EQ(0, memcmp(pixelAt(b, 0, 255), "\xff\xff\xff\x00", 4));
}

TEST(TexImageEvaluatorTest, PreparingConvertsWhatTheEvaluatorCannotReadAndRefusesTheRest) {
  struct Case {
    const char* label;
    eRef<eTexImageDeformer> evaluator;
    eRef<eBitmap> bitmap;
    bool attached;
    int32_t format;  // after attaching
    const char* log;
  } cases[] = {
      {"RGB8", new eSineImageEvaluator, new eBitmap(4, 4, eBitmap::RGB8), true, eBitmap::RGBA8,
       "eTexImageDeformer::prepare(): converting RGB8 to RGBA8\n"},
      {"mover on RGB8", new eImageMoverEvaluator, new eBitmap(4, 4, eBitmap::RGB8), true, eBitmap::RGBA8,
       "eTexImageDeformer::prepare(): converting RGB8 to RGBA8\n"},
      {"PAL8_RGBA8", new eImageMoverEvaluator, new eBitmap(4, 4, eBitmap::PAL8_RGBA8), true, eBitmap::RGBA8,
       "eImageMoverEvaluator::prepare(): converting PAL8_RGBA8 to RGBA8\n"},
      {"PAL8_RGBX8", new eHiperUnknownTexEvaluator, new eBitmap(4, 4, eBitmap::PAL8_RGBX8), true, eBitmap::RGBX8,
       "eImageMoverEvaluator::prepare(): converting PAL8_RGBX8 to RGBX8\n"},
      {"sine keeps palettes", new eSineImageEvaluator, new eBitmap(4, 4, eBitmap::PAL8_RGBA8), true,
       eBitmap::PAL8_RGBA8, ""},
      // Pixels the evaluator would read past: left alone.
      {"mover on IDTEX8", new eImageMoverEvaluator, new eBitmap(4, 4, eBitmap::PAL8_RGBA8_IDTEX8), false,
       eBitmap::PAL8_RGBA8_IDTEX8, ""},
      {"combiner on a palette", new eMotionBlurCombiner, new eBitmap(4, 4, eBitmap::PAL8_RGBX8), false,
       eBitmap::PAL8_RGBX8, ""},
      // Not valid: the placeholder shows, nothing changes.
      {"100 x 64", new eImageMoverEvaluator, new eBitmap(100, 64, eBitmap::RGB8), false, eBitmap::RGB8, ""},
      {"no pixels", new eImageMoverEvaluator, new eBitmap(4, 4, eBitmap::RGBA8), false, eBitmap::RGBA8, ""},
  };
  cases[8].bitmap->resample(0, 0);
  for (Case& c : cases) {
    SCOPED_TRACE(c.label);
    if (c.bitmap->_pixels) memset(c.bitmap->_pixels, 7, size_t(c.bitmap->getDataSize()));
    StreamCapture log(std::cout);
    drive(c.bitmap.get(), c.evaluator);
    EXPECT_EQ(c.evaluator->isAttached(), c.attached);
    EXPECT_EQ(c.bitmap->_format, c.format);
    EXPECT_EQ(log.text(), c.log);
    c.evaluator->evaluate(3);
    if (!c.attached) {
      EXPECT_EQ(c.evaluator->_source.get(), nullptr);
      if (c.bitmap->_pixels) {
        EXPECT_EQ(c.bitmap->_pixels[0], 7);
      }
    }
  }
  // Padding goes at once, from target and source alike.
  eRef<eBitmap> padded = pattern(8, 4);
  padded->_width = 4;
  eImageMoverEvaluator* mover = drive(padded.get(), eRef<eImageMoverEvaluator>(new eImageMoverEvaluator));
  EXPECT_EQ(padded->_paddedWidth, 4);
  EXPECT_EQ(mover->_source->_paddedWidth, 4);
  mover->evaluate(1);
  EXPECT_EQ(pixelAt(padded, 3, 1)[0], 3);
  // Null lets go.
  mover->attach(nullptr);
  EXPECT_FALSE(mover->isAttached());
  EXPECT_EQ(mover->_target, nullptr);
}

// With its alpha rotators in a ring: every evaluation runs the next layer
// and blends the recent ones, the newest weighing least.
TEST(TexImageEvaluatorTest, MotionBlurBlendsTheRingAndWithoutLayersCopies) {
  eMotionBlurCombiner::ring = {};
  eRef<eBitmap> plain = pattern(4, 4);
  eMotionBlurCombiner* copier = drive(plain.get(), fromFactory<eMotionBlurCombiner>());
  memset(plain->_pixels, 0, size_t(plain->getDataSize()));
  copier->evaluate(5);
  EXPECT_EQ(0, memcmp(plain->_pixels, copier->_source->_pixels, size_t(plain->getDataSize())));

  eRef<eBitmap> b = pattern(4, 4);
  for (int32_t i = 0; i < 16; ++i) b->_pixels[4 * i + 3] = 0;
  eRef<eMotionBlurCombiner> combiner = fromFactory<eMotionBlurCombiner>();
  combiner->setLayers(new eHiperUnknownAlphaRotateTexEvaluator, 3);
  ASSERT_EQ(combiner->_layers.count, 3);
  for (const auto& layer : combiner->_layers)
    EXPECT_EQ(layer->getTypeInfo(), &eHiperUnknownAlphaRotateTexEvaluator::typeInfo);
  drive(b.get(), combiner);
  StreamCapture log(std::cout);
  const struct {
    float time;
    uint8_t alpha;
  } steps[] = {{10, 10}, {20, 13}, {30, 20}, {40, 30}};
  for (const auto& s : steps) {
    combiner->evaluate(s.time);
    EXPECT_EQ(pixelAt(b, 2, 3)[3], s.alpha) << s.time;
    EXPECT_EQ(pixelAt(b, 2, 3)[0], 2);
  }
  EXPECT_EQ(log.text(), "using 1 layers \nusing 2 layers \nusing 3 layers \n");

  // A combiner with one layer after the ring filled to three takes its own
  // layer only ('R' shows one layer of any combiner).
  eRef<eBitmap> single = pattern(4, 4);
  eRef<eMotionBlurCombiner> one = new eMotionBlurCombiner;
  one->setLayers(new eHiperUnknownAlphaRotateTexEvaluator, 1);
  drive(single.get(), one);
  one->evaluate(7);
  EXPECT_EQ(pixelAt(single, 1, 0)[3], uint8_t(254 + 7));
  combiner->evaluate(50);
  DebugKeyGuard r('R', 1);
  combiner->evaluate(60);
  EXPECT_EQ(pixelAt(b, 0, 0)[3], 60);
}

TEST(TexImageEvaluatorTest, HybridSourcePicturesLandInTheSaveFolderOrOnlyLog) {
  SearchFolders folders;
  ASSERT_TRUE(folders.enter("hybrid", "save/"));
  eHiperUnknownHybridTexEvaluator::sourceBuilt = false;
  eRef<eBitmap> b = pattern(8, 8);
  eHiperUnknownHybridTexEvaluator* e = drive(b.get(), fromFactory<eHiperUnknownHybridTexEvaluator>());
  e->evaluate(0);
  EXPECT_TRUE(eHiperUnknownHybridTexEvaluator::sourceBuilt);
  for (const char* name : {eHiperUnknownHybridTexEvaluator::kRgbaSourceFile,
                           eHiperUnknownHybridTexEvaluator::kPaletteSourceFile}) {
    const std::string bytes = readTestFile(folders.root() + "save/" + name);
    ASSERT_FALSE(bytes.empty()) << name;
    eRef<eBitmap> written = tgaDecode(name, reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
    EXPECT_EQ(written->_width, 8);
    EXPECT_EQ(written->_format, eBitmap::RGBA8);
  }
  // Colour from the image with green and blue exchanged; the ring alphas cycle.
  EXPECT_EQ(e->_source->_pixels[4 * 9 + 2], 1);
  EXPECT_EQ(e->_source->_pixels[4 * 9 + 1], 0);
  std::vector<uint8_t> before(b->_pixels, b->_pixels + b->getDataSize());
  e->evaluate(40);
  EXPECT_NE(before, std::vector<uint8_t>(b->_pixels, b->_pixels + b->getDataSize()));
  folders.leave();

  // A save folder that takes no files (here a plain file stands in its
  // place) costs the pictures only.
  ASSERT_TRUE(folders.enter("hybrid", "save/"));
  std::filesystem::remove(folders.root() + "save");
  std::ofstream(folders.root() + "save") << "in the way";
  eHiperUnknownHybridTexEvaluator::sourceBuilt = false;
  eRef<eBitmap> c = pattern(8, 8);
  eHiperUnknownHybridTexEvaluator* f = drive(c.get(), fromFactory<eHiperUnknownHybridTexEvaluator>());
  StreamCapture log(std::cout);
  f->evaluate(1);
  EXPECT_NE(log.text().find("cannot write 'alpha_2nd_edition_RGBA_source.tga'"), std::string::npos) << log.text();
  EXPECT_NE(log.text().find("cannot write 'alpha_2nd_edition_PAL8_source.tga'"), std::string::npos);
  EXPECT_EQ(f->_source->_pixels[4 * 9 + 2], 1);
  folders.leave();

  // Once per run: a later evaluator cycles its own pixels as they are.
  eRef<eBitmap> d = pattern(8, 8);
  eHiperUnknownHybridTexEvaluator* g = drive(d.get(), fromFactory<eHiperUnknownHybridTexEvaluator>());
  DebugKeyGuard q('Q', 1);
  g->evaluate(1);
  EXPECT_EQ(pixelAt(d, 3, 2)[3], 255 - 3);  // mode 1: the source alpha
  EXPECT_EQ(pixelAt(d, 3, 2)[1], 2);
}

TEST(TexImageEvaluatorTest, HybridCyclesPalettes) {
  eRef<eBitmap> b = new eBitmap(4, 4, eBitmap::PAL8_RGBA8_IDTEX8);
  for (int32_t i = 0; i < 256; ++i) {
    memcpy(b->_palette + 4 * i, "\x10\x20\x30", 3);
    b->_palette[4 * i + 3] = uint8_t(i);
  }
  memset(b->_pixels, 5, 16);
  eHiperUnknownHybridTexEvaluator* e = drive(b.get(), fromFactory<eHiperUnknownHybridTexEvaluator>());
  DebugKeyGuard q('Q', 2);
  DebugKeyGuard t('T', 3);
  e->evaluate(2);  // mode 2: alpha - 6, grey
  EXPECT_EQ(0, memcmp(b->_palette + 4 * 10, "\x04\x04\x04\xff", 4));
  EXPECT_EQ(0, memcmp(b->_palette + 4 * 2, "\xfc\xfc\xfc\xff", 4));
  EXPECT_EQ(b->_pixels[7], 5);
}

TEST(TexImageEvaluatorDeathTest, HybridOnOtherFormatsIsFatal) {
  EXPECT_EXIT(
      {
        dup2(2, 1);
        eRef<eBitmap> b = new eBitmap(4, 4, eBitmap::RGBX8);
        eHiperUnknownHybridTexEvaluator* e = drive(b.get(), fromFactory<eHiperUnknownHybridTexEvaluator>());
        errno = 0;
        e->evaluate(1);
      },
      ::testing::ExitedWithCode(1), "\nError\\[TexImageEvaluator.cpp\\([0-9]+\\)\\]: unsupported.\n");
}

TEST(TexImageEvaluatorTest, SwapChannelsExchangesBytesOfPixelsOrPaletteEntries) {
  eRef<eBitmap> rgb = new eBitmap(2, 1, eBitmap::RGB8);
  memcpy(rgb->_pixels, "\x01\x02\x03\x04\x05\x06", 6);
  swapChannels(rgb, 0, 2);
  EXPECT_EQ(0, memcmp(rgb->_pixels, "\x03\x02\x01\x06\x05\x04", 6));
  eRef<eBitmap> pal = new eBitmap(1, 1, eBitmap::PAL8_RGBA8);
  pal->_pixels[0] = 9;
  memcpy(pal->_palette + 4 * 255, "\x01\x02\x03\x04", 4);
  swapChannels(pal, 1, 3);
  EXPECT_EQ(0, memcmp(pal->_palette + 4 * 255, "\x01\x04\x03\x02", 4));
  EXPECT_EQ(pal->_pixels[0], 9);
  // Half-byte blocks have no channels: nothing is read past them.
  eRef<eBitmap> packed = new eBitmap(4, 4, eBitmap::CMPR);
  memset(packed->_pixels, 0x12, 8);
  swapChannels(packed, 0, 3);
  EXPECT_EQ(packed->_pixels[0], 0x12);
}

// Archives keep the class only; a loaded evaluator comes back with its
// defaults, attached to the bitmap that brought it. One whose bitmap it
// cannot take (not valid) stays idle.
TEST(TexImageEvaluatorTest, ArchivedEvaluatorsComeBackWithTheirDefaultsOnTheirBitmap) {
  eRef<eBitmap> b = pattern(4, 4);
  eRef<eImageMoverEvaluator> mover = new eImageMoverEvaluator(1, 2, 3, 4);
  drive(b.get(), mover);
  eRef<eBitmap> loaded = loadedRef<eBitmap>(saved(b));
  b->_evaluator = nullptr;
  ASSERT_TRUE(loaded);
  const auto* back = eKindCast<eImageMoverEvaluator>(loaded->_evaluator.get());
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getTypeInfo(), &eImageMoverEvaluator::typeInfo);
  EXPECT_TRUE(back->isAttached());
  EXPECT_EQ(back->_target, loaded.get());
  EXPECT_EQ(back->colorSpeedV, -1);
  EXPECT_EQ(back->alphaSpeedU, 0);

  eRef<eBitmap> odd = pattern(3, 4);
  odd->_evaluator = fromFactory<eImageMoverEvaluator>().get();
  eRef<eBitmap> oddBack = loadedRef<eBitmap>(saved(odd));
  ASSERT_TRUE(oddBack && oddBack->_evaluator);
  EXPECT_FALSE(oddBack->_evaluator->isAttached());
}

// One evaluator that an archive hands to two bitmaps moves the one loaded
// last; as that one dies the evaluator lets go of it, and the other's binds
// write into nothing (AddressSanitizer watches).
TEST(TexImageEvaluatorTest, AnEvaluatorSharedByTwoBitmapsLetsGoOfTheOneThatDies) {
  glwin::begin();
  eRef<eDrawContext> context = new eDrawContext;
  eRef<eImageMoverEvaluator> shared = fromFactory<eImageMoverEvaluator>();
  eRef<eBitmap> first = pattern(4, 4), second = pattern(4, 4);
  first->_evaluator = second->_evaluator = shared.get();
  eRef<eMaterial> material = new eMaterial(first.get());
  material->addTexture(new eTexture(second));
  eRef<eMaterial> loaded = loadedRef<eMaterial>(saved(material));
  ASSERT_TRUE(loaded && loaded->getMapCount() == 2);
  eRef<eBitmap> kept = loaded->_maps[0]->_bitmap;
  eBitmapEvaluator* evaluator = kept->_evaluator;
  ASSERT_EQ(loaded->_maps[1]->_bitmap->_evaluator.get(), evaluator);
  EXPECT_EQ(static_cast<eTexImageDeformer*>(evaluator)->_target, loaded->_maps[1]->_bitmap.get());
  loaded->truncateMaps(1);
  EXPECT_FALSE(evaluator->isAttached());
  EXPECT_EQ(static_cast<eTexImageDeformer*>(evaluator)->_target, nullptr);
  context->_animTime = 5;
  loaded->_maps[0]->bind(*context);
  EXPECT_TRUE(kept->_uploaded);
}

// Drawn: the bind evaluates once per animation time and uploads at once;
// an image read from an archive moves as the one made here.
TEST(TexImageEvaluatorTest, MoverDrivenQuadShowsTheTimeOnScreen) {
  for (bool loaded : {false, true}) {
    SCOPED_TRACE(loaded ? "loaded" : "made");
    glwin::begin();
    eRef<eDrawContext> context = new eDrawContext;
    eRef<eBitmap> b = new eBitmap(4, 4, eBitmap::RGBA8);
    const uint32_t rows[4] = {0xFF0000FFu, 0xFF00FF00u, 0xFFFF0000u, 0xFFFFFFFFu};
    for (int32_t y = 0; y < 4; ++y)
      for (int32_t x = 0; x < 4; ++x) b->setPixel(x, y, rows[y]);
    if (loaded) {
      b->_evaluator = fromFactory<eImageMoverEvaluator>().get();
      b = loadedRef<eBitmap>(saved(b));
    } else {
      drive(b.get(), fromFactory<eImageMoverEvaluator>());
    }
    eRef<eTexture> texture = new eTexture(b);
    glEnable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);  // each frame covers the last
    auto drawAt = [&](float time) {
      context->_animTime = time;
      texture->bind(*context);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glBegin(GL_QUADS);
      glTexCoord2f(0, 0), glVertex2f(-1, -1);
      glTexCoord2f(1, 0), glVertex2f(1, -1);
      glTexCoord2f(1, 1), glVertex2f(1, 1);
      glTexCoord2f(0, 1), glVertex2f(-1, 1);
      glEnd();
      std::vector<uint32_t> column;
      for (int32_t y = 4; y < 64; y += 16) column.push_back(glwin::pixel(8, y));
      return column;
    };
    const std::vector<uint32_t> start = drawAt(0);
    EXPECT_EQ(start, (std::vector<uint32_t>{0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFFFFu}));
    const std::vector<uint32_t> later = drawAt(30);
    EXPECT_EQ(later, (std::vector<uint32_t>{0x0000FFu, 0xFFFFFFu, 0xFF0000u, 0x00FF00u}));
    EXPECT_EQ(drawAt(30), later);
  }
}

}  // namespace
