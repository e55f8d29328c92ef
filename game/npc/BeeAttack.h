#pragma once
// The bee's dash (eBeeAttack): on entering its state it measures the flat
// distance to the hero (at most "ctrl.maxAttackDistant") and covers it straight
// ahead in exactly the length of the state's animation track
// (Anim::getTrackLength), stopping for good where the NPC map refuses the next
// step. A track of no length gives no dash and a Gadget::warning; without a
// hero the state entry changes nothing; fatal "cannot find anim gadget !" at
// begin.
#include "core/math/Point.h"
#include "game/npc/PathCtrl.h"

class Anim;

class eBeeAttack : public ePathCtrl {
  E_DECLARE_CLASS(eBeeAttack);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The base record, maxAttackDistant, attack distance, track length, the
  // local velocity.
  void serialize(eArchive& ar) override;
  // The base's, then the path finder and the Anim gadget of the actor's
  // state chain; fatal without the Anim.
  void begin(Actor* actor, State* state) override;
  // Measures the dash; without a hero nothing at all happens, so the last
  // dash's velocity stays.
  void applyProperties(State* state) override;
  void update(eAnimate& animate) override;

  float getAttackDistance() const { return _attackDistance; }
  float getTrackLength() const { return _trackLength; }
  const ePoint3& getLocalVelocity() const { return _localVelocity; }

 private:
  float _maxAttackDistant = 1024;
  float _attackDistance = 0;
  float _trackLength = 1;
  ePoint3 _localVelocity;
  Anim* _anim = nullptr;
};
