/*
 * Builds a pool of projectile actors once from one cached model, and tracks in _free, index for
 * index with _eggs, which ones are handed out. takeEgg marks the lowest free slot taken. update
 * gives a slot back when its egg is invisible but still has a parent, detaching it; restart frees
 * every slot and end empties the pool. Because clone returns the factory itself, every copy of the
 * actor sees the same pool, and the guard at the top of begin keeps a second begin from rebuilding
 * it.
 */
#include "game/gadgets/EggsFactory.h"

#include <cstdio>
#include <cstring>

#include "collision/CollisionMgr.h"
#include "core/io/Paths.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/Exception.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/SRP.h"
#include "jix/ScriptError.h"
#include "jix/State.h"
#include "scene/Cache.h"
#include "scene/Scene.h"
#include "scene/MsgArgs.h"
#include "scene/TraverseAction2.h"
#include "scene/prepare.h"
#include "scene/proxies.h"

E_DEFINE_CLASS(eEggsFactory, "eEggsFactory", 0x3BF54C3F, &Gadget::typeInfo, plain, eEggsFactory::dispatcher)
E_DEFINE_CLASS(eEggsNotStatic, "eEggsNotStatic", 0x3BF54C40, &eEggsFactory::typeInfo, plain,
               eEggsFactory::dispatcher)

eRef<eRefCounter> loadEggActor(const char* name) {
  // Names containing ".def" or starting with '?' go to the script loader; anything else is read as
  // an archive below the build path.
  if (std::strstr(name, ".def") || name[0] == '?') return Actor::load(name);
  try {
    return loadSceneArchive((getBuildPath() + eString(name)).c_str());
  } catch (const eFileNotFoundException&) {
    // Reported by the factory with its own text.
    return nullptr;
  }
}

namespace {

// Back at its own origin, placed by its parent.
void placeAtOrigin(Actor* egg) {
  egg->setInitialSRP(eSRP::identity());
  // The local and world transforms are reset along with the initial one, so the bound is marked
  // dirty to be recomputed.
  egg->_local = egg->_world = eSRP::identity();
  egg->markBoundDirty();
}

}  // namespace

int32_t eEggsFactory::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringProperty("meshName", &eString2::typeInfo, true);
    e->enumStringProperty("maxEggs", &eFloat::typeInfo, true);
    e->enumStringProperty("keepEggsAttached", &eString2::typeInfo, true);
    e->enumStatus("isFreeEgg", nullptr);
    return noHandler(object, message);
  }
  eEggsFactory* self = static_cast<eEggsFactory*>(object);
  if (self && message->is("traverse")) {
    const eTraverseMsg* walk = eKindCast<eTraverseMsg>(message);
    if (!walk || !walk->action) return noHandler(object, message);
    // Each egg is given the same action in turn, so a scene walk reaches the pooled eggs through
    // this gadget.
    for (int32_t i = 0; i < self->_eggs.count; ++i) self->_eggs[i]->traverse(walk->action);
    return 1;
  }
  return noHandler(object, message);
}

void eEggsFactory::begin(Actor* actor, State* state) {
  // A shared pool begins only once; later begins from clones of the actor return here without even
  // running the gadget base.
  if (_eggs.count > 0) return;
  Gadget::begin(actor, state);
  const char* name = _name.c_str();
  _maxEggs = state ? state->findInt(name, "maxEggs", 3) : 3;
  // Checked before the model is loaded or any copy is made.
  if (_maxEggs > kMaxPool) error("maxEggs %d: a pool holds at most %d eggs", _maxEggs, kMaxPool);
  const char* meshName = state ? state->findString(name, "meshName", "noMeshName") : "noMeshName";
  eRef<eRefCounter> loaded = Cache::getPrivate(eString(meshName), loadEggActor);
  Actor* model = eKindCast<Actor>(loaded.get());
  if (!model) scriptFatal("eggFactory", 798, "eEggsFactory::begin : cannot load actor : %s", meshName);
  loadProxies(model, -1, true);
  model->setALBox(nullptr);
  prepareForDrawing(model);
  // Sets no-commit and clears transform inheritance on the model before it is copied; restart sets
  // inheritance again on each egg.
  model->_flags = (model->_flags | NF_NO_COMMIT) & ~NF_SRP_INHERITANCE;
  placeAtOrigin(model);
  for (int32_t i = 0; i < _maxEggs; ++i) {
    eCloner cloner(1);
    eRef<Actor> egg = cloner.cloneAs(model);
    prepareForDrawing(egg);
    char number[16];
    // "%2d" pads to two places: a model named "egg" yields "egg 0" through "egg 9", then "egg10".
    std::snprintf(number, sizeof number, "%2d", i);
    egg->setName(model->getName() + number);
    beginScene(egg);
    egg->reset(nullptr);
    _eggs.append(egg);
    _free.append(1);
  }
  _keepEggsAttached = state && state->findBool(name, "keepEggsAttached", false);
}

void eEggsFactory::end(Actor* actor, State* state) {
  for (int32_t i = 0; i < _eggs.count; ++i) _eggs[i]->detachFromParent();
  _eggs.clear();
  _free.clear();
  Gadget::end(actor, state);
}

bool eEggsFactory::status(const eString& name, eObject* argument) {
  if (name.equalsText("isFreeEgg")) {
    for (int32_t i = 0; i < _free.count; ++i)
      if (_free[i]) return true;
    return false;
  }
  return Gadget::status(name, argument);
}

void eEggsFactory::update(eAnimate&) {
  for (int32_t i = _eggs.count - 1; i >= 0; --i) {
    Actor* egg = _eggs[i];
    // Counts down. An egg that is visible or already unattached is left alone; an egg its script
    // hid while it hangs under some node is detached here and its slot freed.
    if ((egg->_flags & NF_VISIBLE) || !egg->getParent()) continue;
    egg->detachFromParent();
    _free[i] = 1;
  }
}

void eEggsFactory::restart() {
  for (int32_t i = 0; i < _eggs.count; ++i) {
    Actor* egg = _eggs[i];
    egg->_flags |= NF_SRP_INHERITANCE;
    if (egg->getParent()) egg->detachFromParent();
    egg->reset(nullptr);
    placeAtOrigin(egg);
    _free[i] = 1;
  }
}

Actor* eEggsFactory::takeEgg() {
  for (int32_t i = 0; i < _eggs.count; ++i) {
    if (!_free[i]) continue;
    _free[i] = 0;
    return _eggs[i];
  }
  return nullptr;
}

void eEggsFactory::sendToAll(eMsg* message) {
  // Held once for all the sends, so the message lives until every egg has had it.
  const eRef<eMsg> held = message;
  for (int32_t i = 0; i < _eggs.count; ++i) send(_eggs[i], held);
}

void eEggsFactory::requestBulletBoxes() {
  eScene* scene = eScene::getCurrent();
  if (!scene) return;
  for (int32_t i = 0; i < _eggs.count; ++i) {
    const eRef<eMsg> request = new eRefMsg(eString("create_albox_bullet"), _eggs[i].get());
    send(&scene->getCollisionMgr(), request);
  }
}
