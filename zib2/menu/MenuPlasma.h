#pragma once
// The moving plasma behind the menus: a 128 x 128 palette picture whose
// indices are rewritten at every bind from a cosine table, so the pattern
// moves each frame without any picture data. The palette turns an index
// into black of varying transparency, which darkens the background in soft
// waves.
#include <cstdint>

#include "core/lang/Ref.h"
#include "render/BitmapEvaluator.h"

class eBitmap;
class eMaterial;

class eMenuPlasmaModyfier : public eBitmapEvaluator {
 public:
  // Takes the bitmap (uncounted: the bitmap holds this evaluator), sets the
  // start phases and fills the table; null lets go.
  void attach(eBitmap* bitmap) override;
  // One step: the pixels from the phases, then the phases move with the
  // application's last frame time and four values of the shared random
  // sequence. Sets its last time to -1, so every bind steps it. Costs
  // 16384 additions and table reads, and the re-upload of the texture.
  void evaluate(float time) override;
  void detachFrom(const eBitmap* bitmap) override;

  float _phases[4] = {};  // two column phases, then two row phases (table positions)
  uint8_t _cosTable[256] = {};
  eBitmap* _bitmap = nullptr;
};

// The plasma's bitmap (width x height, palette format) and its blended,
// two-sided material with a white state; the bitmap carries the modifier,
// attached, which the caller may keep as a plain pointer.
eRef<eMaterial> createPlasmaMaterial(int32_t width, int32_t height, eMenuPlasmaModyfier** plasma);
