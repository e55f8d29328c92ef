#pragma once
// The directional lunge: on each state entry the whole actor swings toward
// the hero, at most 80 degrees over 15 ticks, and back onto the rotation it
// had over the next 12.
//
// Nothing happens without a hero.
#include "core/math/Quat.h"
#include "jix/Gadget.h"

class eDirAttack : public Gadget {
  E_DECLARE_CLASS(eDirAttack);

 public:
  // Handles nothing and declares nothing.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Starts one swing; without a hero nothing at all happens.
  void applyProperties(State* state) override;
  void update(eAnimate& animate) override;

  bool isTurning() const { return _turning; }
  bool isReturning() const { return _returning; }
  float getTurnRate() const { return _turnRate; }

 private:
  float _turnTime = 15;
  float _returnTime = 12;
  float _maxAngle = 80;  // degrees
  eQuat _savedRotation = eQuat::identity();
  float _turnRate = 0;    // binary units per tick
  float _returnRate = 0;  // binary units per tick
  bool _turning = false;
  bool _returning = false;
  float _timer = 0;
};
