#pragma once
// Glues its actor to another transform (eLinkToObject): "linkTo" takes the
// actor out of its parent's transform (SRP inheritance off while linked) and
// each update puts it at the target's world place (plus a fixed offset in world
// axes), with the target's rotation, eased in from the actor's own over
// rotationMaxInterpTime ticks when that is positive, and the actor's own world
// scale, read before the target's scale shows. With ignoreRotation only the
// place follows. "unlink" lets go. The archive record is the gadget's alone.
// Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/math/Quat.h"
#include "jix/Gadget.h"

class eTransform;

class eLinkToObject : public Gadget {
  E_DECLARE_CLASS(eLinkToObject);

 public:
  // The properties, "linkTo", "unlink".
  static int32_t dispatcher(eObject* object, eMsg* message);

  void begin(Actor* actor, State* state) override;
  void update(eAnimate& player) override;
  void restart() override;

  void linkTo(eTransform* target);
  void unlink();

  eRef<eTransform> _target;
  float _offsetX = 0;
  float _offsetY = 0;
  float _offsetZ = 0;
  bool _ignoreRotation = false;
  eQuat _startRotation = eQuat::identity();
  float _rotationMaxInterpTime = -1;  // ticks; not positive: no easing
  float _time = 0;                    // ticks since linking
};
