#pragma once
// The animation-driven controllers (game/npc/EmptyCtrl, KasztanCtrl,
// Targeting). eEmptyCtrl moves an NPC by its animation's root motion turned
// into world space, or straight ahead at a fixed speed, without path or
// navigation point.
//
// A "speed" above 0 walks along the facing through anything; otherwise, with
// collisions on, one root-motion step is refused when the map ray to it (plus
// the "ctrl.collisionOffset" probe) fails, as across a costly cell of the NPC
// map, or when it ends in a sphere obstacle: goal state 3, or 4 over a class-4
// cell. With collisions off the step is taken, and "isCollision" still reports
// a failed ray. With
// "ctrl.ignoreDummy" the actor keeps place and rotation; "ctrl.onlyAnimation"
// sets NF_CTRL_APPLIED. eKasztanCtrl turns round by 32749 units (world rotation
// times the turn, written as local) after a refused step when
// "ctrl.enableResponse", else toward the hero at targetingMaxAngle per tick.
// eTargeting aims at the hero's local position from its own world one (kept:
// equal spaces only under identity transforms), heading plus angleOffset, an
// optional pitch slerp, half way per tick (nlerp 0.5); "ctrl.ignoreDummy"
// (default true here) keeps it standing, false also walks it.
#include "game/npc/PathCtrl.h"

class eEmptyCtrl : public ePathCtrl {
  E_DECLARE_CLASS(eEmptyCtrl);

 public:
  // "speed", "isCollision" and the "ctrl" properties, then the base's.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The base record, then useCollisions and onlyAnimation (1 byte each).
  void serialize(eArchive& ar) override;
  // The base's, then the path finder of the actor's state chain.
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // The base's and the four state properties; onlyAnimation hands the
  // actor's transform back to its own controller (NF_CTRL_APPLIED).
  void applyProperties(State* state) override;
  // With "speed" above 0, that many units a tick along the facing, through
  // anything; else one root-motion step unless the map refuses it (goal
  // states 3, or 4 over a class-4 cell).
  void update(eAnimate& animate) override;

  bool usesCollisions() const { return _useCollisions; }
  bool onlyAnimation() const { return _onlyAnimation; }
  bool ignoresDummy() const { return _ignoreDummy; }
  bool isCollision() const { return _collision; }

  float speed = 0;

 protected:
  bool _useCollisions = true;
  bool _onlyAnimation = false;
  bool _ignoreDummy = false;
  bool _collision = false;
  float _collisionOffset = 0;
};
