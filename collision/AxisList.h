#pragma once
// The sweep-and-prune lists of the collision boxes: per axis one array of
// interval end points sorted by value between two guards. A moving end point
// trades places with one neighbour at a time; whenever it steps past an end
// point of the opposite kind of another box, that pair's overlap bit on this
// axis flips.
//
// Costs: a step reads the next array entry and writes two (the entry and the
// passed end point's place), all in the manager's arrays; only a pass of the
// opposite kind reaches the higher box's pair records, and only a pass that
// begins or ends full overlap runs handlers. Inserting or removing a box
// shifts the array behind its end points (linear in the box count, like the
// insertion's walk and the removal's overlap scan).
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

// The pair records of the box of one index as the axis lists flip them: the
// box's _pairBits storage (null and 0 for an empty slot). A pass reaches its
// record through this table without loading the box.
struct ePairRow {
  uint8_t* bytes = nullptr;
  int32_t count = 0;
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
  // and rows the pair records of its boxes.
  AxisList(uint8_t axis, TArray<eALBox*>& boxes, const TArray<ePairRow>& rows);
  AxisList(const AxisList&) = delete;
  AxisList& operator=(const AxisList&) = delete;
  ~AxisList();

  // Links a box's interval in at its sorted place, toggling the pairs it passes.
  void insert(eAABBInterval& iv);
  // eAABBInterval::linkAround of an interval of this list.
  void insertAround(eAABBInterval& iv, const eAABBInterval& other);
  void remove(eAABBInterval& iv);
  // Takes every end point of the table's boxes out, leaving the guards.
  void releaseAll();
  // Fatal on an end point whose place disagrees with the array.
  void check(const char* title) const;
  int32_t countCoords() const { return int32_t(_edges.size()) - 2; }
  // The table's box of that index when one of its end points is in this list.
  eALBox* findBox(int32_t index) const;
  // The array, guards included, and an end point's place in it.
  const std::vector<Edge>& edges() const { return _edges; }
  int32_t placeOf(const eAABBCoord& c) const { return _at[std::size_t(codeOf(c))]; }
  // The stored links of a linked end point: its neighbours in the array.
  void linkCodes(const eAABBCoord& c, int32_t& prev, int32_t& next) const;
  // After a load: fatal unless the stored links of the end point name guards
  // or end points of the table's boxes, and it is the end point of that code.
  void checkLinks(const eAABBCoord& c, int32_t code) const;
  // Builds the array from the stored links of the table's boxes (checked),
  // fatal unless they chain through exactly the expected number of end points.
  void relink(int32_t expected);
  // Asks for the pair records that moving the linked end point c to x will
  // flip first, so that the walk finds them in cache. Reads only.
  void fetchPasses(const eAABBCoord& c, float x) const;
  // Merges the end points of new boxes, sorted by value and then by order of
  // entry, into the array after the equal values already there.
  void merge(const std::vector<eAABBCoord*>& sorted);

 private:
  friend struct eAABBCoord;
  // Moves c towards x until it rests or a handler has run; true: go on
  // (from wherever c is now).
  bool walk(eAABBCoord& c, float x, bool& left);
  // Flips the pair record of boxes mine and other on this axis when that
  // neither begins nor ends full overlap; false (nothing done) when it does,
  // and the flip must go through toggleOverlap with the lists in order.
  bool flipQuietly(int32_t mine, int32_t other) const;
  void toggle(int32_t mine, int32_t other) const;
  void growPlaces(int32_t code);
  void renumber(std::size_t from);

  // End points looked at ahead of one walk; a frame's walks are far shorter,
  // and records asked for much earlier than needed would only be evicted.
  static constexpr int32_t kFetchPasses = 64;

  uint8_t _axis;
  TArray<eALBox*>& _boxes;
  const TArray<ePairRow>& _rows;
  std::vector<Edge> _edges;  // head guard, end points by value, tail guard
  std::vector<int32_t> _at;  // by end point code: its place in _edges
};
