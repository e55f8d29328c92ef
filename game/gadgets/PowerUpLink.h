#pragma once
// A weak link to a node, or to a gadget through its actor, that keeps nothing
// alive: the pickups, the hero's vital values and the energy bars remember hero
// gadgets, pads, bars and senders of other actors (the pickup's manager, the
// manager's spring pad and speed bar, the energy bar's last sender), any of
// which may go with their actor while the holder lives. A link to a gadget
// reads null once that actor has died or no longer holds the gadget. A gadget
// without an actor (not begun) cannot be linked and reads null. Main thread
// only.
#include "core/lang/Object.h"
#include "core/lang/WeakLink.h"

class eNode;

class ePowerUpLink {
 public:
  ePowerUpLink() = default;
  ePowerUpLink(const ePowerUpLink&) = default;
  ePowerUpLink& operator=(const ePowerUpLink&) = default;

  // A node, a gadget with an actor, or null.
  void set(eObject* object);
  void clear() { set(nullptr); }
  eObject* get() const;
  template <class T>
  T* getAs() const {
    return eKindCast<T>(get());
  }

 private:
  eWeakLink<eNode> _node;      // the node, or the actor holding the gadget
  eObject* _object = nullptr;  // read only while _node lives and holds it
};
