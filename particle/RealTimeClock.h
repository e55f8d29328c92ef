#pragma once
// The clock prop (eRealTimeClock): turns a clock model's hands to the local
// time of day. The model has a second, a minute and an hour hand ("+Sekundy",
// "+Minuty", "+Godziny") and a mirrored twin of each ("...Lustro") that turns
// the other way from the plain hand's rest rotation. The time is read at every
// restart and then advanced by the owner's animation step, so the clock runs
// with the game at the actor's animation rate. The hands jump: the second hand
// 6 degrees a second, the minute hand 6 degrees a minute, the hour hand one
// degree every two minutes (two turns a day). No script vocabulary.
//
// Costs: six quaternion products and three sines and cosines a tick.
//
// Begin binds "+Sekundy", "+Minuty", "+Godziny" and their "...Lustro" twins as
// transforms of the owner's subtree (each missing one fatal with its own Polish
// text, the plain hands first) and takes the plain hands' world rotations as
// the rests of both hands of a pair; restart reads getLocalTimeOfDay into ticks
// (a double: in float, steps of 1.2 ticks late in the day would count 1.25);
// update adds the player's step (so the actor's rate drives it) and writes rest
// x q (plain) and rest x conjugate(q) (mirrored), q about +X by
// binaryAngleOfDegrees of whole degrees (seconds x 6, minutes x 6, minutes of
// the day / 2), worked out in double so that any time (not a number: at rest)
// keeps the hands right.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/math/Quat.h"
#include "jix/Gadget.h"
#include "scene/Transform.h"

class eRealTimeClock : public Gadget {
  E_DECLARE_CLASS(eRealTimeClock);

 public:
  // Declares nothing and answers no message.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Binds the six hands by exact name in the owner's subtree (a missing one
  // is fatal, the plain hands first) and takes the plain hands' world
  // rotations as the rest rotations of both hands of each pair.
  void begin(Actor* actor, State* state) override;
  // The clock set from the local time of day.
  void restart() override;
  // Advances by the player's step and writes the six hands' local rotations.
  void update(eAnimate& player) override;

  eRef<eTransform> _secondHand;
  eQuat _secondRest;
  eRef<eTransform> _minuteHand;
  eQuat _minuteRest;
  eRef<eTransform> _hourHand;
  eQuat _hourRest;
  eRef<eTransform> _secondMirror;
  eRef<eTransform> _minuteMirror;
  eRef<eTransform> _hourMirror;
  // Time of day in ticks of 1/30 s; runs on past midnight. In double: a
  // float's spacing above 2^20 ticks (9.7 hours) turns a 1.2-tick step into
  // 1.25, and the clock would run 4% fast every evening.
  double _time = 0;
};
