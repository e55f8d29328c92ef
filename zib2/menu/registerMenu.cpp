// Registration of the menu classes: the menu node, the seam through which
// input asks whether a menu is open, and the menu's own sound seam.
#include "app/GameServices.h"
#include "core/lang/Hooks.h"
#include "core/lang/TypeInfo.h"
#include "zib2/menu/Menu.h"

void registerMenuClasses() {
  Object::registerTypeInfo(&eMenu::typeInfo);
  theGameFlowHooks.isMenuActive = [] { return theMenu && theMenu->isActive(); };
  static const eHookInfo hooks[] = {
      E_HOOK(theMenuSoundHooks.play, "eSndEmiter"),
  };
  registerHooks(hooks);
}
