#pragma once
// The program-wide full-screen fade of the visual effects: timed screens
// start it, set its alpha at once each frame and end it; a level load shows
// it again when it ends, and the movie player hides it while the movie
// plays. Each hook stays null until the visual effects install it; null: no
// fade over the screen (the screens still dim their own picture).
//
// docs/ARCHITECTURE.md lists it among the seams.
struct eFadeSpriteHooks {
  void (*begin)() = nullptr;           // Owner eFSSprite.
  void (*end)() = nullptr;             // Owner eFSSprite.
  void (*setAlpha)(float) = nullptr;   // 0 clear .. 1 black. Owner eFSSprite.
  void (*setHidden)(bool) = nullptr;   // Hidden: nothing drawn. Owner eFSSprite.
};
extern eFadeSpriteHooks theFadeSpriteHooks;

// Records the hooks above with their owner (the HUD's registration).
void registerFadeSpriteHooks();
