/*
 * Swings the actor toward the hero once per state entry: applyProperties saves the rotation and a
 * bounded heading difference, and update ramps the heading out over _turnTime ticks and back over
 * _returnTime, then restores the saved rotation exactly.
 */
#include "game/npc/DirAttack.h"

#include <cmath>

#include "anim/Animate.h"
#include "app/GameServices.h"
#include "game/npc/HeadingTurn.h"
#include "jix/Actor.h"

E_DEFINE_CLASS(eDirAttack, "eDirAttack", 0x3A24C384, &Gadget::typeInfo, plain, eDirAttack::dispatcher)

int32_t eDirAttack::dispatcher(eObject* object, eMsg* message) { return noHandler(object, message); }

void eDirAttack::applyProperties(State*) {
  const eTransform* hero = eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
  if (!hero || !_owner) return;
  _savedRotation = _owner->getWorld().rotation;
  _turnTime = 15;
  _returnTime = 12;
  _maxAngle = 80;
  // The hero's local position against the actor's world one, as the other
  // hero-facing controllers measure it.
  const ePoint3 d = _owner->getWorld().position - hero->getLocal().position;
  const int32_t wanted = radianUnits(std::atan2(d.x, d.y));
  // Capped at 80 degrees; the one difference D sets both rates, D/15 out and D/12 back.
  const int32_t difference = limitedTurn(wanted, headingOf(_savedRotation), degreeUnits(_maxAngle));
  _turnRate = float(difference) / _turnTime;
  _returnRate = float(difference) / _returnTime;
  _turning = true;
  _returning = false;
  _timer = 0;
}

void eDirAttack::update(eAnimate& animate) {
  if (!_owner) return;
  _timer += animate._lastStep;
  if (_turning && _timer > _turnTime) {
    _turning = false;
    _returning = true;
    // The overshoot carries into the return, so no time is lost.
    _timer -= _turnTime;
  }
  if (_returning && _timer > _returnTime) {
    _owner->_local.rotation = _savedRotation;
    _owner->markBoundDirty();
    _returning = false;
  }
  if (!_turning && !_returning) return;
  const float saved = float(headingOf(_savedRotation));
  // On the way back it starts at saved + D and falls by D/12 a tick, reaching saved at timer 12.
  const float angle = _turning ? saved + _turnRate * _timer : saved + _turnRate * _turnTime - _returnRate * _timer;
  _owner->_local.rotation = headingRotation(int16_t(truncateAngle(angle)));
  _owner->markBoundDirty();
}
