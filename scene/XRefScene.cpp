// The scene utilities that strip an external scene.
#include <algorithm>
#include <iostream>

#include "scene/GeoSet.h"
#include "scene/LateKind.h"
#include "scene/LevelHooks.h"
#include "scene/Scene.h"
#include "scene/TraverseAction.h"
#include "scene/TriMesh.h"
#include "scene/XRef.h"

namespace {
// Class kinds matched by name, for classes of later subsystems.
const eLateKind kLightKind("eLight");
const eLateKind kDirectionalLightKind("eDirectionalLight");
}  // namespace

// Dissolves environments into their parents and detaches every light; a directional light also
// takes its aim nodes when nothing else holds them.
void removeLighting(eNode* root, const eString& fileName) {
  struct RemoveLighting : eTraverseAction {
    const eString* fileName = nullptr;
    int32_t action(eNode* node) override {
      // A root environment stays, having no parent to take its children.
      if (kEnvironmentKind.test(node) && node->getParent()) {
        // The children take the environment's place, in their order.
        eGroup* env = static_cast<eGroup*>(node);
        eGroup* parent = env->getParent();
        // at grows with each insert, so the children keep their order at the environment's former
        // index.
        int32_t at = parent->indexOfChild(env);
        while (env->childCount() > 0) {
          eRef<eNode> child = env->childAt(0);
          env->detachChild(child);
          parent->attachChild(child, at++);
        }
        std::cout << "ta_killing " << env->getPath() << " from " << *fileName << std::endl;
        // The emptied environment is detached by the walk.
        return TR_DETACH;
      }
      if (!kLightKind.test(node)) return TR_CONTINUE;
      // Lights that are not directional go at once.
      if (!kDirectionalLightKind.test(node)) return TR_DETACH;
      eRef<eNode> aim = theLevelHooks.takeLightAim ? theLevelHooks.takeLightAim(node) : nullptr;
      // Aim nodes that nothing else uses go, and so do the groups they leave empty.
      for (eNode* n = aim; n;) {
        eGroup* group = eKindCast<eGroup>(n);
        // The aim is held by the local reference and its parent, an ancestor only by its parent.
        // Example: an aim alone in group G is detached, then G, now empty with one holder, goes
        // too, and the walk moves to G's parent.
        const int32_t held = n == aim.get() ? 2 : 1;
        if ((group && group->childCount() > 0) || n->refCount() != held || eKindCast<eScene>(n)) break;
        std::cout << "detaching " << n->getPath() << std::endl;
        eGroup* parent = n->getParent();
        n->detachFromParent();
        n = parent;
      }
      return TR_DETACH;
    }
  } remove;
  remove.fileName = &fileName;
  root->traverse(&remove);
}

// A controller is replaced only when the hook returns one; scenes keep theirs, but the walk still
// enters them.
void removeMultiCtrls(eNode* root) {
  struct RemoveMultiCtrls : eTraverseAction {
    int32_t action(eNode* node) override {
      if (eKindCast<eScene>(node)) return TR_CONTINUE;
      eTransform* transform = eKindCast<eTransform>(node);
      if (transform && transform->getSRPCtrl() && theLevelHooks.firstOfMultiSRPCtrl)
        if (eCtrl<eSRP>* first = theLevelHooks.firstOfMultiSRPCtrl(transform->getSRPCtrl()))
          transform->setSRPCtrl(first);
      if (node->_alphaCtrl && theLevelHooks.firstOfMultiFloatCtrl)
        if (eCtrl<float>* first = theLevelHooks.firstOfMultiFloatCtrl(node->_alphaCtrl))
          node->setAlphaCtrl(first);
      return TR_CONTINUE;
    }
  } remove;
  root->traverse(&remove);
}

// The largest bone count of any skinned mesh's modifier; 0 when there are none or the hook is
// absent.
int32_t findMaxBonesInSkinning(eNode* root) {
  struct FindMaxBonesInSkinning : eTraverseAction {
    int32_t bones = 0;
    int32_t action(eNode* node) override {
      eTriMesh* mesh = eKindCast<eTriMesh>(node);
      if (mesh && mesh->getGeoSet() && mesh->getGeoSet()->_modifier && theLevelHooks.skinBoneCount)
        bones = std::max(bones, theLevelHooks.skinBoneCount(mesh->getGeoSet()->_modifier));
      return TR_CONTINUE;
    }
  } find;
  root->traverse(&find);
  return find.bones;
}
