/*
 * Implements the base application's lifetime and its work outside the frame. The constructor
 * creates the draw context and scene, registers itself as theApplication and opens the sound
 * device; the destructor clears the cache first and then releases the rest. The mouse callbacks
 * store positions and a bit mask of held buttons, which the observer drag code reads. Scene
 * loading replaces the current scene, refuses an archive whose root is not a scene, and reattaches
 * the observer. Pausing walks every node with a traversal action, and each command-line option
 * goes first to the application, then to every class.
 */
#include "app/Application.h"

#include <cstdio>
#include <cstring>

#include "app/AudioServices.h"
#include "app/Pad.h"
#include "app/WindowServices.h"
#include "core/error.h"
#include "core/io/Paths.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "jix/StaticPool.h"
#include "render/DrawContext.h"
#include "render/Material.h"
#include "render/Observer.h"
#include "render/TrashManager.h"
#include "scene/Cache.h"
#include "scene/Geometry.h"
#include "scene/Scene.h"
#include "scene/prepare.h"
#include "scene/proxies.h"

int32_t eApplication::IC = 0;
eApplication* theApplication = nullptr;

// The scene and draw context exist from construction, so restart, draw and the traversals find
// them from the first frame. The sound device opens at 44100 Hz, 16 bits, 2 channels.
eApplication::eApplication() : _drawContext(new eDrawContext), _scene(new eScene) {
  resetStatistics();
  theApplication = this;
  ++IC;
  initSoundDevice(getWindowHandle(), 44100, 16, 2);
}

eApplication::~eApplication() {
  // Cached objects may hold parts of the scene: they go first.
  Cache::clear();
  // Each construction overwrites the global, so destroying an older instance leaves a newer one
  // registered.
  if (theApplication == this) theApplication = nullptr;
  --IC;
  releaseAllSamples();
  shutdownSoundDevice();
  // The scene goes before the draw context and observer. The callback list is only emptied,
  // because it does not own its objects.
  _scene = nullptr;
  _postDrawCallbacks.clear();
  closeLogFile();
  _drawContext = nullptr;
  _observer = nullptr;
}

void eApplication::onPassiveMotion(int32_t x, int32_t y) {
  _passiveX = x;
  _passiveY = y;
}

void eApplication::onButtonDown(int32_t button, int32_t x, int32_t y) {
  _mouseX = x;
  _mouseY = y;
  // Bit n stands for button n. onMotion turns the observer on bit 0, moves it on bit 2 and pans it
  // on bit 1. The press point is where the first drag delta is measured from.
  _mouseButtons |= 1 << button;
}

void eApplication::onButtonUp(int32_t button, int32_t, int32_t) { _mouseButtons &= ~(1 << button); }

void eApplication::openInput() { initInputDevices(); }

void eApplication::onQuit() {
  unloadMaterials(_scene);
  shutdownInputDevices();
}

void eApplication::prepareDraw() { prepareForDrawing(_scene); }

bool eApplication::parseOwnOption(eString) { return false; }

void eApplication::parseOptions(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    // An option the application takes is not broadcast. Every other option is wrapped in a
    // "parseOption" message whose sender is the application.
    if (parseOwnOption(eString(argv[i]))) continue;
    eRef<eRefMsg> message = new eRefMsg(eString("parseOption"), new eString2(eString(argv[i])));
    message->_sender = this;
    // Options that earlier readers consumed were overwritten with "-fluffy".
    if (!broadcastToClasses(message) && std::strcmp(argv[i], "-fluffy") != 0)
      std::printf("WARNING: option \"%s\" not recognized by any class.\n", argv[i]);
  }
}

bool eApplication::init() {
  createObserver();
  return true;
}

void eApplication::restart() {
  trashManager.beginFrame();
  StaticPool::restartAll();
  _gameTime = 0;
  // Game time is back at 0 before the scene resets, so the next sub-steps count from zero. The
  // actors that kept their state restore themselves only after the reset.
  _scene->reset(_scene.get());
  Actor::keepOverRestart(_scene.get());
}

void eApplication::endFrame() {}

eString eApplication::getName() { return eString(); }

void eApplication::beforeLoadScene() {}

void eApplication::loadScene(const char* name) {
  beforeLoadScene();
  const eString path = getBuildPath() + name;
  const eRef<eRefCounter> loaded = loadSceneFile(path.c_str());
  // eKindCast gives null for any root that is not a scene.
  eScene* scene = eKindCast<eScene>(loaded.get());
  // The application draws and updates it as a scene: anything else is refused.
  if (!scene) E_FATAL("archive '%s' holds no scene", path.c_str());
  // Loading made the new scene current; the old one goes with its last reference.
  _scene = scene;
  // Index -1 attaches the observer as the last child, after the loaded nodes.
  if (_observer) _scene->attachChild(_observer, -1);
}

void eApplication::loadLevelScene(const char* path, int32_t proxyDepth, bool proxyFlag) {
  // The observer is dropped before the old scene goes, so loadScene finds none to attach and the
  // new scene has no observer until createObserver runs.
  if (_observer) _observer->detachFromParent();
  _observer = nullptr;
  _scene = nullptr;
  std::printf("-----------------------------------------------------------\n");
  std::printf("loading %s\n", path);
  loadScene(path);
  loadProxies(_scene, proxyDepth, proxyFlag);
}

void eApplication::addPostDrawCallback(ePostDrawCallback* callback) { _postDrawCallbacks.append(callback); }

void eApplication::removePostDrawCallback(ePostDrawCallback* callback) {
  const int32_t i = _postDrawCallbacks.indexOf(callback);
  // A callback that is not in the list is ignored.
  if (i < 0) return;
  _postDrawCallbacks.remove(i);
  if (_postDrawCallbacks.count == 0) _postDrawCallbacks.clear();
}

namespace {

// Pauses or resumes each visited node and never stops the traversal early.
class PauseNodes final : public eTraverseAction {
 public:
  explicit PauseNodes(bool pause) : _pause(pause) {}
  int32_t action(eNode* node) override {
    if (_pause)
      node->pause();
    else
      node->resume();
    return TR_CONTINUE;
  }

 private:
  bool _pause;
};

// Only geometry nodes are touched: their display lists, then their material's maps if there is a
// material.
class UnloadMaterials final : public eTraverseAction {
 public:
  int32_t action(eNode* node) override {
    if (eGeometry* geometry = eKindCast<eGeometry>(node)) {
      geometry->releaseDisplayLists();
      if (eMaterial* material = geometry->getMaterial()) material->unloadMaps();
    }
    return TR_CONTINUE;
  }
};

}  // namespace

void eApplication::pause() {
  // A repeated call does nothing, so node pause is applied at most once before each resume.
  if (_paused) return;
  PauseNodes action(true);
  _scene->traverse(&action);
  _scene->pauseAnimation();
  _paused = true;
}

void eApplication::resume() {
  if (!_paused) return;
  PauseNodes action(false);
  _scene->traverse(&action);
  _scene->resumeAnimation();
  _paused = false;
}

void eApplication::togglePause() {
  if (_paused)
    resume();
  else
    pause();
}

void eApplication::toggleFreeze() {
  std::printf("toggleFreeze()\n");
  _frozen = !_frozen;
}

void eApplication::resetStatistics() {
  // The minimum starts high so that the first frame's rate replaces it.
  _minFps = 999;
  _maxFps = 0;
  _averageFps = 0;
  _framesCounted = 0;
  _averageStart = 0;
  _wallTime = 0;
  _profileSamples = 0;
}

void unloadMaterials(eNode* root) {
  if (!root) return;
  UnloadMaterials action;
  root->traverse(&action);
}
