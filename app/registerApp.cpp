// Registration of the application library: its classes in table order, the
// hooks through which it reaches the game flow, the menus, the HUD and the
// level actors.
#include "app/AchievementWatcher.h"
#include "app/GameServices.h"
#include "app/Vibrate.h"

void registerAppClasses() {
  Object::registerTypeInfo(&eVibrate::typeInfo);
  registerAppHooks();
  registerAchievementHooks();
}
