#pragma once
// Loading what the proxies of a scene name (loadProxies: LoadProxyObjects over
// eRemapEventSysTargets resolves by category through Cache::getPrivate, then
// points trigger actions from the replaced proxies to their replacements; with
// the full load a target known by name only takes the node of that name, or its
// replacement; a category outside 0..6 is fatal before it picks a mask bit),
// the begin and end walks of a scene (beginScene, endScene), the hand-down of
// proxies' collision flags (setupNoCollisionFlags), and the cache loaders
// loadSceneArchive and loadGeoProxy (build path + name; the loaded root's
// children, grouped under the name when there are several).
#include <cstdint>

#include "core/lang/Ref.h"
#include "core/lang/String.h"
#include "core/lang/TArray.h"
#include "scene/TraverseAction.h"

class eActionTable;
class eGroup;
class eNode;
class eProxy;
class eRefCounter;

// Collects the action tables met by the walk and, afterwards, points their
// actions from replaced nodes to their replacements.
class eRemapEventSysTargets : public eTraverseAction {
 public:
  eRemapEventSysTargets() = default;
  eRemapEventSysTargets(const eRemapEventSysTargets&) = delete;
  eRemapEventSysTargets& operator=(const eRemapEventSysTargets&) = delete;

  int32_t action(eNode* node) override;
  virtual eNode* findByName(const char* name);
  void remapTargets();

  TArray<eRef<eNode>> _old;  // replaced nodes
  TArray<eRef<eNode>> _new;  // their replacements, same index
  TArray<eActionTable*> _tables;

 protected:
  ~eRemapEventSysTargets() = default;
};

class LoadProxyObjects final : public eRemapEventSysTargets {
 public:
  LoadProxyObjects(int32_t categoryMask, bool fullLoad) : _categoryMask(categoryMask), _fullLoad(fullLoad) {}

  int32_t action(eNode* node) override;
  eNode* findByName(const char* name) override;
  void resolve(eProxy* proxy, eGroup* parent);

  int32_t _categoryMask;
  bool _fullLoad;
  eNode* _root = nullptr;
};

// categoryMask: bit n loads the proxies of category n. fullLoad: hero proxies
// become checkpoints and action targets known by name only are looked up.
void loadProxies(eNode* root, int32_t categoryMask, bool fullLoad);
void beginScene(eNode* root);
void endScene(eNode* root);
void setupNoCollisionFlags(eGroup* level);

// Scene-cache loaders.
eRef<eRefCounter> loadSceneArchive(const char* name);
eRef<eRefCounter> loadGeoProxy(const char* name);
