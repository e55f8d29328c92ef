/*
 * Implements the game application layer: the hero, the game camera, level archive loading, the
 * player start, checkpoints, the request mailbox and quick saves. Each camera call goes through
 * theCameraHooks and is skipped while its hook is null, so a plain observer then stays in use.
 * Gameplay reaches the live application through theGameApplication, which the constructor sets and
 * the destructor clears, and through the game flow hooks installed here. A request queued by
 * requestRestart or requestCheckpointSnapshot runs only at the start of update, never inside the
 * call that asked for it.
 */
#include "zib2/game/GameApplication.h"

#include <cstdio>
#include <cstring>
#include <iostream>
#include <sstream>

#include "app/GameServices.h"
#include "audio/Emitter.h"
#include "collision/ALBox.h"
#include "core/PPTokenizer.h"
#include "core/error.h"
#include "core/io/Archive.h"
#include "core/io/FileUtil.h"
#include "core/io/Paths.h"
#include "core/lang/Exception.h"
#include "core/lang/Msg.h"
#include "core/math/MathText.h"
#include "hud/Credits.h"
#include "hud/FadeSpriteHooks.h"
#include "jix/Actor.h"
#include "render/Observer.h"
#include "scene/DebugKeys.h"
#include "scene/Group.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "scene/TraverseAction.h"
#include "zib2/game/CameraHooks.h"
#include "zib2/game/FrameLogHooks.h"
#include "zib2/game/LevelList.h"
#include "zib2/game/QuickSave.h"
#include "zib2/game/Zib2Gamelet.h"

eGameApplication* theGameApplication = nullptr;

namespace {

// Half the edge of the observer's collision box: a cube 100 units wide centred on the camera's
// local position.
constexpr float kCameraBoxHalf = 50;
// All eight low bits set; per the header the observer's box then collides with nothing.
constexpr uint16_t kCollidesWithNothing = 255;

// The player-start search. The bound starts above every name a level uses
// for its starts, so "zibZ..." and "zibY..." never win.
class FindHeroProxy final : public eTraverseAction {
 public:
  // The caller's start name is overwritten with the sentinel and the sentinel is the first bound,
  // so a name must compare below it: "zibA1" can win, "zibY1" cannot.
  explicit FindHeroProxy(eString& startName) : _startName(startName) {
    _startName = eString("zibXXXXXXXXXX");
    _bound = _startName;
  }
  // Keeps the candidate with the lowest strcmp name among those starting with "zib"; an equal name
  // does not replace the current best, so the first one visited wins. It always continues, so the
  // whole scene is searched.
  int32_t action(eNode* node) override {
    if (isCandidate(node) && std::strncmp(node->getName().c_str(), "zib", 3) == 0 &&
        std::strcmp(node->getName().c_str(), _bound.c_str()) < 0) {
      _best = node;
      _bound = node->getName();
    }
    return TR_CONTINUE;
  }
  eNode* best() const { return _best; }

 private:
  // Actors qualify only by their Checkpoint script; other nodes qualify only as proxies of
  // category HERO. An actor is never checked as a proxy.
  static bool isCandidate(eNode* node) {
    if (const Actor* actor = eKindCast<Actor>(node)) return actor->isScript("Checkpoint");
    const eProxy* proxy = eKindCast<eProxy>(node);
    return proxy && proxy->_category == eProxy::HERO;
  }

  eNode* _best = nullptr;
  // Bound to the application's start name; only the constructor writes it here, and the caller
  // stores the winner.
  eString& _startName;
  eString _bound;
};

}  // namespace

// Makes this the reachable application; a later instance replaces the pointer.
eGameApplication::eGameApplication() { theGameApplication = this; }

// Removes the observer's collision box and drops the hero and checkpoint before clearing the
// global pointer, as releaseLevel also does.
eGameApplication::~eGameApplication() {
  if (_observer) _observer->setALBox(nullptr);
  _checkpoint = nullptr;
  _hero = nullptr;
  theGameApplication = nullptr;
}

bool eGameApplication::parseOwnOption(eString option) {
  // Options not starting with "-pp=" go to the base parser; what follows the four characters is
  // the file path.
  if (std::strncmp(option.c_str(), "-pp=", 4) != 0) return eApplication::parseOwnOption(option);
  // On the program's log, the C stream: the engine's std::cout is silent.
  std::ostringstream text;
  dumpPreprocessedFile(eString(option.c_str() + 4), text);
  std::fputs(text.str().c_str(), stdout);
  return true;
}

void eGameApplication::createObserver() {
  // Without a hero the base observer is used.
  if (!_hero) {
    eApplication::createObserver();
    return;
  }
  // A previous observer is detached from its parent before it is replaced.
  if (_observer) _observer->detachFromParent();
  eObserver* camera =
      theCameraHooks.createGameCamera ? theCameraHooks.createGameCamera("camera") : new eObserver(ePoint3(0, 0, 0), 0);
  if (!theCameraHooks.createGameCamera) camera->setName(eString("camera"));
  _observer = camera;
  _observer->setName(eString("$observer"));
  _scene->attachChild(_observer, -1);
  // Starts the game camera in mode 0 with the debug view off.
  if (theCameraHooks.debugCameraOff) theCameraHooks.debugCameraOff(_observer, 0);
  const ePoint3 at = _observer->getLocal().position;
  const ePoint3 half(kCameraBoxHalf, kCameraBoxHalf, kCameraBoxHalf);
  // The box is centred on the position at creation; for example (10, 0, 0) gives corners (-40,
  // -50, -50) and (60, 50, 50).
  _observer->setALBox(new eALBox(_observer, eBox3{at - half, at + half}));
  _observer->setNoCollideFlags(kCollidesWithNothing);
}

void eGameApplication::onKey(int32_t key) {
  // Only '!' and '@' are handled here; every other key goes to the base handler.
  if (key == '!') {
    if (_observer && theCameraHooks.debugCameraOn) theCameraHooks.debugCameraOn(_observer);
  } else if (key == '@') {
    // '@' clears the freeze and the single-step count even without a camera seam.
    _frozen = false;
    _singleSteps = 0;
    if (_observer && theCameraHooks.debugCameraOff) theCameraHooks.debugCameraOff(_observer, 0);
  } else {
    eApplication::onKey(key);
  }
}

void eGameApplication::update(float dt) {
  // At most one request runs per update. The mailbox is emptied before the base frame, so a
  // request made during this frame waits for the next update.
  if (_request == kRestartRequest)
    restart();
  else if (_request == kSnapshotRequest)
    _scene->commit();
  _request = kNoRequest;
  eApplication::update(dt);
}

void eGameApplication::createHero(const char* scriptPath, bool withObserver) {
  // Any previous hero is detached first, and beforeLoadScene runs before the script loads.
  deleteHero();
  beforeLoadScene();
  const eRef<eRefCounter> loaded = Actor::load(scriptPath);
  // The loaded object must be a node; any other kind is fatal just below.
  _hero = eKindCast<eNode>(loaded.get());
  // An archive below the build folder may hold any object: only a node can be placed.
  if (!_hero) E_FATAL("hero '%s' is no node", scriptPath);
  _hero->setName(eString("$hero"));
  // Only an actor hero gets the hero profiling flag.
  if (Actor* actor = eKindCast<Actor>(_hero.get())) actor->_profiledAsHero = true;
  // Index 0 makes the hero the scene's first child.
  _scene->attachChild(_hero, 0);
  if (withObserver) createObserver();
  // The ear of every sound emitter rides on the hero.
  if (eGroup* hero = eKindCast<eGroup>(_hero.get())) {
    eListener* listener = new eListener;
    listener->setName(eString("$listener"));
    hero->attachChild(listener, -1);
  }
  // A pivot hero keeps its current local transform as its restart transform until placeHeroAt
  // replaces it.
  if (ePivot* pivot = eKindCast<ePivot>(_hero.get())) pivot->setInitialSRP(pivot->getLocal());
}

void eGameApplication::deleteHero() {
  if (!_hero) return;
  std::cout << "eGameApplication::deleteHero\n"
            << "hero refCount is " << _hero->refCount() << '\n';
  _hero->detachFromParent();
  _hero = nullptr;
}

void eGameApplication::setHero(eNode* hero) {
  // Unlike createHero, the given node is not attached to the scene here.
  _hero = hero;
  createObserver();
}

void eGameApplication::loadLevelArchive(const char* levelName, bool withQuickLoad) {
  _levelName = eString(levelName);
  // The checkpoint and the observer's box are dropped and the hero is detached before the new
  // scene loads, so the hero carries over and becomes the new scene's first child.
  _checkpoint = nullptr;
  if (_observer) _observer->setALBox(nullptr);
  if (_hero) _hero->detachFromParent();
  // For example level "hub" loads "hub.ar".
  const eString path = _levelName + ".ar";
  loadLevelScene(path.c_str(), -1, true);
  if (_hero) _scene->attachChild(_hero, 0);
  if (withQuickLoad) quickLoad();
  putHeroAtHeroProxy();
}

void eGameApplication::putHeroAtHeroProxy() {
  if (!_hero) return;
  // The search resets _startName to the sentinel. It takes the winner's name on success and keeps
  // the sentinel when no start is found.
  FindHeroProxy find(_startName);
  _scene->traverse(&find);
  if (eNode* start = find.best()) {
    placeHeroAt(start);
    _startName = start->getName();
  } else {
    std::cout << "no PlayerStart found." << std::endl;
  }
}

void eGameApplication::placeHeroAt(eNode* start) {
  // A checkpoint may outlive the hero until the level is left.
  if (!_hero) return;
  // A start that is not a transform places the hero at the identity transform.
  const eTransform* place = eKindCast<eTransform>(start);
  const eSRP world = place ? place->getWorld() : eSRP::identity();
  std::cout << "PlayerStart <" << start->getName().c_str() << "> found at " << world.position << std::endl;
  tell(_hero, "reset_gravity");
  if (ePivot* hero = eKindCast<ePivot>(_hero.get())) {
    // Rotation and position come from the start's world transform while the scale stays the hero's
    // own. Both the restart transform and the current world transform are set.
    const eSRP srp{world.rotation, world.position, hero->getLocal().scale};
    hero->setInitialSRP(srp);
    hero->_world = srp;
  }
  // Each placement returns the camera to mode 0.
  if (_observer && theCameraHooks.debugCameraOff) theCameraHooks.debugCameraOff(_observer, 0);
}

void eGameApplication::releaseLevel() {
  _hero = nullptr;
  if (_observer) _observer->setALBox(nullptr);
  _observer = nullptr;
  _scene = nullptr;
  _checkpoint = nullptr;
  _levelName = eString();
  _startName = eString();
}

void eGameApplication::setCheckpoint(eNode* checkpoint) {
  // Setting the same checkpoint again sends no message; null clears it, and the old one is still
  // told "activate".
  if (checkpoint == _checkpoint.get()) return;
  if (_checkpoint) tell(_checkpoint, "activate");
  _checkpoint = checkpoint;
  if (_checkpoint) tell(_checkpoint, "deactivate");
}

void eGameApplication::requestRestart() {
  // Rolling credits have closed the level: a fall or a hit under them must
  // not start it again, the credits end in the hub.
  if (eCredits::rolling() > 0) return;
  // Only an empty mailbox takes a request, so a pending snapshot keeps a restart out until the
  // next update.
  if (_request == kNoRequest) _request = kRestartRequest;
}

void eGameApplication::requestCheckpointSnapshot() {
  if (_request == kNoRequest) _request = kSnapshotRequest;
}

void eGameApplication::restart() {
  static const char kLine[] =
      "  "
      "-------------------------------.restart.-------------------------------";
  std::cout << kLine << std::endl;
  std::clog << kLine << std::endl;
  // A checkpoint takes precedence over the level start. The camera is reset only when both the
  // hero and the observer exist.
  if (_checkpoint)
    placeHeroAt(_checkpoint);
  else
    putHeroAtHeroProxy();
  if (_hero && _observer && theCameraHooks.reset) theCameraHooks.reset(_observer);
  eApplication::restart();
}

// The base observer file is used when debug key '*' is on or when the hero or the observer is
// missing.
bool eGameApplication::usesObserverFile() const { return isDebugKeyOn('*') || !_hero || !_observer; }

void eGameApplication::quickSave() {
  if (usesObserverFile()) {
    eApplication::saveObserver();
    return;
  }
  eArchive ar;
  writeQuickSave(ar, *_observer, *_hero);
  // The write path has the media path in front; the read path in quickLoad has only the build
  // path.
  const eString path = getMediaPath() + getBuildPath() + _levelName + ".qs";
  // A full disk or a folder that cannot be written loses this save only.
  if (!writeFileOrWarn(path.c_str(), ar.data(), ar.length(), "the quick save")) {
    saveFailed();
    return;
  }
  std::clog << "archive '" << path.c_str() << "' saved." << std::endl;
}

void eGameApplication::quickLoad() {
  if (usesObserverFile()) {
    eApplication::loadObserver();
    return;
  }
  const eString path = getBuildPath() + _levelName + ".qs";
  // Only a missing file is caught, and it also skips the notification and the camera cut; other
  // exceptions propagate.
  try {
    eArchive ar;
    ar.openRead(path.c_str());
    readQuickSave(ar, *_observer, *_hero);
  } catch (const eFileNotFoundException&) {
    std::clog << "archive '" << path.c_str() << "' not found." << std::endl;
    return;
  }
  tell(_hero, "quickLoadNotification");
  if (theCameraHooks.cutToGameCamera) theCameraHooks.cutToGameCamera(_observer);
  std::clog << "archive '" << path.c_str() << "' loaded." << std::endl;
}

void eGameApplication::tell(eNode* node, const char* message) {
  // Held while it is handled: a handler may keep the message.
  const eRef<eMsg> m = new eMsg(eString(message));
  send(node, m);
}

void installGameApplicationHooks() {
  theGameFlowHooks.createApplication = createApplication;
  // Both hooks return null or do nothing outside the application's lifetime.
  theGameFlowHooks.getHero = []() -> eNode* { return theGameApplication ? theGameApplication->getHero() : nullptr; };
  theGameFlowHooks.requestRestart = [] {
    if (theGameApplication) theGameApplication->requestRestart();
  };
}

// Registers the gamelet's class record first, then the camera, frame log and progress seams, then
// the application's own game flow hooks.
void registerZib2Classes() {
  Object::registerTypeInfo(&eZib2Gamelet::typeInfo);
  registerCameraHooks();
  registerFrameLogHooks();
  registerProgressHooks();
  installGameApplicationHooks();
}
