#pragma once
// Shared pieces of the scene graph tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <unistd.h>
#include <vector>

#include "tests/support/death_output.h"
#include "anim/Ctrl.h"
#include "core/io/Archive.h"
#include "tests/support/archive_bytes.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/Random.h"
#include "scene/DebugKeys.h"
#include "scene/Scene.h"

// Constructing a scene makes it current: every test that builds one restores
// the scene that was current before.
class SceneTest : public ::testing::Test {
 protected:
  void TearDown() override { eScene::setCurrent(_previous); }
  eScene* _previous = eScene::getCurrent();
};

// A debug key held on (or off) for one scope.
class DebugKeyScope {
 public:
  DebugKeyScope(int key, uint8_t count) : _key(key), _saved(getDebugKeyCount(key)) { setDebugKeyCount(key, count); }
  ~DebugKeyScope() { setDebugKeyCount(_key, _saved); }

 private:
  int _key;
  uint8_t _saved;
};

// The engine's shared random seed, set for one scope and put back.
class SeedScope {
 public:
  explicit SeedScope(uint32_t seed) : _saved(g_randomSeed) { g_randomSeed = seed; }
  ~SeedScope() { g_randomSeed = _saved; }

 private:
  uint32_t _saved;
};

// A float controller with a value that the test sets.
class ValueCtrl : public eCtrl<float> {
 public:
  float evaluate(float) const override { return value; }
  using eCtrl<float>::evaluate;
  float value = 1;
};

// A transform controller whose position runs along a direction with time.
class MovingCtrl : public eCtrl<eSRP> {
 public:
  eSRP evaluate(float time) const override {
    eSRP t = eSRP::identity();
    t.position = direction * time;
    return t;
  }
  using eCtrl<eSRP>::evaluate;
  ePoint3 direction{1, 0, 0};
};

template <class T>
eRef<T> loadArchive(const ArchiveBytes& bytes) {
  return eRef<T>(eKindCast<T>(loaded(bytes)));
}

// A message carrying an object, as scripts send numbers and strings.
inline eRef<eRefMsg> objectMsg(const char* name, eRefCounter* argument) {
  return eRef<eRefMsg>(new eRefMsg(eString(name), argument));
}

inline int32_t sendMsg(eObject* target, eMsg* m) { return target->handleMessage(m); }

inline int32_t sendMsg(eObject* target, const char* name) {
  eRef<eMsg> m = new eMsg(eString(name));
  return target->handleMessage(m);
}

