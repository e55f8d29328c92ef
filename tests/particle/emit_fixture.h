#pragma once
// The emitter tests' setting: a transform "place" with emitters under it,
// each with particle sets of a given rule, an optional observer for the
// distance fade, and the shared random seed, application, observer hook and
// current scene put back afterwards.
#include <gtest/gtest.h>

#include "app/Application.h"
#include "core/lang/TypedMsg.h"
#include "core/math/Random.h"
#include "particle/ParticleEmiter.h"
#include "particle/ParticleLibrary.h"
#include "particle/ParticleSet.h"
#include "render/Observer.h"
#include "scene/Cache.h"
#include "scene/Scene.h"
#include "scene/Transform.h"

class EmitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _savedSeed = g_randomSeed;
    _savedApplication = theApplication;
    _savedObserverHook = getApplicationObserver;
    _savedScene = eScene::getCurrent();
    theApplication = nullptr;
    getApplicationObserver = [] { return testObserver; };
    g_randomSeed = 18;
    linkParticleLibrary();
    place = new eTransform(eString("place"), nullptr);
  }
  void TearDown() override {
    testObserver = nullptr;
    Cache::clear();
    eScene::setCurrent(_savedScene);
    getApplicationObserver = _savedObserverHook;
    theApplication = _savedApplication;
    g_randomSeed = _savedSeed;
    for (int32_t& key : particleAgeKeys) key = 0;
  }

  // A set of the rule, empty, baked and attached to the emitter.
  static eParticleSet* addSet(eParticleEmiter* emitter, float rate, int32_t max, float life, bool loop) {
    eParticleSet* set = new eParticleSet;
    set->_rate = rate;
    set->_maxCount = max;
    set->_life = life;
    set->_loop = loop;
    set->resetParticles(false);
    set->bakeControllers();
    emitter->attachChild(set, -1);
    return set;
  }
  // An emitter of class T under place (or parent), its clock looping or
  // not, with one set of the rule.
  template <class T>
  T* makeEmitter(bool loop = true, float rate = 8, int32_t max = 64, float life = 100, eGroup* parent = nullptr) {
    T* emitter = new T;
    emitter->setName(eString("fx"));
    emitter->_ctrl._loop = loop;
    (parent ? parent : place.get())->attachChild(emitter, -1);
    addSet(emitter, rate, max, life, loop);
    return emitter;
  }
  static eParticleSet* setOf(eGroup* emitter, int32_t i = 0) {
    return eKindCast<eParticleSet>(emitter->childAt(i));
  }
  static int32_t tell(eObject* to, const char* command) {
    eRef<eMsg> m = new eMsg(eString(command));
    return to->handleMessage(m);
  }
  // The observer the distance fade measures from, at p.
  void observeFrom(const ePoint3& p) {
    _observer = new eObserver;
    _observer->_local = eSRP::identity();
    _observer->_local.position = p;
    testObserver = _observer;
  }

  static inline eObserver* testObserver = nullptr;
  eRef<eTransform> place;

 private:
  eRef<eObserver> _observer;
  uint32_t _savedSeed = 0;
  eApplication* _savedApplication = nullptr;
  eObserver* (*_savedObserverHook)() = nullptr;
  eScene* _savedScene = nullptr;
};
