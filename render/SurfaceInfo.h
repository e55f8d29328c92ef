#pragma once
// The surface description a material carries for collision: the physics
// property (PP), the footstep sound tag and the collision flags.
//
// eSurfaceInfo comes with the property table.
#include <cstdint>

#include "core/lang/String.h"

class eArchive;

// PP bits: the low 28 bits index the property table, the top four classify it.
enum : uint32_t {
  PP_INDEX_MASK = 0x0FFFFFFF,
  PP_WATER = 0x10000000,
  PP_HURTS = 0x20000000,
  PP_SWAMP = 0x40000000,
  PP_DESTROYABLE = 0x80000000,
  PP_CLIMB = 2,  // the whole PP of a climbable surface
  PP_HURT_GROUND = 0x20000006,
  PP_HURT_OBJECT = 0x20000007,
  PP_KILL_WATER = 0x30000009,
  PP_GIRAFFE_WATER = 0x1000000A,
};

// The physics property of that name in the table ("NORMAL", "ICE", ...,
// "DESTROYABLE"); false for a name the table lacks.
bool physicsPropertyByName(const char* name, uint32_t& pp);

struct eSurfaceInfo {
  uint32_t pp = 0;
  uint16_t collisionFlags = 0;
  uint16_t soundTag = 0;

  bool operator==(const eSurfaceInfo&) const = default;

  // Version 108 and later: PP, collision flags, sound tag. Older archives
  // pack all three into one word.
  void serialize(eArchive& ar);
  // "<" + the property's name + ">", then the sound tag's name when known.
  eString describe() const;
};
