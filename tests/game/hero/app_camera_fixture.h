#pragma once
// A hero world with the application's camera, a plain observer, for modes
// that steer relative to the camera.
#include "app/Application.h"
#include "scene/Scene.h"
#include "tests/support/gl/GlWindow.h"

template <class World>
class WithApplicationCamera : public World {
 protected:
  void SetUp() override {
    glwin::begin();
    _before = eScene::getCurrent();
    app = new eApplication;
    app->createObserver();
    World::SetUp();
  }
  void TearDown() override {
    World::TearDown();
    delete app;
    eScene::setCurrent(_before);
  }
  eApplication* app = nullptr;

 private:
  eScene* _before = nullptr;
};
