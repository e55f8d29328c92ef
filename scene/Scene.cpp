#include "scene/Scene.h"

#include <string>

#include "collision/ALBox.h"
#include "core/io/Archive.h"
#include "scene/SceneHooks.h"
#include "scene/SceneMembership.h"
#include "scene/actions.h"

E_DEFINE_CLASS(eScene, "eScene", 0x00008001, &ePivot::typeInfo, plain, ePivot::dispatcher)

namespace {
eScene* s_current = nullptr;

template <class T>
void removeAll(TArray<T*>& list, T* entry) {
  for (int32_t i = list.count - 1; i >= 0; --i)
    if (list[i] == entry) list.remove(i);
}
}  // namespace

ePostUpdateCallback::~ePostUpdateCallback() {
  if (!_registeredIn) return;
  TArray<ePostUpdateCallback*>& list = _registeredIn->_postUpdateCallbacks;
  for (int32_t i = list.count - 1; i >= 0; --i)
    if (list[i] == this) _registeredIn->removePostUpdateCallbackAt(i);
}

eCommitable::~eCommitable() {
  if (_registeredIn) removeAll(_registeredIn->_commitables, this);
}

eScene* eScene::getCurrent() { return s_current; }
void eScene::setCurrent(eScene* scene) { s_current = scene; }
float eScene::currentStep() { return s_current ? s_current->_lastStep : 0; }

eScene::eScene() {
  setCurrent(this);
  startTrackId(0, 0);
  _name = "Scene Root";
}

eScene::~eScene() {
  if (theSceneHooks.unrefPhysiqueBones) theSceneHooks.unrefPhysiqueBones(this);
  detachAll();
  if (s_current == this) s_current = nullptr;
  for (ePostUpdateCallback* c : _postUpdateCallbacks)
    if (c->_registeredIn == this) c->_registeredIn = nullptr;
  for (eCommitable* c : _commitables)
    if (c->_registeredIn == this) c->_registeredIn = nullptr;
  _actors.clear();
  _postUpdateCallbacks.clear();
  _commitables.clear();
}

void eScene::update(float dt, float time) {
  _eventSys.update(dt);
  ePivot::update(player(), dt, time, &_local, false);
  for (_runningCallback = 0; _runningCallback < _postUpdateCallbacks.count; ++_runningCallback)
    _postUpdateCallbacks[_runningCallback]->postUpdate();
  _runningCallback = -1;
}

// A callback taken out at or before the one running moves the run back with
// the list, so that the callbacks after it still run this tick.
void eScene::removePostUpdateCallbackAt(int32_t i) {
  _postUpdateCallbacks.remove(i);
  if (i <= _runningCallback) --_runningCallback;
}

void eScene::addPostUpdateCallback(ePostUpdateCallback* callback) {
  if (callback->_registeredIn && callback->_registeredIn != this)
    callback->_registeredIn->removePostUpdateCallback(callback);
  _postUpdateCallbacks.append(callback);
  callback->_registeredIn = this;
}

void eScene::removePostUpdateCallback(ePostUpdateCallback* callback) {
  const int32_t i = _postUpdateCallbacks.indexOf(callback);
  if (i < 0) return;
  removePostUpdateCallbackAt(i);
  if (_postUpdateCallbacks.indexOf(callback) < 0) callback->_registeredIn = nullptr;
}

void eScene::addCommitable(eCommitable* commitable) {
  if (commitable->_registeredIn && commitable->_registeredIn != this)
    commitable->_registeredIn->removeCommitable(commitable);
  _commitables.append(commitable);
  commitable->_registeredIn = this;
}

void eScene::removeCommitable(eCommitable* commitable) {
  const int32_t i = _commitables.indexOf(commitable);
  if (i < 0) return;
  _commitables.remove(i);
  if (_commitables.indexOf(commitable) < 0) commitable->_registeredIn = nullptr;
}

void eScene::addActor(ePivot* actor) { _actors.append(actor); }

void eScene::removeActor(ePivot* actor) {
  // In place: broadcasts follow the list in the order of the scene tree.
  for (int32_t i = 0; i < _actors.count; ++i)
    if (_actors[i].get() == actor) {
      _actors.remove(i);
      return;
    }
}

void eScene::detachAll() {
  // The first child while there is one, as detachChild takes it, with the
  // flags the children give the scene gathered once at the end rather than
  // over the remaining children after each one (quadratic in a level's
  // top-level nodes). The child dies once the array is whole again, and is
  // looked up afresh there: its detaching may have changed the array. The
  // boxes of all children leave by one plan (see eALBoxExit), which gives
  // way to one box at a time once anything departs from it.
  TArray<eALBox*> boxes;
  if (eScene::getCurrent())
    for (const eRef<eNode>& child : _children) collectBoxes(child, boxes);
  eALBoxExit exit(boxes);
  while (_children.count > 0) {
    eRef<eNode> child = _children[0].get();
    if (eScene::getCurrent())
      detachFromScene(child, &exit);
    else
      forgetParentTransforms(child);
    if (child->_parent != this) continue;  // its detaching took it elsewhere
    child->_parent = nullptr;
    const int32_t index = _children.count > 0 && _children[0].get() == child ? 0 : indexOfChild(child);
    if (index >= 0) _children.remove(index);
  }
  markBoundDirty();
  updatePassMask();
  updateNoCollideFlags();
  _collisionMgr.resetIndexAllocator();
}

void eScene::commit() {
  for (int32_t i = 0; i < _commitables.count; ++i) _commitables[i]->commit();
  ePivot::commit();
}

void eScene::reset(eAnimate*) {
  _eventSys.reset();
  ePivot::reset(player());
}

void eScene::dump(std::ostream& os, int32_t indent) {
  os << std::string(66, '-') << "\n";
  ePivot::dump(os, indent);
  os << std::string(66, '=') << "\n";
}

void eScene::rebuildOverlapLists() {
  // Works on the current scene, which is the one being loaded.
  eCollisionMgr& mgr = (s_current ? s_current : this)->_collisionMgr;
  TArray<eALBox*>& table = mgr._boxes;
  for (eALBox* box : table)
    if (box && box->isRegistered()) box->_overlaps.clear();
  // Every pair in full overlap, in table order (lower index, then higher).
  for (const auto& [i, j] : mgr.fullOverlaps(std::vector<int32_t>(size_t(table.count), 0))) {
    eALBox* a = table[i];
    eALBox* b = table[j];
    if (a->listsOnRebuild(b)) a->_overlaps.append(b->_node);
    if (b->listsOnRebuild(a)) b->_overlaps.append(a->_node);
  }
}

void eScene::serialize(eArchive& ar) {
  const bool loading = ar.isLoading();
  const int32_t v = ar.version();
  ar.serializeString(_source);
  ar.serializeString(_description);
  if (loading) detachAll();
  _collisionMgr.serialize(ar);
  ePivot::serialize(ar);
  if (loading) {
    _collisionMgr.relinkAxisLists(ar.displayName());
    if (v <= 125) rebuildOverlapLists();
    validateTriMeshes(this);
    setWSCDirty(this);
    if (v < 101) validatePassMasks(this);
  }
  ar.serialize(_bgColor);
  ar.serializeRefArray(_actors);
  if (v >= 115) {
    for (float& c : _ambient) ar.serialize(c);
  } else if (loading) {
    _ambient[0] = _ambient[1] = _ambient[2] = 0;
    _ambient[3] = 1;
  }
}
