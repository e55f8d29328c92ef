#pragma once
// The surface kinds one query met and the kinds it leaves out
// (eMaterialService): one flag word per physics property, 17 in all (touched,
// left out of the probe, of the hull test), indexed by PP & PP_INDEX_MASK
// (DESTROYABLE shares NORMAL's word). A PP whose index lies outside the table
// has no word: it reads as clear and writes nothing.
#include <cstdint>

#include "render/SurfaceInfo.h"

class eMaterial;

class eMaterialService {
 public:
  static constexpr int32_t kKinds = 17;
  enum : uint32_t {
    TOUCHED = 0x00000001,
    NO_PROBE = 0x10000000,  // left out of the vertical probe
    NO_HULL = 0x20000000,   // left out of the hull test
  };

  eMaterialService();
  eMaterialService(const eMaterialService&) = delete;
  eMaterialService& operator=(const eMaterialService&) = delete;

  // The material's surface, or the default one (all zero) without a material.
  void setCurrentSurface(eMaterial* material);
  const eSurfaceInfo* getCurrentSurface() const { return _current; }
  // The current surface's flag word (0 without one).
  uint32_t currentFlags() const;
  void markTouched(uint32_t bits);
  void clearTouched();
  bool isTouched(uint32_t pp) const;
  bool isHurtTouched() const;
  void setFirstPass(uint32_t pp, bool enabled);
  void setSecondPass(uint32_t pp, bool enabled);

 private:
  uint32_t* word(uint32_t pp);
  const uint32_t* word(uint32_t pp) const;
  void setBit(uint32_t pp, uint32_t bit, bool on);

  uint32_t _flags[kKinds] = {};
  const eSurfaceInfo* _current = &_default;
  eSurfaceInfo _default;
};
