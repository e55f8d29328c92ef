/*
 * Keeps one flag word per physics-property index and points at the surface being tested. Every
 * read and write goes through word, which masks the property.
 */
#include "collision/MaterialService.h"

#include "render/Material.h"

eMaterialService::eMaterialService() = default;

uint32_t* eMaterialService::word(uint32_t pp) {
  const uint32_t index = pp & PP_INDEX_MASK;
  // Example: a masked index of 17 or more gets null, so reads give 0 and writes do nothing.
  return index < uint32_t(kKinds) ? &_flags[index] : nullptr;
}

const uint32_t* eMaterialService::word(uint32_t pp) const {
  return const_cast<eMaterialService*>(this)->word(pp);
}

void eMaterialService::setCurrentSurface(eMaterial* material) {
  _current = material ? &material->_surface : &_default;
}

uint32_t eMaterialService::currentFlags() const {
  const uint32_t* w = word(_current->pp);
  return w ? *w : 0;
}

void eMaterialService::markTouched(uint32_t bits) {
  if (uint32_t* w = word(_current->pp)) *w |= bits;
}

void eMaterialService::clearTouched() {
  // Only TOUCHED is cleared; the pass-exclusion bits stay set across queries.
  for (uint32_t& w : _flags) w &= ~TOUCHED;
}

bool eMaterialService::isTouched(uint32_t pp) const {
  const uint32_t* w = word(pp);
  return w && (*w & TOUCHED);
}

bool eMaterialService::isHurtTouched() const { return isTouched(PP_HURT_OBJECT) || isTouched(PP_HURT_GROUND); }

void eMaterialService::setBit(uint32_t pp, uint32_t bit, bool on) {
  uint32_t* w = word(pp);
  if (!w) return;
  if (on)
    *w |= bit;
  else
    *w &= ~bit;
}

// The stored bit means exclusion, so enabling the pass clears NO_PROBE.
void eMaterialService::setFirstPass(uint32_t pp, bool enabled) { setBit(pp, NO_PROBE, !enabled); }

void eMaterialService::setSecondPass(uint32_t pp, bool enabled) { setBit(pp, NO_HULL, !enabled); }
