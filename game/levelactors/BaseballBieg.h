#pragma once
// The pumped runner (eBaseballBieg, an eSplineWalk): a spline walker whose
// running speed the script raises and lowers at once within [0, maxSpeed]
// ("incSpeed", "decSpeed"). With displaySpeedOnBar the ePowerBar found through
// the state (fatal "Cannot find powerbar gadgget in actor %s" without one) gets
// speed x 100 / maxSpeed as its target, not clamped: a speed set above the
// maximum through "speed" shows more than 100. A maxSpeed that is not a finite
// speed above 0 (it divides) and a pump that is not finite are the gadget's
// fatal error naming them. The archive record is the walker's. Main thread
// only.
#include <cstdint>

#include "game/npc/SplineWalk.h"

class ePowerBar;

class eBaseballBieg : public eSplineWalk {
  E_DECLARE_CLASS(eBaseballBieg);

 public:
  // "incSpeed", "decSpeed", "maxSpeed", "displaySpeedOnBar"; then the
  // walker's vocabulary.
  static int32_t dispatcher(eObject* object, eMsg* message);

  eBaseballBieg();
  ~eBaseballBieg() override;

  // The walker's begin; with displaySpeedOnBar the actor's power bar, found
  // through the state (fatal without one).
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  // The walk, then the bar's target from the speed.
  void update(eAnimate& player) override;

  // speed + x, at most maxSpeed; speed - x, at least 0. Set at once (a
  // running blend stops).
  virtual void incSpeed(float x);
  virtual void decSpeed(float x);
  // maxSpeed, which divides the bar and the animation rate; 0, negative or
  // not finite is the gadget error, as is a pump by a speed not finite.
  float maxSpeed();

  // Script properties.
  float _maxSpeed = 48;
  bool _displaySpeedOnBar = false;

  ePowerBar* _powerBar = nullptr;  // the owner's gadget; not counted
};
