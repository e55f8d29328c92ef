#pragma once
// The jump's precipice sensor (eExtraAlbox): a tall invisible box of 700 x 700
// x 40000 that follows the hero, on the actor node "+zib extra actor" under the
// hero, colliding with nothing (fatal "more than one extraAlbox..."); its
// overlap list gives the level around the hero. A shrinking cylinder under the
// hero over that list, of 350 r (r from 1 down to 1/70 over 60/|g| frames) and
// 20000 under the hero, finds a void: it tells a fall into a void from a fall
// onto ground. Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "jix/Gadget.h"

class Actor;

class eExtraAlbox : public Gadget {
  E_DECLARE_CLASS(eExtraAlbox);

 public:
  // "enabled"; "quickLoadNotification" moves the box to the hero and is
  // answered -1 so that the hero's other gadgets hear it too.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Makes the box's node under the hero (fatal when there is one already).
  void begin(Actor* actor, State* state) override;
  // Takes the node out of the hero.
  void end(Actor* actor, State* state) override;
  // The box follows the hero.
  void update(eAnimate& player) override;
  void restart() override;

  // Whether nothing lies under the hero within a cylinder that narrows from
  // 350 as the fall goes on (time frames, falling under gravity g): a void.
  bool checkPrecipice(float time, float g);
  // The box around the hero's world position.
  void placeBox();

  eRef<Actor> _node;
  bool enabled = true;  // given by scripts, read by no step

  static constexpr float kHalfWidth = 350;
  static constexpr float kHalfHeight = 20000;
};
