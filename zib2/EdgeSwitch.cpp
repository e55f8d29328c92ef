/*
 * Reads the "-edge" switch's value and moves the hero past one side of the level's ground. parse
 * splits the value at '@' into a side name and a frame; place takes the ground's bounds and moves
 * the hero there.
 */
#include "zib2/EdgeSwitch.h"

#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <iterator>

#include "collision/ALBox.h"
#include "collision/LevelGround.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

bool eEdgeSwitch::parse(const std::string& value, eEdgeSwitch& parsed) {
  static const char* const kSides[] = {"west", "east", "south", "north", "below"};
  const size_t at = value.find('@');
  // There must be an '@' with text after it, so "west@" fails here.
  if (at == std::string::npos || at + 1 == value.size()) return false;
  char* end = nullptr;
  const long frame = std::strtol(value.c_str() + at + 1, &end, 10);
  // strtol must use up the rest, so "west@12x" stops at 'x' and fails; frames start at 1.
  if (*end || frame < 1 || frame > INT32_MAX) return false;
  // The text before '@' must match a whole name: "wes@3" fails.
  for (int32_t s = 0; s < int32_t(std::size(kSides)); ++s)
    if (value.compare(0, at, kSides[s]) == 0) {
      // kSides lists the names in the same order as Side.
      parsed.side = Side(s);
      parsed.frame = int32_t(frame);
      return true;
    }
  return false;
}

void eEdgeSwitch::place(eNode* node) const {
  eTransform* hero = eKindCast<eTransform>(node);
  eScene* scene = eScene::getCurrent();
  eBox3 ground;
  if (!hero || !scene || !levelGroundBounds(*scene, ground)) {
    std::fprintf(stderr, "zib2: -edge at frame %i: no hero or no ground\n", frame);
    return;
  }
  ePoint3 p = hero->getWorld().position;
  switch (side) {
    case kWest: p.x = ground.min.x - kBeyond; break;
    case kEast: p.x = ground.max.x + kBeyond; break;
    case kSouth: p.y = ground.min.y - kBeyond; break;
    case kNorth: p.y = ground.max.y + kBeyond; break;
    case kBelow: p.z = ground.min.z - kUnderGround; break;
  }
  // Sets the local and world positions to the same point, marks the bounds dirty and moves any
  // collision box to that point too.
  hero->_local.position = hero->_world.position = p;
  hero->markBoundDirty();
  if (eALBox* box = hero->getALBox()) box->setCentre(p);
}
