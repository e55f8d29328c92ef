#pragma once
// The hero's vital values: energy, speed-up, fly-helmet time, gloves and
// boomerangs, immortality with the blinking of the hero's own meshes, how the
// hero last died (death type) and from which side it was hit. One sits in the
// hero actor; other gadgets change it only through its messages and read its
// flags. The medal, crystal and star counts live in the game's progress
// (theGame's counters 0, 1 and 2), never here. Persistent float 10 records the
// star notifications: 50 per 50-star threshold reached plus the notifications
// acknowledged (below 50). Every value shown goes as a float message to the HUD
// node "UserInterfaceGadget" (weakly held, found at begin or, as a level begins
// the hero before the HUD's gadget names its actor, at restart).
//
// Hurt protocol: enemies send "death_type", "decrease_energy_position" (an
// eFloatTriple; a point in front of the hero, dot product >= 0 with its (0, -1,
// 0), counts as a back hit) and "decrease_energy", in that order. Ground, lava,
// water and precipice damage ignore immortality.
//
// The frame (update, in PowerUpManagerFrame.cpp): fly helmet and speed-up on
// the frame's step, immortality and the star notification on the scene's own
// step, the cheat flags of theGame._cheats, debug key 'y' (gloves 10, energy
// 100) and the 'z'/'X' overlay through overlayText. Restart: a new life with
// the HUD block between "beginUpdateMode" and "endUpdateMode". The status
// "pushDirection" is the hero's push mode's isStickForward(0.9) (fatal
// "pushDirection needs an ePushPhysics in the hero." without one); the spring
// pad of "on_spring_trunk_2" is kept for the spring mode (springTrunk()). Times
// are frames of 1/30 s. Main thread only.
#include <cstdint>
#include <vector>

#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "game/gadgets/PowerUpLink.h"
#include "jix/Gadget.h"

class eNode;
class ePowerBar;

// How the hero dies; the first six are script constants of the manager.
enum eDeathType : int32_t {
  DEATH_ENEMY = 0,
  DEATH_NORMAL = 1,
  DEATH_HURTGROUND = 2,
  DEATH_LAVA = 3,
  DEATH_WATER = 4,
  DEATH_PRECIPICE = 5,
  DEATH_BEAR = 6,
  DEATH_SNOWBOARD = 7,
};

class ePowerUpManager : public Gadget {
  E_DECLARE_CLASS(ePowerUpManager);

 public:
  static constexpr int32_t kMaxEnergy = 100;
  static constexpr float kMaxSpeedUp = 100;
  static constexpr int32_t kMaxGloves = 20;  // from pickups
  static constexpr int32_t kStarStep = 50;   // stars per notification
  static constexpr int32_t kStarRecordSlot = 10;
  // "pushDirection": the stick's heading against the hero's facing, as a
  // dot product above which the stick still pushes.
  static constexpr float kPushForward = 0.9f;

  // The script interface and the hurt, push, spring-pad and enemy-blindness
  // messages of other gadgets.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Reads the "powerUps" settings and finds the HUD node of the current scene.
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // Speed-up, fly helmet, immortality and blinking, the cheats, the star
  // notification and the debug aids.
  void update(eAnimate& player) override;
  // A life at the checkpoint: full energy, no speed-up, helmet, boomerangs
  // or immortality (gloves and medals stay), every value to the HUD (found
  // now when the begin found none).
  void restart() override;

  // The pickup's effect; false when it stays in the level. A negative type
  // is fatal.
  bool collectPowerUp(int32_t type);
  // Ground, lava, water and precipice damage ignore immortality and
  // disableEnergyDecrease; enemy damage also obeys enemyHurtDisabled.
  void applyDamage(int32_t amount);
  // Immortal for duration frames of the scene's step; NaN is 0.
  void setImmortal(float duration);
  // The star count to the progress and the HUD; unless quiet, a count on a
  // 50-star threshold not yet recorded records it and starts the wait
  // before its notification.
  void setStars(int32_t count, bool quiet);
  // "collectBlinkNodes": the hero's own meshes and mesh groups, not those of
  // actors it carries nor its shadow.
  void findBlinkNodes();

  // The spring pad the hero last stepped onto, while its actor lives.
  Gadget* springTrunk() const { return _springTrunk.getAs<Gadget>(); }
  eNode* ui() const { return _ui.get(); }

  bool _immortal = false;
  float _immortalTime = 0;
  float _immortalElapsed = 0;
  int32_t _energy = kMaxEnergy;
  int32_t _smallEnergyIncrease = 25;
  int32_t _bigEnergyIncrease = 50;
  int32_t _deathType = DEATH_ENEMY;
  int32_t _hitSide = 0;  // 0 front, 1 back
  float _flyHelmetTime = 0;
  float _maxFlyHelmetTime = 0;
  float _speedUp = 0;
  float _speedUpIncrease = 1;
  float _speedUpAutoIncrease = 0.1f;
  bool _speedUpActive = false;
  float _speedUpDecrease = 0.2f;
  int32_t _gloves = 0;
  int32_t _boomerangs = 0;
  float _throwDisabledTime = 0;  // glove throws are refused while above 0
  ePowerUpLink _springTrunk;
  eWeakLink<eNode> _ui;
  bool _invisibleForEnemies = false;
  bool _wasReincarnate = false;
  float _periodShow = 0, _periodHide = 0;
  float _lastBlinkToggle = 0;  // _immortalElapsed at the last toggle
  bool _blinkHidden = false;
  std::vector<eWeakLink<eNode>> _blinkNodes;
  bool _unlimitedBoomerangs = false;
  bool _enemyHurtDisabled = false;
  bool _energyDecreaseDisabled = false;
  bool _notifyNewStarsEnabled = false;
  int32_t _newStarNotificationSent = 0;
  float _starNotificationTimer = 0;
  float _maxNewStarNotificationTime = 60;
  bool _starNotificationArmed = false;
  ePowerUpLink _speedBar;

 private:
  // The HUD node of the current scene, none when it has none.
  void findUI();
  // Float messages to the HUD node, when the scene has one.
  void tellUI(const char* name, float value);
  void raise(const char* event);
  void addEnergy(int32_t amount);
  void addSpeedUp();
  void decreaseGloveNum();
  void reincarnate();
  void setHitSide(const ePoint3& attacker);
  void showBlinkNodes(bool shown);
  // Persistent float 10 as a whole number: a save or "-setpf" may hold any
  // float there, which is held to the int range (NaN is 0).
  static int32_t starRecord();
  // Its acknowledged notifications, never negative.
  static int32_t acknowledgedStars();
  // The frame's parts, in order.
  void updateSpeedUp(float dt);
  void updateImmortality(float sceneStep);
  void applyCheats();
  void updateStarNotification(float sceneStep);
  void debugAids();
};
