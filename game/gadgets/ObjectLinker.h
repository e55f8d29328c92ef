#pragma once
// Carries another object on one of the actor's bones. The object asks with
// "attachAndHide" (it is the sender); from the next update it hangs under the
// bone at the bone's origin, at its own size, without collision, and the
// actor's "env" node is hidden. "unlinkObject" tells the object
// "detachFromActor" and, on the next update, gives it back to its former parent
// at the actor's position with its own rotation. A restart while it hangs gives
// it back without placing it. Bone and former parent are weak links (the bone
// is often the actor itself); without its bone or "env" node the gadget warns
// at begin and carries nothing, and an object that is or holds the bone is
// refused with a warning. Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/WeakLink.h"
#include "jix/Gadget.h"

class eGroup;
class eNode;
class eTransform;

class eObjectLinker : public Gadget {
  E_DECLARE_CLASS(eObjectLinker);

 public:
  // "boneName", "unlinkObject" and the objects' "attachAndHide".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Finds the bone (the actor when unnamed) and the "env" node; warns when
  // either is missing, and then links nothing.
  void begin(Actor* actor, State* state) override;
  void update(eAnimate& player) override;
  void restart() override;

  // Notes the object to carry; it hangs from the next update on. An object
  // that is or holds the bone is refused with a warning.
  void attachAndHide(eTransform* object);
  void unlinkObject();

  bool _linked = false;
  bool _detachRequested = false;
  // Weak: the bone is the actor or inside it, and the former parent may hold
  // the actor; counted, either would keep the actor alive through its gadget.
  eWeakLink<eGroup> _bone;
  eRef<eTransform> _object;
  eWeakLink<eGroup> _formerParent;
  float _savedScale = 1;
  uint16_t _savedNoCollide = 255;
  eNode* _envNode = nullptr;  // in the owner's subtree

 private:
  void attach();
  // Back under the former parent; keepPlace puts it at the actor's position.
  void detach(bool keepPlace);
};
