#pragma once
// The registry of the NPCs that live on one map (eGroupManager): its member
// actors (weak links: a destroyed actor drops out) and the named booleans
// (semaphores) that the group gadgets offer to scripts. Every map embeds one
// and stores its members with it; semaphores are not stored, so a loaded map
// has none until scripts set them again.
#include <vector>

#include "core/lang/Object.h"
#include "core/lang/String.h"
#include "core/lang/WeakLink.h"

class Actor;

class eGroupManager : public eRefCounter {
  E_DECLARE_CLASS(eGroupManager);

 public:
  // int32 member count, then one object record per member. A member that
  // has died since it joined is not written.
  void serialize(eArchive& ar) override;

  // Appends the actor unless it already is a member.
  void addMember(Actor* actor);
  // Drops the actor from the members; nothing when it is none.
  void removeMember(Actor* actor);
  // Members, in the order they joined. Members are held weakly: a destroyed
  // actor reads null here and drops out of every query.
  int32_t memberCount() const { return int32_t(_members.size()); }
  Actor* memberAt(int32_t i) const { return _members[size_t(i)].get(); }

  // Whether the actor (member or not) is in the state path.
  static bool isMemberInState(Actor* actor, const char* statePath);
  bool isAnyMemberInState(const char* statePath) const { return findMemberInState(statePath) != nullptr; }
  // The first living member, in member order, in the state path; null when none.
  Actor* findMemberInState(const char* statePath) const;

  // Sets the first semaphore of that name (exact), or appends a new one.
  void setSemaphore(const eString& name, bool value);
  // Fatal for a name never set.
  bool getSemaphore(const eString& name) const;
  int32_t semaphoreCount() const { return int32_t(_semaphores.size()); }
  const eString& semaphoreName(int32_t i) const { return _semaphores[size_t(i)].name; }

 private:
  struct Semaphore {
    eString name;
    bool value = false;
  };

  std::vector<eWeakLink<Actor>> _members;
  std::vector<Semaphore> _semaphores;
};
