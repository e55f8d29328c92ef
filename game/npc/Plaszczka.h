#pragma once
// The swimmer (ePlaszczka, an eWalk): a walker that swims freely in three
// dimensions straight at each navigation point at 30 x dt, slowing down inside
// 256 of it, banking toward its way and, inside 512 of its point, turning to
// look at the hero. It sends its actor the event "goalReached" in the tick it
// reaches a point; a state entry only takes the heading. Its record is the
// walkers' (the base controller's).
#include "core/math/Point.h"
#include "game/npc/Walk.h"

class ePlaszczka : public eWalk {
  E_DECLARE_CLASS(ePlaszczka);

 public:
  // The event "goalReached", then the base controller's interface.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Only the heading is taken from the actor's facing: a state entry neither
  // drops the point it swims to nor resets the base controller.
  void applyProperties(State* state) override;
  // 30 units a time step, from a tenth of that at the point to the full step
  // 256 away; a point is reached when the step is longer than the way left.
  void update(eAnimate& animate) override;
  // Takes a new point on the next tick; the actor grows to scale 1.5.
  void restart() override;

  const ePoint3& getTarget() const { return _target; }
  const ePoint3& getHeading() const { return _heading; }

 private:
  ePoint3 _target;
  ePoint3 _heading = ePoint3(0, -1, 0);
};
