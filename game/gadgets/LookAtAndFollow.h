#pragma once
// One link of an object chain (eObjectChain): moves its actor after its target
// every frame. The target (the hero or the link before) and the chain's actor
// are weak links, so a link never keeps its chain alive. The head's target is
// the hero: the link is drawn toward it at minVel per frame, grows from
// followScale to full size as it comes within 300 to 150 units, and on contact
// reports "targetContact" and hands the hero's swimming over to the link's own
// water mode (eWaterPhysics) through the hero's "set_prevParentDynamics" /
// "get_Dynamics" messages. Any other link stands 300 units behind the link
// before it, facing it. A link without a target drifts along its own -y at its
// speed. Times are in frames of 1/30 s. Main thread only.
#include <cstdint>

#include "core/lang/WeakLink.h"
#include "core/math/Quat.h"
#include "jix/Gadget.h"

class eObjectChain;
class eTransform;
class eWaterPhysics;

class eLookAtAndFollow : public Gadget {
  E_DECLARE_CLASS(eLookAtAndFollow);

 public:
  // The properties, messages, the status "isFirst" and the events; the
  // chain's "eObjectChain_setTarget", "eObjectChain_setMaster",
  // "disable_all" and "enable_all".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Finds the owner's water mode.
  void begin(Actor* actor, State* state) override;
  // Inactive, the last step one frame.
  void restart() override;
  bool status(const eString& name, eObject* argument) override;
  // While active: follows the target (see the header comment).
  void update(eAnimate& player) override;

  void setTarget(eTransform* target);
  void setMaster(eObjectChain* master);
  // The chain while its actor lives, else null.
  eObjectChain* master() const { return _masterActor ? _master : nullptr; }
  eTransform* target() const { return _target; }
  bool isFirst() const;
  // The target's travel over the last step; without a target minVel while
  // the chain is active, else 0.
  float computeSpeed() const;
  // Turns +y from the target toward the owner: the yaw of the offset as a
  // binary angle about +z, then its pitch about +x.
  eQuat lookAtRotation(const eTransform& target) const;

  eObjectChain* _master = nullptr;  // valid while _masterActor lives
  eWeakLink<Actor> _masterActor;
  eWeakLink<eTransform> _target;  // the hero or the link before; either may go first
  float _speed = 0;
  float minVel = 30;
  float _lastStep = 1;
  bool _active = false;
  float followScale = 0.3f;
  eWaterPhysics* _water = nullptr;  // the owner's own gadget, or null

 private:
  // "targetContact" to the owner; the hero's swimming and the link's water
  // mode learn each other.
  void touchHero(eTransform* hero);
};
