#pragma once
// The hero's parameter block (ePhysicsParamBlock) and the gadget (eHeroParams)
// through which other actors' scripts switch it. The block holds the
// no-up-going override, a value and a switch, which the ice mode reads while
// the switch is on; a restart switches it off. Any actor holding an eHeroParams
// can send "beginNoUpGoing" (a float) and "endNoUpGoing" on to the block of the
// hero that theGameFlowHooks.getHero answers at the gadget's begin, without
// knowing the hero (answered 1 with no hero or block). Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "jix/Gadget.h"

class ePhysicsParamBlock : public Gadget {
  E_DECLARE_CLASS(ePhysicsParamBlock);

 public:
  // "beginNoUpGoing" (value = the float carried, switch on) and
  // "endNoUpGoing" (switch off).
  static int32_t dispatcher(eObject* object, eMsg* message);

  void restart() override { _noUpGoing = 0; }

  bool isNoUpGoing() const { return _noUpGoing != 0; }
  float getNoUpGoingValue() const { return _noUpGoingValue; }

  float _noUpGoingValue = -999.999f;
  int32_t _noUpGoing = 0;  // 0 off, 1 on
};

class eHeroParams : public Gadget {
  E_DECLARE_CLASS(eHeroParams);

 public:
  // The block's two messages, sent on to the hero's block by this gadget
  // when the hero has one; answered 1 either way.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Takes the current hero's block, none when there is no hero or it has no
  // block.
  void begin(Actor* actor, State* state) override;

  eRef<ePhysicsParamBlock> _block;
};
