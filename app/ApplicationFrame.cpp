// The frame: the sub-steps of game time, the scene draw and the present.
#include <cmath>

#include "app/Application.h"
#include "app/AudioServices.h"
#include "app/Pad.h"
#include "app/SteamAccess.h"
#include "app/WindowServices.h"
#include "platform/timer.h"
#include "render/DrawContext.h"
#include "render/Observer.h"
#include "render/TrashManager.h"
#include "scene/Scene.h"

float lastFrameTime = 0;
float lastUpdateTime = 0;
float lastDrawTime = 0;

// The longest sub-step is 1/25 s; the scene counts in 1/30 s.
static constexpr float kStepsPerSecond = 25;
static constexpr float kSceneUnitsPerSecond = 30;

void eApplication::beginFrame() { markVoicesForUpdate(); }

void eApplication::update(float dt) {
  lastFrameTime = dt;
  theSteamAccess.update();
  pollInputDevices();
  profilerSample(dt);

  // Frozen, or the overlay shown: time stands still unless a single step is due.
  const bool standsStill = _frozen || theSteamAccess.overlayActive;
  if (!standsStill || _singleSteps > 0) {
    // The overlay alone takes one pending step and clears the rest.
    if (_frozen)
      --_singleSteps;
    else
      _singleSteps = 0;
    const float scaled = float(dt * _timeScale);
    const int32_t n = int32_t(std::ceil(float(scaled * kStepsPerSecond)));
    // No step at all leaves a length of 0 rather than 0/0.
    _stepLength = n > 0 ? scaled / float(n) : 0;
    trashManager.update(isPadButtonDown(4));
    for (int32_t i = 0; i < n; ++i) {
      _gameTime += _stepLength;
      tick(_stepLength, _gameTime);
    }
  }
  draw();
}

void eApplication::tick(float step, float time) {
  const int64_t start = getTime();
  _drawContext->_animTime = time * kSceneUnitsPerSecond;
  _scene->update(step * kSceneUnitsPerSecond, time * kSceneUnitsPerSecond);
  lastUpdateTime = getElapsedSeconds(start);
}

void eApplication::draw() {
  const int64_t start = getTime();
  _scene->draw(*_drawContext, getObserver());
  // By index: a callback may take itself out of the list while it runs.
  for (int32_t i = 0; i < _postDrawCallbacks.count; ++i) _postDrawCallbacks[i]->postDraw(_drawContext);
  drawOverlay();
  lastDrawTime = getElapsedSeconds(start);
}

void eApplication::present() {
  if (eScene* scene = eScene::getCurrent()) updateVoices(scene->_lastStep, scene->_time);
  swapBuffers();
}
