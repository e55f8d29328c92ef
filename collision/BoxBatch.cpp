// Many boxes entering the scene at once (a level's objects): one sort and one
// sweep per axis give exactly the lists, pair records and overlap lists that
// inserting them one after another gives, where each insertion walks the
// whole list (quadratic in the number of boxes).
#include <algorithm>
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
  // and once more when A's min lies between B's min and max: at every min of
  // the x list, the pair with each box passed an odd number of times flips,
  // so every pair overlapping on x meets there (and the lists' order says
  // whether it does).
  const AxisList &xs = _axes[0], &ys = _axes[1], &zs = _axes[2];
  // A box still being inserted by a handler's caller is in some lists only.
  auto overlapsOn = [](const AxisList& list, int32_t a, int32_t b) {
    return list.holds(a) && list.holds(b) && list.ordersOverlap(a, b);
  };
  std::vector<std::pair<int16_t, int16_t>> xy;
  std::vector<int16_t> open[2];  // boxes passed an odd number of times: registered before, new
  std::vector<int32_t> openAt(size_t(slots), -1);
  const std::vector<AxisList::Edge>& edges = xs.edges();
  for (size_t rank = 1; rank + 1 < edges.size(); ++rank) {
    const AxisList::Edge& e = edges[rank];
    const int16_t owner = int16_t(e.owner());
    const bool fresh = place[size_t(owner)] >= 0;
    if (!e.isMax()) {
      for (int32_t side = fresh ? 0 : 1; side < 2; ++side)
        for (const int16_t other : open[side])
          if (other != owner && overlapsOn(xs, owner, other) && overlapsOn(ys, owner, other))
            xy.emplace_back(std::max(owner, other), std::min(owner, other));
    }
    std::vector<int16_t>& list = open[fresh ? 1 : 0];
    int32_t& slot = openAt[size_t(owner)];
    if (slot < 0) {
      slot = int32_t(list.size());
      list.push_back(owner);
    } else {
      openAt[size_t(list.back())] = slot;
      list[size_t(slot)] = list.back();
      list.pop_back();
      slot = -1;
    }
  }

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
  for (const ZPass& p : passes) {
    eALBox* a = _boxes[p.passed];
    eALBox* b = _boxes[p.inserted];
    if (a->_index > b->_index)
      a->toggleOverlap(b, 2);
    else
      b->toggleOverlap(a, 2);
  }
}
