#pragma once
// What the input, the pad gadget, the achievement watchers, the HUD's level and
// record gadgets and the program entry need of the game flow and menus and of
// the HUD, which come later, as hooks (docs/ARCHITECTURE.md, Seams). Each hook
// stays null until the subsystem of its owner installs it; readers treat a null
// hook as the state before that subsystem exists (no menu, no hero, no
// progress), but the HUD's gadgets, which act on the progress record and the
// level flow, call theirs through E_REQUIRED_HOOK (fatal while empty). The
// in-game interface needs no hook: the pad gadget sends "disableUI" and
// "enableUI" to the node "UserInterfaceGadget".
//
// app/registerApp.cpp: registerAppClasses() (eVibrate, the hooks of
// GameServices, AchievementWatcher and AudioServices; installs
// getApplicationObserver).
#include <cstdint>

class eApplication;
class eGroup;
class eNode;
class eObject;
class eScene;

struct eGameFlowHooks {
  // A menu exists and is active (the keyboard then steers with the arrows). Owner eMenu.
  bool (*isMenuActive)() = nullptr;
  // The menu key is not taken until it has been let go (a press that skipped
  // the demo movie). Owner eMenu.
  void (*ignoreMenuKey)() = nullptr;
  // The application's hero actor, or null. Owner eZib2Gamelet.
  eNode* (*getHero)() = nullptr;
  // The application factory of the program entry (null: none). Owner eZib2Gamelet.
  eApplication* (*createApplication)() = nullptr;
  // The game progress record; kinds 0 medals, 1 crystals, 2 stars. Owner eZib2Gamelet.
  int32_t (*getCounter)(int32_t kind) = nullptr;
  int32_t (*sumItems)(int32_t kind) = nullptr;  // total of the kind over all levels
  float (*getPersistentFloat)(int32_t index) = nullptr;
  void (*setPersistentFloat)(int32_t index, float value) = nullptr;
  int32_t (*getLevelCount)() = nullptr;
  int32_t (*getLevelAvailable)(int32_t level, int32_t kind) = nullptr;
  int32_t (*getLevelCollected)(int32_t level, int32_t kind) = nullptr;
  int32_t (*getCurrentLevel)() = nullptr;
  // Whether the table's level of that index is open; false outside the table.
  bool (*isLevelAccessible)(int32_t level) = nullptr;
  // The game application restarts the level at the next update (an earlier
  // pending request wins); nothing without an application. Owner eZib2Gamelet.
  void (*requestRestart)() = nullptr;
};
extern eGameFlowHooks theGameFlowHooks;

struct ePresentationHooks {
  // The current value of an energy bar gadget, 100 for a full bar. Owner ePowerBar.
  float (*getEnergyBarValue)(eObject* bar) = nullptr;
  // The first 2D overlay group of the scene (the crosshair's parent), or null. Owner eOrtho2D.
  eGroup* (*findFirstOrtho2D)(eScene* scene) = nullptr;
  // The default font's archive image stored inside the program. Owner eFont.
  const uint8_t* (*defaultFontImage)(uint32_t* size) = nullptr;
};
extern ePresentationHooks thePresentationHooks;

// Records the hooks above with their owners (the application library's registration).
void registerAppHooks();
