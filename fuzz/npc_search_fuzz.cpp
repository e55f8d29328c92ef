// libFuzzer target: the NPC grid search on a map made from the input. Bytes:
// columns and rows (each taken to 1..64), start column and row, goal column
// and row (raw: they may lie off the grid), one cell byte a cell (cost, class
// and mark bits as maps store them), then the step budgets, signed bytes used
// in a cycle. The search runs with both open lists until it ends or 4096
// steps pass; a read-back that loops, leaves the grid, steps to a cell that
// is no neighbour, passes a wall or ends elsewhere than the start is a
// crash, and so is any difference between the two lists.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/npc/AStar.h"
#include "game/npc/NPCMap.h"
#include "tools/NpcGrids.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  return fuzzOneInput([&] {
    const int32_t columns = data[0] % 64 + 1, rows = data[1] % 64 + 1;
    const NpcCell start{data[2], data[3]}, goal{data[4], data[5]};
    eRef<eNPCMap> map = npcGridMap(columns, rows);
    size_t at = 6;
    for (int32_t r = 0; r < rows; ++r)
      for (int32_t c = 0; c < columns; ++c) map->getCell(c, r).bits = at < size ? data[at++] : 0;
    std::vector<int32_t> budgets;
    for (; at < size; ++at) budgets.push_back(int8_t(data[at]));
    if (budgets.empty()) budgets.push_back(1 << 30);

    eRef<eAStar> blocks = new eAStar(map.get());
    eRef<eAStar> literal = new eAStar(map.get());
    literal->useLiteralList(true);
    std::vector<uint16_t> a, b;
    blocks->traceExpansions(&a);
    literal->traceExpansions(&b);
    blocks->start(start.column, start.row, goal.column, goal.row);
    literal->start(start.column, start.row, goal.column, goal.row);
    int32_t result = eAStar::kBudgetUsed;
    for (size_t i = 0; i < 4096 && result == eAStar::kBudgetUsed; ++i) {
      const int32_t budget = budgets[i % budgets.size()];
      result = blocks->step(budget);
      check(result == literal->step(budget));
      check(a == b);
    }
    if (result != eAStar::kFound) return;
    check(start.column < columns && start.row < rows);
    const std::vector<NpcCell> path = npcCheckedPath(*blocks, *map, start);
    check(!path.empty() && path.front().column == goal.column && path.front().row == goal.row);
    check(blocks->foundCost() == literal->foundCost());
  });
}
