/*
 * At its first begin only, gives each child actor of the owner numClones deep copies, which are
 * collected first and attached after the walk.
 */
#include "game/gadgets/CloneChild.h"

#include <cstdio>

#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "jix/State.h"

E_DEFINE_CLASS(eCloneChild, "eCloneChild", 0x3D819CF1, &Gadget::typeInfo, plain, eCloneChild::dispatcher)

int32_t eCloneChild::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) e->enumStringProperty("numClones", &eFloat::typeInfo, true);
  return noHandler(object, message);
}

void eCloneChild::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // Set at once, so later begins of this gadget make no copies.
  if (_cloned) return;
  _cloned = true;
  // Read from the state under this gadget's name; with no state, or a count of 0 or less, no
  // copies are made.
  const int32_t n = state ? state->findInt(_name.c_str(), "numClones", 0) : 0;
  if (n > kMaxClones) error("numClones %d: a child is copied at most %d times", n, kMaxClones);
  // Appended only after the walk, so that copies are not copied again.
  TArray<eRef<Actor>> copies;
  for (int32_t i = 0; i < actor->childCount(); ++i) {
    Actor* child = eKindCast<Actor>(actor->childAt(i));
    if (!child) continue;
    for (int32_t j = 0; j < n; ++j) {
      eCloner cloner(1);
      eRef<Actor> copy = cloner.cloneAs(child);
      char suffix[32];
      // A child "rock" with numClones 2 gets "rock_clone_0" and "rock_clone_1".
      std::snprintf(suffix, sizeof suffix, "_clone_%i", j);
      copy->setName(child->getName() + suffix);
      copies.append(copy);
    }
  }
  for (int32_t i = 0; i < copies.count; ++i) actor->attachChild(copies[i], -1);
}
