#pragma once
// External references: one scene file shown at many places of a level while it
// is loaded, prepared and animated once. eXRefTarget holds one loaded external
// scene and the instance matrices of the frame: proxies in the level
// (eXRefProxy, which hold their target unowned; a dying target clears its
// proxies) record their matrices while the tree is drawn. The manager,
// eXRefManager, is "$XRefManager" in its own lighting environment "$XRefEnv"
// and drawn last: one target per file, advanced at most once per frame, each
// drawn once per recorded place. Until the rendering environment is registered,
// "$XRefEnv" is a plain group. makeXRef, getXRefEnv, createXRefEnv,
// xrefInstanceWorld. XRefScene.cpp: removeLighting, removeMultiCtrls,
// findMaxBonesInSkinning.
#include <cstdint>

#include "core/lang/TArray.h"
#include "core/math/Matrix4.h"
#include "scene/Node.h"

class eDrawContext;
class eGroup;
class eXRefProxy;

class eXRefTarget : public eRefCounter {
  E_DECLARE_CLASS(eXRefTarget);

 public:
  // Skinned meshes of an external scene may use at most this many bones.
  static constexpr int32_t kMaxBones = 38;

  eXRefTarget() = default;
  eXRefTarget(const eXRefTarget&) = delete;
  eXRefTarget& operator=(const eXRefTarget&) = delete;
  // Proxies still showing the target forget it.
  ~eXRefTarget() override;

  void serialize(eArchive& ar) override;

  eRef<eNode> makeProxy();
  // Keeps the proxy's model-view matrix and its world matrix for this frame.
  void recordInstance(eDrawContext& context, eNode* proxy);
  void draw(eDrawContext& context, bool advance);
  void clearInstances() { _instances.clear(); }
  void begin();
  void end();
  void reset();

  int32_t _lastFrame = -1;  // draw-context frame of the last advance
  int32_t _idleDraws = 0;   // draws in a row without an instance
  int32_t _maxBones = 0;
  eRef<eNode> _root;
  eString _fileName;
  TArray<eMatrix4> _instances;  // pairs: model-view, world

 private:
  friend class eXRefProxy;
  TArray<eXRefProxy*> _proxies;  // not owned; they show this target
};

class eXRefProxy : public eNode {
  E_DECLARE_CLASS(eXRefProxy);

 public:
  eXRefProxy();
  explicit eXRefProxy(eXRefTarget* target);
  eXRefProxy(const eXRefProxy& source, eCloner& cloner);
  ~eXRefProxy() override;

  void serialize(eArchive& ar) override;
  eObject* clone(eCloner& cloner) override;
  void dump(std::ostream& os, int32_t indent) override;
  void innerDraw(eDrawContext& context) override;
  void begin() override;

  void setTarget(eXRefTarget* target);
  eXRefTarget* getTarget() const { return _target; }
  // A static bound: the target root's sphere, or empty without target.
  void updateBound();

 private:
  friend class eXRefTarget;
  void link(eXRefTarget* target);
  void unlink();

  eXRefTarget* _target = nullptr;  // not owned
};

class eXRefManager : public eNode {
  E_DECLARE_CLASS(eXRefManager);

 public:
  eXRefManager();

  // The manager of the current scene, made on first use.
  static eXRefManager* getXRefManager();

  void serialize(eArchive& ar) override;
  void dump(std::ostream& os, int32_t indent) override;
  void innerDraw(eDrawContext& context) override;
  void begin() override;
  void end() override;
  void reset(eAnimate* ctx) override;

  // A new proxy of the target for the file, loaded on first request.
  eRef<eNode> factory(const eString& fileName);
  eXRefTarget* findTarget(const eString& fileName);

  TArray<eRef<eXRefTarget>> _targets;
  // The first frame advances: no scene time is negative.
  float _lastTime = -1;
};

// The world matrix of the instance being drawn; null outside a target's draw.
extern const eMatrix4* xrefInstanceWorld;

// A proxy of the file's external scene; runs with the level as current scene.
eRef<eNode> makeXRef(const eString& fileName);
// The current scene's "$XRefEnv", made and appended on first use.
eGroup* getXRefEnv();
eGroup* createXRefEnv();

// Strips an external scene of its environments and lights.
void removeLighting(eNode* root, const eString& fileName);
// Blending controllers give way to their first controller.
void removeMultiCtrls(eNode* root);
int32_t findMaxBonesInSkinning(eNode* root);
