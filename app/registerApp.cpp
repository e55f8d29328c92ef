// Registration of the application library: its classes in table order (the
// pad gadgets and the look gadgets that read the pad or the hero), the
// hooks through which it reaches the game flow, the menus, the HUD and the
// level actors and sound; the application's observer for rendering.
#include "app/AchievementWatcher.h"
#include "app/Application.h"
#include "app/AudioServices.h"
#include "app/GameServices.h"
#include "app/LookAtMeZib.h"
#include "app/PadGadget.h"
#include "app/PadGadgetSim.h"
#include "app/PadRot.h"
#include "app/Vibrate.h"
#include "app/padLookAtCtrl.h"

void registerAppClasses() {
  Object::registerTypeInfo(&eLookAtMeZib::typeInfo);
  Object::registerTypeInfo(&ePadGadget::typeInfo);
  Object::registerTypeInfo(&ePadGadgetSim::typeInfo);
  Object::registerTypeInfo(&ePadLookAtCtrl::typeInfo);
  Object::registerTypeInfo(&ePadRot::typeInfo);
  Object::registerTypeInfo(&eVibrate::typeInfo);
  registerAppHooks();
  registerAchievementHooks();
  registerAudioHooks();
  installApplicationHooks();
}
