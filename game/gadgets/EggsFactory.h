#pragma once
// A fixed pool of projectile actors, each a private deep copy of one actor
// archive, handed out to the multi-target thrower and taken back once they turn
// invisible while still attached somewhere (at the factory's next update), or
// at restart. An eEggsFactory is one pool shared by every clone of its actor;
// an eEggsNotStatic is copied with its actor. Begin loads ".meshName" through
// Cache::getPrivate with loadEggActor (scripts through Actor::load, archives
// below the build path; missing: fatal "eEggsFactory::begin : cannot load actor
// : %s"), refuses ".maxEggs" above 256 with the gadget error before any copy,
// and makes that many deep copies named "%s%2d", begun. Main thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/TArray.h"
#include "jix/Actor.h"
#include "jix/Gadget.h"

// The pool's loader for the scene cache: an actor script (a name with ".def",
// or an inline source starting with "?") or an actor archive below the build
// path; null when the archive is missing.
eRef<eRefCounter> loadEggActor(const char* name);

class eEggsFactory : public Gadget {
  E_DECLARE_CLASS(eEggsFactory);

 public:
  // Pools larger than this are refused: each egg is a deep copy of an actor.
  static constexpr int32_t kMaxPool = 256;

  // The state properties, "isFreeEgg" and the undeclared "traverse".
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Once (nothing when the pool exists): loads the actor and makes the pool.
  void begin(Actor* actor, State* state) override;
  void end(Actor* actor, State* state) override;
  bool status(const eString& name, eObject* argument) override;
  // Invisible eggs that still hang somewhere come back.
  void update(eAnimate& player) override;
  void restart() override;
  // The shared pool.
  eObject* clone(eCloner&) override { return this; }

  // The first free egg, now taken; null when all are out.
  Actor* takeEgg();
  void sendToAll(eMsg* message);
  // A BULLET box for every egg, asked of the current scene's collision manager.
  void requestBulletBoxes();

  TArray<eRef<Actor>> _eggs;
  TArray<uint8_t> _free;  // 1 free, 0 handed out
  int32_t _maxEggs = 3;
  bool _keepEggsAttached = false;  // stored only
};

class eEggsNotStatic : public eEggsFactory {
  E_DECLARE_CLASS(eEggsNotStatic);

 public:
  // A pool of its own for each copy of the actor.
  eObject* clone(eCloner& cloner) override { return Gadget::clone(cloner); }
};
