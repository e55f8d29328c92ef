#pragma once
// The base of procedural pixel sources: an evaluator rewrites its bitmap's
// pixels whenever the draw context's animation time has changed since its
// last evaluation. Its archive record is empty.
#include "core/lang/Object.h"

class eBitmap;

class eBitmapEvaluator : public eRefCounter {
  E_DECLARE_CLASS(eBitmapEvaluator);

 public:
  // Any time the animation clock never shows, so the first bind evaluates.
  float _lastTime = -18.0f;

  // Takes the bitmap whose pixels it writes.
  virtual void attach(eBitmap* bitmap) = 0;
  // Rewrites the pixels for the time and clears the bitmap's uploaded flag.
  virtual void evaluate(float time) = 0;
};
