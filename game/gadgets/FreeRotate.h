#pragma once
// Spins its actor about the vertical axis, speeding up evenly over
// toMaxSpeedTime to a top speed of maxYawStep, and on "stopAtZero" comes to
// rest at exactly the zero heading (a full turn, 360), slowing over the last 40
// degrees (at least 0.3 a frame), then sends "reachedZero" once. Main thread
// only.
#include <cstdint>

#include "jix/Gadget.h"

class eFreeRotate : public Gadget {
  E_DECLARE_CLASS(eFreeRotate);

 public:
  // "stopAtZero", "start", the properties; the event "reachedZero".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The spin goes on from the actor's heading.
  void begin(Actor* actor, State* state) override;
  void update(eAnimate& player) override;
  // Spinning up again from the actor's heading.
  void restart() override;

  float _yaw = 0;  // degrees
  float _maxYawStep = 1;       // degrees a frame at full speed
  float _toMaxSpeedTime = 60;  // frames from rest to full speed; 0 or less: none
  float _speed = 0;            // degrees a frame
  bool _stopping = false;
  float _time = 0;
  bool _reachedZero = false;

 private:
  // The heading of the owner's world rotation; a tilted actor is warned about.
  void takeOwnerYaw();
};
