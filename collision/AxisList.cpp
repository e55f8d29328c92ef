#include "collision/AxisList.h"

#include <climits>
#include <cstddef>
#include <iostream>

#include "collision/ALBox.h"
#include "core/error.h"
#include "core/io/Archive.h"
#include "core/lang/TArray.h"
#include "scene/Node.h"

int32_t eAABBCoord::moveCount = 0;
int32_t eAABBCoord::swapCount = 0;

namespace {

constexpr float kGuardValue = 1e15f;
constexpr int32_t kHeadCode = -1;  // a max end point of no box
constexpr int32_t kTailCode = -2;  // a min end point of no box

// The end point a code names on an axis of the table's box.
eAABBCoord& coordOf(eALBox* box, uint8_t axis, int32_t code) {
  eAABBInterval& iv = box->_intervals[axis];
  return (code & 1) ? iv.max : iv.min;
}

// A checked archive link (see AxisList::checkLinks) as an end point code.
int32_t codeOfLink(int32_t link) {
  if (link == -1) return kHeadCode;
  if (link == 1) return kTailCode;
  return link < 0 ? 2 * (-link - 2) : 2 * (link - 2) + 1;
}

}  // namespace

void eAABBCoord::moveTo(float x) {
  if (x == value) return;
  if (!list) {
    // Not in a list (the box left the scene, perhaps from a handler of this move).
    value = x;
    return;
  }
  ++moveCount;
  // Moving left passes equal values, moving right does not, so the end point
  // comes to rest before the values equal to x that it meets.
  bool left = false;
  while (list && list->walk(*this, x, left)) {
  }
  value = x;
}

void ePairRow::store(int32_t low, uint8_t bits) {
  uint8_t& byte = bytes[low >> 1];
  const int shift = low & 1;
  const bool was = ((byte >> shift) & eALBox::OVERLAP_ALL) != 0, is = (bits & eALBox::OVERLAP_ALL) != 0;
  byte = uint8_t((byte & ~(0x55 << shift)) | ((bits & 0x55) << shift));
  stored = stored + uint32_t(is) - uint32_t(was);
}

bool AxisList::walk(eAABBCoord& c, float x, bool& left) {
  // A handler may have moved, removed or re-entered boxes (this one
  // included) since the last call: everything is read afresh.
  settle();
  const int32_t code = codeOf(c), mine = c.owner;
  Edge* const e = _edges.data();
  int32_t* const at = _at.data();
  const int32_t last = int32_t(_edges.size()) - 2;  // the last place before the tail guard
  int32_t i = at[code];
  int32_t swaps = 0;
  // A pass of two boxes linked on every axis, the higher one storing no
  // overlap bits, compares their places on the other two axes; any other
  // reads the pair's record.
  const ePairRow* const rows = _rows.items;
  const int32_t* const atB = _lists[(_axis + 1) % 3]._at.data();
  const int32_t* const atC = _lists[(_axis + 2) % 3]._at.data();
  const bool plain = !rows[mine].partial;
  const int32_t bMin = plain ? atB[2 * mine] : 0, bMax = plain ? atB[2 * mine + 1] : 0;
  const int32_t cMin = plain ? atC[2 * mine] : 0, cMax = plain ? atC[2 * mine + 1] : 0;
  const uint8_t others = uint8_t(eALBox::OVERLAP_ALL & ~(eALBox::OVERLAP_X << (2 * _axis)));
  auto quiet = [&](int32_t other) {
    const int32_t high = mine > other ? mine : other, low = mine > other ? other : mine;
    const ePairRow& row = rows[high];
    if (!row.holds(low)) return true;  // no record: the pass changes nothing
    if (plain && row.stored == 0 && !rows[other].partial) {
      const int32_t* b = atB + 2 * other;
      const int32_t* d = atC + 2 * other;
      return ((bMin < b[1]) ^ (b[0] < bMax)) || ((cMin < d[1]) ^ (d[0] < cMax));
    }
    // This axis's bit reads the moving end point's old place: left out.
    return (pairBits(mine, other) & others) != others;
  };
  // One neighbour at a time, each passed end point written back at once; the
  // moving one's own entry is written when it rests, or before a handler
  // runs, at the value of the end point it passed last.
  auto rest = [&](float value) {
    e[i] = {value, code};
    at[code] = i;
    eAABBCoord::swapCount += swaps;
  };
  auto passed = [&](const Edge& n) {
    if (((n.code ^ code) & 1) == 0) return true;
    ++swaps;
    const int32_t other = n.owner();
    if (other == mine || quiet(other)) return true;
    rest(n.value);
    c.value = n.value;  // between its neighbours while handlers look
    overlapChanged(mine, other);
    return false;
  };
  if (i > 1 && (x < e[i - 1].value || (left && x == e[i - 1].value))) {
    left = true;
    do {
      const Edge n = e[i - 1];
      e[i] = n;
      at[n.code] = i;
      --i;
      if (!passed(n)) return true;
    } while (i > 1 && x <= e[i - 1].value);
  } else {
    while (i < last && e[i + 1].value < x) {
      const Edge n = e[i + 1];
      e[i] = n;
      at[n.code] = i;
      ++i;
      if (!passed(n)) return true;
    }
  }
  rest(x);
  return false;
}

uint8_t AxisList::pairBits(int32_t a, int32_t b, bool overlapOnly) const {
  const int32_t high = a > b ? a : b, low = a > b ? b : a;
  if (high >= _rows.count) return 0;
  const ePairRow& row = _rows.items[high];
  if (!row.holds(low)) return 0;
  // A row storing no overlap bits is not read for them.
  const uint8_t mask = overlapOnly ? eALBox::OVERLAP_ALL : 0x55;
  uint8_t bits = overlapOnly && row.stored == 0 ? 0 : uint8_t((row.bytes[low >> 1] >> (low & 1)) & mask);
  for (int32_t axis = 0; axis < 3; ++axis) {
    const AxisList& list = _lists[axis];
    if (list.holds(a) && list.holds(b) && list.ordersOverlap(a, b)) bits ^= uint8_t(eALBox::OVERLAP_X << (2 * axis));
  }
  return bits;
}

void AxisList::flipOrderBits(int32_t index) {
  if (!holds(index)) return;
  const uint8_t bit = uint8_t(eALBox::OVERLAP_X << (2 * _axis));
  for (int32_t other = 0; other < _rows.count; ++other) {
    if (other == index || !holds(other) || !ordersOverlap(index, other)) continue;
    const int32_t high = index > other ? index : other, low = index > other ? other : index;
    ePairRow& row = _rows.items[high];
    if (row.holds(low)) row.flip(low, bit);
  }
}

void AxisList::overlapChanged(int32_t mine, int32_t other) const {
  const uint8_t now = pairBits(mine, other);
  const uint8_t old = uint8_t(now ^ (eALBox::OVERLAP_X << (2 * _axis)));
  eALBox* a = _boxes[mine];
  eALBox* b = _boxes[other];
  if (mine > other)
    a->overlapFlipped(b, old, now);
  else
    b->overlapFlipped(a, old, now);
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
    int32_t p = 0, n = 0;
    if (list) list->linkCodes(*this, p, n);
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

void eAABBInterval::move(float lo, float hi) {
  min.moveTo(lo);
  max.moveTo(hi);
}

void eAABBInterval::unlink() {
  if (min.list) min.list->remove(*this);
}

void eAABBInterval::linkAround(eAABBInterval& other) { other.min.list->insertAround(*this, other); }

void eAABBInterval::serialize(eArchive& ar, eALBox* box) {
  min.serialize(ar, box);
  max.serialize(ar, box);
}

AxisList::AxisList(uint8_t axis, TArray<eALBox*>& boxes, TArray<ePairRow>& rows, const AxisList* lists)
    : _axis(axis), _boxes(boxes), _rows(rows), _lists(lists), _edges{{-kGuardValue, kHeadCode}, {kGuardValue, kTailCode}} {}

AxisList::~AxisList() {
  if (countCoords() > 0) check("removeGuards");
}

void AxisList::growPlaces(int32_t code) {
  if (size_t(code) >= _at.size()) _at.resize(size_t(code) + 1, -1);
}

void AxisList::renumber(size_t from) const {
  for (size_t i = from; i + 1 < _edges.size(); ++i) _at[size_t(_edges[i].code)] = int32_t(i);
}

void AxisList::insert(eAABBInterval& iv) {
  settle();
  const int32_t mine = iv.min.owner;
  growPlaces(codeOf(iv.max));
  _rows[mine].partial = 1;
  const uint8_t bit = uint8_t(eALBox::OVERLAP_X << (2 * _axis));
  const uint8_t others = uint8_t(eALBox::OVERLAP_ALL & ~bit);
  // Out of this list until it rests, the box keeps its pairs' bits of this
  // axis in the records: a pass that cannot begin or end full overlap flips
  // the stored bit at once, and linking combines them with the order again
  // (flipOrderBits). The others wait for the interval to be linked.
  std::vector<Pass> eventful;
  auto pass = [&](int32_t other) {
    ++eAABBCoord::swapCount;
    const int32_t high = mine > other ? mine : other, low = mine > other ? other : mine;
    if (other == mine || high >= _rows.count || !_rows[high].holds(low)) return;
    eALBox* box = _boxes[other];
    if (box && (pairBits(mine, other) & others) == others)
      eventful.push_back({box, other, box->_entry});
    else
      _rows[high].flip(low, bit);
  };
  // The min passes every end point up to its value, the max then every min
  // up to its own; both rest after the equal values they meet.
  size_t i = 1;
  for (; i + 1 < _edges.size() && _edges[i].value <= iv.min.value; ++i) pass(_edges[i].owner());
  const size_t atMin = i;
  for (; i + 1 < _edges.size() && _edges[i].value <= iv.max.value; ++i)
    if (!_edges[i].isMax()) pass(_edges[i].owner());
  _edges.insert(_edges.begin() + std::ptrdiff_t(i), {iv.max.value, codeOf(iv.max)});
  _edges.insert(_edges.begin() + std::ptrdiff_t(atMin), {iv.min.value, codeOf(iv.min)});
  renumber(atMin);
  iv.min.list = iv.max.list = this;
  flipOrderBits(mine);
  if (!eventful.empty()) replay(_boxes[mine], eventful);
}

void AxisList::replay(eALBox* mine, const std::vector<Pass>& passes) {
  // Each pass flips the pair's stored bit, with the handlers of the full
  // overlap it begins or ends. A box the handlers took out (or out and in
  // again, under a new entry) has no pass left; once the inserted box is
  // out, neither has any other.
  const uint8_t bit = uint8_t(eALBox::OVERLAP_X << (2 * _axis));
  // In its slot, the box is alive.
  auto entered = [&](const eALBox* box, int32_t index, uint32_t entry) {
    return index >= 0 && index < _boxes.count && _boxes[index] == box && box->_entry == entry;
  };
  const int32_t index = mine->_index;
  const uint32_t entry = mine->_entry;
  for (const Pass& p : passes) {
    if (!entered(mine, index, entry) || !mine->_intervals[_axis].isLinked()) return;
    const int32_t other = p.index;
    if (!entered(p.box, other, p.entry) || !holds(other)) continue;
    const int32_t high = index > other ? index : other, low = index > other ? other : index;
    const uint8_t old = pairBits(index, other), now = uint8_t(old ^ bit);
    _rows[high].flip(low, bit);
    if ((old & eALBox::OVERLAP_ALL) == eALBox::OVERLAP_ALL || (now & eALBox::OVERLAP_ALL) == eALBox::OVERLAP_ALL)
      _boxes[high]->overlapFlipped(_boxes[low], old, now);
  }
}

void AxisList::insertAround(eAABBInterval& iv, const eAABBInterval& other) {
  settle();
  growPlaces(codeOf(iv.max));
  // One end point after the other, as linking each before its neighbour does:
  // the max goes after other's max as it stands once the min is in.
  const size_t atMin = size_t(placeOf(other.min));
  _edges.insert(_edges.begin() + std::ptrdiff_t(atMin), {iv.min.value, codeOf(iv.min)});
  renumber(atMin);
  const size_t atMax = size_t(placeOf(other.max)) + 1;
  _edges.insert(_edges.begin() + std::ptrdiff_t(atMax), {iv.max.value, codeOf(iv.max)});
  renumber(atMax);
  iv.min.list = iv.max.list = this;
  flipOrderBits(iv.min.owner);
}

void AxisList::remove(eAABBInterval& iv) {
  // A box that keeps its index keeps its records' value out of the list.
  const int32_t owner = iv.min.owner;
  if (owner >= 0 && owner < _boxes.count && _boxes[owner]) flipOrderBits(owner);
  _at[size_t(codeOf(iv.min))] = _at[size_t(codeOf(iv.max))] = -1;
  _dropped += 2;
  iv.min.list = iv.max.list = nullptr;
}

void AxisList::compact() const {
  // An end point is still in the list where the place table points at it.
  size_t kept = 1;
  for (size_t i = 1; i + 1 < _edges.size(); ++i) {
    const Edge e = _edges[i];
    if (_at[size_t(e.code)] == int32_t(i)) _edges[kept++] = e;
  }
  _edges[kept++] = _edges.back();
  _edges.resize(kept);
  _dropped = 0;
  renumber(1);
}

void AxisList::releaseAll() {
  settle();
  std::vector<Edge> kept{_edges.front()};
  for (size_t i = 1; i + 1 < _edges.size(); ++i) {
    const Edge& e = _edges[i];
    eALBox* box = e.owner() < _boxes.count ? _boxes[e.owner()] : nullptr;
    eAABBCoord* c = box ? &coordOf(box, _axis, e.code) : nullptr;
    if (c && c->list == this) {
      c->list = nullptr;
      _at[size_t(e.code)] = -1;
    } else {
      kept.push_back(e);  // of no box of the table: the check on destruction sees it
    }
  }
  kept.push_back(_edges.back());
  _edges.swap(kept);
  renumber(1);
}

void AxisList::check(const char* title) const {
  settle();
  const TArray<eALBox*>& boxes = _boxes;
  auto nameOf = [&](const Edge& e) {
    eALBox* box = e.owner() >= 0 && e.owner() < boxes.count ? boxes[e.owner()] : nullptr;
    return box && box->_node ? box->_node->_name.c_str() : "";
  };
  for (size_t i = 1; i + 1 < _edges.size(); ++i) {
    const Edge& e = _edges[i];
    if (size_t(e.code) < _at.size() && _at[size_t(e.code)] == int32_t(i)) continue;
    std::cout << std::endl;
    errorAt("AxisList", 199)("%s: cycle in axis list: %s / %s", title ? title : "???", nameOf(e), nameOf(_edges[i - 1]));
  }
}

eALBox* AxisList::findBox(int32_t index) const {
  settle();
  for (size_t i = 1; i + 1 < _edges.size(); ++i)
    if (_edges[i].owner() == index) return _boxes[index];
  return nullptr;
}

void AxisList::linkCodes(const eAABBCoord& c, int32_t& prev, int32_t& next) const {
  settle();
  auto link = [](const Edge& e) {
    if (e.code == kHeadCode) return -1;
    if (e.code == kTailCode) return 1;
    return e.isMax() ? e.owner() + 2 : -(e.owner() + 2);
  };
  const size_t i = size_t(placeOf(c));
  prev = link(_edges[i - 1]);
  next = link(_edges[i + 1]);
}

void AxisList::checkLinks(const eAABBCoord& c, int32_t code, const char* file) const {
  for (const int32_t link : {c.storedPrev, c.storedNext}) {
    if (link == -1 || link == 1) continue;
    const int64_t index = link < 0 ? -int64_t(link) - 2 : int64_t(link) - 2;
    if (link == 0 || index >= _boxes.count || !_boxes[int32_t(index)])
      E_ARCHIVE_FATAL("%s: AxisList::resolveLinks(): link %i names no box.", file, link);
  }
  // The array's codes and the walks rely on an end point naming its own box and kind.
  if (codeOf(c) != code || c.axis != _axis)
    E_ARCHIVE_FATAL("%s: AxisList::resolveLinks(): end point %i of box %i on axis %i reads as %i of box %i on axis %i.",
                    file, int(code & 1), int(code >> 1), int(_axis), int(c.isMax), int(c.owner), int(c.axis));
}

void AxisList::relink(int32_t expected, const char* file) {
  settle();
  // The stored links as the lists once held them: an end point stored with
  // the head guard before it becomes the head's next, the last one read
  // winning, and likewise the tail's previous. From the head every step must
  // lead to an end point whose stored previous is where the step started,
  // through exactly the table's end points to the tail.
  int32_t headNext = kTailCode, tailPrev = kHeadCode;
  for (int32_t index = 0; index < _boxes.count; ++index) {
    eALBox* box = _boxes[index];
    if (!box) continue;
    for (int32_t code = 2 * index; code <= 2 * index + 1; ++code) {
      const eAABBCoord& c = coordOf(box, _axis, code);
      if (codeOfLink(c.storedPrev) == kHeadCode) headNext = code;
      if (codeOfLink(c.storedNext) == kTailCode) tailPrev = code;
    }
  }
  auto nextOf = [&](int32_t code) {
    return code == kHeadCode ? headNext : codeOfLink(coordOf(_boxes[code >> 1], _axis, code).storedNext);
  };
  auto prevOf = [&](int32_t code) {
    if (code == kHeadCode) return INT_MIN;
    return code == kTailCode ? tailPrev : codeOfLink(coordOf(_boxes[code >> 1], _axis, code).storedPrev);
  };
  std::vector<Edge> order{_edges.front()};
  int32_t at = kHeadCode, steps = 0;
  while (at != kTailCode && steps <= expected) {
    const int32_t next = nextOf(at);
    if (prevOf(next) != at) break;
    at = next;
    ++steps;
    if (at != kTailCode) order.push_back({coordOf(_boxes[at >> 1], _axis, at).value, at});
  }
  if (at != kTailCode || steps != expected + 1)
    E_ARCHIVE_FATAL("%s: relinkAxisLists(): broken axis list %i.", file, int(_axis));
  // Moves step by comparing values: a list out of order, or with a NaN that
  // no comparison places or a value beyond the guards, would lose overlaps
  // for good.
  for (size_t i = 1; i < order.size(); ++i)
    if (!(order[i].value >= order[i - 1].value) || !(order[i].value < kGuardValue))
      E_ARCHIVE_FATAL("%s: relinkAxisLists(): axis list %i out of order.", file, int(_axis));
  order.push_back(_edges.back());
  _edges.swap(order);
  for (size_t i = 1; i + 1 < _edges.size(); ++i) {
    growPlaces(_edges[i].code);
    coordOf(_boxes[_edges[i].owner()], _axis, _edges[i].code).list = this;
  }
  renumber(1);
}

void AxisList::merge(const std::vector<eAABBCoord*>& sorted) {
  settle();
  std::vector<Edge> merged;
  merged.reserve(_edges.size() + sorted.size());
  merged.push_back(_edges.front());
  size_t i = 1;
  for (eAABBCoord* c : sorted) {
    for (; i + 1 < _edges.size() && _edges[i].value <= c->value; ++i) merged.push_back(_edges[i]);
    merged.push_back({c->value, codeOf(*c)});
    growPlaces(codeOf(*c));
    c->list = this;
  }
  for (; i < _edges.size(); ++i) merged.push_back(_edges[i]);
  _edges.swap(merged);
  renumber(1);
}
