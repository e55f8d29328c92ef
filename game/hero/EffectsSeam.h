#pragma once
// The visual-effects seam, theEffectsHooks (docs/ARCHITECTURE.md, Seams): the
// effects that movement gadgets drive without depending on the effects
// subsystem, particle emitters (dimmed, shrunk, started and let run out) and
// trail ribbons (given two world end points in place of their bones). The
// effects subsystem installs the hooks when it registers eParticleEmiter and
// eMarks; until then no emitter or ribbon exists for a script to hand over, and
// callers skip an empty hook. The hero's registration (registerHeroClasses)
// records the table, so a hook left empty once its owner is registered is
// reported. Main thread only.
#include "core/math/Point.h"

class Gadget;
class eGroup;
struct eTypeInfo;

struct eEffectsHooks {
  // Multipliers of the emitter-level alpha and size curves.
  void (*setEmitterAlphaFactor)(eGroup* emitter, float factor) = nullptr;
  void (*setEmitterSizeFactor)(eGroup* emitter, float factor) = nullptr;
  // Restarts spawning in every particle set of the emitter.
  void (*startEmit)(eGroup* emitter) = nullptr;
  // Stops spawning; the live particles run out.
  void (*finishEmit)(eGroup* emitter) = nullptr;
  // The ribbon's two end points from now on, instead of its bones.
  void (*setRibbonEnds)(Gadget* marks, const ePoint3& a, const ePoint3& b) = nullptr;
};
extern eEffectsHooks theEffectsHooks;

// The class of the emitters scripts hand to movement gadgets: eParticleEmiter
// once registered; until then a plain group, so that a test can stand in for
// one.
const eTypeInfo* particleEmitterClass();

// Records the table of the hooks with their owners.
void registerEffectsHooks();
