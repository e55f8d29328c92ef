#pragma once
// An eEmptyCtrl that aims its actor at the hero: the heading (plus an
// offset) at most maxTurnAngle a tick, optionally pitched toward the hero,
// half way each tick. It stands still unless "ctrl.ignoreDummy" is false,
// which then also walks it by root motion.
#include "game/npc/EmptyCtrl.h"

class eTargeting : public eEmptyCtrl {
  E_DECLARE_CLASS(eTargeting);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The eEmptyCtrl record alone.
  void applyProperties(State* state) override;
  void update(eAnimate& animate) override;

  bool standsStill() const { return _standStill; }

  float pitchInterpolationFactor = 0;
  float angleOffset = 0;

 private:
  bool _standStill = true;
};
