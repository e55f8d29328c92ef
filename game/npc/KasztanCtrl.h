#pragma once
// An eEmptyCtrl that keeps turning toward the hero, at most
// targetingMaxAngle degrees a tick, and turns round after running into an
// obstacle when "ctrl.enableResponse" is set.
#include "game/npc/EmptyCtrl.h"

class eKasztanCtrl : public eEmptyCtrl {
  E_DECLARE_CLASS(eKasztanCtrl);

 public:
  // Just under half a turn: the turn round after a collision.
  static constexpr int32_t kResponseTurn = 32749;

  static int32_t dispatcher(eObject* object, eMsg* message);

  // The eEmptyCtrl record, then targetingMaxAngle (float32).
  void serialize(eArchive& ar) override;
  void applyProperties(State* state) override;
  // The eEmptyCtrl step; then the turn round after a refused step, or else
  // the limited turn toward the hero (the turn state is left alone).
  void update(eAnimate& animate) override;

  float getTargetingMaxAngle() const { return _targetingMaxAngle; }
  bool respondsToCollisions() const { return _enableResponse; }

 private:
  float _targetingMaxAngle = 0;
  bool _enableResponse = false;
};
