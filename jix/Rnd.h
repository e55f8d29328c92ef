#pragma once
// Chance for the scripts, drawn from the engine's shared generator: the
// status "random" (x) holds about one time in x, and "chooseNumber" (x)
// picks a whole number from 0 to x - 1 that "isChoosenNumber" tests. One
// instance serves the whole program (staticInstance<Rnd>()); the chosen
// number lives as long, across levels.
#include <cstdint>

#include "jix/Gadget.h"

class Rnd : public Gadget {
  E_DECLARE_CLASS(Rnd);

 public:
  Rnd();

  // "chooseNumber" (an eFloat) and "printChosenNumber"; declares them and
  // the statuses under the name "rnd".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // "random" and "isChoosenNumber", each with an eFloat; other names or
  // arguments are fatal.
  bool status(const eString& name, eObject* argument) override;
  eObject* clone(eCloner&) override { return this; }

  int32_t _chosenNumber = 0;
};
