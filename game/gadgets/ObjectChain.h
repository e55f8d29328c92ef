#pragma once
// A chain of identical actors trailing the hero like the links of a snake. The
// managing actor's eObjectChain (an eCommitable of the scene it began in)
// builds its pool once (1..256 links, else the gadget error before any copy):
// copies of the actor script "actorName" (through Cache::getPrivate with
// Actor::load, fatal "cannot load actor : %s"), named "%s%2d" with
// objectChainBuilding set, hung in the group "chain_object_group" below
// "global_env" (or the scene) and begun there (the level's begin pass may
// already have passed that place); its end ends them and takes them out. It
// tells each link (its eLookAtAndFollow) whom to follow: the head follows the
// hero, every further link the one before it. A used-up link asks to move to
// the end; the next link becomes the head and one more link is shown; head,
// tail and the shown links wrap over the pool. Links stand 300 units apart
// along +y of the base rotation. A scene commit while the chain is active makes
// the next restart line it up behind the hero from the committed head. Main
// thread only.
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "jix/Gadget.h"
#include "scene/Scene.h"

class eNode;

class eObjectChain : public Gadget, public eCommitable {
  E_DECLARE_CLASS(eObjectChain);

 public:
  // More links than this would copy the actor without bound.
  static constexpr int32_t kMaxPool = 256;
  static constexpr float kSpacing = 300;

  // The properties, "activate", "deactivate" and the links'
  // "eObjectChain_add_to_end" (a link node).
  static int32_t dispatcher(eObject* object, eMsg* message);

  // Builds the pool when there is none (fatal: a pool size outside
  // 1..kMaxPool, a script that loads nothing), hangs the links in the chain
  // group and begins them, then lines the chain up behind the owner,
  // inactive.
  void begin(Actor* actor, State* state) override;
  // Ends the links, takes them out of the level and lets the pool go.
  void end(Actor* actor, State* state) override;
  // From the committed head when there is one; inactive, lined up again.
  void restart() override;
  // The head to restart from while active, else none.
  void commit() override;

  // Targets, visibility and the line-up behind the hero; "enable_all" to
  // every link; active.
  void activate();
  // "disable_all" to every link; inactive.
  void deactivate();
  // The link goes to the end of the chain (fatal: not a link of this chain).
  void moveToEnd(eNode* link);

  // Every link enabled, the head following the hero and each other link the
  // one before it.
  void assignTargets();
  // The first visibleObjects links from the head shown, the rest hidden.
  void setVisibility();
  // The links 300 apart from the owner's place, or from the hero's when
  // forced or restarting from a commit.
  void placeChain(bool forced);

  TArray<eRef<Actor>> _links;  // in pool order
  eString actorName = eString("objects\\torpeda\\scripts\\torpeda_level16.def");
  int32_t maxObjectsInFactory = 10;
  int32_t _head = 0;  // the link that follows the hero
  int32_t _tail = 0;
  int32_t visibleObjects = 2;
  bool _active = false;
  int32_t _committedHead = -1;

 private:
  void buildPool();
  // Sends message (with an argument when given) to every link.
  void tellLinks(const char* message);
};
