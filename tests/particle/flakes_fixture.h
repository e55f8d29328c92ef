#pragma once
// The flake and rain tests' setting: a draw context in the test window (an
// orthographic view of one unit per pixel, origin in the middle) with an
// observer, a current scene of step 1, and the shared random seed, the
// low-quality flag, the observer and hero hooks and the current scene put
// back afterwards.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include "app/GameServices.h"
#include "core/math/Random.h"
#include "particle/ParticleSet.h"
#include "particle/Snow.h"
#include "render/DrawContext.h"
#include "render/Observer.h"
#include "scene/Cache.h"
#include "scene/Scene.h"
#include "tests/support/gl/GlWindow.h"

class FlakesFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    _savedSeed = g_randomSeed;
    _savedScene = eScene::getCurrent();
    _savedObserverHook = getApplicationObserver;
    _savedHeroHook = theGameFlowHooks.getHero;
    g_randomSeed = 18;
    glwin::begin();
    glMatrixMode(GL_PROJECTION);
    glOrtho(-32, 32, -32, 32, -100, 100);
    glMatrixMode(GL_MODELVIEW);
    context = new eDrawContext;
    observer = new eObserver;
    observer->setLocal(eSRP::identity());
    context->_observer = observer;
    scene = new eScene;
    scene->_lastStep = 1;
  }
  void TearDown() override {
    context->setMaterial(nullptr, 0);
    context->_observer = nullptr;
    scene = nullptr;
    Cache::clear();
    eScene::setCurrent(_savedScene);
    getApplicationObserver = _savedObserverHook;
    theGameFlowHooks.getHero = _savedHeroHook;
    setLowQualityParticles(false);
    g_randomSeed = _savedSeed;
  }
  // The observer at p, looking along the rotation's forward (+y unturned).
  void look(const ePoint3& p, const eQuat& rotation = eQuat::identity()) {
    observer->_local.position = p;
    observer->_local.rotation = rotation;
  }

  eRef<eDrawContext> context;
  eRef<eObserver> observer;
  eRef<eScene> scene;

 private:
  uint32_t _savedSeed = 0;
  eScene* _savedScene = nullptr;
  eObserver* (*_savedObserverHook)() = nullptr;
  eNode* (*_savedHeroHook)() = nullptr;
};
