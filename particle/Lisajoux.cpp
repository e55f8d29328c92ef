/*
 * Runs a pool of particle copies that fly along Lissajous-like curves around a node and then
 * converge on a target. begin loads the particle once, clones it into groups of nodes under one
 * scene group and registers the gadget for post-update. attachTo arms the next group round robin
 * at a node. After each scene update, postUpdate moves every active group along its curve while
 * easing it towards the target, finishes its emitters on arrival and hides it later. restart idles
 * every group, and end drops the pool and unregisters.
 */
#include "particle/Lisajoux.h"

#include <cmath>
#include <numbers>

#include "app/GameServices.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/math/Random.h"
#include "jix/Actor.h"
#include "particle/ParticleEmiter.h"
#include "scene/Cache.h"
#include "scene/MsgArgs.h"
#include "scene/actions.h"
#include "scene/prepare.h"
#include "scene/proxies.h"

E_DEFINE_CLASS(eLisajoux, "eLisajoux", 0x3BEBD8FA, &Gadget::typeInfo, plain, eLisajoux::dispatcher)

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// The copy taken as the node's emitter; a particle file whose root is not
// one has none.
eParticleEmiter* emitterOf(eNode* node) {
  eGroup* group = eKindCast<eGroup>(node);
  return group && group->childCount() > 0 ? eKindCast<eParticleEmiter>(group->childAt(0)) : nullptr;
}

ePoint3 worldPositionOf(eNode* node) {
  eTransform* transform = eKindCast<eTransform>(node);
  // A node that is not a transform counts as the origin.
  return transform ? transform->_world.position : ePoint3(0, 0, 0);
}

void hide(eLisajouxInstace& instance) {
  // Clears only NF_ENABLED, unlike restart, which also clears NF_INIT_ENABLED; with _active at 0,
  // postUpdate skips the group until attachTo arms it again.
  for (const eRef<eNode>& node : instance._nodes) node->_flags &= ~NF_ENABLED;
  instance._active = 0;
}

}  // namespace

int32_t eLisajoux::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    // The last argument of each enum call matches the field's initial value in the class.
    e->enumStringField("particleName", eField<&eLisajoux::_particleName>(), "eLisajoux particle name is invalid");
    e->enumIntField("numCurves", eField<&eLisajoux::_numCurves>(), 3);
    e->enumIntField("numCurveXforms", eField<&eLisajoux::_numCurveXforms>(), 2);
    e->enumFloatField("rx", eField<&eLisajoux::_rx>(), 48);
    e->enumFloatField("ry", eField<&eLisajoux::_ry>(), 48);
    e->enumFloatField("rz", eField<&eLisajoux::_rz>(), 48);
    e->enumFloatField("timeScale", eField<&eLisajoux::_timeScale>(), 4);
    e->enumFloatField("goUp", eField<&eLisajoux::_goUp>(), 0);
    e->enumFloatField("scale", eField<&eLisajoux::_scale>(), 1);
    e->enumIntField("timeBase", eField<&eLisajoux::_timeBase>(), TIME_SQUARE);
    e->enumIntConst("TIME_LINEAR", TIME_LINEAR);
    e->enumIntConst("TIME_SQUARE", TIME_SQUARE);
    e->enumIntConst("TIME_SINF", TIME_SINF);
    e->enumMessage("attachTo", &eTransform::typeInfo);
    // Falls through to noHandler so the enumeration also reaches the handlers after this one.
    return noHandler(object, message);
  }
  eLisajoux* self = static_cast<eLisajoux*>(object);
  // A non-transform argument casts to null, which attachTo ignores; the message still returns
  // noHandler so other handlers see it.
  if (self && message->is("attachTo")) self->attachTo(eKindCast<eTransform>(refMsgObject(message)));
  return noHandler(object, message);
}

// Returning this makes every copy of the actor share this gadget and its pool.
eObject* eLisajoux::clone(eCloner&) { return this; }

void eLisajoux::begin(Actor* actor, State* state) {
  // With a pool already built, a repeated begin does nothing, not even Gadget::begin.
  if (_instances.count > 0) return;
  Gadget::begin(actor, state);
  // The product is taken in 64 bits so it cannot overflow: 16 x 16 = 256 passes, 16 x 17 = 272
  // fails, and a negative count always fails.
  if (_numCurves < 0 || _numCurveXforms < 0 || int64_t(_numCurves) * _numCurveXforms > kMaxCopies)
    error("numCurves %d x numCurveXforms %d is more than %d particle copies.", _numCurves, _numCurveXforms,
          kMaxCopies);
  eScene* scene = eScene::getCurrent();
  const eString groupName = eString("lisajoux: ") + actor->_scriptName + " / " + _name;
  // end leaves the group and its nodes in the scene, so a later begin finds it by name and adds
  // its new copies to the same group.
  _group = eKindCast<eGroup>(findNode(scene, groupName));
  if (!_group) {
    _group = new eGroup(groupName, nullptr);
    scene->attachChild(_group, -1);
  }

  // The cached archive root must be a node; anything else is a fatal error.
  eRef<eRefCounter> loaded = Cache::getPrivate(_particleName, loadSceneArchive);
  eNode* particle = eKindCast<eNode>(loaded.get());
  if (!particle) error("%s not found.", _particleName.c_str());
  eCloner cloner(1);
  eRef<eTransform> pattern = new eTransform(eString("Lisajous"), nullptr);
  // The particle is cloned once under a fresh "Lisajous" transform, and every pool node is a clone
  // of that pattern, which is why emitterOf finds the emitter as child 0.
  pattern->attachChild(cloner.cloneAs(particle), -1);

  const ePoint3 place = actor->_world.position;
  for (int32_t i = 0; i < _numCurves; ++i) {
    eLisajouxInstace* instance = new eLisajouxInstace;
    _instances.append(eRef<eLisajouxInstace>(instance));
    for (int32_t j = 0; j < _numCurveXforms; ++j) {
      eCloner copier(1);
      eTransform* node = copier.cloneAs(pattern.get());
      // Copies start at the actor's position with the configured scale; with _active at 0 they
      // stay still until attachTo.
      node->_local.position = place;
      node->_local.scale = _scale;
      node->markBoundDirty();
      prepareForDrawing(node);
      instance->_nodes.append(eRef<eNode>(node));
      _group->attachChild(node, -1);
    }
  }
  // Registers only when not already registered with this scene, so the callback is never added
  // twice.
  if (registeredIn() != scene) scene->addPostUpdateCallback(this);
}

void eLisajoux::end(Actor* actor, State* state) {
  // Dropping _instances forgets the groups, but their nodes stay children of the scene group.
  if (eScene* scene = registeredIn()) scene->removePostUpdateCallback(this);
  _instances.clear();
  _group = nullptr;
  Gadget::end(actor, state);
}

void eLisajoux::restart() {
  _nextInstance = 0;
  for (const eRef<eLisajouxInstace>& instance : _instances) {
    for (const eRef<eNode>& node : instance->_nodes) {
      if (eParticleEmiter* emitter = emitterOf(node)) emitter->kill(false);
      node->_flags &= ~(NF_ENABLED | NF_INIT_ENABLED);
    }
    instance->_active = 0;
  }
}

void eLisajoux::attachTo(eTransform* node) {
  if (_instances.count == 0 || !node) return;
  // Round robin: with 3 groups, calls use groups 0, 1, 2, 0 and so on; a group still in flight is
  // restarted from the new node.
  eLisajouxInstace& instance = *_instances[_nextInstance];
  _nextInstance = (_nextInstance + 1) % _instances.count;
  instance._attachNode = node;
  for (const eRef<eNode>& flying : instance._nodes) {
    if (eParticleEmiter* emitter = emitterOf(flying)) emitter->restartThenPlay();
    instance._active = 1;
    instance._time = 0;
    instance._phase = 360 * nextRandom();
    instance._finished = false;
    if (eTransform* transform = eKindCast<eTransform>(flying.get())) {
      transform->_local.position = node->_world.position;
      transform->markBoundDirty();
    }
  }
  // Nodes are enabled only after every node of the group has been reset and placed.
  for (const eRef<eNode>& flying : instance._nodes) flying->_flags |= NF_ENABLED;
}

ePoint3 eLisajoux::curvePoint(float t, int32_t j, float p) {
  const double pi = std::numbers::pi;
  // Each component is a product of sines and cosines, so it stays within [-1, 1]; postUpdate
  // scales it by rx, ry and rz.
  const double x = std::sin(p + pi * j + 0.10466667 * t) * std::cos(0.033052634 * t);
  const double h = (p + 180.0 * j) * kRadiansPerDegree;
  const double y = std::cos(0.03925 * t - j * h) * std::cos(h + 0.044857144 * t);
  const double z = std::sin(15.0 * j * kRadiansPerDegree + 0.0157 * t);
  return ePoint3(float(x), float(y), float(z));
}

void eLisajoux::postUpdate() {
  eNode* hero = theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr;
  if (!hero) return;
  // Curve time grows by step x timeScale, and f = time / 50. With timeScale 4, f reaches 1 after
  // 12.5 units of step time, and f passes 4 (the hide) after 50.
  const float dt = eScene::currentStep();
  const ePoint3 heroTarget = worldPositionOf(hero) + ePoint3(0, 0, 30);
  for (const eRef<eLisajouxInstace>& held : _instances) {
    eLisajouxInstace& instance = *held;
    if (instance._active == 0) continue;
    instance._time += dt * _timeScale;
    float f = instance._time / 50;
    // Finished groups no longer move; they only wait for f to pass 4.
    if (instance._finished) {
      if (f > 4) hide(instance);
      continue;
    }
    // The node it circles is gone: the flight ends where it is.
    eTransform* anchor = instance._attachNode;
    if (!anchor) {
      hide(instance);
      continue;
    }
    const ePoint3 centre = anchor->_world.position;
    // A positive goUp aims above the moving anchor; otherwise the target is the hero point
    // computed once for this update.
    const ePoint3 target = _goUp > 0 ? centre + ePoint3(0, 0, _goUp) : heroTarget;
    // On arrival the emitters are told to finish only once, because _finished is then set; f is
    // clamped to 1 so this frame places the nodes exactly on the target.
    if (f >= 1) {
      for (const eRef<eNode>& node : instance._nodes)
        if (eParticleEmiter* emitter = emitterOf(node)) emitter->finishEmit();
      instance._finished = true;
      f = 1;
    }
    // Example at f = 0.5: linear 0.5, square 0.25, sine sin(45 degrees), about 0.707.
    float eased = f;
    if (_timeBase == TIME_SQUARE)
      eased = f * f;
    else if (_timeBase == TIME_SINF)
      eased = float(std::sin(f * 90 * kRadiansPerDegree));
    for (int32_t j = 0; j < instance._nodes.count; ++j) {
      eTransform* node = eKindCast<eTransform>(instance._nodes[j].get());
      if (!node) continue;
      const ePoint3 c = curvePoint(instance._time, j, instance._phase);
      // The curve is centred 32 units above the anchor in z.
      const ePoint3 onCurve = centre + ePoint3(_rx * c.x, _ry * c.y, _rz * c.z + 32);
      // At eased 0 the node is on the curve; at 1 it is on the target.
      node->_local.position = onCurve * (1 - eased) + target * eased;
      node->markBoundDirty();
    }
  }
}
