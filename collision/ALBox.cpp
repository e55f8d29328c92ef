#include "collision/ALBox.h"

#include <cmath>
#include <iostream>

#include "collision/CollisionMgr.h"
#include "core/error.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/lang/TypedMsg.h"
#include "render/Material.h"
#include "scene/DebugKeys.h"
#include "scene/Geometry.h"
#include "scene/LateKind.h"
#include "scene/Scene.h"

E_DEFINE_CLASS(eALBox, "eALBox", 0x01231325, &eRefCounter::typeInfo, zeroFilled, noHandler)

int32_t eALBox::IC = 0;

namespace {
const eLateKind kObserverKind("eObserver");
const char* const kKindNames[] = {"STATIC", "INTERACTIVE", "BULLET", "ENTRY"};
const char* kindName(uint8_t kind) { return kind < 4 ? kKindNames[kind] : "?"; }
}  // namespace

bool eALBox::isInteractiveNode(const eNode* node) {
  if (!node) return false;
  if (kObserverKind.test(node) || kActorKind.test(node)) return true;
  const uint32_t id = node->getTypeInfo()->id;
  return id == 0x8888FFFF || id == 0xA10000FF || id == 0x0323A7F8;  // ground test, NPC map, rain
}

uint8_t eALBox::orderBits(const eALBox* a, const eALBox* b) {
  uint8_t bits = 0;
  for (int32_t axis = 0; axis < 3; ++axis) {
    const eAABBInterval& p = a->_intervals[axis];
    const eAABBInterval& q = b->_intervals[axis];
    const AxisList* list = p.min.list;
    if (!list || list != q.min.list) continue;
    const bool over = ((list->placeOf(p.min) < list->placeOf(q.max)) ^ (list->placeOf(q.min) < list->placeOf(p.max))) == 0;
    if (over) bits |= uint8_t(OVERLAP_X << (2 * axis));
  }
  return bits;
}

uint8_t eALBox::getPairBits(const eALBox* a, const eALBox* b) {
  const eALBox* high = a->_index > b->_index ? a : b;
  const eALBox* low = high == a ? b : a;
  const int32_t i = low->_index;
  if (i < 0 || (i >> 1) >= high->_pairBits.count) return 0;
  return uint8_t(((high->_pairBits[i >> 1] >> (i & 1)) & 0x55) ^ orderBits(a, b));
}

void eALBox::writePairBits(eALBox* a, eALBox* b, uint8_t bits) {
  eALBox* high = a->_index > b->_index ? a : b;
  high->setPairBits((high == a ? b : a)->_index, bits);
}

eString eALBox::describeOverlapBits(uint8_t bits) {
  eString text;
  if (bits & OVERLAP_X) text += "eALBox::OVERLAP_X ";
  if (bits & OVERLAP_Y) text += "eALBox::OVERLAP_Y ";
  if (bits & OVERLAP_Z) text += "eALBox::OVERLAP_Z ";
  if ((bits & OVERLAP_ALL) == OVERLAP_ALL) text += "eALBox::OVERLAP_ALL ";
  return text;
}

const eALBox* eALBox::partnerOf(int32_t index) const {
  if (!_indexOwner || index < 0 || index >= _index || index >= _indexOwner->_boxes.count) return nullptr;
  return _indexOwner->_boxes[index];
}

void eALBox::setPairBits(int32_t partner, uint8_t bits) {
  if (partner < 0 || (partner >> 1) >= _pairBits.count) return;
  const eALBox* other = partnerOf(partner);
  const uint8_t stored = uint8_t((bits & 0x55) ^ (other ? orderBits(this, other) : 0));
  // Through the row while the box holds its slot, which counts stored bits.
  ePairRow* row = _indexOwner && _index < _indexOwner->_rows.count ? &_indexOwner->_rows[_index] : nullptr;
  if (row && row->bytes == _pairBits.items) {
    row->store(partner, stored);
  } else {
    const int shift = partner & 1;
    uint8_t& byte = _pairBits[partner >> 1];
    byte = uint8_t((byte & ~(0x55 << shift)) | (stored << shift));
  }
}

TArray<uint8_t> eALBox::pairRecords() const {
  TArray<uint8_t> records = _pairBits;
  for (int32_t partner = 0; partner < 2 * records.count; ++partner)
    if (const eALBox* other = partnerOf(partner))
      records[partner >> 1] = uint8_t(records[partner >> 1] ^ (orderBits(this, other) << (partner & 1)));
  return records;
}

eALBox::eALBox(eNode* node, const eBox3& b) : eALBox() {
  init(node, b.min.x, b.min.y, b.min.z, b.max.x, b.max.y, b.max.z);
}

eALBox::eALBox(const eALBox& source, eCloner& cloner)
    : eRefCounter(source, cloner), _node(static_cast<eNode*>(cloner.clone(source._node))), _kind(source._kind) {
  ++IC;
  for (int32_t a = 0; a < 3; ++a)
    _intervals[a].set(source._intervals[a].min.value, source._intervals[a].max.value, uint8_t(a));
}

eALBox::~eALBox() {
  if (isRegistered()) {
    endAllOverlaps();
  } else if (_indexOwner) {
    leaveSlot();  // an unregistered BULLET box still holds its slot
  }
  for (eAABBInterval& iv : _intervals) iv.unlink();
  if (eScene* scene = eScene::getCurrent())
    if (scene->_collisionMgr._bulletOwner == this) scene->_collisionMgr.setBulletOwner(nullptr);
  --IC;
}

eObject* eALBox::clone(eCloner& cloner) { return new eALBox(*this, cloner); }

void eALBox::leaveSlot() {
  TArray<eALBox*>& boxes = _indexOwner->_boxes;
  if (_index >= 0 && _index < boxes.count && boxes[_index] == this) {
    boxes[_index] = nullptr;
    _indexOwner->syncRow(_index);
  }
}

TArray<eALBox*>& eALBox::table() const { return _scene->_collisionMgr._boxes; }

bool eALBox::acceptsBounds(const float lo[3], const float hi[3]) {
  // An end point that is no finite number is passed by nothing in its list.
  for (int32_t a = 0; a < 3; ++a)
    if (!std::isfinite(lo[a]) || !std::isfinite(hi[a])) {
      if (!_refusedBounds)
        std::clog << "WARNING: collision box of " << eNode::nodeName(_node)
                  << ": bounds that are not finite are refused, the box keeps its last ones." << std::endl;
      _refusedBounds = true;
      return false;
    }
  return true;
}

void eALBox::init(eNode* node, float minX, float minY, float minZ, float maxX, float maxY, float maxZ) {
  node->setALBox(this);
  _node = node;
  _scene = nullptr;
  if (_kind == STATIC || _kind == INTERACTIVE) _kind = isInteractiveNode(node) ? INTERACTIVE : STATIC;
  const float lo[3] = {minX, minY, minZ}, hi[3] = {maxX, maxY, maxZ};
  const bool finite = acceptsBounds(lo, hi);
  for (uint8_t a = 0; a < 3; ++a)
    _intervals[a].set(finite ? lo[a] : _intervals[a].min.value, finite ? hi[a] : _intervals[a].max.value, a);
  if (_kind != BULLET) {
    addToManager();
  } else if (eScene* scene = eScene::getCurrent()) {
    scene->_collisionMgr.allocateIndex(this);
  }
}

void eALBox::addToManager() {
  if (isRegistered()) return;
  eScene* scene = eScene::getCurrent();
  if (!scene) return;
  if (_kind == BULLET) {
    addBullet(scene);
    return;
  }
  _scene = scene;
  eCollisionMgr& mgr = scene->_collisionMgr;
  // Handlers of the insertions may drop the node and its box, or take the
  // box out (and in again): the rest of this entry is then theirs.
  eRef<eALBox> hold = refCount() > 0 ? this : nullptr;
  const int32_t index = mgr.allocateIndex(this);
  const uint32_t entry = _entry;
  for (int32_t a = 0; a < 3; ++a) {
    if (_index != index || _entry != entry) return;
    _intervals[a].min.owner = _intervals[a].max.owner = int16_t(index);
    mgr._axes[a].insert(_intervals[a]);
  }
  if (_index == index && _entry == entry) mgr._rows[index].partial = 0;
}

void eALBox::removeFromManager() {
  if (!isRegistered()) return;
  if (_kind == BULLET) {
    // The index and the pair records stay for the next entry.
    endBulletOverlaps();
  } else {
    const uint32_t entry = _entry;
    endAllOverlaps();
    if (_entry != entry) return;  // a handler took it out and in again
  }
  leaveLists();
}

void eALBox::leaveLists() {
  if (_kind != BULLET) _pairBits.clear();
  for (eAABBInterval& iv : _intervals) iv.unlink();
  _overlaps.clear();
  _scene = nullptr;
}

void eALBox::endAllOverlaps(int32_t from) {
  TArray<eALBox*>& boxes = table();
  eCollisionMgr& mgr = _scene->_collisionMgr;
  // The lists and the row table answer for a box of its own slot without
  // loading the other box, for all but the pairs in full overlap.
  const AxisList& lists = mgr._axes[0];
  const int32_t index = _index;
  const uint32_t entry = _entry;
  const bool held = _index >= 0 && _index < boxes.count && boxes[_index] == this;
  for (int32_t i = from; i < boxes.count; ++i) {
    eALBox* p = boxes[i];
    if (!p || p == this) continue;
    const uint8_t bits = held ? lists.pairBits(_index, i, true) : getPairBits(this, p);
    if ((bits & OVERLAP_ALL) != OVERLAP_ALL || !p->isRegistered()) continue;
    endOverlap(p);
    p->endOverlap(this);
    if (_index != index || _entry != entry) return;  // a handler took this box out
  }
  mgr.freeIndex(_index);
  _index = -1;
  _indexOwner = nullptr;
}

void eALBox::setBounds(float minX, float minY, float minZ, float maxX, float maxY, float maxZ) {
  const float lo[3] = {minX, minY, minZ}, hi[3] = {maxX, maxY, maxZ};
  if (!acceptsBounds(lo, hi)) return;
  if (!isRegistered()) {
    for (uint8_t a = 0; a < 3; ++a) _intervals[a].set(lo[a], hi[a], a);
    return;
  }
  // "untouch" handlers run inside the move and may drop the node and its box;
  // the box lives until the move ends. Its end points just take their values
  // once a handler has taken it out of the lists.
  eRef<eALBox> hold = refCount() > 0 ? this : nullptr;
  // A handler may move this box too, end points this move has placed
  // included: the move goes round again until no request came in meanwhile,
  // so the box ends whole where this, the outermost request, puts it.
  for (uint32_t mine = ++_requests;; mine = _requests) {
    for (uint8_t a = 0; a < 3; ++a) _intervals[a].move(lo[a], hi[a]);
    if (_requests == mine) break;
  }
}

void eALBox::setBox(const ePoint3& min, const ePoint3& max) { setBounds(min.x, min.y, min.z, max.x, max.y, max.z); }

void eALBox::setCentre(const ePoint3& c) {
  const ePoint3 half = (getMax() - getMin()) * 0.5f;
  setBox(c - half, c + half);
}

ePoint3 eALBox::getMin() const {
  return {_intervals[0].min.value, _intervals[1].min.value, _intervals[2].min.value};
}

ePoint3 eALBox::getMax() const {
  return {_intervals[0].max.value, _intervals[1].max.value, _intervals[2].max.value};
}

eBox3* eALBox::getBox(eBox3* result) const {
  result->min = getMin();
  result->max = getMax();
  return result;
}

void eALBox::toggleOverlap(eALBox* lower, int32_t axis) {
  const uint8_t old = getPairBits(this, lower);
  const uint8_t now = uint8_t(old ^ (OVERLAP_X << (2 * axis)));
  writePairBits(this, lower, now);
  overlapFlipped(lower, old, now);
}

void eALBox::overlapFlipped(eALBox* lower, uint8_t old, uint8_t now) {
  ++eCollisionMgr::changes;
  // The first handler may take either box out, or drop it: a pair that has
  // parted meanwhile begins no overlap on the other side and sends nothing,
  // but an ended one is still taken off the other box's list.
  eRef<eALBox> holdThis = refCount() > 0 ? this : nullptr, holdLower = lower->refCount() > 0 ? lower : nullptr;
  const uint32_t mine = _entry, theirs = lower->_entry;
  auto paired = [&] { return isRegistered() && lower->isRegistered() && _entry == mine && lower->_entry == theirs; };
  if ((now & OVERLAP_ALL) == OVERLAP_ALL) {
    beginOverlap(lower);
    if (paired()) lower->beginOverlap(this);
  } else if ((old & OVERLAP_ALL) == OVERLAP_ALL) {
    endOverlap(lower);
    lower->endOverlap(this);
    if (paired()) setTouching(lower->_node, false);
  }
}

void eALBox::beginOverlap(eALBox* other) {
  if (!keepsOverlapWith(other)) return;
  if (_overlaps.indexOf(other->_node) >= 0) {
    std::clog << "begin overlap : " << eNode::nodeName(_node) << " : " << eNode::nodeName(other->_node) << std::endl;
    std::clog << "this : " << kindName(_kind) << " : " << kindName(other->_kind) << std::endl;
  }
  _overlaps.append(other->_node);
}

void eALBox::endOverlap(eALBox* other) {
  if (!keepsOverlapWith(other)) return;
  const int32_t i = _overlaps.indexOf(other->_node);
  if (i >= 0) _overlaps.removeSwap(i);
}

void eALBox::setTouching(eNode* node, bool state) {
  eNode* owner = eNode::findALBoxOwner(node);
  eALBox* other = owner ? owner->_albox.get() : nullptr;
  if (!other || other == this || state == isTouching(this, other)) return;
  const char* name = state ? "touch" : "untouch";
  if (isDebugKeyOn('L')) {
    eString line = eString(name) + " : " + node->getPath() + " ---> " + eNode::nodeName(_node);
    if (owner != node) line += eString("no albox at : ") + node->_name;
    if (const eGeometry* geometry = eKindCast<eGeometry>(node))
      if (const eMaterial* material = geometry->getMaterial()) line += material->_surface.describe();
    for (std::ostream* os : {&std::cout, &std::clog}) *os << line.c_str() << std::endl;
  }
  const uint8_t bits = getPairBits(this, other);
  writePairBits(this, other, state ? uint8_t(bits | TOUCHING) : uint8_t(bits & ~TOUCHING));
  // Each message holds its node, so both nodes live until both are sent,
  // whatever the first receiver does.
  eRef<eRefMsg> toMine = new eRefMsg(eString(name), node);
  eRef<eRefMsg> toTheirs = new eRefMsg(eString(name), _node);
  eNode* mine = _node;
  node->send(mine, toMine);
  mine->send(node, toTheirs);
}

void eALBox::dumpPairs() const {
  eScene* scene = _scene ? _scene : eScene::getCurrent();
  const TArray<eALBox*> none;
  const TArray<eALBox*>& boxes = scene ? scene->_collisionMgr._boxes : none;
  for (int32_t i = 0; i < _index && i < boxes.count; ++i) {
    const eALBox* other = boxes[i];
    if (!other || (other->_kind != BULLET && other->_kind != ENTRY)) continue;
    std::clog << eNode::nodeName(other->_node) << "[" << i << "] : " << describeOverlapBits(getPairBits(this, other)).c_str()
              << " | ";
  }
  std::clog << std::endl;
}

void eALBox::serialize(eArchive& ar) {
  const bool loading = ar.isLoading();
  eObject* scene = _scene;
  ar.serializeObjectUncounted(&scene);
  eObject* node = _node;
  ar.serializeObjectUncounted(&node);
  int32_t reserved = 0;
  ar.serialize(reserved);
  ar.serialize(_index);
  for (eAABBInterval& iv : _intervals) iv.serialize(ar, this);
  int32_t n = _pairBits.count;
  ar.serialize(n);
  if (loading) {
    ar.checkCount(n, 1);
    // Read in place, with no fill first: a scene's rows hold n squared
    // records in all, and the count check leaves the read nothing short.
    _pairBits.clear();
    _pairBits.reserve(n);
    if (n > 0) ar.serializeBytes(_pairBits.items, n);
    _pairBits.count = n;
  } else if (n > 0) {
    TArray<uint8_t> records = pairRecords();
    ar.serializeBytes(records.items, n);
  }
  if (ar.version() >= 135) {
    int32_t count = _overlaps.count;
    ar.serialize(count);
    if (loading) {
      ar.checkCount(count, 4);
      _overlaps.clear();
    }
    for (int32_t i = 0; i < count; ++i) {
      eObject* o = loading ? nullptr : _overlaps[i];
      ar.serializeObjectUncounted(&o);
      if (loading) {
        if (o && !o->isKindOf(&eNode::typeInfo)) E_ARCHIVE_FATAL("%s: a box overlaps no node.", ar.displayName());
        _overlaps.append(static_cast<eNode*>(o));
      }
    }
  }
  if (!loading) return;
  if ((scene && !scene->isKindOf(&eScene::typeInfo)) || (node && !node->isKindOf(&eNode::typeInfo)))
    E_ARCHIVE_FATAL("%s: a collision box of the wrong scene or node.", ar.displayName());
  _scene = static_cast<eScene*>(scene);
  _node = static_cast<eNode*>(node);
  _kind = isInteractiveNode(_node) ? INTERACTIVE : STATIC;
  if (ar.version() < 129) {
    // One byte per partner, OVERLAP_X in bit 0, Y in 1, Z in 2 and TOUCHING in
    // 3, packed into the half-byte records.
    TArray<uint8_t> packed;
    packed.appendRepeated(0, (n + 1) / 2);
    for (int32_t j = 0; j < n; ++j) {
      const uint8_t old = _pairBits[j];
      const uint8_t bits = uint8_t(((old & 1) ? OVERLAP_X : 0) | ((old & 2) ? OVERLAP_Y : 0) |
                                   ((old & 4) ? OVERLAP_Z : 0) | ((old & 8) ? TOUCHING : 0));
      packed[j >> 1] = uint8_t(packed[j >> 1] | (bits << (j & 1)));
    }
    _pairBits = packed;
  }
  if (_scene) {
    TArray<eALBox*>& boxes = table();
    if (_index < 0 || _index >= eCollisionMgr::kMaxBoxes)
      E_ARCHIVE_FATAL("%s: collision box index %i outside the box table.", ar.displayName(), _index);
    // BULLET and ENTRY boxes hold indices above the allocator's mark.
    while (_index >= boxes.count) boxes.append(nullptr);
    if (boxes[_index]) E_ARCHIVE_FATAL("%s: collision box index %i taken twice.", ar.displayName(), _index);
    boxes[_index] = this;
    _indexOwner = &_scene->_collisionMgr;
    _indexOwner->syncRow(_index);
  }
  if (_kind == STATIC) _overlaps.clear();
}
