#pragma once
// Pickups: every medal, crystal, star, heart, speed-up, glove, boomerang, fly
// helmet, checkpoint and eagle egg of a level carries an ePowerUp. Its
// "powerUp.type" is matched by exact name (fatal "%s: unknown powerUp type :
// %s" otherwise, the default "bronze_medal" included). No-collide 208 at begin,
// 144 at restart: only the hero's query sees a pickup. The hero's "touch" (the
// hero from theGameFlowHooks.getHero) and "forceEat" ask the hero's
// ePowerUpManager (found at begin, a warning when the hero has none) to collect
// it; when the manager takes it, it tells its own actor "eaten" (the script
// hides or removes it), and a checkpoint pickup becomes theGameApplication's
// checkpoint with a snapshot requested. "touch" is answered only when eaten;
// "getItemToCollectTypeTo" for medals, crystals and stars. Main thread only.
#include <cstdint>

#include "game/gadgets/PowerUpLink.h"
#include "jix/Gadget.h"

class ePowerUpManager;

// The kinds of pickup; the name is the script property "powerUp.type".
// 0 to 2 are the level's items to collect (medals, crystals, stars).
enum ePowerUpType : int32_t {
  PU_SILVER_MEDAL = 0,      // "silver_medal"
  PU_BONUS_CRISTAL = 1,     // "bonus_cristal"
  PU_POWER_STAR = 2,        // "power_star"
  PU_UNNAMED = 3,           // no name maps to it
  PU_SPEED_UP = 4,          // "speed_up"
  PU_POWER_GLOVE = 5,       // "power_glove"
  PU_BOOMERANG = 6,         // "boomerang"
  PU_SMALL_HEART = 7,       // "small_heart"
  PU_BIG_HEART = 8,         // "big_heart"
  PU_EAGLE_FLYING_EGG = 9,  // "eagle_flying_egg"
  PU_CHECKPOINT = 10,       // "checkpoint"
  PU_FLYING_HELMET = 11,    // "flying_helmet"
};

class ePowerUp : public Gadget {
  E_DECLARE_CLASS(ePowerUp);

 public:
  // "forceEat", "setInvisible" and the undeclared "touch" (from the
  // collision system, with the touching node) and "getItemToCollectTypeTo".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Reads the type (an unknown name is fatal), lets only the hero's query
  // see the actor and finds the hero's manager.
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  // Visible again, with the cameras and other actors still blind to it
  // (no-collide 144) but no longer only the hero's query.
  void restart() override;

  // The type of a "powerUp.type" name; -1 when none has it.
  static int32_t typeOfName(const char* name);
  ePowerUpManager* manager() const;
  // Collected by the hero's manager: "eaten" to the actor, and a checkpoint
  // becomes the game's, with a snapshot of the level asked for.
  void eat();

  int32_t _type = PU_SILVER_MEDAL;
  ePowerUpLink _powerUpManager;
};
