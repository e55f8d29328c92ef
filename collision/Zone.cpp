#include "collision/Zone.h"

#include "collision/CollisionStats.h"
#include "core/io/Archive.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "jix/Actor.h"
#include "scene/Pivot.h"

E_DEFINE_CLASS(eALZoneSensor, "eALZoneSensor", 0x0000FE10, &eALBox::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eZone, "eZone", 0x0000FE01, &eNode::typeInfo, abstract, eZone::dispatcher)

const eTypeInfo* eALZoneSensor::getColliderClass() { return &Actor::typeInfo; }

eALZoneSensor::eALZoneSensor(const eALZoneSensor& source, eCloner& cloner)
    : eALBox(source, cloner), _colliderName(source._colliderName) {}

eObject* eALZoneSensor::clone(eCloner& cloner) { return new eALZoneSensor(*this, cloner); }

void eALZoneSensor::serialize(eArchive& ar) {
  eALBox::serialize(ar);
  const eTypeInfo* colliderClass = getColliderClass();
  ar.serializeTypeInfo(colliderClass);
  int32_t colliders = 0;
  ar.serialize(colliders);
  if (ar.isLoading() && colliders > 0)
    E_ARCHIVE_FATAL("%s: eALZoneSensor: nonzero number of colliders in stream.", ar.displayName());
  if (ar.version() >= 117)
    ar.serializeString(_colliderName);
  else if (ar.isLoading())
    _colliderName = "Hero";
}

bool eALZoneSensor::isCollider(const eNode* node) const {
  return node && node->isKindOf(&Actor::typeInfo) && static_cast<const Actor*>(node)->isScript(_colliderName.c_str());
}

void eALZoneSensor::beginOverlap(eALBox* other) {
  if (isCollider(other->_node)) _overlaps.append(other->_node);
}

// No collider test here: a node whose script changed since it was listed, or
// one dying with its box still registered (no longer an actor by then), must
// not stay behind in the list.
void eALZoneSensor::endOverlap(eALBox* other) {
  const int32_t i = _overlaps.indexOf(other->_node);
  if (i >= 0) _overlaps.removeSwap(i);
}

eZone::eZone() {
  ++zoneIC;
  _name = "Zone";
  _flags |= NF_PASS3;
  // Out of the scene's lists until the zone is attached: a zone made by the
  // archive reader must not take a box index while the scene's table loads.
  eALZoneSensor* sensor = new eALZoneSensor;
  sensor->_node = this;
  setALBox(sensor);
  setSensorBox({{0, 0, 0}, {1, 1, 1}});
}

eZone::eZone(const eZone& source, eCloner& cloner)
    : eNode(source, cloner),
      _enterActions(source._enterActions, cloner),
      _leaveActions(source._leaveActions, cloner) {
  ++zoneIC;
}

eZone::~eZone() { --zoneIC; }

void eZone::setSensorBox(const eBox3& box) {
  if (eALBox* sensor = getALBox()) sensor->setBox(box.min, box.max);
}

eString eZone::colliderName() const {
  const eALZoneSensor* sensor = eKindCast<eALZoneSensor>(getALBox());
  return sensor ? sensor->_colliderName : eString();
}

int32_t eZone::dispatcher(eObject* object, eMsg* m) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(m)) {
    for (const char* name : {"execEnterActions", "execLeaveActions", "emptyInsideInfo"}) e->enumMessage(name, nullptr);
    return eNode::dispatcher(object, m);
  }
  eZone* zone = static_cast<eZone*>(object);
  if (zone) {
    // Actions run at once may drop the zone from the tree.
    const eRef<eZone> hold = zone->refCount() > 0 ? zone : nullptr;
    if (m->is("execEnterActions")) {
      zone->_enterActions.fire(zone, nullptr);
      return 1;
    }
    if (m->is("execLeaveActions")) {
      zone->_leaveActions.fire(zone, nullptr);
      return 1;
    }
    if (m->is("emptyInsideInfo")) {
      zone->_inside.clear();
      return 1;
    }
  }
  return eNode::dispatcher(object, m);
}

void eZone::update(eAnimate*, float, float, const eSRP* parentWorld, bool parentChanged) {
  const eSRP world = parentWorld ? *parentWorld : eSRP::identity();
  if (parentChanged || (_flags & NF_WORLD_CHANGED)) {
    fitBox(world);
    _flags &= ~NF_WORLD_CHANGED;
  }
  eALBox* sensor = getALBox();
  if ((!sensor || sensor->_overlaps.count == 0) && _inside.empty()) return;
  // Actions of delay 0 run inside the fires below: they may move boxes, drop
  // nodes (this zone included) and send this zone messages. Both lists are
  // walked by index with their sizes read again after every fire.
  const eRef<eZone> hold = refCount() > 0 ? this : nullptr;
  const eRef<eALBox> holdSensor = sensor && sensor->refCount() > 0 ? sensor : nullptr;
  for (eZoneInsideEntry& entry : _inside) entry.seen = 0;
  const eSRP toLocal = world.inverse();
  for (int32_t i = 0; sensor && i < sensor->_overlaps.count; ++i) {
    eTransform* actor = eKindCast<eTransform>(sensor->_overlaps[i]);
    if (!actor) continue;
    if (!isInside(toLocal.transformPoint(actor->_world.position + ePoint3(0, 0, kReferenceHeight)))) continue;
    bool known = false;
    for (eZoneInsideEntry& entry : _inside)
      if (entry.actor.get() == actor) {
        entry.seen = 1;
        known = true;
        break;
      }
    if (known) continue;
    eZoneInsideEntry entry;
    entry.actor = actor;
    entry.seen = 1;
    _enterActions.fire(this, actor);
    _inside.push_back(entry);
  }
  for (size_t i = 0; i < _inside.size();) {
    if (_inside[i].seen) {
      ++i;
      continue;
    }
    // Out of the list before the fire, which may change the list.
    eNode* actor = _inside[i].actor;
    _inside[i] = _inside.back();
    _inside.pop_back();
    _leaveActions.fire(this, actor);
  }
}

void eZone::reset(eAnimate* ctx) {
  _inside.clear();
  eNode::reset(ctx);
  _leaveActions.reset();
  _enterActions.reset();
}

void eZone::serialize(eArchive& ar) {
  const bool loading = ar.isLoading();
  eNode::serialize(ar);
  uint8_t unused = 1;
  ar.serialize(unused);
  int32_t count = int32_t(_inside.size());
  ar.serialize(count);
  if (loading) {
    ar.checkCount(count, 5);
    _inside.clear();
    _inside.reserve(size_t(count));
  }
  for (int32_t i = 0; i < count; ++i) {
    // The reference takes no count: an actor only this list names goes at
    // the end of the load and its entry reads null.
    eObject* actor = loading ? nullptr : _inside[size_t(i)].actor.get();
    ar.serializeObject(&actor);
    uint8_t seen = loading ? 0 : _inside[size_t(i)].seen;
    ar.serialize(seen);
    if (!loading) continue;
    if (actor && !actor->isKindOf(&eNode::typeInfo))
      E_ARCHIVE_FATAL("%s: zone \"%s\" holds a %s inside.", ar.displayName(), _name.c_str(), actor->getTypeInfo()->name);
    eZoneInsideEntry entry;
    entry.actor = static_cast<eNode*>(actor);
    entry.seen = seen;
    _inside.push_back(entry);
  }
  _enterActions.serialize(ar);
  _leaveActions.serialize(ar);
  if (loading) _flags |= NF_WORLD_CHANGED;
}
