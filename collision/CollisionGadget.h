#pragma once
// Collision behaviour of scripted actors. A collision gadget stands for its
// actor in the queries while the state that declares it is entered: the
// hero's queries mark hits on it, and each update turns the change of those
// marks into the events "heroTouch" and "heroUntouch". Every actor has one
// eActorCollision, which lists the actor's collision gadgets (each adds
// itself at begin) and runs a query over the active ones when the query
// visits the actor.
#include <cstdint>

#include "collision/IsectAction.h"
#include "core/lang/Ref.h"
#include "core/lang/TArray.h"
#include "jix/Gadget.h"

class eCollision : public Gadget, public eQueryGadget {
  E_DECLARE_CLASS(eCollision);

 public:
  // Hit bits marked by the queries.
  enum Hit : int32_t { NORMAL_HIT = 1, ATTACK_HIT = 2 };

  // "heroResponse", "canStandOn", "hitHero", the two events, the statuses
  // "isNormalCollision" and "isAttackCollision", "setDisabled", "setEnabled".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Joins the actor's collision list, starts enabled and inactive with no
  // hits, and gives an actor without any collision its collision back.
  void begin(Actor* actor, State* state) override;
  // Unknown names go to Gadget's (fatal).
  bool status(const eString& name, eObject* argument) override;
  // Active while the declaring state is entered.
  void applyProperties(State* state) override;
  void leaveState(State* state) override;
  // Turns the change of the hit marks into an event for the actor.
  void update(eAnimate& player) override;
  void restart() override;

  // The queries' view (eQueryGadget): the owner's world position, no size.
  void getPosition(ePoint3& out) override;
  float getRadius() override { return 0; }
  float getHeight() override { return 0; }
  bool getHeroResponse() override { return _heroResponse; }
  bool canStandOn() override { return _canStandOn; }
  void markHit(int32_t bits) override { _hits |= bits; }
  eTriMesh* getMesh() override { return nullptr; }

  // Hands the query the visit of this gadget's kind; answers the visit's result.
  virtual int32_t acceptQuery(eIsectAction* query) = 0;
  bool isActive() const { return _active && _enabled; }

  uint8_t _active = 0;
  uint8_t _enabled = 1;
  int32_t _hits = 0;
  int32_t _prevHits = 0;
  bool _heroResponse = false;  // stored property
  bool _canStandOn = false;    // stored property
  State* _state = nullptr;     // the declaring state, not counted
};

class eActorCollision : public Gadget {
  E_DECLARE_CLASS(eActorCollision);

 public:
  // Becomes the actor's collision gadget.
  void begin(Actor* actor, State* state) override;
  // Lets go of the list.
  void end(Actor* actor, State* state) override;

  void add(eCollision* gadget) { _collisions.append(eRef<eCollision>(gadget)); }
  // Each active gadget in order answers the query; 1 or 2 ends the walk with
  // that answer, else 0. A visit may send events that change states (and so
  // the list): it is read by index.
  int32_t acceptQuery(eIsectAction* query);
  const TArray<eRef<eCollision>>& getCollisions() const { return _collisions; }

  TArray<eRef<eCollision>> _collisions;
};

// Installs the queries' actor visit and the actors' no-collide question
// (registration of the collision classes).
void installCollisionGadgetHooks();
