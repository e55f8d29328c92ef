#pragma once
// The time since the actor last entered a state, in 1/30 s. Every actor
// script without a parent declares one named "timer" in its root state, so
// each state entry starts it from 0 again.
#include "jix/Gadget.h"

class Timer : public Gadget {
  E_DECLARE_CLASS(Timer);

 public:
  Timer();

  // "set" (an eFloat: elapsed takes it and the timer runs), "print",
  // "disableTimer" and "enableTimer" (stop and run).
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Gadget's, then running.
  void begin(Actor* actor, State* state) override;
  // "elapsed" with x (an eFloat or a Float): x <= elapsed. Any other status,
  // or an argument of another class, answers false.
  bool status(const eString& name, eObject* argument) override;
  // The owner entered a state within the declaring one.
  void applyProperties(State*) override { _elapsed = 0; }
  // While running, adds the owner's step (already scaled by its rate).
  void update(eAnimate& player) override;
  // Gadget's record, then running (1 byte) and elapsed.
  void serialize(eArchive& ar) override;

  bool _running = false;
  float _elapsed = 0;
};
