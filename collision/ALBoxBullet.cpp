// BULLET boxes: a thrown object's box enters the scene around its thrower's
// box (the manager's bullet owner) and starts with the owner's relations.
#include "collision/ALBox.h"
#include "collision/CollisionMgr.h"
#include "core/error.h"
#include "scene/Node.h"
#include "scene/Scene.h"

namespace {
bool isBulletOrEntry(const eALBox* box) { return box->_kind == eALBox::BULLET || box->_kind == eALBox::ENTRY; }
}  // namespace

void eALBox::addBullet(eScene* scene) {
  eCollisionMgr& mgr = scene->_collisionMgr;
  eALBox* owner = mgr._bulletOwner;
  if (!owner || owner == this || owner->_scene != scene)
    E_FATAL("eALBox::addBullet(): %s enters the scene without a registered bullet owner.", eNode::nodeName(_node));
  // A copy made by cloning has no index of its own yet; a box indexed by
  // another scene's table leaves that slot, which would outlive the box.
  if (_indexOwner != &mgr) {
    if (_indexOwner) leaveSlot();
    mgr.allocateIndex(this);
  }
  _scene = scene;
  ++eCollisionMgr::changes;
  copyOwnerPairs(owner);
  for (int32_t i = 0; i < owner->_overlaps.count; ++i) {
    eNode* node = owner->_overlaps[i];
    const eALBox* box = node ? node->getALBox() : nullptr;
    if (box && (box->_kind == STATIC || box->_kind == INTERACTIVE)) _overlaps.append(node);
  }
  for (uint8_t a = 0; a < 3; ++a) {
    eAABBInterval& around = owner->_intervals[a];
    _intervals[a].set(around.min.value, around.max.value, a);
    _intervals[a].min.owner = _intervals[a].max.owner = int16_t(_index);
    _intervals[a].linkAround(around);
  }
}

void eALBox::copyOwnerPairs(eALBox* owner) {
  // Linked just around the owner's intervals, this box interleaves with every
  // other box as the owner does: it takes all of the owner's records, each
  // written into whichever box holds it, whatever the order of the indices.
  TArray<eALBox*>& boxes = table();
  for (uint8_t& byte : _pairBits) byte = 0;
  _scene->_collisionMgr.syncRow(_index);  // the row counts its stored bits afresh
  for (int32_t i = 0; i < boxes.count; ++i) {
    eALBox* other = boxes[i];
    if (other && other != this && other != owner && other->isRegistered())
      writePairBits(this, other, getPairBits(owner, other));
  }
  writePairBits(owner, this, OVERLAP_ALL);
  owner->beginOverlap(this);
  // Handlers may change the table: by index, the count read anew.
  for (int32_t i = boxes.count - 1; i >= 0; --i) {
    if (i >= boxes.count) continue;
    eALBox* other = boxes[i];
    if (!other || other == this || other == owner || !other->isRegistered() || !isBulletOrEntry(other)) continue;
    if ((getPairBits(this, other) & OVERLAP_ALL) != OVERLAP_ALL) continue;
    other->beginOverlap(this);
    beginOverlap(other);
  }
}

void eALBox::endBulletOverlaps() {
  ++eCollisionMgr::changes;
  TArray<eALBox*>& boxes = table();
  for (int32_t i = boxes.count - 1; i >= 0; --i) {
    if (i >= boxes.count) continue;
    eALBox* other = boxes[i];
    if (!other || other == this || !other->isRegistered() || !isBulletOrEntry(other)) continue;
    if ((getPairBits(this, other) & OVERLAP_ALL) == OVERLAP_ALL) {
      endOverlap(other);
      other->endOverlap(this);
    }
    writePairBits(this, other, 0);
  }
}
