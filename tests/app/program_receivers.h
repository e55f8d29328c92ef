#pragma once
// The program's frame registers the offline game service's receivers; a test
// that ran a frame takes them off again so that later tests drive their own.
#include "app/SteamAccess.h"
#include "platform/steam.h"

inline void unregisterProgramReceivers() {
  for (SteamCallbackBase* c : {static_cast<SteamCallbackBase*>(&theSteamAccess._statsReceived),
                               static_cast<SteamCallbackBase*>(&theSteamAccess._statsStored),
                               static_cast<SteamCallbackBase*>(&theSteamAccess._achievementStored),
                               static_cast<SteamCallbackBase*>(&theSteamAccess._overlayActivated)})
    steamUnregisterCallback(c);
  theSteamAccess.statsReceived = false;
  theSteamAccess.overlayActive = false;
}
