#pragma once
// What the program's frame log (the line a scripted run prints each frame)
// reads of actors whose classes later subsystems bring. Each owner installs
// its hook when it registers; the log calls them through E_REQUIRED_HOOK
// (fatal while empty: the program registers every subsystem).
#include <cstdint>

class Actor;
class eTransform;

struct eFrameLogHooks {
  // The energy of the actor's power-up manager; false without one. Owner ePowerUpManager.
  bool (*energy)(Actor* actor, int32_t* energy) = nullptr;
  // The actor's particle effect: false without one; else the live particles
  // of all its copies, and the copy started last (null before the first).
  // Owner eParticleManager.
  bool (*sparks)(Actor* actor, int32_t* live, const eTransform** last) = nullptr;
};
extern eFrameLogHooks theFrameLogHooks;

// Records the hooks above with their owners (the game flow's registration).
void registerFrameLogHooks();
