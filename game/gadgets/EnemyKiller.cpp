/*
 * Tracks the hero's current attack from its state properties and passes the start of each attack
 * to the enemies the hero's collision query touched. applyProperties runs on each state entry: it
 * zeroes the attack clock and, for an attack type, arms a report that the next update sends once.
 * update then advances the clock that isInAttackWindow compares with the frame window. The other
 * queries read the power-up manager and the pad gadget found at begin.
 */
#include "game/gadgets/EnemyKiller.h"

#include "anim/Animate.h"
#include "app/PadGadget.h"
#include "core/error.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "game/gadgets/PowerUpManager.h"
#include "game/hero/ParentListener.h"
#include "jix/Actor.h"

E_DEFINE_CLASS(eEnemyKiller, "eEnemyKiller", 0x0002F553, &Gadget::typeInfo, plain, eEnemyKiller::dispatcher)

namespace {

struct AttackName {
  const char* name;
  int32_t type;
};
// The names scripts use for the attack types, published as int constants by the dispatcher.
constexpr AttackName kAttackConstants[] = {
    {"NONE", eEnemyKiller::NONE}, {"PUNCH", eEnemyKiller::PUNCH}, {"TAIL", eEnemyKiller::TAIL},
    {"LEG", eEnemyKiller::LEG},   {"JUMP", eEnemyKiller::JUMP},   {"ROLL", eEnemyKiller::ROLL},
    {"INFINITY_ROLL", eEnemyKiller::INFINITY_ROLL}, {"BLOCK", eEnemyKiller::BLOCK}};

}  // namespace

int32_t eEnemyKiller::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    for (const AttackName& a : kAttackConstants) e->enumIntConst(a.name, a.type);
    e->enumIntField("attackType", eField<&eEnemyKiller::_attackType>(), NONE);
    e->enumFloatField("startFrame", eField<&eEnemyKiller::_startFrame>(), 0);
    e->enumFloatField("endFrame", eField<&eEnemyKiller::_endFrame>(), -1);
    e->enumEvent("breakAttack", nullptr);
    e->enumStatus("splashHurt", nullptr);
    e->enumStatus("fallBackHurt", nullptr);
    return noHandler(object, message);
  }
  eEnemyKiller* self = static_cast<eEnemyKiller*>(object);
  // Any other message, or a missing gadget, goes to the default handler.
  if (!self || !message->is("break_attack")) return noHandler(object, message);
  if (self->_owner) {
    const eRef<eMsg> event = new eMsg(eString("breakAttack"));
    self->send(self->_owner, event);
  }
  return 1;
}

void eEnemyKiller::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  _powerUpManager = static_cast<ePowerUpManager*>(actor->findGadget(&ePowerUpManager::typeInfo));
  if (!_powerUpManager)
    E_FATAL("No ePowerUpManager in actor '%s'. Referenced from eEnemyKiller.", actor->getName().c_str());
  _parentListener = static_cast<eParentListener*>(actor->findGadget(&eParentListener::typeInfo));
  _padGadget = static_cast<ePadGadget*>(actor->findGadget(&ePadGadget::typeInfo));
}

bool eEnemyKiller::status(const eString& name, eObject* argument) {
  if (name.equalsText("splashHurt")) return _lastHurtType == HURT_SPLASH;
  if (name.equalsText("fallBackHurt")) return _lastHurtType == HURT_FALLBACK;
  return Gadget::status(name, argument);
}

void eEnemyKiller::applyProperties(State*) {
  _attackTime = 0;
  // NONE and BLOCK reset the clock but arm nothing.
  if (isAnyAttack()) {
    _attackLanded = false;
    _attackStarting = true;
  }
}

void eEnemyKiller::update(eAnimate& player) {
  if (_attackStarting) {
    // A message may end enemies and touch the list: it is read by index, and
    // each actor is held while it hears.
    for (size_t i = 0; i < _touched.size(); ++i) {
      const eRef<Actor> enemy = _touched[i].get();
      // Skipped: links already gone, actors without collision, and actors not flagged with
      // kActiveKillerFlag.
      if (!enemy || !enemy->hasCollision() || !(enemy->getFlags() & kActiveKillerFlag)) continue;
      const eRef<eMsg> start = new eIntMsg(eString("hero_starts_attack"), _attackType);
      send(enemy, start);
    }
    // Cleared after the loop, so each armed state reports once, even with an empty list.
    _attackStarting = false;
  }
  _attackTime += player._lastStep;
}

void eEnemyKiller::addTouchedObject(Actor* actor) {
  // The engine's array growth, kept for the list's allocations.
  if (_touched.size() == _touched.capacity()) _touched.reserve(3 * (_touched.size() + 1) + 32);
  _touched.emplace_back(actor);
}

// Swapping with an empty vector frees the storage as well as the links.
void eEnemyKiller::clearTouchedObjects() { std::vector<eWeakLink<Actor>>().swap(_touched); }

bool eEnemyKiller::isHeroImmortal() { return _powerUpManager && _powerUpManager->_immortal; }

bool eEnemyKiller::isInAttackWindow() const {
  // With start 2 and end 6, times 2 through 6 are inside the window; any negative end puts every
  // time inside.
  return _endFrame < 0 || (_startFrame <= _attackTime && _attackTime <= _endFrame);
}

// Without a pad gadget, steering counts as enabled.
bool eEnemyKiller::isSteeringEnabled() const { return !_padGadget || !_padGadget->_steeringDisabled; }

bool eEnemyKiller::isHeroDead() const { return _powerUpManager && _powerUpManager->_energy <= 0; }

bool eEnemyKiller::isHeroInvisibleForEnemies() const {
  return _powerUpManager && _powerUpManager->_invisibleForEnemies;
}

eAttackState* findHeroAttackState(Actor* hero) {
  // A hero without the gadget gives null.
  return static_cast<eEnemyKiller*>(hero->findGadget(&eEnemyKiller::typeInfo));
}
