#pragma once
// The hero query's contact table (heroContacts of eHeroContact: project,
// lineDistance): process-wide, because the hero's queries never interleave.
// Entries 0-31, 32-63 and 64-95 are the slices of hull sections 0, 1 and 2,
// entries 96-111 the slice of collision primitives. After a query ends
// (endQuery), entries 0 to N-1 hold its gathered contacts sorted by their
// line's distance from heroQueryPosition, largest first, a stable sort with
// lineless edges last.
#include <cstdint>

#include "core/math/Point.h"

struct eHeroContact {
  enum : uint32_t { ACTIVE = 0x1, LOWER = 0x2, MIDDLE = 0x4, UPPER = 0x8 };

  ePoint3 p0, p1;  // the contact edge, world
  uint32_t flags = 0;
  float radius = 0;  // the hull's radius at the contact's height
  // Scratch of project: the closest point of the edge's line (x, y), whether
  // it lies within the edge, and its parameter.
  float closestX = 0, closestY = 0;
  bool onSegment = false;
  float t = 0;
  ePoint3 normal;  // the triangle's, or the primitive contact's direction

  bool isActive() const { return flags & ACTIVE; }
  // Projects p on the edge's line in x and y. An edge shorter than 0.001 in
  // x and y has no line: off the segment, t = 0, the closest point kept.
  void project(const ePoint3& p);
  // (p0 - p) . the edge line's unit normal (e.y, -e.x), in x and y: its
  // absolute value is p's distance from the line (NaN for an edge of no
  // length).
  float lineDistance(const ePoint3& p) const;
  // The unit normal of the edge's line in x and y, pointing from v's side
  // towards the line (v's side read against the closest point of the last
  // project).
  ePoint3 wallDirection(const ePoint3& v) const;
};

namespace eHeroContactTable {
constexpr int32_t kSliceSize = 32;
constexpr int32_t kPrimitiveStart = 96;
constexpr int32_t kPrimitiveSize = 16;
constexpr int32_t kSize = 112;
}  // namespace eHeroContactTable

extern eHeroContact heroContacts[eHeroContactTable::kSize];
// The last position a hero query was given: the contacts are sorted by
// their distance from it.
extern ePoint3 heroQueryPosition;
