// The application's observer: its creation and presets, the observer file,
// and the mouse that turns, moves, pans and zooms it.
#include <cmath>
#include <iostream>

#include "app/Application.h"
#include "core/io/Paths.h"
#include "core/lang/Exception.h"
#include "render/Observer.h"
#include "render/ObserverFile.h"
#include "scene/Scene.h"

namespace {
// Degrees per pixel of drag, world units per pixel and per wheel notch.
constexpr float kDegreesPerPixel = 180.0f / 200.0f;
// A 10-pixel drag moves the observer 100 units. A wheel notch moves a perspective observer 300
// units along its view, or narrows each orthographic half-extent by 5.
constexpr float kUnitsPerPixel = 10;
constexpr float kUnitsPerNotch = 300;
constexpr float kOrthoPerNotch = 5;
constexpr float kOrthoSmallest = 10;

// The billboard hook gets null before an application exists and after it is gone.
eObserver* applicationObserver() { return theApplication ? theApplication->getObserver() : nullptr; }
}  // namespace

void installApplicationHooks() { getApplicationObserver = applicationObserver; }

eObserver* eApplication::getObserver() { return _observer; }

void eApplication::createObserver() {
  if (_observer) _observer->detachFromParent();
  // Any previous observer leaves the scene first. resetObserver then places the new one at (0,
  // -300, 0) with a 75-degree perspective.
  _observer = new eObserver(ePoint3(0, 0, 0), 0);
  _observer->setName(eString("$observer"));
  _scene->attachChild(_observer, -1);
  resetObserver();
}

void eApplication::makeObserverPerspective() {
  _observer->setFov(75);
  _observer->setNearFar(16, 220000);
}

void eApplication::makeObserverOrthographic() {
  _observer->setOrtho(-200, 200, -200, 200);
  _observer->setNearFar(-6000, 6000);
}

void eApplication::resetObserver() {
  makeObserverPerspective();
  _observer->_local.position = ePoint3(0, -300, 0);
  _observer->setAngles(0, 0);
}

void eApplication::loadObserver() {
  // Without an observer nothing is read. A missing file is only logged; other exceptions go on to
  // the caller.
  if (!_observer) return;
  const eString path = getMediaPath() + kObserverFileName;
  try {
    loadObserverFile(path.c_str(), *_observer);
    std::clog << "archive '" << kObserverFileName << "' loaded." << std::endl;
  } catch (const eFileNotFoundException&) {
    std::clog << "archive '" << kObserverFileName << "' not found." << std::endl;
  }
}

void eApplication::saveObserver() {
  if (!_observer) return;
  // The file layer puts the engine's own writes into the user's save folder,
  // which reads look at first.
  const eString path = getMediaPath() + kObserverFileName;
  saveObserverFile(path.c_str(), *_observer);
  std::clog << "archive '" << kObserverFileName << "' saved." << std::endl;
}

eObserver* eApplication::freeObserver() {
  // An observer driven by a controller ignores the mouse, so motion and wheel return early.
  return _observer && !_observer->getController() ? _observer.get() : nullptr;
}

void eApplication::onMotion(int32_t x, int32_t y) {
  eObserver* observer = freeObserver();
  if (!observer) return;
  // Deltas are measured from the last motion or press position. With the left button held, a
  // 200-pixel horizontal drag turns the yaw by 180 degrees.
  const float dx = float(x - _mouseX), dy = float(y - _mouseY);
  if (_mouseButtons & 1) observer->turn(dy * kDegreesPerPixel, dx * kDegreesPerPixel);
  if (_mouseButtons & 4)
    observer->_local.position += observer->_right * (-dx * kUnitsPerPixel) + observer->_forward * (dy * kUnitsPerPixel);
  if (_mouseButtons & 2)
    observer->_local.position += observer->_right * (-dx * kUnitsPerPixel) + observer->_up * (dy * kUnitsPerPixel);
  // The position is stored even with no button held, so the next delta starts from here.
  _mouseX = x;
  _mouseY = y;
}

void eApplication::onWheel(int32_t notches) {
  eObserver* observer = freeObserver();
  if (!observer) return;
  if (!observer->_ortho) {
    observer->_local.position += observer->_forward * (float(notches) * kUnitsPerNotch);
    return;
  }
  // Each half-extent is half the current width, minus 5 per notch, and at least 10. Bounds
  // -200..200 with 2 notches become -190..190 and stay centred; negative notches widen them.
  const float h = std::fmax((observer->_rightBound - observer->_leftBound) / 2 - float(notches) * kOrthoPerNotch,
                            kOrthoSmallest);
  const float v = std::fmax((observer->_topBound - observer->_bottomBound) / 2 - float(notches) * kOrthoPerNotch,
                            kOrthoSmallest);
  observer->setOrtho(-h, h, -v, v);
}
