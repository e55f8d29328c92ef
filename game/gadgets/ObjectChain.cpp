/*
 * Keeps a ring of maxObjectsInFactory clones of the actor at actorName, which follow one another
 * behind the hero. _head and _tail are places in _links. assignTargets gives the head the hero as
 * target and each other link the one before it. A link reporting "eObjectChain_add_to_end" is
 * moved behind the tail by moveToEnd. setVisibility shows visibleObjects links counted from the
 * head, and placeChain lines them up. commit stores the head while active, and restart returns to
 * that head.
 */
#include "game/gadgets/ObjectChain.h"

#include <cstdio>

#include "app/GameServices.h"
#include "collision/ALBox.h"
#include "core/lang/Cloner.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "game/gadgets/Energy.h"
#include "jix/Actor.h"
#include "scene/Cache.h"
#include "scene/MsgArgs.h"
#include "scene/actions.h"
#include "scene/prepare.h"
#include "scene/proxies.h"

E_DEFINE_CLASS(eObjectChain, "eObjectChain", 0x000204C4, &Gadget::typeInfo, plain, eObjectChain::dispatcher)

namespace {

const char kChainGroupName[] = "chain_object_group";

// i mod n in 0..n-1 for any sign of i (n > 0).
int32_t wrap(int32_t i, int32_t n) { return (i % n + n) % n; }

eTransform* objectChainCurrentHero() {
  return eKindCast<eTransform>(theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr);
}

}  // namespace

int32_t eObjectChain::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringField("actorName", eField<&eObjectChain::actorName>(),
                       "objects\\torpeda\\scripts\\torpeda_level16.def");
    e->enumIntField("maxObjectsInFactory", eField<&eObjectChain::maxObjectsInFactory>(), 10);
    e->enumIntField("visibleObjects", eField<&eObjectChain::visibleObjects>(), 2);
    e->enumMessage("activate", nullptr);
    e->enumMessage("deactivate", nullptr);
    return noHandler(object, message);
  }
  eObjectChain* chain = static_cast<eObjectChain*>(object);
  if (!chain) return noHandler(object, message);
  if (message->is("activate")) {
    chain->activate();
    return 1;
  }
  if (message->is("deactivate")) {
    chain->deactivate();
    return 1;
  }
  if (message->is("eObjectChain_add_to_end")) {
    chain->moveToEnd(eKindCast<eNode>(refMsgObject(message)));
    return 1;
  }
  return noHandler(object, message);
}

void eObjectChain::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // An empty pool has no head to wrap around; a huge one copies without end.
  if (maxObjectsInFactory < 1 || maxObjectsInFactory > kMaxPool)
    error("maxObjectsInFactory %d: a chain holds 1 to %d links", maxObjectsInFactory, kMaxPool);
  objectChainBuilding = true;
  // The pool is built only while empty, so a restarted begin keeps its clones; end clears the
  // list, so the begin after it builds a new pool.
  if (_links.count == 0) buildPool();
  objectChainBuilding = false;

  eScene* scene = eScene::getCurrent();
  eGroup* parent = scene;
  // The group goes under "global_env" when the scene has that child, and under the scene itself
  // otherwise.
  if (eGroup* env = eKindCast<eGroup>(scene->findChild(eString("global_env")))) parent = env;
  eGroup* group = eKindCast<eGroup>(findNode(parent, eString(kChainGroupName)));
  if (!group) {
    group = new eGroup(eString(kChainGroupName), nullptr);
    parent->attachChild(group, -1);
  }
  for (int32_t i = 0; i < _links.count; ++i) {
    Actor* link = _links[i];
    group->attachChild(link, -1);
    link->setFlag(NF_ENABLED);
    const eRef<eRefMsg> master = new eRefMsg(eString("eObjectChain_setMaster"), this);
    send(link, master);
    // The level's begin pass misses links hung behind the place it has
    // reached, and a chain begun later has no pass at all.
    if (!link->isBegun()) beginScene(link);
  }
  if (_links.count > 0) setupNoCollisionFlags(group);

  _head = 0;
  _tail = _links.count - 1;
  assignTargets();
  setVisibility();
  placeChain(false);
  // With no committed head, restart keeps the current head, and placeChain uses the owner instead
  // of the hero.
  _committedHead = -1;
  scene->addCommitable(this);
}

void eObjectChain::buildPool() {
  eRef<eRefCounter> loaded = Cache::getPrivate(actorName, Actor::load);
  eRef<Actor> model = eKindCast<Actor>(loaded.get());
  if (!model) error("cannot load actor : %s", actorName.c_str());
  loadProxies(model, -1, true);
  // Placed by the chain alone, whatever its parent does.
  model->setFlag(NF_NO_COMMIT);
  model->clearFlag(NF_SRP_INHERITANCE);
  model->setInitialSRP(eSRP::identity());
  model->_world = eSRP::identity();
  model->_local = eSRP::identity();

  _links.setCapacity(maxObjectsInFactory);
  for (int32_t i = 0; i < maxObjectsInFactory; ++i) {
    eCloner cloner(1);
    eRef<Actor> link = cloner.cloneAs(model.get());
    char number[16];
    // The width of 2 pads small numbers: link 3 gets " 3" after the model's name, and link 12 gets
    // "12".
    std::snprintf(number, sizeof number, "%2d", i);
    link->setName(model->getName() + number);
    link->setFlag(NF_INIT_ENABLED);
    link->clearFlag(NF_FROZEN);
    prepareForDrawing(link);
    _links.append(link);
  }
}

void eObjectChain::end(Actor* actor, State* state) {
  for (int32_t i = 0; i < _links.count; ++i) {
    _links[i]->end();
    _links[i]->detachFromParent();
  }
  _links.clear();
  Gadget::end(actor, state);
  if (eScene* scene = eScene::getCurrent()) scene->removeCommitable(this);
}

void eObjectChain::restart() {
  const int32_t count = _links.count;
  if (count == 0) return;
  if (_committedHead >= 0) {
    _head = _committedHead;
    // The tail is the place just before the head: with 10 links and a committed head of 0, it is
    // 9.
    _tail = wrap(count + _committedHead - 1, count);
  }
  _active = false;
  assignTargets();
  setVisibility();
  placeChain(false);
}

void eObjectChain::commit() { _committedHead = _active ? _head : -1; }

void eObjectChain::activate() {
  assignTargets();
  setVisibility();
  placeChain(true);
  tellLinks("enable_all");
  _active = true;
}

void eObjectChain::deactivate() {
  tellLinks("disable_all");
  _active = false;
}

void eObjectChain::tellLinks(const char* name) {
  const eRef<eMsg> m = new eMsg(eString(name));
  for (int32_t i = 0; i < _links.count; ++i) send(_links[i], m);
}

void eObjectChain::moveToEnd(eNode* link) {
  const int32_t count = _links.count;
  int32_t at = -1;
  // The search stops at the first match; a link not in the pool is an error.
  for (int32_t i = 0; i < count && at < 0; ++i)
    if (_links[i].get() == link) at = i;
  if (at < 0) error("not in objectFactory : '%s'.", link ? link->getName().c_str() : "<null>");
  const int32_t oldTail = _tail;
  // With 10 links, head 3 and tail 2, the report from link 3 makes link 4 the head following the
  // hero. Link 3 then follows link 2 and becomes the tail.
  _head = (_head + 1) % count;
  const eRef<eRefMsg> toHero = new eRefMsg(eString("eObjectChain_setTarget"), objectChainCurrentHero());
  send(_links[_head], toHero);
  const eRef<eRefMsg> toTail = new eRefMsg(eString("eObjectChain_setTarget"), _links[oldTail].get());
  send(link, toTail);
  _tail = at;
  // Shows the last link of the visible window: with visibleObjects 2 and head 4, this is link 5.
  _links[wrap(visibleObjects + _head - 1, count)]->setFlag(NF_VISIBLE);
}

void eObjectChain::assignTargets() {
  const int32_t count = _links.count;
  eTransform* hero = objectChainCurrentHero();
  // The loop walks the ring once from the head. With 4 links and head 2, link 2 follows the hero,
  // 3 follows 2, 0 follows 3 and 1 follows 0.
  for (int32_t i = _head; i < _head + count; ++i) {
    const int32_t n = i % count;
    _links[n]->setFlag(NF_ENABLED);
    eTransform* target = n == _head ? hero : _links[wrap(n - 1, count)].get();
    const eRef<eRefMsg> m = new eRefMsg(eString("eObjectChain_setTarget"), target);
    send(_links[n], m);
  }
}

void eObjectChain::setVisibility() {
  const int32_t count = _links.count;
  for (int32_t i = 0; i < count; ++i) {
    Actor* link = _links[(_head + i) % count];
    if (i < visibleObjects)
      link->setFlag(NF_VISIBLE);
    else
      link->clearFlag(NF_VISIBLE);
  }
}

void eObjectChain::placeChain(bool forced) {
  eSRP base = _owner ? _owner->getWorld() : eSRP::identity();
  // The hero's transform is used as the base only on activation or when a committed head exists;
  // otherwise the owner's transform is used.
  if (_committedHead >= 0 || forced)
    if (eTransform* hero = objectChainCurrentHero()) base = hero->getWorld();
  const int32_t count = _links.count;
  for (int32_t i = _head; i < _head + count; ++i) {
    Actor* link = _links[i % count];
    // The link k places after the head lies k * kSpacing along the base's +Y axis, with the base's
    // rotation and scale 1. Its box, local, world and initial transforms all move there.
    const ePoint3 at = base.position + base.rotation.rotate(ePoint3(0, (i - _head) * kSpacing, 0));
    if (eALBox* box = link->getALBox()) box->setCentre(at);
    const eSRP srp{base.rotation, at, 1};
    link->_local = srp;
    link->_world = srp;
    link->setInitialSRP(srp);
    link->markBoundDirty();
  }
}
