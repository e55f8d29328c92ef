/*
 * loadProxies runs LoadProxyObjects once over a tree. At each node the base action gathers action
 * tables through a hook; at each group, unloaded proxy children are resolved by category through
 * Cache::getPrivate, and actors get their initial SRP and script. Resolving either hangs the
 * loaded object under the proxy or puts a loaded transform into the proxy's slot, recording the
 * old and new nodes at the same index. After the walk, remapTargets points the gathered actions at
 * the replacements. setupNoCollisionFlags later reads the collision flags that resolve saved in
 * the proxies' high byte.
 */
#include "scene/proxies.h"

#include <cstdio>

#include "core/io/Paths.h"
#include "core/error.h"
#include "jix/Action.h"
#include "scene/Cache.h"
#include "scene/LateKind.h"
#include "scene/Pivot.h"
#include "scene/Proxy.h"
#include "scene/LevelHooks.h"
#include "scene/Scene.h"
#include "scene/actions.h"


namespace {

// The file every hero proxy loads from on a full load.
const char kCheckpointFile[] = "powerup/check_point/check_point.def";

// The actor categories load through the script system's loader. The cache
// keys on this function, which stays the same whether or not a loader is in.
eRef<eRefCounter> loadActorFile(const char* name) {
  // Without a loader the fetch yields null, so the proxy stays unloaded.
  if (!theLevelHooks.loadActor) return nullptr;
  return theLevelHooks.loadActor(name);
}

}  // namespace

int32_t eRemapEventSysTargets::action(eNode* node) {
  if (theLevelHooks.collectActionTables) theLevelHooks.collectActionTables(node, _tables);
  return TR_CONTINUE;
}

// The base never finds a node by name, so actions known by name only stay as they are.
eNode* eRemapEventSysTargets::findByName(const char*) { return nullptr; }

// Runs after the walk. An action with a target pointer changes only when that node is in _old; one
// without looks its target up by name and takes the found node, or that node's replacement. The
// lookup in _old is linear for each action.
void eRemapEventSysTargets::remapTargets() {
  for (eActionTable* table : _tables) {
    for (eAction& a : table->_actions) {
      eRefCounter* target = a._target;
      // A target known by name only takes the node found, or its replacement.
      const bool byName = !target;
      if (byName) target = findByName(a._targetName.c_str());
      eNode* node = eKindCast<eNode>(target);
      // Targets that are not nodes, and names that find nothing, leave the action unchanged.
      if (!node) continue;
      eNode* replacement = byName ? node : nullptr;
      for (int32_t i = 0; i < _old.count; ++i)
        if (_old[i].get() == node) {
          replacement = _new[i];
          break;
        }
      // replacement is null only for a pointer target that was never replaced.
      if (replacement) a._target = replacement;
    }
  }
}

eNode* LoadProxyObjects::findByName(const char* name) {
  // Without the full load no name is looked up.
  if (!_fullLoad) return nullptr;
  eNode* found = findNode(_root, eString(name));
  if (!found) printf("WARNING : node '%s' not found.", name);
  return found;
}

int32_t LoadProxyObjects::action(eNode* node) {
  // The base runs first, so the tables of every node, emitters included, are gathered.
  eRemapEventSysTargets::action(node);
  if (kSndEmiterKind.test(node)) {
    // Proxies right under an emitter stay as they are.
    if (theLevelHooks.fetchEmitterSamples) theLevelHooks.fetchEmitterSamples(node);
    return TR_CONTINUE;
  }
  eGroup* group = eKindCast<eGroup>(node);
  if (!group) return TR_CONTINUE;
  // The child count is read again on each pass because resolve may detach and attach children of
  // this group.
  for (int32_t i = 0; i < group->childCount(); ++i)
    if (eProxy* proxy = eKindCast<eProxy>(group->childAt(i))) resolve(proxy, group);
  if (kActorKind.test(node)) {
    // An actor-kind node is treated as an ePivot; its current local transform becomes its initial
    // SRP.
    ePivot* actor = static_cast<ePivot*>(node);
    actor->setInitialSRP(actor->getLocal());
    if (theLevelHooks.loadScriptIfMissing) theLevelHooks.loadScriptIfMissing(actor);
  }
  return TR_CONTINUE;
}

void LoadProxyObjects::resolve(eProxy* proxy, eGroup* parent) {
  // Proxies already loaded are skipped, so a later pass leaves them alone.
  if (proxy->isLoaded()) return;
  int32_t category = proxy->_category;
  // A category outside the table is refused before it selects a mask bit.
  const bool known = category >= 0 && category < eProxy::kCategoryCount;
  // With category 2, mask 0b0100 goes on and mask 0b0011 returns; category 9 skips this test and
  // reaches the fatal error.
  if (known && !(_categoryMask & (1 << category))) return;
  // Stripped before the fatal error, so the message shows the stripped file name.
  proxy->stripLeadingBackslashes();
  if (!known)
    E_FATAL("%s[%s]: unknown proxy category %i", proxy->_name.c_str(), proxy->_fileName.c_str(), category);

  eRef<eRefCounter> fetched;
  bool takesName = false;
  if (category == eProxy::HERO) {
    // Outside a full load, or for the proxy named "zib01", a hero proxy is left as it is;
    // otherwise it loads the checkpoint file and goes on as an enemy.
    if (!_fullLoad || proxy->_name.equalsText("zib01")) return;
    proxy->_fileName = kCheckpointFile;
    category = eProxy::ENEMY;
  }
  switch (category) {
    case eProxy::PARTICLE:
      // Particle files are looked up under "particle/"; geoproxies use their file name as it
      // stands. Only the default branch renames the loaded object after the proxy.
      fetched = Cache::getPrivate(eString("particle/") + proxy->_fileName, loadSceneArchive);
      break;
    case eProxy::GEOPROXY:
      fetched = Cache::getPrivate(proxy->_fileName, loadGeoProxy);
      break;
    default:
      fetched = Cache::getPrivate(proxy->_fileName, loadActorFile);
      takesName = true;
      break;
  }
  eRef<eNode> object = eKindCast<eNode>(fetched.get());
  // A fetch that is null or not a node leaves the loaded flag clear, so a later call tries again.
  if (!object) return;
  if (takesName) object->setName(proxy->_name);
  proxy->setFlag(eProxy::NF_PROXY_LOADED);
  if (eKindCast<eProxy>(object.get())) E_FATAL("%s: eProxy to eProxy", proxy->_name.c_str());

  eTransform* transform = eKindCast<eTransform>(object.get());
  // Objects that are not transforms, and every geoproxy, hang under the proxy instead of replacing
  // it.
  if (!transform || category == eProxy::GEOPROXY) {
    // The proxy stays; its own collision flags wait in the high byte until
    // setupNoCollisionFlags hands them down.
    const uint16_t own = proxy->_noCollide;
    proxy->attachChild(object, -1);
    // With own flags 0x03 and 0x07 after the attach, the proxy holds 0x0307.
    proxy->setNoCollideFlags(uint16_t(own << 8 | proxy->_noCollide));
    return;
  }

  // Keeps the proxy alive past detachFromParent, which drops the parent's reference, until the
  // function returns.
  eRef<eProxy> keep = proxy;
  if (ePivot* pivot = eKindCast<ePivot>(transform)) pivot->setInitialSRP(proxy->getLocal());
  transform->setLocal(proxy->getLocal());
  transform->markBoundDirty();
  eTransform* above = proxy->getParentTransform();
  // The world matrix is set straight away: the proxy's local times the nearest transform's world,
  // or the local alone without one.
  transform->_world = above ? proxy->getLocal() * above->getWorld() : proxy->getLocal();
  // Taken before the proxy is detached, so the transform takes the proxy's slot.
  const int32_t index = parent->indexOfChild(proxy);
  // The pair remapTargets uses to repoint actions.
  _old.append(eRef<eNode>(proxy));
  _new.append(object);
  while (proxy->childCount() > 0) {
    // The reference holds each child between its detach and its attach to the transform.
    eRef<eNode> child = proxy->childAt(0);
    proxy->detachChild(child);
    transform->attachChild(child, -1);
  }
  proxy->detachFromParent();
  parent->attachChild(transform, index);
}

void loadProxies(eNode* root, int32_t categoryMask, bool fullLoad) {
  // A zero mask does nothing, not even gathering action tables.
  if (categoryMask == 0) return;
  LoadProxyObjects loader(categoryMask, fullLoad);
  root->traverse(&loader);
  // Set only now, because findByName is only reached from remapTargets.
  loader._root = root;
  loader.remapTargets();
}

void beginScene(eNode* root) {
  struct InvokeBegin : eTraverseAction {
    int32_t action(eNode* node) override {
      // begin runs at every node in traversal order; endScene does the same with end.
      node->begin();
      return TR_CONTINUE;
    }
  } invoke;
  root->traverse(&invoke);
}

void endScene(eNode* root) {
  struct InvokeEnd : eTraverseAction {
    int32_t action(eNode* node) override {
      node->end();
      return TR_CONTINUE;
    }
  } invoke;
  root->traverse(&invoke);
}

// For each loaded proxy, the high byte saved by resolve becomes its flags and is ORed into every
// node below it. With 0x0307 the proxy gets 0x03 and a child at 0x10 gets 0x13. A nested proxy at
// 0x0500 gets 0x0700 and its subtree is skipped; the outer walk reaches it later and hands 0x07
// down.
void setupNoCollisionFlags(eGroup* level) {
  struct PropagateFlags : eTraverseAction {
    uint16_t flags = 0;
    bool first = true;
    int32_t action(eNode* node) override {
      eProxy* proxy = eKindCast<eProxy>(node);
      // The first visit is the proxy the walk started from, so it takes the plain branch.
      if (first || !proxy) {
        first = false;
        node->setNoCollideFlags(uint16_t(flags | node->_noCollide));
        return TR_CONTINUE;
      }
      // A nested proxy keeps the combined flags for its own turn.
      node->setNoCollideFlags(uint16_t((flags | node->_noCollide >> 8) << 8));
      return TR_SKIP_CHILDREN;
    }
  };
  struct TraverseProxies : eTraverseAction {
    int32_t action(eNode* node) override {
      eProxy* proxy = eKindCast<eProxy>(node);
      if (!proxy || !proxy->isLoaded()) return TR_CONTINUE;
      const uint16_t flags = proxy->_noCollide >> 8;
      // Set before the walk; its first visit ORs the same value back in.
      proxy->setNoCollideFlags(flags);
      PropagateFlags propagate;
      propagate.flags = flags;
      proxy->traverse(&propagate);
      return TR_CONTINUE;
    }
  } walk;
  level->traverse(&walk);
}

eRef<eRefCounter> loadSceneArchive(const char* name) {
  // The guard lives for the whole load.
  eKeepCurrentScene keep;
  return loadSceneFile(name);
}

eRef<eRefCounter> loadGeoProxy(const char* name) {
  TArray<eRef<eNode>> children;
  {
    // The loaded root gives its children away and dies while it is current.
    eKeepCurrentScene keep;
    // The file is looked up under the build path.
    eRef<eRefCounter> loaded = loadSceneFile((getBuildPath() + name).c_str());
    if (eGroup* root = eKindCast<eGroup>(loaded.get())) {
      // Each child is moved out while the loaded root is still held, so the root is released
      // inside the guard's scope.
      while (root->childCount() > 0) {
        eRef<eNode> child = root->childAt(0);
        root->detachChild(child);
        children.append(child);
      }
    }
  }
  // A load that is not a group, or has no children, gives null; one child is returned as it is.
  if (children.count == 0) return nullptr;
  if (children.count == 1) return eRef<eRefCounter>(children[0].get());
  // Several children go under a new group named after the file name, without the build path.
  eRef<eGroup> group = new eGroup;
  group->setName(eString(name));
  for (eRef<eNode>& child : children) group->attachChild(child, -1);
  return eRef<eRefCounter>(group.get());
}
