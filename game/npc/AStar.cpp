/*
 * Runs a time-sliced A* search over the NPC map's grid. start resets the per-cell nodes by moving
 * a stamp and opens the start cell. Each step call takes the lowest-f open node, expands its four
 * neighbours and closes it. nextPathCell then walks parent links back from the goal. The open list
 * is either a linked list threaded through the nodes' next fields or a chain of fixed-size blocks
 * of node indices, drawn from a pool with a free list; insertOpen, takeHead and openEmpty serve
 * both, chosen by _literal. makeNodes sizes nodes and blocks to the map's grid, and start and step
 * compare the grid with the one remembered.
 */
#include "game/npc/AStar.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <typeinfo>

#include "core/error.h"
#include "core/io/Archive.h"
#include "game/npc/NPCMap.h"

E_DEFINE_CLASS(eAStar, "eAStar", 0x012AB200, &eRefCounter::typeInfo, zeroFilled, noHandler)

eAStar::eAStar() = default;

eAStar::eAStar(eNPCMap* map) : _map(map) { makeNodes(); }

// Fatal above kMaxSide on either side; otherwise sizes every per-cell array to columns x rows and
// empties the open list, so every block index starts free.
void eAStar::makeNodes() {
  if (_map->getColumns() > eNPCMap::kMaxSide || _map->getRows() > eNPCMap::kMaxSide)
    E_FATAL("Enemy map too large !");
  _columns = _map->getColumns();
  _rows = _map->getRows();
  const size_t cells = size_t(_columns * _rows);
  // Stamp 0 marks every node stale once start moves the stamp to 1.
  _nodes.assign(cells, Node{0, 0, 0, 0, kNone});
  _stamp = 0;
  // Every block but the first and the last holds at least half a block.
  _blocks.assign(2 * cells / kBlock + 4, Block{});
  _freeBlocks.clear();
  _freeBlocks.reserve(_blocks.size());
  // Pushed highest first, so newBlock hands out block 0 first, then 1, and so on.
  for (int32_t b = int32_t(_blocks.size()) - 1; b >= 0; --b) _freeBlocks.push_back(b);
  _head = _tail = -1;
  // INT_MIN sends the first insertion down the append path without scanning any block.
  _highest = INT_MIN;
  _literalHead = kNone;
  _found = kNone;
  _foundFlag = false;
}

// Only the map pointer and the four cell bytes are stored; on load the nodes are rebuilt empty, so
// no search in progress survives.
void eAStar::serialize(eArchive& ar) {
  eRefCounter::serialize(ar);
  ar.serializePointer(_map);
  ar.serialize(_goalColumn);
  ar.serialize(_goalRow);
  ar.serialize(_startColumn);
  ar.serialize(_startRow);
  if (!ar.isLoading()) return;
  _expansions = _reopenings = 0;
  if (_map) {
    makeNodes();
  } else {
    _columns = _rows = 0;
    _nodes.clear();
    _blocks.clear();
    _freeBlocks.clear();
    _head = _tail = -1;
    _literalHead = kNone;
    _found = kNone;
    _foundFlag = false;
  }
}

int32_t eAStar::manhattan(int32_t x1, int32_t y1, int32_t x2, int32_t y2) const {
  return std::abs(x1 - x2) + std::abs(y1 - y2);
}

// Example: with the goal at (3, 4), cell (0, 0) has manhattan 7 and h 14.
int32_t eAStar::heuristic(int32_t column, int32_t row) const {
  return 2 * manhattan(column, row, _goalColumn, _goalRow);
}

int32_t eAStar::stepCost(int32_t fromColumn, int32_t fromRow, int32_t toColumn, int32_t toRow) const {
  // Example: moving from (1, 1) to (2, 1) onto a cell of effective cost 2 costs 1 x (2 + 1) = 3.
  return manhattan(fromColumn, fromRow, toColumn, toRow) * (_map->getCell(toColumn, toRow).effectiveCost() + 1);
}

bool eAStar::isPassable(int32_t column, int32_t row) const {
  return column >= 0 && column < _columns && row >= 0 && row < _rows && _map->getCell(column, row).isPassable();
}

bool eAStar::cellBlocked(int32_t column, int32_t row) const {
  // Only the upper edges are tested because the cells passed in are bytes; this tests walls, not
  // the isPassable marking.
  return column >= _columns || row >= _rows || _map->getCell(column, row).effectiveCost() == eMapCell::kWall;
}

int32_t eAStar::foundCost() const {
  return _foundFlag ? _nodes[size_t(_goalColumn + _goalRow * _columns)].g() : -1;
}

eAStar::Node& eAStar::touch(uint32_t index) {
  // A node stamped by an older search reads as zeroed: g and h 0, no parent, neither open nor
  // closed.
  Node& n = _nodes[index];
  if (n.stamp != _stamp) n = Node{0, 0, _stamp, 0, kNone};
  return n;
}

void eAStar::start(int32_t startColumn, int32_t startRow, int32_t goalColumn, int32_t goalRow) {
  _goalColumn = uint8_t(goalColumn);
  _goalRow = uint8_t(goalRow);
  _startColumn = uint8_t(startColumn);
  _startRow = uint8_t(startRow);
  _foundFlag = false;
  _found = kNone;
  _expansions = _reopenings = 0;
  // Without a map the cells are recorded but nothing is opened.
  if (!_map) return;
  if (_map->getColumns() != _columns || _map->getRows() != _rows) makeNodes();
  // A new stamp forgets every node; when the stamps run out the nodes are
  // zeroed once.
  if (++_stamp == 0) {
    for (Node& n : _nodes) n = Node{0, 0, 0, 0, kNone};
    _stamp = 1;
  }
  // Every block of the previous open list returns to the free pool before the new search inserts.
  while (_head >= 0) {
    const int32_t next = _blocks[size_t(_head)].next;
    freeBlock(_head);
    _head = next;
  }
  _tail = -1;
  _highest = INT_MIN;
  _literalHead = kNone;
  // A start off the grid leaves the list empty, so step reports kFailed.
  if (_startColumn >= _columns || _startRow >= _rows) return;
  const uint32_t index = uint32_t(_startColumn + _startRow * _columns);
  Node& n = touch(index);
  // g is 0, so f equals h: with start (0, 0) and goal (3, 4) the start enters with f 14.
  n.word = uint32_t(heuristic(_startColumn, _startRow) & 1023) << 21 | kOpen;
  insertOpen(index, n.f());
}

int32_t eAStar::step(int32_t budget) {
  if (_nodes.empty()) return kFailed;
  // A grid cut or grown since start would be read with the old one's rows.
  if (_map->getColumns() != _columns || _map->getRows() != _rows) return kFailed;
  if (cellBlocked(_startColumn, _startRow) || cellBlocked(_goalColumn, _goalRow)) return kFailed;
  const uint32_t goal = uint32_t(_goalColumn + _goalRow * _columns);
  // The cost model's virtual calls are bound statically unless a subclass
  // may have changed them: four neighbours cost twelve calls a node.
  const bool base = typeid(*this) == typeid(eAStar);
  for (int32_t count = 0;;) {
    if (openEmpty()) return kFailed;
    const uint32_t index = takeHead();
    // The goal counts as found when it leaves the list, not when a neighbour first reaches it;
    // _readBack restarts the path walk.
    if (index == goal) {
      _found = index;
      _foundFlag = true;
      _readBack = 0;
      return kFound;
    }
    if (base)
      expand<true>(index);
    else
      expand<false>(index);
    // Closed only after expand, which reads this node's g.
    Node& n = _nodes[index];
    n.word = (n.word & ~kOpen) | kClosed;
    ++_expansions;
    if (_trace) _trace->push_back(uint16_t(index));
    // count is already 1 here, so a budget of 0 or less still allows one expansion.
    if (++count >= budget) return kBudgetUsed;
  }
}

template <bool kBase>
void eAStar::expand(uint32_t index) {
  // index = column + row x columns: with 10 columns, index 43 is column 3, row 4.
  const int32_t c = int32_t(index) % _columns;
  const int32_t r = int32_t(index) / _columns;
  const int32_t g = _nodes[index].g();
  const int32_t around[4][2] = {{c - 1, r}, {c, r - 1}, {c, r + 1}, {c + 1, r}};
  for (const auto& at : around) {
    const int32_t nc = at[0], nr = at[1];
    // With kBase the qualified names skip virtual dispatch.
    if (kBase ? !eAStar::isPassable(nc, nr) : !isPassable(nc, nr)) continue;
    const int32_t g2 = g + (kBase ? eAStar::stepCost(c, r, nc, nr) : stepCost(c, r, nc, nr));
    const uint32_t ni = uint32_t(nc + nr * _columns);
    Node& m = touch(ni);
    // A node fresh this search is neither open nor closed and is always taken; a known node is
    // updated only when g2 is strictly lower.
    if ((m.open() || m.closed()) && m.g() <= g2) continue;
    m.parentColumn = uint8_t(c);
    m.parentRow = uint8_t(r);
    // g keeps its low 20 bits and h its low 10; the open and closed bits survive the rewrite.
    m.word = (m.word & (kOpen | kClosed)) | (uint32_t(g2) & kGMask) |
             uint32_t((kBase ? eAStar::heuristic(nc, nr) : heuristic(nc, nr)) & 1023) << 21;
    // A closed node reached more cheaply reopens and counts in _reopenings.
    if (m.closed()) {
      m.word &= ~kClosed;
      ++_reopenings;
    }
    // An already open node keeps its list place with a lower f, so block bounds stay valid upper
    // bounds.
    if (!m.open()) {
      m.word |= kOpen;
      insertOpen(ni, m.f());
    }
  }
}

bool eAStar::openEmpty() const { return _literal ? _literalHead == kNone : _head < 0; }

int32_t eAStar::newBlock() {
  // The pool is sized in makeNodes; running dry is fatal.
  if (_freeBlocks.empty()) E_FATAL("eAStar: open list blocks exhausted.");
  const int32_t b = _freeBlocks.back();
  _freeBlocks.pop_back();
  return b;
}

void eAStar::freeBlock(int32_t b) { _freeBlocks.push_back(b); }

void eAStar::insertOpen(uint32_t index, int32_t f) {
  if (_literal) {
    // Before the first node whose f is at least the new one's.
    uint32_t* link = &_literalHead;
    while (*link != kNone && _nodes[*link].f() < f) link = &_nodes[*link].next;
    _nodes[index].next = *link;
    *link = index;
    return;
  }
  // Above every f in the list: no block needs a look.
  int32_t last = _tail;
  // The walk leaves last at the final block visited, which is the tail when no block accepts the
  // node.
  for (int32_t b = f > _highest ? -1 : _head; b >= 0; last = b, b = _blocks[size_t(b)].next) {
    Block& k = _blocks[size_t(b)];
    // A block whose bound is under f holds only smaller f values and is passed over whole.
    if (k.bound < f) continue;
    int32_t highest = INT_MIN;
    for (int32_t i = k.first; i < k.last; ++i) {
      const int32_t fi = _nodes[k.items[i]].f();
      if (fi < f) {
        highest = std::max(highest, fi);
        continue;
      }
      // Insert before item i.
      if (k.last - k.first == kBlock) {
        // Full: the second half moves to a new block after this one.
        const int32_t nb = newBlock();
        Block& n = _blocks[size_t(nb)];
        Block& kk = _blocks[size_t(b)];
        constexpr int32_t half = kBlock / 2;
        std::memcpy(n.items, kk.items + half, sizeof(uint16_t) * half);
        n.first = 0;
        n.last = half;
        n.next = kk.next;
        kk.next = nb;
        if (_tail == b) _tail = nb;
        kk.last = half;
        // Both bounds are recomputed exactly from the halves before the new node raises one of
        // them.
        kk.bound = n.bound = INT_MIN;
        for (int32_t j = 0; j < half; ++j) {
          kk.bound = std::max(kk.bound, _nodes[kk.items[j]].f());
          n.bound = std::max(n.bound, _nodes[n.items[j]].f());
        }
        Block& into = i <= half ? kk : n;
        const int32_t at = i <= half ? i : i - half;
        std::memmove(into.items + at + 1, into.items + at, sizeof(uint16_t) * size_t(into.last - at));
        into.items[at] = uint16_t(index);
        ++into.last;
        into.bound = std::max(into.bound, f);
      } else if (k.last < kBlock && (k.first == 0 || k.last - i <= i - k.first)) {
        // The shorter shift: new nodes mostly land near the head.
        std::memmove(k.items + i + 1, k.items + i, sizeof(uint16_t) * size_t(k.last - i));
        k.items[i] = uint16_t(index);
        ++k.last;
        k.bound = std::max(k.bound, f);
      } else {
        // Items first..i-1 move one slot down, so the new node sits at i-1, just before the old
        // item i.
        std::memmove(k.items + k.first - 1, k.items + k.first, sizeof(uint16_t) * size_t(i - k.first));
        k.items[i - 1] = uint16_t(index);
        --k.first;
        k.bound = std::max(k.bound, f);
      }
      return;
    }
    // Every node here lies below f after all: the bound tightens.
    k.bound = highest;
  }
  // No block held an f at least this high, so the node goes to the very end and sets the new
  // maximum.
  _highest = f;
  // The tail block takes it if it has room at its end; otherwise a fresh block is linked after the
  // tail.
  if (last >= 0 && _blocks[size_t(last)].last < kBlock) {
    Block& k = _blocks[size_t(last)];
    k.items[k.last++] = uint16_t(index);
    k.bound = std::max(k.bound, f);
    return;
  }
  const int32_t nb = newBlock();
  Block& n = _blocks[size_t(nb)];
  n.items[0] = uint16_t(index);
  n.first = 0;
  n.last = 1;
  n.bound = f;
  n.next = -1;
  if (last >= 0)
    _blocks[size_t(last)].next = nb;
  else
    _head = nb;
  _tail = nb;
}

uint32_t eAStar::takeHead() {
  // Callers check openEmpty first; the head item has the lowest f.
  if (_literal) {
    const uint32_t index = _literalHead;
    _literalHead = _nodes[index].next;
    return index;
  }
  Block& k = _blocks[size_t(_head)];
  const uint32_t index = k.items[k.first++];
  // An emptied head block returns to the pool, so no block in the chain stays empty.
  if (k.first == k.last) {
    const int32_t next = k.next;
    freeBlock(_head);
    _head = next;
    if (_head < 0) _tail = -1;
  }
  return index;
}

bool eAStar::nextPathCell(int32_t& column, int32_t& row) {
  // _readBack caps the walk at one visit per cell.
  if (_found == kNone || _readBack >= _columns * _rows) return false;
  ++_readBack;
  column = int32_t(_found) % _columns;
  row = int32_t(_found) / _columns;
  // The start cell is returned together with false, which ends the walk.
  if (column == _startColumn && row == _startRow) return false;
  const Node& n = _nodes[_found];
  // Follows the parent recorded when this node's g was last lowered.
  _found = uint32_t(n.parentColumn + n.parentRow * _columns);
  return true;
}
