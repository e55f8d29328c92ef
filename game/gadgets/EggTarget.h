#pragma once
// Something a flying thrower aims at (eEggTarget): on its script's command
// ("setEnabled") it registers with the hero's eMultiTargetThrower, found on the
// actor "$hero" and held through a weak link (none: a log line only), supplies
// the aim point (a bone's position, or the actor's plus an offset) and answers
// whether it is the thrower's current target (for a while after being chosen)
// and whether an egg homes on it. It withdraws on "setDisabled", at restart and
// when it ends. eWaterTarget is the same under its own class id; eGloveTarget
// also remembers the projectile aimed at it. Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "jix/Actor.h"
#include "jix/Gadget.h"

class eMultiTargetThrower;
class eNode;

class eEggTarget : public Gadget {
  E_DECLARE_CLASS(eEggTarget);

 public:
  // The state properties, "boneName", "setEnabled", "setDisabled",
  // "setInvisible" and the two statuses; also the handler of its subclasses.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Finds the hero's thrower (a log line when there is none, nothing more)
  // and the bone (fatal when named and missing), then reads the state.
  void begin(Actor* actor, State* state) override;
  // Withdraws from the thrower: it must not aim at a target that is gone.
  void end(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  void update(eAnimate& player) override;
  void restart() override;

  virtual void setCurrentTarget(bool current);
  virtual void setEggTarget(bool homedOn) { _isEggTarget = homedOn; }
  virtual void setAimedBy(Actor*) {}
  virtual Actor* getAimedBy() { return nullptr; }
  // World point to aim at.
  virtual ePoint3 getPoint();

  // The hero's thrower while its actor lives and still carries it.
  eMultiTargetThrower* thrower() const;
  // Clears both flags and leaves the thrower's list.
  void withdraw();

  eWeakLink<Actor> _throwerActor;  // the hero; its thrower is looked up
  bool _isCurrentTarget = false;
  bool _isEggTarget = false;
  float _currentTime = 0;  // frames since it became current
  float _maxCurrentTime = 5;
  ePoint3 _offset;
  bool _offsetInLocal = false;
  eRef<eNode> _bone;
  eString _boneName;
};

// Its own entry, with nothing of its own: its handler answers every message
// and script query as eEggTarget's does (scripts ask a class's own handler
// what it exports). The glove target shares this handler.
class eWaterTarget : public eEggTarget {
  E_DECLARE_CLASS(eWaterTarget);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message) { return eEggTarget::dispatcher(object, message); }
};

class eGloveTarget : public eEggTarget {
  E_DECLARE_CLASS(eGloveTarget);

 public:
  void restart() override;
  void setAimedBy(Actor* projectile) override { _aimedBy = projectile; }
  Actor* getAimedBy() override { return _aimedBy; }

  eWeakLink<Actor> _aimedBy;
};
