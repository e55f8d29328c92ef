/*
 * A gadget that keeps a sky actor around the observer. begin requires the owner to hang directly
 * under the current scene. It turns the owner's collision off, then either wraps the owner in an
 * eDepthless group when altDepthFar is positive or moves it to the scene's first child slot. With
 * inheritObserverPos set, begin also registers a post-update callback. postUpdate then places the
 * actor at the observer, pushed along the view by offset, and updates it immediately; end removes
 * the callback.
 */
#include "particle/SkyManager.h"

#include <algorithm>
#include <cstring>

#include "app/Application.h"
#include "core/lang/EnumMsg.h"
#include "jix/Actor.h"
#include "particle/Depthless.h"
#include "render/Observer.h"
#include "scene/TriMesh.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eSkyManager, "eSkyManager", 0xEE223344, &Gadget::typeInfo, plain, eSkyManager::dispatcher)

namespace {

// The sky draws first with depth testing off: in the opaque pass, and never
// culled, whatever its meshes' real extent.
void prepareSkyNodes(eNode* node) {
  // Only nodes in pass 2 move to pass 1; all other flags are kept.
  if (node->_flags & NF_PASS2) node->_flags = (node->_flags & ~NF_PASS2) | NF_PASS1;
  if (eTriMesh* mesh = eKindCast<eTriMesh>(node)) {
    mesh->_sphere = eSphere{{0, 0, 0}, 1e9f};
    mesh->setBox(eBox3{{-1e9f, -1e9f, -1e9f}, {1e9f, 1e9f, 1e9f}});
    mesh->_flags |= NF_STATIC_BOUND | NF_BOX_FIXED;
  }
  // Recurses through groups so the whole subtree gets the same treatment.
  if (eGroup* group = eKindCast<eGroup>(node))
    for (int32_t i = 0; i < group->childCount(); ++i) prepareSkyNodes(group->childAt(i));
}

eString pathOf(const eNode* node) { return node ? node->getPath() : eString("<none>"); }

}  // namespace

int32_t eSkyManager::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumBoolField("inheritObserverPos", eField<&eSkyManager::_inheritObserverPos>(), true);
    e->enumBoolField("allowZMovement", eField<&eSkyManager::_allowZMovement>(), true);
    // The default of -1 sends begin down the plain branch, with no depthless group.
    e->enumFloatField("altDepthFar", eField<&eSkyManager::_altDepthFar>(), -1);
    e->enumFloatField("offset", eField<&eSkyManager::_offset>(), 0);
  }
  // Every message falls through to noHandler, after the field enumeration if it was one.
  return noHandler(object, message);
}

void eSkyManager::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eScene* scene = eScene::getCurrent();
  // A group between (the depthless one of an earlier begin) is no transform.
  eTransform* parent = actor->getParentTransform();
  // error is only given the three nodes and their paths; begin itself goes on afterwards.
  if (!scene || parent != scene) {
    eScene* applicationScene = theApplication ? theApplication->_scene.get() : nullptr;
    error(
        "Parent transform must be scene.\n    -   parent trasnform of actor:           %p %s.\n    -   "
        "eApplication::current()->getScene(): %p %s.\n    -   eScene::current()->getScene():       %p %s.",
        static_cast<void*>(parent), pathOf(parent).c_str(), static_cast<void*>(applicationScene),
        pathOf(applicationScene).c_str(), static_cast<void*>(scene), pathOf(scene).c_str());
  }
  // A backdrop that follows the observer is nothing to stand on: a hero
  // landing on its floor would be carried with the camera that follows the
  // hero, faster every frame, and its floor under every void would hide the
  // void from the hero's precipice sensor.
  turnCollisionOff(actor, false);
  if (_altDepthFar > 0) {
    // An owner already inside an eDepthless from an earlier begin is not wrapped again.
    if (!eKindCast<eDepthless>(actor->_parent)) moveIntoDepthless(scene);
  } else {
    // Holds a reference so the actor stays alive between the detach and the reattach.
    eRef<Actor> keep = actor;
    actor->detachFromParent();
    scene->attachChild(actor, 0);
  }
  if (_inheritObserverPos) {
    // The flag is cleared and the controller dropped, so the position comes from postUpdate
    // instead.
    actor->_flags &= ~NF_UPDATED;
    actor->setSRPCtrl(nullptr);
    scene->addPostUpdateCallback(this);
    _registered = true;
  }
}

void eSkyManager::moveIntoDepthless(eScene* scene) {
  Actor* actor = _owner;
  eDepthless* group = new eDepthless(_altDepthFar);
  scene->attachChild(group, 0);
  group->attachChild(actor, -1);
  if (eNode* sun = actor->findNodeByName(eString("sun / sun"))) sun->setName(eString("niebo_warstwa01 / sun"));
  TArray<eRef<eNode>> children;
  // Takes every child out in order, so the sort below works on the full list.
  while (actor->childCount() > 0) {
    children.append(eRef<eNode>(actor->childAt(0)));
    actor->detachChild(actor->childAt(0));
  }
  // Sorted in descending strcmp order, so "b" comes before "a", and a stable sort keeps equal
  // names in their old order.
  std::stable_sort(children.begin(), children.end(), [](const eRef<eNode>& a, const eRef<eNode>& b) {
    return std::strcmp(a->getName().c_str(), b->getName().c_str()) > 0;
  });
  for (const eRef<eNode>& child : children) actor->attachChild(child, -1);
  prepareSkyNodes(actor);
}

void eSkyManager::end(Actor* actor, State* state) {
  if (_registered) {
    if (eScene* scene = registeredIn()) scene->removePostUpdateCallback(this);
    _registered = false;
  }
  Gadget::end(actor, state);
}

void eSkyManager::postUpdate() {
  Actor* actor = _owner;
  eObserver* observer = getApplicationObserver ? getApplicationObserver() : nullptr;
  eScene* scene = eScene::getCurrent();
  if (!actor || !observer || !scene) return;
  ePoint3 p = observer->_local.position;
  if (_offset != 0) {
    ePoint3 d = observer->_forward;
    // Without z movement the view is flattened: forward (0.6, 0, 0.8) becomes (1, 0, 0), and an
    // offset of 100 moves the sky 100 along x.
    if (!_allowZMovement) {
      d.z = 0;
      d.normalize();
    }
    p = p + d * _offset;
  }
  // Keeps the actor's own height, so only x and y follow the observer.
  if (!_allowZMovement) p.z = actor->_local.position.z;
  actor->_local.position = p;
  actor->markBoundDirty();
  eTransform* parent = actor->getParentTransform();
  // Updated right away, with parentChanged true, so the new place reaches the world transform in
  // this same frame.
  actor->update(scene->player(), scene->_lastStep, scene->_time, parent ? &parent->_world : nullptr, true);
}
