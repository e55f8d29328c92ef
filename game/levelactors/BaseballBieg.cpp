/*
 * Lets the script pump a spline walker's speed and, on request, mirror it on the actor's power
 * bar. "incSpeed" and "decSpeed" change the inherited _speed at once, bounded by maxSpeed() and 0.
 * begin looks the bar up only when displaySpeedOnBar is set. Each update, after the walk has
 * moved, writes the speed as a percentage of maxSpeed to the bar's fill target.
 */
#include "game/levelactors/BaseballBieg.h"

#include <algorithm>
#include <cmath>

#include "core/lang/EnumMsg.h"
#include "core/lang/Field.h"
#include "core/lang/Msg.h"
#include "core/lang/Values.h"
#include "hud/PowerBar.h"
#include "jix/Actor.h"
#include "scene/MsgArgs.h"

E_DEFINE_CLASS(eBaseballBieg, "eBaseballBieg", 0x3BCFE7E9, &eSplineWalk::typeInfo, plain, eBaseballBieg::dispatcher)

int32_t eBaseballBieg::dispatcher(eObject* object, eMsg* message) {
  using B = eBaseballBieg;
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("incSpeed", &eFloat::typeInfo);
    e->enumMessage("decSpeed", &eFloat::typeInfo);
    e->enumFloatField("maxSpeed", eField<&B::_maxSpeed>(), 48);
    e->enumBoolField("displaySpeedOnBar", eField<&B::_displaySpeedOnBar>(), false);
    return eSplineWalk::dispatcher(object, message);
  }
  eBaseballBieg* runner = static_cast<eBaseballBieg*>(object);
  if (!runner) return eSplineWalk::dispatcher(object, message);
  // A missing float argument counts as 0, which leaves the speed as it is.
  const float* argument = refMsgFloat(message);
  const float x = argument ? *argument : 0;
  const bool pump = message->is("incSpeed") || message->is("decSpeed");
  if (pump && !std::isfinite(x))
    runner->error("%s %g is no finite speed change", message->getName().c_str(), double(x));
  if (message->is("incSpeed")) {
    runner->incSpeed(x);
  } else if (message->is("decSpeed")) {
    runner->decSpeed(x);
  } else {
    return eSplineWalk::dispatcher(object, message);
  }
  return 1;
}

eBaseballBieg::eBaseballBieg() = default;
eBaseballBieg::~eBaseballBieg() = default;

float eBaseballBieg::maxSpeed() {
  if (!(_maxSpeed > 0 && std::isfinite(_maxSpeed)))
    error("maxSpeed %g is no finite speed above 0", double(_maxSpeed));
  return _maxSpeed;
}

// maxSpeed is checked on every call. At speed 40, a pump of 20 with maxSpeed 48 gives 48.
void eBaseballBieg::incSpeed(float x) { _speed.set(std::min(_speed.value() + x, maxSpeed())); }

// Floored at 0: speed 10 minus 25 gives 0.
void eBaseballBieg::decSpeed(float x) { _speed.set(std::max(_speed.value() - x, 0.0f)); }

void eBaseballBieg::begin(Actor* actor, State* state) {
  eSplineWalk::begin(actor, state);
  // Cleared first, so a begin without the flag keeps no bar from an earlier run.
  _powerBar = nullptr;
  if (!_displaySpeedOnBar) return;
  _powerBar = static_cast<ePowerBar*>(findGadgetInState(state, &ePowerBar::typeInfo));
  if (!_powerBar) error("Cannot find powerbar gadgget in actor %s", actor->getName().c_str());
}

void eBaseballBieg::end(Actor* actor, State* state) {
  _powerBar = nullptr;
  eSplineWalk::end(actor, state);
}

void eBaseballBieg::update(eAnimate& player) {
  eSplineWalk::update(player);
  // Speed 24 with maxSpeed 48 gives a target of 50.
  if (_displaySpeedOnBar && _powerBar) _powerBar->_fill->_target = _speed.value() * 100 / maxSpeed();
}
