// The time-sliced grid search: expansion order, budgets, failures, the
// read-back, the widened cost fields and the archive record.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "core/io/Archive.h"
#include "game/npc/AStar.h"
#include "game/npc/NPCMap.h"
#include "tests/support/archive_bytes.h"
#include "tools/NpcGrids.h"

namespace {

std::vector<NpcCell> astarReadBack(eAStar& search) {
  std::vector<NpcCell> cells;
  int32_t c = -1, r = -1;
  for (bool more = true; more && cells.size() < 100000;) {
    more = search.nextPathCell(c, r);
    cells.push_back({c, r});
  }
  return cells;
}

std::vector<std::pair<int32_t, int32_t>> astarPairs(const std::vector<NpcCell>& cells) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (const NpcCell& c : cells) out.emplace_back(c.column, c.row);
  return out;
}

// Steps at the budget until the search ends; the answers in order.
std::vector<int32_t> astarAnswers(eAStar& search, int32_t budget) {
  std::vector<int32_t> answers;
  do answers.push_back(search.step(budget));
  while (answers.back() == eAStar::kBudgetUsed && answers.size() < 1000000);
  return answers;
}

// The search as its rules state it, kept apart from eAStar's: nodes of g,
// h, parent and open/closed marks; a list sorted by f where a new node goes
// before the first of equal or greater f; neighbours left, up, down, right;
// a reached node is updated only when it was not reached or its g drops,
// and an updated closed node is opened again. The expanded cells in order,
// and the goal's g (-1 when the list runs dry).
struct PlainSearch {
  std::vector<uint16_t> expanded;
  int32_t cost = -1;
};
PlainSearch plainSearch(const eNPCMap& map, NpcCell s, NpcCell goal) {
  const int32_t columns = map.getColumns(), rows = map.getRows();
  struct Node {
    int32_t g = 0, h = 0;
    bool open = false, closed = false;
  };
  std::vector<Node> nodes(size_t(columns * rows));
  std::vector<int32_t> list;
  const auto h = [&](int32_t c, int32_t r) { return 2 * (std::abs(c - goal.column) + std::abs(r - goal.row)); };
  const auto insert = [&](int32_t i) {
    const int32_t f = nodes[size_t(i)].g + nodes[size_t(i)].h;
    auto at = list.begin();
    while (at != list.end() && nodes[size_t(*at)].g + nodes[size_t(*at)].h < f) ++at;
    list.insert(at, i);
  };
  PlainSearch out;
  const int32_t first = s.column + s.row * columns;
  nodes[size_t(first)] = {0, h(s.column, s.row), true, false};
  insert(first);
  while (!list.empty()) {
    const int32_t i = list.front();
    list.erase(list.begin());
    const int32_t c = i % columns, r = i / columns;
    if (c == goal.column && r == goal.row) {
      out.cost = nodes[size_t(i)].g;
      return out;
    }
    const int32_t around[4][2] = {{c - 1, r}, {c, r - 1}, {c, r + 1}, {c + 1, r}};
    for (const auto& at : around) {
      const int32_t nc = at[0], nr = at[1];
      if (nc < 0 || nc >= columns || nr < 0 || nr >= rows || !map.getCell(nc, nr).isPassable()) continue;
      const int32_t g = nodes[size_t(i)].g + map.getCell(nc, nr).effectiveCost() + 1;
      Node& m = nodes[size_t(nc + nr * columns)];
      if ((m.open || m.closed) && m.g <= g) continue;
      m.g = g;
      m.h = h(nc, nr);
      m.closed = false;
      if (!m.open) {
        m.open = true;
        insert(nc + nr * columns);
      }
    }
    nodes[size_t(i)].open = false;
    nodes[size_t(i)].closed = true;
    out.expanded.push_back(uint16_t(i));
  }
  return out;
}

}  // namespace

TEST(AStarTest, OpenGridOrderBudgetsAndReadBack) {
  eRef<eNPCMap> map = npcGridMap(3, 3);
  for (bool literal : {false, true}) {
    SCOPED_TRACE(literal ? "literal list" : "blocks");
    eRef<eAStar> search = new eAStar(map.get());
    search->useLiteralList(literal);
    std::vector<uint16_t> trace;
    search->traceExpansions(&trace);
    search->start(0, 0, 2, 2);
    EXPECT_EQ(eAStar::kFound, search->step(100));
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 5}), trace);  // (0,0) (1,0) (2,0) (2,1)
    EXPECT_EQ(4, search->foundCost());
    using P = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ((P{{2, 2}, {2, 1}, {2, 0}, {1, 0}, {0, 0}}), astarPairs(astarReadBack(*search)));
    // The read-back stays on the start cell.
    int32_t c = -1, r = -1;
    EXPECT_FALSE(search->nextPathCell(c, r));
    EXPECT_EQ(0, c + r);

    for (int32_t budget : {1, 0, -5}) {
      search->start(0, 0, 2, 2);
      EXPECT_EQ((std::vector<int32_t>{2, 2, 2, 2, 1}), astarAnswers(*search, budget)) << budget;
    }
  }
}

TEST(AStarTest, BlockedEndsSameCellAndUnreachableGoals) {
  eRef<eNPCMap> map = npcGridMap(4, 3);
  eRef<eAStar> search = new eAStar(map.get());
  int32_t c = -1, r = -1;

  // Nothing found yet: no read-back.
  EXPECT_FALSE(search->nextPathCell(c, r));
  EXPECT_EQ(-1, search->foundCost());

  map->getCell(2, 2).setCost(eMapCell::kWall);
  search->start(0, 0, 2, 2);
  EXPECT_EQ(eAStar::kFailed, search->step(100));
  EXPECT_EQ(0, search->expansions());
  map->getCell(2, 2).setCost(14);
  map->getCell(0, 0).setMark(true);  // a marked start counts as a wall
  search->start(0, 0, 2, 2);
  EXPECT_EQ(eAStar::kFailed, search->step(100));
  map->getCell(0, 0).setMark(false);

  // A goal off the grid fails rather than reading outside the nodes.
  search->start(0, 0, 9, 0);
  EXPECT_EQ(eAStar::kFailed, search->step(100));

  search->start(1, 1, 1, 1);
  EXPECT_EQ(eAStar::kFound, search->step(1));
  EXPECT_FALSE(search->nextPathCell(c, r));
  EXPECT_EQ(1, c);
  EXPECT_EQ(1, r);

  // Column 2 walled off: six cells reachable, expanded one a step, then 0.
  for (int32_t row = 0; row < 3; ++row) map->getCell(2, row).setCost(eMapCell::kWall);
  map->getCell(3, 1).setCost(0);
  search->start(0, 0, 3, 1);
  EXPECT_EQ((std::vector<int32_t>{2, 2, 2, 2, 2, 2, 0}), astarAnswers(*search, 1));
  EXPECT_EQ(6, search->expansions());
  EXPECT_FALSE(search->nextPathCell(c, r));

  // A goal walled in the middle of a search ends it at the next step.
  for (int32_t row = 0; row < 3; ++row) map->getCell(2, row).setCost(0);
  search->start(0, 0, 3, 2);
  EXPECT_EQ(eAStar::kBudgetUsed, search->step(1));
  map->getCell(3, 2).setMark(true);
  EXPECT_EQ(eAStar::kFailed, search->step(1));
}

TEST(AStarTest, CostsTiesAndReopening) {
  // A costly cell on the direct route: the way round is cheaper; of the two
  // cells of f 6 opened by (2,1), the newer, (3,1), is taken first.
  //   row 0: 0 9 0 0
  //   row 1: 0 0 0 0
  eRef<eNPCMap> map = npcGridMap(4, 2);
  map->getCell(1, 0).setCost(9);
  for (bool literal : {false, true}) {
    eRef<eAStar> search = new eAStar(map.get());
    search->useLiteralList(literal);
    std::vector<uint16_t> trace;
    search->traceExpansions(&trace);
    search->start(0, 0, 3, 0);
    ASSERT_EQ(eAStar::kFound, search->step(100));
    EXPECT_EQ(5, search->foundCost());
    using P = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ((P{{3, 0}, {3, 1}, {2, 1}, {1, 1}, {0, 1}, {0, 0}}), astarPairs(astarReadBack(*search)));
    EXPECT_EQ((std::vector<uint16_t>{0, 4, 5, 6, 7}), trace);
    EXPECT_EQ(0, search->reopenings());
  }

  // Costs that make the weighted heuristic close a node too early: it is
  // reached again more cheaply and reopened, in both lists alike.
  eRef<eNPCMap> trap = npcRandomMap(24, 10, 7, 0);
  eRef<eAStar> blocks = new eAStar(trap.get());
  eRef<eAStar> literal = new eAStar(trap.get());
  literal->useLiteralList(true);
  std::vector<uint16_t> a, b;
  blocks->traceExpansions(&a);
  literal->traceExpansions(&b);
  int32_t reopened = 0;
  NpcGridRandom random(99);
  for (int32_t q = 0; q < 200; ++q) {
    const int32_t sc = random.below(24), sr = random.below(24), gc = random.below(24), gr = random.below(24);
    a.clear();
    b.clear();
    blocks->start(sc, sr, gc, gr);
    literal->start(sc, sr, gc, gr);
    ASSERT_EQ(astarAnswers(*blocks, 1000000), astarAnswers(*literal, 1000000));
    ASSERT_EQ(a, b) << q;
    EXPECT_EQ(blocks->reopenings(), literal->reopenings());
    reopened += blocks->reopenings();
  }
  EXPECT_GT(reopened, 0);
}

// Every found path is a 4-connected chain of passable cells from the goal to
// the start, at every budget, and both open lists expand the same cells.
TEST(AStarTest, SeededMapsAgreeWithTheLiteralListAtEveryBudget) {
  struct Case {
    const char* name;
    eRef<eNPCMap> map;
  };
  const Case cases[] = {
      {"open", npcRandomMap(40, 0, 3, 0)},
      {"walls 25 %", npcRandomMap(40, 25, 5, 0)},
      {"walls 25 % blurred", npcRandomMap(40, 25, 11, 2)},
      {"rooms", npcRoomsMap(40, 8)},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    eRef<eAStar> blocks = new eAStar(k.map.get());
    eRef<eAStar> literal = new eAStar(k.map.get());
    literal->useLiteralList(true);
    std::vector<uint16_t> a, b;
    blocks->traceExpansions(&a);
    literal->traceExpansions(&b);
    NpcGridRandom random(1234);
    int32_t found = 0;
    for (int32_t q = 0; q < 40; ++q) {
      NpcCell s{}, g{};
      do s = {random.below(40), random.below(40)};
      while (!k.map->getCell(s.column, s.row).isPassable());
      do g = {random.below(40), random.below(40)};
      while (!k.map->getCell(g.column, g.row).isPassable());
      for (int32_t budget : {1, 25, 1 << 30}) {
        a.clear();
        b.clear();
        blocks->start(s.column, s.row, g.column, g.row);
        literal->start(s.column, s.row, g.column, g.row);
        const std::vector<int32_t> answers = astarAnswers(*blocks, budget);
        ASSERT_EQ(answers, astarAnswers(*literal, budget));
        ASSERT_EQ(a, b) << q << " at " << budget;
        if (budget == 1) {
          const PlainSearch plain = plainSearch(*k.map, s, g);
          ASSERT_EQ(plain.expanded, a) << q;
          EXPECT_EQ(plain.cost, blocks->foundCost()) << q;
        }
        if (answers.back() != eAStar::kFound) continue;
        ++found;
        const std::vector<NpcCell> path = npcCheckedPath(*blocks, *k.map, s);
        ASSERT_FALSE(path.empty()) << q;
        EXPECT_EQ(g.column, path.front().column);
        EXPECT_EQ(g.row, path.front().row);
      }
    }
    EXPECT_GT(found, 30);
  }
}

// Routes past the 15-bit cost limit of the node's old fields: the widened g
// keeps parents pointing backwards, so the read-back ends at the start.
TEST(AStarTest, SerpentineRoutesKeepTheirCosts) {
  eRef<eNPCMap> map = npcSerpentineMap(256);
  eRef<eAStar> search = new eAStar(map.get());
  struct Route {
    NpcCell from, to;
    int32_t cost;
  };
  const Route routes[] = {{{0, 0}, {0, 254}, 32894}, {{255, 0}, {0, 254}, 32639}, {{0, 0}, {128, 128}, 16576}};
  for (const Route& k : routes) {
    search->start(k.from.column, k.from.row, k.to.column, k.to.row);
    ASSERT_EQ(eAStar::kFound, astarAnswers(*search, 25).back());
    EXPECT_EQ(k.cost, search->foundCost());
    const std::vector<NpcCell> path = npcCheckedPath(*search, *map, k.from);
    EXPECT_EQ(size_t(k.cost + 1), path.size());
  }
}

TEST(AStarTest, ArchiveRecordAndAGridThatChanged) {
  eRef<eNPCMap> map = npcGridMap(5, 4);
  eRef<eAStar> search = new eAStar(map.get());
  search->start(1, 2, 4, 3);
  ASSERT_EQ(eAStar::kFound, search->step(100));

  // Map reference, goal column, goal row, start column, start row.
  const ArchiveBytes record = saved(search.get());
  const ArchiveBytes tail(record.end() - 4, record.end());
  EXPECT_EQ((ArchiveBytes{4, 3, 1, 2}), tail);
  eRef<eAStar> stored = loadedRef<eAStar>(record);
  ASSERT_TRUE(stored);
  ASSERT_TRUE(stored->getMap());
  EXPECT_EQ(5, stored->getMap()->getColumns());
  EXPECT_FALSE(stored->isFound());
  EXPECT_EQ(eAStar::kFailed, stored->step(10));  // nothing open
  stored->start(0, 0, 4, 3);
  EXPECT_EQ(eAStar::kFound, stored->step(100));
  EXPECT_EQ(7, stored->foundCost());

  // A search without map stores a null reference and steps to failure.
  eRef<eAStar> empty = new eAStar();
  eRef<eAStar> emptyStored = loadedRef<eAStar>(saved(empty.get()));
  ASSERT_TRUE(emptyStored);
  emptyStored->start(0, 0, 1, 1);
  EXPECT_EQ(eAStar::kFailed, emptyStored->step(1));

  // The map's grid grew after the nodes were made: start makes new nodes.
  map->setBounds(ePoint3(0, 0, 0), ePoint3(60 * 9, 60 * 9, 100));
  search->start(0, 0, 9, 9);
  EXPECT_EQ(eAStar::kFound, astarAnswers(*search, 7).back());
  EXPECT_EQ(18, search->foundCost());

  // Cut between start and step: no step reads the old grid's cells from the
  // new one (far past its end); the next start searches the new grid.
  search->start(0, 0, 9, 9);
  map->setBounds(ePoint3(0, 0, 0), ePoint3(120, 120, 100));
  EXPECT_EQ(eAStar::kFailed, search->step(100));
  search->start(0, 0, 2, 2);
  EXPECT_EQ(eAStar::kFound, search->step(100));
  EXPECT_EQ(4, search->foundCost());
}

// Ties: with the centre walled, both ways round cost 4; the neighbour order
// (left, up, down, right) and newest-first among equal f go by row 2.
TEST(AStarTest, NeighbourOrderAndNewestFirstPickTheWayRound) {
  eRef<eNPCMap> map = npcGridMap(3, 3);
  map->getCell(1, 1).setCost(eMapCell::kWall);
  for (bool literal : {false, true}) {
    SCOPED_TRACE(literal ? "literal list" : "blocks");
    eRef<eAStar> search = new eAStar(map.get());
    search->useLiteralList(literal);
    std::vector<uint16_t> trace;
    search->traceExpansions(&trace);
    search->start(0, 1, 2, 1);
    ASSERT_EQ(eAStar::kFound, search->step(100));
    EXPECT_EQ((std::vector<uint16_t>{3, 6, 7, 8}), trace);  // (0,1) (0,2) (1,2) (2,2)
    EXPECT_EQ(4, search->foundCost());
    using P = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ((P{{2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}), astarPairs(astarReadBack(*search)));
  }
}
