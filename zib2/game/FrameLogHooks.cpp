/*
 * Defines the frame log's hook table and records its two slots with their owner names.
 */
#include "zib2/game/FrameLogHooks.h"

#include "core/lang/Hooks.h"

eFrameLogHooks theFrameLogHooks;

void registerFrameLogHooks() {
  static const eHookInfo hooks[] = {
      E_HOOK(theFrameLogHooks.energy, "ePowerUpManager"),
      E_HOOK(theFrameLogHooks.sparks, "eParticleManager"),
  };
  registerHooks(hooks);
}
