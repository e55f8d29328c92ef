#pragma once
// The energy of actors other than the hero: a power bar whose picture stays
// hidden, which takes damage ("decreaseEnergy") and reports "die" whenever a
// decrease leaves it at 0. Links of an object chain share one bar: while the
// chain copies its links the bar is not copied, and a bar begun then tells
// the sender of the last decrease that it died, not its own actor.
// Main thread only.
//
// eEnergy, an ePowerBar whose fill stays hidden: "decreaseEnergy" (ignored
// under debug key 'y') and "restartEnergy" set its own value and the bar's
// target, "die" at every decrease that leaves 0 (to the last sender for a bar
// begun while objectChainBuilding is set, else the owner); while that global is
// set its clone is itself (the object chains set it).
#include <cstdint>

#include "game/gadgets/PowerUpLink.h"
#include "hud/PowerBar.h"

// Set by an object chain while it copies its links.
extern bool objectChainBuilding;

class eEnergy : public ePowerBar {
  E_DECLARE_CLASS(eEnergy);

 public:
  // "decreaseEnergy" (a float), "restartEnergy", the status "isDead"; the
  // rest is the bar's.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The bar, its fill hidden for good.
  void begin(Actor* actor, State* state) override;
  // Full again.
  void restart() override;
  bool status(const eString& name, eObject* argument) override;
  // The gadget itself while an object chain is being built.
  eObject* clone(eCloner& cloner) override;

  // Clamped to 0..100 and shown; at 0, "die".
  void setValue(float value);

  float _value = 100;
  ePowerUpLink _lastSender;  // of "decreaseEnergy" or "restartEnergy"
  bool _dieToSender = false;
};
