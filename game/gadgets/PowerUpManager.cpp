/*
 * Keeps the hero's vital values behind one message dispatcher. An eEnumMsg is answered with the
 * script interface, and every other message either changes state through the methods below, with 1
 * returned, or goes to noHandler. Pickups reach collectPowerUp and hurts reach applyDamage; both
 * report changes to the HUD through tellUI and events to the hero's own actor through raise.
 * Medal, crystal and star counts are read and written through theGame's counters, and the star
 * notification record through a persistent float, so they live outside the manager. tellUI drops
 * every value until findUI has found the HUD node.
 */
#include "game/gadgets/PowerUpManager.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/Helpers.h"
#include "game/gadgets/PowerUp.h"
#include "game/hero/Push.h"
#include "hud/PowerBar.h"
#include "jix/Actor.h"
#include "jix/ScriptError.h"
#include "jix/State.h"
#include "scene/DebugKeys.h"
#include "scene/MsgArgs.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/actions.h"
#include "zib2/game/GameApplication.h"
#include "zib2/game/LevelList.h"

// Registers the class as a kind of Gadget whose messages all go to dispatcher.
E_DEFINE_CLASS(ePowerUpManager, "ePowerUpManager", 0x0002F551, &Gadget::typeInfo, plain, ePowerUpManager::dispatcher)

namespace {

// theGame's counter indices for the three collectibles, used by collectPowerUp, status and
// restart.
enum : int32_t { kMedals = 0, kCristals = 1, kStars = 2 };

// Pairs a name seen by scripts with an eDeathType, so one table serves the constants, the status
// tests and the parsing in "setDieType".
struct DeathName {
  const char* name;
  int32_t type;
};
// The script constants.
constexpr DeathName kDeathConstants[] = {{"DEATH_NORMAL", DEATH_NORMAL},       {"DEATH_HURTGROUND", DEATH_HURTGROUND},
                                         {"DEATH_LAVA", DEATH_LAVA},           {"DEATH_WATER", DEATH_WATER},
                                         {"DEATH_PRECIPICE", DEATH_PRECIPICE}, {"DEATH_ENEMY", DEATH_ENEMY}};
// The statuses that test the death type.
constexpr DeathName kDeathTests[] = {{"isEnemyDeath", DEATH_ENEMY},      {"isNormalDeath", DEATH_NORMAL},
                                     {"isHurtGround", DEATH_HURTGROUND}, {"isLava", DEATH_LAVA},
                                     {"isUnderKillWater", DEATH_WATER},  {"isPrecipice", DEATH_PRECIPICE},
                                     {"isBearDeath", DEATH_BEAR},        {"isSnowboardDeath", DEATH_SNOWBOARD}};
// "setDieType"'s names: the hurting ground is spelt with an underscore here.
constexpr DeathName kDieTypeNames[] = {{"DEATH_NORMAL", DEATH_NORMAL},
                                       {"DEATH_HURT_GROUND", DEATH_HURTGROUND},
                                       {"DEATH_LAVA", DEATH_LAVA},
                                       {"DEATH_WATER", DEATH_WATER},
                                       {"DEATH_PRECIPICE", DEATH_PRECIPICE}};

// Messages without an argument, only announced here: each one must also have a branch in
// dispatcher to do anything.
constexpr const char* kPlainMessages[] = {"decreaseGloveNum",
                                          "collectBlinkNodes",
                                          "beginSpeedUp",
                                          "endSpeedUp",
                                          "stopSpeedUp",
                                          "kill",
                                          "reincarnateMe",
                                          "enableUnlimitedBommerangs",
                                          "disableEnergyDecrease",
                                          "enableEnergyDecrease",
                                          "starNotificationSuccess"};
// Each of these takes its float through floatArgument, so a missing argument acts as 0.
constexpr const char* kFloatMessages[] = {"takeEnergy", "setImmortal", "disableThrowForTime", "transferMedals"};
// Events are sent to the hero's actor by raise.
constexpr const char* kEvents[] = {"canNotSpeedUp", "pushObject", "springTrunk2", "gotNewFlyHelmet", "gotNewSpeedUp",
                                   "die", "hurt", "glovesToggledOn", "glovesToggledOff",
                                   // declared for the scripts, never raised here
                                   "takeObject", "springTrunk"};

// A message without a float argument reads as 0, so "setImmortal" sent bare gives no immortality
// time.
float floatArgument(eMsg* message) {
  const float* value = refMsgFloat(message);
  return value ? *value : 0;
}

int32_t counter(int32_t kind) { return theGame.getCounter(kind); }

bool cheatOn(eCheatCode::Cheat cheat) { return theGame._cheats.cheatOn[cheat]; }

}  // namespace

int32_t ePowerUpManager::dispatcher(eObject* object, eMsg* message) {
  // The interface lists fields with their defaults, statuses, messages, events, constants and
  // properties, then the message still goes to noHandler after this gadget's entries.
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumBoolField("enemyHurtDisabled", eField<&ePowerUpManager::_enemyHurtDisabled>(), false);
    e->enumBoolField("notifyNewStarsEnabled", eField<&ePowerUpManager::_notifyNewStarsEnabled>(), false);
    e->enumFloatField("maxNewStarNotificationTime", eField<&ePowerUpManager::_maxNewStarNotificationTime>(), 60);
    for (const char* name : {"pushDirection", "canThrowGlove", "canThrowBoomerang", "canSpeedUp", "speedUp",
                             "isFlyHelmetEnabled", "isFrontAttack", "isBackAttack", "isImmortal", "wasReincarnate"})
      e->enumStatus(name, nullptr);
    for (const DeathName& d : kDeathTests) e->enumStatus(d.name, nullptr);
    e->enumStatus("starNumberGE", &eFloat::typeInfo);
    for (const char* name : kPlainMessages) e->enumMessage(name, nullptr);
    for (const char* name : kFloatMessages) e->enumMessage(name, &eFloat::typeInfo);
    e->enumMessage("setDieType", &eString2::typeInfo);
    e->enumMessage("setSpeedBar", &ePowerBar::typeInfo);
    for (const char* name : kEvents) e->enumEvent(name, nullptr);
    // Scripts see numbers, so DEATH_LAVA is offered as 3.0.
    for (const DeathName& d : kDeathConstants) e->enumFloatConst(d.name, float(d.type));
    e->enumName("powerUps");
    for (const char* key :
         {"powerUps.setSmallEnergyIncrease", "powerUps.setBigEnergyIncrease", "powerUps.setSpeedUpIncrease",
          "powerUps.setSpeedUpAutoIncrease", "powerUps.setSpeedUpDecrease", "powerUps.maxFlyHelmetTime",
          "powerUps.periodShow", "powerUps.periodHide"})
      e->enumStringProperty(key, &eFloat::typeInfo, false);
    return noHandler(object, message);
  }
  // Only this class's objects are routed here, so the cast follows the kind test of the enum
  // branch.
  ePowerUpManager* self = static_cast<ePowerUpManager*>(object);
  if (!self) return noHandler(object, message);

  // What enemies, collision gadgets and pads send.
  if (message->is("death_type") || message->is("decrease_energy")) {
    // Both messages need an eIntMsg. Enemies send "death_type" first, so applyDamage judges the
    // hit by the new type; a bare "decrease_energy" uses whatever type is left, e.g. DEATH_LAVA
    // from an earlier hit, which ignores immortality.
    eIntMsg* m = eKindCast<eIntMsg>(message);
    if (!m) return noHandler(object, message);
    if (message->is("death_type"))
      self->_deathType = m->_arg;
    else
      self->applyDamage(m->_arg);
    return 1;
  }
  if (message->is("decrease_energy_position")) {
    // A missing or non-eFloatTriple position leaves the hit side as it was.
    const eFloatTriple* at = eKindCast<eFloatTriple>(refMsgObject(message));
    if (!at) return noHandler(object, message);
    self->setHitSide(at->getPoint());
    return 1;
  }
  if (message->is("push_me")) {
    self->raise("pushObject");
  } else if (message->is("on_spring_trunk_2")) {
    // The pad is stored before the event so the script's handler can already read springTrunk().
    self->_springTrunk.set(refMsgObject(message));
    self->raise("springTrunk2");
  } else if (message->is("beginInvisibleForEnemyMode") || message->is("endInvisibleForEnemyMode")) {
    self->_invisibleForEnemies = message->is("beginInvisibleForEnemyMode");
  }
  // The script's messages.
  else if (message->is("decreaseGloveNum")) {
    self->decreaseGloveNum();
  } else if (message->is("collectBlinkNodes")) {
    self->findBlinkNodes();
  } else if (message->is("beginSpeedUp") || message->is("endSpeedUp")) {
    self->_speedUpActive = message->is("beginSpeedUp");
  } else if (message->is("stopSpeedUp")) {
    // Zeroes the gauge outright and shows it, unlike "endSpeedUp", which only clears the active
    // flag.
    self->_speedUp = 0;
    self->tellUI("setSpeedUp", 0);
  } else if (message->is("kill")) {
    // Debug key 'y' keeps the hero alive.
    if (!isDebugKeyOn('y')) {
      // Sets energy and raises "die" directly, past applyDamage's immortality, disable and cheat
      // checks.
      self->_energy = 0;
      self->tellUI("setEnergy", 0);
      self->raise("die");
    }
  } else if (message->is("setDieType")) {
    // Another name leaves the death type as it was.
    if (const eString* name = refMsgString(message))
      for (const DeathName& d : kDieTypeNames)
        if (name->equalsText(d.name)) self->_deathType = d.type;
  } else if (message->is("takeEnergy")) {
    // The float is truncated to an int before applyDamage.
    self->applyDamage(truncateToInt(floatArgument(message)));
  } else if (message->is("reincarnateMe")) {
    self->reincarnate();
  } else if (message->is("setImmortal")) {
    self->setImmortal(floatArgument(message));
  } else if (message->is("disableThrowForTime")) {
    // canThrowGlove stays false while this time is above 0.
    self->_throwDisabledTime = floatArgument(message);
  } else if (message->is("transferMedals")) {
    // NaN transfers nothing; a sum no int holds is held to the int range.
    const float medals = floatArgument(message);
    // Example: 3 medals plus 2.6 gives truncateToInt(5.6), 5. The HUD is told the count even when
    // NaN changed nothing.
    if (medals == medals) theGame.setCounter(kMedals, truncateToInt(float(counter(kMedals)) + medals));
    self->tellUI("setMedals", float(counter(kMedals)));
    std::cout << "transferMedals : " << medals << std::endl;
  } else if (message->is("enableUnlimitedBommerangs")) {
    self->_unlimitedBoomerangs = true;
  } else if (message->is("disableEnergyDecrease") || message->is("enableEnergyDecrease")) {
    self->_energyDecreaseDisabled = message->is("disableEnergyDecrease");
  } else if (message->is("starNotificationSuccess")) {
    // One more acknowledged notification: record 50 becomes 51, and acknowledgedStars then reads
    // 51 % 50 = 1. The sum is taken in double so a record at INT32_MAX cannot overflow an int.
    theGame.setPersistentFloat(kStarRecordSlot, float(double(starRecord()) + 1));
    self->_starNotificationArmed = true;
    self->_starNotificationTimer = self->_maxNewStarNotificationTime;
  } else if (message->is("setSpeedBar")) {
    // An argument that is not an ePowerBar casts to null and leaves the link empty.
    self->_speedBar.set(eKindCast<ePowerBar>(refMsgObject(message)));
  } else {
    return noHandler(object, message);
  }
  return 1;
}

bool ePowerUpManager::status(const eString& name, eObject* argument) {
  if (name.equalsText("pushDirection")) {
    // Whether the stick still pushes along the hero's facing, as the push
    // mode tells it.
    ePushPhysics* push = _owner ? static_cast<ePushPhysics*>(_owner->findGadget(&ePushPhysics::typeInfo)) : nullptr;
    // error is fatal, as the header states for this status.
    if (!push) error("pushDirection needs an ePushPhysics in the hero.");
    return push->isStickForward(kPushForward);
  }
  // Throwing needs at least one glove and no running lock from "disableThrowForTime".
  if (name.equalsText("canThrowGlove")) return _gloves > 0 && _throwDisabledTime <= 0;
  if (name.equalsText("canThrowBoomerang")) return _boomerangs > 0;
  // Both names test the same gauge.
  if (name.equalsText("canSpeedUp") || name.equalsText("speedUp")) return _speedUp > 0;
  if (name.equalsText("isFlyHelmetEnabled")) return _flyHelmetTime > 0;
  // _hitSide comes from the last "decrease_energy_position", through setHitSide.
  if (name.equalsText("isFrontAttack")) return _hitSide == 0;
  if (name.equalsText("isBackAttack")) return _hitSide == 1;
  if (name.equalsText("isImmortal")) return _immortal;
  if (name.equalsText("wasReincarnate")) return _wasReincarnate;
  // DEATH_BEAR and DEATH_SNOWBOARD can be tested here although no script constant or "setDieType"
  // name sets them.
  for (const DeathName& d : kDeathTests)
    if (name.equalsText(d.name)) return _deathType == d.type;
  if (name.equalsText("starNumberGE")) {
    const eFloat* boxed = eKindCast<eFloat>(argument);
    // Without an eFloat the threshold is 0. Example: 49 stars against 50 is false.
    return float(counter(kStars)) >= (boxed ? boxed->_value : 0);
  }
  // Any other name is the base Gadget's.
  return Gadget::status(name, argument);
}

void ePowerUpManager::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // Without a state the settings keep their current values.
  if (state) {
    _smallEnergyIncrease = state->getInt("powerUps.setSmallEnergyIncrease", 25);
    _bigEnergyIncrease = state->getInt("powerUps.setBigEnergyIncrease", 50);
    // Read as a whole number: 25 becomes 25.0 on the float gauge.
    _speedUpIncrease = float(state->getInt("powerUps.setSpeedUpIncrease", 25));
    _speedUpAutoIncrease = state->getFloat("powerUps.setSpeedUpAutoIncrease", 0.1f);
    _speedUpDecrease = state->getFloat("powerUps.setSpeedUpDecrease", 0.2f);
    _maxFlyHelmetTime = state->getFloat("powerUps.maxFlyHelmetTime", 100);
    _periodShow = state->getFloat("powerUps.periodShow", 1.5f);
    _periodHide = state->getFloat("powerUps.periodHide", 0.5f);
  }
  // Can find nothing yet; restart retries.
  findUI();
  _flyHelmetTime = _immortalElapsed = _throwDisabledTime = _lastBlinkToggle = 0;
  _immortal = _invisibleForEnemies = _wasReincarnate = _blinkHidden = _energyDecreaseDisabled = false;
  _starNotificationTimer = _maxNewStarNotificationTime;
  _starNotificationArmed = true;
  // Starts from the notifications already acknowledged in the persistent record, so earlier ones
  // are not counted as new.
  _newStarNotificationSent = acknowledgedStars();
}

void ePowerUpManager::restart() {
  // A level begins the hero, its first node, before the HUD's gadget has
  // given its actor the name: the level's restart comes after both.
  if (!_ui) findUI();
  _throwDisabledTime = _immortalElapsed = _speedUp = 0;
  _unlimitedBoomerangs = _immortal = _speedUpActive = false;
  _energy = kMaxEnergy;
  // Gloves survive a restart: the hero's script takes them up again.
  if (_gloves > 0) raise("glovesToggledOn");
  _flyHelmetTime = 0;
  _boomerangs = 0;
  _invisibleForEnemies = false;
  _springTrunk.clear();
  _deathType = DEATH_NORMAL;
  tellUI("beginUpdateMode", 0);
  tellUI("setMedals", float(counter(kMedals)));
  tellUI("setCristals", float(counter(kCristals)));
  // The HUD's "setBumerangs" shows the glove count, as in collectPowerUp and decreaseGloveNum;
  // _boomerangs is never shown.
  tellUI("setBumerangs", float(_gloves));
  tellUI("setEnergy", float(_energy));
  tellUI("setStars", float(counter(kStars)));
  tellUI("setSpeedUp", _speedUp);
  tellUI("endUpdateMode", 0);
  _lastBlinkToggle = 0;
  _blinkHidden = false;
  // A mesh left hidden by a blink in the last life is shown again.
  showBlinkNodes(true);
  _starNotificationTimer = _maxNewStarNotificationTime;
  _starNotificationArmed = true;
  _energyDecreaseDisabled = false;
  // A new speed bar has to come through "setSpeedBar" again.
  _speedBar.clear();
  _newStarNotificationSent = acknowledgedStars();
}

bool ePowerUpManager::collectPowerUp(int32_t type) {
  // typeOfName gives -1 for an unknown name, which stops here.
  if (type < 0) scriptFatal("PowerUp", 1003, "unknown powerup type.");
  switch (type) {
    case PU_SILVER_MEDAL:
      theGame.setCounter(kMedals, counter(kMedals) + 1);
      tellUI("setMedals", float(counter(kMedals)));
      break;
    case PU_BONUS_CRISTAL:
      theGame.setCounter(kCristals, counter(kCristals) + 1);
      tellUI("setCristals", float(counter(kCristals)));
      break;
    case PU_POWER_STAR:
      // Not quiet, so reaching a 50-star threshold can record it.
      setStars(counter(kStars) + 1, false);
      break;
    case PU_SPEED_UP:
      // A full gauge refuses the pickup; below it the gain is clamped, e.g. 90 plus 25 gives 100.
      if (_speedUp == kMaxSpeedUp) return false;
      addSpeedUp();
      break;
    case PU_POWER_GLOVE:
      if (_gloves == kMaxGloves) return false;
      if (_gloves == 0) raise("glovesToggledOn");
      // Any glove pickup fills to the maximum: 3 gives min(23, 20) = 20.
      _gloves = std::min(_gloves + kMaxGloves, kMaxGloves);
      tellUI("setBumerangs", float(_gloves));
      break;
    case PU_BOOMERANG:
      // Boomerangs have no cap and no HUD value.
      ++_boomerangs;
      break;
    case PU_SMALL_HEART:
    case PU_BIG_HEART:
      // Full energy leaves the heart in the level; otherwise 90 plus a small heart's 25 clamps to
      // 100.
      if (_energy == kMaxEnergy) return false;
      addEnergy(type == PU_SMALL_HEART ? _smallEnergyIncrease : _bigEnergyIncrease);
      break;
    case PU_EAGLE_FLYING_EGG:
      // The egg is never taken, so it always stays.
      return false;
    case PU_FLYING_HELMET:
      _flyHelmetTime = _maxFlyHelmetTime;
      raise("gotNewFlyHelmet");
      break;
    default:
      // PU_UNNAMED and PU_CHECKPOINT are taken with no effect here; the pickup's eat makes a
      // checkpoint the game's.
      break;
  }
  return true;
}

void ePowerUpManager::applyDamage(int32_t amount) {
  // Types 2 to 5: hurting ground, lava, water and precipice.
  const bool fromTheLevel = _deathType >= DEATH_HURTGROUND && _deathType <= DEATH_PRECIPICE;
  if (!fromTheLevel && (_energyDecreaseDisabled || _immortal)) return;
  if (_deathType == DEATH_ENEMY && _enemyHurtDisabled) return;
  // With the cheat a hit that leaves energy above 0 changes nothing but still raises "hurt"; a hit
  // reaching 0 still kills.
  const bool unlimited = cheatOn(eCheatCode::UNLIMITED_ENERGY);
  // Wide: a damage of a script's or a message's whole int range.
  const int64_t left = int64_t(_energy) - amount;
  // Example: 30 energy and a hit of 40 leave -10, so energy becomes 0 and "die" is raised.
  if (left <= 0) {
    _energy = 0;
    raise("die");
  } else {
    if (!unlimited) _energy = int32_t(std::min<int64_t>(left, INT32_MAX));
    raise("hurt");
  }
  if (!unlimited) tellUI("setEnergy", float(_energy));
}

void ePowerUpManager::setImmortal(float duration) {
  _immortal = true;
  // A NaN from a script would never run out: it lasts no time at all.
  _immortalTime = std::isnan(duration) ? 0 : duration;
  // The countdown and the blink both restart, so a renewed immortality blinks from its start.
  _immortalElapsed = 0;
  _lastBlinkToggle = 0;
}

void ePowerUpManager::setStars(int32_t count, bool quiet) {
  theGame.setCounter(kStars, count);
  tellUI("setStars", float(count));
  // Sent to the hero's actor on every change, quiet or not.
  raise("checkAbilities");
  if (quiet) return;
  const int32_t acknowledged = acknowledgedStars();
  // Only a multiple of 50 beyond the acknowledged notifications records. Example: 100 stars with
  // record 51 gives 1 < 2, so the record becomes 101 and the wait restarts.
  if (count % kStarStep == 0 && acknowledged < count / kStarStep) {
    theGame.setPersistentFloat(kStarRecordSlot, float(count + acknowledged));
    _starNotificationTimer = _maxNewStarNotificationTime;
  }
}

int32_t ePowerUpManager::starRecord() { return truncateToInt(theGame.getPersistentFloat(kStarRecordSlot)); }

// A negative record would give a negative remainder in C++, e.g. -7 % 50 = -7, which is held to 0.
int32_t ePowerUpManager::acknowledgedStars() { return std::max(0, starRecord() % kStarStep); }

void ePowerUpManager::findUI() {
  eScene* scene = eScene::getCurrent();
  // Without a current scene or node of that name the link stays empty.
  _ui = scene ? findNode(scene, eString("UserInterfaceGadget")) : nullptr;
}

void ePowerUpManager::tellUI(const char* name, float value) {
  if (eNode* ui = _ui.get()) {
    // Each value goes boxed in an eFloat inside an eRefMsg.
    const eRef<eMsg> message = new eRefMsg(eString(name), new eFloat(value));
    send(ui, message);
  }
}

void ePowerUpManager::raise(const char* event) {
  // A manager not yet begun has no actor, and the event is dropped.
  if (!_owner) return;
  const eRef<eMsg> message = new eMsg(eString(event));
  send(_owner, message);
}

void ePowerUpManager::addEnergy(int32_t amount) {
  _energy = std::min(_energy + amount, kMaxEnergy);
  tellUI("setEnergy", float(_energy));
}

void ePowerUpManager::addSpeedUp() {
  _speedUp = std::min(_speedUp + _speedUpIncrease, kMaxSpeedUp);
  raise("gotNewSpeedUp");
}

void ePowerUpManager::decreaseGloveNum() {
  if (cheatOn(eCheatCode::UNLIMITED_BOOMERANGS) || _unlimitedBoomerangs) return;
  // Going from 1 glove to 0 raises "glovesToggledOff"; the cheat and "enableUnlimitedBommerangs"
  // leave the count untouched.
  if (--_gloves == 0) raise("glovesToggledOff");
  tellUI("setBumerangs", float(_gloves));
}

void ePowerUpManager::reincarnate() {
  _wasReincarnate = true;
  if (theGameApplication) {
    // Only requests the restart; the hero is placed by it later, after this method returns.
    theGameApplication->requestRestart();
    // The hero faces the checkpoint's way at once; the restart moves it there.
    const eTransform* checkpoint = eKindCast<eTransform>(theGameApplication->getCheckpoint());
    // A checkpoint that is not an eTransform leaves the facing as it was.
    if (checkpoint && _owner) {
      _owner->_local.rotation = checkpoint->getLocal().rotation;
      // Follows the write to the local rotation so the change is taken up.
      _owner->markBoundDirty();
    }
  }
  // The restart tells the HUD.
  _energy = kMaxEnergy;
}

void ePowerUpManager::setHitSide(const ePoint3& attacker) {
  if (!_owner) return;
  const eSRP& hero = _owner->getWorld();
  // The hero's (0, -1, 0) turned into world space.
  const ePoint3 forward = hero.rotation.rotate(ePoint3(0, -1, 0));
  // A non-negative dot product means a back hit. Example: an attacker exactly at the hero's
  // position gives 0, so it counts as a back hit.
  _hitSide = dot(forward, attacker - hero.position) >= 0 ? 1 : 0;
}
