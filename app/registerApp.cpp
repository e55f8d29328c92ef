// Registration of the application library: no classes of its own yet, the
// hooks through which it reaches the game flow, the menus and the HUD.
#include "app/GameServices.h"

void registerAppClasses() { registerAppHooks(); }
