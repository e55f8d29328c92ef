/*
 * Holds a map's NPC members as weak links in join order, plus its named semaphores, and searches
 * both lists linearly. Saving writes the count of members still alive and then one record for
 * each. Loading clears the list and rebuilds it through addMember, so duplicates and null links
 * are dropped. serialize never writes semaphores.
 */
#include "game/npc/GroupManager.h"

#include "core/error.h"
#include "core/io/Archive.h"
#include "jix/Actor.h"

E_DEFINE_CLASS(eGroupManager, "eGroupManager", 0x00FA9283, &eRefCounter::typeInfo, zeroFilled, noHandler)

void eGroupManager::serialize(eArchive& ar) {
  if (ar.isLoading()) {
    _members.clear();
    int32_t n = 0;
    ar.serialize(n);
    ar.checkCount(n, 4);
    for (int32_t i = 0; i < n; ++i) {
      // The load holds its own count until it ends: an actor that nothing
      // else holds is freed then, and its link reads null.
      eRef<Actor> member;
      ar.serializeRef(member);
      if (member) addMember(member);
    }
    return;
  }
  int32_t n = 0;
  // Counted first so the count matches the records: with three links of which one is dead, 2 is
  // written and two objects follow.
  for (const eWeakLink<Actor>& member : _members) n += member.get() != nullptr;
  ar.serialize(n);
  for (const eWeakLink<Actor>& member : _members) {
    if (!member.get()) continue;
    eObject* p = member.get();
    ar.serializeObject(&p);
  }
}

void eGroupManager::addMember(Actor* actor) {
  // A repeated actor returns early, so each actor appears at most once.
  for (const eWeakLink<Actor>& member : _members)
    if (member.get() == actor) return;
  _members.emplace_back(actor);
}

void eGroupManager::removeMember(Actor* actor) {
  for (auto it = _members.begin(); it != _members.end(); ++it)
    if (it->get() == actor) {
      _members.erase(it);
      return;
    }
}

bool eGroupManager::isMemberInState(Actor* actor, const char* statePath) {
  return actor && actor->isInState(statePath);
}

Actor* eGroupManager::findMemberInState(const char* statePath) const {
  for (const eWeakLink<Actor>& member : _members)
    if (isMemberInState(member.get(), statePath)) return member.get();
  return nullptr;
}

void eGroupManager::setSemaphore(const eString& name, bool value) {
  for (Semaphore& s : _semaphores)
    if (s.name == name) {
      s.value = value;
      return;
    }
  _semaphores.push_back({name, value});
}

bool eGroupManager::getSemaphore(const eString& name) const {
  // There is no default value. A name no script has set since the map loaded is fatal, which is
  // also the case for checkSemaphore.
  for (const Semaphore& s : _semaphores)
    if (s.name == name) return s.value;
  E_FATAL("Try to get semaphore %s state, but semaphore is not defined !", name.c_str());
}
