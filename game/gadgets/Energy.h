#pragma once
// The energy of actors other than the hero: an ePowerBar whose fill picture
// stays hidden. "decreaseEnergy" (damage, ignored under debug key 'y') and
// "restartEnergy" set its own value and the bar's target; every decrease that
// leaves it at 0 reports "die" to the owner. Links of an object chain share one
// bar: while the global objectChainBuilding is set (the chain sets it while it
// copies its links) the bar's clone is itself, and a bar begun then tells "die"
// to the sender of the last decrease, not to its own actor. Main thread only.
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
