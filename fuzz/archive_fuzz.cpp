// libFuzzer target: the archive reader on a memory image, as an archive of
// objects and as a quick save. A damaged archive must end in the fatal
// routine (here turned into an exception, so the run goes on) and never in a
// sanitizer report.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <ostream>
#include <vector>

#include "core/io/Archive.h"
#include "core/lang/Exception.h"
#include "core/lang/Msg.h"
#include "core/lang/Object.h"
#include "core/lang/Values.h"
#include "fuzz/fuzz_support.h"
#include "game/camera/CameraTarget.h"
#include "game/camera/PathCamCtrl.h"
#include "game/npc/AStar.h"
#include "game/npc/HitForceCtrl.h"
#include "game/npc/NPCPath.h"
#include "game/npc/PathCtrl.h"
#include "game/npc/StrafeCtrl.h"
#include "game/npc/TeleportCtrl.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "platform/leakcheck.h"
#include "render/Observer.h"
#include "scene/Scene.h"
#include "scene/TraverseAction.h"
#include "zib2/game/QuickSave.h"

namespace {

// Holds what one run uses. A run ended by a fatal error is where the program
// would have stopped: taking its half-run objects apart can reach the same
// error again inside a destructor, so they are left to the process.
class RunHold {
 public:
  template <class T>
  T* keep(T* object) {
    object->addRef();
    _held.push_back(object);
    return object;
  }
  ~RunHold() {
    const bool failed = std::uncaught_exceptions() > 0;
    for (auto it = _held.rbegin(); it != _held.rend(); ++it)
      if (failed)
        leakCheckAbandon(*it);
      else
        (*it)->release();
  }

 private:
  std::vector<eRefCounter*> _held;
};

// A script tree that loaded is one the state machine and the dump can walk:
// run it for an actor without gadgets, then dump it.
void runStates(State* root, RunHold& hold) {
  Actor* actor = hold.keep(new Actor);
  ExecContext context{actor};
  root->enterFrom(nullptr, context);
  root->update(*actor, context);
  root->leaveTo(nullptr, context);
  std::ostream nowhere(nullptr);
  root->dump(actor, nowhere, 0);
}

// An actor that loaded can begin, restart, run its script, take messages
// and end; a loaded script can be bound to a new actor and do the same.
void runActor(Actor* actor) {
  actor->begin();
  actor->reset(nullptr);
  actor->updateScript(actor->player());
  // What its code left waiting comes due.
  eScene::getCurrent()->getEventSys().update(1000);
  eRef<eMsg> message = new eMsg(eString("sleep"));
  actor->handleMessage(message);
  actor->end();
}

void runActors(eObject* root, RunHold& hold) {
  if (Namespace* script = eKindCast<Namespace>(root)) {
    Actor* actor = hold.keep(new Actor);
    actor->bindScript(script);
    runActor(actor);
    return;
  }
  eNode* node = eKindCast<eNode>(root);
  if (!node) return;
  struct Collect : eTraverseAction {
    RunHold* hold = nullptr;
    TArray<Actor*> actors;
    int32_t action(eNode* n) override {
      if (Actor* actor = eKindCast<Actor>(n)) actors.append(hold->keep(actor));
      return TR_CONTINUE;
    }
  } collect;
  collect.hold = &hold;
  node->traverse(&collect);
  for (Actor* actor : collect.actors) runActor(actor);
}

// A loaded search runs a short search on its map and reads it back; a loaded
// path answers its queries.
void runNpcNavigation(eObject* root) {
  if (eAStar* search = eKindCast<eAStar>(root)) {
    search->start(0, 0, 1, 1);
    search->step(256);
    int32_t column, row;
    while (search->nextPathCell(column, row)) {
    }
  }
  if (eNPCPath* path = eKindCast<eNPCPath>(root)) {
    ePoint3 p;
    path->getPointAt(path->getLength() / 2, p);
    path->getDirectionAt(1);
    path->getSpeedFactorAt(1);
    path->getEndPoint();
    path->getLastDirection();
  }
  // A loaded movement controller turns, ramps, places and answers its
  // statuses on whatever actor node and path finder it names.
  if (ePathCtrl* ctrl = eKindCast<ePathCtrl>(root)) {
    ctrl->rampSpeedFactor(0.5f);
    ctrl->turnToward(1, 0, 0);
    ctrl->placeOnGround(30, 30, 100, 0, 0);
    ctrl->isRayWalkable(ePoint3(), ePoint3(100, 0, 0));
    for (const char* name : {"straight", "goalReached", "isOnTheFloor", "heroInside", "canWalkLeft", "canTrace"}) {
      eRef<eFloat> argument = new eFloat(60);
      ctrl->status(eString(name), argument.get());
    }
  }
  if (eStrafeCtrl* strafe = eKindCast<eStrafeCtrl>(root)) {
    eRef<eFloat> argument = new eFloat(60);
    strafe->status(eString("canStrifeL"), argument.get());
    strafe->status(eString("canStrifeR"), argument.get());
  }
  // A loaded knock-back ends its jump on the actor it names; a loaded
  // teleport comes to rest.
  if (eHitForceCtrl* force = eKindCast<eHitForceCtrl>(root)) {
    force->restart();
    if (force->_owner) force->update(*force->_owner);
    force->status(eString("isFinished"), nullptr);
  }
  if (eTeleportCtrl* teleport = eKindCast<eTeleportCtrl>(root)) teleport->restart();
}

// A loaded path camera searches each way, walks and places the eye for a
// target beside its path, then follows its path at a time without one.
void runPathCameras(eObject* root, RunHold& hold) {
  std::vector<ePathCamCtrl*> controllers;
  if (ePathCamCtrl* ctrl = eKindCast<ePathCamCtrl>(root)) controllers.push_back(hold.keep(ctrl));
  if (eNode* node = eKindCast<eNode>(root)) {
    struct Collect : eTraverseAction {
      RunHold* hold = nullptr;
      std::vector<ePathCamCtrl*>* found = nullptr;
      int32_t action(eNode* n) override {
        eObserver* observer = eKindCast<eObserver>(n);
        if (ePathCamCtrl* ctrl = observer ? eKindCast<ePathCamCtrl>(observer->_controller.get()) : nullptr)
          found->push_back(hold->keep(ctrl));
        return TR_CONTINUE;
      }
    } collect;
    collect.hold = &hold;
    collect.found = &controllers;
    node->traverse(&collect);
  }
  if (controllers.empty()) return;
  eObserver* context = hold.keep(new eObserver);
  eCameraTarget* target = hold.keep(new eCameraTarget);
  target->targetPos = ePoint3(100, 200, 0);
  for (ePathCamCtrl* ctrl : controllers) {
    for (int32_t mode = 0; mode <= 3; ++mode) {
      ctrl->setTarget(target);
      ctrl->startSearch(context, mode);
      ctrl->updateObserver(context, 1, 0);
      ctrl->isAtEnd();
    }
    ctrl->setTarget(nullptr);
    ctrl->updateObserver(context, 1, 0.5f);
  }
}

// The same bytes as a quick save read into a live observer and hero, both
// children of a scene.
void readAsQuickSave(const uint8_t* data, size_t size) {
  eKeepCurrentScene keep;
  RunHold hold;
  eScene* scene = hold.keep(new eScene);
  eObserver* observer = hold.keep(new eObserver);
  scene->attachChild(observer, -1);
  ePivot* hero = hold.keep(new ePivot(eString("$hero"), scene));
  eArchive ar;
  ar.openRead(eArchiveImage{data, int32_t(size)});
  readQuickSave(ar, *observer, *hero);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  fuzzOneInput([&] { readAsQuickSave(data, size); });
  return fuzzOneInput([&] {
    // The widest reader range in use: observer files (6) to scenes (137).
    eObject* root = nullptr;
    try {
      root = eArchive::loadObject(eArchiveImage{data, int32_t(size)}, 6, 137);
    } catch (const eFileNotFoundException&) {
      // A record that reads files as it is made (the menu node's pictures)
      // finds none here: the program stops there too.
      return;
    }
    if (eRefCounter* counted = eKindCast<eRefCounter>(root)) {
      // Delayed script code waits in the current scene's event system.
      eKeepCurrentScene keep;
      RunHold hold;
      hold.keep(counted);
      hold.keep(new eScene);
      try {
        if (State* states = eKindCast<State>(root)) runStates(states, hold);
        runActors(root, hold);
        runNpcNavigation(root);
        runPathCameras(root, hold);
      } catch (const eFileNotFoundException&) {
        // An actor names a script file that is not there.
      }
    } else {
      delete root;
    }
  });
}
