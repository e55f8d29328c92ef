#pragma once
// An eLookAtCtrl that turns one bone of its actor about the look axis (".axis":
// 0 x, 1 y, 2 z; refused at begin outside 0..2) to the angle a script asks for
// with "setRotation", evenly over maxTime, through the bone's extra rotation.
// Asking for the angle the bone already has makes one full turn. Turns only
// while enabled; afterwards it holds the angle.
#include <cstdint>

#include "anim/LookAtCtrl.h"

class eSetRotation : public eLookAtCtrl {
  E_DECLARE_CLASS(eSetRotation);

 public:
  // "setRotation" (eFloat degrees), the property maxTime; the rest as a
  // look gadget.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The look gadget's begin; an axis number other than 0, 1, 2 is a gadget
  // error. The bone rests until the first "setRotation".
  void begin(Actor* actor, State* state) override;
  void update(eAnimate& player) override;
  // No extra rotation, then the rest angle applied.
  void restart() override;

  void setTarget(float degrees);

  float _startAngle = 0;  // degrees
  float _targetAngle = 0;
  float _currentAngle = 0;
  float _time = kResting;  // since the last "setRotation"
  float _maxTime = 10;     // the turning time

 private:
  // Long past any turning time: the turn is over.
  static constexpr float kResting = 999;
  void apply();
};
