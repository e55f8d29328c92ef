/*
 * Defines the two hook tables that the game flow, menus and HUD fill in later. registerAppHooks
 * records each slot with its owner's name through registerHooks.
 */
#include "app/GameServices.h"

#include "core/lang/Hooks.h"

eGameFlowHooks theGameFlowHooks;
ePresentationHooks thePresentationHooks;

void registerAppHooks() {
  // Static, so the table is built once: two slots owned by "eMenu", twelve by "eZib2Gamelet", and
  // one each by "ePowerBar", "eOrtho2D" and "eFont".
  static const eHookInfo hooks[] = {
      E_HOOK(theGameFlowHooks.isMenuActive, "eMenu"),
      E_HOOK(theGameFlowHooks.ignoreMenuKey, "eMenu"),
      E_HOOK(theGameFlowHooks.getHero, "eZib2Gamelet"),
      E_HOOK(theGameFlowHooks.createApplication, "eZib2Gamelet"),
      E_HOOK(theGameFlowHooks.getCounter, "eZib2Gamelet"),
      E_HOOK(theGameFlowHooks.sumItems, "eZib2Gamelet"),
      E_HOOK(theGameFlowHooks.getPersistentFloat, "eZib2Gamelet"),
      E_HOOK(theGameFlowHooks.setPersistentFloat, "eZib2Gamelet"),
      E_HOOK(theGameFlowHooks.getLevelCount, "eZib2Gamelet"),
      E_HOOK(theGameFlowHooks.getLevelAvailable, "eZib2Gamelet"),
      E_HOOK(theGameFlowHooks.getLevelCollected, "eZib2Gamelet"),
      E_HOOK(theGameFlowHooks.getCurrentLevel, "eZib2Gamelet"),
      E_HOOK(theGameFlowHooks.isLevelAccessible, "eZib2Gamelet"),
      E_HOOK(theGameFlowHooks.requestRestart, "eZib2Gamelet"),
      E_HOOK(thePresentationHooks.getEnergyBarValue, "ePowerBar"),
      E_HOOK(thePresentationHooks.findFirstOrtho2D, "eOrtho2D"),
      E_HOOK(thePresentationHooks.defaultFontImage, "eFont"),
  };
  registerHooks(hooks);
}
