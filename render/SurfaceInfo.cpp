/*
 * Maps physics-property names to their PP values through one fixed table, and reads or writes a
 * material's surface record. Archives older than version 108 hold the record as one packed word,
 * which is unpacked into the three fields. describe turns the PP's index bits and the sound tag
 * back into names.
 */
#include "render/SurfaceInfo.h"

#include <cstring>

#include "core/error.h"
#include "core/io/Archive.h"

namespace {

// The property table in index order.
struct ePhysicsProperty {
  uint32_t value;
  const char* name;
};

// Rows are in index order: the first fifteen values carry their row number in the low 28 bits,
// while DESTROYABLE, the last row, carries 0 there.
constexpr ePhysicsProperty kPhysicsProperties[] = {
    {0, "NORMAL"},
    {1, "ICE"},
    {2, "CLIMB"},
    {3, "EARWALK"},
    {0x40000004, "SWAMP_FLOOR"},
    {0x40000005, "SWAMP_WALL"},
    {0x20000006, "HURT_GROUND"},
    {0x20000007, "HURT_OBJECT"},
    {0x40000008, "SWAMP_RAMP"},
    {0x30000009, "KILL_WATER"},
    {0x1000000a, "GIRAFFE_WATER"},
    {0xb, "ICE_JUMP"},
    {0x4000000c, "SWAMP_SLOW"},
    {0x2000000d, "HURT_LAVA"},
    {0x2000000e, "KILL_OBJECT"},
    {0x80000000, "DESTROYABLE"},
};
constexpr uint32_t kPhysicsPropertyCount = sizeof kPhysicsProperties / sizeof kPhysicsProperties[0];

}  // namespace

// A linear search with an exact, case-sensitive match; on a miss pp is left as it was.
bool physicsPropertyByName(const char* name, uint32_t& pp) {
  for (const ePhysicsProperty& p : kPhysicsProperties)
    if (std::strcmp(p.name, name) == 0) {
      pp = p.value;
      return true;
    }
  return false;
}

void eSurfaceInfo::serialize(eArchive& ar) {
  // Saving always uses the current form.
  if (ar.version() >= 108 || !ar.isLoading()) {
    ar.serialize(pp);
    ar.serialize(collisionFlags);
    ar.serialize(soundTag);
    return;
  }
  uint32_t word = 0;
  ar.serialize(word);
  // Worked example: the word 0x1100000B gives sound tag 0x1000 (WOOD), kind 0x01000000 (collision
  // flags 64), and row 0xB, whose PP is 0xb (ICE_JUMP).
  soundTag = uint16_t((word & 0xF0000000) >> 16);
  const uint32_t kind = word & 0x0F000000;
  // Kind 1 gives flags 64, kind 2 gives 16, and any other kind gives 0.
  collisionFlags = kind == 0x01000000 ? 64 : kind == 0x02000000 ? 16 : 0;
  // The row number comes from the file: one past the table is damage.
  const uint32_t row = word & 0x00FFFFFF;
  if (row >= kPhysicsPropertyCount)
    E_FATAL("%s: unknown surface type %u in a material.", ar.displayName(), unsigned(row));
  pp = kPhysicsProperties[row].value;
}

eString eSurfaceInfo::describe() const {
  // Only the index bits choose the name, so the top classifying bits do not change it; an index
  // past the table prints "?".
  const uint32_t index = pp & PP_INDEX_MASK;
  eString text = "<";
  text += index < kPhysicsPropertyCount ? kPhysicsProperties[index].name : "?";
  text += ">";
  // Only the six listed tags add a name; any other tag adds nothing.
  switch (soundTag) {
    case 0:
      text += "<GRASS>";
      break;
    case 0x1000:
      text += "<WOOD>";
      break;
    case 0x2000:
      text += "<METAL>";
      break;
    case 0x4000:
      text += "<STONE>";
      break;
    case 0x8000:
      text += "<SNOW>";
      break;
    case 1:
      text += "<SAND>";
      break;
    default:
      break;
  }
  return text;
}
