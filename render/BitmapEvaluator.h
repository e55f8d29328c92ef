#pragma once
// The abstract base of procedural pixel sources (eBitmapEvaluator): an
// evaluator rewrites its bitmap's pixels (evaluate, which clears _uploaded)
// whenever the draw context's animation time has changed since its last
// evaluation; the bitmap bind evaluates attached evaluators only. attach,
// evaluate, the unasked query; isAttached: every attach override records its
// outcome with setAttached. Its archive record is empty; one read from an
// archive is attached to the bitmap that brought it at the end of that bitmap's
// record; detachFrom, run by a dying bitmap, lets an evaluator another bitmap
// still holds go of it. Filled by: the image evaluators
// (render/TexImageEvaluator); later the menu plasma effect.
#include "core/lang/Object.h"

class eBitmap;

class eBitmapEvaluator : public eRefCounter {
  E_DECLARE_CLASS(eBitmapEvaluator);

 public:
  // Any time the animation clock never shows, so the first bind evaluates.
  float _lastTime = -18.0f;

  // Takes the bitmap whose pixels it writes (null lets go of it). Every
  // override records the outcome with setAttached.
  virtual void attach(eBitmap* bitmap) = 0;
  // Rewrites the pixels for the time and clears the bitmap's uploaded flag.
  virtual void evaluate(float time) = 0;
  // Run by a bitmap holding this evaluator as it dies: an evaluator that
  // writes into that bitmap lets go of it. Without a bitmap of its own there
  // is nothing to do.
  virtual void detachFrom(const eBitmap*) {}
  // A yes/no question of the family that nothing asks; no evaluator says yes.
  virtual bool query() const { return false; }

  // The bitmap bind evaluates only an attached evaluator. One read from an
  // archive comes back with its parameters and is attached to the bitmap
  // that brought it as that bitmap is loaded.
  bool isAttached() const { return _attached; }

 protected:
  void setAttached(bool attached) { _attached = attached; }

 private:
  bool _attached = false;
};
