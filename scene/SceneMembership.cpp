#include "scene/SceneMembership.h"

#include "collision/ALBox.h"
#include "scene/LateKind.h"
#include "scene/Pivot.h"
#include "scene/Scene.h"
#include "scene/TraverseAction.h"

namespace {

eTransform* nearestTransform(eGroup* from) {
  for (eGroup* g = from; g; g = g->_parent)
    if (eTransform* t = eKindCast<eTransform>(g)) return t;
  return nullptr;
}

eScene* nearestScene(eNode* node) {
  for (eGroup* g = node->_parent; g; g = g->_parent)
    if (eScene* s = eKindCast<eScene>(g)) return s;
  return nullptr;
}

class AttachToScene : public eTraverseAction {
 public:
  int32_t action(eNode* node) override {
    if (eALBox* box = node->_albox) boxes.append(box);
    node->_parentTransform = nearestTransform(node->_parent);
    if (kActorKind.test(node))
      if (eScene* scene = nearestScene(node)) scene->addActor(static_cast<ePivot*>(node));
    return TR_CONTINUE;
  }
  TArray<eALBox*> boxes;
};

class DetachFromScene : public eTraverseAction {
 public:
  int32_t action(eNode* node) override {
    if (eALBox* box = node->_albox) box->removeFromManager();
    node->_parentTransform = nullptr;
    if (kActorKind.test(node))
      if (eScene* scene = nearestScene(node)) scene->removeActor(static_cast<ePivot*>(node));
    return TR_CONTINUE;
  }
};

}  // namespace

void attachToScene(eNode* subtree) {
  AttachToScene action;
  subtree->traverse(&action);
  // A level's objects enter the lists together: a sort, not an insertion each.
  eALBox::addAllToManager(action.boxes);
}

void detachFromScene(eNode* subtree) {
  DetachFromScene action;
  subtree->traverse(&action);
}

void forgetParentTransforms(eNode* subtree) {
  class Forget : public eTraverseAction {
   public:
    int32_t action(eNode* node) override {
      node->_parentTransform = nullptr;
      return TR_CONTINUE;
    }
  } action;
  subtree->traverse(&action);
}
