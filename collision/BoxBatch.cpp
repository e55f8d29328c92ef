// Many boxes entering the scene at once (a level's objects): one sort and one
// sweep per axis give exactly the lists, pair records and overlap lists that
// inserting them one after another gives, where each insertion walks the
// whole list (quadratic in the number of boxes). Many boxes leaving it (a
// level's teardown): one sweep finds the pairs in full overlap whose ends
// each box's scan of the whole box table would find.
#include <algorithm>
#include <climits>
#include <vector>

#include "collision/ALBox.h"
#include "collision/CollisionMgr.h"
#include "scene/Scene.h"

namespace {

bool isWhole(const eALBox* box) {
  for (const eAABBInterval& iv : box->_intervals)
    if (!(iv.min.value <= iv.max.value)) return false;
  return true;
}

// A new end point: order is twice the box's place in the batch, plus one for a max.
struct NewPoint {
  float value;
  int32_t order;
  eAABBCoord* coord;
};

// Handlers may drop nodes and their boxes: these live until the batch is
// over (one that nobody holds cannot be dropped).
TArray<eRef<eALBox>> holdAll(const TArray<eALBox*>& boxes) {
  TArray<eRef<eALBox>> held;
  for (eALBox* box : boxes)
    if (box->refCount() > 0) held.append(box);
  return held;
}

// A pass of the z insertion of the later box over an end point of the earlier one.
struct ZPass {
  int32_t later;  // place of the inserted box in the batch
  int32_t rank;   // place of the passed end point in the z list
  int16_t passed, inserted;
};

}  // namespace

void eALBox::addAllToManager(const TArray<eALBox*>& boxes) {
  eScene* scene = eScene::getCurrent();
  if (!scene) return;
  eCollisionMgr& mgr = scene->_collisionMgr;
  const TArray<eRef<eALBox>> held = holdAll(boxes);
  TArray<eALBox*> batch;
  auto flush = [&] {
    if (batch.count > 0) mgr.insertBoxes(batch);
    batch.clear();
  };
  for (eALBox* box : boxes) {
    if (box->isRegistered()) continue;
    if (box->_kind == BULLET || !isWhole(box)) {
      // A BULLET box takes its owner's records as they stand, and an interval
      // that is inside out (or not a number) is not placed by sorting.
      flush();
      box->addToManager();
      continue;
    }
    box->_scene = scene;  // a box listed twice enters once
    batch.append(box);
  }
  flush();
}

void eCollisionMgr::insertBoxes(const TArray<eALBox*>& batch) {
  for (eALBox* box : batch) {
    const int32_t index = allocateIndex(box);
    for (eAABBInterval& iv : box->_intervals) iv.min.owner = iv.max.owner = int16_t(index);
  }
  const int32_t slots = _boxes.count;
  std::vector<int32_t> place(size_t(slots), -1);  // place in the batch; -1: registered before
  for (int32_t i = 0; i < batch.count; ++i) place[size_t(batch[i]->_index)] = i;

  // An inserted end point comes to rest after every end point of equal value
  // already in the list, later boxes after earlier ones. The records of the
  // new boxes' pairs start at 0 and insertion leaves their stored bits so:
  // the order in the lists gives their overlap bits.
  std::vector<NewPoint> points;
  points.reserve(2 * size_t(batch.count));
  for (uint8_t axis = 0; axis < 3; ++axis) {
    points.clear();
    for (int32_t i = 0; i < batch.count; ++i) {
      eAABBInterval& iv = batch[i]->_intervals[axis];
      points.push_back({iv.min.value, 2 * i, &iv.min});
      points.push_back({iv.max.value, 2 * i + 1, &iv.max});
    }
    std::sort(points.begin(), points.end(), [](const NewPoint& p, const NewPoint& q) {
      return p.value < q.value || (p.value == q.value && p.order < q.order);
    });
    std::vector<eAABBCoord*> sorted;
    sorted.reserve(points.size());
    for (const NewPoint& p : points) sorted.push_back(p.coord);
    _axes[axis].merge(sorted);
  }

  // Pairs with a new box that overlap on x and y: their z passes may begin or
  // end full overlap, so they are replayed in insertion order below. Inserting
  // box B flips its pair with A once for each end point of A before B's min,
  // and once more when A's min lies between B's min and max, so the x
  // sweep's pairs are those the insertions flip on x.
  const AxisList &xs = _axes[0], &ys = _axes[1], &zs = _axes[2];
  // A box still being inserted by a handler's caller is in some lists only.
  auto overlapsOn = [](const AxisList& list, int32_t a, int32_t b) {
    return list.holds(a) && list.holds(b) && list.ordersOverlap(a, b);
  };
  std::vector<std::pair<int16_t, int16_t>> xy;
  xs.sweepPairs(place, [&](int32_t a, int32_t b) {
    if (overlapsOn(ys, a, b)) xy.emplace_back(int16_t(std::max(a, b)), int16_t(std::min(a, b)));
  });

  // The z passes of pairs overlapping on x and y, in the order the insertions
  // make them: the pair's z bit starts at 0 (stored as the order) and each
  // pass flips it through the handlers, so overlap lists grow (and shrink,
  // for boxes wholly passed) exactly as they would, and the stored bit ends
  // at 0 again.
  std::sort(xy.begin(), xy.end());
  xy.erase(std::unique(xy.begin(), xy.end()), xy.end());
  const uint8_t zBit = eALBox::OVERLAP_Z;
  std::vector<ZPass> passes;
  for (const auto& [high, low] : xy) {
    ePairRow& row = _rows[high];
    if (!row.holds(low)) continue;
    if (overlapsOn(zs, high, low)) row.flip(low, zBit);
    const int32_t ph = place[size_t(high)], pl = place[size_t(low)];
    const int16_t earlier = ph < pl ? high : low, later = earlier == high ? low : high;
    const int32_t laterPlace = std::max(ph, pl);
    const int32_t laterMin = zs.placeOf(_boxes[later]->_intervals[2].min);
    const int32_t laterMax = zs.placeOf(_boxes[later]->_intervals[2].max);
    for (const eAABBCoord* c : {&_boxes[earlier]->_intervals[2].min, &_boxes[earlier]->_intervals[2].max}) {
      const int32_t r = zs.placeOf(*c);
      if (r < laterMin || (!c->isMax && r < laterMax)) passes.push_back({laterPlace, r, earlier, later});
    }
  }
  std::sort(passes.begin(), passes.end(), [](const ZPass& p, const ZPass& q) {
    return p.later < q.later || (p.later == q.later && p.rank < q.rank);
  });
  // Handlers may take boxes out (or out and in again): their passes are dropped.
  std::vector<eALBox*> entered(_boxes.begin(), _boxes.end());
  std::vector<uint32_t> entries;
  for (const eALBox* box : entered) entries.push_back(box ? box->_entry : 0);
  auto still = [&](int16_t index) {
    return index < _boxes.count && _boxes[index] && _boxes[index] == entered[size_t(index)] &&
           _boxes[index]->_entry == entries[size_t(index)] && _boxes[index]->isRegistered();
  };
  for (const ZPass& p : passes) {
    if (!still(p.passed) || !still(p.inserted)) continue;
    eALBox* a = _boxes[p.passed];
    eALBox* b = _boxes[p.inserted];
    if (a->_index > b->_index)
      a->toggleOverlap(b, 2);
    else
      b->toggleOverlap(a, 2);
  }
}

void eALBox::removeAllFromManager(const TArray<eALBox*>& boxes) { eALBoxExit(boxes).leave(boxes); }

eALBoxExit::eALBoxExit(const TArray<eALBox*>& order) {
  // The boxes that leave by the plan: registered with the first one's scene,
  // not BULLET (which keeps its index), each in its own slot. A box that is
  // not (or anything the handlers change) makes the rest leave one by one.
  for (eALBox* box : order) {
    if (!box->isRegistered()) continue;
    eCollisionMgr& mgr = box->_scene->_collisionMgr;
    if (!_mgr) _mgr = &mgr;
    const bool planned = &mgr == _mgr && box->_kind != eALBox::BULLET && box->_indexOwner == _mgr &&
                         box->_index >= 0 && box->_index < mgr._boxes.count && mgr._boxes[box->_index] == box;
    if (!planned) break;
    _order.push_back(box);
    _entries.push_back(box->_entry);
  }
  // One box alone scans the table as fast; a box being inserted meanwhile
  // is in some lists only.
  if (_order.size() < 2) return;
  for (const ePairRow& row : _mgr->_rows)
    if (row.partial) return;
  std::vector<int32_t> turn(size_t(_mgr->_boxes.count), -1);  // place in the plan by index; -1: staying
  for (size_t t = 0; t < _order.size(); ++t) turn[size_t(_order[t]->_index)] = int32_t(t);
  // Every pair in full overlap with a leaving box ends at the turn of the
  // first of its boxes to leave, as that box's scan of the table meets it.
  for (const auto& [low, high] : _mgr->fullOverlaps(turn)) {
    const int32_t tl = turn[size_t(low)] < 0 ? INT_MAX : turn[size_t(low)];
    const int32_t th = turn[size_t(high)] < 0 ? INT_MAX : turn[size_t(high)];
    _endings.push_back(tl < th ? Ending{tl, high} : Ending{th, low});
  }
  std::sort(_endings.begin(), _endings.end(), [](const Ending& a, const Ending& b) {
    return a.turn < b.turn || (a.turn == b.turn && a.partner < b.partner);
  });
  _planned = true;
  _changes = eCollisionMgr::changes;
}

void eALBoxExit::leave(const TArray<eALBox*>& boxes) {
  const TArray<eRef<eALBox>> held = holdAll(boxes);
  for (eALBox* box : boxes) leave(box);
}

void eALBoxExit::leave(eALBox* box) {
  if (!box->isRegistered()) return;
  const bool onPlan = _planned && _next < _order.size() && box == _order[_next] && box->_entry == _entries[_next] &&
                      eCollisionMgr::changes == _changes;
  if (!onPlan) {
    _planned = false;
    box->removeFromManager();
    return;
  }
  const int32_t t = int32_t(_next++);
  for (; _e < _endings.size() && _endings[_e].turn == t; ++_e) {
    eALBox* partner = _mgr->_boxes[_endings[_e].partner];
    box->endOverlap(partner);
    partner->endOverlap(box);
    if (eCollisionMgr::changes == _changes) continue;
    // A handler changed what the sweep found: this box's further ends as its
    // own scan meets them, and the rest one by one.
    _planned = false;
    if (box->isRegistered() && box->_entry == _entries[size_t(t)]) {
      box->endAllOverlaps(_endings[_e].partner + 1);
      if (box->_entry == _entries[size_t(t)]) box->leaveLists();
    }
    return;
  }
  box->endAllOverlaps(_mgr->_boxes.count);  // no overlap left: frees the index
  box->leaveLists();
  _changes = eCollisionMgr::changes;
}

std::vector<std::pair<int32_t, int32_t>> eCollisionMgr::fullOverlaps(const std::vector<int32_t>& marked) const {
  std::vector<std::pair<int32_t, int32_t>> pairs;
  const AxisList &xs = _axes[0], &ys = _axes[1], &zs = _axes[2];
  auto isMarked = [&](int32_t i) { return size_t(i) < marked.size() && marked[size_t(i)] >= 0; };
  auto consider = [&](int32_t a, int32_t b) {
    if ((xs.pairBits(a, b, true) & eALBox::OVERLAP_ALL) != eALBox::OVERLAP_ALL) return;
    if (_boxes[a]->isRegistered() && _boxes[b]->isRegistered()) pairs.emplace_back(std::min(a, b), std::max(a, b));
  };
  xs.sweepPairs(marked, [&](int32_t a, int32_t b) {
    const ePairRow& row = _rows[std::max(a, b)];
    if (row.stored == 0 && ys.holds(a) && ys.holds(b) && ys.ordersOverlap(a, b) && zs.holds(a) && zs.holds(b) &&
        zs.ordersOverlap(a, b))
      consider(a, b);
  });
  for (int32_t high = 0; high < _rows.count && high < _boxes.count; ++high) {
    const ePairRow& row = _rows[high];
    if (row.stored == 0 || !_boxes[high]) continue;
    for (int32_t low = 0; low < high && row.holds(low); ++low)
      if (_boxes[low] && (isMarked(high) || isMarked(low))) consider(high, low);
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}
