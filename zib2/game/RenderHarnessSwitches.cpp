// What the harness's switches do to a freshly loaded level: test geometry,
// lighting and background changes, dumps and the benchmark copies. None of it
// runs unless a switch is on.
#include <iostream>

#include "app/Application.h"
#include "core/error.h"
#include "core/lang/Cloner.h"
#include "jix/Actor.h"
#include "render/Checkerboard.h"
#include "render/Environment.h"
#include "render/Light.h"
#include "render/Material.h"
#include "render/Observer.h"
#include "render/SceneDump.h"
#include "render/Texture.h"
#include "scene/Geometry.h"
#include "scene/ProcGeo.h"
#include "scene/Scene.h"
#include "scene/Transform.h"
#include "scene/TraverseAction.h"
#include "zib2/game/RenderHarness.h"

namespace {

// The hidden group every level holds for the benchmark, the named nodes in it
// the benchmark copies, and how far apart the copies stand.
constexpr const char* kBenchmarkSet = "benchmark";
constexpr const char* kBenchmarkNodes[] = {"medal", "billboard", "group"};
constexpr float kBenchmarkSpacing = 100;

eRef<eMaterial> checkerMaterial() {
  const eRef<eBitmap> checker = new eCheckerboard(32, 32, 4, 4, 3, 0xffffffff, 0xff000000);
  return new eMaterial(new eTexture(checker.get()));
}

void setAmbient(eScene* scene, float level) {
  scene->_ambient[0] = scene->_ambient[1] = scene->_ambient[2] = level;
  scene->_ambient[3] = 1;
}

eDirectionalLight* makeEyeSpaceLight(eGroup* parent) {
  eDirectionalLight* light = new eDirectionalLight(eString("eyespace light"), parent);
  light->_diffuse = ePoint4(0.3f, 0.3f, 0.3f, 1);
  light->_direction = ePoint3(0, 0.2f, 1);
  return light;
}

// The nearest environment above a node, or null.
eEnvironment* environmentOf(eNode* node) {
  for (eGroup* g = node ? node->_parent : nullptr; g; g = g->_parent)
    if (eEnvironment* e = eKindCast<eEnvironment>(g)) return e;
  return nullptr;
}

// The level's benchmark set shown, with copies of each named actor or group
// in it beside the original, count of each.
void placeBenchmarkCopies(eScene* scene, int32_t count) {
  eGroup* set = eKindCast<eGroup>(scene->findNodeByName(eString(kBenchmarkSet)));
  if (!set) E_FATAL("benchmark: %s Actor or eGroup not found.", kBenchmarkSet);
  set->_flags |= NF_VISIBLE;
  for (const char* name : kBenchmarkNodes) {
    eNode* original = set->findChild(eString(name));
    if (!eKindCast<Actor>(original) && !eKindCast<eGroup>(original))
      E_FATAL("benchmark: %s Actor or eGroup not found.", name);
    std::clog << "benchmark: " << name << std::endl;
    for (int32_t i = 1; i <= count; ++i) {
      eCloner cloner(1);
      eNode* copy = cloner.cloneAs(original);
      if (eTransform* t = eKindCast<eTransform>(copy)) t->_local.position.x += kBenchmarkSpacing * float(i);
      original->_parent->attachChild(copy, -1);
    }
  }
}

// The lights of the scope test in an environment of their own; every other
// environment of the scene is switched off.
void configureScope(eScene* scene) {
  struct DisableEnvironments final : eTraverseAction {
    int32_t action(eNode* node) override {
      if (eKindCast<eEnvironment>(node)) node->_flags &= ~NF_ENABLED;
      return TR_CONTINUE;
    }
  } disable;
  scene->traverse(&disable);
  eEnvironment* main = new eEnvironment(eString("$main-env"), scene);
  for (const char* name : {"worldspace light #1", "worldspace light #2"})
    main->_lights.append(new eDirectionalLight(eString(name), main));
  main->_lights.append(makeEyeSpaceLight(main));
}

}  // namespace

void eAR::postLoadLevel(const eString&) {
  eScene* scene = eScene::getCurrent();
  if (!scene) return;
  if (greyBackground) scene->_bgColor = ePoint3(0.5f, 0.5f, 0.5f);
  if (plane) new egeo::Plane(eString("Plane01"), scene, checkerMaterial().get(), 100, 100, false, 1, 2);
  if (triangle) {
    eTransform* transform = new eTransform(eString("Tri01Transform"), scene);
    new egeo::Tri(eString("Tri01"), transform, checkerMaterial().get(), 100, 100, false, 1, 2);
  }
  if (benchmarkCount > 0) placeBenchmarkCopies(scene, benchmarkCount);
  if (dump) dumpScene(scene, std::clog);
  if (dumpKey && _owner) _owner->onKey('U');
  if (blackAmbient) setAmbient(scene, 0);
  if (greyAmbient) setAmbient(scene, 0.5f);
  if (eyeSpaceLight && _owner) {
    eEnvironment* environment = environmentOf(_owner->getObserver());
    if (environment && environment->_lights.count < 3) environment->_lights.append(makeEyeSpaceLight(environment));
  }
  if (scopeTest) configureScope(scene);
}

void eAR::preCompileScene() {
  eScene* scene = eScene::getCurrent();
  if (!removeMaterials || !scene) return;
  struct Action final : eTraverseAction {
    int32_t action(eNode* node) override {
      if (eGeometry* geometry = eKindCast<eGeometry>(node)) geometry->setMaterial(nullptr);
      return TR_CONTINUE;
    }
  } clear;
  scene->traverse(&clear);
}
