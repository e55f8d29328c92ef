#pragma once
// The jaws of a catching plant or animal (eSzczeki): "startAttack" catches the
// first visible actor of the script "classToEatName" within "eatRange" and 300
// vertically (eNPCMap::findActor) and points the state's eNeckCtrl at it;
// "teleportTarget" later sends the catch (a weak link) back to the map's
// navigation point "start"; "setZibTarget" frees the neck; both messages answer
// -1. A script builds the eating from these steps. All four keep the gadget
// record alone.
#include "core/lang/String.h"
#include "core/lang/WeakLink.h"
#include "core/math/Point.h"
#include "jix/Gadget.h"

class eNPCMap;
class eNeckCtrl;

class eSzczeki : public Gadget {
  E_DECLARE_CLASS(eSzczeki);

 public:
  // "teleportTarget" and "setZibTarget", both then left unhandled (-1) for
  // the state's other handlers.
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Finds the neck controller of the state chain; fatal without one.
  void begin(Actor* actor, State* state) override;
  // "startAttack": whether a creature to catch was found (it becomes the
  // target, of the neck too).
  bool status(const eString& name, eObject* argument) override;
  // The map (the actor's parent, fatal when that is no NPC map), what to
  // eat and how far, and the position of the navigation point "start".
  void applyProperties(State* state) override;

  Actor* getTarget() const { return _target.get(); }
  const ePoint3& getStartPosition() const { return _startPosition; }
  const eString& getClassToEat() const { return _classToEat; }
  float getEatRange() const { return _eatRange; }

 private:
  eWeakLink<eNPCMap> _map;
  eNeckCtrl* _neck = nullptr;  // a gadget of the same actor
  eString _classToEat;
  float _eatRange = 400;
  eWeakLink<Actor> _target;
  ePoint3 _startPosition;
};
