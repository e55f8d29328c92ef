/*
 * Implements the animated-bitmap evaluators. attach prepares a bitmap and keeps a clone of it as
 * the unchanging source. Each evaluate marks the bitmap as not uploaded and calls the subclass's
 * apply, which rebuilds every target pixel from that source and the time. The anonymous helpers
 * supply pixel addressing, the two-focus ring distance, alpha cycling and a 70/30 blend. The
 * motion-blur combiner gives each of its layers the shared source and a private target, runs one
 * layer per evaluation through a static ring, and blends the recent layer targets into its own
 * bitmap.
 */
#include "render/TexImageEvaluator.h"

#include <cmath>
#include <cstring>
#include <iostream>
#include <numbers>
#include <utility>
#include <vector>

#include "core/error.h"
#include "core/io/WritePath.h"
#include "core/lang/Cloner.h"
#include "core/math/SinTable.h"
#include "platform/files.h"
#include "render/WrappedCut.h"
#include "render/bmpio.h"
#include "scene/DebugKeys.h"

E_DEFINE_CLASS(eTexImageDeformer, "eTexImageDeformer", 0x13A6EE02, &eBitmapEvaluator::typeInfo, abstract, noHandler)
E_DEFINE_CLASS(eSineImageEvaluator, "eSineImageEvaluator", 0x13A6EE03, &eTexImageDeformer::typeInfo, zeroFilled,
               noHandler)
E_DEFINE_CLASS(eImageMoverEvaluator, "eImageMoverEvaluator", 0x13A6EE04, &eTexImageDeformer::typeInfo, zeroFilled,
               noHandler)
E_DEFINE_CLASS(eMotionBlurCombiner, "eMotionBlurCombiner", 0x13A6EE05, &eTexImageDeformer::typeInfo, zeroFilled,
               noHandler)
E_DEFINE_CLASS(eImageMoverAlphaGradientEvaluator, "eImageMoverAlphaGradientEvaluator", 0x13A6EE06,
               &eImageMoverEvaluator::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eHiperUnknownTexEvaluator, "eHiperUnknownTexEvaluator", 0x13A6EE07, &eImageMoverEvaluator::typeInfo,
               zeroFilled, noHandler)
E_DEFINE_CLASS(eHiperUnknownAlphaRotateTexEvaluator, "eHiperUnknownAlphaRotateTexEvaluator", 0x13A6EE08,
               &eImageMoverEvaluator::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eHiperUnknownHybridTexEvaluator, "eHiperUnknownHybridTexEvaluator", 0x13A6EE09,
               &eImageMoverEvaluator::typeInfo, zeroFilled, noHandler)

bool eHiperUnknownHybridTexEvaluator::sourceBuilt = false;
// A single ring for all combiners, so several combiners advance one shared position and fill.
eMotionBlurCombiner::Ring eMotionBlurCombiner::ring;

namespace {

constexpr float kTwoPi = 2 * std::numbers::pi_v<float>;

// Assumes four-byte pixels and rows exactly _width pixels long, which removePadding in prepare
// provides.
uint8_t* pixelAt(eBitmap* b, int32_t x, int32_t y) { return b->_pixels + 4 * (size_t(y) * b->_width + x); }

int32_t pixelCount(const eBitmap* b) { return b->_width * b->_height; }

// The rings of the elliptic evaluators: the summed distance of a pixel to
// two foci on the top row, left and right of the middle.
class Foci {
 public:
  Foci(int32_t w, int32_t h) {
    // For a 64×64 image, h/4 is 16 and w/6 is 10 (integer division), so c = sqrt(356) ≈ 18.87, and
    // the foci sit near x 13.13 and 50.87 on row 0.
    const float c = std::sqrt(float((h / 4) * (h / 4) + (w / 6) * (w / 6)));
    _x1 = float(w / 2) - c;
    _x2 = float(w / 2) + c;
  }
  float sum(int32_t x, int32_t y) const {
    const float fy = float(y);
    // y counts from the top row, where both foci lie, so the smallest sum, 2c, is reached on row 0
    // between the foci.
    return std::sqrt((x - _x1) * (x - _x1) + fy * fy) + std::sqrt((x - _x2) * (x - _x2) + fy * fy);
  }

 private:
  float _x1, _x2;
};

// A picture of the hybrid evaluator's source in the save folder; a folder
// that takes no files costs the picture only.
void writeSourcePicture(const char* name, const eBitmap* bitmap) {
  // The file is encoded first, then the path is resolved. An empty path, or any outcome other than
  // written, is logged with strerror of the code that replaceFile may set; error starts at 0.
  const std::vector<uint8_t> bytes = tgaEncode(name, bitmap);
  const std::string path = realWritePath(name, true);
  int error = 0;
  if (path.empty() || replaceFile(path, bytes.data(), bytes.size(), &error) != WriteOutcome::written)
    std::cout << "eHiperUnknownHybridTexEvaluator: cannot write '" << name << "': " << std::strerror(error)
              << std::endl;
}

// n RGBA entries of out from those of in: alphas cycled by 3 per time unit.
void cycleAlphas(uint8_t* out, const uint8_t* in, int32_t n, float time) {
  // The mode comes from the 'Q' count: 0 gives a sine of d over 255 steps, 1 keeps the alpha, and
  // 2 takes d modulo 256. For example, with shift 30 and alpha 40, d is 10; mode 2 gives 10, and
  // mode 0 gives int(sin(10·2π/255)·127 + 128) = 158.
  const int64_t shift = cutWrapped(3 * time);
  const int32_t mode = getDebugKeyCount('Q') % 3;
  // When the 'T' count modulo 4 is 3, the cycled alpha is shown as opaque grey instead of being
  // applied to the colour.
  const bool grey = getDebugKeyCount('T') % 4 == 3;
  for (int32_t i = 0; i < n; ++i, in += 4, out += 4) {
    const int64_t d = in[3] - shift;
    uint8_t a = in[3];
    if (mode == 0)
      a = uint8_t(int32_t(std::sin(float(d) * kTwoPi / 255) * 127 + 128));
    else if (mode == 2)
      a = uint8_t(d);
    if (grey) {
      out[0] = out[1] = out[2] = a;
      out[3] = 255;
    } else {
      std::memcpy(out, in, 3);
      out[3] = a;
    }
  }
}

// out = a × 0.7 + b × 0.3 byte by byte, cut; out may be a.
void blend(eBitmap* out, const eBitmap* a, const eBitmap* b) {
  const int32_t n = 4 * pixelCount(out);
  // Fractions are dropped: for a = 200 and b = 100 the result is 140 + 30 = 170. Each output byte
  // depends only on the same byte of its inputs, so out may alias a.
  for (int32_t i = 0; i < n; ++i) out->_pixels[i] = uint8_t(a->_pixels[i] * 0.7f + b->_pixels[i] * 0.3f);
}

void copyPixels(eBitmap* target, const eBitmap* source) {
  // Copies target's data size, so source must be at least that large; callers pass clones of one
  // bitmap.
  std::memcpy(target->_pixels, source->_pixels, size_t(target->getDataSize()));
}

}  // namespace

void swapChannels(eBitmap* bitmap, int32_t a, int32_t b) {
  // Palette formats swap within the 256 four-byte palette entries, and other formats swap within
  // every pixel of the padded area. For example, swapping 1 and 2 on RGBA8 turns R,G,B,A into
  // R,B,G,A.
  uint8_t* p = bitmap->isPaletted() ? bitmap->_palette : bitmap->_pixels;
  const int32_t bytes = bitmap->isPaletted() ? 4 : bitmap->getBytesPerPixel();
  const int32_t n = bitmap->isPaletted() ? 256 : bitmap->_paddedWidth * bitmap->_paddedHeight;
  // Formats without whole-byte pixels have no channels to exchange.
  if (!p || bytes < 3 || a >= bytes || b >= bytes) return;
  for (int32_t i = 0; i < n; ++i, p += bytes) std::swap(p[a], p[b]);
}

// ---- the deformer ----

void eTexImageDeformer::attach(eBitmap* bitmap) {
  // The old binding is cleared first, so every early return leaves the evaluator detached;
  // attach(nullptr) is how detachFrom lets go.
  _target = nullptr;
  _source = nullptr;
  setAttached(false);
  if (!bitmap || !bitmap->isValid()) return;
  prepare(bitmap);
  // prepare may change the format, so handles is asked about the bitmap as it is afterwards.
  if (!handles(*bitmap)) return;
  eCloner cloner(1);
  // The clone is the source every apply reads; the attached bitmap itself is rewritten.
  _source = cloner.cloneAs(bitmap);
  _target = bitmap;
  setAttached(true);
}

void eTexImageDeformer::detachFrom(const eBitmap* bitmap) {
  if (bitmap == _target) attach(nullptr);
}

void eTexImageDeformer::evaluate(float time) {
  if (!_target) return;
  _target->_uploaded = false;
  // apply rebuilds the whole target from the unchanged source, so results do not accumulate from
  // one time to the next.
  apply(_target, _source, time);
}

void eTexImageDeformer::prepare(eBitmap* bitmap) {
  bitmap->removePadding();
  if (bitmap->_format == eBitmap::RGB8) {
    std::cout << "eTexImageDeformer::prepare(): converting RGB8 to RGBA8" << std::endl;
    bitmap->convertTo(eBitmap::RGBA8);
  }
}

bool eTexImageDeformer::handles(const eBitmap& bitmap) const { return bitmap.getBytesPerPixel() == 4; }

// ---- sine waves ----

bool eSineImageEvaluator::handles(const eBitmap& bitmap) const {
  return bitmap.getBytesPerPixel() == 1 || bitmap.getBytesPerPixel() == 4;
}

void eSineImageEvaluator::apply(eBitmap* target, eBitmap* source, float time) {
  const int32_t w = source->_width, h = source->_height;
  // Column k moves its pixels down the rows, row l along the columns.
  std::vector<int32_t> colShift(static_cast<size_t>(w)), rowShift(static_cast<size_t>(h));
  if (isDebugKeyOn('Q')) {
    for (int32_t k = 0; k < w; ++k) colShift[k] = int32_t(3.1f * std::sin(0.1f * time + kTwoPi * 3 * k / w));
    for (int32_t l = 0; l < h; ++l) rowShift[l] = int32_t(4.3f * std::sin(0.1f * time + kTwoPi * 2 * l / h));
  } else {
    // Phases in binary fractions of 2^28 to the turn; the clock wraps them.
    const uint32_t start = uint32_t(cutWrapped(268435456.0 * 0.015915 * time));
    // The value 268435456 is 2^28, one full turn. colStep spans three turns across the width and
    // rowStep two across the height. The table index takes bits 16–27 of the phase; for example, w
    // = 64 gives colStep 12582912, so column 1 reads entry 192.
    const uint32_t colStep = uint32_t(268435456 / w * 3), rowStep = uint32_t(268435456 / h * 2);
    uint32_t phase = start;
    for (int32_t k = 0; k < w; ++k, phase += colStep) colShift[k] = int32_t(3.1f * sinTable[(phase >> 16) & 4095]);
    phase = start;
    for (int32_t l = 0; l < h; ++l, phase += rowStep) rowShift[l] = int32_t(4.3f * sinTable[(phase >> 16) & 4095]);
  }
  // This is 1 or 4, as handles allows.
  const int32_t bytes = source->getBytesPerPixel();
  for (int32_t l = 0; l < h; ++l)
    for (int32_t k = 0; k < w; ++k) {
      // Target (k,l) reads source (k + rowShift[l], l + colShift[k]). The shifts are cut toward
      // zero, so they reach at most 3 rows and 4 columns. The masks wrap coordinates only for
      // power-of-two sizes.
      const int32_t x = (k + rowShift[l]) & (w - 1), y = (l + colShift[k]) & (h - 1);
      std::memcpy(target->_pixels + bytes * (size_t(l) * w + k), source->_pixels + bytes * (size_t(y) * w + x),
                  size_t(bytes));
    }
}

// ---- scrolling ----

void eImageMoverEvaluator::prepare(eBitmap* bitmap) {
  // The base first turns RGB8 into RGBA8; the palette formats then become direct four-byte pixels,
  // which apply addresses.
  eTexImageDeformer::prepare(bitmap);
  if (bitmap->_format == eBitmap::PAL8_RGBA8) {
    std::cout << "eImageMoverEvaluator::prepare(): converting PAL8_RGBA8 to RGBA8" << std::endl;
    bitmap->convertTo(eBitmap::RGBA8);
  } else if (bitmap->_format == eBitmap::PAL8_RGBX8) {
    std::cout << "eImageMoverEvaluator::prepare(): converting PAL8_RGBX8 to RGBX8" << std::endl;
    bitmap->convertTo(eBitmap::RGBX8);
  }
}

void eImageMoverEvaluator::apply(eBitmap* target, eBitmap* source, float time) {
  const int32_t w = source->_width, h = source->_height;
  // cu and cv offset the colour lookup, and au and av offset the alpha lookup. With the default
  // speeds only colorSpeedV is nonzero.
  const int32_t cu = cutWrapped(colorSpeedU * time), cv = cutWrapped(colorSpeedV * time);
  const int32_t au = cutWrapped(alphaSpeedU * time), av = cutWrapped(alphaSpeedV * time);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      uint8_t* out = pixelAt(target, x, y);
      std::memcpy(out, pixelAt(source, (x + cu) & (w - 1), (y + cv) & (h - 1)), 3);
      out[3] = pixelAt(source, (x + au) & (w - 1), (y + av) & (h - 1))[3];
    }
}

void eImageMoverAlphaGradientEvaluator::apply(eBitmap* target, eBitmap* source, float time) {
  eImageMoverEvaluator::apply(target, source, time);
  // step is 256 / w in integers, and g falls by step per column. For w = 64, step is 4 and the
  // last column keeps 4/256 of its alpha; widths over 256 give a step of 0.
  const int32_t w = target->_width, step = 256 / w;
  for (int32_t y = 0; y < target->_height; ++y) {
    int32_t g = 256;
    for (int32_t x = 0; x < w; ++x, g -= step) {
      uint8_t* p = pixelAt(target, x, y);
      p[0] = p[1] = p[2] = 255;
      // (alpha·g) >> 8 leaves the alpha unchanged at g = 256 and halves it at g = 128.
      p[3] = uint8_t((p[3] * g) >> 8);
    }
  }
}

// ---- rings and cycling ----

void eHiperUnknownTexEvaluator::apply(eBitmap* target, eBitmap*, float time) {
  const int32_t w = target->_width, h = target->_height;
  const Foci foci(w, h);
  const bool alphaOnly = isDebugKeyOn('Q');
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const float s = foci.sum(x, y);
      // The phase moves one full turn per unit of sqrt(s), and -0.2·time shifts it. level then
      // lies in 1..255.
      const float v = std::sin(kTwoPi * std::sqrt(s) - 0.2f * time);
      const int32_t level = int32_t(v * 127 + 128);
      // The fade m is 1 at s = 0, about 0.82 at s = 128 (1 − 0.7071^5), and 0 from s = 256 on.
      const float m = s >= 256 ? 0 : 1 - std::pow(std::sin(s * (std::numbers::pi_v<float> / 2) / 256), 5.0f);
      const uint8_t value = uint8_t(int32_t(float(level) * m));
      uint8_t* p = pixelAt(target, x, y);
      if (alphaOnly) {
        p[0] = p[1] = p[2] = 255;
        p[3] = value;
      } else {
        p[0] = p[1] = p[2] = value;
        p[3] = 255;
      }
    }
}

void eHiperUnknownAlphaRotateTexEvaluator::apply(eBitmap* target, eBitmap* source, float time) {
  const int32_t shift = cutWrapped(time);
  const int32_t n = pixelCount(target);
  for (int32_t i = 0; i < n; ++i) {
    std::memcpy(target->_pixels + 4 * i, source->_pixels + 4 * i, 3);
    // The sum is converted to uint8_t, so alphas wrap modulo 256; the colour bytes are copied
    // unchanged.
    target->_pixels[4 * i + 3] = uint8_t(source->_pixels[4 * i + 3] + shift);
  }
}

// Every format is accepted here; apply then treats formats other than RGBA8 and the two
// palette-RGBA forms as fatal.
bool eHiperUnknownHybridTexEvaluator::handles(const eBitmap&) const { return true; }

void eHiperUnknownHybridTexEvaluator::buildSource(eBitmap* target, eBitmap* source) {
  const int32_t w = target->_width, h = target->_height;
  const Foci foci(w, h);
  const bool grey = isDebugKeyOn('Q');
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      // The 2π factors cancel, leaving sqrt(sum)·255; the uint8_t conversion wraps this modulo
      // 256, so the alpha ramps once per 1/255 of sqrt(sum).
      const uint8_t a = uint8_t(cutWrapped(kTwoPi * std::sqrt(foci.sum(x, y)) * 255 / kTwoPi));
      uint8_t* p = pixelAt(target, x, y);
      if (grey) {
        p[0] = p[1] = p[2] = a;
        p[3] = 255;
      } else {
        std::memcpy(p, pixelAt(source, x, y), 3);
        p[3] = a;
      }
    }
  swapChannels(target, 1, 2);
  writeSourcePicture(kRgbaSourceFile, target);
  // After the RGBA picture, a round trip through PAL8_RGBA8 quantises the target before the second
  // picture. That quantised result is what gets copied into the source.
  target->convertTo(eBitmap::PAL8_RGBA8);
  target->convertTo(eBitmap::RGBA8);
  writeSourcePicture(kPaletteSourceFile, target);
  // This overwrites the attached clone, so every later evaluation cycles these alphas.
  copyPixels(source, target);
}

void eHiperUnknownHybridTexEvaluator::apply(eBitmap* target, eBitmap* source, float time) {
  const int32_t format = target->_format;
  if (format != eBitmap::RGBA8 && format != eBitmap::PAL8_RGBA8 && format != eBitmap::PAL8_RGBA8_IDTEX8)
    E_FATAL("unsupported.");
  // The source is built from four-byte pixels; palette targets cycle their
  // palette as it is.
  if (!sourceBuilt && format == eBitmap::RGBA8) {
    sourceBuilt = true;
    buildSource(target, source);
  }
  // RGBA8 cycles every pixel's alpha; the palette formats cycle the 256 palette alphas and leave
  // the indices untouched.
  if (format == eBitmap::RGBA8)
    cycleAlphas(target->_pixels, source->_pixels, pixelCount(target), time);
  else
    cycleAlphas(target->_palette, source->_palette, 256, time);
}

// ---- the blend of past frames ----

void eMotionBlurCombiner::attach(eBitmap* bitmap) {
  eTexImageDeformer::attach(bitmap);
  _layerTargets.clear();
  // The base attach has just set _source and cleared the old targets; each layer is now rebound to
  // it in order.
  for (int32_t i = 0; i < _layers.count; ++i) attachLayer(i);
}

void eMotionBlurCombiner::attachLayer(int32_t i) {
  while (_layerTargets.count <= i) _layerTargets.append(nullptr);
  eTexImageDeformer* layer = _layers[i];
  // The layer drops any earlier binding, then is bound by hand without its prepare or handles: it
  // shares the combiner's source and writes its own clone.
  layer->attach(nullptr);
  if (!_source) return;
  eCloner cloner(1);
  _layerTargets[i] = cloner.cloneAs(_source.get());
  layer->_source = _source;
  layer->_target = _layerTargets[i];
}

void eMotionBlurCombiner::setLayers(eTexImageDeformer* evaluator, int32_t n) {
  if (!evaluator) return;
  for (int32_t i = 0; i < n; ++i) {
    // Layer 0 is the evaluator passed in; the others are new instances made by its type's factory,
    // not copies of it.
    eTexImageDeformer* layer = i == 0 ? evaluator : eKindCast<eTexImageDeformer>(evaluator->getTypeInfo()->factory());
    _layers.append(layer);
    // A detached combiner binds its layers later, in attach.
    if (isAttached()) attachLayer(_layers.count - 1);
  }
}

void eMotionBlurCombiner::apply(eBitmap* target, eBitmap* source, float time) {
  const int32_t layers = _layers.count;
  if (layers == 0) {
    copyPixels(target, source);
    return;
  }
  // The ring is shared: a combiner with fewer layers than another filled it
  // takes only as many as it has.
  Ring& r = ring;
  // fill grows by one per apply up to this combiner's layer count and is cut back to it. For
  // example, with 3 layers from an empty ring, position runs 0, 1, 2, 0, ...
  if (r.fill < layers) ++r.fill;
  if (r.fill > layers) r.fill = layers;
  r.position = (r.position + 1) % r.fill;
  // Only the layer at position runs; the other layer targets keep the frames they produced
  // earlier.
  _layers[r.position]->apply(_layerTargets[r.position], source, time);

  const int32_t n = isDebugKeyOn('R') ? 1 : r.fill;
  if (n != r.logged) {
    std::cout << "using " << n << " layers " << std::endl;
    r.logged = n;
  }
  // back is counted forward from position: back 0 is the target written just now.
  auto layerTarget = [&](int32_t back) { return _layerTargets[(r.position + back) % r.fill].get(); };
  if (n == 1) {
    copyPixels(target, _layerTargets[r.position]);
    return;
  }
  // Each blend keeps 0.7 of the running result. With n = 3 the target is 0.49 of back 2, 0.21 of
  // back 1 and 0.3 of back 0; with n = 2 it is 0.7 of back 1 and 0.3 of back 0.
  blend(target, layerTarget(n - 1), layerTarget(n - 2));
  for (int32_t i = 2; i < n; ++i) blend(target, target, layerTarget(n - i - 1));
}
