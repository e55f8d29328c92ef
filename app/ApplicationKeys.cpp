// The debug keys the application base acts on. Every plain key press first
// counts in the debug-key table, which the rest of the system reads.
#include <algorithm>
#include <iostream>
#include <sstream>

#include "app/Application.h"
#include "app/WindowServices.h"
#include "collision/BoxTree.h"
#include "core/error.h"
#include "core/io/FileUtil.h"
#include "jix/Actor.h"
#include "render/DrawContext.h"
#include "render/Observer.h"
#include "render/SceneDump.h"
#include "scene/DebugKeys.h"
#include "scene/Scene.h"
#include "scene/TraverseAction.h"

namespace {

// Special keys arrive offset by 4096, so F2 is 4098 and F12 is 4108. Enter and Escape are plain
// character codes.
constexpr int32_t kSpecialKey = 4096;
constexpr int32_t kEnter = 13, kEscape = 27;
constexpr int32_t kF2 = kSpecialKey + 2, kF3 = kSpecialKey + 3, kF12 = kSpecialKey + 12;

// Every pivot with a track n plays it at once.
class ChangeAnim : public eTraverseAction {
 public:
  explicit ChangeAnim(int32_t track) : _track(track) {}
  int32_t action(eNode* node) override {
    if (node->isKindOf(&ePivot::typeInfo)) {
      ePivot* pivot = static_cast<ePivot*>(node);
      // Only pivots with more than _track tracks play; the others keep their current animation.
      if (pivot->_tracks.count > _track) pivot->play(_track, 0, 0);
    }
    return TR_CONTINUE;
  }

 private:
  int32_t _track;
};

class DumpScripts : public eTraverseAction {
 public:
  int32_t action(eNode* node) override {
    // Nodes that are not actors are skipped. Each actor logs its name, then either its script's
    // dump or a line saying it has none.
    if (!node->isKindOf(&Actor::typeInfo)) return TR_CONTINUE;
    Actor* actor = static_cast<Actor*>(node);
    std::clog << " Actor: " << actor->getName() << "\n";
    if (actor->_script)
      actor->_script->dump(actor, std::clog, 0);
    else
      std::clog << "       - no script.\n";
    return TR_CONTINUE;
  }
};

// The preset views of the letters, as (pitch, yaw).
struct ObserverPreset {
  int32_t key;
  float pitch, yaw;
};
// Each entry maps a key to angles, for example 't' to pitch 90 and yaw 0, and 'r' to yaw -90.
constexpr ObserverPreset kPresets[] = {{'f', 0, 0},  {'b', 270, 0}, {'t', 90, 0},
                                       {'l', 0, 90}, {'r', 0, -90}, {'k', 0, 180}};

void writeSceneDump(eNode* scene) {
  std::ostringstream text;
  dumpScene(scene, text);
  const std::string& bytes = text.str();
  // The dump is built in memory and written in one call, with its size narrowed to int32_t.
  writeFile(kSceneDumpFileName, bytes.data(), int32_t(bytes.size()));
}

}  // namespace

void eApplication::onKey(int32_t key) {
  // This runs before any other test, so digits and preset letters also count; special keys never
  // do.
  if (key < kSpecialKey) pressDebugKey(key);
  // Digits return here whether or not 'r' is on, so they never reach the switch. With 'r' on, key
  // '3' plays track 2 on every pivot.
  if (key >= '1' && key <= '9') {
    if (isDebugKeyOn('r')) {
      ChangeAnim change(key - '1');
      _scene->traverse(&change);
    }
    return;
  }
  // A preset letter returns early even when no observer turns, so those letters never act in the
  // switch below.
  for (const ObserverPreset& preset : kPresets)
    if (key == preset.key) {
      // A camera is an observer of a derived class: only the plain one turns.
      if (_observer && _observer->getTypeInfo() == &eObserver::typeInfo)
        _observer->setAngles(preset.pitch, preset.yaw);
      return;
    }
  switch (key) {
    case kEnter:
      toggleFreeze();
      std::clog << "toggle freeze" << std::endl;
      break;
    case kEscape:
    case kF12:
      requestQuit();
      break;
    case ' ':
      ++_singleSteps;
      std::clog << "single step" << std::endl;
      break;
    case '+':
      // Doubling stops at kMaxTimeScale: 512 becomes 1024 and then stays 1024. Halving has no
      // lower bound.
      _timeScale = std::min(_timeScale * 2, kMaxTimeScale);
      break;
    case '-':
      _timeScale *= 0.5f;
      break;
    case '=':
      _timeScale = std::min(_timeScale + 0.1f, kMaxTimeScale);
      break;
    case '_':
      // The scale only drops while it is above 0.1, so it stays positive: 0.15 becomes about 0.05,
      // and then it stops.
      if (_timeScale > 0.1f) _timeScale -= 0.1f;
      break;
    case 'B':
      _showBuild = !_showBuild;
      break;
    case 'D':
      _drawContext->_lightDebug = !_drawContext->_lightDebug;
      break;
    case 'g':
      _drawContext->_axes = !_drawContext->_axes;
      break;
    case 'h':
      _drawContext->_wireframe = !_drawContext->_wireframe;
      break;
    case 'Q':
      ++abbDrawLevel;
      break;
    case 'w':
      --abbDrawLevel;
      break;
    case 'U': {
      DumpScripts dump;
      _scene->traverse(&dump);
      reopenLogFile();
      break;
    }
    case 'u':
      _scene->dump(std::clog, 0);
      reopenLogFile();
      break;
    case 'j':
      writeSceneDump(_scene);
      break;
    case 'e':
      restart();
      break;
    // The presets set up an existing observer; without one there is nothing to set.
    case 'x':
      if (_observer) resetObserver();
      break;
    case 'p':
      if (_observer) makeObserverPerspective();
      break;
    case 'o':
      if (_observer) makeObserverOrthographic();
      break;
    case 'm':
    case 'n':
      if (_observer) _observer->_orbit = key == 'm';
      break;
    case kF2:
      saveObserver();
      break;
    case kF3:
      loadObserver();
      break;
    default:
      break;
  }
}
