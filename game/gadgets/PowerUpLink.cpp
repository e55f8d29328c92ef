#include "game/gadgets/PowerUpLink.h"

#include "jix/Actor.h"

void ePowerUpLink::set(eObject* object) {
  eNode* node = eKindCast<eNode>(object);
  if (!node)
    if (Gadget* gadget = eKindCast<Gadget>(object)) node = gadget->_owner;
  _node = node;
  _object = node ? object : nullptr;
}

eObject* ePowerUpLink::get() const {
  eNode* node = _node.get();
  if (!node) return nullptr;
  if (_object == node) return node;
  // The actor's gadget table is a handful of entries: a scan per read is
  // cheaper than keeping the gadget alive or giving gadgets weak lists.
  if (const Actor* actor = eKindCast<Actor>(node))
    for (const eRef<Gadget>& gadget : actor->_gadgets)
      if (gadget.get() == _object) return _object;
  return nullptr;
}
