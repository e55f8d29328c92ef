#pragma once
// The sweep-and-prune lists of the collision boxes: per axis one doubly linked
// list of interval end points sorted by value between two guards. Whenever an
// end point steps past an end point of the opposite kind of another box, that
// pair's overlap bit on this axis flips.
#include <cstdint>

class eArchive;
class eALBox;
template <class T>
class TArray;

struct eAABBCoord {
  eAABBCoord* next = nullptr;  // towards the tail
  eAABBCoord* prev = nullptr;  // towards the head
  float value = 0;
  int16_t owner = -1;  // box index; -1 for guards and fresh end points
  uint8_t isMax = 0;
  uint8_t axis = 0;
  // The links as stored in an archive, until the manager resolves them.
  int32_t storedPrev = 0;
  int32_t storedNext = 0;

  // Gives the end point a new value and moves it to its sorted place.
  void moveTo(float x, TArray<eALBox*>& boxes);
  // The overlap bookkeeping of passing another end point.
  void swap(const eAABBCoord& other, TArray<eALBox*>& boxes) const;
  // Joins the neighbours to each other; no overlap bookkeeping.
  void unlink();
  void linkBefore(eAABBCoord* n);
  // Trade places with the previous or next end point (neither a guard).
  void passPrev();
  void passNext();
  // Stored links: head guard -1, tail guard 1, min end point -(owner + 2), max owner + 2.
  // box: the owning box, stored by reference in archives before version 129.
  void serialize(eArchive& ar, eALBox* box);
  int32_t linkCode(const eAABBCoord* link) const;

  static int32_t moveCount;
  static int32_t swapCount;
};

struct eAABBInterval {
  eAABBCoord min;
  eAABBCoord max;

  eAABBInterval() { max.isMax = 1; }
  eAABBInterval(const eAABBInterval&) = delete;
  eAABBInterval& operator=(const eAABBInterval&) = delete;
  ~eAABBInterval() { unlink(); }

  void set(float lo, float hi, uint8_t axis);
  void move(float lo, float hi, TArray<eALBox*>& boxes);
  void unlink();
  // Links the min end point just before other's min and the max end point
  // just after other's max, without overlap bookkeeping.
  void linkAround(eAABBInterval& other);
  bool isLinked() const { return min.prev != nullptr; }
  void serialize(eArchive& ar, eALBox* box);
};

class AxisList {
 public:
  // boxes is the manager's box table, which the end points' owners index.
  AxisList(uint8_t axis, TArray<eALBox*>& boxes);
  AxisList(const AxisList&) = delete;
  AxisList& operator=(const AxisList&) = delete;
  ~AxisList();

  // Links a box's interval in at its sorted place, toggling the pairs it passes.
  void insert(eAABBInterval& iv);
  // Fatal on a broken back link.
  void check(const char* title) const;
  int32_t countCoords() const;
  // The table's box of that index when one of its end points is in this list.
  eALBox* findBox(int32_t index) const;
  // Fatal unless the list is one chain through exactly `expected` end points.
  void verify(int32_t expected) const;
  // Turns the stored links of the end point into pointers after a load.
  void resolveLinks(eAABBCoord& e);

  eAABBCoord* head() const { return _head; }
  eAABBCoord* tail() const { return _tail; }

 private:
  uint8_t _axis;
  TArray<eALBox*>& _boxes;
  eAABBCoord* _head;
  eAABBCoord* _tail;
};
