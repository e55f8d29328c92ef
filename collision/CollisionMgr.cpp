#include "collision/CollisionMgr.h"

#include <algorithm>
#include <array>
#include <cstring>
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

namespace {

// The records of a row holding stored overlap bits. A byte holds an even
// partner's record in its bits 0x55, an odd one's in 0xAA, the stored bits
// being 0x54 and 0xA8. Eight bytes at a time: a loaded scene's rows hold
// n squared records in all.
uint32_t storedRecords(const uint8_t* bytes, int32_t count) {
  constexpr uint64_t kStored = 0x5454545454545454ull, kCarry = 0x7F7F7F7F7F7F7F7Full, kTop = 0x8080808080808080ull;
  uint32_t stored = 0;
  int32_t byte = 0;
  for (; byte + 8 <= count; byte += 8) {
    uint64_t w;
    std::memcpy(&w, bytes + byte, sizeof w);
    if (!w) continue;
    // A byte's stored bits, at most 0x54, plus 0x7F reach its top bit
    // exactly when one is set, and never carry into the next byte; the
    // product sums the bytes' marks (at most 16) into the top byte.
    const uint64_t even = (((w & kStored) + kCarry) & kTop) >> 7;
    const uint64_t odd = ((((w >> 1) & kStored) + kCarry) & kTop) >> 7;
    stored += uint32_t(((even + odd) * 0x0101010101010101ull) >> 56);
  }
  for (; byte < count; ++byte)
    stored += uint32_t((bytes[byte] & 0x54) != 0) + uint32_t((bytes[byte] & 0xA8) != 0);
  return stored;
}

}  // namespace

void eCollisionMgr::syncRow(int32_t index) {
  if (index >= _rows.count) _rows.appendRepeated(ePairRow{}, index + 1 - _rows.count);
  const eALBox* box = _boxes[index];
  ePairRow row;
  if (box) {
    row.bytes = box->_pairBits.items;
    row.count = box->_pairBits.count;
    row.stored = storedRecords(row.bytes, row.count);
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

void eCollisionMgr::relinkAxisLists(const char* file) {
  int32_t linked = 0;
  for (int32_t index = 0; index < _boxes.count; ++index) {
    eALBox* box = _boxes[index];
    if (!box) continue;
    linked += 2;
    for (int32_t a = 0; a < 3; ++a) {
      _axes[a].checkLinks(box->_intervals[a].min, 2 * index, file);
      _axes[a].checkLinks(box->_intervals[a].max, 2 * index + 1, file);
    }
  }
  // Stored links come from a file: moves and removals must never meet a cycle.
  for (AxisList& axis : _axes) axis.relink(linked, file);
  // The records as read hold whole overlap bits: from now on the lists' order
  // gives them, combined with what is stored. A pair overlaps in order on an
  // axis where the lower box's max is passed at the higher one's min, or its
  // min at the higher one's max, but not both: one walk of each list keeps
  // the boxes whose mins and whose maxes are passed as bit sets and flips
  // the higher box's row by one set at each of its end points, eight
  // partners per table step, the row's bytes in order (memory speed, where
  // flipping pair by pair in the order of the list misses the cache).
  static const std::array<uint32_t, 256> spread = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t b = 0; b < 256; ++b)
      for (uint32_t j = 0; j < 8; ++j)
        if ((b >> j) & 1) t[b] |= uint32_t(1) << (8 * (j >> 1) + (j & 1));
    return t;
  }();
  const size_t words = (size_t(_boxes.count) + 63) / 64;
  std::vector<uint64_t> passed[2];  // mins, maxes
  for (int32_t a = 0; a < 3; ++a) {
    passed[0].assign(words, 0);
    passed[1].assign(words, 0);
    const int32_t shift = 2 + 2 * a;  // OVERLAP_X << 2a of an even partner
    const std::vector<AxisList::Edge>& edges = _axes[a].edges();
    for (size_t i = 1; i + 1 < edges.size(); ++i) {
      const int32_t high = edges[i].owner();
      const bool isMax = edges[i].isMax();
      const ePairRow& row = _rows[high];
      const std::vector<uint64_t>& set = passed[isMax ? 0 : 1];
      const int32_t partners = std::min(high, 2 * row.count);
      // Whole words of the set first: 64 partners, 32 bytes of the row,
      // skipped at once when none was passed.
      const int32_t whole = partners / 64;
      for (int32_t q = 0; q < whole; ++q) {
        const uint64_t w = set[size_t(q)];
        if (!w) continue;
        uint8_t* at = row.bytes + 32 * q;
        for (int32_t j = 0; j < 8; ++j, at += 4) {
          const uint32_t b = uint32_t(w >> (8 * j)) & 0xFF;
          if (!b) continue;
          uint32_t four;
          std::memcpy(&four, at, sizeof four);
          four ^= spread[b] << shift;  // byte m of the row takes bits 8m..8m+7
          std::memcpy(at, &four, sizeof four);
        }
      }
      for (int32_t k = 8 * whole; 8 * k < partners; ++k) {
        uint32_t b = uint32_t(set[size_t(k) >> 3] >> (8 * (k & 7))) & 0xFF;
        if (8 * k + 8 > partners) b &= (1u << (partners - 8 * k)) - 1;
        if (!b) continue;
        const uint32_t bits = spread[b] << shift;
        for (int32_t m = 0; m < 4 && 4 * k + m < row.count; ++m) row.bytes[4 * k + m] ^= uint8_t(bits >> (8 * m));
      }
      passed[isMax ? 1 : 0][size_t(high) >> 6] |= uint64_t(1) << (high & 63);
    }
  }
  for (int32_t index = 0; index < _boxes.count; ++index) syncRow(index);  // the rows count their stored bits anew
}
