#pragma once
// A stateless script gadget (eParticleCtrl) that drives the particle emitters
// of its actor by node name: "play", "restartThenPlay", "finishEmit" and
// "startEmit", each with the node name as an eString2 (a proxy's first child in
// its place); it writes "<cmd> cannot found node N from actorA" when there is
// none. It always answers -1, never as handled, so the state's other gadgets
// and clauses see it too.
#include "jix/Gadget.h"

class eParticleEmiter;

class eParticleCtrl : public Gadget {
  E_DECLARE_CLASS(eParticleCtrl);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The first node of that name under the owner (a proxy's first child in
  // its place) when it is an emitter; else a line on the standard output
  // naming the command, the node and the actor, and null.
  eParticleEmiter* findEmitter(const char* command, const eString& name);
};
