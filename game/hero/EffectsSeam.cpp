/*
 * Defines the effects hook table, and records which registered class owns each hook so that a hook
 * still empty after its owner registers can be reported.
 */
#include "game/hero/EffectsSeam.h"

#include "core/lang/Hooks.h"
#include "scene/Group.h"
#include "scene/LateKind.h"

eEffectsHooks theEffectsHooks;

const eTypeInfo* particleEmitterClass() {
  // Built on the first call only; its type is asked for again on every call.
  static const eLateKind kEmitter("eParticleEmiter");
  const eTypeInfo* type = kEmitter.type();
  // Until the emitter class exists, any plain group passes as an emitter.
  return type ? type : &eGroup::typeInfo;
}

void registerEffectsHooks() {
  static const eHookInfo hooks[] = {
      E_HOOK(theEffectsHooks.setEmitterAlphaFactor, "eParticleEmiter"),
      E_HOOK(theEffectsHooks.setEmitterSizeFactor, "eParticleEmiter"),
      E_HOOK(theEffectsHooks.startEmit, "eParticleEmiter"),
      E_HOOK(theEffectsHooks.finishEmit, "eParticleEmiter"),
      E_HOOK(theEffectsHooks.setRibbonEnds, "eMarks"),
  };
  registerHooks(hooks);
}
