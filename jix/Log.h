#pragma once
// Printing from scripts: values and texts go to the standard output while
// script logging is on ("-loglog"); with "-loglogac" each line an actor
// prints names its script instead of "** ". One instance serves the whole
// program (staticInstance<Log>()). Float, Timer and Rnd print under the
// same switch.
#include "jix/Gadget.h"

// The script log switch and the actor-context switch: off at start, set by
// the options, kept for the program.
extern bool scriptLogOn;
extern bool scriptLogActorContext;

class Log : public Gadget {
  E_DECLARE_CLASS(Log);

 public:
  Log();

  // "print" (an eString2, a Float or an eFloat; other classes print an
  // unknown-type line) and the options "-loglog" and "-loglogac".
  static int32_t dispatcher(eObject* object, eMsg* message);
  eObject* clone(eCloner&) override { return this; }
};

// Tests only: both log switches off and Rnd's chosen number 0, as at
// program start.
void resetBuiltinGadgetState();
