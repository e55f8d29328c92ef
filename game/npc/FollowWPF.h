#pragma once
// An NPC that follows a target node by root motion (eFollowWPF): the target, a
// weak link, is the hero at state entry or the node of a "setTarget". It steers
// at a smoothed goal, the target minus 64 x getFF(p, 2, true) (pushed off
// costly cells by the map's flow force), weighted by "ctrl.inertia"; it turns
// at a limited rate, which grows by (2 - factor), and slows down in sharp turns
// (its own speed factor drops 0.05 a tick in turns beyond a quarter of the
// limit); with collisions on it refuses steps onto blocked cells ("collide" on
// a blocked step). The goal sphere under "?" is drawn with the application's
// draw context.
#include "core/lang/WeakLink.h"
#include "game/npc/PathCtrl.h"
#include "scene/Transform.h"

class eFollowWPF : public ePathCtrl {
  E_DECLARE_CLASS(eFollowWPF);

 public:
  // Distance the flow force pushes the goal, per unit of force.
  static constexpr float kPush = 64;

  // "setTarget" with an eTransform (handled), "collide", the properties.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The base record, the target (uncounted), the smoothed goal, inertia.
  void serialize(eArchive& ar) override;
  // The base's, then the path finder of the actor's state chain.
  void begin(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // The base's; the hero becomes the target, the smoothed goal its position.
  void applyProperties(State* state) override;
  void update(eAnimate& animate) override;

  // The node followed and the smoothed goal put at its local position.
  void setTarget(eTransform* target);
  eTransform* getTarget() const { return _target.get(); }
  const ePoint3& getSmoothedGoal() const { return _smoothedGoal; }
  float getFollowSpeed() const { return _followSpeed; }
  float getInertia() const { return _inertia; }
  bool hasCollided() const { return _collide; }

 private:
  // Not counted: a target that dies reads null and the follow stops.
  eWeakLink<eTransform> _target;
  ePoint3 _smoothedGoal;
  // The follower's own speed factor: lowered in sharp turns.
  float _followSpeed = 1;
  float _inertia = 0.5f;
  bool _collide = false;
  bool _useCollisions = true;
};
