#pragma once
// Images that move: evaluators that rewrite their bitmap from a copy of its
// first pixels whenever the animation time changes (waves, scrolling colour and
// alpha, an alpha ramp, elliptic rings, alpha cycling, a blend of past frames).
// Their archive records are empty: loaded ones keep their defaults and are
// attached to the bitmap that brought them. Debug keys: 'Q' (direct sines,
// alpha-only rings, the cycling mode), 'R' (one blend layer), 'T' (grey
// cycling).
//
// eTexImageDeformer (attach prepares the bitmap (RGB8 to RGBA8, padding
// dropped), keeps a copy as _source and holds the bitmap uncounted as _target,
// since the bitmap holds its evaluator; a bitmap that is not valid, or whose
// pixels the evaluator cannot read, leaves it detached), eSineImageEvaluator
// (shift tables sized from the image, phases wrapped), eImageMoverEvaluator
// (also expands the plain palette formats), eImageMoverAlphaGradientEvaluator,
// eHiperUnknownTexEvaluator, eHiperUnknownAlphaRotateTexEvaluator,
// eHiperUnknownHybridTexEvaluator (the first RGBA8 target of a run writes its
// two source pictures into the save folder, a failed write only logs;
// sourceBuilt), eMotionBlurCombiner (the ring shared by all combiners, ring,
// cut to a combiner's own layer count; without layers it copies), swapChannels.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/TArray.h"
#include "render/Bitmap.h"

// Exchanges bytes a and b of every palette entry (palette formats) or of
// every pixel (3 bytes for RGB8, else 4).
void swapChannels(eBitmap* bitmap, int32_t a, int32_t b);

class eTexImageDeformer : public eBitmapEvaluator {
  E_DECLARE_CLASS(eTexImageDeformer);

 public:
  // Prepares the bitmap, keeps a copy of its pixels as the source and
  // rewrites the bitmap itself. A bitmap that is not valid, or whose pixels
  // this evaluator cannot read after preparing, is left alone and the
  // evaluator stays detached. Null lets go.
  void attach(eBitmap* bitmap) override;
  void evaluate(float time) override;
  void detachFrom(const eBitmap* bitmap) override;

  // Writes target from source for the time; both have one size and format.
  virtual void apply(eBitmap* target, eBitmap* source, float time) = 0;
  // RGB8 becomes RGBA8; padding is dropped (the first bind would drop it
  // from the target only).
  virtual void prepare(eBitmap* bitmap);
  // The pixel layout apply reads and writes: four-byte pixels.
  virtual bool handles(const eBitmap& bitmap) const;

  // Uncounted: the bitmap holds its evaluator, and a count back would keep
  // both alive for ever. Attach an evaluator to the bitmap that holds it.
  eBitmap* _target = nullptr;
  eRef<eBitmap> _source;
};

// Rows and columns shift along sine waves.
class eSineImageEvaluator : public eTexImageDeformer {
  E_DECLARE_CLASS(eSineImageEvaluator);

 public:
  void apply(eBitmap* target, eBitmap* source, float time) override;
  // One-byte and four-byte pixels.
  bool handles(const eBitmap& bitmap) const override;
};

// Colour and alpha scroll at speeds of their own (pixels per time unit).
class eImageMoverEvaluator : public eTexImageDeformer {
  E_DECLARE_CLASS(eImageMoverEvaluator);

 public:
  eImageMoverEvaluator() = default;
  eImageMoverEvaluator(float alphaU, float alphaV, float colorU, float colorV)
      : alphaSpeedU(alphaU), alphaSpeedV(alphaV), colorSpeedU(colorU), colorSpeedV(colorV) {}

  void apply(eBitmap* target, eBitmap* source, float time) override;
  // Also expands the two plain palette formats.
  void prepare(eBitmap* bitmap) override;

  float alphaSpeedU = 0;
  float alphaSpeedV = 0;
  float colorSpeedU = 0;
  float colorSpeedV = -1;
};

// The mover, then white with the alpha faded from left to right.
class eImageMoverAlphaGradientEvaluator : public eImageMoverEvaluator {
  E_DECLARE_CLASS(eImageMoverAlphaGradientEvaluator);

 public:
  eImageMoverAlphaGradientEvaluator() : eImageMoverEvaluator(1, 0, 0, 0) {}
  void apply(eBitmap* target, eBitmap* source, float time) override;
};

// Grey rings of equal summed distance to two foci, running outward; the
// source is not read.
class eHiperUnknownTexEvaluator : public eImageMoverEvaluator {
  E_DECLARE_CLASS(eHiperUnknownTexEvaluator);

 public:
  void apply(eBitmap* target, eBitmap* source, float time) override;
};

// The source's colour with its alpha raised by the time, modulo 256.
class eHiperUnknownAlphaRotateTexEvaluator : public eImageMoverEvaluator {
  E_DECLARE_CLASS(eHiperUnknownAlphaRotateTexEvaluator);

 public:
  void apply(eBitmap* target, eBitmap* source, float time) override;
};

// Ring alphas written into the source once per run, then cycled through the
// pixels (RGBA8) or the palette (PAL8_RGBA8 and its IDTEX8 form); any other
// format is fatal. The first four-byte target also leaves two TGA pictures
// of the source in the save folder.
class eHiperUnknownHybridTexEvaluator : public eImageMoverEvaluator {
  E_DECLARE_CLASS(eHiperUnknownHybridTexEvaluator);

 public:
  static constexpr const char* kRgbaSourceFile = "alpha_2nd_edition_RGBA_source.tga";
  static constexpr const char* kPaletteSourceFile = "alpha_2nd_edition_PAL8_source.tga";
  // Set once some instance has built its source: the step runs once per run.
  static bool sourceBuilt;

  void apply(eBitmap* target, eBitmap* source, float time) override;
  bool handles(const eBitmap& bitmap) const override;

 private:
  void buildSource(eBitmap* target, eBitmap* source);
};

// Layers of its own kind run in turn, one per evaluation, and the target
// shows the recent layers blended, the newest weighing least.
class eMotionBlurCombiner : public eTexImageDeformer {
  E_DECLARE_CLASS(eMotionBlurCombiner);

 public:
  // The ring shared by every combiner: the layer that runs next and how many
  // layers have run so far; the last layer count logged.
  struct Ring {
    int32_t position = 0;
    int32_t fill = 0;
    int32_t logged = -1;
  };
  static Ring ring;

  // The deformer's attach; then every layer shares the source and writes a
  // copy of it of its own.
  void attach(eBitmap* bitmap) override;
  // Without layers the source is copied to the target.
  void apply(eBitmap* target, eBitmap* source, float time) override;
  // Appends the evaluator and n - 1 new evaluators of its class.
  void setLayers(eTexImageDeformer* evaluator, int32_t n);

  TArray<eRef<eTexImageDeformer>> _layers;

 private:
  void attachLayer(int32_t i);
  TArray<eRef<eBitmap>> _layerTargets;  // what each layer's target points to
};
