/*
 * Implements the per-state collision gadget and the per-actor list that puts its gadgets in front
 * of the intersection queries. begin links each gadget into the actor's eActorCollision and
 * remembers its state. applyProperties and leaveState switch _active by comparing against that
 * state. Between updates the queries OR bits into _hits through markHit. Each update then compares
 * those bits with the previous update's bits to choose an event. The query and actor hooks reach
 * the list only once installCollisionGadgetHooks has run.
 */
#include "collision/CollisionGadget.h"

#include "app/GameServices.h"
#include "core/lang/EnumMsg.h"
#include "core/lang/TypedMsg.h"
#include "core/lang/Values.h"
#include "core/math/Helpers.h"
#include "jix/Actor.h"

E_DEFINE_CLASS(eCollision, "eCollision", 0x0002FCFF, &Gadget::typeInfo, abstract, eCollision::dispatcher)
E_DEFINE_CLASS(eActorCollision, "eActorCollision", 0x0002FCCA, &Gadget::typeInfo, plain, noHandler)

namespace {

// The eFloat a message carries; null for any other argument.
eFloat* floatArgument(eMsg* message) {
  eRefMsg* carrier = eKindCast<eRefMsg>(message);
  return carrier ? eKindCast<eFloat>(carrier->_arg.get()) : nullptr;
}

// Hurts the hero: how it died, where the blow came from, how much it took.
void hitHero(eCollision* gadget, float energy) {
  // With the hook unset, or with no hero returned, the gadget sends nothing at all.
  eNode* hero = theGameFlowHooks.getHero ? theGameFlowHooks.getHero() : nullptr;
  if (!hero) return;
  ePoint3 at;
  gadget->getPosition(at);
  eRef<eMsg> death = new eIntMsg(eString("death_type"), 0);
  gadget->send(hero, death);
  eRef<eMsg> position = new eRefMsg(eString("decrease_energy_position"), new eFloatTriple(at.x, at.y, at.z));
  gadget->send(hero, position);
  eRef<eMsg> decrease = new eIntMsg(eString("decrease_energy"), truncateToInt(energy));
  gadget->send(hero, decrease);
}

}  // namespace

int32_t eCollision::dispatcher(eObject* object, eMsg* message) {
  if (eEnumMsg* e = eKindCast<eEnumMsg>(message)) {
    e->enumBoolField("heroResponse", eField<&eCollision::_heroResponse>(), false);
    e->enumBoolField("canStandOn", eField<&eCollision::_canStandOn>(), false);
    e->enumMessage("hitHero", &eFloat::typeInfo);
    e->enumEvent("heroTouch", nullptr);
    e->enumEvent("heroUntouch", nullptr);
    e->enumStatus("isNormalCollision", nullptr);
    e->enumStatus("isAttackCollision", nullptr);
    e->enumMessage("setDisabled", nullptr);
    e->enumMessage("setEnabled", nullptr);
    // Enumeration stops here, so none of the command branches below ever sees an eEnumMsg.
    return noHandler(object, message);
  }
  eCollision* self = static_cast<eCollision*>(object);
  if (!self) return noHandler(object, message);
  if (message->is("hitHero")) {
    eFloat* energy = floatArgument(message);
    // A "hitHero" without a float argument is not treated as handled and goes to noHandler.
    if (!energy) return noHandler(object, message);
    hitHero(self, energy->_value);
    return 1;
  }
  if (message->is("setDisabled")) {
    self->_enabled = 0;
    // _prevHits is kept. After "setEnabled", the first update without new marks therefore reports
    // "heroUntouch" if the hero touched before disabling.
    self->_hits = 0;
    return 1;
  }
  if (message->is("setEnabled")) {
    self->_enabled = 1;
    return 1;
  }
  return noHandler(object, message);
}

void eCollision::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  // actor->_collision is an eActorCollision only if that gadget began first. Otherwise this gadget
  // joins no list and the actor's queries never visit it.
  if (eActorCollision* list = eKindCast<eActorCollision>(actor->_collision)) list->add(this);
  _heroResponse = false;
  _canStandOn = false;
  _active = 0;
  _enabled = 1;
  _hits = 0;
  _prevHits = 0;
  if (!actor->hasCollision()) actor->setNoCollideFlags(0);
  _state = state;
}

bool eCollision::status(const eString& name, eObject* argument) {
  // Previous and current bits are ORed, so a mark stays visible after update has moved it into
  // _prevHits. For example, a 2 marked last frame still reports an attack collision until the next
  // update clears it.
  if (name.equalsText("isNormalCollision")) return isActive() && ((_prevHits | _hits) & NORMAL_HIT);
  if (name.equalsText("isAttackCollision")) return isActive() && ((_prevHits | _hits) & ATTACK_HIT);
  return Gadget::status(name, argument);
}

void eCollision::applyProperties(State* state) {
  // Only the state remembered at begin activates the gadget; applying any other state leaves
  // _active unchanged.
  if (state == _state) _active = 1;
}

void eCollision::leaveState(State* state) {
  if (state == _state) _active = 0;
}

void eCollision::update(eAnimate&) {
  if (!isActive()) return;
  // Trace: previous 0 and current 1 gives "heroTouch". 1 then 1 gives nothing. 1 then 3 gives
  // "heroTouch" again because the bits changed. 3 then 0 gives "heroUntouch".
  const int32_t current = _hits, previous = _prevHits;
  const char* event = nullptr;
  if (!current && previous)
    event = "heroUntouch";
  else if (current && current != previous)
    event = "heroTouch";
  _prevHits = current;
  // Clearing here means each update sees only the marks made since the one before.
  _hits = 0;
  if (event && _owner) {
    // Held while the actor's clauses run: their code may keep it.
    eRef<eMsg> message = new eMsg(eString(event));
    send(_owner, message);
  }
}

void eCollision::restart() {
  _hits = 0;
  _prevHits = 0;
  _enabled = 1;
  // After a restart the gadget stays inactive until applyProperties meets its state again.
  _active = 0;
}

// An ownerless gadget reports a default-constructed point.
void eCollision::getPosition(ePoint3& out) { out = _owner ? _owner->getWorld().position : ePoint3(); }

void eActorCollision::begin(Actor* actor, State* state) {
  Gadget::begin(actor, state);
  actor->_collision = this;
}

void eActorCollision::end(Actor* actor, State* state) {
  // Releases the list's references to its gadgets before the base end runs.
  _collisions.clear();
  Gadget::end(actor, state);
}

int32_t eActorCollision::acceptQuery(eIsectAction* query) {
  for (int32_t i = 0; i < _collisions.count; ++i) {
    // The local eRef keeps the gadget referenced while its visit runs, even if the visit changes
    // the list.
    const eRef<eCollision> gadget = _collisions[i];
    if (!gadget->isActive()) continue;
    const int32_t r = gadget->acceptQuery(query);
    // A 0 or any other answer moves the walk on to the next gadget.
    if (r == 1 || r == 2) return r;
  }
  return 0;
}

namespace {

int32_t acceptCollisions(Gadget* actorCollision, eIsectAction* query) {
  eActorCollision* list = eKindCast<eActorCollision>(actorCollision);
  // An actor whose collision gadget is not an eActorCollision answers 0, as does an actor with
  // none.
  return list ? list->acceptQuery(query) : 0;
}

bool hasCollisionGadgets(Gadget* actorCollision) {
  eActorCollision* list = eKindCast<eActorCollision>(actorCollision);
  return list && list->getCollisions().count > 0;
}

}  // namespace

void installCollisionGadgetHooks() {
  eIsectAction::acceptCollisionsHook = acceptCollisions;
  theActorHooks.hasCollisionGadgets = hasCollisionGadgets;
}
