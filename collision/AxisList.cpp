#include "collision/AxisList.h"

#include <iostream>

#include "collision/ALBox.h"
#include "core/error.h"
#include "core/io/Archive.h"
#include "core/lang/TArray.h"
#include "scene/Node.h"

int32_t eAABBCoord::moveCount = 0;
int32_t eAABBCoord::swapCount = 0;

static constexpr float kGuardValue = 1e15f;

void eAABBCoord::swap(const eAABBCoord& other, TArray<eALBox*>& boxes) const {
  ++swapCount;
  if (owner == other.owner) return;  // a box never overlaps itself
  eALBox* a = boxes[owner];
  eALBox* b = boxes[other.owner];
  if (owner > other.owner)
    a->toggleOverlap(b, axis);
  else
    b->toggleOverlap(a, axis);
}

void eAABBCoord::unlink() {
  if (prev) prev->next = next;
  if (next) next->prev = prev;
  prev = next = nullptr;
}

void eAABBCoord::linkBefore(eAABBCoord* n) {
  prev = n->prev;
  next = n;
  n->prev->next = this;
  n->prev = this;
}

void eAABBCoord::passPrev() {
  eAABBCoord* n = prev;
  eAABBCoord* before = n->prev;
  eAABBCoord* after = next;
  before->next = this;
  prev = before;
  next = n;
  n->prev = this;
  n->next = after;
  after->prev = n;
}

void eAABBCoord::passNext() {
  eAABBCoord* n = next;
  eAABBCoord* before = prev;
  eAABBCoord* after = n->next;
  before->next = n;
  n->prev = before;
  n->next = this;
  prev = n;
  next = after;
  after->prev = this;
}

void eAABBCoord::moveTo(float x, TArray<eALBox*>& boxes) {
  if (x == value) return;
  if (!prev) {
    // Not in a list (the box left the scene, perhaps from a handler of this move).
    value = x;
    return;
  }
  ++moveCount;
  // One neighbour at a time, the list in order after every step: a pass may
  // run "untouch" handlers, which can move or remove boxes, this one included.
  // Moving left passes equal values, moving right does not, so the end point
  // comes to rest before the values equal to x that it meets.
  bool left = false;
  for (;;) {
    eAABBCoord* n;
    if (prev->prev && (x < prev->value || (left && x == prev->value))) {
      n = prev;
      passPrev();
      left = true;
    } else if (next->next && next->value < x) {
      n = next;
      passNext();
    } else {
      break;
    }
    value = n->value;  // between its neighbours while handlers look
    if (n->isMax != isMax) swap(*n, boxes);
    if (!prev) break;  // a handler took the box out of the lists
  }
  value = x;
}

int32_t eAABBCoord::linkCode(const eAABBCoord* link) const {
  if (link->owner < 0) return link->isMax ? -1 : 1;  // head guard is a max, tail guard a min
  return link->isMax ? link->owner + 2 : -(link->owner + 2);
}

void eAABBCoord::serialize(eArchive& ar, eALBox* box) {
  ar.serialize(value);
  if (ar.version() >= 129) {
    ar.serialize(owner);
  } else {
    // The box is being read: no count may be taken on it here.
    eObject* stored = box;
    ar.serializeObjectUncounted(&stored);
    if (ar.isLoading()) {
      eALBox* owning = eKindCast<eALBox>(stored);
      if (stored && !owning) E_ARCHIVE_FATAL("%s: an end point of no box.", ar.displayName());
      owner = owning ? int16_t(owning->_index) : int16_t(-1);
    }
  }
  ar.serialize(isMax);
  ar.serialize(axis);
  if (ar.isLoading()) {
    ar.serialize(storedPrev);
    ar.serialize(storedNext);
  } else {
    int32_t p = prev ? linkCode(prev) : 0;
    int32_t n = next ? linkCode(next) : 0;
    ar.serialize(p);
    ar.serialize(n);
  }
}

void eAABBInterval::set(float lo, float hi, uint8_t axis) {
  min.value = lo;
  min.axis = axis;
  min.isMax = 0;
  max.value = hi;
  max.axis = axis;
  max.isMax = 1;
}

void eAABBInterval::move(float lo, float hi, TArray<eALBox*>& boxes) {
  min.moveTo(lo, boxes);
  max.moveTo(hi, boxes);
}

void eAABBInterval::unlink() {
  max.unlink();
  min.unlink();
}

void eAABBInterval::linkAround(eAABBInterval& other) {
  min.linkBefore(&other.min);
  max.linkBefore(other.max.next);
}

void eAABBInterval::serialize(eArchive& ar, eALBox* box) {
  min.serialize(ar, box);
  max.serialize(ar, box);
}

AxisList::AxisList(uint8_t axis, TArray<eALBox*>& boxes) : _axis(axis), _boxes(boxes), _head(new eAABBCoord), _tail(new eAABBCoord) {
  _head->value = -kGuardValue;
  _head->isMax = 1;
  _head->axis = axis;
  _tail->value = kGuardValue;
  _tail->axis = axis;
  _head->next = _tail;
  _tail->prev = _head;
}

AxisList::~AxisList() {
  if (_head->next != _tail) {
    check("removeGuards");
    // The boxes outlive the lists: no end point may point at a freed guard.
    _head->next->prev = nullptr;
    _tail->prev->next = nullptr;
  }
  delete _head;
  delete _tail;
}

void AxisList::insert(eAABBInterval& iv) {
  TArray<eALBox*>& boxes = _boxes;
  eAABBCoord* n = _head->next;
  while (n->next && n->value <= iv.min.value) {
    iv.min.swap(*n, boxes);
    n = n->next;
  }
  iv.min.linkBefore(n);
  while (n->next && n->value <= iv.max.value) {
    if (!n->isMax) iv.max.swap(*n, boxes);
    n = n->next;
  }
  iv.max.linkBefore(n);
}

void AxisList::verify(int32_t expected) const {
  // One simple chain from guard to guard through exactly the expected end points.
  int32_t n = 0;
  const eAABBCoord* e = _head;
  while (e != _tail && n <= expected) {
    if (!e->next || e->next->prev != e) break;
    e = e->next;
    ++n;
  }
  if (e != _tail || n != expected + 1) E_ARCHIVE_FATAL("relinkAxisLists(): broken axis list %i.", int(_axis));
}

int32_t AxisList::countCoords() const {
  int32_t n = 0;
  for (const eAABBCoord* e = _head->next; e != _tail; e = e->next) ++n;
  return n;
}

eALBox* AxisList::findBox(int32_t index) const {
  for (const eAABBCoord* e = _head->next; e != _tail; e = e->next)
    if (e->owner == index) return _boxes[index];
  return nullptr;
}

void AxisList::check(const char* title) const {
  const TArray<eALBox*>& boxes = _boxes;
  for (const eAABBCoord* e = _head->next; e->next; e = e->next) {
    if (e->next->prev == e) continue;
    auto nameOf = [&](const eAABBCoord* c) {
      eALBox* box = c->owner >= 0 && c->owner < boxes.count ? boxes[c->owner] : nullptr;
      return box && box->_node ? box->_node->_name.c_str() : "";
    };
    std::cout << std::endl;
    errorAt("AxisList", 199)("%s: cycle in axis list: %s / %s", title ? title : "???", nameOf(e->next), nameOf(e));
  }
}

void AxisList::resolveLinks(eAABBCoord& e) {
  TArray<eALBox*>& boxes = _boxes;
  auto resolve = [&](int32_t code) -> eAABBCoord* {
    if (code == -1) return _head;
    if (code == 1) return _tail;
    const int64_t index = code < 0 ? -int64_t(code) - 2 : int64_t(code) - 2;
    if (code == 0 || index >= boxes.count || !boxes[index])
      E_ARCHIVE_FATAL("AxisList::resolveLinks(): link %i names no box.", code);
    eAABBInterval& iv = boxes[index]->_intervals[_axis];
    return code < 0 ? &iv.min : &iv.max;
  };
  e.prev = resolve(e.storedPrev);
  e.next = resolve(e.storedNext);
  if (e.prev == _head) _head->next = &e;
  if (e.next == _tail) _tail->prev = &e;
}
