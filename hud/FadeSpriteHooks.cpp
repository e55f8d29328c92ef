/*
 * Defines the one fade hook table and registers each of its four function pointers under the owner
 * "eFSSprite".
 */
#include "hud/FadeSpriteHooks.h"

#include "core/lang/Hooks.h"

eFadeSpriteHooks theFadeSpriteHooks;

void registerFadeSpriteHooks() {
  static const eHookInfo hooks[] = {
      E_HOOK(theFadeSpriteHooks.begin, "eFSSprite"),
      E_HOOK(theFadeSpriteHooks.end, "eFSSprite"),
      E_HOOK(theFadeSpriteHooks.setAlpha, "eFSSprite"),
      E_HOOK(theFadeSpriteHooks.setHidden, "eFSSprite"),
  };
  registerHooks(hooks);
}
