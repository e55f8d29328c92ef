/*
 * Each gadget's static dispatcher first answers enumeration messages by listing the messages,
 * events, properties and fields it takes. It then acts on real messages through the owner actor.
 * Most paths end in noHandler, so other receivers still see the message. The node walks share one
 * traverse template that applies a lambda to every node of a class. eDisableGeo and eCollisionCtrl
 * act on messages, eVisibilityCtrl and eAnimNotyfier act on state entry and on update, and
 * eAskXRefAboutFrame acts at begin and on a status query.
 */
#include "particle/ActorUtils.h"

#include <cmath>
#include <iostream>

#include "anim/AnimState.h"
#include "anim/Animate.h"
#include "anim/Track.h"
#include "core/io/Paths.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "jix/Actor.h"
#include "jix/State.h"
#include "particle/ParticleEmiter.h"
#include "scene/GeoSet.h"
#include "scene/Pivot.h"
#include "scene/TraverseAction.h"
#include "scene/Transform.h"
#include "scene/TriMesh.h"
#include "scene/XRef.h"
#include "scene/actions.h"

// Each record gives the class's name and id, Gadget as its base, and the static dispatcher that
// both enumeration and messages go through.
E_DEFINE_CLASS(eAnimNotyfier, "eAnimNotyfier", 0x3B272876, &Gadget::typeInfo, plain, eAnimNotyfier::dispatcher)
E_DEFINE_CLASS(eAskXRefAboutFrame, "eAskXRefAboutFrame", 0x87EF0123, &Gadget::typeInfo, plain,
               eAskXRefAboutFrame::dispatcher)
E_DEFINE_CLASS(eCollisionCtrl, "eCollisionCtrl", 0x38F55765, &Gadget::typeInfo, plain, eCollisionCtrl::dispatcher)
E_DEFINE_CLASS(eDisableGeo, "eDisableGeo", 0x3AC241BB, &Gadget::typeInfo, plain, eDisableGeo::dispatcher)
E_DEFINE_CLASS(eVisibilityCtrl, "eVisibilityCtrl", 0xFAC13020, &Gadget::typeInfo, plain, eVisibilityCtrl::dispatcher)

namespace {

// Calls f on every node of the subtree that is of the class.
template <class F>
class OfClass final : public eTraverseAction {
 public:
  OfClass(const eTypeInfo* type, F f) : _type(type), _f(f) {}
  int32_t action(eNode* node) override {
    // The test is isKindOf, so nodes of derived classes count too.
    if (node->isKindOf(_type)) _f(node);
    // The walk always continues, so the whole subtree is visited.
    return TR_CONTINUE;
  }

 private:
  const eTypeInfo* _type;
  F _f;
};

template <class F>
void forEachOfClass(eNode* root, const eTypeInfo* type, F f) {
  // A null root does nothing.
  if (!root) return;
  OfClass<F> action(type, f);
  root->traverse(&action);
}

void tellItself(eNode* node, const char* name) {
  // The eRef holds the message for the length of the send.
  eRef<eMsg> message = new eMsg(eString(name));
  node->send(node, message);
}

}  // namespace

void turnOffCollisionNodes(eNode* root, const eTypeInfo* type) {
  // The value 255 is written to every node of the class, meshes with or without a box tree.
  forEachOfClass(root, type, [](eNode* n) { n->setNoCollideFlags(255); });
}

void turnOnCollisionNodes(eNode* root, const eTypeInfo* type) {
  forEachOfClass(root, type, [](eNode* n) {
    const eTriMesh* mesh = eKindCast<eTriMesh>(n);
    if (mesh && mesh->_set && mesh->_set->_boxTree) n->setNoCollideFlags(0);
  });
}

void unhideNodes(eNode* root, const eTypeInfo* type) {
  forEachOfClass(root, type, [](eNode* n) { n->_flags |= NF_VISIBLE; });
}

void hideNodes(eNode* root, const eTypeInfo* type) {
  forEachOfClass(root, type, [](eNode* n) { n->_flags &= ~NF_VISIBLE; });
}

// --- eDisableGeo ---

int32_t eDisableGeo::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    // The node messages declare eString2 as their argument class and the Me messages declare none.
    // A verifier send of "disableNode" with an eString2 argument therefore counts as accepted.
    e->enumMessage("disableNode", &eString2::typeInfo);
    e->enumMessage("enableNode", &eString2::typeInfo);
    e->enumMessage("disableMe", nullptr);
    e->enumMessage("enableMe", nullptr);
    return noHandler(object, message);
  }
  // The cast is unchecked; a null object or a gadget without an owner passes the message on.
  eDisableGeo* self = static_cast<eDisableGeo*>(object);
  if (!self || !self->_owner) return noHandler(object, message);
  if (message->is("disableMe") || message->is("enableMe")) {
    // "enableMe" makes the owner send itself "enable", and "disableMe" makes it send "disable".
    tellItself(self->_owner, message->is("enableMe") ? "enable" : "disable");
  } else if (message->is("disableNode") || message->is("enableNode")) {
    const eRefMsg* m = eKindCast<eRefMsg>(message);
    // If the message is not an eRefMsg or its argument is not an eString2, nothing is done and the
    // message still passes on.
    if (const eString2* name = m ? eKindCast<eString2>(m->_arg.get()) : nullptr) {
      if (message->is("enableNode"))
        self->enableNode(name->_value);
      else
        self->disableNode(name->_value);
    }
  }
  // Never handled: a script's own clause on the same message still runs.
  return noHandler(object, message);
}

eNode* eDisableGeo::findOrLog(const eString& name) {
  eNode* node = _owner->findNodeByName(name);
  if (!node)
    std::cout << "Not such node " << name.c_str() << "Actor: " << _owner->getName().c_str() << std::endl;
  return node;
}

void eDisableGeo::enableNode(const eString& name) {
  eNode* node = findOrLog(name);
  if (!node) return;
  tellItself(node, "enable");
  const eTransform* above = node->getParentTransform();
  // The node is updated with the owner's last step and time. The world matrix of its parent
  // transform is used, or null when it has none.
  node->update(_owner, _owner->_lastStep, _owner->_time, above ? &above->_world : nullptr, true);
}

void eDisableGeo::disableNode(const eString& name) {
  if (eNode* node = findOrLog(name)) tellItself(node, "disable");
}

// --- eCollisionCtrl ---

int32_t eCollisionCtrl::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumMessage("disableCollision", nullptr);
    e->enumMessage("enableCollision", nullptr);
    return noHandler(object, message);
  }
  eCollisionCtrl* self = static_cast<eCollisionCtrl*>(object);
  if (!self || !self->_owner) return noHandler(object, message);
  if (message->is("disableCollision")) {
    turnOffCollisionNodes(self->_owner, &eTriMesh::typeInfo);
    // This returns 1, unlike eDisableGeo, so these two messages count as handled here.
    return 1;
  }
  if (message->is("enableCollision")) {
    turnOnCollisionNodes(self->_owner, &eTriMesh::typeInfo);
    return 1;
  }
  return noHandler(object, message);
}

void eCollisionCtrl::restart() { turnOnCollisionNodes(_owner, &eTriMesh::typeInfo); }

// --- eVisibilityCtrl ---

int32_t eVisibilityCtrl::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumName("visibility");
    e->enumStringProperty("visibility.show", nullptr, false);
  }
  return noHandler(object, message);
}

void eVisibilityCtrl::applyProperties(State* state) {
  if (!_owner) return;
  // A null state or an unset property counts as false and hides the meshes.
  const bool show = state && state->getBool("visibility.show", false);
  if (show) {
    unhideNodes(_owner, &eTriMesh::typeInfo);
    _owner->setNoCollideFlags(0);
  } else {
    hideNodes(_owner, &eTriMesh::typeInfo);
    // The no-collide flags are set on the owner node itself, not through the mesh walk.
    _owner->setNoCollideFlags(255);
  }
  // If no node has that name, or the node is not an emitter, this step is skipped.
  if (eParticleEmiter* kill = eKindCast<eParticleEmiter>(findNode(_owner, eString("KillParticle"))))
    kill->setPaused(false);
}

void eVisibilityCtrl::restart() {
  // Restart ignores the current state's property and always shows the meshes and turns collision
  // on.
  if (!_owner) return;
  unhideNodes(_owner, &eTriMesh::typeInfo);
  _owner->setNoCollideFlags(0);
}

// --- eAnimNotyfier ---

int32_t eAnimNotyfier::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumEvent("notifyFrameA", nullptr);
    e->enumEvent("notifyFrameB", nullptr);
    // Both fields default to -1.
    e->enumIntField("frameA", eField<&eAnimNotyfier::_frameA>(), -1);
    e->enumIntField("frameB", eField<&eAnimNotyfier::_frameB>(), -1);
  }
  return noHandler(object, message);
}

void eAnimNotyfier::applyProperties(State*) { _lastTime = 0; }

void eAnimNotyfier::update(eAnimate& player) {
  const eAnimState* state = player.newestState();
  // A state whose track is gone (the list was replaced) has nothing to watch.
  if (!state || state->aID < 0 || state->aID >= player._tracks.count || !player._tracks[state->aID]) return;
  const eTrack& track = *player._tracks[state->aID];
  const double length = double(track._interval[1]) - double(track._interval[0]);
  // For example, with an interval of 0 to 40 and a time of 95, t is 15. If the last time was 10, a
  // frame of 12 fires.
  const float t = float(std::fmod(double(state->time), length));
  // A is checked before B, so when both frames fall within one step, notifyFrameA is sent first.
  for (const auto& [frame, event] : {std::pair{_frameA, "notifyFrameA"}, std::pair{_frameB, "notifyFrameB"}}) {
    if (_lastTime <= float(frame) && float(frame) <= t && _owner) {
      eRef<eMsg> message = new eMsg(eString(event));
      send(_owner, message);
    }
  }
  // The time is stored even when no owner received anything.
  _lastTime = t;
}

// --- eAskXRefAboutFrame ---

int32_t eAskXRefAboutFrame::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) e->enumStatus("inRange", nullptr);
  return noHandler(object, message);
}

void eAskXRefAboutFrame::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  eXRefManager* manager = eXRefManager::getXRefManager();
  const Namespace* script = actor->_script;
  if (!script || !script->getBool("misc.xref", false)) error("must be misc.xref.");
  const char* mesh = script->getString("misc.mesh", nullptr);
  if (!mesh) error("no misc.mesh.");
  // For example, a mesh named "rock" looks up the build path followed by "rock.ar".
  eXRefTarget* target = manager ? manager->findTarget(getBuildPath() + mesh + ".ar") : nullptr;
  if (!target) error("xrefTarget not found.");
  eNode* root = target->_root;
  if (root) root->dump(std::clog, 0);
  // A root that is not a pivot leaves the link null, and "inRange" then writes nothing.
  _targetAnimate = eKindCast<ePivot>(root);
}

bool eAskXRefAboutFrame::status(const eString& name, eObject* argument) {
  if (!name.equalsText("inRange")) return Gadget::status(name, argument);
  ePivot* player = _targetAnimate;
  if (const eAnimState* state = player ? player->newestState() : nullptr)
    std::cout << state->pitt << "   " << state->citt << std::endl;
  // This answers true even when there is no player or no animation state.
  return true;
}
