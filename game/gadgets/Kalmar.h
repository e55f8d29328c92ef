#pragma once
// A swimmer on a spline, a C++ eSplineBase registered under Gadget (so the
// library links npc): moves its actor along the spline bound at begin at a
// fixed speed or at the pace of its animation's root motion (more than 1 a
// frame), looping at the end, bobs it between two heights on an eased triangle
// wave and turns it smoothly along its way. Neighbouring instances (in the
// order they begin) bob in counter-phase: odd instance numbers of the run-wide
// eKalmar::instanceCount (resetInstanceCount for fixtures); the frequency
// spread is drawn with nextRandom. Still until "setEnabled", and only while the
// game has a hero. Main thread only.
#include <cstdint>

#include "game/npc/SplineBase.h"

class eKalmar : public eSplineBase {
  E_DECLARE_CLASS(eKalmar);

 public:
  // "setSpline" (the spline only: the parameter and the actor stay),
  // "findBestPoint", "setEnabled", "setDisabled", the properties; every
  // other message as a spline follower.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Numbers the instance and draws its bobbing frequency from the shared
  // random generator.
  void begin(Actor* actor, State* state) override;
  void update(eAnimate& player) override;
  // Disabled, the bobbing from its start.
  void restart() override;

  // The parameter whose curve point lies across the spline from the actor.
  void findBestPoint();

  // Every begin counts the instances of the whole run; fixtures put it back.
  static int32_t instanceCount;
  static void resetInstanceCount() { instanceCount = 0; }

  int32_t _instance = 0;  // odd ones bob in counter-phase
  bool _enabled = false;
  float _zOffset = 0;
  float _zMaxOffset = 100;
  float _zMinOffset = -100;
  float _zMaxVelocity = 30;  // stored only
  float _frequency = 0;  // bobbing cycles a frame
  float _frequencyBegin = 0.01f;
  float _frequencyOffset = 0;  // the random spread about _frequencyBegin
  bool _useDummy = true;  // advance by the root motion, not by _speed
  float _speed = 25;      // units a frame
  float _lastDelta = 0;
  float _bobTime = 0;
  float _lastZOffset = 0;
  float _easeFrom = 1;  // eased shares of each half cycle
  float _easeTo = 1;
};
