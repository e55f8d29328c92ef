#pragma once
// The hero's head (ePadLookAtCtrl): it looks for limited times at targets other
// actors offer ("lookAtMePlease" within ±70 degrees for timed looks; "lookAtMe"
// at once, clamped and held; a disabled head drops targets beyond 5000 units,
// any head one whose actor has ended), otherwise glances around at random (in
// three thirds of rndLookTime, from the shared generator), and in between turns
// toward where the pad points (the pad's heading) before the body has turned.
#include <cstdint>

#include "anim/LookAtCtrl.h"
#include "app/LookAtMeZib.h"

class ePadGadget;

class ePadLookAtCtrl : public eLookAtCtrl {
  E_DECLARE_CLASS(ePadLookAtCtrl);

 public:
  // "lookAtMePlease", "lookAtMe" (an eRefMsg naming the offering gadget),
  // "stopLooking"; the rest as a look gadget.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // With usePadGadget the actor's pad gadget must be declared where this
  // gadget is (fatal otherwise).
  void begin(Actor* actor, State* state) override;
  void update(eAnimate& player) override;
  void restart() override;

  // Looks at target from now on; a forced look ignores the angle limits
  // and the time-outs.
  void setLookTarget(eLookAtMeZib* target, bool forced);
  void releaseTarget();

  ePadGadget* _pad = nullptr;  // the actor's, not counted
  eRef<eLookAtMeZib> _lookTarget;
  // Stored script properties, at their declared defaults.
  bool usePadGadget = false;
  float frequency = 0.03f;  // chance per update of starting a look at the target
  float lookAtTimeOut = 30;
  float notLookTimeOut = 30;
  float _lookTime = 0;  // frames in the current look or pause
  bool _looking = false;
  int32_t secondAxis = 1;
  float rndLookTime = 30;
  float rndNotLookTimeOut = 30;
  float _rndTime = 0;  // frames in the current glance or pause
  float rndFrequency = 0.5f;
  bool _rndLooking = false;
  int16_t _rndYaw = 0;  // the glance's goal, 65536 to the full turn
  int16_t _rndPitch = 0;
  int16_t _curYaw = 0;
  int16_t _curPitch = 0;
  bool _forced = false;

 private:
  // One timed behaviour (the looks at the target, the glances): time runs
  // on; an active one acts until its duration is over, then pauses; after a
  // pause longer than `pause` it starts again with probability chance per
  // update. Answers whether it started.
  bool takeTurn(float& time, bool& active, float dt, float duration, float pause, float chance,
                void (ePadLookAtCtrl::*act)());
  void lookAtTarget();
  // A glance in three equal thirds: out to the goal, held, back.
  void randomLook();
  void padHeadTurn();
};
