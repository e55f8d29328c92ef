#pragma once
// The sweep-and-prune lists of the collision boxes (AxisList: insert, remove,
// check, findBox, stored links; eAABBCoord, eAABBInterval: move, linkAround):
// per axis one array of interval end points (Edge: value, owner * 2 + isMax)
// sorted by value between two guards, with a place table by end-point code; an
// end point knows only its list (eAABBCoord::list, null: in none). A moving end
// point trades places with one array neighbour at a time; whenever it steps
// past an end point of the opposite kind of another box, that pair's overlap
// bit on this axis flips.
//
// A pair's overlap bit on an axis whose list holds both boxes is the order of
// their end points there (ordersOverlap: the parity the passes of opposite kind
// since insertion give) combined with the stored record (eALBox::_pairBits,
// reached through the manager's row table eCollisionMgr::_rows: syncRow
// wherever a slot or that storage changes), so a pass flips it without writing
// anything: the stored bits stay 0 while the records follow the lists, as they
// do from insertion on. getPairBits/setPairBits/pairRecords read and write the
// records' value (archives hold it); linking a box around its owner, unlinking
// a BULLET box and loading (relinkAxisLists) combine the records with the order
// (flipOrderBits), an insertion flips the stored bits of its passes while out
// of the list.
//
// A pass of the opposite kind compares the other box's places on the other two
// axes, or reads the pair's record when the higher box's row counts stored bits
// (ePairRow::stored) or either box is partly linked (partial, during its
// insertion), and only a pass that begins or ends full overlap calls
// eALBox::overlapFlipped, with the array in order and the moving end point
// between its neighbours, because it may run "untouch" handlers that move or
// remove boxes (the moving one included): the walk then starts afresh from
// wherever its end point is, and stops once it is in no list. Inserting a box
// shifts the array behind its end points; its passes that begin or end full
// overlap run their handlers once the interval is linked, in the walk's order,
// dropping boxes the handlers took out (known by eALBox::_entry, which changes
// with every index allocation). Removing a box only takes its end points out of
// the place table: the array drops them when it is next walked or read
// (settle), once for any number of removals. eALBox::overlapFlipped holds both
// boxes and begins no overlap on the second side once the first handler parted
// them. eALBox::setBounds counts the requests made of its box and moves all six
// end points again while a handler asked for a move meanwhile, so the box ends
// whole where the outermost request put it. Archives keep the linked form: an
// end point's stored links are its array neighbours; relinkAxisLists checks the
// stored links as the lists once resolved them (last claim of a guard wins, one
// chain through exactly the table's end points) and an end point that names
// another box, kind or axis ends the load, then builds the arrays in chain
// order. A manager that reads a scene, or dies, first drops the boxes its table
// still holds.
//
// Costs: a step reads the next array entry and writes two (the entry and the
// passed end point's place), all in the manager's arrays; a pass of the
// opposite kind reads the other box's places (the pair's record only in the
// cases above), and only a pass that begins or ends full overlap runs handlers.
// The place tables, arrays and row table stay in the second-level cache where
// the pair records (a quarter byte per pair) would not. An insertion's shift of
// the array is linear in the box count, like the insertion's walk; removals
// cost one settle for any number of them.
#include <cstddef>
#include <cstdint>
#include <vector>

class eArchive;
class eALBox;
class AxisList;
template <class T>
class TArray;

struct eAABBCoord {
  float value = 0;
  int16_t owner = -1;  // box index; -1 for guards and fresh end points
  uint8_t isMax = 0;
  uint8_t axis = 0;
  AxisList* list = nullptr;  // the list holding the end point; null: in none
  // The links as stored in an archive, until the manager rebuilds its lists.
  int32_t storedPrev = 0;
  int32_t storedNext = 0;

  // Gives the end point a new value and moves it to its sorted place.
  void moveTo(float x);
  // Stored links: head guard -1, tail guard 1, min end point -(owner + 2), max owner + 2.
  // box: the owning box, stored by reference in archives before version 129.
  void serialize(eArchive& ar, eALBox* box);

  static int32_t moveCount;
  static int32_t swapCount;
};

struct eAABBInterval {
  eAABBCoord min;
  eAABBCoord max;

  eAABBInterval() { max.isMax = 1; }
  eAABBInterval(const eAABBInterval&) = delete;
  eAABBInterval& operator=(const eAABBInterval&) = delete;

  void set(float lo, float hi, uint8_t axis);
  void move(float lo, float hi);
  // Takes both end points out of their list; no overlap bookkeeping.
  void unlink();
  // Links the min end point just before other's min and the max end point
  // just after other's max, without overlap bookkeeping.
  void linkAround(eAABBInterval& other);
  bool isLinked() const { return min.list != nullptr; }
  void serialize(eArchive& ar, eALBox* box);
};

// The pair records of the box of one index: the box's _pairBits storage (null
// and 0 for an empty slot). A pass reaches them through this table without
// loading the box.
struct ePairRow {
  uint8_t* bytes = nullptr;
  int32_t count = 0;
  // How many of the records hold stored overlap bits (see eALBox::_pairBits);
  // writes go through store and flip, which keep the count.
  uint32_t stored : 31 = 0;
  // The box is linked on some axes only (its insertion runs handlers).
  uint32_t partial : 1 = 0;

  // Writes the record with the partner of that lower index (its bits 0x55).
  void store(int32_t low, uint8_t bits);
  void flip(int32_t low, uint8_t bit) { store(low, uint8_t(((bytes[low >> 1] >> (low & 1)) ^ bit) & 0x55)); }
  bool holds(int32_t low) const { return (low >> 1) < count; }
};

class AxisList {
 public:
  // An entry of the array: the end point's value and which one it is,
  // owner * 2 + isMax (the head guard -1, the tail guard -2).
  struct Edge {
    float value;
    int32_t code;
    int32_t owner() const { return code >> 1; }
    bool isMax() const { return (code & 1) != 0; }
  };
  static int32_t codeOf(const eAABBCoord& c) { return c.owner * 2 + c.isMax; }

  // boxes is the manager's box table, which the end points' owners index,
  // rows the pair records of its boxes and lists the manager's three lists.
  AxisList(uint8_t axis, TArray<eALBox*>& boxes, TArray<ePairRow>& rows, const AxisList* lists);
  AxisList(const AxisList&) = delete;
  AxisList& operator=(const AxisList&) = delete;
  ~AxisList();

  // Links a box's interval in at its sorted place, toggling the pairs it passes.
  // The box's row is flagged (it is linked on some axes only meanwhile).
  // Handlers run once the interval is linked, for the passes that begin or
  // end full overlap in the order of the walk; whatever they change meets
  // the interval in its list, and passes of boxes they took out are dropped.
  void insert(eAABBInterval& iv);
  // eAABBInterval::linkAround of an interval of this list.
  void insertAround(eAABBInterval& iv, const eAABBInterval& other);
  void remove(eAABBInterval& iv);
  // Takes every end point of the table's boxes out, leaving the guards.
  void releaseAll();
  // Fatal on an end point whose place disagrees with the array.
  void check(const char* title) const;
  int32_t countCoords() const { return int32_t(edges().size()) - 2; }
  // The table's box of that index when one of its end points is in this list.
  eALBox* findBox(int32_t index) const;
  // The array, guards included, and an end point's place in it.
  const std::vector<Edge>& edges() const {
    settle();
    return _edges;
  }
  int32_t placeOf(const eAABBCoord& c) const { return _at[std::size_t(codeOf(c))]; }
  // The stored links of a linked end point: its neighbours in the array.
  void linkCodes(const eAABBCoord& c, int32_t& prev, int32_t& next) const;
  // After a load: fatal unless the stored links of the end point name guards
  // or end points of the table's boxes, and it is the end point of that code.
  // `file`: the archive read, for the message.
  void checkLinks(const eAABBCoord& c, int32_t code, const char* file) const;
  // Builds the array from the stored links of the table's boxes (checked),
  // fatal unless they chain through exactly the expected number of end points.
  void relink(int32_t expected, const char* file);
  // Whether both end points of the box of that index are in this list.
  bool holds(int32_t index) const {
    return std::size_t(2 * index + 1) < _at.size() && _at[std::size_t(2 * index)] >= 0;
  }
  // For two boxes held: whether their end points lie in overlapping order,
  // as the passes of opposite kind since the later one's insertion flip it
  // (each min before the other's max, or, for intervals turned inside out,
  // neither).
  bool ordersOverlap(int32_t a, int32_t b) const {
    const int32_t* at = _at.data();
    return ((at[2 * a] < at[2 * b + 1]) ^ (at[2 * b] < at[2 * a + 1])) == 0;
  }
  // The bits of the record of the pair of boxes of these indices (0 without
  // a record): the stored ones combined with the order on every axis holding
  // both; overlapOnly: the overlap bits only, without reading the records of
  // a row that stores none.
  uint8_t pairBits(int32_t a, int32_t b, bool overlapOnly = false) const;
  // Combines the stored bit of this axis of every pair of the box (held) with
  // the order: linking or unlinking a box then keeps its records' value.
  void flipOrderBits(int32_t index);
  // Merges the end points of new boxes, sorted by value and then by order of
  // entry, into the array after the equal values already there.
  void merge(const std::vector<eAABBCoord*>& sorted);
  // Calls met(a, b) once for each pair of boxes held here whose end points
  // lie in overlapping order on this axis and of which one at least is
  // marked (marked[index] >= 0), in one sweep of the array: linear in the
  // end points and the pairs overlapping on this axis.
  template <class Met>
  void sweepPairs(const std::vector<int32_t>& marked, Met met) const;

 private:
  friend struct eAABBCoord;
  // Moves c towards x until it rests or a handler has run; true: go on
  // (from wherever c is now).
  bool walk(eAABBCoord& c, float x, bool& left);
  // The handlers of a pass that began or ended full overlap, with the lists in order.
  void overlapChanged(int32_t mine, int32_t other) const;
  void growPlaces(int32_t code);
  void renumber(std::size_t from) const;
  // Drops the end points of removed boxes from the array, if there are any.
  void settle() const {
    if (_dropped) compact();
  }
  void compact() const;
  // The passes of an insertion that begin or end full overlap, made with the
  // interval linked; see insert.
  struct Pass {
    eALBox* box;  // known by its slot: it may have died meanwhile
    int32_t index;
    uint32_t entry;
  };
  void replay(eALBox* mine, const std::vector<Pass>& passes);

  uint8_t _axis;
  TArray<eALBox*>& _boxes;
  TArray<ePairRow>& _rows;
  const AxisList* _lists;
  // Head guard, end points by value, tail guard; with the end points of
  // removed boxes (no longer in _at) until settled.
  mutable std::vector<Edge> _edges;
  mutable std::vector<int32_t> _at;  // by end point code: its place in _edges, -1 when out
  mutable int32_t _dropped = 0;      // end points removed since the array was settled
};

template <class Met>
void AxisList::sweepPairs(const std::vector<int32_t>& marked, Met met) const {
  // Every pair overlapping in order meets at a min: at each one, the boxes
  // passed an odd number of times are open, and the pair is met with each
  // of them (checked against the order, which intervals turned inside out
  // can fail). An open box whose min is still ahead meets this box again
  // there if this one is still open then: only that meeting counts. Open
  // boxes are kept apart by mark, so an unmarked min meets only the marked.
  const std::vector<Edge>& all = edges();
  const int32_t* at = _at.data();
  std::vector<int32_t> open[2];  // unmarked, marked
  std::vector<int32_t> openAt(_at.size() / 2 + 1, -1);
  for (std::size_t i = 1; i + 1 < all.size(); ++i) {
    const int32_t owner = all[i].owner();
    const bool mark = std::size_t(owner) < marked.size() && marked[std::size_t(owner)] >= 0;
    if (!all[i].isMax())
      for (int32_t side = mark ? 0 : 1; side < 2; ++side)
        for (const int32_t other : open[side])
          if (other != owner && !(at[2 * other] > int32_t(i) && at[2 * owner + 1] > at[2 * other]) &&
              ordersOverlap(owner, other))
            met(owner, other);
    std::vector<int32_t>& list = open[mark ? 1 : 0];
    int32_t& slot = openAt[std::size_t(owner)];
    if (slot < 0) {
      slot = int32_t(list.size());
      list.push_back(owner);
    } else {
      openAt[std::size_t(list.back())] = slot;
      list[std::size_t(slot)] = list.back();
      list.pop_back();
      slot = -1;
    }
  }
}
