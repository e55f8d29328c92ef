// Registration of the menu classes: the menu node and the seams through
// which input asks whether a menu is open and the demo movie keeps the menu
// key that skipped it from opening the menu.
#include "app/GameServices.h"
#include "core/lang/TypeInfo.h"
#include "zib2/menu/Menu.h"

void registerMenuClasses() {
  Object::registerTypeInfo(&eMenu::typeInfo);
  theGameFlowHooks.isMenuActive = [] { return theMenu && theMenu->isActive(); };
  theGameFlowHooks.ignoreMenuKey = [] {
    if (theMenu) theMenu->_ignoreMenuKey = true;
  };
}
