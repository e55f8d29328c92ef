// npcseeds DIR: the grid search fuzz target's seed corpus (fuzz/corpus/
// npc_search): the search tests' maps at up to 64 cells a side, as columns,
// rows, start, goal, the cell bytes and a budget cycle.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/NpcGrids.h"

namespace {

// Set once in main before any writeSeed call.
const char* g_dir = nullptr;

// Sizes are stored minus one, so a 3 × 3 map writes 2, 2. Coordinates are cut to a byte, and each
// budget is written in two's complement (-3 becomes 253). Any write failure ends the process with
// exit 1.
void writeSeed(const char* name, const eNPCMap& map, NpcCell start, NpcCell goal, std::vector<int8_t> budgets) {
  std::vector<uint8_t> bytes = {uint8_t(map.getColumns() - 1), uint8_t(map.getRows() - 1), uint8_t(start.column),
                                uint8_t(start.row),           uint8_t(goal.column),        uint8_t(goal.row)};
  for (int32_t r = 0; r < map.getRows(); ++r)
    for (int32_t c = 0; c < map.getColumns(); ++c) bytes.push_back(map.getCell(c, r).bits);
  for (int8_t b : budgets) bytes.push_back(uint8_t(b));
  const std::string path = std::string(g_dir) + "/" + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "npcseeds: cannot write %s\n", path.c_str());
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: npcseeds DIR\n");
    return 2;
  }
  g_dir = argv[1];
  eRef<eNPCMap> open = npcGridMap(3, 3);
  writeSeed("open-3", *open, {0, 0}, {2, 2}, {1});
  writeSeed("same-cell", *open, {1, 1}, {1, 1}, {0});
  // Column 9 lies outside the 3-wide grid.
  writeSeed("goal-off-grid", *open, {0, 0}, {9, 1}, {100});
  eRef<eNPCMap> walls = npcRandomMap(40, 25, 11, 2);
  writeSeed("walls-blurred", *walls, {1, 2}, {37, 35}, {25, 1, -3});
  eRef<eNPCMap> raw = npcRandomMap(40, 25, 5, 0);
  raw->getCell(30, 30).setMark(true);
  writeSeed("walls-marked-goal", *raw, {1, 2}, {30, 30}, {7});
  eRef<eNPCMap> rooms = npcRoomsMap(40, 8);
  writeSeed("rooms", *rooms, {0, 0}, {38, 38}, {25});
  eRef<eNPCMap> serpentine = npcSerpentineMap(64);
  writeSeed("serpentine", *serpentine, {0, 0}, {0, 62}, {127});
  eRef<eNPCMap> cut = npcGridMap(6, 4);
  // A wall down column 3 across all 4 rows splits the grid, so (5, 3) cannot be reached from (0,
  // 0).
  for (int32_t r = 0; r < 4; ++r) cut->getCell(3, r).setCost(eMapCell::kWall);
  writeSeed("unreachable", *cut, {0, 0}, {5, 3}, {2});
  return 0;
}
