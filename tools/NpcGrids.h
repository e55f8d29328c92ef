#pragma once
// NPC maps made in code (tools/NpcGrids.h) for the search's tests, benchmark
// and fuzz seeds: open grids, seeded random walls (raw or smoothed as the
// generator smooths costs), rooms with one door a wall and a serpentine
// corridor; and the check that a read-back path is a 4-connected chain of
// passable cells. bench/npc_path_bench (peer: Boost Graph's astar_search,
// Debian's libboost-graph-dev, headers only, used by this benchmark only);
// fuzz/npc_search_fuzz (maps of at most 64 x 64 from the bytes, both open lists
// compared, the read-back checked; seeds by tools/npcseeds DIR in
// fuzz/corpus/npc_search/, replayed by NpcSearchCorpusReplay); searches and
// paths are in tools/arseeds' corpus and run after loading in archive_fuzz.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/lang/Ref.h"
#include "game/npc/AStar.h"
#include "game/npc/NPCMap.h"

// A map of exactly columns x rows cells of size 60, every cost 0.
inline eRef<eNPCMap> npcGridMap(int32_t columns, int32_t rows) {
  eRef<eNPCMap> map = new eNPCMap();
  map->setBounds(ePoint3(0, 0, 0), ePoint3(60.0f * float(columns - 1), 60.0f * float(rows - 1), 100));
  return map;
}

// A small deterministic generator (xorshift32) shared by the map makers.
struct NpcGridRandom {
  uint32_t state;
  explicit NpcGridRandom(uint32_t seed) : state(seed ? seed : 1) {}
  uint32_t next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  }
  int32_t below(int32_t n) { return int32_t(next() % uint32_t(n)); }
};

// Walls on percent of the cells, costs 0 .. costs - 1 elsewhere; blurPasses
// smoothings of the costs as map generation smooths them.
inline eRef<eNPCMap> npcRandomMap(int32_t side, int32_t percent, uint32_t seed, int32_t blurPasses,
                                  int32_t costs = 4) {
  eRef<eNPCMap> map = npcGridMap(side, side);
  NpcGridRandom random(seed);
  for (int32_t r = 0; r < side; ++r)
    for (int32_t c = 0; c < side; ++c)
      map->getCell(c, r).setCost(random.below(100) < percent ? eMapCell::kWall : random.below(costs));
  for (int32_t i = 0; i < blurPasses; ++i) map->blurCosts();
  return map;
}

// Rooms of room x room cells behind one-cell walls, one door in the middle
// of each wall between two rooms.
inline eRef<eNPCMap> npcRoomsMap(int32_t side, int32_t room) {
  eRef<eNPCMap> map = npcGridMap(side, side);
  const int32_t pitch = room + 1;
  for (int32_t r = 0; r < side; ++r)
    for (int32_t c = 0; c < side; ++c) {
      const bool wallColumn = c % pitch == room, wallRow = r % pitch == room;
      const bool door = (wallColumn && !wallRow && r % pitch == room / 2) || (wallRow && !wallColumn && c % pitch == room / 2);
      if ((wallColumn || wallRow) && !door) map->getCell(c, r).setCost(eMapCell::kWall);
    }
  return map;
}

// Even rows are open; odd row 2k + 1 is a wall with one gap, at the last
// column for even k and at column 0 for odd k.
inline eRef<eNPCMap> npcSerpentineMap(int32_t side) {
  eRef<eNPCMap> map = npcGridMap(side, side);
  for (int32_t r = 1; r < side; r += 2) {
    const int32_t gap = (r / 2) % 2 == 0 ? side - 1 : 0;
    for (int32_t c = 0; c < side; ++c)
      if (c != gap) map->getCell(c, r).setCost(eMapCell::kWall);
  }
  return map;
}

// The read-back of a found search as cells (goal first), or empty when it
// ends anywhere but the start, steps between cells that are not neighbours
// or passes a blocked cell.
struct NpcCell {
  int32_t column, row;
};
inline std::vector<NpcCell> npcCheckedPath(eAStar& search, const eNPCMap& map, NpcCell start) {
  std::vector<NpcCell> cells;
  int32_t c = -1, r = -1;
  for (bool more = true; more;) {
    more = search.nextPathCell(c, r);
    if (!map.isInGrid(c, r) || !map.getCell(c, r).isPassable()) return {};
    if (!cells.empty() && std::abs(cells.back().column - c) + std::abs(cells.back().row - r) != 1) return {};
    cells.push_back({c, r});
  }
  if (c != start.column || r != start.row) return {};
  return cells;
}
