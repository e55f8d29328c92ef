#pragma once
// The knock-back (eHitForceCtrl): "enableForce" throws the actor away from the
// hero in a short jump (32 units a tick for 7 ticks along an arc 128 high, then
// 175 away), kept off blocked map cells and on the ground (landed by the path
// finder's ground probe), facing the hero; "isFinished" holds once it has
// landed. With "useDummy" the animation's root motion moves it along the push
// instead. The path finder is a weak link (ePathFinder::weakLinks), and a lost
// one ends the knock-back where it stands. Stores the Gadget record.
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "jix/Gadget.h"

class ePathFinder;

class eHitForceCtrl : public Gadget {
  E_DECLARE_CLASS(eHitForceCtrl);

 public:
  // "enableForce" (handled, with or without a hero), the event "finshed"
  // (declared, never sent), "isFinished", "useDummy".
  static int32_t dispatcher(eObject* object, eMsg* message);

  eHitForceCtrl();
  ~eHitForceCtrl() override;

  // The path finder of the actor's state chain, held weakly.
  void begin(Actor* actor, State* state) override;
  // "isFinished"; any other name is fatal.
  bool status(const eString& name, eObject* argument) override;
  void update(eAnimate& animate) override;
  // A jump long over: the next update reports it finished.
  void restart() override;

  virtual float getUpdateRate() const { return 30.0f; }
  virtual const char* getFamilyName() const { return "eHitForceCtrl"; }

  // Starts the jump from where the actor stands, away from the hero; without
  // a hero nothing changes.
  void enableForce();

  bool isFinished() const { return _finished; }
  float getTime() const { return _time; }
  const ePoint3& getPushDirection() const { return _pushDirection; }
  ePathFinder* getPathFinder() const { return _pathFinder.get(); }

 private:
  // The actor's facing a step of 0.15 toward the hero.
  void turnTowardHero();

  ePoint3 _pushDirection;
  ePoint3 _start;
  ePoint3 _lastOffset;
  float _time = 100;
  // The path finder belongs to the actor's script; a lost one stops the
  // knock-back rather than letting it jump unchecked.
  eWeakLink<ePathFinder> _pathFinder;
  bool _boundPathFinder = false;
  bool _finished = false;
  bool _useDummy = false;
};
