#pragma once
// Script questions (eDirectionCtrl, "dirCtrl") about where the hero, or the
// camera (the observer), lies relative to an actor: left or right, front or
// back, top or bottom of the actor's three planes (local or world per
// "useLocalSRP"), and how far from them; camera statuses are false without an
// observer. Moves nothing.
#include "jix/Gadget.h"

class eTransform;

class eDirectionCtrl : public Gadget {
  E_DECLARE_CLASS(eDirectionCtrl);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The "dirCtrl" statuses; false without a hero (hero statuses) or an
  // observer (camera statuses).
  bool status(const eString& name, eObject* argument) override;

  float getFrontDistance() const { return _frontDistance; }
  float getTopDistance() const { return _topDistance; }
  void setUseLocalSRP(bool on) { _useLocalSRP = on; }

 private:
  enum SideBits : int32_t { kLeft = 1, kRight = 2, kFront = 4, kBack = 8, kTop = 16, kBottom = 32 };
  // The side bits of the node against the actor's planes; |s1| in leftRight.
  int32_t sides(const eTransform* actor, const eTransform* node, float& leftRight);

  float _frontDistance = 0;
  float _topDistance = 0;
  bool _useLocalSRP = true;
};
