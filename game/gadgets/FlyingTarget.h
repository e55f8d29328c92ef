#pragma once
// Something the hero can throw at (eFlyingTarget): on its script's command it
// registers with the hero's eObjectThrower ("aimToMe") or withdraws
// ("setDisabled", and at its end), reaching the hero through
// theGameFlowHooks.getHero. The thrower asks it for its aim point and tells it
// whether it is the current target; the thrower counts its targets, so one that
// ended unheard stays listed without an owner and is skipped. Main thread only.
#include <cstdint>

#include "core/math/Point.h"
#include "jix/Gadget.h"

class eFlyingTarget : public Gadget {
  E_DECLARE_CLASS(eFlyingTarget);

 public:
  // The state properties, "aimToMe", "setDisabled", "heroInside" and
  // "isCurrentTarget".
  static int32_t dispatcher(eObject* object, eMsg* message);

  void end(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // The offset and useRotation of the entered state.
  void applyProperties(State* state) override;
  void restart() override { _isCurrentTarget = false; }

  // The owner's world position plus the offset, turned with the owner under
  // useRotation.
  ePoint3 getPoint() const;
  // "aim_to_me" or "disable_target" with this gadget to the hero, when there is one.
  void tellHero(const char* name);

  ePoint3 _offset;
  bool _useRotation = false;
  bool _isCurrentTarget = false;
};
