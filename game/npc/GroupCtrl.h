#pragma once
// Makes an NPC actor a member of the group of NPCs that share its path finder's
// map (eGroupCtrl, "group"): it joins its actor to the map's eGroupManager at
// its first update (fatal without a path finder) and removes it at end. It
// gives its script questions about the members' states, a leader chosen by
// state and the map's named semaphores (the semaphore messages answer -1).
// "setLeaderByState" sends "setLeader" to its own actor and answers false, so
// every evaluation of the condition sends one (a hazard for script authors).
// The group data is the map's registry; this gadget holds none of its own.
#include <cstdint>

#include "core/lang/Ref.h"
#include "game/npc/PathFinder.h"

class eGroupManager;

class eGroupCtrl : public Gadget {
  E_DECLARE_CLASS(eGroupCtrl);

 public:
  static int32_t dispatcher(eObject* object, eMsg* message);

  // The gadget's record, the registered flag, the path finder.
  void serialize(eArchive& ar) override;
  // Finds the state's path finder; the actor joins at its first update.
  void begin(Actor* actor, State* state) override;
  // The actor leaves the group it joined.
  void end(Actor* actor, State* state) override;
  // "meGet", "anyGet", "setLeaderByState" (always false: it sends
  // "setLeader" to the own actor), "checkSemaphore", "getMyName"; false
  // while there is no path finder.
  bool status(const eString& name, eObject* argument) override;
  // Joins the group once; fatal without a path finder.
  void update(eAnimate& animate) override;
  virtual const char* getClassLabel() const { return "GroupCtrl"; }

  bool isRegistered() const { return _registered; }
  ePathFinder* getPathFinder() const { return _pathFinder.get(); }

 private:
  eGroupManager* group() const;

  eRef<ePathFinder> _pathFinder;
  bool _registered = false;
};
