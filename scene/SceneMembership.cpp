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

// Collects the boxes, which leave once the walk is over.
class DetachFromScene : public eTraverseAction {
 public:
  int32_t action(eNode* node) override {
    if (eALBox* box = node->_albox) boxes.append(box);
    node->_parentTransform = nullptr;
    if (kActorKind.test(node))
      if (eScene* scene = nearestScene(node)) scene->removeActor(static_cast<ePivot*>(node));
    return TR_CONTINUE;
  }
  TArray<eALBox*> boxes;
};

}  // namespace

void attachToScene(eNode* subtree) {
  AttachToScene action;
  subtree->traverse(&action);
  // A level's objects enter the lists together: a sort, not an insertion each.
  eALBox::addAllToManager(action.boxes);
}

void detachFromScene(eNode* subtree, eALBoxExit* exit) {
  DetachFromScene action;
  subtree->traverse(&action);
  // A level's objects leave the lists together: one sweep finds the overlaps
  // that end, not a scan of the box table for each box.
  if (exit)
    exit->leave(action.boxes);
  else
    eALBox::removeAllFromManager(action.boxes);
}

void collectBoxes(eNode* subtree, TArray<eALBox*>& boxes) {
  class Collect : public eTraverseAction {
   public:
    explicit Collect(TArray<eALBox*>& into) : boxes(into) {}
    int32_t action(eNode* node) override {
      if (eALBox* box = node->_albox) boxes.append(box);
      return TR_CONTINUE;
    }
    TArray<eALBox*>& boxes;
  } action(boxes);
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
