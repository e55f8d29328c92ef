#pragma once
// The hazards a hero mode's collision query touched, handed on to the
// history's flags.
#include <cstdint>

#include "collision/MaterialService.h"
#include "game/hero/History.h"

// The surfaces of the touched hazards besides those the collision names.
constexpr uint32_t kHurtLava = 0x2000000D;
constexpr uint32_t kKillObject = 0x2000000E;

// A killing object before lava, lava before any other hurting surface.
inline void noteTouchedHazards(const eMaterialService& query, eHistory& h) {
  if (query.isTouched(kKillObject))
    h.setFlags(HF_KILL_OBJECT_TOUCHED);
  else if (query.isTouched(kHurtLava))
    h.setFlags(HF_LAVA_TOUCHED);
  else if (query.isHurtTouched())
    h.setFlags(HF_HURT_TOUCHED);
}
