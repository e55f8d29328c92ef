#include "collision/CollisionMgr.h"

#include <algorithm>
#include <iostream>

#include "collision/ALBox.h"
#include "core/error.h"
#include "core/io/Archive.h"
#include "core/lang/TypedMsg.h"
#include "scene/Node.h"

E_DEFINE_CLASS(AxisListEntryRequest, "AxisListEntryRequest", 0x0AE70000, &eRefCounter::typeInfo, zeroFilled,
               noHandler)
E_DEFINE_CLASS(eCollisionMgr, "eCollisionMgr", 0x0C700000, &eObject::typeInfo, zeroFilled, eCollisionMgr::dispatcher)

uint32_t eCollisionMgr::changes = 0;

eCollisionMgr::eCollisionMgr()
    : _axes{{0, _boxes, _rows, _axes}, {1, _boxes, _rows, _axes}, {2, _boxes, _rows, _axes}} {
  _freeIndices.append(0);
}

eCollisionMgr::~eCollisionMgr() {
  _requests.clear();
  dropBoxes();
}

void eCollisionMgr::dropBoxes() {
  // The boxes outlive their table here: they must not reach the manager or
  // its lists later.
  for (AxisList& axis : _axes) axis.releaseAll();
  for (eALBox* box : _boxes)
    if (box) {
      box->_scene = nullptr;
      box->_index = -1;
      box->_indexOwner = nullptr;
    }
  _boxes.clear();
  _rows.clear();
}

int32_t eCollisionMgr::dispatcher(eObject* object, eMsg* m) {
  eCollisionMgr* mgr = static_cast<eCollisionMgr*>(object);
  eRefMsg* rm = eKindCast<eRefMsg>(m);
  if (mgr && rm) {
    if (m->is("create_axis_list_entry")) {
      if (AxisListEntryRequest* request = eKindCast<AxisListEntryRequest>(rm->_arg.get())) {
        mgr->_requests.append(request);
        eRef<eMsg> created = new eMsg(eString("axis_list_entry_created"));
        if (request->_gadget) mgr->send(request->_gadget, created);
      }
      return 1;
    }
    if (m->is("create_albox_bullet")) {
      eNode* node = eKindCast<eNode>(rm->_arg.get());
      if (node && mgr->_requests.count > 0) mgr->_requests[mgr->_requests.count - 1]->_extraNodes.append(node);
      return 1;
    }
  }
  return noHandler(object, m);
}

namespace {

// The node's box becomes a new one of that kind; a box it had leaves the scene.
void replaceBox(eNode* node, eALBox::Kind kind, const float b[6]) {
  if (eALBox* old = node->getALBox()) old->removeFromManager();
  eALBox* box = new eALBox;
  box->_kind = kind;
  box->init(node, b[0], b[1], b[2], b[3], b[4], b[5]);
}

}  // namespace

void eCollisionMgr::createBulletBox(eNode* node, const float bounds[6]) {
  const eALBox* box = node->getALBox();
  if (!box || box->_kind != eALBox::BULLET) replaceBox(node, eALBox::BULLET, bounds);
}

void eCollisionMgr::processRequests() {
  // Requests hold their counts while boxes are made.
  const TArray<eRef<AxisListEntryRequest>> requests = _requests;
  for (const eRef<AxisListEntryRequest>& request : requests)
    for (eNode* node : request->_extraNodes)
      if (node) createBulletBox(node, request->_bounds);
  for (const eRef<AxisListEntryRequest>& request : requests) {
    eNode* node = request->_node;
    const eALBox* box = node ? node->getALBox() : nullptr;
    if (node && (!box || box->_kind != eALBox::ENTRY)) replaceBox(node, eALBox::ENTRY, request->_bounds);
  }
  _requests.clear();
  setBulletOwner(nullptr);
  dump(std::clog, false, "processRequests");
}

void eCollisionMgr::resetIndexAllocator() {
  _freeIndices.clear();
  _freeIndices.append(0);
  _highWater = 0;
}

int32_t eCollisionMgr::allocateIndex(eALBox* box) {
  int32_t index;
  if (box->_kind == eALBox::BULLET || box->_kind == eALBox::ENTRY) {
    index = _boxes.count;
  } else {
    // Indices stay unique: a slot taken by a BULLET or ENTRY box is passed over.
    do {
      index = _freeIndices.pop();
      if (_freeIndices.count == 0) _freeIndices.append(index + 1);
      if (index > _highWater) _highWater = index;
    } while (index < _boxes.count && _boxes[index]);
  }
  if (index >= kMaxBoxes) E_FATAL("eCollisionMgr::allocateIndex(): more than %i boxes.", kMaxBoxes);
  while (index >= _boxes.count) _boxes.append(nullptr);
  for (int32_t i = index + 1; i < _boxes.count; ++i)
    if (_boxes[i]) _boxes[i]->setPairBits(index, 0);
  box->_pairBits.clear();
  box->_pairBits.appendRepeated(0, (index + 1) / 2);
  box->_index = index;
  box->_indexOwner = this;
  box->_entry = ++_entries;
  ++changes;
  _boxes[index] = box;
  syncRow(index);
  return index;
}

void eCollisionMgr::freeIndex(int32_t index) {
  ++changes;
  _freeIndices.append(index);
  _boxes[index] = nullptr;
  syncRow(index);
}

void eCollisionMgr::syncRow(int32_t index) {
  if (index >= _rows.count) _rows.appendRepeated(ePairRow{}, index + 1 - _rows.count);
  const eALBox* box = _boxes[index];
  ePairRow row;
  if (box) {
    row.bytes = box->_pairBits.items;
    row.count = box->_pairBits.count;
    for (int32_t partner = 0; partner < 2 * row.count; ++partner)
      if ((row.bytes[partner >> 1] >> (partner & 1)) & eALBox::OVERLAP_ALL) ++row.stored;
  }
  _rows[index] = row;
}

void eCollisionMgr::serialize(eArchive& ar) {
  ar.serializeIntArray(_freeIndices);
  ar.serialize(_highWater);
  if (!ar.isLoading()) return;
  if (_highWater < 0 || _highWater >= kMaxBoxes || _freeIndices.count == 0)
    E_ARCHIVE_FATAL("%s: broken collision box allocator.", ar.displayName());
  for (int32_t i : _freeIndices)
    if (i < 0 || i >= kMaxBoxes) E_ARCHIVE_FATAL("%s: broken collision box allocator.", ar.displayName());
  dropBoxes();
  _boxes.appendRepeated(nullptr, _highWater + 1);
}

void eCollisionMgr::relinkAxisLists() {
  int32_t linked = 0;
  for (int32_t index = 0; index < _boxes.count; ++index) {
    eALBox* box = _boxes[index];
    if (!box) continue;
    linked += 2;
    for (int32_t a = 0; a < 3; ++a) {
      _axes[a].checkLinks(box->_intervals[a].min, 2 * index);
      _axes[a].checkLinks(box->_intervals[a].max, 2 * index + 1);
    }
  }
  // Stored links come from a file: moves and removals must never meet a cycle.
  for (AxisList& axis : _axes) axis.relink(linked);
  // The records as read hold whole overlap bits: from now on the lists' order
  // gives them, combined with what is stored. Only the pairs overlapping in
  // order on an axis combine a bit there, and a sweep of that list finds them.
  const std::vector<int32_t> all(size_t(_boxes.count), 0);
  for (int32_t a = 0; a < 3; ++a) {
    const uint8_t bit = uint8_t(eALBox::OVERLAP_X << (2 * a));
    _axes[a].sweepPairs(all, [&](int32_t p, int32_t q) {
      ePairRow& row = _rows[std::max(p, q)];
      if (row.holds(std::min(p, q))) row.flip(std::min(p, q), bit);
    });
  }
}
