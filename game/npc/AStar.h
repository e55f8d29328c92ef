#pragma once
// A* search (eAStar) over the four orthogonal neighbours of an NPC map's cells,
// time-sliced: start once, then step a bounded number of node expansions a tick
// until the goal is found or the open list runs dry, and read the cells back
// from the goal to the start (the read-back stops after columns x rows cells).
// Neighbours go in the order (c-1, r), (c, r-1), (c, r+1), (c+1, r); a step
// costs manhattan x (effective cost + 1). The heuristic is twice the manhattan
// distance: it finds a route quickly, not necessarily the cheapest one.
// step(budget) answers 1 found, 0 failed (start or goal blocked or off the
// grid, tested every call; nothing open), 2 budget used; a budget below 1 is 1.
// start makes new nodes when the map's grid changed. A map of more than 256
// columns or rows is fatal ("Enemy map too large !") at construction and on
// load.
//
// Nodes live in one array made with the node array's map, 12 bytes a cell with
// g in 20 bits and h in 10 (no wrap on 256 x 256 maps of cost 15) and a
// per-search stamp in place of zeroing every node; the search never allocates
// while it runs. The open list is an unrolled list of node-index blocks, each
// with an upper bound of its nodes' f (a decreased open node only lowers its f,
// so a stale bound holds), and takes nodes in exactly the order of the literal
// linked list sorted by f at insertion (newest first among equals; a node whose
// g drops keeps its place). That literal list stays available as the reference:
// useLiteralList selects it for the tests, the fuzz target and the benchmark
// (traceExpansions records the order). The cost model's four virtual calls are
// bound statically unless the object is of a subclass.
#include <cstdint>
#include <vector>

#include "core/lang/Object.h"

class eNPCMap;

class eAStar : public eRefCounter {
  E_DECLARE_CLASS(eAStar);

 public:
  // Results of step.
  static constexpr int32_t kFailed = 0;
  static constexpr int32_t kFound = 1;
  static constexpr int32_t kBudgetUsed = 2;

  // An empty search without map or nodes (archives create it).
  eAStar();
  // Fatal for a map of more than 256 columns or rows.
  explicit eAStar(eNPCMap* map);

  // The map as an uncounted reference, then goal and start cells (a byte
  // each). A loaded search has no open nodes: its next step fails.
  void serialize(eArchive& ar) override;

  // The cost model.
  virtual int32_t manhattan(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const;
  // 2 x manhattan to the goal.
  virtual int32_t heuristic(int32_t column, int32_t row) const;
  // manhattan x (effective cost of the target + 1).
  virtual int32_t stepCost(int32_t fromColumn, int32_t fromRow, int32_t toColumn, int32_t toRow) const;
  // Inside the grid, unmarked and not a wall.
  virtual bool isPassable(int32_t column, int32_t row) const;

  // Forgets the last search (every node) and opens the start cell. A map
  // whose grid changed since the nodes were made gets new nodes here.
  void start(int32_t startColumn, int32_t startRow, int32_t goalColumn, int32_t goalRow);
  // Expands at most max(budget, 1) nodes: kFound, kFailed (start or goal
  // blocked or off the grid, the grid resized since start, or nothing left
  // open) or kBudgetUsed.
  int32_t step(int32_t budget);
  // One cell of the found path a call, from the goal back: true while more
  // follow; the start cell comes with the final false. False at once when
  // nothing was found, and after columns x rows cells (a broken chain of
  // parents never loops).
  bool nextPathCell(int32_t& column, int32_t& row);

  eNPCMap* getMap() const { return _map; }
  bool isFound() const { return _foundFlag; }
  // g of the goal once found (the route's cost), else -1.
  int32_t foundCost() const;
  // Expansions since start, and how many of them took a closed node again.
  int32_t expansions() const { return _expansions; }
  int32_t reopenings() const { return _reopenings; }

  // Takes nodes through the literal sorted linked list instead of the blocks
  // (same order, slower); for the tests and the benchmark. Set before start.
  void useLiteralList(bool on) { _literal = on; }
  // Each expanded cell's index (column + row x columns) is appended here
  // while set; for order comparisons.
  void traceExpansions(std::vector<uint16_t>* trace) { _trace = trace; }

 private:
  // g bits 0-19, open bit 20, h bits 21-30, closed bit 31: wide enough for
  // any route over 256 x 256 cells of cost 15 and twice the widest manhattan
  // distance. A node whose stamp is not the search's counts as all zero.
  struct Node {
    uint8_t parentColumn;
    uint8_t parentRow;
    uint16_t stamp;
    uint32_t word;
    uint32_t next;  // literal list: the next open node's index

    int32_t g() const { return int32_t(word & kGMask); }
    int32_t h() const { return int32_t((word >> 21) & 1023); }
    int32_t f() const { return g() + h(); }
    bool open() const { return (word & kOpen) != 0; }
    bool closed() const { return (word & kClosed) != 0; }
  };
  static_assert(sizeof(Node) == 12, "twelve bytes a cell");
  static constexpr uint32_t kGMask = (1u << 20) - 1;
  static constexpr uint32_t kOpen = 1u << 20;
  static constexpr uint32_t kClosed = 1u << 31;
  static constexpr uint32_t kNone = 0xFFFFFFFFu;

  // A run of open node indices in list order, with an upper bound of their
  // f: a node's f only drops while it is open, so a stale bound holds.
  static constexpr int32_t kBlock = 32;
  struct Block {
    uint16_t items[kBlock];
    int32_t bound;
    int32_t next;
    uint8_t first, last;  // items[first, last)
  };

  void makeNodes();
  bool cellBlocked(int32_t column, int32_t row) const;
  template <bool kBase>
  void expand(uint32_t index);
  Node& touch(uint32_t index);
  void insertOpen(uint32_t index, int32_t f);
  bool openEmpty() const;
  uint32_t takeHead();
  int32_t newBlock();
  void freeBlock(int32_t b);

  eNPCMap* _map = nullptr;
  int32_t _columns = 0;
  int32_t _rows = 0;
  uint8_t _goalColumn = 0, _goalRow = 0, _startColumn = 0, _startRow = 0;
  bool _foundFlag = false;
  bool _literal = false;
  uint32_t _found = kNone;
  uint16_t _stamp = 0;
  int32_t _readBack = 0;
  int32_t _expansions = 0;
  int32_t _reopenings = 0;
  std::vector<Node> _nodes;
  uint32_t _literalHead = kNone;
  std::vector<Block> _blocks;
  std::vector<int32_t> _freeBlocks;
  int32_t _head = -1;
  int32_t _tail = -1;
  // At least every f inserted since the list was last empty.
  int32_t _highest = 0;
  std::vector<uint16_t>* _trace = nullptr;
};
