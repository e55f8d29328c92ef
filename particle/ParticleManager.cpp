/*
 * Keeps a round-robin pool of copies of one particle emitter for a script gadget. begin loads the
 * effect once through the scene cache with loadEmiterArchive and clones it into the pool. With
 * scene-root placement, begin also makes one transform per copy. attachTo then moves the copy at
 * _next under a target or its placement transform, restarts it and advances _next; restart hides
 * the placement transforms, and the dispatcher routes "attachTo" and forwards "traverse" to every
 * copy.
 */
#include "particle/ParticleManager.h"

#include <algorithm>

#include "core/io/Paths.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Exception.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/State.h"
#include "particle/ParticleEmiter.h"
#include "scene/Cache.h"
#include "scene/Scene.h"
#include "scene/TraverseAction2.h"
#include "scene/Transform.h"
#include "scene/prepare.h"
#include "scene/proxies.h"

E_DEFINE_CLASS(eParticleManager, "eParticleManager", 0x3B8B1F8C, &Gadget::typeInfo, plain,
               eParticleManager::dispatcher)

namespace {

// The group of placement transforms under the scene root, one per scene.
const char* const kTransformsGroup = "ParticleManagerTransforms";
const char* const kPlacementName = "$pmt";

}  // namespace

eRef<eRefCounter> loadEmiterArchive(const char* name) {
  eKeepCurrentScene keep;
  eRef<eRefCounter> loaded;
  try {
    loaded = loadSceneFile((getBuildPath() + eString(name)).c_str());
  } catch (const eFileNotFoundException&) {
    // Reported by the manager with its own text.
    return nullptr;
  }
  if (eParticleEmiter* emitter = eKindCast<eParticleEmiter>(loaded.get())) return eRef<eRefCounter>(emitter);
  eGroup* root = eKindCast<eGroup>(loaded.get());
  eRef<eNode> found = root ? eKindCast<eParticleEmiter>(root->findNodeByType(&eParticleEmiter::typeInfo)) : nullptr;
  if (!found) return nullptr;
  // The emitter is taken out of the loaded tree, so later attachChild calls move a node that has
  // no parent.
  found->detachFromParent();
  return eRef<eRefCounter>(found.get());
}

int32_t eParticleManager::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringProperty("maxNumParticles", &eFloat::typeInfo, true);
    e->enumStringProperty("particleName", &eString2::typeInfo, true);
    e->enumStringProperty("attachToSceneRoot", &eString2::typeInfo, true);
    e->enumStringProperty("offset.x", &eFloat::typeInfo, true);
    e->enumStringProperty("offset.y", &eFloat::typeInfo, true);
    e->enumStringProperty("offset.z", &eFloat::typeInfo, true);
    e->enumStringProperty("scale", &eFloat::typeInfo, true);
    e->enumMessage("attachTo", &eGroup::typeInfo);
    // After declaring the properties, the message still goes on through noHandler instead of
    // returning 1.
    return noHandler(object, message);
  }
  eParticleManager* self = static_cast<eParticleManager*>(object);
  if (!self) return noHandler(object, message);
  if (message->is("attachTo")) {
    const eRefMsg* m = eKindCast<eRefMsg>(message);
    // A message without a node argument is still taken (returns 1) but does nothing.
    if (eNode* target = m ? eKindCast<eNode>(m->_arg.get()) : nullptr) self->attachTo(target);
    return 1;
  }
  if (message->is("traverse")) {
    const eTraverseMsg* walk = eKindCast<eTraverseMsg>(message);
    if (!walk || !walk->action) return noHandler(object, message);
    for (int32_t i = 0; i < self->_emitters.count; ++i) self->_emitters[i]->traverse(walk->action);
    return 1;
  }
  return noHandler(object, message);
}

void eParticleManager::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // The pool is built only once. Later begins, including those of clones that share this gadget,
  // run only the base begin.
  if (_begun) return;
  const char* name = _name.c_str();
  // Without a state, the fields keep their current values.
  if (state) {
    _maxNumParticles = state->findInt(name, "maxNumParticles", 3);
    _particleName = eString(state->findString(name, "particleName", ""));
    _attachToSceneRoot = state->findBool(name, "attachToSceneRoot", false);
    _offset = ePoint3(state->findFloat(name, "offset.x", 0), state->findFloat(name, "offset.y", 0),
                      state->findFloat(name, "offset.z", 0));
    _scale = state->findFloat(name, "scale", 1);
  }
  if (_maxNumParticles > kMaxPool)
    error("maxNumParticles %d: a pool holds at most %d copies of an effect", _maxNumParticles, kMaxPool);
  // The cached copy alone makes a pool of one.
  _maxNumParticles = std::max(_maxNumParticles, 1);
  // The cached emitter itself becomes the last pool entry rather than being cloned.
  eRef<eRefCounter> loaded = Cache::getPrivate(_particleName, loadEmiterArchive);
  eRef<eParticleEmiter> model = eKindCast<eParticleEmiter>(loaded.get());
  if (!model) error("cannot load particle effect : %s", _particleName.c_str());
  const auto keep = [this](eParticleEmiter* emitter) {
    beginScene(emitter);
    prepareForDrawing(emitter);
    emitter->setFlag(NF_NO_COMMIT);
    _emitters.append(emitter);
  };
  // With _maxNumParticles 3, two clones are appended and then the cached model, so _emitters is
  // [clone, clone, model].
  for (int32_t i = 1; i < _maxNumParticles; ++i) {
    eCloner cloner(1);
    keep(cloner.cloneAs(model.get()));
  }
  keep(model);
  _next = 0;
  _begun = true;
  if (!_attachToSceneRoot) return;
  eScene* scene = eScene::getCurrent();
  if (!scene) error("attachToSceneRoot needs a current scene");
  // One group per scene is shared by every manager; it is found by name or created under the
  // scene.
  eGroup* group = eKindCast<eGroup>(scene->findChild(eString(kTransformsGroup)));
  if (!group) group = new eGroup(eString(kTransformsGroup), scene);
  // Transform i carries copy i, because attachTo indexes both arrays with _next.
  for (int32_t i = 0; i < _maxNumParticles; ++i) _transforms.append(new eTransform(eString(kPlacementName), group));
}

void eParticleManager::restart() {
  if (!_attachToSceneRoot) return;
  // NF_INIT_ENABLED is cleared along with NF_ENABLED; attachTo sets NF_ENABLED again only on the
  // transform it uses.
  for (int32_t i = 0; i < _transforms.count; ++i) _transforms[i]->clearFlag(NF_ENABLED | NF_INIT_ENABLED);
}

void eParticleManager::attachTo(eNode* target) {
  // Before begin the pool is empty, and the modulo at the end would otherwise divide by zero.
  if (_emitters.count == 0) return;
  eParticleEmiter* emitter = _emitters[_next];
  // A copy cannot hang inside itself.
  for (eNode* n = target; n; n = n->getParent())
    if (n == emitter) {
      warning("attachTo: %s lies inside the effect it would carry", eNode::nodeName(target));
      return;
    }
  if (_attachToSceneRoot) {
    eTransform* placement = _transforms[_next];
    eTransform* at = eKindCast<eTransform>(target);
    // A target that is no transform takes the pose of its parent transform; with neither, the
    // identity pose is used.
    if (!at) at = target->getParentTransform();
    const eSRP world = at ? at->_world : eSRP::identity();
    placement->setFlag(NF_ENABLED);
    // The offset is turned by the target's world rotation. Only the world position and rotation
    // are taken, and the scale is _scale alone, not the target's.
    placement->_local.position = world.position + world.rotation.rotate(_offset);
    placement->_local.scale = _scale;
    placement->_local.rotation = world.rotation;
    placement->markBoundDirty();
    placement->attachChild(emitter, -1);
  } else if (eGroup* group = eKindCast<eGroup>(target)) {
    group->attachChild(emitter, -1);
  } else {
    warning("attachTo: %s is no group", eNode::nodeName(target));
    return;
  }
  // Unpausing and restarting cut short whatever this copy was still playing.
  emitter->setPaused(false);
  emitter->restartThenPlay();
  // _next advances only after a successful attach: with 3 copies, successive calls use 0, 1, 2, 0.
  _next = (_next + 1) % _emitters.count;
}
