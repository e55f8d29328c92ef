// Registration of the menu classes: the menu node and the seam through
// which input asks whether a menu is open.
#include "app/GameServices.h"
#include "core/lang/TypeInfo.h"
#include "zib2/menu/Menu.h"

void registerMenuClasses() {
  Object::registerTypeInfo(&eMenu::typeInfo);
  theGameFlowHooks.isMenuActive = [] { return theMenu && theMenu->isActive(); };
}
