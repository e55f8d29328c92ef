// Registration of the application library: no classes of its own yet, the
// hooks through which it reaches the game flow, the menus, the HUD and the
// level actors.
#include "app/AchievementWatcher.h"
#include "app/GameServices.h"

void registerAppClasses() {
  registerAppHooks();
  registerAchievementHooks();
}
