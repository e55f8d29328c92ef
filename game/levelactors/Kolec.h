#pragma once
// A spiked prop (eKolec) with a "Root" bone: "setRandomRate" plays its
// animation at a random rate between animRateMin and animRateMax, and
// "enableRot T" rocks the Root bone about the vertical axis, out over T ticks
// and back over the next T, until "disableRot"; the angle wraps through
// truncateAngle. Each message takes one draw; a rocking time that is not
// positive is refused with a warning, its draw still taken. The archive record
// is the gadget's alone. Main thread only.
#include <cstdint>

#include "jix/Gadget.h"

class eExtraRotMultiCtrl;
class eTransform;

class eKolec : public Gadget {
  E_DECLARE_CLASS(eKolec);

 public:
  // Degrees a tick at the top of the rocking; the blend of a new rate, in ticks.
  static constexpr float kRockRate = 4;
  static constexpr float kRateBlend = 5;

  // The properties, "enableRot", "disableRot", "setRandomRate".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The Root bone (fatal without it) and its extra rotation, at rest.
  void begin(Actor* actor, State* state) override;
  void update(eAnimate& player) override;
  void restart() override {
    _direction = 1;
    _rocking = false;
  }

  // Rocking with the half period T, the direction drawn; a T that is not
  // positive is refused with a warning.
  void enableRocking(float period);

  bool _rocking = false;
  float _direction = 1;
  float _period = 0;
  float _elapsed = 0;
  float _angle = 0;  // degrees
  float _animRateMin = 1;
  float _animRateMax = 1;
  eTransform* _root = nullptr;          // in the actor's subtree, not counted
  eExtraRotMultiCtrl* _ctrl = nullptr;  // held by the bone
};
