// The power-up manager's frame: speed-up, fly helmet, immortality and its
// blinking, the cheats, the star notification and the debug aids; and the
// search for the meshes that blink.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <iostream>

#include "anim/Animate.h"
#include "app/Profiler.h"
#include "core/lang/Msg.h"
#include "core/math/Helpers.h"
#include "game/gadgets/PowerUpManager.h"
#include "hud/PowerBar.h"
#include "jix/Actor.h"
#include "scene/DebugKeys.h"
#include "scene/Scene.h"
#include "scene/TraverseAction.h"
#include "scene/TriMesh.h"
#include "zib2/game/LevelList.h"

namespace {

constexpr uint32_t kTriMeshClassId = 0x3005;
const char* const kShadowName = "Zib-shadow / main";

// What a group holds, itself included: an actor (or a thrower's sight,
// which moves on its own), a mesh, the hero's shadow.
class FindAnyActorOrMesh : public eTraverseAction {
 public:
  int32_t action(eNode* node) override {
    if (eKindCast<Actor>(node) || (eKindCast<eGroup>(node) && node->getName().equalsText("MultiTargetThrower group")))
      actorFound = true;
    if (node->getTypeInfo()->id == kTriMeshClassId) {
      meshFound = true;
      if (node->getName().equalsText(kShadowName)) shadowFound = true;
    }
    return TR_CONTINUE;
  }
  bool actorFound = false, meshFound = false, shadowFound = false;
};

// The hero's blinking parts: a group of meshes alone blinks as one, a group
// that also holds actors or the shadow is looked into, other actors (what
// the hero carries) and the shadow never blink.
class eCollectTriMeshes : public eTraverseAction {
 public:
  eCollectTriMeshes(Actor* hero, std::vector<eWeakLink<eNode>>& nodes) : _hero(hero), _nodes(nodes) {}
  int32_t action(eNode* node) override {
    if (eKindCast<Actor>(node) && node != _hero) return TR_SKIP_CHILDREN;
    if (eKindCast<eGroup>(node)) {
      FindAnyActorOrMesh find;
      node->traverse(&find);
      if (find.meshFound && !find.actorFound && !find.shadowFound) {
        _nodes.emplace_back(node);
        return TR_SKIP_CHILDREN;
      }
      return TR_CONTINUE;
    }
    if (eKindCast<eTriMesh>(node) && !node->getName().equalsText(kShadowName)) _nodes.emplace_back(node);
    return TR_CONTINUE;
  }

 private:
  Actor* _hero;
  std::vector<eWeakLink<eNode>>& _nodes;
};

bool frameCheatOn(int32_t cheat) { return theGame._cheats.cheatOn[cheat]; }

void screenText(int32_t x, int32_t y, const char* format, ...) __attribute__((format(printf, 3, 4)));
void screenText(int32_t x, int32_t y, const char* format, ...) {
  char text[128];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  overlayText(x, y, text);
}

}  // namespace

void ePowerUpManager::findBlinkNodes() {
  std::vector<eWeakLink<eNode>>().swap(_blinkNodes);
  if (!_owner) return;
  eCollectTriMeshes collect(_owner, _blinkNodes);
  _owner->traverse(&collect);
}

void ePowerUpManager::showBlinkNodes(bool shown) {
  for (const eWeakLink<eNode>& link : _blinkNodes)
    if (eNode* node = link.get()) {
      if (shown)
        node->_flags |= NF_VISIBLE;
      else
        node->_flags &= ~NF_VISIBLE;
    }
}

void ePowerUpManager::update(eAnimate& player) {
  const float dt = player._lastStep;
  const float sceneStep = eScene::currentStep();
  if (_flyHelmetTime > 0) _flyHelmetTime -= dt;
  updateSpeedUp(dt);
  updateImmortality(sceneStep);
  _throwDisabledTime -= dt;
  applyCheats();
  updateStarNotification(sceneStep);
  debugAids();
}

void ePowerUpManager::updateSpeedUp(float dt) {
  if (_speedUpActive) {
    _speedUp -= _speedUpDecrease * dt;
    if (ePowerBar* bar = _speedBar.getAs<ePowerBar>()) bar->_fill->_target = _speedUp;
    if (_speedUp <= 0) {
      _speedUpActive = false;
      raise("canNotSpeedUp");
      _speedUp = 0;
    }
    tellUI("setSpeedUp", _speedUp);
    return;
  }
  if (_speedUp < kMaxSpeedUp && _speedUpAutoIncrease > 0) {
    tellUI("setSpeedUp", _speedUp);
    _speedUp += _speedUpAutoIncrease * dt;
  }
  if (_speedUp > kMaxSpeedUp) {
    _speedUp = kMaxSpeedUp;
    tellUI("setSpeedUp", kMaxSpeedUp);
  }
}

void ePowerUpManager::updateImmortality(float sceneStep) {
  // Runs every frame while mortal too, which keeps the blink state at rest.
  if (_immortalTime <= _immortalElapsed) {
    if (_blinkHidden) {
      showBlinkNodes(true);
      _blinkHidden = false;
    }
    _immortal = false;
    _lastBlinkToggle = 0;
  }
  if (_immortal) {
    if (_immortalElapsed - _lastBlinkToggle >= _periodHide && _blinkHidden) {
      showBlinkNodes(true);
      _lastBlinkToggle = _immortalElapsed;
      _blinkHidden = false;
    }
    if (_immortalElapsed - _lastBlinkToggle >= _periodShow && !_blinkHidden) {
      showBlinkNodes(false);
      _lastBlinkToggle = _immortalElapsed;
      _blinkHidden = true;
    }
  }
  _immortalElapsed += sceneStep;
}

void ePowerUpManager::applyCheats() {
  if (frameCheatOn(eCheatCode::UNLIMITED_ENERGY) && _energy != kMaxEnergy) {
    _energy = kMaxEnergy;
    tellUI("setEnergy", float(_energy));
  }
  if (frameCheatOn(eCheatCode::UNLIMITED_BOOMERANGS) || _unlimitedBoomerangs) {
    if (_gloves == 0) raise("glovesToggledOn");
    if (_gloves != 999) {
      _gloves = 999;
      tellUI("setBumerangs", 999);
    }
  }
  if (frameCheatOn(eCheatCode::OPEN_BONUS_LEVELS)) {
    theGame._cheats.cheatOn[eCheatCode::OPEN_BONUS_LEVELS] = false;
    theGame.setCounter(1, 250);
    tellUI("setCristals", 250);
  }
  // The stars of a cheat count as notified: the record takes them as
  // reached and acknowledged alike.
  for (int32_t k = 1; k <= 5; ++k) {
    const int32_t stars = kStarStep * k;
    if (frameCheatOn(eCheatCode::STARS_50 + k - 1) && theGame.getCounter(2) < stars) {
      _newStarNotificationSent = k;
      theGame.setPersistentFloat(kStarRecordSlot, float(stars + k));
      setStars(stars, true);
    }
  }
}

void ePowerUpManager::updateStarNotification(float sceneStep) {
  _starNotificationTimer -= sceneStep;
  const int32_t numDemendNotifications = starRecord() / kStarStep;
  eNode* ui = _ui.get();
  if (!ui || _newStarNotificationSent >= numDemendNotifications || _starNotificationTimer >= 0 ||
      !_notifyNewStarsEnabled || !_starNotificationArmed)
    return;
  std::cout << "_newStarNotificationSent : " << _newStarNotificationSent << std::endl;
  std::cout << "numDemendNotifications : " << numDemendNotifications << std::endl;
  ++_newStarNotificationSent;
  char name[32];
  std::snprintf(name, sizeof name, "get%dStars", kStarStep * _newStarNotificationSent);
  const eRef<eMsg> notification = new eMsg(eString(name));
  send(ui, notification);
  _starNotificationArmed = false;
}

void ePowerUpManager::debugAids() {
  // Debug key 'y' is the one aid that changes the game: gloves and energy.
  if (isDebugKeyOn('y')) {
    if (_gloves == 0) raise("glovesToggledOn");
    _gloves = 10;
    _energy = kMaxEnergy;
    overlayText(0, 0, "immortal.");
  }
  if (!isDebugKeyOn('z') || getDebugKeyCount('X') % 3 != 2) return;
  screenText(10, 580, "enErgy : %5d", _energy);
  screenText(10, 565, "speedUp: %5d", truncateToInt(_speedUp));
  screenText(10, 535, "Gloves : %5d", _gloves);
  screenText(10, 520, "boomer : %5d", _boomerangs);
  if (_immortal) screenText(10, 490, "immortal : %5.2f / %5.2fd", _immortalElapsed, _immortalTime);
}
