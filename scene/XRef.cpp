/*
 * Shares loaded external scenes among many places of a level. eXRefManager::factory loads each
 * file once into an eXRefTarget, strips it and hands out eXRefProxy nodes linked to it; while the
 * level draws, each proxy only records its model-view and world matrix with its target. The
 * manager, drawn in every pass, then advances each target at most once per frame and draws its
 * root once per recorded pair, publishing the world matrix through xrefInstanceWorld. Targets and
 * proxies point at each other by raw pointer, and each side clears the link when it dies.
 */
#include "scene/XRef.h"

#include <cmath>
#include <iostream>

#include "core/error.h"
#include "core/io/Archive.h"
#include "render/DrawContext.h"
#include "scene/Cache.h"
#include "scene/LateKind.h"
#include "scene/LevelHooks.h"
#include "scene/Scene.h"
#include "scene/actions.h"
#include "scene/Billboard.h"
#include "scene/prepare.h"
#include "scene/proxies.h"

E_DEFINE_CLASS(eXRefTarget, "eXRefTarget", 0x87EF0001, &eRefCounter::typeInfo, zeroFilled, noHandler)
E_DEFINE_CLASS(eXRefProxy, "eXRefProxy", 0x87EF0002, &eNode::typeInfo, plain, eNode::dispatcher)
E_DEFINE_CLASS(eXRefManager, "eXRefManager", 0x87EF0003, &eNode::typeInfo, plain, eNode::dispatcher)

const eMatrix4* xrefInstanceWorld = nullptr;

namespace {

// Makes the node current for a scope when it is a scene, and puts the
// previous one back.
class CurrentScene {
 public:
  // _keep is constructed before this body runs, so the previous scene is kept before the switch; a
  // non-scene node leaves the current scene as it is.
  explicit CurrentScene(eNode* node) {
    if (eScene* scene = eKindCast<eScene>(node)) eScene::setCurrent(scene);
  }

 private:
  eKeepCurrentScene _keep;
};

// Format shared by the fatal errors of getXRefManager and getXRefEnv.
const char kInvalidNodeType[] = "eXRefManager::getXRefManager(): %s: invalid node type.";

// Detaches every sound emitter of the root, with one warning each.
template <class Warn>
void removeSoundEmitters(eNode* root, Warn warn) {
  // Without a registered sound emitter kind there is nothing to find.
  const eTypeInfo* type = kSndEmiterKind.type();
  if (!type) return;
  // Searches from the root each round; the loop ends because each found emitter is detached.
  while (eNode* emitter = findNode(root, type)) {
    warn(emitter);
    emitter->detachFromParent();
  }
}

}  // namespace

// ---- eXRefTarget

eXRefTarget::~eXRefTarget() {
  // Proxies hold a raw pointer, so each is cleared here rather than left dangling.
  for (eXRefProxy* proxy : _proxies) proxy->_target = nullptr;
}

void eXRefTarget::serialize(eArchive& ar) {
  ar.serializeString(_fileName);
  // Loading resets the frame bookkeeping and strips sound emitters, as factory does for fresh
  // loads.
  if (ar.isLoading()) {
    ar.serializeRef(_root);
    _lastFrame = -1;
    _idleDraws = 0;
    if (_root)
      removeSoundEmitters(_root, [](eNode* emitter) {
        std::cout << "WARNING: killing eSndEmiter: " << emitter->getPath() << std::endl;
      });
  } else {
    // Writing happens with the external scene current.
    CurrentScene current(_root);
    ar.serializeRef(_root);
  }
}

eRef<eNode> eXRefTarget::makeProxy() { return eRef<eNode>(new eXRefProxy(this)); }

void eXRefTarget::recordInstance(eDrawContext& context, eNode* proxy) {
  // Two matrices per place, model-view then world; the world is the nearest transform above the
  // proxy, or identity without one.
  _instances.append(context._stack.topMatrix());
  eTransform* above = proxy->getParentTransform();
  _instances.append(above ? above->getWorld().getMatrix() : eMatrix4::identityMatrix());
}

void eXRefTarget::draw(eDrawContext& context, bool advance) {
  // The root draws only in passes whose every bit it carries.
  if (!_root || (_root->getFlags() & context._passMask) != context._passMask) return;
  if (_instances.count == 0) {
    ++_idleDraws;
    return;
  }
  _idleDraws = 0;
  eScene* level = eScene::getCurrent();
  CurrentScene current(_root);
  eScene* scene = eKindCast<eScene>(_root.get());
  // Advances by the level's last step, at most once per draw-context frame, and only when the
  // manager asks to advance.
  if (advance && scene && level && _lastFrame != context._frame) {
    const float step = level->_lastStep;
    scene->update(step, scene->_time + step);
    _lastFrame = context._frame;
  }
  context._stack.push();
  // Walks the pairs; i + 1 < count skips an odd trailing matrix. Example: 4 matrices give two
  // places, at i = 0 and 2.
  for (int32_t i = 0; i + 1 < _instances.count; i += 2) {
    // Copies: drawing may record further instances.
    const eMatrix4 view = _instances[i];
    const eMatrix4 world = _instances[i + 1];
    // The scale is the length of the matrix's first three elements, loaded into the stack with it.
    const float scale = std::sqrt(view.m[0] * view.m[0] + view.m[1] * view.m[1] + view.m[2] * view.m[2]);
    context._stack.load(view, scale);
    // Set only during this outerDraw; it points to the local copy.
    xrefInstanceWorld = &world;
    _root->outerDraw(context);
    xrefInstanceWorld = nullptr;
    // The next place loads another matrix, so the context's cached transform is dropped.
    context.invalidateTransform();
  }
  context._stack.pop();
}

void eXRefTarget::begin() {
  eScene* level = eScene::getCurrent();
  _lastFrame = -1;
  // The xref environment takes one flag bit of the level's global_env and, through the hook, its
  // fog.
  if (eNode* global = level ? level->findChild(eString("global_env")) : nullptr) {
    eGroup* env = getXRefEnv();
    env->setFlags((env->getFlags() & ~0x1000u) | (global->getFlags() & 0x1000u));
    if (theLevelHooks.copyFog) theLevelHooks.copyFog(global, env);
  }
  if (!_root) return;
  CurrentScene current(_root);
  // Begin, preparation and the bone count run with the external scene current.
  beginScene(_root);
  prepareForDrawing(_root);
  _maxBones = findMaxBonesInSkinning(_root);
  // More bones than kMaxBones is fatal.
  if (_maxBones > kMaxBones) E_FATAL("%s: too many matrices for xref scene.", _fileName.c_str());
}

void eXRefTarget::end() {
  if (!_root) return;
  CurrentScene current(_root);
  endScene(_root);
}

void eXRefTarget::reset() {
  if (!_root) return;
  CurrentScene current(_root);
  _idleDraws = 0;
  _lastFrame = -1;
  eScene* scene = eKindCast<eScene>(_root.get());
  // Resets with the scene's player when the root is a scene, otherwise with none.
  _root->reset(scene ? scene->player() : nullptr);
}

// ---- eXRefProxy

eXRefProxy::eXRefProxy() {
  // A new proxy draws in pass 1, needs no per-tick update and starts with an empty bound.
  _flags |= NF_PASS1;
  _flags &= ~NF_UPDATED;
  updateBound();
}

eXRefProxy::eXRefProxy(eXRefTarget* target) : eXRefProxy() { setTarget(target); }

// A clone shows the same target and joins its proxy list.
eXRefProxy::eXRefProxy(const eXRefProxy& source, eCloner& cloner) : eNode(source, cloner) {
  setTarget(source._target);
}

eXRefProxy::~eXRefProxy() { unlink(); }

eObject* eXRefProxy::clone(eCloner& cloner) { return new eXRefProxy(*this, cloner); }

void eXRefProxy::link(eXRefTarget* target) {
  // Unlinking first keeps the proxy in one list at most; relinking the same target removes and
  // appends it again.
  unlink();
  _target = target;
  if (_target) _target->_proxies.append(this);
}

void eXRefProxy::unlink() {
  if (!_target) return;
  TArray<eXRefProxy*>& list = _target->_proxies;
  for (int32_t i = 0; i < list.count; ++i)
    if (list[i] == this) {
      // removeSwap changes the order of the other proxies.
      list.removeSwap(i);
      break;
    }
  _target = nullptr;
}

void eXRefProxy::setTarget(eXRefTarget* target) {
  link(target);
  updateBound();
}

void eXRefProxy::updateBound() {
  // Radius -1 marks an empty bound; the parent's bound is marked dirty so it is recomputed.
  setStaticBound(true);
  if (_target && _target->_root)
    setBoundSphere(_target->_root->getBoundSphere());
  else
    setBoundSphere(eSphere{{0, 0, 0}, -1});
  if (_parent) _parent->markBoundDirty();
}

void eXRefProxy::serialize(eArchive& ar) {
  eNode::serialize(ar);
  eObject* object = _target;
  // Written uncounted, matching the unowned pointer; null is allowed and leaves the proxy empty.
  ar.serializeObjectUncounted(&object);
  if (!ar.isLoading()) return;
  eXRefTarget* target = eKindCast<eXRefTarget>(object);
  if (object && !target)
    E_ARCHIVE_FATAL("%s: the target of \"%s\" is not an eXRefTarget.", ar.displayName(), _name.c_str());
  setTarget(target);
}

void eXRefProxy::dump(std::ostream& os, int32_t indent) {
  os << eString(' ', indent) << "& eXRefProxy" << _name << ", target: "
     << (_target ? _target->_fileName.c_str() : "<broken>") << std::endl;
  eNode::dump(os, indent);
}

void eXRefProxy::innerDraw(eDrawContext& context) {
  // Records only; the manager draws the target later.
  if (_target) _target->recordInstance(context, this);
}

void eXRefProxy::begin() { updateBound(); }

// ---- eXRefManager

eXRefManager::eXRefManager() {
  _name = "$XRefManager";
  // All pass bits make innerDraw run in every pass, and the huge static sphere keeps bound culling
  // from dropping it.
  _flags |= NF_PASS_MASK;
  _flags &= ~NF_UPDATED;
  setStaticBound(true);
  setBoundSphere(eSphere{{0, 0, 0}, 1e9f});
}

eXRefManager* eXRefManager::getXRefManager() {
  eGroup* env = getXRefEnv();
  eNode* child = env->findChild(eString("$XRefManager"));
  if (!child) {
    child = new eXRefManager;
    env->attachChild(child, -1);
  }
  eXRefManager* manager = eKindCast<eXRefManager>(child);
  // A child named "$XRefManager" of another type is fatal.
  if (!manager) E_FATAL(kInvalidNodeType, child->getPath().c_str());
  return manager;
}

void eXRefManager::serialize(eArchive& ar) {
  eNode::serialize(ar);
  ar.serializeRefArray(_targets);
}

void eXRefManager::dump(std::ostream& os, int32_t indent) {
  eNode::dump(os, indent);
  os << " ----------------- " << std::endl;
  for (eRef<eXRefTarget>& target : _targets) {
    os << "XRefTarget: " << target->_fileName << std::endl;
    if (target->_root) target->_root->dump(os, indent);
  }
  os << " ----------------- " << std::endl;
}

void eXRefManager::innerDraw(eDrawContext& context) {
  eScene* level = eScene::getCurrent();
  const float time = level ? level->_time : 0;
  // Both passes of a frame get the same advance flag, since _lastTime changes only in pass 2; each
  // target's frame check stops a second update.
  const bool advance = time != _lastTime;
  for (eRef<eXRefTarget>& target : _targets) target->draw(context, advance);
  // Instances recorded in other passes wait for the next second pass.
  if (context._passMask & NF_PASS2) {
    _lastTime = time;
    for (eRef<eXRefTarget>& target : _targets) target->clearInstances();
  }
}

void eXRefManager::begin() {
  for (eRef<eXRefTarget>& target : _targets) target->begin();
}

void eXRefManager::end() {
  for (eRef<eXRefTarget>& target : _targets) target->end();
}

void eXRefManager::reset(eAnimate*) {
  for (eRef<eXRefTarget>& target : _targets) target->reset();
}

eXRefTarget* eXRefManager::findTarget(const eString& fileName) {
  for (eRef<eXRefTarget>& target : _targets)
    if (target->_fileName == fileName) return target;
  return nullptr;
}

eRef<eNode> eXRefManager::factory(const eString& fileName) {
  // One target per file name: later requests only make another proxy.
  if (eXRefTarget* target = findTarget(fileName)) return target->makeProxy();
  eRef<eNode> root;
  {
    // A file that does not load as a node gives null and no target.
    root = eKindCast<eNode>(Cache::getPrivate(fileName, loadSceneArchive).get());
    if (!root) return nullptr;
    CurrentScene current(root);
    eGroup* group = eKindCast<eGroup>(root.get());
    // A shared copy of one actor runs no script.
    if (group && group->childCount() == 1 && kActorKind.test(group->childAt(0)) && theLevelHooks.clearScriptName)
      theLevelHooks.clearScriptName(group->childAt(0));
    removeSoundEmitters(root, [&fileName](eNode* emitter) {
      std::cout << "WARNING: eXRefManager::factory( " << fileName << " ): sound emiter present,"
                << emitter->getPath() << std::endl;
    });
    root->setName(eString("$root of ") + fileName);
    loadProxies(root, -1, false);
    removeLighting(root, fileName);
    // Collision is turned off for group roots only.
    if (group) turnCollisionOff(group, false, true);
    removeMultiCtrls(root);
  }
  eRef<eXRefTarget> target = new eXRefTarget;
  target->_fileName = fileName;
  target->_root = root;
  _targets.append(target);
  return target->makeProxy();
}

// ---- the environment and the scene utilities

eRef<eNode> makeXRef(const eString& fileName) { return eXRefManager::getXRefManager()->factory(fileName); }

eGroup* getXRefEnv() {
  eScene* scene = eScene::getCurrent();
  eNode* child = scene->findChild(eString("$XRefEnv"));
  if (!child) {
    child = createXRefEnv();
    scene->attachChild(child, -1);
  }
  eGroup* env = eKindCast<eGroup>(child);
  // With the environment kind registered the child must be of it; otherwise any group passes.
  const bool environment = kEnvironmentKind.type() ? kEnvironmentKind.test(child) : env != nullptr;
  if (!environment) E_FATAL(kInvalidNodeType, child->getPath().c_str());
  return env;
}

eGroup* createXRefEnv() {
  // Until the rendering classes are in, the environment is a plain group
  // without lights.
  if (!theLevelHooks.newEnvironment) return new eGroup(eString("$XRefEnv"), nullptr);
  // Two directional lights hang in the environment and a third under a full billboard; all are
  // registered with the environment and share a black ambient.
  eGroup* env = theLevelHooks.newEnvironment();
  env->setName(eString("$XRefEnv"));
  const ePoint4 ambient{0, 0, 0, 1};
  auto light = [&](const char* name, eGroup* parent, const ePoint3& direction, const ePoint4& diffuse) {
    eNode* made = theLevelHooks.newDirectionalLight(eString(name), parent, direction, diffuse, ambient);
    theLevelHooks.addLight(env, made);
  };
  light("worldspace light #1", env, ePoint3{1, 0, 0.3f}, ePoint4{0.7f, 0.7f, 0.7f, 1});
  light("worldspace light #2", env, ePoint3{0, -1, 0.3f}, ePoint4{0.2f, 0.2f, 0.5f, 1});
  eBillboard* billboard = new eBillboard(eString("fullbillboard"), env);
  billboard->_full = 1;
  light("eyespace light", billboard, ePoint3{0, -1, 0.2f}, ePoint4{0.6f, 0.6f, 0.4f, 1});
  return env;
}
