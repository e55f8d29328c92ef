#pragma once
// A spline follower in the water (eSplineSwim, "swim"): it swims its actor
// along the bound spline by a speed or by the root motion of the actor's
// animation, looping or stopping at the end without events, follows the hero's
// height and side within "maxRadius", and turns the actor smoothly toward the
// way it moved. Positions are relative to the actor's parent transform, which
// it needs. Flyer and swimmer do nothing unbound (the swimmer also without a
// parent transform, warning once). All three spline followers keep the gadget
// record alone. Main thread only.
#include <cstdint>

#include "core/math/Point.h"
#include "game/npc/SplineBase.h"

class eSplineSwim : public eSplineBase {
  E_DECLARE_CLASS(eSplineSwim);

 public:
  // "speed", "maxRadius", "useDummy", "isLooped", "flyingDown"; every
  // other message as a spline follower.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Binds the spline and takes the way's start just past its first point
  // as the last place, so the first tick faces along the spline.
  void begin(Actor* actor, State* state) override;
  // "flyingDown": never (the swimmer keeps level in its climb).
  bool status(const eString& name, eObject* argument) override;
  // One tick of swimming; none while no spline or no parent transform.
  void update(eAnimate& player) override;
  // Back on the spline: no offsets.
  void restart() override;
  const char* familyName() const override { return "eSplineSwim"; }

  float _climb = 0;
  float _speed = 0;  // units a tick
  float _heightOffset = 0;
  float _sideOffset = 0;
  float _maxRadius = 128;  // bound of both offsets
  ePoint3 _previousPosition;
  bool _useDummy = false;  // advance by the root motion
  bool _isLooped = true;

 private:
  bool _warnedNoParent = false;
};
