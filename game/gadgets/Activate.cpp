/*
 * Passes messages from an eActivate gadget on to related actors. The dispatcher routes "activate"
 * to activate, which snapshots the matching actors from the scene's actor list by isTarget and
 * expectedTarget and then hands each one the original message. The three send messages instead
 * collect actors from the parents, the children or the subtrees, and tellEach sends every
 * collected actor a fresh message. begin reads the naming convention used by matching, and every
 * message still ends in noHandler.
 */
#include "game/gadgets/Activate.h"

#include <iostream>
#include <vector>

#include "core/lang/EnumMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "scene/MsgArgs.h"
#include "scene/Proxy.h"
#include "scene/Scene.h"
#include "scene/TraverseAction.h"

E_DEFINE_CLASS(eActivate, "eActivate", 0x358E5A86, &Gadget::typeInfo, plain, eActivate::dispatcher)

namespace {

// Every actor reached below the start gets the message once; the walk does
// not go below it. The actors are collected first and told afterwards: a
// receiver may rework the tree.
class SendToChildren : public eTraverseAction {
 public:
  // Holds the caller's vector by reference, so the vector must outlive the traversal.
  explicit SendToChildren(std::vector<eRef<Actor>>& found) : _found(found) {}
  int32_t action(eNode* node) override {
    Actor* actor = eKindCast<Actor>(node);
    if (!actor) return TR_CONTINUE;
    _found.emplace_back(actor);
    // Skipping children keeps actors nested inside a found actor from being told twice.
    return TR_SKIP_CHILDREN;
  }

 private:
  std::vector<eRef<Actor>>& _found;
};

// A plain message named name from the gadget to each actor, the gadget held:
// a receiver may end the gadget's actor.
void tellEach(eActivate* gadget, const std::vector<eRef<Actor>>& actors, const eString& name) {
  // The reference keeps the gadget alive if a receiver ends its actor partway through the loop.
  const eRef<eActivate> keep = gadget;
  for (const eRef<Actor>& actor : actors) {
    // A new message is made for each receiver.
    const eRef<eMsg> message = new eMsg(name);
    gadget->send(actor.get(), message);
  }
}

}  // namespace

int32_t eActivate::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumStringProperty("type", &eFloat::typeInfo, true);
    e->enumMessage("activate", nullptr);
    for (const char* name : {"sendToParent", "sendToChildren", "traverseToChildren"})
      e->enumMessage(name, &eString2::typeInfo);
    return noHandler(object, message);
  }
  eActivate* self = static_cast<eActivate*>(object);
  // A gadget without an owner acts on nothing.
  if (!self || !self->_owner) return noHandler(object, message);
  if (message->is("activate")) {
    self->activate(message);
  } else if (message->is("sendToParent") || message->is("sendToChildren") || message->is("traverseToChildren")) {
    const eString* name = refMsgString(message);
    // An argument that is not a string passes the message on without acting.
    if (!name) return noHandler(object, message);
    if (message->is("sendToParent"))
      self->sendToParent(*name);
    else if (message->is("sendToChildren"))
      self->sendToChildren(*name);
    else
      self->traverseToChildren(*name);
  }
  // Acted on or not, the actor's other gadgets and when-clauses hear it too.
  return noHandler(object, message);
}

void eActivate::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // A missing state or entry gives PARENT_TARGET.
  _type = state ? state->findInt(_name.c_str(), "type", PARENT_TARGET) : PARENT_TARGET;
}

eString eActivate::expectedTarget() const {
  if (_type == PARENT_TARGET) {
    const eGroup* parent = _owner->getParent();
    // For an owner whose parent is "door", this gives "door.target"; without a parent it gives
    // ".target".
    return (parent ? parent->getName() : eString()) + ".target";
  }
  if (_type == OWN_TARGET) return _owner->getName() + ".target";
  return eString();
}

bool eActivate::isTarget(eNode* node) const {
  if (_type == PARENT_TARGET) {
    const eGroup* parent = node->getParent();
    // The candidate's own parent must carry the expected name, so it is an actor under a group
    // called "door.target".
    return parent && parent->getName() == expectedTarget();
  }
  if (_type == OWN_TARGET) return node->getName() == expectedTarget();
  return false;
}

void eActivate::activate(eMsg* message) {
  eScene* scene = eScene::getCurrent();
  // The list as it stands: receivers may add or remove actors.
  std::vector<eRef<ePivot>> targets;
  if (scene)
    for (int32_t i = 0; i < scene->_actors.count; ++i)
      if (isTarget(scene->_actors[i])) targets.emplace_back(scene->_actors[i]);
  // The list holds references, so targets stay alive while they are told.
  if (targets.empty()) {
    std::cout << "WARNING: message 'activate()' not send to actor: " << expectedTarget().c_str() << std::endl;
    return;
  }
  const eRef<eActivate> keep = this;
  // The message itself, its sender kept.
  for (const eRef<ePivot>& target : targets) target->handleMessage(message);
}

void eActivate::sendToParent(const eString& name) {
  // Only the nearest ancestor that is an actor is told. With none, nothing is sent.
  for (eGroup* node = _owner->getParent(); node; node = node->getParent())
    if (Actor* actor = eKindCast<Actor>(node)) {
      tellEach(this, {eRef<Actor>(actor)}, name);
      return;
    }
}

void eActivate::sendToChildren(const eString& name) {
  std::vector<eRef<Actor>> actors;
  for (int32_t i = 0; i < _owner->childCount(); ++i) {
    eNode* child = _owner->childAt(i);
    if (Actor* actor = eKindCast<Actor>(child)) {
      actors.emplace_back(actor);
      std::cout << "message sent to: " << _owner->getName().c_str() << std::endl;
      continue;
    }
    // A proxy's actors one level down are also taken, looking through a single wrapping group.
    eGroup* container = eKindCast<eProxy>(child);
    if (!container) continue;
    // A loaded proxy holds its scene in one group.
    if (container->childCount() == 1)
      if (eGroup* inner = eKindCast<eGroup>(container->childAt(0))) container = inner;
    for (int32_t j = 0; j < container->childCount(); ++j)
      if (Actor* actor = eKindCast<Actor>(container->childAt(j))) {
        actors.emplace_back(actor);
        std::cout << "message sent to: " << container->getName().c_str() << std::endl;
      }
  }
  tellEach(this, actors, name);
}

void eActivate::traverseToChildren(const eString& name) {
  std::vector<eRef<Actor>> actors;
  SendToChildren collect(actors);
  // The walk starts at each child, so the owner itself is never collected.
  for (int32_t i = 0; i < _owner->childCount(); ++i) _owner->childAt(i)->traverse(&collect);
  tellEach(this, actors, name);
}
